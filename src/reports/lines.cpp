/*
 * Builds and runs the queries for slip lines and sums their footers. Two fixed column lists feed
 * the selects: a single slip reads PANMAE alone, while the lines of a group row or a period join
 * each line to its header in PANMAETOP. Both joined forms finish in runOrdered with the line key
 * PANMAE_COUNT, an order completed by withLineKey and the name map from headerNames. lineFooter
 * finds its columns by name in the result.
 */
#include "reports/lines.h"

namespace vimbo::reports {

namespace {

// Where a period line list's order finds a header column that the line shares.
const QHash<QString, QString>& headerNames() {
    // A line and its header both have these columns, and the result carries the line's under the
    // plain name. Only the header's date is selected as well, as H_PANMAEDATE, an alias that must
    // match the one in periodLineColumns. PT.PANMAE_TOP_COUNT is shared too, but the join makes
    // both values equal.
    static const QHash<QString, QString> n{{QStringLiteral("PT.PANMAEDATE"), QStringLiteral("H_PANMAEDATE")},
                                           {QStringLiteral("PT.PANMAEPAY"), QString()},
                                           {QStringLiteral("PT.LOGIN_NAME"), QString()},
                                           {QStringLiteral("PT.DATA_EDIT_GUBUN"), QString()},
                                           {QStringLiteral("PT.DATA_EDIT_DATE"), QString()}};
    return n;
}

// A line list's order made total with the line's key (ties had no order).
QString withLineKey(const QString& order) {
    // "PT.PANMAEDATE, PS_1.PANMAE_NO" gets ", PS_1.PANMAE_COUNT" at its end; an order that already
    // names the key comes back unchanged. The order must not be empty, since the key is added
    // after a comma.
    return order.contains(QLatin1String("PS_1.PANMAE_COUNT"), Qt::CaseInsensitive)
               ? order
               : order + QStringLiteral(", PS_1.PANMAE_COUNT");
}

// PANMAE_COUNT must stay, as runOrdered is given it as the key, and so must the columns lineFooter
// reads, which would otherwise sum to 0 without an error.
const char* const kLineFields[] = {
    "PANMAE_COUNT",         "PANMAE_TOP_COUNT",     "PANMAE_NO",          "SAEBU_GIBUN_NAME",
    "S_JAEPUM_NAME",        "S_GUGAEK",             "S_COLOR",            "SURANG",
    "DANGA",                "PANMAEPAY",            "S_DANWI",            "S_BIGO",
    "J_MAEIB_DANGA_SUN",    "MAECHUL_GIBUN_SURANG", "MAECHUL_BANIB_SURANG", "MAEIB_GIBUN_SURANG",
    "MAEIB_BANCHUL_SURANG", "S_BOGUANWICHI",        "S_JAEPUMCODE",       "S_TOP_GOGAEKNAME",
    "S_TOP_GOGUBUN_S",      "S_TOP_DAMDANGNAME_S",  "S_TOP_GO_JIYEG_S",   "PANMAEDATE",
    "PANMAE_SURANG_2",      "LOGIN_NAME",           "DATA_EDIT_GUBUN",    "DATA_EDIT_DATE",
    "DATA_EDIT_TIME",       "MAECHUL_GIBUN_PAY",    "MAECHUL_BANIB_PAY",  "MAEIB_GIBUN_PAY",
    "MAEIB_BANCHUL_PAY",    "BOX_JAEGO",            "MAECHUL_MAEIB_HAP",  "SB_J_MAEIB_DANGA_N",
    "S_JAEGUBUNK2_S"};

// Header columns beside the lines (none shares a line column's name).
const char* const kHeaderFields[] = {"JUNPU_GUBUN",       "JUNPU_GUBUN_S",     "GOGAEKCOUNT",
                                     "TOP_GOGAEKNAME",    "TOP_GOGUBUN_S",     "TOP_DAMDANGNAME_S",
                                     "TOP_GO_JIYEG_S",    "TOP_TEL1",          "TOP_CHAMGO_GUBUN_S",
                                     "JAEPUM_SAEBU_CHANGGO_INT", "PANMAENAME", "GITANAME2"};

QString list(const char* alias, const char* const* fields, size_t n) {
    QStringList out;
    for (size_t i = 0; i < n; ++i)
        out << QStringLiteral("%1.%2").arg(QLatin1String(alias), QLatin1String(fields[i]));
    return out.join(QStringLiteral(", "));
}

}  // namespace

QString slipLineColumns() {
    return list("PS_1", kLineFields, std::size(kLineFields));
}

// A line with SURANG 3 on a slip of kind 5 gets SOLD_SURANG 3 and BOUGHT_SURANG 0; on a slip of
// neither kind 5 nor 6 all four extra columns are 0.
QString periodLineColumns() {
    // The header's date beside the line's, for the orders that name it; a
    // line's signed quantity and amount again on the side of its slip, sale
    // (kind 5) or purchase (kind 6), for footers that sum the sides apart.
    return slipLineColumns() + QStringLiteral(", ") +
           list("PT", kHeaderFields, std::size(kHeaderFields)) +
           QStringLiteral(
               ", PT.PANMAEDATE H_PANMAEDATE"
               ", CASE WHEN PT.JUNPU_GUBUN = 5 THEN PS_1.SURANG ELSE 0 END SOLD_SURANG"
               ", CASE WHEN PT.JUNPU_GUBUN = 5 THEN PS_1.PANMAEPAY ELSE 0 END SOLD_PAY"
               ", CASE WHEN PT.JUNPU_GUBUN = 6 THEN PS_1.SURANG ELSE 0 END BOUGHT_SURANG"
               ", CASE WHEN PT.JUNPU_GUBUN = 6 THEN PS_1.PANMAEPAY ELSE 0 END BOUGHT_PAY");
}

// The key is bound, but the order goes into the statement as SQL text. Only PS_1 is in scope, so
// an order naming PT fails here.
db::QueryResult slipLines(db::Connection& conn, int slipKey, const QString& order,
                          db::Transaction* tr) {
    return conn.select(QStringLiteral("SELECT %1 FROM PANMAE PS_1 WHERE PS_1.PANMAE_TOP_COUNT = ? "
                                      "ORDER BY %2")
                           .arg(slipLineColumns(), order),
                       {slipKey}, tr);
}

// Each slip is repeated once per line, with its header columns beside the line's; a slip without
// lines yields no row.
db::QueryResult slipLines(db::Connection& conn, const Grouping& grouping, const QVariantList* key,
                          const TotalsFilter& filter, const QString& box, const QString& order,
                          db::Transaction* tr) {
    // A join on the list's own conditions: an IN over the list was far slower.
    return runOrdered(conn,
                      slipsSelect(grouping, key, filter, box, periodLineColumns(), {},
                                  QStringLiteral(", PANMAE PS_1"),
                                  {QStringLiteral("(PS_1.PANMAE_TOP_COUNT = PT.PANMAE_TOP_COUNT)")}),
                      withLineKey(order), QStringLiteral("PANMAE_COUNT"), headerNames(), tr);
}

db::QueryResult periodLines(db::Connection& conn, const TotalsFilter& filter, unsigned clauses,
                            const LineConditions& extra, const QString& order,
                            db::Transaction* tr) {
    Select s;
    s.add(QStringLiteral("SELECT ") + periodLineColumns() +
          ((clauses & Warehouse) ? QStringLiteral(", T_Chang.JAEGO_JANGSO_NAME") : QString()));
    QString from = QStringLiteral("FROM PANMAE PS_1, PANMAETOP PT");
    if (clauses & Warehouse) from += QStringLiteral(", JAE_CHANG_NAME T_Chang");
    // extra.tables brings its own leading comma. Each table in it needs a joining condition in
    // extra.conditions, or every line repeats for each row of that table. T_Chang likewise gets no
    // join condition in this function and relies on appendConditions for it.
    s.add(from + extra.tables);
    s.where(QStringLiteral("(PT.PANMAE_TOP_COUNT = PS_1.PANMAE_TOP_COUNT)"));
    appendConditions(s, filter, clauses);
    for (const QString& c : extra.conditions) s.where(c);
    // These names must not clash with parameters that appendConditions binds for the filter.
    for (auto it = extra.params.begin(); it != extra.params.end(); ++it) s.bind(it.key(), it.value());
    return runOrdered(conn, s, withLineKey(order), QStringLiteral("PANMAE_COUNT"), headerNames(),
                      tr);
}

LineFooter lineFooter(const db::QueryResult& rows) {
    LineFooter f;
    const int sold = rows.indexOf(QStringLiteral("MAECHUL_GIBUN_SURANG")),
              in = rows.indexOf(QStringLiteral("MAECHUL_BANIB_SURANG")),
              bought = rows.indexOf(QStringLiteral("MAEIB_GIBUN_SURANG")),
              out = rows.indexOf(QStringLiteral("MAEIB_BANCHUL_SURANG")),
              profit = rows.indexOf(QStringLiteral("J_MAEIB_DANGA_SUN"));
    // A column missing from the result adds 0, so the footer also works on lists that select fewer
    // columns.
    auto at = [](const db::Row& r, int c) { return c < 0 ? 0.0 : r.at(size_t(c)).toDouble(); };
    f.count = int(rows.rows.size());
    for (const db::Row& r : rows.rows) {
        f.sold += at(r, sold);
        f.returnedIn += at(r, in);
        f.bought += at(r, bought);
        f.returnedOut += at(r, out);
        f.profit += at(r, profit);
    }
    return f;
}

// The row count decides, not the value: a sum of 0 over existing rows still goes through
// amountText.
QString footerText(const LineFooter& footer, double value) {
    return footer.count == 0 ? QStringLiteral("0 ") : amountText(value);
}

}  // namespace vimbo::reports
