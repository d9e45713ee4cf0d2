/*
 * Builds the queries behind the quotation totals: slips grouped by TOP_DAMDANGNAME_S, the slips of
 * one such group, the lines, and totals per customer. The queries share the Period and
 * QuotationKind clauses and the kOwnCustomers condition, so a change to one selection has to be
 * made in the others or their figures stop agreeing. A box text narrows them to one
 * TOP_DAMDANGNAME_S. quotationSums then adds up fetched rows in memory, without another query.
 */
#include "reports/quotationtotals.h"

#include "core/money/shownfigures.h"
#include "reports/lines.h"

namespace vimbo::reports {

namespace {

// Drops slips whose key is 0, negative or NULL, as a NULL comparison is not true in SQL. It names
// the alias PT, which a query using it must give to PANMAETOP.
const QString kOwnCustomers = QStringLiteral("(PT.GOGAEKCOUNT > 0)");

}  // namespace

QStringList quotationKindItems() {
    return {QStringLiteral("견 적 서"), QStringLiteral("발 주 서"), QStringLiteral("청 구 서"),
            QStringLiteral("납 품 서"), QStringLiteral("지 시 서"), QStringLiteral("의 뢰 서"),
            QStringLiteral("내 역 서")};
}

Grouping quotationGrouping() {
    Grouping g;
    g.keys = {{QStringLiteral("PT.TOP_DAMDANGNAME_S"), QStringLiteral("TOP_DAMDANGNAME_S")}};
    g.order = QStringLiteral("PT.TOP_DAMDANGNAME_S");
    g.clauses = Period | QuotationKind;
    g.conditions = {kOwnCustomers};
    g.extraSums = {QStringLiteral("COALESCE(SUM(PT.PANMAEPAY), 0) PANMAEPAY"),
                   QStringLiteral("COALESCE(SUM(PT.TOPGITAN2), 0) TOPGITAN2"),
                   QStringLiteral("COALESCE(SUM(PT.TOPGITAN1), 0) TOPGITAN1")};
    // The placeholder here and boxParam must stay the same name, written with the colon in the SQL
    // and without it in the parameter.
    g.boxCondition = QStringLiteral("(PT.TOP_DAMDANGNAME_S = :A_JIKWONNAME)");
    g.boxParam = QStringLiteral("A_JIKWONNAME");
    return g;
}

db::QueryResult quotationDocuments(db::Connection& conn, const TotalsFilter& filter,
                                   const QString& box, const QVariant& name, db::Transaction* tr) {
    // One value, because quotationGrouping has one key column; another key there needs another
    // value here, in the same order.
    const QVariantList key{name};
    return groupSlips(
        conn, quotationGrouping(), &key, filter, box,
        QStringLiteral("PT.PANMAE_TOP_COUNT, PT.GOGAEKCOUNT, PT.PANMAEDATE, PT.JUNPU_GUBUN, "
                       "PT.JUNPU_GUBUN_S, PT.PANMAENAME, PT.PANMAEPAY, PT.TOPGITAN1, "
                       "PT.TOPGITAN2, PT.GITANAME1, PT.GITANAME2, PT.PANMAE_TOP_JUNPU_NAME, "
                       "PT.TOP_GOGAEKNAME, PT.TOP_DAMDANGNAME_S, PT.LOGIN_NAME, "
                       "PT.DATA_EDIT_GUBUN, PT.DATA_EDIT_DATE"),
        QStringLiteral("PT.PANMAEDATE, PT.PANMAE_TOP_COUNT"), tr);
}

db::QueryResult quotationLines(db::Connection& conn, const TotalsFilter& filter, const QString& box,
                               db::Transaction* tr) {
    LineConditions extra;
    extra.conditions << kOwnCustomers;
    // A box of blanks only counts as empty and adds no condition.
    if (!box.trimmed().isEmpty()) {
        extra.conditions << QStringLiteral("(PT.TOP_DAMDANGNAME_S = :A_JIKWONNAME)");
        extra.params.insert(QStringLiteral("A_JIKWONNAME"), box.trimmed());
    }
    return periodLines(conn, filter, Period | QuotationKind, extra,
                       QStringLiteral("PT.TOP_DAMDANGNAME_S, PT.TOP_GOGAEKNAME, PT.PANMAEDATE, "
                                      "PS_1.PANMAE_COUNT, PS_1.PANMAE_NO"),
                       tr);
}

db::QueryResult quotationCustomers(db::Connection& conn, const TotalsFilter& filter,
                                   const QString& box, db::Transaction* tr) {
    // Used for both SELECT and GROUP BY, so the plain columns cannot drift apart. A customer with
    // slips under two TOP_DAMDANGNAME_S values gets two rows, each with the full TOTALMISUPAY: a
    // receivable of 500 shows twice, and adding the rows would give 1000.
    const QString groupBy = QStringLiteral(
        "PT.TOP_DAMDANGNAME_S, GG.GOGAEKCOUNT, GG.GOGAEKNAME, GG.TEL1, GG.TEL2_NO, GG.HANDPHON, "
        "GG.TOTAL_YEISIN_PAY");
    Select s;
    // The receivable as shown, which the customer's key decides.
    s.add(QStringLiteral("SELECT %1, %2 TOTALMISUPAY, COALESCE(SUM(PT.PANMAEPAY), 0) PANMAEPAY, "
                         "COALESCE(SUM(PT.TOPGITAN2), 0) TOPGITAN2, "
                         "COALESCE(SUM(PT.TOPGITAN1), 0) TOPGITAN1")
              .arg(groupBy, money::receivableSql(QStringLiteral("GG.GOGAEKCOUNT"))));
    s.add(QStringLiteral("FROM GOGAEK GG, PANMAETOP PT"));
    s.where(kOwnCustomers);
    // An inner join: slips whose customer has no GOGAEK row are left out.
    s.where(QStringLiteral("(GG.GOGAEKCOUNT = PT.GOGAEKCOUNT)"));
    appendConditions(s, filter, Period | QuotationKind);
    if (!box.trimmed().isEmpty()) {
        s.where(QStringLiteral("(PT.TOP_DAMDANGNAME_S = :A_JIKWONNAME)"));
        s.bind(QStringLiteral("A_JIKWONNAME"), box.trimmed());
    }
    s.add(QStringLiteral("GROUP BY ") + groupBy);
    s.add(QStringLiteral("ORDER BY PT.TOP_DAMDANGNAME_S, GG.GOGAEKNAME"));
    return run(conn, s, tr);
}

// Rows need the columns PANMAEPAY, TOPGITAN1 and TOPGITAN2. The count is of rows, so for grouped
// rows it counts groups, not slips. Two rows with PANMAEPAY 1100 and 2200 give count 2 and total
// 3300; no rows leave the sums as QuotationSums initialises them.
QuotationSums quotationSums(const db::QueryResult& rows) {
    QuotationSums s;
    s.count = int(rows.rows.size());
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        s.total += rows.value(r, QStringLiteral("PANMAEPAY")).toDouble();
        s.vat += rows.value(r, QStringLiteral("TOPGITAN1")).toDouble();
        s.supply += rows.value(r, QStringLiteral("TOPGITAN2")).toDouble();
    }
    return s;
}

}  // namespace vimbo::reports
