/*
 * Builds the date view of the totals. dateGrouping gives the shared engine the day of a slip as
 * its one key, and dateSlips and periodSlipTotals run on it with the caller's filter. The money
 * book, the amount brought forward and the daily analysis query PANMAETOP with their own SQL and
 * take no filter. cashCardBill and the profit ratios only compute on figures already fetched.
 * Nothing is kept between calls, so they need no fixed order.
 */
#include "reports/datetotals.h"

#include "reports/lines.h"

namespace vimbo::reports {

namespace {

// The day of a stored date-time: whole days from a fixed day and back, which
// the engine groups about as fast as the column itself (a dialect 1 CAST to
// DATE keeps the time).
const QString kDayOf = QStringLiteral(
    "DATEADD(DATEDIFF(DAY FROM CAST('2000-01-01' AS DATE) TO PT.PANMAEDATE) DAY TO "
    "CAST('2000-01-01' AS DATE))");

// Ranges here run from this midnight up to, but not including, a later one, so a slip stored at
// 23:59:59 still falls in its day.
QDateTime dayStart(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

}  // namespace

// A slip of 2024-03-05 14:30 is 8830 days after 2000-01-01, and adding these back gives 2024-03-05
// without a time. Key and order share the expression, as ordering by the bare column would bring
// the time back.
Grouping dateGrouping() {
    Grouping g;
    g.keys = {{kDayOf, QStringLiteral("PANMAEDATE"), GroupKey::Match::Day}};
    g.order = kDayOf;
    return g;
}

// cashCardBill finds JUNPU_GUBUN_S, NMONEY, NCACHE and BANGK by name and counts a missing one as
// zero without an error, so keep them in this list.
QString dateSlipColumns() {
    return QStringLiteral(
        "PT.PANMAE_TOP_COUNT, PT.GOGAEKCOUNT, PT.PANMAEDATE, PT.JUNPU_GUBUN, PT.JUNPU_GUBUN_S, "
        "PT.TOP_GOGAEKNAME, PT.TOP_TEL1, PT.TOP_GOGUBUN_S, PT.TOP_DAMDANGNAME_S, "
        "PT.TOP_GO_JIYEG_S, PT.PANMAENAME, PT.TOP_PANMAE_PAY, PT.IBGUM_PAY1, PT.DCPAY_1, "
        "PT.TOP_PANMAE_MISU_PAY, PT.TOP_MAEIB_PAY, PT.MAEIB_MISU_PAY, PT.DCPAY_2, "
        "PT.TOP_MAEIB_MISU_PAY, PT.TOPGITAN2, PT.TOPGITAN1, PT.PANMAEPAY, PT.NMONEY, "
        "PT.NCACHE, PT.BANGK, PT.GITAPAY4, PT.GITANAME2, PT.PANMAE_TOP_JUNPU_NAME, "
        "PT.TOP_CHAMGO_GUBUN_S, T_Chang.JAEGO_JANGSO_NAME, PT.LOGIN_NAME, PT.DATA_EDIT_GUBUN, "
        "PT.DATA_EDIT_DATE");
}

QStringList dateSlipOrderItems() {
    return {QStringLiteral("거래처순"), QStringLiteral("입력순"), QStringLiteral("구분거래처순")};
}

QString dateSlipOrder(int item) {
    switch (item) {
        case 1:
            return QStringLiteral("PT.PANMAEDATE, PT.PANMAE_TOP_COUNT, PT.GOGAEKCOUNT");
        case 2:
            return QStringLiteral(
                "PT.PANMAEDATE, PT.JUNPU_GUBUN, PT.GOGAEKCOUNT, PT.PANMAE_TOP_COUNT");
        // Item 0, and any index out of range, such as the -1 of a combo box with nothing selected.
        default:
            return QStringLiteral("PT.PANMAEDATE, PT.GOGAEKCOUNT, PT.PANMAE_TOP_COUNT");
    }
}

db::QueryResult dateSlips(db::Connection& conn, const TotalsFilter& filter, const QDate& day,
                          int orderItem, db::Transaction* tr) {
    // One value for the grouping's one key. For an invalid day it holds a null that is not used:
    // the call then passes nullptr, which means the whole period.
    const QVariantList key{day.isValid() ? QVariant(dayStart(day)) : QVariant()};
    return groupSlips(conn, dateGrouping(), day.isValid() ? &key : nullptr, filter, {},
                      dateSlipColumns(), dateSlipOrder(orderItem), tr);
}

db::QueryResult periodSlipTotals(db::Connection& conn, const TotalsFilter& filter,
                                 db::Transaction* tr) {
    return slipTotals(conn, dateGrouping(), nullptr, filter, {}, tr);
}

MoneyOfDay moneyOfDay(db::Connection& conn, const QDate& day, db::Transaction* tr) {
    MoneyOfDay m;
    const db::Params bounds{dayStart(day), dayStart(day.addDays(1))};
    const QString onDay =
        QStringLiteral("PT.PANMAEDATE >= ? AND PT.PANMAEDATE < ? AND PT.JUNPU_GUBUN > 0 AND ");
    // The inner parentheses hold the OR together; without them a row with a MAEIB_MISU_PAY would
    // pass whatever its day or kind.
    const QString money = onDay + QStringLiteral(
                                      "PT.JUNPU_GUBUN < 3 AND (PT.IBGUM_PAY1 <> 0 OR "
                                      "PT.MAEIB_MISU_PAY <> 0)");
    m.rows = conn.select(
        QStringLiteral("SELECT PT.PANMAE_TOP_COUNT, PT.PANMAEDATE, PT.JUNPU_GUBUN_S, "
                       "PT.PAY_T_NAME_S, PT.PAY_GRUB_NAME_S, PT.PAY_GRUB_CODE_NAME_S, "
                       "PT.GITANAME1, PT.IBGUM_PAY1, PT.MAEIB_MISU_PAY, PT.BANK_NAME_S1, "
                       "PT.BANK_NAME_S2, PT.LOGIN_NAME, PT.DATA_EDIT_GUBUN, PT.DATA_EDIT_DATE "
                       "FROM PANMAETOP PT WHERE ") +
            money + QStringLiteral(" ORDER BY PT.PANMAEDATE, PT.SUIB_JICHUL_GUBUN, PT.T25S1"),
        bounds, tr);
    const QString sums = QStringLiteral(
        "SELECT COALESCE(SUM(PT.IBGUM_PAY1), 0), COALESCE(SUM(PT.MAEIB_MISU_PAY), 0) "
        "FROM PANMAETOP PT WHERE ");
    // Uses the list's own condition, so the sums agree with the rows. An aggregate without GROUP
    // BY returns one row even when nothing matches, and COALESCE makes its nulls 0, so row 0 can
    // be read unchecked.
    const db::QueryResult a = conn.select(sums + money, bounds, tr);
    m.income = a.rows.at(0).at(0).toDouble();
    m.expense = a.rows.at(0).at(1).toDouble();
    const db::QueryResult b = conn.select(sums + onDay + QStringLiteral("PT.JUNPU_GUBUN < 7"),
                                          bounds, tr);
    m.in = b.rows.at(0).at(0).toDouble();
    m.out = b.rows.at(0).at(1).toDouble();
    return m;
}

// The start day itself is left out. With 500 received and 200 paid earlier the result is 300. Each
// sum has its own COALESCE, because one null would make the whole difference null. Without the
// parentheses around the OR, rows marked "지 출" would count whatever their date.
double moneyBroughtForward(db::Connection& conn, const QDate& start, db::Transaction* tr) {
    return conn
        .scalar(QStringLiteral("SELECT COALESCE(SUM(IBGUM_PAY1), 0) - "
                               "COALESCE(SUM(MAEIB_MISU_PAY), 0) FROM PANMAETOP WHERE "
                               "PANMAEDATE < ? AND (SUIB_JICHUL_GUBUN_S = ? OR "
                               "SUIB_JICHUL_GUBUN_S = ?)"),
                {dayStart(start), QStringLiteral("수 입"), QStringLiteral("지 출")}, tr)
        .toDouble();
}

// A sale with 100 in NMONEY and a purchase with 30 give cash 70. Other kinds get sign 0 and are
// skipped. Without the kind column all three figures stay 0; a missing amount column zeroes only
// its own.
CashCardBill cashCardBill(const db::QueryResult& slips) {
    CashCardBill c;
    const int kind = slips.indexOf(QStringLiteral("JUNPU_GUBUN_S")),
              cash = slips.indexOf(QStringLiteral("NMONEY")),
              card = slips.indexOf(QStringLiteral("NCACHE")),
              bill = slips.indexOf(QStringLiteral("BANGK"));
    if (kind < 0) return c;
    auto at = [](const db::Row& r, int i) { return i < 0 ? 0.0 : r.at(size_t(i)).toDouble(); };
    for (const db::Row& r : slips.rows) {
        const QString k = r.at(size_t(kind)).toString();
        const double sign = k == QStringLiteral("판 매")   ? 1.0
                            : k == QStringLiteral("구 매") ? -1.0
                                                           : 0.0;
        if (sign == 0) continue;
        c.cash += sign * at(r, cash);
        c.card += sign * at(r, card);
        c.bill += sign * at(r, bill);
    }
    return c;
}

db::QueryResult dateLines(db::Connection& conn, const TotalsFilter& filter, db::Transaction* tr) {
    LineConditions extra;
    extra.tables = QStringLiteral(", GOGAEK GG");
    // An inner join: lines whose header's customer has no GOGAEK row drop out of the list.
    extra.conditions << QStringLiteral("(PT.GOGAEKCOUNT = GG.GOGAEKCOUNT)");
    return periodLines(conn, filter, Period | Kind, extra,
                       QStringLiteral("PT.PANMAEDATE, PT.TOP_GOGAEKNAME, PT.PANMAE_TOP_COUNT, "
                                      "PS_1.PANMAE_NO"),
                       tr);
}

namespace {

QString s(const char* column) {
    return QStringLiteral("COALESCE(SUM(PT.%1), 0)").arg(QLatin1String(column));
}

// One side's select list: purchase figures under the sales names on the
// purchase side.
QString sideColumns(bool purchases) {
    // The purchase side reads purchase columns here but keeps the sales aliases below. Purchases
    // of 1000, payments of 600 and a discount of 50 give a TOP_PANMAE_MISU_PAY of 1000 - (600 +
    // 50) = 350.
    const QString sales = purchases ? s("TOP_MAEIB_PAY") : s("TOP_PANMAE_PAY");
    const QString collected = purchases ? s("MAEIB_MISU_PAY") : s("IBGUM_PAY1");
    const QString dc = purchases ? s("DCPAY_2") : s("DCPAY_1");
    const QString bought = s("TOP_MAEIB_PAY"), paid = s("MAEIB_MISU_PAY"), dc2 = s("DCPAY_2");
    // The rest as the per-date row has them.
    const QString receivable = QStringLiteral("(%1 - (%2 + %3))")
                                   .arg(s("TOP_PANMAE_PAY"), s("IBGUM_PAY1"), s("DCPAY_1"));
    const QString payable = QStringLiteral("(%1 - (%2 + %3))").arg(bought, paid, dc2);
    // side stores the values by alias, so each alias must be unique while the position is free.
    // The JIB_ columns ignore the swap and subtract purchase figures from sales figures on both
    // sides.
    return QStringList{sales + QStringLiteral(" TOP_PANMAE_PAY"),
                       collected + QStringLiteral(" IBGUM_PAY1"),
                       dc + QStringLiteral(" DCPAY_1"),
                       s("NMONEY") + QStringLiteral(" NMONEY1"),
                       s("NCACHE") + QStringLiteral(" NCACHE1"),
                       s("BANGK") + QStringLiteral(" BANGK1"),
                       QStringLiteral("(%1 - (%2 + %3)) TOP_PANMAE_MISU_PAY")
                           .arg(sales, collected, dc),
                       bought + QStringLiteral(" TOP_MAEIB_PAY"),
                       dc2 + QStringLiteral(" DCPAY_2"),
                       payable + QStringLiteral(" TOP_MAEIB_MISU_PAY"),
                       paid + QStringLiteral(" MAEIB_MISU_PAY"),
                       s("GITAPAY4") + QStringLiteral(" GITAPAY4"),
                       QStringLiteral("(%1 - %2) JIB_TOP_P_M").arg(s("TOP_PANMAE_PAY"), bought),
                       QStringLiteral("(%1 - %2) JIB_TOP_S_J").arg(s("IBGUM_PAY1"), paid),
                       QStringLiteral("(%1 - %2) JIB_TOP_PAY_DC").arg(s("DCPAY_1"), dc2),
                       QStringLiteral("(%1 - %2) JIB_TOP_GIGAN_MISU_JIB").arg(receivable, payable)}
        .join(QStringLiteral(", "));
}

// Both dates are included, as the upper bound is the midnight after the last one; passing one date
// twice gives a single day.
AnalysisSide side(db::Connection& conn, bool purchases, const QDate& from, const QDate& to,
                  db::Transaction* tr) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT %1 FROM PANMAETOP PT WHERE PT.PANMAEDATE >= ? AND "
                       "PT.PANMAEDATE < ? AND (PT.JUNPU_GUBUN = ? OR PT.JUNPU_GUBUN = ?)")
            .arg(sideColumns(purchases)),
        {dayStart(from), dayStart(to.addDays(1)), purchases ? 4 : 3, purchases ? 6 : 5}, tr);
    AnalysisSide out;
    if (r.rows.empty()) return out;
    for (size_t c = 0; c < r.columns.size(); ++c)
        out.values.insert(r.columns[c].name.toUpper(), r.rows[0].at(c).toDouble());
    return out;
}

}  // namespace

DailyAnalysis dailyAnalysis(db::Connection& conn, const QDate& day, const QDate& from,
                            const QDate& to, db::Transaction* tr) {
    DailyAnalysis a;
    a.done = true;
    a.daySales = side(conn, false, day, day, tr);
    a.dayPurchases = side(conn, true, day, day, tr);
    a.periodSales = side(conn, false, from, to, tr);
    a.periodPurchases = side(conn, true, from, to, tr);
    return a;
}

// Sales of 125 with a profit of 25 mean a cost of 100 and give 25. Equal sums mean a cost of 0,
// which would divide by zero. A loss stays negative: -20 on sales of 80 gives -20.
QVariant profitOverCost(double profit, double sales) {
    if (profit == 0 || sales == 0 || profit == sales) return 0;
    return profit / (sales - profit) * 100;
}

QVariant profitOverSales(double profit, double sales) {
    if (profit == 0 || sales == 0) return 0;
    return profit / sales * 100;
}

}  // namespace vimbo::reports
