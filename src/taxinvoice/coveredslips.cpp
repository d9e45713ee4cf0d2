/*
 * Decides whether slips may go into an invoice and records them as covered by it. holdSlipsToCover
 * locks the rows and gathers those another invoice holds, describeCovering looks up each holder,
 * and coverConflictMessage turns the result into the refusal text. markCoveredSlips then changes
 * the marks and writes the history rows, passing over unavailable slips without an error. A caller
 * that must refuse therefore runs the check first, in the same transaction, so that the row locks
 * last until the marking. The state they share is the column pair SAEGUM_PRINT and
 * SAEGUM_PRINT_INT of PANMAETOP.
 */
#include "taxinvoice/coveredslips.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <map>

#include "core/changes.h"
#include "core/db/fbconnection.h"
#include "core/db/keys.h"
#include "core/db/txrunner.h"
#include "core/slips/slipdelete.h"
#include "core/slips/slips.h"
#include "taxinvoice/columntext.h"
#include "taxinvoice/electronicinvoice.h"

namespace vimbo::taxinvoice {

namespace {

// The latest serial drawn for a row (a taken-back invoice keeps none of its own).
QString registeredSerial(db::Connection& conn, db::Transaction& tr, int rowKey) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT FIRST 1 SG_SERIALNUM FROM TOP_SG_SERIAL WHERE SG_TOP_COUNT = ? "
                       "ORDER BY SG_ACCEPTED DESC, SG_DATE DESC"),
        {rowKey}, &tr);
    return r.rows.empty() ? QString() : text(r.rows[0][0]);
}

// What a holding row is, by its kind, invoice kind and serial: an invoice row
// of its own, or a slip marked as invoiced (a sale printed as its paper
// invoice, a collection or payment paid by card).
QString holderKind(int kind, int code, const QString& serial) {
    namespace K = JunPu_GuBun_Code;
    // Tested before the general serial case: the manual marker is a non-empty serial too and would
    // otherwise be named as an ordinary electronic invoice.
    if (serial == kManualSerial) return QStringLiteral("전자세금계산서 수동저장");
    if (!serial.isEmpty() || kind == K::SalesElectronicInvoice)
        return QStringLiteral("전자세금계산서");
    // Reached only with an empty serial and a kind other than the electronic one, so the row's own
    // kind decides; code matters for sales alone.
    switch (kind) {
        case K::SalesTaxInvoice:
            return QStringLiteral("종이 세금계산서");
        case K::Collection:
            return QStringLiteral("카드 수금 전표");
        case K::Payment:
            return QStringLiteral("카드 지불 전표");
        case K::Sale:
            return code == K::SalesTaxInvoice ? QStringLiteral("종이 세금계산서(판매전표)")
                                              : QStringLiteral("세금계산서 발행 판매전표");
        case K::Purchase:
            return QStringLiteral("세금계산서 표시 구매전표");
        default:
            return QStringLiteral("세금계산서");
    }
}

QString describe(const CoveringInvoice& i) {
    const QString date =
        i.date.isValid() ? i.date.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-");
    // The manual marker is no number a user could look up, so such an invoice is named by its
    // kind, as is one without a serial.
    const bool serialNamed = !i.serial.isEmpty() && i.serial != kManualSerial;
    return QStringLiteral("작성일자 %1, %2")
        .arg(date, serialNamed ? QStringLiteral("일련번호 ") + i.serial : i.kind);
}

// Invoices named one by one; the rest counted.
constexpr int kNamedInvoices = 10;

}  // namespace

// keyMarks(3) gives "?, ?, ?". The count must equal the number of keys bound to the statement.
QString keyMarks(int n) {
    QString marks;
    for (int i = 0; i < n; ++i) marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return marks;
}

QString coverConflictMessage(const CoverConflict& c) {
    const QString rule = QStringLiteral(
        "한 전표는 한 세금계산서에만 들어갈 수 있습니다. 자료를 다시 확인하시기 바랍니다.");
    // With no invoice described the text still forms, showing "-" in place of the holder.
    if (c.invoices.size() <= 1) {
        const QString which = c.invoices.empty() ? QStringLiteral("-") : describe(c.invoices[0]);
        return QStringLiteral(
                   "[ 중복발행 불가 ] 전표 %1건이 이미 다른 세금계산서(%2)에 포함되어 있습니다.\r")
                   .arg(c.slips)
                   .arg(which) +
               rule;
    }
    QStringList lines;
    for (size_t n = 0; n < c.invoices.size() && n < size_t(kNamedInvoices); ++n)
        lines << QStringLiteral("- %1: 전표 %2건")
                     .arg(describe(c.invoices[n]))
                     .arg(c.invoices[n].slips);
    // With 13 holders, ten get a line each and this line counts the remaining 3.
    if (c.invoices.size() > size_t(kNamedInvoices))
        lines << QStringLiteral("- 그 밖의 세금계산서 %1장")
                     .arg(c.invoices.size() - size_t(kNamedInvoices));
    return QStringLiteral(
               "[ 중복발행 불가 ] 전표 %1건이 이미 다른 세금계산서 %2장에 포함되어 있습니다.\r")
               .arg(c.slips)
               .arg(c.invoices.size()) +
           lines.join(QStringLiteral("\r")) + QStringLiteral("\r") + rule;
}

CoverConflict describeCovering(db::Connection& conn, db::Transaction& tr,
                               const std::vector<std::pair<int, int>>& heldBy) {
    CoverConflict c;
    std::map<int, int> slipsOf;  // invoice -> slips it holds
    // Turns slip-to-invoice pairs into counts: (5,90), (6,90), (7,91) give 90 two slips and 91
    // one. The map's ordering also puts the invoices in ascending key order.
    for (const auto& [slip, invoice] : heldBy) ++slipsOf[invoice];
    c.slips = int(heldBy.size());
    for (const auto& [invoice, slips] : slipsOf) {
        CoveringInvoice i;
        i.key = invoice;
        i.slips = slips;
        const db::QueryResult r = conn.select(
            QStringLiteral("SELECT PANMAEDATE, TOP_SG_SERIALNUM, JUNPU_GUBUN, "
                           "SAEGUM_CODE_GUBUN FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
            {invoice}, &tr);
        // The holder's row may be gone while slips still carry its key; it is then reported with a
        // general name and no date, so the conflict itself is not lost.
        if (!r.rows.empty()) {
            const db::Row& row = r.rows[0];
            i.date = dateOf(row[0]);
            i.serial = text(row[1]);
            i.kind = holderKind(row[2].toInt(), row[3].toInt(), i.serial);
        } else {
            i.kind = QStringLiteral("세금계산서");
        }
        // Filled in after the kind was chosen, so a serial found here leaves i.kind as the row
        // gave it; describe prefers the serial when it is a real one.
        if (i.serial.isEmpty()) i.serial = registeredSerial(conn, tr, invoice);
        c.invoices.push_back(i);
    }
    return c;
}

std::optional<CoverConflict> holdSlipsToCover(db::Connection& conn, db::Transaction& tr,
                                              const std::vector<int>& slipKeys, int ownInvoice) {
    std::vector<int> keys = slipKeys;
    // Sorting makes the chunks lock in ascending key order, and dropping repeats keeps a slip
    // given twice from being counted twice in the conflict.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (keys.empty()) return std::nullopt;
    const QString sql =
        QStringLiteral(
            "SELECT PANMAE_TOP_COUNT, SAEGUM_PRINT, SAEGUM_PRINT_INT FROM PANMAETOP "
            "WHERE PANMAE_TOP_COUNT IN (%1) WITH LOCK")
            .arg(keyMarks());
    // slip -> the invoice that holds it (the slip's own key when it is one)
    std::vector<std::pair<int, int>> held;
    // With 120 keys the chunks start at 0, 50 and 100; the last binds its 20 keys and then
    // keys[100] thirty more times. A repeated value inside IN returns its row once, so the padding
    // adds no results.
    for (size_t start = 0; start < keys.size(); start += kKeyChunk) {
        db::Params p;
        for (size_t i = start; i < start + kKeyChunk; ++i)
            p << (i < keys.size() ? keys[i] : keys[start]);
        for (const db::Row& r : conn.select(sql, p, &tr).rows) {
            const int key = r[0].toInt();
            const int cover = r[2].isNull() ? 0 : r[2].toInt();
            // A NULL mark means covered, and the holder is the key beside it. A holder of 0 or
            // NULL names no invoice and is not reported; ownInvoice passes so that an invoice can
            // be saved again over its own slips.
            if (r[1].isNull()) {
                if (cover != 0 && cover != ownInvoice) held.emplace_back(key, cover);
            } else if (text(r[1]) == QLatin1String("1") && key != ownInvoice) {
                held.emplace_back(key, key);
            }
        }
    }
    if (held.empty()) return std::nullopt;
    return describeCovering(conn, tr, held);
}

int markCoveredSlips(db::Connection& conn, db::Transaction& tr, int invoiceKey,
                     const std::vector<int>& slipKeys) {
    if (slipKeys.empty()) return 0;
    // One statement text for every chunk: a short chunk repeats its first key.
    const QString available =
        QStringLiteral("(SAEGUM_PRINT IS NOT NULL) AND (SAEGUM_PRINT <> '1')");
    // The lock keeps another transaction from changing a slip between this read and the update
    // below, so found and the rows updated agree.
    const QString dates = QStringLiteral(
                              "SELECT PANMAE_TOP_COUNT, PANMAEDATE FROM PANMAETOP "
                              "WHERE PANMAE_TOP_COUNT IN (%1) AND %2 WITH LOCK")
                              .arg(keyMarks(), available);
    const QString update = QStringLiteral(
                               "UPDATE PANMAETOP SET SAEGUM_PRINT = NULL, SAEGUM_PRINT_INT = ? "
                               "WHERE PANMAE_TOP_COUNT IN (%1) AND %2")
                               .arg(keyMarks(), available);
    // The read locks what it finds available, so the update marks exactly those.
    QHash<int, QVariant> found;
    // Marking sets SAEGUM_PRINT to NULL, so a key repeated in a later chunk no longer meets the
    // availability condition and is not read again.
    for (size_t start = 0; start < slipKeys.size(); start += kKeyChunk) {
        db::Params keys;
        for (size_t i = start; i < start + kKeyChunk; ++i)
            keys << (i < slipKeys.size() ? slipKeys[i] : slipKeys[start]);
        const db::QueryResult r = conn.select(dates, keys, &tr);
        for (const db::Row& row : r.rows) found.insert(row[0].toInt(), row[1]);
        // The invoice key is bound first because the SET parameter stands before the IN list. A
        // chunk with nothing available needs no update.
        if (!r.rows.empty()) conn.execute(update, db::Params{invoiceKey} + keys, &tr);
    }
    const int marked = int(found.size());
    if (marked == 0) return 0;
    // Reserves exactly as many history keys as there are marked slips: for three slips and a first
    // key of 71, the loop uses 71, 72 and 73.
    int historyKey = New_Table_Keys(conn, QStringLiteral("TOP_SG_HISTORY"), marked);
    const QString insert = QStringLiteral(
        "INSERT INTO TOP_SG_HISTORY (TOP_SG_HISTORY_COUNT, TOP_SG_PANMAE_TOP_COUNT, "
        "TOP_SG_SAEGUM_PRINT, TOP_SG_SAEGUM_PRINT_INT, TOP_SG_DATE) VALUES (?, ?, '1', ?, ?)");
    // Walks the caller's list, not the hash, so that history keys follow the order in which the
    // slips were given.
    for (int key : slipKeys) {
        const auto it = found.constFind(key);
        if (it == found.constEnd()) continue;
        conn.execute(insert, {historyKey++, key, invoiceKey, it.value()}, &tr);
        found.erase(it);  // a key given twice is marked once
    }
    return marked;
}

// Customers are locked before slips, the same order holdSlipsToCover expects of its callers;
// taking them the other way round could deadlock with such a transaction.
int markCoveredSlips(db::Connection& conn, int invoiceKey, const std::vector<int>& slipKeys) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // The slips' customers first, in key order.
        slips::holdCustomersOfSlips(conn, tr, slipKeys);
        const int marked = markCoveredSlips(conn, tr, invoiceKey, slipKeys);
        // Deferred until the commit, so windows do not reload marks that a rollback would undo,
        // and skipped when nothing changed.
        if (marked > 0) afterCommit(tr, [] { emit changes().slipsChanged(-1); });
        return marked;
    });
}

}  // namespace vimbo::taxinvoice
