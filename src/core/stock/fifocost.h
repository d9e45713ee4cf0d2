#pragma once
// First-in-first-out cost of sale lines. A purchase layer is a "매입" line of
// PANMAE whose SB_SUN_INOUT_N (open quantity) is above 0; a sale line takes
// quantity from the oldest layers of its product and records each taking as a
// link row in SB_SUN_INOUT; undoing the sale line gives the quantity back.
//
//   Sun_InOut_Apply -> applyFifoCost   (stockhandlers.h adapts the datasets)
//   Sun_InOut_Undo  -> undoFifoCost    (also TMain_Form::bt_Sun_IN_OUTClick)
//
// Layers open and close with the purchase stock posting (stockposting.h):
// - postPurchaseLine opens a layer only for a "매입" line with a positive
//   quantity; its open quantity is that quantity less what sales already took
//   from the line (a changed purchase line keeps its sales), never below 0.
//   A "반출" line, a line with quantity 0 or less and a product registered on
//   the fly (no stock routine runs for it) open none.
// - takeBackPurchaseLine closes the layer: open quantity 0. The links of sales
//   that took from it stay; when the line is posted again it reopens with its
//   new quantity less those links.
// - undoFifoCost deletes the sale line's links and gives each layer back what
//   the sale took, but never more than the layer's quantity less the links
//   that remain (the line may have been cut since) and only while the line is
//   still a "매입" line with a positive quantity; a deleted layer line or one
//   that is no longer a layer gets nothing back.
// So a layer never holds open more than its quantity less what sales hold,
// and sales, undos and purchase changes in any order never count a quantity
// twice or lose it.
#include <QList>
#include <QString>

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::stock {

struct StockLine;

// Whether first-in-first-out costing is switched on (CON_2_SUN_INOUT_N ≠ 0).
bool fifoCostingOn();

// Holds the product rows (keys above 0) in key order, as every writer that
// moves stock of several products takes them.
void lockProducts(db::Connection& conn, db::Transaction& tr, QList<int> products);

// Link keys drawn before the save's transaction, so that the links cost no
// commit of their own; a save that needs more than the block draws the rest
// one by one. rewind() at the start of each run of a retried transaction
// hands out the same keys again.
class LinkKeys {
  public:
    LinkKeys(int first = 0, int count = 0) : first_(first), count_(count) {}
    void rewind() { used_ = 0; }
    int take(db::Connection& conn);

  private:
    int first_, count_, used_ = 0;
};

// How many links a sale of quantity of the product would make now: the open
// layers, oldest first, until they cover the quantity; 0 with costing off.
// Read outside any transaction, as the size of the block to draw.
int linkKeysNeeded(db::Connection& conn, int productKey, double quantity);

// The profit of a sale line: with costing off, currentProfit unchanged and
// nothing written; otherwise quantity × (price − layer cost) over the layers
// taken, oldest purchase date first (then the lower line key). When that comes
// to exactly 0, the quantity no layer covered × (price − the product's
// purchase price).
double applyFifoCost(db::Connection& conn, int saleLineKey, int productKey, double quantity,
                     double price, double currentProfit);
// The same inside a caller's transaction (no commit, no retry).
double applyFifoCost(db::Connection& conn, db::Transaction& tr, int saleLineKey, int productKey,
                     double quantity, double price, double currentProfit,
                     LinkKeys* keys = nullptr);

// Removes the sale line's links and gives their quantities back; true when
// at least one link was removed (always false with costing off).
bool undoFifoCost(db::Connection& conn, int saleLineKey);
// The same inside a caller's transaction.
bool undoFifoCost(db::Connection& conn, db::Transaction& tr, int saleLineKey);

// Used by the purchase stock posting inside its transaction.
double openPurchaseLayer(db::Connection& conn, db::Transaction& tr, const StockLine& line);
void closePurchaseLayer(db::Connection& conn, db::Transaction& tr, int lineKey);

}  // namespace vimbo::stock
