#pragma once
// The slip lines every totals window lists: the lines of one slip or of every
// slip a group row lists, and the period's lines with their headers.
//
//   <member>::Button1Click, lines of the current slip  -> slipLines(key)
//   report "[선택자료] …", lines of every listed slip   -> slipLines(grouping, key, …)
//   <member> tab "…상세내역" (RzBitBtn89Click)          -> periodLines, lineFooter
//
// Nothing here writes. Columns are the ones the members' grids and report
// datasets read; where a line and its header share a name (PANMAEDATE,
// PANMAEPAY, LOGIN_NAME, DATA_EDIT_GUBUN, DATA_EDIT_DATE) the line's wins.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "reports/totalsframe.h"

namespace vimbo::reports {

// The line columns (alias PS_1) of a slip's line list.
QString slipLineColumns();
// The line columns with the header columns a period's line list shows, and
// SOLD_SURANG, SOLD_PAY, BOUGHT_SURANG, BOUGHT_PAY: the line's SURANG and
// PANMAEPAY on its slip's side (sale or purchase), 0 on the other.
QString periodLineColumns();

// The usual order of a slip's lines.
inline const QString kLineOrder = QStringLiteral("PS_1.PANMAE_COUNT, PS_1.PANMAE_NO");

// The lines of one slip, in order (over PS_1).
db::QueryResult slipLines(db::Connection& conn, int slipKey, const QString& order = kLineOrder,
                          db::Transaction* tr = nullptr);
// The lines of every slip groupSlips lists for the row (nullptr: the
// period's), in one statement; order over PT and PS_1.
db::QueryResult slipLines(db::Connection& conn, const Grouping& grouping, const QVariantList* key,
                          const TotalsFilter& filter, const QString& box, const QString& order,
                          db::Transaction* tr = nullptr);

// What a member adds to the period's lines: further tables (", GOGAEK GG"),
// conditions and their named parameters.
struct LineConditions {
    QString tables;
    QStringList conditions;
    QHash<QString, QVariant> params;
};

// The lines of the period with their headers under the frame's clauses (T_Chang
// comes with Warehouse) and the member's own conditions, in order.
db::QueryResult periodLines(db::Connection& conn, const TotalsFilter& filter, unsigned clauses,
                            const LineConditions& extra, const QString& order,
                            db::Transaction* tr = nullptr);

// The footer of a line list.
struct LineFooter {
    int count = 0;
    double sold = 0;           // MAECHUL_GIBUN_SURANG, "매출수량"
    double returnedIn = 0;     // MAECHUL_BANIB_SURANG, "반입수량"
    double bought = 0;         // MAEIB_GIBUN_SURANG, "매입수량"
    double returnedOut = 0;    // MAEIB_BANCHUL_SURANG, "반출수량"
    double profit = 0;         // J_MAEIB_DANGA_SUN, "판매 이익"
};
LineFooter lineFooter(const db::QueryResult& rows);
// A footer figure: " #,0" and a blank, or "0 " when there are no rows.
QString footerText(const LineFooter& footer, double value);

}  // namespace vimbo::reports
