/*
 * Turns customers' opening receivables into carried-forward slips, and repairs slip headers and
 * lines in bulk. The conversion and both insertCarriedForwardSlip overloads write the slip through
 * one routine, insertSlip, which works inside a transaction it is given. The conversion takes one
 * transaction per customer: lock, slip, clearing of the opening amount, then the balance walk. The
 * repairs are set-based UPDATEs in a single transaction, sharing the discount split and the header
 * post fragment, so the order of bound values has to follow the order of the marks in the joined
 * text.
 */
#include "core/numbers.h"
#include "core/money/openingreceivable.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/db/keys.h"
#include "core/money/detail.h"
#include "core/money/rounding.h"
#include "core/money/walk.h"
#include "core/newrowdefaults.h"
#include "core/session.h"
#include "core/stamps.h"
#include "core/db/txrunner.h"

namespace vimbo::money {

using namespace detail;

namespace {

// key 0 takes a new key from the counter.
int insertSlip(db::Connection& conn, db::Transaction& tr, int key, int customerKey, double amount,
               const QDate& date, bool roundBalance = true) {
    // A slip's own total: within the range every slip keeps.
    requireAmount(amount, QStringLiteral("이월미수금"));
    // The customer copies and the first slip category, as a new header
    // written through the slip header dataset takes them.
    QStringList customerColumns;
    // This list fixes the order of the SELECT's columns, and the lookup passed to
    // newSlipHeaderDefaults finds a value by its name's position here. A column asked for there
    // must therefore be among these copies.
    for (const auto& copy : slipHeaderCustomerCopies()) customerColumns << copy.first;
    db::QueryResult c = conn.select(QStringLiteral("SELECT %1 FROM GOGAEK WHERE GOGAEKCOUNT = ?")
                                        .arg(customerColumns.join(QStringLiteral(", "))),
                                    {customerKey}, &tr);
    // Thrown before a key is taken or anything is inserted, so an unknown customer leaves no slip
    // behind.
    if (c.rows.empty())
        throw MoneyError(QStringLiteral("[자료 없음] 거래처를 찾을 수 없습니다. (거래처번호 %1)")
                             .arg(customerKey));
    const db::Row& g = c.rows.front();
    const QVariant category = conn.scalar(
        QStringLiteral("SELECT FIRST 1 GUBUN2_NAME FROM PANMAETOP_GUBUN2 ORDER BY GUBUN_COUNT2"),
        {}, &tr);

    if (key <= 0) key = New_Table_Key(conn, QStringLiteral("PANMAETOP"));
    // Still no positive key after asking the counter: stop here, before a header could be inserted
    // under an unusable key.
    if (key <= 0)
        throw MoneyError(QStringLiteral("자료(Data)서버 연결를 다시한번 확인하시기바랍니다."));
    // Values are layered: defaults first, then the carried-forward values, then the audit stamp.
    // setColumn replaces an earlier value, so later layers win, and no column is named twice,
    // which an INSERT would refuse.
    ColumnValues cols;
    auto set = [&](const char* column, const QVariant& v) {
        setColumn(cols, QString::fromLatin1(column), v);
    };
    set("PANMAE_TOP_COUNT", key);
    const NewRowValues defaults = newSlipHeaderDefaults(
        workingDate(conn),
        [&](const QString& column) { return g[customerColumns.indexOf(column)]; }, category);
    // Must run before the slip's own values below; moved after them, a default for the same column
    // would overwrite the slip's date, kind or amounts.
    for (const auto& [column, value] : defaults) setColumn(cols, column, value);
    // The carried-forward slip.
    const double whole = roundBalance ? wholeNumber(amount) : amount;
    set("PANMAEDATE", date);
    set("GOGAEKCOUNT", customerKey);
    set("PANMAENAME", kCarriedForwardName);
    set("IBGUMPAY", amount);
    set("MISUPAY", amount);
    set("NMONEY", amount);
    set("MAEIB_MISU_PAY", whole);
    set("T28N1", whole);
    set("JUNPU_GUBUN", JunPu_GuBun_Code::Payment);
    set("JUNPU_GUBUN_S", JunPu_GuBun_Code::text(JunPu_GuBun_Code::Payment));
    set("SUIB_JICHUL_GUBUN", 1);
    set("SUIB_JICHUL_GUBUN_S", JunPu_GuBun_Code::text(JunPu_GuBun_Code::Expense));
    set("PAY_GRUB_TOP_NAME", QStringLiteral("2"));
    set("TOP_MAEIB_MISU_PAY", -amount);
    set("BANK_NAME_S1", QStringLiteral("*금고(현금)"));
    set("BANK_NAME_S2", QStringLiteral("*사무실내 현금"));
    for (const char* account : {"PAY_T_NAME_S", "PAY_GRUB_NAME_S", "PAY_GRUB_CODE_NAME_S"})
        set(account, QStringLiteral("*외상대 지불"));
    // Added last so that the stamp of this post replaces any stamp column the defaults brought
    // along.
    appendStamp(cols, makeAuditStamp(conn, true));

    // Names, marks and values grow in the same loop, which keeps the value at each position with
    // its column.
    QStringList names, marks;
    db::Params params;
    for (const auto& [column, value] : cols) {
        names << column;
        marks << QStringLiteral("?");
        params << value;
    }
    conn.execute(QStringLiteral("INSERT INTO PANMAETOP (%1) VALUES (%2)")
                     .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                 params, &tr);
    return key;
}

// The discount split of one slip: collections and money in keep the discount
// as the sale discount, payments and money out as the purchase discount
// (the second rule wins on a slip that meets both).
const char* const kDiscountSale =
    "CASE WHEN JUNPU_GUBUN = 4 OR SUIB_JICHUL_GUBUN = 2 THEN NULL "
    "WHEN JUNPU_GUBUN = 3 OR SUIB_JICHUL_GUBUN = 1 THEN DCPAY ELSE DCPAY_1 END";
// Mirror of the sale split, with the same tests in the same order, so a discount lands on one side
// only. With DCPAY 500, JUNPU_GUBUN 3 and SUIB_JICHUL_GUBUN 2, the first WHEN decides in both: the
// sale side becomes NULL and the purchase side 500. Slips that meet neither rule keep their stored
// DCPAY_1 and DCPAY_2. Change both expressions together.
const char* const kDiscountPurchase =
    "CASE WHEN JUNPU_GUBUN = 4 OR SUIB_JICHUL_GUBUN = 2 THEN DCPAY "
    "WHEN JUNPU_GUBUN = 3 OR SUIB_JICHUL_GUBUN = 1 THEN NULL ELSE DCPAY_2 END";

// The stamp and the sale-side / purchase-side copies of a stamped header post.
QString headerPostSql(db::Params& params, const AuditStamp& stamp) {
    // Appends its values to params, so the returned fragment must stand in the statement after the
    // marks of whatever params already holds. Both callers pass an empty list and have no other
    // marks.
    params << stamp.loginName << stamp.gubun << stamp.date << stamp.time;
    // The SQL form of the rounding appendSideCopies does in C++, here computed from each row's own
    // TOPGITAN2 and TOPGITAN1.
    const QString g = halfEvenSql(QStringLiteral("TOPGITAN2")),
                  v = halfEvenSql(QStringLiteral("TOPGITAN1"));
    const QString sale = JunPu_GuBun_Code::text(JunPu_GuBun_Code::Sale);
    const QString purchase = JunPu_GuBun_Code::text(JunPu_GuBun_Code::Purchase);
    // Each of the four CASE expressions tests the sale text first and the purchase text second,
    // hence the pair four times over.
    params << sale << purchase << sale << purchase << sale << purchase << sale << purchase;
    // A sale with TOPGITAN2 at 1000.5 gets PM_GONG 1000 and MI_GONG 0; a purchase gets the
    // reverse. Other kinds keep their stored copies but are stamped all the same.
    return QStringLiteral(
               "LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ?, "
               "PM_GONG = CASE JUNPU_GUBUN_S WHEN ? THEN %1 WHEN ? THEN 0 ELSE PM_GONG END, "
               "PM_VAT = CASE JUNPU_GUBUN_S WHEN ? THEN %2 WHEN ? THEN 0 ELSE PM_VAT END, "
               "MI_GONG = CASE JUNPU_GUBUN_S WHEN ? THEN 0 WHEN ? THEN %1 ELSE MI_GONG END, "
               "MI_VAT = CASE JUNPU_GUBUN_S WHEN ? THEN 0 WHEN ? THEN %2 ELSE MI_VAT END")
        .arg(g, v);
}

// Rebuilds a line's kind name and its quantity columns from SAE_GUBUN and the sign of SURANG. For
// SAE_GUBUN 5 with SURANG -3 and PANMAEPAY -3000, the name becomes ReturnedIn,
// MAECHUL_BANIB_SURANG 3, the other three direction columns 0, MAECHUL_MAEIB_HAP_SURANG 3 and
// MAECHUL_MAEIB_HAP 3000. An empty SURANG counts as 0 and so falls on the non-negative side. Lines
// of other kinds keep their quantities and amounts.
int repairLineKinds(db::Connection& conn, db::Transaction& tr, const AuditStamp& stamp) {
    const QString q = QStringLiteral("COALESCE(SURANG, 0)");
    const QString amount = QStringLiteral("COALESCE(PANMAEPAY, 0)");
    db::Params p;
    // Positional: two names each for kinds 5 and 6 (non-negative, then negative), one each for 9
    // to 14, then for kind 15 the two names to keep and the one to write otherwise. A WHEN added
    // or moved in the SQL needs the same change here.
    p << SaeBu_GiBun::Sold << SaeBu_GiBun::ReturnedIn << SaeBu_GiBun::Purchased
      << SaeBu_GiBun::ReturnedOut << QStringLiteral("견적") << QStringLiteral("발주")
      << QStringLiteral("청구") << QStringLiteral("납품") << QStringLiteral("지시")
      << QStringLiteral("의뢰")
      // Processing slips share kind 15; their lines keep "가공" / "가입",
      // which tell which way the goods went.
      << SaeBu_GiBun::Processed << SaeBu_GiBun::ProcessedIn << QStringLiteral("내역");
    // The stamp's marks come after the CASE expressions in the statement, so these values follow
    // the thirteen names.
    p << stamp.loginName << stamp.gubun << stamp.date << stamp.time;
    const QString sql =
        QStringLiteral(
            "UPDATE PANMAE SET SAEBU_GIBUN_NAME = CASE "
            "WHEN SAE_GUBUN = 5 AND %1 >= 0 THEN ? WHEN SAE_GUBUN = 5 THEN ? "
            "WHEN SAE_GUBUN = 6 AND %1 >= 0 THEN ? WHEN SAE_GUBUN = 6 THEN ? "
            "WHEN SAE_GUBUN = 9 THEN ? WHEN SAE_GUBUN = 10 THEN ? WHEN SAE_GUBUN = 11 THEN ? "
            "WHEN SAE_GUBUN = 12 THEN ? WHEN SAE_GUBUN = 13 THEN ? WHEN SAE_GUBUN = 14 THEN ? "
            "WHEN SAE_GUBUN = 15 AND COALESCE(SAEBU_GIBUN_NAME, '') NOT IN (?, ?) THEN ? "
            "ELSE SAEBU_GIBUN_NAME END, "
            "MAECHUL_GIBUN_SURANG = CASE WHEN SAE_GUBUN = 5 AND %1 >= 0 THEN %1 "
            "WHEN SAE_GUBUN IN (5, 6) THEN 0 ELSE MAECHUL_GIBUN_SURANG END, "
            "MAECHUL_BANIB_SURANG = CASE WHEN SAE_GUBUN = 5 AND %1 < 0 THEN -%1 "
            "WHEN SAE_GUBUN IN (5, 6) THEN 0 ELSE MAECHUL_BANIB_SURANG END, "
            "MAEIB_GIBUN_SURANG = CASE WHEN SAE_GUBUN = 6 AND %1 >= 0 THEN %1 "
            "WHEN SAE_GUBUN IN (5, 6) THEN 0 ELSE MAEIB_GIBUN_SURANG END, "
            "MAEIB_BANCHUL_SURANG = CASE WHEN SAE_GUBUN = 6 AND %1 < 0 THEN -%1 "
            "WHEN SAE_GUBUN IN (5, 6) THEN 0 ELSE MAEIB_BANCHUL_SURANG END, "
            "MAECHUL_MAEIB_HAP_SURANG = CASE WHEN SAE_GUBUN IN (5, 6) THEN ABS(%1) "
            "ELSE MAECHUL_MAEIB_HAP_SURANG END, "
            "MAECHUL_MAEIB_HAP = CASE WHEN SAE_GUBUN IN (5, 6) AND %1 < 0 THEN ABS(%2) "
            "WHEN SAE_GUBUN IN (5, 6) THEN %2 ELSE MAECHUL_MAEIB_HAP END, "
            "LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ? "
            // An adjustment line's sign goes against its kind on purpose.
            "WHERE NOT EXISTS (SELECT 1 FROM PANMAETOP T WHERE "
            "T.PANMAE_TOP_COUNT = PANMAE.PANMAE_TOP_COUNT AND T.TOP_NO_STOCK = 1)")
            .arg(q, amount);
    return conn.execute(sql, p, &tr);
}

}  // namespace

int insertCarriedForwardSlip(db::Connection& conn, int customerKey, double amount,
                             const QDate& date, db::Transaction* tr) {
    // With a transaction passed in, the slip stands or falls with the caller's other writes;
    // without one it gets a transaction of its own. Key 0 asks for a new key, which is returned
    // either way.
    if (tr) return insertSlip(conn, *tr, 0, customerKey, amount, date);
    int key = 0;
    db::runInTransaction(
        conn, [&](db::Transaction& t) { key = insertSlip(conn, t, 0, customerKey, amount, date); });
    return key;
}

void insertCarriedForwardSlip(db::Connection& conn, db::Transaction& tr,
                              const CarriedForwardSlip& slip) {
    // Here the caller picks the key and whether the balance copies are rounded. A slip.key of 0 or
    // less still draws a new key, but this overload doesn't hand it back.
    insertSlip(conn, tr, slip.key, slip.customerKey, slip.amount, slip.date, slip.roundBalance);
}

ConversionResult convertOpeningReceivables(db::Connection& conn, const ProgressFn& progress) {
    // Read outside the per-customer transactions, so only the keys are used from it; the amount is
    // read again under the lock.
    db::QueryResult customers = conn.select(
        QStringLiteral("SELECT GOGAEKCOUNT, GICHO_TOP_PAY FROM GOGAEK ORDER BY GOGAEKCOUNT"));
    const int total = int(customers.rows.size());
    const BalanceWalk walk = sessionBalanceWalk();
    ConversionResult res;
    if (progress) progress(1, total);
    for (const db::Row& row : customers.rows) {
        const int key = int(num(row[0]));
        // The call before the loop reported 1, so the first customer reports 2 and the cap holds
        // the last at the total: three customers give 1, 2, 3, 3.
        if (progress) progress(std::min(res.customers + 2, total), total);
        // One transaction per customer keeps each lock short. If a later customer fails, those
        // already converted stay converted, and a second run finds their opening amount at 0 and
        // writes no second slip.
        db::runInTransaction(conn, [&](db::Transaction& tr) {
            // Reread inside the transaction, the customer held before its
            // slip is written: another PC may have converted it.
            const db::QueryResult held = conn.select(
                QStringLiteral("SELECT GICHO_TOP_PAY FROM GOGAEK WHERE GOGAEKCOUNT = ? WITH LOCK"),
                {key}, &tr);
            // A customer deleted since the list was read yields no row and counts as an opening of
            // 0, so no slip is written.
            const double opening = held.rows.empty() ? 0.0 : num(held.rows[0][0]);
            if (opening != 0) {
                insertSlip(conn, tr, 0, key, opening, QDate(2000, 1, 1));
                const AuditStamp stamp = makeAuditStamp(conn, false);
                // Clearing the opening amount has to share the transaction with the slip that
                // replaces it; apart, a failure between them could leave the amount counted twice
                // or lost. An empty or 0 GG_SG_M_GOGAEKCOUNT is filled with the customer's own
                // key, any other value stays.
                conn.execute(
                    QStringLiteral(
                        "UPDATE GOGAEK SET GICHO_TOP_PAY = 0, GG_SG_M_GOGAEKCOUNT = CASE WHEN "
                        "COALESCE(GG_SG_M_GOGAEKCOUNT, 0) = 0 THEN GOGAEKCOUNT ELSE "
                        "GG_SG_M_GOGAEKCOUNT END, LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, "
                        "DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ? WHERE GOGAEKCOUNT = ?"),
                    {stamp.loginName, stamp.gubun, stamp.date, stamp.time, key}, &tr);
            }
            // Runs after the slip is in and the opening cleared, so the walk works from both
            // changes. It runs for customers without an opening amount too.
            walkInTransaction(conn, tr, key, walk);
            if (opening != 0) ++res.slips;
        });
        ++res.customers;
    }
    // Announced once after the loop, when the customers' transactions are through, rather than
    // once per customer.
    announceCustomerChanges(-1, false);
    return res;
}

RepairResult repairDiscountsAndLineKinds(db::Connection& conn) {
    RepairResult res;
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        const AuditStamp stamp = makeAuditStamp(conn, false);
        db::Params p;
        const QString post = headerPostSql(p, stamp);
        // Slips without a DCPAY are left wholly alone here: no split, no side copies, no stamp.
        // The split expressions hold no marks, so p needs just the values headerPostSql added.
        res.slips =
            conn.execute(QStringLiteral("UPDATE PANMAETOP SET DCPAY_1 = %1, DCPAY_2 = %2, %3 "
                                        "WHERE DCPAY IS NOT NULL")
                             .arg(QString::fromLatin1(kDiscountSale),
                                  QString::fromLatin1(kDiscountPurchase), post),
                         p, &tr);
        // Same transaction and same stamp as the headers, so headers and lines are repaired
        // together or not at all.
        res.lines = repairLineKinds(conn, tr, stamp);
    });
    return res;
}

RepairResult repairDiscountsAndSideAmounts(db::Connection& conn) {
    RepairResult res;
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        const AuditStamp stamp = makeAuditStamp(conn, false);
        // Every slip is posted; the discount split applies where DCPAY holds a
        // value, and the side amounts read the split's new values.
        const QString dc1 = QStringLiteral("CASE WHEN DCPAY IS NULL THEN DCPAY_1 ELSE %1 END")
                                .arg(QString::fromLatin1(kDiscountSale));
        // The outer CASE does the work that a WHERE does in repairDiscountsAndLineKinds: a slip
        // without DCPAY keeps its stored split, while its side amounts and stamp are still
        // written.
        const QString dc2 = QStringLiteral("CASE WHEN DCPAY IS NULL THEN DCPAY_2 ELSE %1 END")
                                .arg(QString::fromLatin1(kDiscountPurchase));
        db::Params p;
        const QString post = headerPostSql(p, stamp);
        // The split is written out again inside the side amounts because a SET expression reads
        // the row as it was before the UPDATE; naming DCPAY_1 there would take the old discount.
        // With JUNPU_GUBUN 3, PANMAEPAY 0, IBGUM_PAY1 900 and a sale discount of 100,
        // TOP_PANMAE_MISU_PAY becomes 0 - 900 - 100 = -1000, and both purchase-side amounts become
        // 0. Kinds outside 1 to 4 keep their amounts.
        const QString sql =
            QStringLiteral(
                "UPDATE PANMAETOP SET DCPAY_1 = %1, DCPAY_2 = %2, "
                "TOP_PANMAE_PAY = CASE WHEN JUNPU_GUBUN IN (3, 1) THEN COALESCE(PANMAEPAY, 0) "
                "WHEN JUNPU_GUBUN IN (4, 2) THEN 0 ELSE TOP_PANMAE_PAY END, "
                "TOP_PANMAE_MISU_PAY = CASE WHEN JUNPU_GUBUN IN (3, 1) THEN COALESCE(PANMAEPAY, 0) "
                "- "
                "COALESCE(IBGUM_PAY1, 0) - COALESCE(%1, 0) WHEN JUNPU_GUBUN IN (4, 2) THEN 0 "
                "ELSE TOP_PANMAE_MISU_PAY END, "
                "TOP_MAEIB_PAY = CASE WHEN JUNPU_GUBUN IN (3, 1) THEN 0 "
                "WHEN JUNPU_GUBUN IN (4, 2) THEN COALESCE(PANMAEPAY, 0) ELSE TOP_MAEIB_PAY END, "
                "TOP_MAEIB_MISU_PAY = CASE WHEN JUNPU_GUBUN IN (3, 1) THEN 0 WHEN JUNPU_GUBUN IN "
                "(4, 2) THEN "
                "COALESCE(PANMAEPAY, 0) - COALESCE(MAEIB_MISU_PAY, 0) - COALESCE(%2, 0) "
                "ELSE TOP_MAEIB_MISU_PAY END, %3")
                .arg(dc1, dc2, post);
        res.slips = conn.execute(sql, p, &tr);
    });
    return res;
}

}  // namespace vimbo::money
