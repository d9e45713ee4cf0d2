#pragma once
// Totals by product below its window: per product the period's quantities,
// amounts and profit with the stock at the start of the period, the lines
// and per-customer totals of one product row, the period's lines, and the
// same rows under the conditions dialog's category, code and customer
// ranges. Nothing here writes.
//
//   TMain_JibGae_JaePum_New_Form::RzBitBtn89Click (tabs 0, 1) -> productRows, productFooter
//   TMain_JibGae_JaePum_New_Form::Button2Click                -> productLines, productCustomers
//   RzBitBtn89Click (tab 2)                                   -> productDetails, detailFooter
//   TMain_JibGae_JaePum_New_Form::Go_Button_2Click            -> conditionRows, conditionDetails
//   TMain_JibGae_JaePum_Search_Form: the category list        -> productCategories
//                                    RzBitBtn1Click           -> productCategoryExists
//                                    the customer lookups     -> conditionCustomerSelect
//
// Product rows have the columns of Gib_kbmMemTable1: JAEPUMCOUNT, JAEPUMNAME,
// GUGAEK, COLOR, DANWI, EJUN_JAEGO, the four quantities, the four amounts and
// J_MAEIB_DANGA_SUN, ordered by name and size.
#include <QDate>
#include <QString>

#include "reports/lines.h"
#include "reports/totalsframe.h"

namespace vimbo::reports {

// The stock-keeping customer's name on slips and lines.
inline const QString kStockKeeper = QStringLiteral("<<재고관리>>");

struct ProductRun {
    QDate from, to;
    QString name, spec;           // JaePum_RzEdit1, JaePum_RzEdit2
    bool hideStockKeeper = true;  // cb_JaeGo_Data
    bool allProducts = false;     // J_RzCheckBox1 or J_RzCheckBox2
    QString guGaek5;              // P_GuGaek5: "2" ignores the size, "3" matches the colour too
};

// The products in use (by name, and size, when given), their period totals
// from the lines' own dates, the four line kinds, matched to the products by
// name and size; with allProducts also every product without lines in the
// period by the slips' dates. The stock at the start is today's stock less
// what moved since, from the products' month sums and the lines of the
// start's month before it (or, for a month's run that ends at the month's
// end, the sums after that end and the period's own lines): no line outside
// the period's months is read, but for a row of free-text lines or lines
// without a product (no sums), whose lines since the start are read.
// Reads in one snapshot.
db::QueryResult productRows(db::Connection& conn, const ProductRun& run);

struct ProductFooter {
    int count = 0;
    double sold = 0, returnedIn = 0, bought = 0, returnedOut = 0;
    double salesPay = 0, returnInPay = 0, purchasePay = 0, returnOutPay = 0;
    double profit = 0;
};
ProductFooter productFooter(const db::QueryResult& rows);

// The product row the lists are for: its key and, for a key of -1 (lines
// without a product), its name and size.
struct ProductKey {
    QVariant key;  // null: no row (key 0)
    QString name, spec;
    bool every = false;  // every product's lines (the prints per product)
};
// JibGae_Query1_2: the product's lines of the period under the kind list
// (items 0 to 4), by date and customer name.
db::QueryResult productLines(db::Connection& conn, const TotalsFilter& filter,
                             const ProductKey& product, bool hideStockKeeper,
                             db::Transaction* tr = nullptr);
// JibGae_Query1_3: the product's lines of every kind totalled per customer.
db::QueryResult productCustomers(db::Connection& conn, const TotalsFilter& filter,
                                 const ProductKey& product, bool hideStockKeeper,
                                 db::Transaction* tr = nullptr);

// Tab 2: the period's lines under the kind of List_RzComboBox3, a product
// name (and its size), an exact customer name; by product, customer, date.
struct DetailConditions {
    QString name, spec, customer;
};
db::QueryResult productDetails(db::Connection& conn, const TotalsFilter& filter,
                               const DetailConditions& conditions, db::Transaction* tr = nullptr);

// The footer of tab 2: the line footer and the amounts of lines that sold
// (MAECHUL_GIBUN_SURANG > 0) or bought (MAEIB_GIBUN_SURANG > 0).
struct DetailFooter {
    LineFooter lines;
    double salesPay = 0, purchasePay = 0;
};
DetailFooter detailFooter(const db::QueryResult& rows);

// The conditions dialog's choices. A range applies when its lower bound is
// filled; its upper bound is then taken as it is (empty selects nothing).
struct ProductConditions {
    QDate from, to;
    int kind = 0;  // tab 2's kind list
    QString category, codeFrom, codeTo, customerFrom, customerTo;
    bool allProducts = false;
    DetailConditions detail;  // tab 2's name, size and customer fields
};
// Tabs 0 and 1: products (in use or not) of the category and code range with
// lines in the period (the slips' dates), of customers in the range; names
// from the product; lines without a product are not counted.
// periodRows, when given, counts the rows with lines in the period (the rest
// come from allProducts): the dialog stays open when there are none.
db::QueryResult conditionRows(db::Connection& conn, const ProductConditions& conditions,
                              int* periodRows = nullptr);
// The conditions dialog's category list (JAEPUM_BULU by BULU_NO) and its check.
QStringList productCategories(db::Connection& conn);
bool productCategoryExists(db::Connection& conn, const QString& name);
// The customers whose business or trading name contains :SJuso1, by business name.
QString conditionCustomerSelect();

// Tab 2 under the conditions, on the lines' copies.
db::QueryResult conditionDetails(db::Connection& conn, const ProductConditions& conditions,
                                 db::Transaction* tr = nullptr);

}  // namespace vimbo::reports
