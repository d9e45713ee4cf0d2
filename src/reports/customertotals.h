#pragma once
// Totals by customer below its window: the group rows per customer, the
// balance carried over in whole won, the slips and lines the window lists for
// the current customer, the period's lines, the split of collections and
// payments into cash, card and bill, and the ledger print of one customer
// over the slips its slip list shows. Nothing here writes.
//
//   TMain_JibGae_GoGaek_New_Form::RzBitBtn89Click (tabs 0, 1, 4) -> customerRows,
//                                                carriedOverWholeWon
//   JibGae_Query1_2 (slips of the current customer)  -> customerSlipsSelect
//   JibGae_Query1_4 (lines of the current slip)      -> slipLinesSelect
//   JibGae_Query1_3 / _33 / _31 (tab 4, the current customer's products)
//                                                    -> productQuantitiesSelect
//   RzBitBtn89Click (tab 3)                          -> customerLines, lineFooter
//   RzBitBtn89Click (tabs 5, 6)                      -> moneySplit, moneySplitTotals
//   Button3Click (report items 7901, 79012)          -> customerLedger
//
// Every list takes the frame's filter and the customer field's text: when
// that is filled only the customer of exactly that name counts (its current
// name for the totals, the name copied onto the slips for the line list).
#include <QString>
#include <QStringList>

#include "ledgers/customerledger.h"
#include "reports/totalsframe.h"

namespace vimbo::reports {

// Per customer: the keys PT.GOGAEKCOUNT, GG.GOGAEKNAME, GG.TEL1, GG.FAX,
// GG.TOTALMISUPAY (also as JIB_TOP_TOTAL_JIB), the frame's sums and PM_GONG,
// PM_VAT, MI_GONG, MI_VAT, TOPGITAN2, TOPGITAN1; by name, then key. The
// box is the customer field (GG.GOGAEKNAME).
Grouping customerGrouping();
db::QueryResult customerRows(db::Connection& conn, const TotalsFilter& filter,
                             const QString& name, db::Transaction* tr = nullptr);

// "이전미수집계" of this window: the slips' part to the nearest whole won,
// halves to even, then the opening receivables.
double carriedOverWholeWon(const CarriedOver& carried);

// The columns of the slip list (the grid, the report and the ledger read them).
QString customerSlipColumns();
// The slips a customer's group row counts (the frame's one rule), by date and
// key, with the parameter :GOGAEKCOUNT left for the group row's key.
Select customerSlipsSelect(const TotalsFilter& filter, const QString& name);
db::QueryResult customerSlips(db::Connection& conn, const TotalsFilter& filter,
                              const QString& name, int customerKey,
                              db::Transaction* tr = nullptr);

// Tab 4: the current customer's lines (by the customer copy on the line) of
// the period under the kind, category and warehouse lists, summed per
// product, per product and unit price, or all together (with the line count
// TJAEPUMCOUNT); :GOGAEKCOUNT is left for the group row's key.
enum class QuantityList { PerProduct, PerPrice, Totals };
Select productQuantitiesSelect(const TotalsFilter& filter, const QString& name,
                               QuantityList list);
db::QueryResult productQuantities(db::Connection& conn, const TotalsFilter& filter,
                                  const QString& name, int customerKey, QuantityList list,
                                  db::Transaction* tr = nullptr);

// The customer search of the customer field (Go_Temp_Query2): :A_SJuso1
// anywhere in the name or the code, by name.
QString customerSearchSelect();

// The lines of one slip, :PANMAE_TOP_COUNT, by line key and number.
QString slipLinesSelect();

// Tab 3: the period's lines of kinds the kind list picks, the customer by the
// name on the slip; by that name, date, line key and number.
db::QueryResult customerLines(db::Connection& conn, const TotalsFilter& filter,
                              const QString& name, db::Transaction* tr = nullptr);

// Tabs 5 and 6: per customer, the collections and sales (or payments and
// purchases) of the period whatever the kind, category and warehouse lists
// say; rows whose amounts are all 0 are dropped. Sales come by name (the
// caller may sort them again), purchases by key.
enum class MoneySide { Sales, Purchases };
db::QueryResult moneySplit(db::Connection& conn, const TotalsFilter& filter, const QString& name,
                           MoneySide side, db::Transaction* tr = nullptr);
struct MoneySplitTotals {
    int count = 0;
    double sales = 0, collected = 0, salesDc = 0;      // tab 5
    double purchases = 0, paid = 0, purchaseDc = 0;    // tab 6
    double cash = 0, card = 0, bill = 0;
};
MoneySplitTotals moneySplitTotals(const db::QueryResult& rows);

// The ledger print of one customer: exactly the slips its slip list shows,
// with their lines, in the totals print's style. layout SaeRo gives item
// texts of at most 30 bytes, GaRo the whole spec.
ledgers::ledger::LedgerRun customerLedger(db::Connection& conn, const TotalsFilter& filter,
                                 const QString& name, int customerKey, int layout);

}  // namespace vimbo::reports
