// Two PCs sell the same product from the same warehouse and the same purchase
// layer at the same moment: two processes against one Firebird server.
#include <gtest/gtest.h>

#include <iostream>

#include <QElapsedTimer>
#include <QProcess>

#include "core/appenv.h"
#include "core/dm1.h"
#include "core/schema/freshdb.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/stock/fifocost.h"
#include "core/stock/stockposting.h"
#include "support/childpc.h"
#include "support/fbserver.h"
#include "support/testdb.h"
#include "test_stock_rows.h"

using namespace vimbo;
using namespace stocktest;

namespace {

constexpr int kProduct = 1;
constexpr int kLayer = 9000;
constexpr int kLinesPerPc = 500;
constexpr int kMixedLinesPerPc = 150;
constexpr double kStart = 5000, kSafety = 4500, kPerBox = 12, kPurchasePrice = 700;
constexpr double kLayerSize = 700, kLayerCost = 650, kSalePrice = 1000;

stock::StockLine saleLine() {
    stock::StockLine l;
    l.productKey = kProduct;
    l.warehouse = 2;
    l.quantity = 1;
    l.unitPrice = kSalePrice;
    l.amount = kSalePrice;
    l.slipDate = day(2024, 6, 1);
    return l;
}

// Starts the two PCs at once and waits for both; a second mode, when given,
// is the second PC's.
void runTwoPcs(const QString& database, const QString& password, const QString& mode,
               const QString& secondMode = QString()) {
    std::vector<std::unique_ptr<QProcess>> pcs;
    for (int pc = 0; pc < 2; ++pc) {
        auto p = test::startChildPc(
            QStringLiteral("StockChild.SellOrTakeBack"), "VIMBO_STOCK_CHILD", database, password,
            {{"MODE", pc == 1 && !secondMode.isEmpty() ? secondMode : mode},
             {"FIRST", QString::number(1 + pc * kLinesPerPc)}});
        ASSERT_TRUE(p);
        pcs.push_back(std::move(p));
    }
    test::expectChildPcsSucceed(pcs);
}

}  // namespace

// One PC: posts (or takes back) its 500 sale lines, each with its stock and
// its first-in-first-out cost, as the sales editor does line by line.
TEST(StockChild, SellOrTakeBack) {
    test::ChildPc child("VIMBO_STOCK_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by StockConcurrency";
    db::Connection& c = child.conn();
    const int first = child.value("FIRST").toInt();
    session().userName = QStringLiteral("PC%1").arg(first);
    const QString mode = child.value("MODE");
    const bool post = mode == QLatin1String("post");
    const stock::StockLine l = saleLine();
    const auto profitOf = [&](int line, double profit, db::Transaction& tr) {
        c.execute("UPDATE PANMAE SET J_MAEIB_DANGA_SUN = ? WHERE PANMAE_COUNT = ?",
                  {profit, line}, &tr);
    };
    // The mixed run needs fewer lines to meet the other PC often enough.
    const int count = post || mode == QLatin1String("undo") ? kLinesPerPc : kMixedLinesPerPc;
    for (int line = first; line < first + count; ++line) {
        if (mode == QLatin1String("modify")) {
            // A changed line, as the editor saves it: the old line given back
            // and the new one posted and costed, in one transaction.
            auto tr = c.begin();
            stock::undoFifoCost(c, *tr, line);
            ASSERT_TRUE(stock::takeBackSaleLine(c, *tr, l));
            ASSERT_TRUE(stock::postSaleLine(c, *tr, l));
            profitOf(line, stock::applyFifoCost(c, *tr, line, kProduct, l.quantity, l.unitPrice, 0),
                     *tr);
            tr->commit();
        } else if (mode == QLatin1String("append")) {
            // Given back, then saved again as an appended line: costed first.
            auto back = c.begin();
            stock::undoFifoCost(c, *back, line);
            ASSERT_TRUE(stock::takeBackSaleLine(c, *back, l));
            back->commit();
            auto tr = c.begin();
            profitOf(line, stock::applyFifoCost(c, *tr, line, kProduct, l.quantity, l.unitPrice, 0),
                     *tr);
            ASSERT_TRUE(stock::postSaleLine(c, *tr, l));
            tr->commit();
        } else if (post) {
            ASSERT_TRUE(stock::postSaleLine(c, l));
            const double profit =
                stock::applyFifoCost(c, line, kProduct, l.quantity, l.unitPrice, 0);
            c.execute("UPDATE PANMAE SET J_MAEIB_DANGA_SUN = ? WHERE PANMAE_COUNT = ?",
                      {profit, line});
        } else {
            stock::undoFifoCost(c, line);
            ASSERT_TRUE(stock::takeBackSaleLine(c, l));
        }
    }
    EXPECT_TRUE(child.messages.messages.isEmpty())
        << child.messages.messages.join('\n').toStdString();
}

TEST(StockConcurrency, TwoPcsSellOneProductAndOneLayerAndTakeItAllBack) {
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString database = server.address("STOCK.FDB");
    db::Connection c(QStringLiteral("parent"), 1);
    c.create(test::serverOptions(database, server.password()), 8192);
    ensureSchema(c);
    c.execute("UPDATE LAN_CON1 SET P_NEW_6 = '2'");
    c.execute("UPDATE CON_2 SET CON_2_SUN_INOUT_N = 1, CON_2_SUN_INOUT_DATE = '2024-01-01'");
    insertProduct(c, kProduct,
                  {{"CHANGGO_02", kStart},
                   {"HEUNJAEGO", kStart},
                   {"ANJUNGJAEGO", kSafety},
                   {"BUJOKJAEGO", 0.0},
                   {"BOXDANWI", kPerBox},
                   {"BOXJAEGO", kStart / kPerBox},
                   {"MAEIBDANGA", kPurchasePrice},
                   {"JAEGOJASAN", kStart * kPurchasePrice}});
    insertLine(c, kLayer, kProduct, QStringLiteral("매입"), kLayerSize, kLayerCost, day(2024, 2, 1),
               kLayerSize);
    auto tr = c.begin();
    for (int line = 1; line <= 2 * kLinesPerPc; ++line)
        c.execute(
            "INSERT INTO PANMAE (PANMAE_COUNT, JAEPUMCOUNT, SAEBU_GIBUN_NAME, SURANG, DANGA, "
            "PANMAEPAY, "
            "PANMAEDATE, J_MAEIB_DANGA_SUN) VALUES (?, ?, ?, 1, ?, ?, ?, 0)",
            {line, kProduct, QStringLiteral("매출"), kSalePrice, kSalePrice, day(2024, 6, 1)},
            tr.get());
    tr->commit();

    runTwoPcs(database, server.password(), QStringLiteral("post"));
    // Stock: exactly 1,000 out, and the derived columns agree with it.
    const double left = kStart - 2 * kLinesPerPc;
    EXPECT_EQ(productNumber(c, kProduct, "CHANGGO_02"), left);
    EXPECT_EQ(productNumber(c, kProduct, "HEUNJAEGO"), left);
    EXPECT_EQ(productNumber(c, kProduct, "BUJOKJAEGO"), kSafety - left);
    EXPECT_EQ(productNumber(c, kProduct, "JAEGOJASAN"), left * kPurchasePrice);
    EXPECT_DOUBLE_EQ(productNumber(c, kProduct, "BOXJAEGO"), left / kPerBox);
    // The layer: its 700 taken exactly once, by 700 different sale lines.
    EXPECT_EQ(openQuantity(c, kLayer), 0.0);
    EXPECT_EQ(c.scalar("SELECT SUM(SB_SUN_SB_SUN_INOUT_N) FROM SB_SUN_INOUT").toDouble(),
              kLayerSize);
    EXPECT_EQ(c.scalar("SELECT COUNT(DISTINCT SB_SUN_OUT_PANMAE_COUNT) FROM SB_SUN_INOUT").toInt(),
              int(kLayerSize));
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM SB_SUN_INOUT").toInt(), int(kLayerSize));
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM PANMAE WHERE J_MAEIB_DANGA_SUN = ?",
                       {kSalePrice - kLayerCost})
                  .toInt(),
              int(kLayerSize));
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM PANMAE WHERE J_MAEIB_DANGA_SUN = ?",
                       {kSalePrice - kPurchasePrice})
                  .toInt(),
              2 * kLinesPerPc - int(kLayerSize));

    // One PC changes its lines while the other saves its own again: both
    // take the product's row before its layer, so neither waits on the other
    // in a deadlock (which would fail a save after the engine's deadlock scan).
    QElapsedTimer mixed;
    mixed.start();
    runTwoPcs(database, server.password(), QStringLiteral("modify"), QStringLiteral("append"));
    EXPECT_EQ(productNumber(c, kProduct, "CHANGGO_02"), left);
    EXPECT_EQ(productNumber(c, kProduct, "JAEGOJASAN"), left * kPurchasePrice);
    EXPECT_EQ(openQuantity(c, kLayer), 0.0);
    EXPECT_EQ(c.scalar("SELECT SUM(SB_SUN_SB_SUN_INOUT_N) FROM SB_SUN_INOUT").toDouble(),
              kLayerSize);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM PANMAE WHERE J_MAEIB_DANGA_SUN = ?",
                       {kSalePrice - kLayerCost})
                  .toInt(),
              int(kLayerSize));
    std::cout << "modify beside append: " << mixed.elapsed() << " ms\n";

    runTwoPcs(database, server.password(), QStringLiteral("undo"));
    EXPECT_EQ(productNumber(c, kProduct, "CHANGGO_02"), kStart);
    EXPECT_EQ(productNumber(c, kProduct, "HEUNJAEGO"), kStart);
    EXPECT_EQ(productNumber(c, kProduct, "BUJOKJAEGO"), 0.0);
    EXPECT_EQ(productNumber(c, kProduct, "JAEGOJASAN"), kStart * kPurchasePrice);
    EXPECT_DOUBLE_EQ(productNumber(c, kProduct, "BOXJAEGO"), kStart / kPerBox);
    EXPECT_EQ(openQuantity(c, kLayer), kLayerSize);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM SB_SUN_INOUT").toInt(), 0);
    c.detach();
}
