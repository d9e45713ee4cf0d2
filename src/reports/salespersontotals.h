#pragma once
// Totals by salesperson: the group rows keyed on the salesperson copied onto
// each slip, their slips and lines, the period's lines, the customers of the
// salespersons, the carry-over table and the salesperson ledger.
//
//   TMain_JibGae_DamDang_New_Form::RzBitBtn89Click, tabs 0-1 -> groupRows(salespersonGrouping())
//   TMain_JibGae_DamDang_New_Form::Button1Click             -> salespersonSlips, slipLines
//   TMain_JibGae_DamDang_New_Form::RzBitBtn89Click, tab 2   -> salespersonCustomers
//   TMain_JibGae_DamDang_New_Form::RzBitBtn89Click, tab 3   -> salespersonLines, lineFooter
//   TMain_JibGae_DamDang_New_Form::bt_44Click (tab 4, 7010) -> carryOverRows
//   TMain_JibGae_DamDang_New_Form::MenuItem1_1Click(7001)   -> salespersonLedger
//   Go_JikWon_RzComboBox1 drop-down                         -> salespersonNames
//
// A name is matched null-safely everywhere: the headers without a salesperson
// are a group of their own, apart from those with an empty name. Nothing here
// writes but the walk of what is due before receivables are read.
#include <QDate>
#include <QStringList>
#include <QVariant>

#include "reports/totalsframe.h"

namespace vimbo::reports {

// Group rows on PT.TOP_DAMDANGNAME_S, by it; the box: the slip's salesperson.
Grouping salespersonGrouping();

// The header columns of a group's slip list (grid, prints and ledger).
QString salespersonSlipColumns();

// The slips of a group row (its TOP_DAMDANGNAME_S; NULL: those without one),
// by date and slip; without tr, what is due is walked first (groupSlips).
db::QueryResult salespersonSlips(db::Connection& conn, const TotalsFilter& filter,
                                 const QString& box, const QVariant& name,
                                 db::Transaction* tr = nullptr);

// The period's lines (tab 3): period, kind and the box only, by salesperson,
// customer, date and line.
db::QueryResult salespersonLines(db::Connection& conn, const TotalsFilter& filter,
                                 const QString& box, db::Transaction* tr = nullptr);

// Tab 2: each customer with its period sales and purchases, by the
// customer's present salesperson; sorts 0-4 as G_RzComboBox1 lists them.
// Without tr, what is due is walked first (the rows carry TOTALMISUPAY).
QStringList customerSortItems();
db::QueryResult salespersonCustomers(db::Connection& conn, const TotalsFilter& filter,
                                     const QString& box, int sort, db::Transaction* tr = nullptr);
struct CustomerListTotals {
    int count = 0;
    double sales = 0, purchases = 0;
    double difference() const { return sales - purchases; }
};
CustomerListTotals customerListTotals(const db::QueryResult& rows);

// The salespersons of JIKWON, in the server's order.
QStringList salespersonNames(db::Connection& conn);

// Tab 4: one row per salesperson named on any header, by name, zero rows
// kept: EJun_MiSu_PAY (the net balance before the start), the twelve period
// columns, JIB_TOP_GIGAN_Sil_MISU_JIB (period net + before) and TOTALMISUPAY
// (empty). Kind, category and warehouse apply; the box does not.
db::QueryResult carryOverRows(db::Connection& conn, const TotalsFilter& filter,
                              db::Transaction* tr = nullptr);
struct CarryOverTotals {
    int count = 0;
    double before = 0, sales = 0, collected = 0, dc1 = 0, purchases = 0, paid = 0, dc2 = 0,
           period = 0, toDate = 0;
};
CarryOverTotals carryOverTotals(const db::QueryResult& rows);

// The net balance of a salesperson's slips before the start (kind, category
// and warehouse apply).
double balanceBefore(db::Connection& conn, const TotalsFilter& filter, const QVariant& name,
                     db::Transaction* tr = nullptr);

// The ledger of a group row (ILIL_Table1's twenty fields): "이월" when the
// balance before is not 0, each sale and purchase line, each collection and
// payment, the slip's values on its last row with the running balance in
// Top_Nu_Pay; the last Top_Nu_Pay is the balance before plus groupBalance.
db::QueryResult salespersonLedger(db::Connection& conn, const TotalsFilter& filter,
                                  const QVariant& name, double groupBalance,
                                  db::Transaction* tr = nullptr);
const QStringList& ledgerColumns();

}  // namespace vimbo::reports
