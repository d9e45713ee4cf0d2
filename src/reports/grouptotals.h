#pragma once
// Totals by region, slip category and warehouse: three groupings of the
// frame's engine and the details tab of each. Rows by groupRows, slip lists by
// groupSlips, lines by slipLines, details by periodLines.
//
//   TMain_JibGae_GO_JIYEG_New_Form / _GuBun_ / _ChangGo_::RzBitBtn89Click, tabs 0-1
//                                                   -> groupRows(regionGrouping() ...)
//   <the three>::Button1Click                       -> groupSlips, slipLines
//   <the three>::RzBitBtn89Click, tab 2             -> regionLines / slipCategoryLines /
//                                                      warehouseLines, lineFooter
//   Go_JIYEG_RzComboBox1 drop-down                  -> regionNames
#include <QStringList>

#include "reports/totalsframe.h"

namespace vimbo::reports {

// Region: key PT.TOP_GO_JIYEG_S; the box PT.TOP_GO_JIYEG_S = :A_GO_JIYEG_NAME.
Grouping regionGrouping();
// Slip category: key PT.TOP_CHAMGO_GUBUN_S; the category filter is its box.
Grouping slipCategoryGrouping();
// Warehouse: keys T_Chang.JAE_N_COUNT and T_Chang.JAEGO_JANGSO_NAME, by name.
Grouping warehouseGrouping();

// The header columns of the three windows' slip lists.
QString groupSlipColumns();
// The slip lists' orders: region by date and slip; category and warehouse by
// date, customer and slip.
inline const QString kRegionSlipOrder = QStringLiteral("PT.PANMAEDATE, PT.PANMAE_TOP_COUNT");
inline const QString kCustomerSlipOrder =
    QStringLiteral("PT.PANMAEDATE, PT.GOGAEKCOUNT, PT.PANMAE_TOP_COUNT");
// Region lists a slip's lines by line number first.
inline const QString kRegionLineOrder = QStringLiteral("PS_1.PANMAE_NO, PS_1.PANMAE_COUNT");

// The details tabs: period and kind with the region box, the category, or the
// warehouse (joined, so lines of a header without a warehouse row are left out).
db::QueryResult regionLines(db::Connection& conn, const TotalsFilter& filter, const QString& box,
                            db::Transaction* tr = nullptr);
db::QueryResult slipCategoryLines(db::Connection& conn, const TotalsFilter& filter,
                                  db::Transaction* tr = nullptr);
db::QueryResult warehouseLines(db::Connection& conn, const TotalsFilter& filter,
                               db::Transaction* tr = nullptr);

// "판매-구매 금액": the amounts of the lines whose header is "판 매" less those of "구 매".
double salesLessPurchases(const db::QueryResult& lines);

// The regions of GO_JIYEG_GUBUN, in the server's order.
QStringList regionNames(db::Connection& conn);

}  // namespace vimbo::reports
