#include "core/slips/slipdelete.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <set>

#include "core/db/dberror.h"
#include "core/db/fbconnection.h"
#include "core/db/keychunks.h"
#include "core/db/txrunner.h"
#include "core/editrights.h"
#include "core/error.h"
#include "core/money/balance.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/slips/cardsoff.h"
#include "core/slips/invoiceguard.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/releasedrecord.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "core/stock/fifocost.h"
#include "core/stock/stockposting.h"

namespace vimbo::slips {

namespace {

// Covered slips released per statement.
constexpr int kChunk = 50;

const QString kHeaderColumns = QStringLiteral(
    "PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, "
    "LOGIN_NAME, DATA_EDIT_DATE, DATA_EDIT_TIME, SAEGUM_PRINT, SAEGUM_PRINT_INT, "
    "TOP_SG_SERIALNUM, TOP_SG_HISTORY_S, JAEPUM_SAEBU_CHANGGO_INT, TOP_GOGAEKNAME, TOP_NO_STOCK, "
    "TOP_SG_SEND_STATE");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

SlipHeader headerOf(db::Connection& conn, db::Transaction* tr, const db::Row& r) {
    SlipHeader h;
    h.key = r[0].toInt();
    h.customerKey = r[1].isNull() ? -1 : r[1].toInt();
    h.kind = r[2].toInt();
    h.kindText = text(r[3]);
    h.name = text(r[4]);
    h.date = r[5];
    h.loginName = text(r[6]);
    h.editDate = r[7];
    h.editTime = text(r[8]);
    h.invoiceMark = r[9];
    h.invoiceKey = r[10];
    h.serialNumber = text(r[11]);
    h.historyMark = text(r[12]);
    h.warehouse = r[13];
    h.customerName = text(r[14]);
    h.postedNoStock = r[15].toInt() == 1;
    h.sendState = r[16];
    if (h.customerKey >= 0) {
        const QVariant name =
            conn.scalar(QStringLiteral("SELECT GOGAEKNAME FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
                        {h.customerKey}, tr);
        if (name.isValid() && !name.isNull()) h.customerName = name.toString();
    }
    return h;
}

bool headerExists(db::Connection& conn, db::Transaction& tr, int key) {
    return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                       {key}, &tr)
               .toInt() > 0;
}

// Held by a paper invoice that is the slip itself.
bool ownPaperInvoice(db::Connection& conn, db::Transaction& tr, int slipKey) {
    const std::optional<InvoiceHold> hold = invoiceHoldOf(conn, tr, slipKey);
    return hold && hold->own && !hold->electronic;
}

bool saleLike(const SlipHeader& h) {
    return h.kind == JunPu_GuBun_Code::Sale || h.kindText == JunPu_GuBun_Code::ProcessingText;
}

// Deletes the lines, giving back the stock of those whose product exists.
void removeLines(db::Connection& conn, db::Transaction& tr, const SlipHeader& h, DeletedSlip& out) {
    const db::QueryResult lines = conn.select(
        QStringLiteral("SELECT L.PANMAE_COUNT, L.JAEPUMCOUNT, L.SURANG, L.DANGA, L.PANMAEPAY, "
                       "L.SAEBU_GIBUN_NAME, J.JAEPUMCOUNT FROM PANMAE L "
                       "LEFT JOIN JAEPUM J ON J.JAEPUMCOUNT = L.JAEPUMCOUNT "
                       "WHERE L.PANMAE_TOP_COUNT = ? ORDER BY L.PANMAE_NO, L.PANMAE_COUNT"),
        {h.key}, &tr);
    // A slip that moved no stock gives none back.
    const bool sale = saleLike(h) && !h.postedNoStock;
    const bool purchase = h.kind == JunPu_GuBun_Code::Purchase && !h.postedNoStock;
    // The products by key before any line gives stock back, whatever the
    // lines' order: another PC deleting a slip of the same products in
    // another order waits for this one instead of holding one of them.
    QList<int> products;
    if (sale || purchase)
        for (const db::Row& r : lines.rows)
            if (!r[1].isNull() && !r[6].isNull()) products << r[1].toInt();
    stock::lockProducts(conn, tr, products);
    for (const db::Row& r : lines.rows) {
        if (!sale && !purchase) break;
        // No product key, or a product deleted since: the line goes as a row.
        if (r[1].isNull() || r[6].isNull()) continue;
        stock::StockLine l;
        l.lineKey = r[0].toInt();
        l.productKey = r[1].toInt();
        l.quantity = r[2].toDouble();
        l.unitPrice = r[3].toDouble();
        l.amount = r[4].toDouble();
        l.lineKind = text(r[5]);
        l.warehouse = h.warehouse;
        l.slipDate = h.date.toDateTime();
        l.customerKey = h.customerKey;
        l.customerName = h.customerName;
        bool done = false;
        if (sale) {
            stock::undoFifoCost(conn, tr, l.lineKey);
            done = stock::takeBackSaleLine(conn, tr, l);
        } else {
            done = stock::takeBackPurchaseLine(conn, tr, l);
        }
        if (done) ++out.reversed;
    }
    conn.execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {h.key}, &tr);
    out.lines = int(lines.rows.size());
}

QString placeholders() { return db::placeholders(kChunk); }

// The slips released: those the invoice covers, and for an electronic
// invoice still issued the slips older books marked with its serial.
std::vector<int> releasable(db::Connection& conn, db::Transaction* tr, int invoiceKey, int kind,
                            bool invoiceIssued) {
    std::vector<int> keys;
    if (kind != JunPu_GuBun_Code::SalesElectronicInvoice &&
        kind != JunPu_GuBun_Code::SalesTaxInvoice)
        return keys;
    // What it covers, by the one rule: never a slip another invoice covers or
    // one that is an invoice of its own since.
    static const QString covered =
        QStringLiteral("SELECT S.PANMAE_TOP_COUNT FROM PANMAETOP S WHERE %1")
            .arg(coversSql(QStringLiteral("S"), QStringLiteral("?")));
    for (const db::Row& r : conn.select(covered, {invoiceKey, invoiceKey}, tr).rows)
        keys.push_back(r[0].toInt());
    if (kind == JunPu_GuBun_Code::SalesTaxInvoice) {
        // A sale or collection once cancelled out of this paper invoice
        // ("False" with its key) and not invoiced since goes free with it.
        static const QString cancelled = QStringLiteral(
            "SELECT S.PANMAE_TOP_COUNT FROM PANMAETOP S WHERE S.SAEGUM_PRINT_INT = ? AND "
            "S.PANMAE_TOP_COUNT <> ? AND S.SAEGUM_PRINT = 'False' AND S.JUNPU_GUBUN IN (3, 5) AND "
            "TRIM(COALESCE(S.TOP_SG_SERIALNUM, '')) = '' AND S.TOP_SG_SEND_STATE IS NULL");
        for (const db::Row& r : conn.select(cancelled, {invoiceKey, invoiceKey}, tr).rows)
            keys.push_back(r[0].toInt());
    }
    if (kind == JunPu_GuBun_Code::SalesElectronicInvoice && invoiceIssued) {
        // Older books mark the slips of an electronic invoice "1" with its
        // serial ("False" once the sales editor took one back). A slip marked
        // "1" without that serial became an invoice of its own since (taken
        // back, then printed or saved as its own): not this invoice's to free.
        const QString serial =
            text(conn.scalar(QStringLiteral("SELECT TOP_SG_SERIALNUM FROM PANMAETOP WHERE "
                                            "PANMAE_TOP_COUNT = ?"),
                             {invoiceKey}, tr))
                .trimmed();
        QString mark = QStringLiteral("SAEGUM_PRINT = 'False'");
        db::Params older;
        if (!serial.isEmpty()) {
            mark += QStringLiteral(" OR (SAEGUM_PRINT = '1' AND TOP_SG_SERIALNUM = ?");
            older << serial;
            // A manual save's serial names no send: the covering key must, too.
            if (serial == QStringLiteral("수동저장")) {
                mark += QStringLiteral(" AND SAEGUM_PRINT_INT = ?");
                older << invoiceKey;
            }
            mark += QLatin1Char(')');
        }
        // The marking leaves a history row per slip: older slips are found
        // by the invoice's key there.
        std::vector<int> candidates;
        for (const db::Row& r :
             conn.select(QStringLiteral("SELECT DISTINCT TOP_SG_PANMAE_TOP_COUNT FROM "
                                        "TOP_SG_HISTORY WHERE TOP_SG_SAEGUM_PRINT_INT = ? "
                                        "ORDER BY TOP_SG_PANMAE_TOP_COUNT"),
                         {invoiceKey}, tr)
                 .rows)
            if (r[0].toInt() != invoiceKey) candidates.push_back(r[0].toInt());
        const QString sql = QStringLiteral(
                                "SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE "
                                "PANMAE_TOP_COUNT IN (%1) AND TOP_SG_SEND_STATE IS NULL AND "
                                "(%2)")
                                .arg(placeholders(), mark);
        for (size_t start = 0; start < candidates.size(); start += kChunk) {
            db::Params p;
            for (size_t i = start; i < start + kChunk; ++i)
                p << (i < candidates.size() ? candidates[i] : candidates[start]);
            for (const QVariant& v : older) p << v;
            for (const db::Row& r : conn.select(sql, p, tr).rows) keys.push_back(r[0].toInt());
        }
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

}  // namespace

void holdCustomersOfSlips(db::Connection& conn, db::Transaction& tr, const std::vector<int>& keys,
                          const std::vector<int>& alsoCustomers) {
    std::set<int> customers(alsoCustomers.begin(), alsoCustomers.end());
    const QString sql =
        QStringLiteral("SELECT DISTINCT GOGAEKCOUNT FROM PANMAETOP WHERE PANMAE_TOP_COUNT IN (%1)")
            .arg(placeholders());
    for (size_t start = 0; start < keys.size(); start += kChunk) {
        db::Params p;
        for (size_t i = start; i < start + kChunk; ++i)
            p << (i < keys.size() ? keys[i] : keys[start]);
        for (const db::Row& r : conn.select(sql, p, &tr).rows)
            if (!r[0].isNull()) customers.insert(r[0].toInt());
    }
    for (const int customer : customers) money::holdCustomer(conn, tr, customer);
}

int releaseCoveredSlips(db::Connection& conn, db::Transaction& tr, int invoiceKey, int kind,
                        bool invoiceIssued, std::vector<int>* releasedKeys,
                        std::vector<ReturningSlip>* returned) {
    const std::vector<int> keys = releasable(conn, &tr, invoiceKey, kind, invoiceIssued);
    if (releasedKeys) *releasedKeys = keys;
    if (keys.empty()) return 0;
    // Each freed slip takes its customer's head office as the link and unlink
    // write it, under their lock; the invoices some go back to are held too.
    holdReturningCustomers(conn, tr, keys, invoiceKey);
    const AuditStamp stamp = makeAuditStamp(conn, false);
    const QString sql =
        QStringLiteral(
            "UPDATE PANMAETOP SET SAEGUM_PRINT = '0', SAEGUM_PRINT_INT = 0, "
            "TOP_SG_SERIALNUM = NULL, SG_P_EDI_1 = 0, SG_P_PRT_2 = 0, LOGIN_NAME = ?, "
            "DATA_EDIT_GUBUN = ?, DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ? WHERE "
            "PANMAE_TOP_COUNT IN (%1)")
            .arg(placeholders());
    int released = 0;
    for (size_t start = 0; start < keys.size(); start += kChunk) {
        db::Params p{stamp.loginName, stamp.gubun, stamp.date, stamp.time};
        for (size_t i = start; i < start + kChunk; ++i)
            p << (i < keys.size() ? keys[i] : keys[start]);  // one statement text for all
        released += conn.execute(sql, p, &tr);
    }
    const std::vector<ReturningSlip> back = returnFreedSlips(conn, tr, keys, invoiceKey);
    if (releasedKeys)
        for (const ReturningSlip& r : back)
            releasedKeys->erase(std::remove(releasedKeys->begin(), releasedKeys->end(), r.slip),
                                releasedKeys->end());
    if (returned) *returned = back;
    return released;
}

QString invoiceRemovalNote(db::Connection& conn, int key, bool slipStays) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT JUNPU_GUBUN, SAEGUM_CODE_GUBUN, SAEGUM_PRINT, TOP_SG_SERIALNUM "
                       "FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
        {key});
    if (r.rows.empty()) return {};
    const int kind = r.rows[0][0].toInt();
    const bool issued = text(r.rows[0][2]).trimmed() == QLatin1String("1");
    const QString serial = text(r.rows[0][3]).trimmed();
    QStringList notes;
    const bool electronic = kind == JunPu_GuBun_Code::SalesElectronicInvoice ||
                            r.rows[0][1].toInt() == JunPu_GuBun_Code::SalesElectronicInvoice;
    if (electronic && !serial.isEmpty() && serial != QStringLiteral("수동저장"))
        notes << QStringLiteral(
                     "이 전자세금계산서(일련번호 %1)는 국세청(전자세금계산서 "
                     "서비스)에 그대로 남습니다.")
                     .arg(serial);
    // The slips it frees (a slip that is its own invoice frees itself), and
    // those of them that go back to an accepted invoice naming them.
    const bool ownSlip = slipStays &&
                         (kind == JunPu_GuBun_Code::Sale || kind == JunPu_GuBun_Code::Collection) &&
                         (issued || !serial.isEmpty());
    const std::vector<int> keys =
        ownSlip ? std::vector<int>{key} : releasable(conn, nullptr, key, kind, issued);
    std::vector<ReturningSlip> back = slipsReturning(conn, nullptr, keys, key);
    // Those it frees; a free slip going back with them is not its own.
    back.erase(std::remove_if(back.begin(), back.end(),
                              [](const ReturningSlip& r) { return r.alongside; }),
               back.end());
    if (!back.empty()) {
        std::map<int, std::pair<QString, QDate>> invoices;  // key -> serial, date
        for (const ReturningSlip& b : back) invoices[b.invoiceKey] = {b.serial, b.date};
        QStringList named;
        for (const auto& [invoice, which] : invoices)
            named << QStringLiteral("일련번호 %1, 작성일자 %2")
                         .arg(which.first, which.second.isValid()
                                               ? which.second.toString(Qt::ISODate)
                                               : QStringLiteral("-"));
        notes << (ownSlip ? QStringLiteral("이 전표는 같은 공급에 대해 발행된 전자세금계산서(%1)의 "
                                           "전표로 돌아갑니다(그 계산서에 다시 포함되어 다시 "
                                           "발행할 수 없습니다).")
                                .arg(named.join(QStringLiteral("; ")))
                          : QStringLiteral("이 세금계산서에 포함된 전표 중 %1건은 같은 공급에 대해 "
                                           "발행된 전자세금계산서(%2)의 전표로 돌아갑니다(그 "
                                           "계산서에 다시 포함되어 다시 발행할 수 없습니다).")
                                .arg(back.size())
                                .arg(named.join(QStringLiteral("; "))));
    }
    const int freed = ownSlip ? 0 : int(keys.size() - back.size());
    if (freed > 0) {
        QString n = (back.empty() ? QStringLiteral("이 세금계산서에 포함된 전표 %1건은 ")
                                  : QStringLiteral("나머지 전표 %1건은 "))
                        .arg(freed) +
                    QStringLiteral("다시 발행할 수 있는 상태로 돌아갑니다(발행 이력은 남습니다).");
        if (electronic)
            n += QStringLiteral(
                "\r그 전표를 다시 전자세금계산서로 발행할 때는 먼저 "
                "재발행 여부를 묻습니다.");
        notes << n;
    }
    return notes.join(QStringLiteral("\r"));
}

bool SlipHeader::coveredByBatchInvoice() const {
    return InvoiceMarks{invoiceMark, invoiceKey, serialNumber}.coveredByOtherInvoice(key);
}

std::optional<SlipHeader> readSlipHeader(db::Connection& conn, int slipKey, db::Transaction* tr) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?").arg(kHeaderColumns),
        {slipKey}, tr);
    if (r.rows.empty()) return std::nullopt;
    return headerOf(conn, tr, r.rows[0]);
}

std::optional<SlipHeader> lockSlipHeader(db::Connection& conn, db::Transaction& tr, int slipKey) {
    if (!money::holdSlipCustomer(conn, tr, slipKey)) return std::nullopt;
    db::QueryResult r;
    try {
        r = conn.select(QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ? "
                                       "WITH LOCK")
                            .arg(kHeaderColumns),
                        {slipKey}, &tr);
    } catch (const db::OtherDbError&) {
        // A row another PC deleted while this one waited for it reads as an
        // erased record: it is gone.
        if (!headerExists(conn, tr, slipKey)) return std::nullopt;
        throw;
    }
    if (r.rows.empty()) return std::nullopt;
    return headerOf(conn, &tr, r.rows[0]);
}

DeletedSlip deleteSlip(db::Connection& conn, db::Transaction& tr, int slipKey, bool walkBalance) {
    DeletedSlip out;
    const std::optional<SlipHeader> h = lockSlipHeader(conn, tr, slipKey);
    if (!h) return out;
    // The service may hold it: it stays until its send is settled.
    refuseUnsettledSend(h->sendState);
    // An electronic invoice row goes only by its take-back in the management
    // window (or a clean-up that takes its invoices whole, an invoice path).
    if (h->kind == JunPu_GuBun_Code::SalesElectronicInvoice && !invoicePathOpen(conn, tr))
        if (const std::optional<InvoiceHold> row = invoiceRowHoldOf(conn, tr, slipKey);
            row && row->electronic)
            throw Error("delete of an electronic invoice row", electronicDeleteRefusal(*row));
    out.customerKey = h->customerKey;
    // An invoice row of its own, consolidated: its slips are free again.
    const bool ownInvoice =
        (h->kind == JunPu_GuBun_Code::SalesElectronicInvoice &&
         h->kindText == JunPu_GuBun_Code::text(JunPu_GuBun_Code::SalesElectronicInvoice) &&
         !h->historyMark.trimmed().isEmpty()) ||
        h->kind == JunPu_GuBun_Code::SalesTaxInvoice;
    // Deleting an invoice row, or a slip that is its own paper invoice,
    // deletes that invoice: its slips and the slip itself go free. Any other
    // invoice refuses below every write (invoiceguard.h).
    std::optional<InvoicePath> path;
    if (ownInvoice || ownPaperInvoice(conn, tr, slipKey)) {
        // Its own invoice's delete does not free a card payment another
        // invoice took off (a clean-up, an invoice path, checks its own set).
        if (!invoicePathOpen(conn, tr))
            if (const std::optional<InvoiceHold> cards = cardHoldOf(conn, tr, slipKey))
                throw Error("delete of a slip whose card payment an invoice took off",
                            cardHoldMessage(*cards, true));
        path.emplace(conn, tr);
    }
    removeLines(conn, tr, *h, out);
    if (ownInvoice) {
        out.invoiceSlips = releaseCoveredSlips(
            conn, tr, slipKey, h->kind, text(h->invoiceMark).trimmed() == QLatin1String("1"));
        dropCardsTakenOff(conn, tr, slipKey);
    }
    conn.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {slipKey},
                 &tr);
    // Only the slips after it change.
    if (walkBalance && h->customerKey >= 0)
        money::recomputeCustomerBalanceFrom(conn, tr, h->customerKey,
                                            money::BalanceStart{h->date.toDateTime(), slipKey});
    out.deleted = true;
    return out;
}

DeletedSlip deleteSlip(db::Connection& conn, int slipKey) {
    return db::runInTransaction(conn,
                                [&](db::Transaction& tr) { return deleteSlip(conn, tr, slipKey); });
}

Refusal deleteRefusal(db::Connection& conn, db::Transaction* tr, const SlipHeader& h,
                      bool firstAdministrator) {
    const QDate closing = settings::closingDate();
    if (rights::closedBy(closing, h.date))
        return {rights::closedMessage(closing, rights::SlipAction::Delete), {}};
    if (!rights::mayEdit(h.loginName, h.editDate))
        return {rights::kNoRights, rights::kNoRightsTitle};
    if (rights::isProtectedCustomer(h.customerName) &&
        rights::dateText(h.editDate) != session().workingDate && !firstAdministrator)
        return {QStringLiteral("[ 자료접근 권한없음 ] 본 자료는 삭제할수 없는 자료입니다."),
                rights::kProtectedTitle};
    if (sendUnsettled(h.sendState)) return {kUnsettledSendRefusal, {}};
    // An electronic invoice, the slip's own or one that covers it, stays with
    // the service: only its take-back in the management window frees the slip.
    std::optional<InvoiceHold> hold, cards;
    auto read = [&](db::Transaction& t) {
        hold = invoiceHoldOf(conn, t, h.key);
        // An electronic invoice row is held like the slips it covers.
        if (!hold && h.kind == JunPu_GuBun_Code::SalesElectronicInvoice)
            hold = invoiceRowHoldOf(conn, t, h.key);
        cards = cardHoldOf(conn, t, h.key);
    };
    if (tr) {
        read(*tr);
    } else {
        db::TxOptions options;
        options.readOnly = true;
        const std::unique_ptr<db::Transaction> own = conn.begin(options);
        read(*own);
        own->commit();
    }
    if (hold && hold->electronic) return {electronicDeleteRefusal(*hold), {}};
    // A card payment an invoice took off its sums stays while the invoice stands.
    if (cards) return {cardHoldMessage(*cards, true), {}};
    if (h.coveredByBatchInvoice()) {
        QString date, kind, name;
        const db::QueryResult inv = conn.select(
            QStringLiteral("SELECT PANMAEDATE, JUNPU_GUBUN_S, PANMAENAME FROM PANMAETOP "
                           "WHERE PANMAE_TOP_COUNT = ?"),
            {h.invoiceKey.isNull() ? QVariant(-1) : h.invoiceKey}, tr);
        if (!inv.rows.empty()) {
            date = rights::dateText(inv.rows[0][0]);
            kind = text(inv.rows[0][1]);
            name = text(inv.rows[0][2]);
        }
        return {QStringLiteral("[ 일괄세금계산서 발행전표 ]\r\r삭제하시고자 하는 전표는 "
                               "일괄세금계산서 전표입니다...\r먼저, 일괄 세금계산서 전표를 "
                               "삭제하시기 바랍니다...\r\r\r전표날자 : ") +
                    date + QStringLiteral(" 구분 : ") + kind + QStringLiteral(" 내역 : ") + name,
                {}};
    }
    return {};
}

}  // namespace vimbo::slips
