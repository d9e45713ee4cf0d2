#pragma once
// What the product pickers, the storage-location editor, the stock warning
// and the registration form do to the database, apart from their windows.
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace vimbo::db {
class Connection;
class Dataset;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::products {

// A product select as callers build it: fixed clauses of their own with
// :NAME parameters; typed text always travels as a parameter, and the row
// limit is a number the program writes itself.
struct ProductQuery {
    QString where;    // without "Where"; empty selects every product
    QString orderBy;  // without "Order By"
    int rows = 0;     // "Rows n" when above 0
    QHash<QString, QVariant> params;
    // A list of product names rather than products: "Select JAEPUMNAME …
    // Group By JAEPUMNAME".
    bool namesOnly = false;
};

QString productSelectSql(const ProductQuery& q);

// Opens ds on "Select * From JaePum" with the query. A dataset without a
// connection is a picker's cached copy: the rows are read through conn and
// held in memory, so marks set on them never reach JAEPUM. Sets the product
// display formats. Throws the data layer's errors.
void openProductQuery(db::Connection& conn, db::Dataset& ds, const ProductQuery& q);

// The display formats of the product rows; the multi-select picker shows
// purchase price, shortage and stock value without decimals.
void setProductFormats(db::Dataset& ds, bool pickerFormats = false);

// Stores one product's storage location (bound, never spliced) in one
// transaction. asRead is the location the editor showed: when another PC has
// stored another one since, the save is refused with a db::ChangedSinceReadError
// naming the product and carrying the stored location, nothing written. False
// when the product no longer exists.
//   TJP_BOGUANWICHI_fm::RzBitBtn1Click -> saveStorageLocation
bool saveStorageLocation(db::Connection& conn, int productKey, const QString& location,
                         const QVariant& asRead);
// The product's storage location as stored (empty when it has none or is gone).
QString storedStorageLocation(db::Connection& conn, int productKey);

// Renumbers the categories 1, 2, 3 … in their order and makes every product's
// category number follow its category name, in one transaction. progress is
// called with (done, total) per category. Returns the number of products in
// the table (0: nothing to resync).
int resyncCategoryCodes(db::Connection& conn,
                        const std::function<void(int done, int total)>& progress = {});

// Whether a slip line should warn of this stock (P_JUN_JAEGO3 "1" and stock
// below 1).
bool stockWarningDue(double stock);

// The five sale prices computed by "적용". Percentages are empty (nullopt)
// when their field is empty.
struct PriceInputs {
    double purchase = 0;
    bool purchaseEmpty = false;
    double prices[5] = {0, 0, 0, 0, 0};  // sale, retail, A, B, C
    std::optional<double> percents[5];
    std::int64_t roundMode = 0;  // 0 none, else the mode of Round_By_Unit
    std::int64_t roundUnit = 0;
};
// The rounding the settings ask for (P_JAEPUM_GUBUN, P_JAEPUM_PAY).
void setRoundingFromSettings(PriceInputs& in);
// nullopt when nothing is to change (no purchase price and its field empty).
std::optional<std::array<double, 5>> applyPercentages(const PriceInputs& in);

// The products of one name before a registration from a slip, to find the
// one it adds (the registration form leaves its list empty after a save).
class NewProductWatch {
  public:
    NewProductWatch(db::Connection& conn, const QString& name);
    // The first product of the name that was not there before, if any.
    std::optional<int> added() const;

  private:
    db::Connection& conn_;
    QString name_;
    QSet<int> before_;
};

// Whether any slip line uses the product (by key).
bool productUsedByLines(db::Connection& conn, int productKey, db::Transaction* tr = nullptr);

// Deletes the product when no line uses it, in one transaction; false (and
// nothing deleted) when one does.
bool deleteUnusedProduct(db::Connection& conn, int productKey);

// Rewrites name, size and category copies of the product's lines that differ,
// stamped as line saves are. Returns the number of lines rewritten.
int rewriteLineCopies(db::Connection& conn, db::Transaction& tr, int productKey,
                      const QString& name, const QString& spec, const QString& category);
int countProductLines(db::Connection& conn, int productKey);

// Duplicate checks of the form's Enter keys.
bool nameSpecExists(db::Connection& conn, const QString& name, const QString& spec);
bool codeExists(db::Connection& conn, const QString& code);

}  // namespace vimbo::products
