#include "signin/datareset.h"

#include <QDateTime>
#include <QHash>
#include <optional>
#include <vector>

#include "core/money/duewriter.h"
#include "core/db/fbconnection.h"
#include "core/db/keys.h"
#include "core/db/txrunner.h"
#include "core/money/balance.h"
#include "core/money/openingreceivable.h"
#include "core/schema/monthsums.h"
#include "core/slips/invoicecleanup.h"
#include "core/slips/invoiceguard.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "core/upgrade/schemaupgrade.h"
#include "signin/password.h"

namespace vimbo::signin {

namespace {

QDateTime dayStart(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

double num(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toDouble() : 0.0; }

// What records the card payments an invoice took off (core/slips/cardsoff.h)
// goes with the headers matching where (over PANMAETOP as T, parameters p):
// the record of each invoice that goes, and each slip that goes, as the bulk
// delete drops them with its invoices. Before the headers go.
void deleteCardRecords(db::Connection& conn, db::Transaction& tr, const QString& where,
                       const db::Params& p) {
    conn.execute(QStringLiteral("DELETE FROM TOP_SG_CARD_SLIP C WHERE EXISTS (SELECT 1 FROM "
                                "PANMAETOP T WHERE T.PANMAE_TOP_COUNT = C.SG_INVOICE AND %1) OR "
                                "EXISTS (SELECT 1 FROM PANMAETOP T WHERE T.PANMAE_TOP_COUNT = "
                                "C.SG_SLIP AND %1)")
                     .arg(where),
                 p + p, &tr);
    conn.execute(QStringLiteral("DELETE FROM TOP_SG_CARDS_OFF C WHERE EXISTS (SELECT 1 FROM "
                                "PANMAETOP T WHERE T.PANMAE_TOP_COUNT = C.SG_INVOICE AND %1)")
                     .arg(where),
                 p, &tr);
}

// Item 1 keeps customer 0 "<<재고관리>>": stock corrections, moves and
// production post against it.
void deleteEverything(db::Connection& conn, db::Transaction& tr, ResetResult& r) {
    deleteCardRecords(conn, tr, QStringLiteral("1 = 1"), {});
    r.deletedCustomers = conn.execute(
        QStringLiteral("DELETE FROM GOGAEK WHERE GOGAEKCOUNT IS DISTINCT FROM 0"), {}, &tr);
    r.deletedHeaders = conn.execute(QStringLiteral("DELETE FROM PANMAETOP"), {}, &tr);
    r.deletedLines = conn.execute(QStringLiteral("DELETE FROM PANMAE"), {}, &tr);
    r.deletedProducts = conn.execute(QStringLiteral("DELETE FROM JAEPUM"), {}, &tr);
    // The places the deleted slips left: customer 0 has no slip left to walk.
    conn.execute(QStringLiteral("DELETE FROM TOP_WALK_LEFT"), {}, &tr);
}

// Each customer's receivable at the cut-off: the running receivable after its
// newest collection, payment, sale or purchase up to that day, else its
// opening receivable (then rounded).
struct Carry {
    int customer = 0;
    double amount = 0;
    bool fromOpening = false;
};

std::vector<Carry> receivablesAt(db::Connection& conn, db::Transaction& tr, const QDate& cutOff) {
    QHash<int, double> newest;
    auto slips = conn.openCursor(
        QStringLiteral("SELECT GOGAEKCOUNT, T28N1 FROM PANMAETOP WHERE PANMAEDATE < ? "
                       "AND GOGAEKCOUNT IS NOT NULL AND JUNPU_GUBUN > 2 AND JUNPU_GUBUN < 7 "
                       "ORDER BY GOGAEKCOUNT, PANMAEDATE DESC, PANMAE_TOP_COUNT DESC"),
        {dayStart(cutOff.addDays(1))}, &tr);
    db::Row row;
    while (slips->fetch(row)) {
        const int customer = row[0].toInt();
        if (!newest.contains(customer)) newest.insert(customer, num(row[1]));
    }
    slips->close();
    std::vector<Carry> out;
    const db::QueryResult customers = conn.select(
        QStringLiteral("SELECT GOGAEKCOUNT, GICHO_TOP_PAY FROM GOGAEK WHERE GOGAEKCOUNT IS NOT "
                       "NULL ORDER BY GOGAEKCOUNT"),
        {}, &tr);
    for (const db::Row& c : customers.rows) {
        Carry carry;
        carry.customer = c[0].toInt();
        const auto found = newest.constFind(carry.customer);
        carry.fromOpening = found == newest.constEnd();
        carry.amount = carry.fromOpening ? num(c[1]) : *found;
        out.push_back(carry);
    }
    return out;
}

void carryReceivables(db::Connection& conn, db::Transaction& tr, const QDate& cutOff,
                      ResetResult& r) {
    // What is carried is the whole walk's balance: a slip changed since its
    // customer's last walk is walked first, before its history goes.
    money::walkCustomersToCarry(conn, tr, dayStart(cutOff.addDays(1)));
    const std::vector<Carry> carries = receivablesAt(conn, tr, cutOff);
    // The carried slips of an earlier reset with the same day go in every case:
    // kept beside a receivable of 0 they would make the customer owe it again.
    conn.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAEDATE = ? AND PANMAENAME = ? "
                                "AND GOGAEKCOUNT IN (SELECT GOGAEKCOUNT FROM GOGAEK)"),
                 {dayStart(cutOff), money::kCarriedForwardName}, &tr);
    int count = 0;
    for (const Carry& c : carries)
        if (c.amount != 0) ++count;
    if (count > 0) {
        int key = New_Table_Keys(conn, QStringLiteral("PANMAETOP"), count);
        for (const Carry& c : carries) {
            if (c.amount == 0) continue;
            money::CarriedForwardSlip slip;
            slip.key = key++;
            slip.customerKey = c.customer;
            slip.amount = c.amount;
            slip.date = cutOff;
            slip.roundBalance = c.fromOpening;
            money::insertCarriedForwardSlip(conn, tr, slip);
        }
    }
    r.carriedSlips = count;
    // Every customer's opening receivable is now in its carried slip or was 0;
    // posted as the customer dataset posts (stamp, own head office).
    const AuditStamp stamp = makeAuditStamp(conn, false);
    conn.execute(QStringLiteral("UPDATE GOGAEK SET GICHO_TOP_PAY = 0, GG_SG_M_GOGAEKCOUNT = "
                                "CASE WHEN COALESCE(GG_SG_M_GOGAEKCOUNT, 0) = 0 THEN GOGAEKCOUNT "
                                "ELSE GG_SG_M_GOGAEKCOUNT END, LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, "
                                "DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ?"),
                 {stamp.loginName, stamp.gubun, stamp.date, stamp.time}, &tr);
}

// Headers matching where (over PANMAETOP, parameters p) go with their lines.
void deleteSlips(db::Connection& conn, db::Transaction& tr, const QString& where,
                 const db::Params& p, ResetResult& r) {
    deleteCardRecords(conn, tr, where, p);
    r.deletedLines += conn.execute(
        QStringLiteral("DELETE FROM PANMAE L WHERE EXISTS (SELECT 1 FROM PANMAETOP T WHERE "
                       "T.PANMAE_TOP_COUNT = L.PANMAE_TOP_COUNT AND %1)")
            .arg(where),
        p, &tr);
    r.deletedHeaders +=
        conn.execute(QStringLiteral("DELETE FROM PANMAETOP T WHERE %1").arg(where), p, &tr);
}

void deleteTransactions(db::Connection& conn, db::Transaction& tr, const QDate& cutOff,
                        bool keepReceivables, ResetResult& r) {
    if (keepReceivables) carryReceivables(conn, tr, cutOff, r);
    deleteSlips(conn, tr,
                QStringLiteral("T.PANMAEDATE < ? AND T.GOGAEKCOUNT IS NOT NULL AND "
                               "(T.PANMAENAME IS NULL OR T.PANMAENAME <> ?)"),
                {dayStart(cutOff.addDays(1)), money::kCarriedForwardName}, r);
    // What remains before the day: carried slips of earlier resets.
    deleteSlips(conn, tr, QStringLiteral("T.PANMAEDATE < ? AND T.GOGAEKCOUNT IS NOT NULL"),
                {dayStart(cutOff)}, r);
}

// Cash-book rows without a customer; collections and payments stay.
void deleteCashBook(db::Connection& conn, db::Transaction& tr, const QDate& cutOff,
                    ResetResult& r) {
    r.deletedHeaders += conn.execute(
        QStringLiteral("DELETE FROM PANMAETOP WHERE TOP_GOGAEKNAME IS NULL AND PANMAEDATE < ? "
                       "AND SUIB_JICHUL_GUBUN_S IN (?, ?, ?) AND COALESCE(JUNPU_GUBUN, 0) IN "
                       "(0, 1, 2)"),
        {dayStart(cutOff.addDays(1)), QStringLiteral("이 체"), QStringLiteral("지 출"),
         QStringLiteral("수 입")},
        &tr);
}

}  // namespace

OthersSignedIn::OthersSignedIn(const QStringList& pcs)
    : Error("others signed in during the reset of everything", QString()), others(pcs) {
    QStringList lines;
    for (const QString& pc : pcs) lines << QStringLiteral(" - ") + pc;
    setUserMessage(
        pcs.isEmpty()
            ? QStringLiteral("[ 자료 초기화 불가 ] 다른 PC에서 자료구조를 변경하거나 자료를 "
                             "초기화하고 있습니다.\r(아무것도 지우지 않았습니다.)\r\r그 작업이 "
                             "끝난 후 다시 시도하시기 바랍니다.")
            : QStringLiteral("[ 자료 초기화 불가 ] 다른 PC가 자료에 접속해 있어 전체 자료를 "
                             "초기화할 수 없습니다.\r(아무것도 지우지 않았습니다.)\r\r접속중인 "
                             "PC :\r%1\r\r위 PC에서 프로그램을 종료하신 후 다시 시도하시기 "
                             "바랍니다.")
                  .arg(lines.join(QStringLiteral("\r"))));
}

ResetRefusal checkResetRights(db::Connection& conn, ResetItem item, int idCount,
                              const QString& typed) {
    using K = ResetRefusal::Kind;
    if (item == ResetItem::None)
        return {K::NothingChosen, QStringLiteral("[선택하세요] 초기화시킬 부분을 먼저 선택하십시요."),
                QStringLiteral("선택요구")};
    return checkAdministratorPassword(conn, idCount, typed);
}

ResetRefusal checkAdministratorPassword(db::Connection& conn, int idCount, const QString& typed) {
    using K = ResetRefusal::Kind;
    if (idCount != 1 && !isMaintenanceCode(typed.trimmed()))
        return {K::NoRight,
                QStringLiteral(
                    "[최고관리자 권한부분] 자료 초기화는 최고관리자만 이용할수 있습니다."),
                QStringLiteral("권한없음")};
    if (typed.trimmed().isEmpty())
        return {K::EmptyPassword,
                QStringLiteral("[관리자 비밀번호] 관리자 비밀번호를 입력하셔야 합니다..."),
                QStringLiteral("비밀번호 입력")};
    if (checkUserPassword(conn, idCount, typed) == PasswordCheck::Wrong)
        return {K::WrongPassword,
                QStringLiteral(
                    "[관리자 비밀번호] 비밀번호가 틀립니다.. 다시 입력하시기 바랍니다..."),
                QStringLiteral("비밀번호 오류")};
    return {};
}

ResetResult resetData(db::Connection& conn, ResetItem item, const QDate& cutOff,
                      bool keepReceivables) {
    // The program's writer of what is due stands aside until the reset ends.
    const money::DueWriterPause writerAside;
    // The oldest slips go first, each of which would correct every later
    // month's sums: the totals' month sums are made again at the end, with
    // the tables they are made from held, so another PC's save waits.
    // Everything goes only with no other PC signed in: their open windows
    // would save slips of the customers it deletes. Held to the end, so a PC
    // that signs in meanwhile waits.
    std::optional<upgrade::AloneOnDatabase> alone;
    if (item == ResetItem::Everything) {
        alone.emplace(conn);
        if (!alone->held()) throw OthersSignedIn(alone->others());
    }
    const bool slips = item == ResetItem::Everything || item == ResetItem::Transactions;
    const db::TxOptions options =
        slips ? db::reserving(schema::monthSumsRebuildTables()) : db::TxOptions{};
    const auto run = [&](db::Transaction& tr) {
        ResetResult r;
        // Every invoice goes whole with the slips it covers, or nothing goes;
        // read with the tables held, so no other PC's claim is in between.
        if (item == ResetItem::Everything) vimbo::slips::refuseCuttingInvoices(conn, tr, {});
        if (item == ResetItem::Transactions)
            vimbo::slips::refuseCuttingInvoices(
                conn, tr,
                {QStringLiteral("%1.PANMAEDATE < ? AND %1.GOGAEKCOUNT IS NOT NULL"),
                 {dayStart(cutOff.addDays(1))},
                 {}});
        if (slips) schema::suspendMonthSums(conn, tr);
        // The reset takes every invoice back with its slips.
        std::optional<vimbo::slips::InvoicePath> path;
        if (slips) path.emplace(conn, tr);
        switch (item) {
            case ResetItem::Everything:
                deleteEverything(conn, tr, r);
                break;
            case ResetItem::Transactions:
                deleteTransactions(conn, tr, cutOff, keepReceivables, r);
                break;
            case ResetItem::CashBook:
                deleteCashBook(conn, tr, cutOff, r);
                break;
            case ResetItem::Products:
                // Lines keep their text copies and old keys; the product counter
                // stays, so no new product takes a key an old line carries.
                r.deletedProducts = conn.execute(QStringLiteral("DELETE FROM JAEPUM"), {}, &tr);
                break;
            case ResetItem::None:
                break;
        }
        if (slips) schema::refillMonthSums(conn, tr);
        return r;
    };
    return db::runInTransaction(conn, run, options);
}

}  // namespace vimbo::signin
