/*
 * Describes three ways to group slips, by region, slip category and warehouse, as data for the
 * shared totals engine, and fetches the detail lines that go with each. The groupings only carry
 * key, order and filter settings; the three line functions pass their clauses and order to
 * periodLines, which builds and runs the query. salesLessPurchases then works on such a result
 * without touching the database.
 */
#include "reports/grouptotals.h"

#include "reports/lines.h"

namespace vimbo::reports {

Grouping regionGrouping() {
    Grouping g;
    g.keys = {{QStringLiteral("PT.TOP_GO_JIYEG_S"), QStringLiteral("TOP_GO_JIYEG_S")}};
    g.order = QStringLiteral("PT.TOP_GO_JIYEG_S");
    // The placeholder and boxParam must carry the same name, or the box value has nothing to bind
    // to. regionLines repeats both for the details tab.
    g.boxCondition = QStringLiteral("(PT.TOP_GO_JIYEG_S = :A_GO_JIYEG_NAME)");
    g.boxParam = QStringLiteral("A_GO_JIYEG_NAME");
    return g;
}

Grouping slipCategoryGrouping() {
    Grouping g;
    g.keys = {{QStringLiteral("PT.TOP_CHAMGO_GUBUN_S"), QStringLiteral("TOP_CHAMGO_GUBUN_S")}};
    g.order = QStringLiteral("PT.TOP_CHAMGO_GUBUN_S");
    g.clauses = Period | Kind | Category | Warehouse;
    return g;
}

Grouping warehouseGrouping() {
    Grouping g;
    // The number is a key beside the name, so two warehouses of the same name stay apart. Keys and
    // order read T_Chang, which the select must therefore join.
    g.keys = {{QStringLiteral("T_Chang.JAE_N_COUNT"), QStringLiteral("JAE_N_COUNT")},
              {QStringLiteral("T_Chang.JAEGO_JANGSO_NAME"), QStringLiteral("JAEGO_JANGSO_NAME")}};
    g.order = QStringLiteral("T_Chang.JAEGO_JANGSO_NAME");
    g.clauses = Period | Kind | Category | Warehouse;
    return g;
}

QString groupSlipColumns() {
    return QStringLiteral(
        "PT.PANMAE_TOP_COUNT, PT.GOGAEKCOUNT, PT.PANMAEDATE, PT.JUNPU_GUBUN, PT.JUNPU_GUBUN_S, "
        "PT.TOP_GOGAEKNAME, PT.TOP_GOGUBUN_S, PT.TOP_DAMDANGNAME_S, PT.TOP_GO_JIYEG_S, "
        "PT.TOP_TEL1, PT.PANMAENAME, PT.PANMAEPAY, PT.TOP_PANMAE_PAY, PT.IBGUM_PAY1, PT.DCPAY_1, "
        "PT.TOP_PANMAE_MISU_PAY, PT.TOP_MAEIB_PAY, PT.MAEIB_MISU_PAY, PT.DCPAY_2, "
        "PT.TOP_MAEIB_MISU_PAY, PT.T28N1, PT.TOPGITAN3, PT.TOPGITAN2, PT.TOPGITAN1, PT.NMONEY, "
        "PT.NCACHE, PT.BANGK, PT.GITAPAY4, PT.GITANAME1, PT.GITANAME2, PT.PANMAE_TOP_JUNPU_NAME, "
        "PT.IBGUMPAY, PT.MISUPAY, PT.T32LOGI, PT.SAEGUM_PRINT, PT.TOP_CHAMGO_GUBUN_S, "
        "PT.JAEPUM_SAEBU_CHANGGO_INT, T_Chang.JAEGO_JANGSO_NAME, PT.LOGIN_NAME, "
        "PT.DATA_EDIT_GUBUN, PT.DATA_EDIT_DATE");
}

db::QueryResult regionLines(db::Connection& conn, const TotalsFilter& filter, const QString& box,
                            db::Transaction* tr) {
    LineConditions extra;
    // A blank box means every region. Condition and parameter are added together, because a
    // placeholder without its value would make the statement fail.
    if (!box.trimmed().isEmpty()) {
        extra.conditions << QStringLiteral("(PT.TOP_GO_JIYEG_S = :A_GO_JIYEG_NAME)");
        extra.params.insert(QStringLiteral("A_GO_JIYEG_NAME"), box.trimmed());
    }
    return periodLines(conn, filter, Period | Kind, extra,
                       QStringLiteral("PT.TOP_GO_JIYEG_S, PT.TOP_GOGAEKNAME, PT.PANMAEDATE, "
                                      "PS_1.PANMAE_COUNT, PS_1.PANMAE_NO"),
                       tr);
}

db::QueryResult slipCategoryLines(db::Connection& conn, const TotalsFilter& filter,
                                  db::Transaction* tr) {
    // Warehouse is left out here, unlike in slipCategoryGrouping, so T_Chang is not joined and
    // JAEGO_JANGSO_NAME is not among the columns.
    return periodLines(conn, filter, Period | Kind | Category, {},
                       QStringLiteral("PT.TOP_CHAMGO_GUBUN_S, PS_1.S_TOP_GOGAEKNAME, "
                                      "PT.PANMAEDATE, PS_1.PANMAE_COUNT, PS_1.PANMAE_NO"),
                       tr);
}

db::QueryResult warehouseLines(db::Connection& conn, const TotalsFilter& filter,
                               db::Transaction* tr) {
    // Sorts by the warehouse number in the header, whereas warehouseGrouping sorts its rows by
    // name.
    return periodLines(conn, filter, Period | Kind | Warehouse, {},
                       QStringLiteral("PT.JAEPUM_SAEBU_CHANGGO_INT, PT.TOP_GOGAEKNAME, "
                                      "PT.PANMAEDATE, PS_1.PANMAE_COUNT, PS_1.PANMAE_NO"),
                       tr);
}

// A sale line of 1000 and a purchase line of 400 give 600. Lines of other kinds count for nothing,
// and a result lacking either column gives 0.
double salesLessPurchases(const db::QueryResult& lines) {
    const int kind = lines.indexOf(QStringLiteral("JUNPU_GUBUN_S")),
              amount = lines.indexOf(QStringLiteral("PANMAEPAY"));
    if (kind < 0 || amount < 0) return 0;
    double total = 0;
    for (const db::Row& r : lines.rows) {
        const QString k = r.at(size_t(kind)).toString();
        if (k == QStringLiteral("판 매")) total += r.at(size_t(amount)).toDouble();
        if (k == QStringLiteral("구 매")) total -= r.at(size_t(amount)).toDouble();
    }
    return total;
}

QStringList regionNames(db::Connection& conn) {
    QStringList out;
    for (const db::Row& r :
         conn.select(QStringLiteral("SELECT GO_JIYEG_NAME FROM GO_JIYEG_GUBUN")).rows)
        out << r.at(0).toString();
    return out;
}

}  // namespace vimbo::reports
