// Clean-up of unfinished slips: stock and first-in-first-out links given back
// exactly once even when two PCs run it at the same moment.
#include <gtest/gtest.h>

#include <thread>

#include "core/slips/unfinishedslips.h"
#include "core/settings.h"
#include "core/stock/fifocost.h"
#include "core/stock/stockposting.h"
#include "support/testdb.h"
#include "test_stock_rows.h"

using namespace vimbo;
using namespace stocktest;

namespace {

const QString kMark = QStringLiteral("전표작성중..");

void insertHeader(db::Connection& c, int key, const QDate& date, int kind, int customer,
                  const QString& name = kMark) {
    insertRow(c, "PANMAETOP",
              {{"PANMAE_TOP_COUNT", key},
               {"PANMAEDATE", QDateTime(date, QTime(0, 0))},
               {"JUNPU_GUBUN", kind},
               {"GOGAEKCOUNT", customer},
               {"PANMAENAME", name},
               {"JAEPUM_SAEBU_CHANGGO_INT", 1}});
}

// A sale line written and posted as the entry window does it.
void sell(db::Connection& c, int line, int header, int product, double qty, const QDate& date) {
    insertLine(c, line, product, QStringLiteral("매출"), qty, 1000, QDateTime(date, QTime(0, 0)), 0,
               header);
    stock::StockLine l;
    l.productKey = product;
    l.warehouse = 1;
    l.quantity = qty;
    l.unitPrice = 1000;
    l.amount = qty * 1000;
    l.slipDate = QDateTime(date, QTime(0, 0));
    l.lineKey = line;
    ASSERT_TRUE(stock::postSaleLine(c, l));
    stock::applyFifoCost(c, line, product, qty, 1000, 0);
}

int count(db::Connection& c, const QString& sql, const db::Params& p = {}) {
    return c.scalar(sql, p).toInt();
}

}  // namespace

TEST(UnfinishedSlips, OldSlipGoesWithItsStockBackOnceTodaysStays) {
    test::TestDb t;
    db::Connection& c = t.conn();
    settings::setCon2(QStringLiteral("CON_2_SUN_INOUT_N"), 1);
    ASSERT_TRUE(stock::fifoCostingOn());
    const QDate today = c.scalar(QStringLiteral("SELECT CAST('NOW' AS DATE) FROM RDB$DATABASE"))
                            .toDateTime()
                            .date();
    insertRow(c, "GOGAEK", {{"GOGAEKCOUNT", 501}, {"GOGAEKNAME", QStringLiteral("가나상사")}});
    insertProduct(c, 1, {{"SIL_HEUNJAEGO", 20.0}, {"HEUNJAEGO", 20.0}});
    insertProduct(c, 2, {{"SIL_HEUNJAEGO", 5.0}, {"HEUNJAEGO", 5.0}});
    // A purchase layer the sales take their cost from.
    insertLine(c, 900, 1, QStringLiteral("매입"), 50, 600, QDateTime(today.addDays(-30), QTime()),
               50);

    // Two days old, unfinished, three lines: 2 + 3 of product 1, 4 of product 2.
    insertHeader(c, 100, today.addDays(-2), 5, 501);
    sell(c, 1001, 100, 1, 2, today.addDays(-2));
    sell(c, 1002, 100, 1, 3, today.addDays(-2));
    sell(c, 1003, 100, 2, 4, today.addDays(-2));
    // A line whose product was never registered, and one whose product is gone.
    insertLine(c, 1004, -1, QStringLiteral("매출"), 7, 10, QDateTime(today.addDays(-2), QTime()), 0,
               100);
    insertLine(c, 1005, 77, QStringLiteral("매출"), 7, 10, QDateTime(today.addDays(-2), QTime()), 0,
               100);
    // Today's unfinished slip and an old finished one stay.
    insertHeader(c, 101, today, 5, 501);
    sell(c, 1011, 101, 1, 1, today);
    insertHeader(c, 102, today.addYears(-1), 5, 501, QStringLiteral("판매"));
    insertLine(c, 1021, 1, QStringLiteral("매출"), 1, 10, QDateTime(today.addYears(-1), QTime()), 0,
               102);

    ASSERT_DOUBLE_EQ(productNumber(c, 1, QStringLiteral("HEUNJAEGO")), 14);
    ASSERT_DOUBLE_EQ(productNumber(c, 2, QStringLiteral("HEUNJAEGO")), 1);
    ASSERT_DOUBLE_EQ(openQuantity(c, 900), 44);

    // Two PCs at their sign-in at the same moment.
    auto a = t.secondConnection();
    auto b = t.secondConnection();
    mainform::UnfinishedCleanup ra, rb;
    std::thread ta([&] { ra = mainform::removeUnfinishedSlips(*a, today); });
    std::thread tb([&] { rb = mainform::removeUnfinishedSlips(*b, today); });
    ta.join();
    tb.join();

    EXPECT_EQ(ra.slips + rb.slips, 1);
    EXPECT_EQ(ra.lines + rb.lines, 5);
    EXPECT_EQ(ra.reversed + rb.reversed, 3);
    EXPECT_EQ(
        count(c, QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 100")), 0);
    EXPECT_EQ(count(c, QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = 100")),
              0);
    // Stock back exactly once: 20 - 1 (today's slip) and 5.
    EXPECT_DOUBLE_EQ(productNumber(c, 1, QStringLiteral("HEUNJAEGO")), 19);
    EXPECT_DOUBLE_EQ(productNumber(c, 1, QStringLiteral("SIL_HEUNJAEGO")), 19);
    EXPECT_DOUBLE_EQ(productNumber(c, 2, QStringLiteral("HEUNJAEGO")), 5);
    // The layer holds only what today's slip took.
    EXPECT_DOUBLE_EQ(openQuantity(c, 900), 49);
    EXPECT_EQ(count(c, QStringLiteral("SELECT COUNT(*) FROM SB_SUN_INOUT WHERE "
                                      "SB_SUN_OUT_PANMAE_COUNT IN (1001, 1002, 1003)")),
              0);
    // Kept: today's unfinished slip and the finished one, with their lines.
    EXPECT_EQ(count(c, QStringLiteral(
                           "SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT IN (101, 102)")),
              2);
    EXPECT_EQ(count(c, QStringLiteral(
                           "SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT IN (101, 102)")),
              2);

    // A second run finds nothing.
    const auto again = mainform::removeUnfinishedSlips(c, today);
    EXPECT_EQ(again.slips, 0);
    EXPECT_DOUBLE_EQ(productNumber(c, 1, QStringLiteral("HEUNJAEGO")), 19);
}

TEST(UnfinishedSlips, HeaderWithoutLinesAndPurchaseSlip) {
    test::TestDb t;
    db::Connection& c = t.conn();
    const QDate today(2024, 5, 10);
    insertRow(c, "GOGAEK", {{"GOGAEKCOUNT", 502}, {"GOGAEKNAME", QStringLiteral("다라상사")}});
    insertProduct(c, 3, {{"SIL_HEUNJAEGO", 10.0}, {"HEUNJAEGO", 10.0}});
    insertHeader(c, 200, today.addDays(-1), 5, 502);
    // An unfinished purchase of 6 already posted.
    insertHeader(c, 201, today.addDays(-1), 6, 502);
    insertLine(c, 2011, 3, QStringLiteral("매입"), 6, 500, QDateTime(today.addDays(-1), QTime()), 0,
               201);
    stock::StockLine l;
    l.productKey = 3;
    l.warehouse = 1;
    l.quantity = 6;
    l.unitPrice = 500;
    l.amount = 3000;
    l.lineKey = 2011;
    l.lineKind = QStringLiteral("매입");
    l.customerKey = 502;
    l.customerName = QStringLiteral("다라상사");
    ASSERT_TRUE(stock::postPurchaseLine(c, l).posted);
    ASSERT_DOUBLE_EQ(productNumber(c, 3, QStringLiteral("HEUNJAEGO")), 16);

    const auto r = mainform::removeUnfinishedSlips(c, today);
    EXPECT_EQ(r.slips, 2);
    EXPECT_EQ(r.reversed, 1);
    EXPECT_DOUBLE_EQ(productNumber(c, 3, QStringLiteral("HEUNJAEGO")), 10);
    EXPECT_EQ(count(c, QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")), 0);
}
