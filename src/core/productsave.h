#pragma once
// The product row's save rules and the save of a changed product.
//
// A product form may stay open for long while other PCs post slips against
// the same product. A save therefore writes only the columns its edit changed;
// the columns the rules derive are computed on the stored row, read under a
// lock in the save's own transaction, with those changes laid over it. So a
// late save never writes back a stock, price or date that a posting has moved
// since the form read the row.
#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace vimbo::db {
class Connection;
class Transaction;
class Dataset;
struct ShownAs;
}  // namespace vimbo::db

namespace vimbo {

struct AuditStamp;

// Column name (upper case) -> value.
using ProductValues = QHash<QString, QVariant>;

// The columns the save rules derive from a row's values: warehouse 1 in
// one-warehouse mode, the category's order number, "." for an empty size,
// shortage, stock value and stock in boxes. tr may be null.
ProductValues productDerivedColumns(db::Connection& conn, db::Transaction* tr,
                                    const ProductValues& row);

// Throws an Error naming the figure for a price beyond the range of amounts,
// a stock beyond the range of quantities (storedfigures.h), or a number that
// is not finite.
void checkProductFigures(const ProductValues& values);

// Writes changes to the product under the save rules, merged with the stored
// row read WITH LOCK in tr, and stamps it as changed. Column names are the
// program's own. False when the product does not exist (nothing written).
// With asRead (each changed column as the window read it), a column another
// writer has changed since is refused with an Error naming the product,
// nothing written.
bool saveProductChanges(db::Connection& conn, db::Transaction& tr, int productKey,
                        const ProductValues& changes, const AuditStamp& stamp,
                        const ProductValues* asRead = nullptr, const db::ShownAs* shown = nullptr);
// The same in a transaction of its own, run again when another PC holds the row.
bool saveProductChanges(db::Connection& conn, int productKey, const ProductValues& changes);

// Inside tr: the product's row locked, refused with a db::ChangedSinceReadError
// naming the product (as shown names it; without it by the name the window
// read, else the stored one) when another writer changed a column of asRead
// (each as the window read it) since; the error carries the values now stored.
void refuseProductChangedSinceRead(db::Connection& conn, db::Transaction& tr, int productKey,
                                   const ProductValues& asRead, const db::ShownAs* shown = nullptr);

// The save rules and stamps as assignments of one set-based UPDATE of JAEPUM,
// for the tools that change many products in one statement (stamps as a
// change). An UPDATE reads the old value on every right-hand side, so each
// rule input the same statement sets (HEUNJAEGO, ANJUNGJAEGO, MAEIBDANGA,
// BOXDANWI) is given in newInputs and read from a parameter. The category
// number and the "." of an empty size are derived from the row, so the caller
// sets neither JAEGUBUNK1_S nor GUGAEK. The parameters are appended to params
// in the order of the text.
QString productRulesAssignments(const ProductValues& newInputs, const AuditStamp& stamp,
                                QVariantList& params);
// The two rules the stock postings leave to SQL: the category's order number
// from the row's category name, and "." for an empty size.
QString productCategoryAndSizeRules();
// The four stamp columns.
QString stampAssignments(const AuditStamp& stamp, QVariantList& params);

// The product datasets' hooks: the rules on the row being inserted, and the
// merged save of a changed row in place of the dataset's update statement.
void productInsertRules(db::Dataset& ds);

// Products in use whose scheduled price-change date (JP_JAEPUM_DATE_2) has
// come by today take it as their price date; tells the product lists.
//
//   TMain_Form::applyScheduledPriceDates -> applyScheduledPriceDates
void applyScheduledPriceDates(db::Connection& conn, const QDate& today);
void productWriteChanges(db::Dataset& ds);

}  // namespace vimbo
