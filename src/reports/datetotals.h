#pragma once
// Totals by date: one row per day of the period, the slips and money-book
// rows of a day, the period's slips and lines and the daily analysis.
//
//   TMain_JibGae_Date_New_Form::RzBitBtn89Click, tabs 0-1 -> groupRows(dateGrouping())
//   TMain_JibGae_Date_New_Form::Button1Click              -> dateSlips(day), moneyOfDay,
//                                                            moneyBroughtForward
//   TMain_JibGae_Date_New_Form::Button2Click              -> cashCardBill
//   TMain_JibGae_Date_New_Form::RzBitBtn89Click, tab 2    -> dateSlips(period), periodSlipTotals
//   TMain_JibGae_Date_New_Form::RzBitBtn89Click, tab 3    -> dateLines (periodLines)
//   TMain_JibGae_Date_New_Form::ILIL_Button1Click (7009)  -> dailyAnalysis
//
// A day is a whole day: a slip stored with a time of day is in its day's row
// and among that day's slips. Nothing here writes.
#include <QDate>
#include <QHash>

#include "reports/totalsframe.h"

namespace vimbo::reports {

// Rows keyed on the day of PT.PANMAEDATE (column PANMAEDATE), by date.
Grouping dateGrouping();

// The header columns of the slip lists (grids and report datasets).
QString dateSlipColumns();
// The slip list's order by cbJun: 0 "거래처순", 1 "입력순", 2 "구분거래처순".
QString dateSlipOrder(int item);
QStringList dateSlipOrderItems();

// The slips of a day (its per-date row) or, without a day, of the whole
// period; the frame's one rule, in cbJun's order.
db::QueryResult dateSlips(db::Connection& conn, const TotalsFilter& filter, const QDate& day,
                          int orderItem, db::Transaction* tr = nullptr);

// The fifteen sums over exactly the period's listed slips (tab 2's panel).
db::QueryResult periodSlipTotals(db::Connection& conn, const TotalsFilter& filter,
                                 db::Transaction* tr = nullptr);

// A day's money-book rows and sums, whatever the filters.
struct MoneyOfDay {
    db::QueryResult rows;  // kinds 1-2 with an amount, "수입합계"/"지출합계" below
    double income = 0, expense = 0;
    // Every money movement of kinds 1 to 6: "수금+수입액", "지급+지출액", "일일금전현황".
    double in = 0, out = 0;
    double net() const { return in - out; }
};
MoneyOfDay moneyOfDay(db::Connection& conn, const QDate& day, db::Transaction* tr = nullptr);

// Income less expense of the rows marked "수 입" or "지 출" before the start.
double moneyBroughtForward(db::Connection& conn, const QDate& start,
                           db::Transaction* tr = nullptr);

// Cash, card and bill of the sales less those of the purchases (kind text
// exactly "판 매" or "구 매") among the slips.
struct CashCardBill {
    double cash = 0, card = 0, bill = 0;
};
CashCardBill cashCardBill(const db::QueryResult& slips);

// The lines of the period with their headers (tab 3): the kind and the
// customer join only.
db::QueryResult dateLines(db::Connection& conn, const TotalsFilter& filter,
                          db::Transaction* tr = nullptr);

// The four sides of the daily analysis: the sales side (kinds 3, 5) and the
// purchase side (4, 6) of the day and of the period, no filter. The purchase
// side carries its figures under the sales names (TOP_PANMAE_PAY is its
// purchases, IBGUM_PAY1 its payments, DCPAY_1 its discount, TOP_PANMAE_MISU_PAY
// its payable). A side without slips holds 0 everywhere.
struct AnalysisSide {
    QHash<QString, double> values;  // by column name (NMONEY1, NCACHE1, BANGK1 too)
    double operator[](const QString& column) const { return values.value(column); }
};
struct DailyAnalysis {
    bool done = false;
    AnalysisSide daySales, dayPurchases, periodSales, periodPurchases;
};
DailyAnalysis dailyAnalysis(db::Connection& conn, const QDate& day, const QDate& from,
                            const QDate& to, db::Transaction* tr = nullptr);

// "판매_이익": profit over cost (profit / (sales - profit) x 100); the integer 0
// when either sum is 0 or they are equal.
QVariant profitOverCost(double profit, double sales);
// "당일매출백분": profit over sales x 100; the integer 0 when either is 0.
QVariant profitOverSales(double profit, double sales);

}  // namespace vimbo::reports
