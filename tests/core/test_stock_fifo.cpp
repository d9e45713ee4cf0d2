// First-in-first-out cost on real purchase and sale lines: the walk over the
// layers, its undo, and the layers that purchase postings open and close.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/stock/fifocost.h"
#include "core/stock/stockposting.h"
#include "support/testdb.h"
#include "test_stock_rows.h"

using namespace vimbo;
using namespace stocktest;

namespace {

// A purchase line as a case sets it up. The key is small and local to its case; the test adds the
// product's base to it before it becomes a PANMAE key.
struct Layer {
    int key;
    // Open is the part of purchased that no sale has taken yet: 10, 2 means 8 went to earlier
    // sales. The order here differs from insertLine, which takes the cost and the date before the
    // open quantity.
    double purchased, open, cost;
    QDateTime date;
    QString kind = QStringLiteral("매입");
};

// Both expected lists use the same local keys as the layers. Links carry a sign: a sale of 3
// expects +3 on its layer, a return of 2 expects -2.
struct FifoCase {
    const char* name;
    bool on;
    std::vector<Layer> layers;
    double quantity, price;
    double expectedProfit;
    std::vector<std::pair<int, double>> expectedLinks;
    std::vector<std::pair<int, double>> expectedOpen;  // layer → open quantity after the sale
};

// Chosen so that the profit shows which cost was used: at a sale price of 1500 this gives 600 a
// unit, while the layers in the table give 500, 400, 300 or 0.
constexpr double kPurchasePrice = 900;  // the product's MAEIBDANGA
// Passed in every case, though it is the expected result just where costing is off. No costed case
// works out to 777, so an unchanged return value cannot pass for a computed one.
constexpr double kStoredProfit = 777;   // the line's J_MAEIB_DANGA_SUN before the call

const std::vector<FifoCase>& fifoCases() {
    // The uncovered part of a sale is treated in two ways. Where the layers earned something, it
    // adds nothing: 12 sold over 8 gives 5 * 500 + 3 * 300 = 3400, and the last 4 count 0. Where
    // the layers earned 0, it is costed at the purchase price: 3 * 600 = 1800. A fully covered
    // sale with profit 0 stays at 0.
    static const std::vector<FifoCase> all = {
        {"costing off: the stored profit, no link",
         false,
         {{1, 5, 5, 1000, day(2024, 2, 1)}},
         3,
         1500,
         kStoredProfit,
         {},
         {{1, 5}}},
        {"5 at 1000 and 10 at 1200, sale of 8 at 1500",
         true,
         {{1, 5, 5, 1000, day(2024, 2, 1)}, {2, 10, 10, 1200, day(2024, 3, 1)}},
         8,
         1500,
         5 * 500 + 3 * 300,
         {{1, 5}, {2, 3}},
         {{1, 0}, {2, 7}}},
        {"the newer layer is listed first but taken second",
         true,
         {{1, 10, 10, 1200, day(2024, 3, 1)}, {2, 5, 5, 1000, day(2024, 2, 1)}},
         8,
         1500,
         5 * 500 + 3 * 300,
         {{2, 5}, {1, 3}},
         {{2, 0}, {1, 7}}},
        {"same date: the lower line key first",
         true,
         {{2, 4, 4, 1100, day(2024, 2, 1)}, {1, 4, 4, 1000, day(2024, 2, 1)}},
         5,
         1500,
         4 * 500 + 1 * 400,
         {{1, 4}, {2, 1}},
         {{1, 0}, {2, 3}}},
        {"a layer partly taken before: 2 of 10 open",
         true,
         {{1, 10, 2, 1000, day(2024, 2, 1)}, {2, 10, 10, 1100, day(2024, 3, 1)}},
         5,
         1500,
         2 * 500 + 3 * 400,
         {{1, 2}, {2, 3}},
         {{1, 0}, {2, 7}}},
        {"no layer on or after the start date: the purchase price",
         true,
         {{1, 5, 5, 1000, day(2023, 12, 31)}},
         4,
         1500,
         4 * (1500 - kPurchasePrice),
         {},
         {{1, 5}}},
        {"all layers taken: the purchase price",
         true,
         {{1, 5, 0, 1000, day(2024, 2, 1)}},
         4,
         1500,
         4 * (1500 - kPurchasePrice),
         {},
         {{1, 0}}},
        {"sale of 12 over 8: the rest earns nothing",
         true,
         {{1, 5, 5, 1000, day(2024, 2, 1)}, {2, 3, 3, 1200, day(2024, 3, 1)}},
         12,
         1500,
         5 * 500 + 3 * 300,
         {{1, 5}, {2, 3}},
         {{1, 0}, {2, 0}}},
        {"layers at the sale price: the uncovered rest at the purchase price",
         true,
         {{1, 5, 5, 1500, day(2024, 2, 1)}},
         8,
         1500,
         3 * (1500 - kPurchasePrice),
         {{1, 5}},
         {{1, 0}}},
        {"covered at the sale price: profit 0",
         true,
         {{1, 10, 10, 1500, day(2024, 2, 1)}},
         8,
         1500,
         0,
         {{1, 8}},
         {{1, 2}}},
        {"a return line puts its quantity into the oldest layer",
         true,
         {{1, 10, 4, 1000, day(2024, 2, 1)}},
         -2,
         1500,
         -2 * 500,
         {{1, -2}},
         {{1, 6}}},
        {"returns out are no layers",
         true,
         {{1, 5, 5, 1000, day(2024, 2, 1), QStringLiteral("반출")},
          {2, 5, 5, 1100, day(2024, 3, 1)}},
         3,
         1500,
         3 * 400,
         {{2, 3}},
         {{1, 5}, {2, 2}}},
    };
    return all;
}

// One product per case, so that cases do not see each other's layers.
struct Fixture {
    // Must stay above c, which is bound to this database's connection when the members are
    // initialised in order.
    test::TestDb t;
    db::Connection& c = t.conn();
    Fixture() { applySettings({}); }
};

}  // namespace

TEST(FifoCost, WalkOverTheLayers) {
    Fixture f;
    int product = 0;
    for (const FifoCase& k : fifoCases()) {
        SCOPED_TRACE(k.name);
        // Set for each case, since the first one switches costing off and the later ones need it
        // on again.
        setFifo(k.on ? 1 : 0);
        ++product;
        // Leaves each product its own block of 100 line keys: product 3 has its layers at 301 and
        // 302 and its sale at 399. Local layer keys must therefore stay below 99.
        const int base = product * 100;
        insertProduct(f.c, product, {{"MAEIBDANGA", kPurchasePrice}});
        for (const Layer& l : k.layers)
            insertLine(f.c, base + l.key, product, l.kind, l.purchased, l.cost, l.date, l.open);
        const int sale = base + 99;
        insertLine(f.c, sale, product, QStringLiteral("매출"), k.quantity, k.price,
                   day(2024, 6, 1));

        EXPECT_DOUBLE_EQ(
            stock::applyFifoCost(f.c, sale, product, k.quantity, k.price, kStoredProfit),
            k.expectedProfit);
        std::vector<std::pair<int, double>> want;
        for (auto [layer, q] : k.expectedLinks) want.emplace_back(base + layer, q);
        // Vectors compare in order, so this also checks the sequence of the walk: in the third
        // case the link to 302 must come before the one to 301.
        EXPECT_EQ(links(f.c, sale), want);
        for (auto [layer, open] : k.expectedOpen)
            EXPECT_DOUBLE_EQ(openQuantity(f.c, base + layer), open) << layer;

        // The undo gives back exactly what was taken, once.
        EXPECT_EQ(stock::undoFifoCost(f.c, sale), !k.expectedLinks.empty());
        // Compared with the open quantity before the sale, not the purchased one: a layer that
        // started with 2 of 10 open must return to 2.
        for (const Layer& l : k.layers)
            EXPECT_DOUBLE_EQ(openQuantity(f.c, base + l.key), l.open) << l.key;
        EXPECT_TRUE(links(f.c, sale).empty());
        // The links are the record of what was taken, and with them gone a second undo has nothing
        // to give back. If it still found some, the layers would be filled twice.
        EXPECT_FALSE(stock::undoFifoCost(f.c, sale));
    }
}

TEST(FifoCost, UndoOfALayerDeletedSinceStillRemovesTheLink) {
    Fixture f;
    setFifo(1);
    insertProduct(f.c, 1, {{"MAEIBDANGA", kPurchasePrice}});
    insertLine(f.c, 11, 1, QStringLiteral("매입"), 5, 1000, day(2024, 2, 1), 5);
    insertLine(f.c, 12, 1, QStringLiteral("매입"), 5, 1100, day(2024, 2, 2), 5);
    insertLine(f.c, 20, 1, QStringLiteral("매출"), 7, 1500, day(2024, 6, 1));
    EXPECT_DOUBLE_EQ(stock::applyFifoCost(f.c, 20, 1, 7, 1500, 0), 5 * 500 + 2 * 400);
    f.c.execute("DELETE FROM PANMAE WHERE PANMAE_COUNT = 11");
    EXPECT_TRUE(stock::undoFifoCost(f.c, 20));
    EXPECT_TRUE(links(f.c, 20).empty());
    EXPECT_DOUBLE_EQ(openQuantity(f.c, 12), 5);
    // Switched off, the undo touches nothing.
    EXPECT_DOUBLE_EQ(stock::applyFifoCost(f.c, 21, 1, 1, 1500, 0), 400);
    setFifo(0);
    EXPECT_FALSE(stock::undoFifoCost(f.c, 21));
    EXPECT_EQ(links(f.c, 21).size(), 1u);
}

namespace {

stock::StockLine purchaseLine(int lineKey, int product, double quantity,
                              const QString& kind = QStringLiteral("매입")) {
    stock::StockLine l;
    l.productKey = product;
    l.warehouse = 1;
    l.quantity = quantity;
    l.unitPrice = 1000;
    l.amount = quantity * 1000;
    // Has to fall inside the costing period and before the sales of 1 June, or the line would not
    // serve them as a layer.
    l.slipDate = day(2024, 2, 1);
    l.customerKey = 7;
    l.customerName = QStringLiteral("대한상사");
    // Ties the posting to the links of earlier sales: when a line is posted again under its key,
    // what those sales still hold is deducted from the new layer.
    l.lineKey = lineKey;
    l.lineKind = kind;
    return l;
}

// Writes the line as the purchase editor would after the posting.
void storePurchase(db::Connection& c, const stock::StockLine& l, double open) {
    insertLine(c, l.lineKey, l.productKey, l.lineKind, l.quantity, l.unitPrice, l.slipDate, open);
}

// Stores the changed line together with its open quantity. The take-back has set that quantity to
// 0, so the caller passes the value that the new posting returned.
void changePurchase(db::Connection& c, const stock::StockLine& l, double open) {
    c.execute(
        "UPDATE PANMAE SET SURANG = ?, SAEBU_GIBUN_NAME = ?, SB_SUN_INOUT_N = ? WHERE PANMAE_COUNT "
        "= ?",
        {l.quantity, l.lineKind, open, l.lineKey});
}

}  // namespace

TEST(FifoLayers, APurchasePostingOpensALayerOnlyForAPositivePurchase) {
    Fixture f;
    setFifo(1);
    insertProduct(f.c, 1, {});
    struct Row {
        const char* name;
        QString kind;
        double quantity;
        double open;
    };
    const Row rows[] = {{"purchase of 10", QStringLiteral("매입"), 10, 10},
                        {"return out", QStringLiteral("반출"), 10, 0},
                        {"return out written negative", QStringLiteral("반출"), -4, 0},
                        {"purchase of 0", QStringLiteral("매입"), 0, 0},
                        {"negative purchase", QStringLiteral("매입"), -3, 0}};
    int key = 100;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const stock::StockLine l = purchaseLine(++key, 1, r.quantity, r.kind);
        const stock::PurchasePosting p = stock::postPurchaseLine(f.c, l);
        ASSERT_TRUE(p.posted);
        // The posting reports the layer size and storePurchase writes it to the line, so a wrong
        // value here would also change what the sale below can take.
        EXPECT_DOUBLE_EQ(p.openLayer, r.open);
        storePurchase(f.c, l, p.openLayer);
    }
    // Only the one layer serves a sale.
    insertLine(f.c, 200, 1, QStringLiteral("매출"), 12, 1500, day(2024, 6, 1));
    stock::applyFifoCost(f.c, 200, 1, 12, 1500, 0);
    EXPECT_EQ(links(f.c, 200), (std::vector<std::pair<int, double>>{{101, 10}}));
}

// Sales took from a purchase line, then the line is changed or deleted and the
// sales are undone: no quantity is counted twice or lost.
TEST(FifoLayers, ClosingAndReopeningALayerThatSalesTookFrom) {
    Fixture f;
    // Without this the posting at 1000 could move the purchase price, and the 600 expected below
    // (1500 - 900) would no longer show that the fallback price was used.
    applySettings({{"P_MAEIB_DANGA4", "2"}});  // the purchase price stays 900
    setFifo(1);
    insertProduct(f.c, 1, {{"MAEIBDANGA", kPurchasePrice}});
    stock::StockLine p = purchaseLine(10, 1, 10);
    storePurchase(f.c, p, stock::postPurchaseLine(f.c, p).openLayer);
    insertLine(f.c, 20, 1, QStringLiteral("매출"), 4, 1500, day(2024, 6, 1));
    insertLine(f.c, 21, 1, QStringLiteral("매출"), 3, 1500, day(2024, 6, 1));
    stock::applyFifoCost(f.c, 20, 1, 4, 1500, 0);
    stock::applyFifoCost(f.c, 21, 1, 3, 1500, 0);
    EXPECT_DOUBLE_EQ(openQuantity(f.c, 10), 3);

    // Changed to 12: taken back (closed) and posted again; the 7 sold stay sold.
    ASSERT_TRUE(stock::takeBackPurchaseLine(f.c, p));
    // Closing leaves the links of sales 20 and 21 in place; the next posting needs them to know
    // that 7 are sold.
    EXPECT_DOUBLE_EQ(openQuantity(f.c, 10), 0);
    insertLine(f.c, 22, 1, QStringLiteral("매출"), 1, 1500, day(2024, 6, 1));
    EXPECT_DOUBLE_EQ(stock::applyFifoCost(f.c, 22, 1, 1, 1500, 0),
                     600);  // a closed layer serves nothing
    p.quantity = 12;
    const double reopened = stock::postPurchaseLine(f.c, p).openLayer;
    // 12 purchased less the 4 and 3 still linked leaves 5.
    EXPECT_DOUBLE_EQ(reopened, 5);
    changePurchase(f.c, p, reopened);
    stock::undoFifoCost(f.c, 20);
    // The 5 open plus the 4 from sale 20; the 3 of sale 21 are still out.
    EXPECT_DOUBLE_EQ(openQuantity(f.c, 10), 9);

    // Cut to 2 while 3 are still sold: nothing open, and undoing the sale of 3
    // gives back only the 2 the line holds.
    ASSERT_TRUE(stock::takeBackPurchaseLine(f.c, p));
    p.quantity = 2;
    // 2 less the 3 still sold would be -1, and the open quantity stops at 0.
    EXPECT_DOUBLE_EQ(stock::postPurchaseLine(f.c, p).openLayer, 0);
    changePurchase(f.c, p, 0);
    stock::undoFifoCost(f.c, 21);
    // Sale 21 returns 3, but the layer is capped at the line's quantity of 2.
    EXPECT_DOUBLE_EQ(openQuantity(f.c, 10), 2);

    // Turned into a return out: no layer, and an undo does not reopen it.
    stock::applyFifoCost(f.c, 23, 1, 2, 1500, 0);
    ASSERT_TRUE(stock::takeBackPurchaseLine(f.c, p));
    p.lineKind = QStringLiteral("반출");
    EXPECT_DOUBLE_EQ(stock::postPurchaseLine(f.c, p).openLayer, 0);
    changePurchase(f.c, p, 0);
    stock::undoFifoCost(f.c, 23);
    EXPECT_DOUBLE_EQ(openQuantity(f.c, 10), 0);

    // Deleted while a sale holds its quantity: the undo finds no layer to refill.
    stock::StockLine q = purchaseLine(30, 1, 5);
    storePurchase(f.c, q, stock::postPurchaseLine(f.c, q).openLayer);
    stock::applyFifoCost(f.c, 24, 1, 4, 1500, 0);
    ASSERT_TRUE(stock::takeBackPurchaseLine(f.c, q));
    f.c.execute("DELETE FROM PANMAE WHERE PANMAE_COUNT = 30");
    EXPECT_TRUE(stock::undoFifoCost(f.c, 24));
    // Counts the links of all sales in this test: 20, 21, 23 and 24 were undone, and 22 never got
    // one because the layer was closed.
    EXPECT_EQ(f.c.scalar("SELECT COUNT(*) FROM SB_SUN_INOUT").toInt(), 0);
    // In 10, back 10, in 12, back 12, in 2, back 2, in 2 (the return-out posting), in 5, back 5.
    EXPECT_DOUBLE_EQ(productNumber(f.c, 1, "HEUNJAEGO"), 10 - 10 + 12 - 12 + 2 - 2 + 2 + 5 - 5);
}

// A sale at another PC has taken from the layer but not committed yet: this
// sale waits and then takes only what that one left.
TEST(FifoCost, WaitsForASaleAtAnotherPc) {
    Fixture f;
    setFifo(1);
    insertProduct(f.c, 1, {{"MAEIBDANGA", kPurchasePrice}});
    insertLine(f.c, 11, 1, QStringLiteral("매입"), 10, 1000, day(2024, 2, 1), 10);
    insertLine(f.c, 12, 1, QStringLiteral("매입"), 10, 1200, day(2024, 3, 1), 10);
    auto other = f.t.secondConnection();
    auto held = other->begin();
    // Stands for a sale of 7 from the layer of 10. Until its transaction commits, the row stays
    // locked and other connections still see 10 open.
    other->execute("UPDATE PANMAE SET SB_SUN_INOUT_N = 3 WHERE PANMAE_COUNT = 11", {}, held.get());
    // The commit needs its own thread, because applyFifoCost blocks this one until the row is
    // released.
    std::thread commitLater([&] {
        // Long enough for the sale below to reach the locked row first; with an early commit the
        // test would pass without any waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        held->commit();
    });
    EXPECT_DOUBLE_EQ(stock::applyFifoCost(f.c, 20, 1, 5, 1500, 0), 3 * 500 + 2 * 300);
    // Must be reached before the thread object is destroyed, since destroying a joinable thread
    // ends the program. The check above is therefore an EXPECT, which carries on after a failure,
    // and not an ASSERT, which would return.
    commitLater.join();
    EXPECT_EQ(links(f.c, 20), (std::vector<std::pair<int, double>>{{11, 3}, {12, 2}}));
    EXPECT_DOUBLE_EQ(openQuantity(f.c, 12), 8);
}
