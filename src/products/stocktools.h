#pragma once
// The per-product stock tools: what a product's slip lines add up to, the
// recompute of its stock columns from them, the relink of its lines to its
// key, the rewrite of every line's product copies, the stock-keeping customer
// and the stock-adjustment slip.
//
// Lines are matched to a product by the text copies of its name and size (not
// by key); only the line kinds "매출", "매입", "반입", "반출" count.
//
//   TMain_JaePum_Form::N3Click -> countMatchingLines, relinkMatch, relinkProductLines
//   TMain_JaePum_Form::N4Click -> rewriteAllLineCopies
#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <vector>

namespace vimbo {
class TDM1;
}
namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::products {

constexpr int kWarehouses = 10;

// Which lines belong to a product. Part number and unit take part only when
// their flags are set (P_GUGAEK5 "3").
struct LineMatch {
    QString name, spec;
    bool byPartNo = false, byUnit = false;
    QString partNo, unit;
    bool fourPart = false;  // the P_GUGAEK5 "3" identity
};
// The transaction stock's match: name and size as stored; under "3" also the
// part number and the unit, each when the product's is not empty.
LineMatch stockMatch(const QString& name, const QString& spec, const QString& partNo,
                     const QString& unit, bool partNoAndUnit);

struct TransactionStock {
    bool found = false;  // a line matched
    double total = 0;
    // Per warehouse 1..10; with part number or unit out of the match, the
    // first group of each warehouse as the total takes the first group.
    std::array<double, kWarehouses> warehouses{};
};
// (Σ purchases + Σ returns in) − (Σ sales + Σ returns out), total and per
// warehouse, in one statement. tr may be null.
TransactionStock transactionStock(db::Connection& conn, db::Transaction* tr,
                                  const LineMatch& match);

// Stock columns of one product: HEUNJAEGO and warehouses 1..10
// (SIL_HEUNJAEGO, CHANGGO_02..CHANGGO_10).
struct ProductStock {
    int key = 0;
    QString name, spec, partNo, unit;
    double total = 0;
    std::array<double, kWarehouses> warehouses{};
};
// Reads the product (under a lock when lock is set); false when it is gone.
bool readProductStock(db::Connection& conn, db::Transaction* tr, int productKey,
                      ProductStock& out, bool lock = false);
const char* warehouseColumn(int warehouse);  // 1..10

// Quantities compare to two decimals: the figures the window shows.
bool sameQuantity(double a, double b);

// What the recompute of one product finds before it asks anything.
enum class StockFinding {
    Gone,             // the product no longer exists
    NoLinesAgree,     // no lines, stock shows 0
    NoLinesDiffer,    // no lines, stock not 0: ask to zero it
    TotalDiffers,     // lines give another total: ask to apply it
    TotalAgrees,      // the total agrees: the warehouses are checked quietly
};
struct StockCheck {
    StockFinding finding = StockFinding::Gone;
    ProductStock product;
    TransactionStock lines;
};
// Reads the product and its lines in one snapshot, so a posting committed in
// between cannot show as a difference.
StockCheck checkProductStock(db::Connection& conn, int productKey, bool partNoAndUnit);

// The recompute's writes, each in one transaction that locks the product row
// first and takes the sums under that lock, so a posting another PC made
// meanwhile is counted (or waited for), never overwritten. The stamps and the
// save rules' derived columns are written as the product save writes them.
//   zero: every stock column 0.
//   applyTotal: the total becomes the lines' total, warehouse 1 takes the
//     difference to warehouses 2..10, then the lines of the name and size are
//     relinked to the product's key.
//   fixWarehouses: each warehouse column whose lines differ takes their sum.
// Return false when the product is gone.
bool zeroProductStock(db::Connection& conn, int productKey);
bool applyLineTotal(db::Connection& conn, int productKey, bool partNoAndUnit);
bool fixWarehouseStock(db::Connection& conn, int productKey, bool partNoAndUnit);

// Sets JAEPUMCOUNT to productKey on the lines of the match whose key differs
// (a line without a key counts as different), stamped as line saves are.
// Returns the number of lines changed.
int relinkLines(db::Connection& conn, db::Transaction& tr, int productKey, const LineMatch& match);
// How many lines the match finds.
int countMatchingLines(db::Connection& conn, const LineMatch& match);
// The relink's match of the current P_GUGAEK5 variant: under "3" part number
// and unit always take part, also when empty.
LineMatch relinkMatch(const QString& name, const QString& spec, const QString& partNo,
                      const QString& unit, bool partNoAndUnit);
// One transaction: relinks and returns the number of lines changed.
int relinkProductLines(db::Connection& conn, int productKey, const LineMatch& match);

// Every line's name and size copies from the product its key points to; part
// number, code and unit only where the line's copy is empty. One transaction,
// set-based. Returns the number of lines changed.
int rewriteAllLineCopies(db::Connection& conn);

// The stock-keeping customer, key 0, "<<재고관리>>": looked up and inserted
// when absent, in the caller's transaction. True when it was inserted.
bool ensureStockCustomer(db::Connection& conn, db::Transaction& tr, TDM1& dm);

// One product of a stock-adjustment slip: its lines give `lineStock`, its
// stock must become `target`.
struct Adjustment {
    int productKey = 0;
    double lineStock = 0;
    double target = 0;
};
// Writes one adjustment slip against the stock-keeping customer in the
// caller's transaction: a header, then one line per product whose lines and
// target differ ("매출" down, "반입" up), at price 0. No stock column and no
// total moves. Returns the header's key, 0 when no product needed a line (no
// header is written then).
int writeAdjustmentSlip(db::Connection& conn, db::Transaction& tr, TDM1& dm, const QDate& date,
                        const std::vector<Adjustment>& items);

}  // namespace vimbo::products
