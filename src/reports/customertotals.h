#pragma once
// Totals by customer below its window: the group rows per customer, the
// balance carried over in whole won, the slips and lines the window lists for
// the current customer, the period's lines, the split of collections and
// payments into cash, card and bill, and the ledger print of one customer
// over the slips its slip list shows. Nothing here writes but the walk of
// what is due before receivables are read (walkShown).
//
//   TMain_JibGae_GoGaek_New_Form::RzBitBtn89Click (tabs 0, 1, 4) -> customerTotals,
//                                                carriedOverWholeWon
//   JibGae_Query1_2 (slips of the current customer)  -> customerSlipsSelect
//   JibGae_Query1_4 (lines of the current slip)      -> slipLinesSelect
//   JibGae_Query1_3 / _33 / _31 (tab 4, the current customer's products)
//                                                    -> productQuantitiesSelect
//   RzBitBtn89Click (tab 3)                          -> customerLines, lineFooter
//   RzBitBtn89Click (tabs 5, 6)                      -> moneySplit, moneySplitTotals
//   RzBitBtn89Click (tab 2)                          -> receivables, receivablesTotals
//   Go_RzComboBox1 / cb_DDJ / cb_JY drop-down          -> customerCategoryEntries,
//                                                      salespersonEntries, regionEntries
//   Button3Click (report items 7901, 79012)          -> customerLedger
//
// Every list takes the frame's filter and the customer field's text: when
// that is filled only the customer of exactly that name counts (its current
// name for the totals, the name copied onto the slips for the line list).
#include <QHash>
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
// With carried, also the carry-over to the period's start in the same
// transaction (the window's panel). Without tr, what is due is walked first
// (walkShown).
db::QueryResult customerRows(db::Connection& conn, const TotalsFilter& filter, const QString& name,
                             db::Transaction* tr = nullptr, CarriedOver* carried = nullptr);
// The window's run of the group rows: what is due walked, then the rows and
// the carry-over in one read-only snapshot.
struct CustomerTotalsRun {
    db::QueryResult rows;
    CarriedOver carried;
};
CustomerTotalsRun customerTotals(db::Connection& conn, const TotalsFilter& filter,
                                 const QString& name);

// "이전미수집계" of this window: the slips' part to the nearest whole won,
// halves to even, then the opening receivables.
double carriedOverWholeWon(const CarriedOver& carried);

// The columns of the slip list (the grid, the report and the ledger read them).
QString customerSlipColumns();
// The slips a customer's group row counts (the frame's one rule), by date and
// key, with the parameter :GOGAEKCOUNT left for the group row's key.
Select customerSlipsSelect(const TotalsFilter& filter, const QString& name);
// Without tr, what is due of the customer is walked first.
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

// Tab 2, the receivables summary: per customer the balance carried over from
// before the period, the period's sums of kinds 3 to 6, the balance at its end
// and the current total receivable. Listed: customers with slips in the
// period, every customer with an open receivable, and customers whose only
// slips lie before it. A filled customer field keeps that exact name. Rows
// whose amounts are all 0 go unless includeZero; the three lists keep only
// rows of their text (their first item: no condition); the rows come sorted.
// What is due is walked before the snapshot the rows are read in.
struct ReceivablesChoice {
    bool includeZero = false;                // cbmisu
    QString category, salesperson, region;   // Go_RzComboBox1, cb_DDJ, cb_JY
    enum class Sort { Name, Total, Salesperson, Sales, Purchases } sort = Sort::Name;
};
// Columns: GOGAEKCOUNT, GOGAEKNAME, TEL1, SAUP_GOGAEKNAME, DAMDANGNAME,
// TOTALMISUPAY, GOGUBUN_S, JIYEG_NAME, EJUN_MISU_PAY, TOP_PANMAE_PAY, PM_GONG,
// PM_VAT, IBGUM_PAY1, DCPAY_1, TOP_MAEIB_PAY, MAEIB_MISU_PAY, DCPAY_2,
// JIB_TOP_GIGAN_MISU_JIB, JIB_TOP_GIGAN_SIL_MISU_JIB.
db::QueryResult receivables(db::Connection& conn, const TotalsFilter& filter, const QString& name,
                            const ReceivablesChoice& choice);
// The totals under the grid: the count and the sum of every amount column by name.
struct ReceivablesTotals {
    int count = 0;
    QHash<QString, double> sums;
};
ReceivablesTotals receivablesTotals(const db::QueryResult& rows);
// The lists of tab 2: "전체 보기" then the customer categories; "전체보기" then
// the salespeople; "전체보기" then the regions by their number.
QStringList customerCategoryEntries(db::Connection& conn);
QStringList salespersonEntries(db::Connection& conn);
QStringList regionEntries(db::Connection& conn);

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
// caller may sort them again), purchases by key. Without tr, what is due is
// walked first (the rows carry TOTALMISUPAY).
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
// texts of at most 30 bytes, GaRo the whole size.
ledgers::ledger::LedgerRun customerLedger(db::Connection& conn, const TotalsFilter& filter,
                                 const QString& name, int customerKey, int layout);

}  // namespace vimbo::reports
