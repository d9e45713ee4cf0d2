// The settings window's recalculations on a real database: the profit of
// every slip since a date under both zero-price rules and with
// first-in-first-out costing, and the prices from the markup percentages.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "core/test_money_rows.h"
#include "core/test_stock_rows.h"
#include "signin/settingstools.h"
#include "support/testdb.h"

using namespace vimbo;
using namespace vimbo::signin;

namespace {

// Three calculated columns of one slip line. The member order matters: the expected table and
// lineProfit both fill it by position.
struct Profit {
    double profit, percent, unitCost;
};

Profit lineProfit(test::MoneyRows& rows, int line) {
    return {rows.ln(line, "J_MAEIB_DANGA_SUN").toDouble(),
            rows.ln(line, "SB_J_MAEIB_DANGA_SUN_PER").toDouble(),
            rows.ln(line, "SB_J_MAEIB_DANGA_N").toDouble()};
}

// Builds the text, price and profit columns of a line. The value of old is put into all three
// profit columns beforehand, so a test can tell a line that was recalculated from one that was
// skipped.
test::Cols saleLine(const char* kind, const QString& name, const QString& spec, double price,
                    double old = 0) {
    return {{"SAEBU_GIBUN_NAME", QString::fromUtf8(kind)},
            {"S_JAEPUM_NAME", name},
            {"S_GUGAEK", spec},
            {"DANGA", price},
            {"J_MAEIB_DANGA_SUN", old},
            {"SB_J_MAEIB_DANGA_SUN_PER", old},
            {"SB_J_MAEIB_DANGA_N", old}};
}

}  // namespace

TEST(ProfitRecalculation, EveryLineAndSlipSinceTheDateUnderEachRule) {
    // Each rule gets a fresh database, because the recalculation overwrites the stored profits and
    // the second rule would otherwise start from the results of the first.
    for (int rule : {1, 2}) {
        SCOPED_TRACE(rule);
        test::TestDb t;
        test::MoneyRows rows(t);
        db::Connection& c = t.conn();
        stocktest::insertProduct(c, 1, {{"JAEPUMNAME", "볼트"}, {"GUGAEK", "M8"}, {"MAEIBDANGA", 700.0}});
        stocktest::insertProduct(c, 2, {{"JAEPUMNAME", "볼트"}, {"GUGAEK", "M6"}, {"MAEIBDANGA", 500.0}});
        rows.customer(1, "가나상사");
        // Both amounts enter the slip totals checked below: 100 is taken off the summed line
        // profits, and 11000 is the amount the percentage is worked out from.
        rows.slip(10, 1, 5, "판 매", QDate(2024, 2, 1), {{"DCPAY_1", 100.0}, {"PANMAEPAY", 11000.0}});
        // 10 pieces for 10000 at a cost of 700 each: 10000 - 7000 = 3000 profit, which is 30
        // percent of the amount.
        rows.line(100, 10, 1, 10, 10000, saleLine("매출", "볼트", "M8", 1000));
        rows.line(101, 10, 2, 2, 0, saleLine("매출", "볼트", "M8", 0));
        // Starts with 5 in the profit columns, so the expected zeros prove that a line without a
        // matching product is overwritten and not passed over.
        rows.line(102, 10, 3, 1, 500, saleLine("매출", "없는품목", "", 500, 5));
        rows.line(103, 10, 4, 1, 1000, saleLine("반입", "볼트", "M8", 1000));
        // An empty size finds the first product of the name (key 1, 700).
        rows.line(104, 10, 5, 1, 1000, saleLine("매출", "볼트", "", 1000));
        // Before the date and unfinished slips are left alone.
        rows.slip(11, 1, 5, "판 매", QDate(2022, 12, 31));
        // The slip is dated one day before the start date passed below. The 9s must survive in all
        // three columns.
        rows.line(110, 11, 1, 1, 1000, saleLine("매출", "볼트", "M8", 1000, 9));
        rows.slip(12, 1, 5, "판 매", QDate(2024, 3, 1), {{"PANMAENAME", "전표작성중.."}});
        rows.line(120, 12, 1, 1, 1000, saleLine("매출", "볼트", "M8", 1000, 9));

        const ProfitResult r = recalculateProfit(c, QDate(2023, 1, 1), rule);
        // Only slip 10 counts; the earlier slip and the unfinished one are not included.
        EXPECT_EQ(r.slips, 1);

        const struct {
            int line;
            Profit rule1, rule2;
        } expected[] = {
            {100, {3000, 30, 700}, {3000, 30, 700}},
            // Sold at 0: the purchase cost as a loss, or nothing.
            {101, {-1400, 0, 700}, {0, 0, 0}},
            // No product of that name: profit and purchase price 0.
            {102, {0, 0, 0}, {0, 0, 0}},
            // A return: the sign turned twice, the percentage not rounded.
            {103, {300, -30, 700}, {300, -30, 700}},
            {104, {300, 30, 700}, {300, 30, 700}},
            {110, {9, 9, 9}, {9, 9, 9}},
            {120, {9, 9, 9}, {9, 9, 9}},
        };
        double sum = 0;
        for (const auto& e : expected) {
            SCOPED_TRACE(e.line);
            const Profit want = rule == 1 ? e.rule1 : e.rule2;
            const Profit got = lineProfit(rows, e.line);
            EXPECT_DOUBLE_EQ(got.profit, want.profit);
            EXPECT_DOUBLE_EQ(got.percent, want.percent);
            EXPECT_DOUBLE_EQ(got.unitCost, want.unitCost);
            if (e.line < 110) sum += want.profit;
        }
        // Rule 1: 3000 - 1400 + 0 + 300 + 300 = 2200, less 100 gives 2100, and 2100 / 8900 is
        // about 23.6 percent. Rule 2 has no loss on the line sold at 0, so it gives 3500, and 3500
        // / 7500 is about 46.7 percent.
        const double profit = sum - 100;
        EXPECT_DOUBLE_EQ(rows.top(10, "GITAPAY4").toDouble(), profit);
        EXPECT_DOUBLE_EQ(rows.top(10, "TOP_GITAPAY4_PER").toDouble(), profit / (11000 - profit) * 100);
        // Stamped as a change by the signed-in user.
        EXPECT_EQ(rows.top(10, "DATA_EDIT_GUBUN").toString().trimmed(), "수정");
        EXPECT_EQ(rows.ln(100, "LOGIN_NAME").toString().trimmed(), "홍길동");
        // A skipped line gets no user stamp either, so the column is still NULL.
        EXPECT_TRUE(rows.ln(110, "LOGIN_NAME").isNull());
    }
}

TEST(ProfitRecalculation, FirstInFirstOutTakesTheLayersOnceHoweverOftenItRuns) {
    test::TestDb t;
    test::MoneyRows rows(t);
    db::Connection& c = t.conn();
    stocktest::setFifo(1, "2024-01-01");
    // The product's own price of 1100 differs from both purchase layers. Costing by it would give
    // 12000 - 8 × 1100 = 3200 instead of the 3400 expected below.
    stocktest::insertProduct(c, 1, {{"JAEPUMNAME", "볼트"}, {"GUGAEK", "M8"}, {"MAEIBDANGA", 1100.0}});
    rows.customer(1, "가나상사");
    rows.customer(2, "공급처");
    rows.slip(20, 2, 6, "구 매", QDate(2024, 1, 2));
    stocktest::insertLine(c, 201, 1, "매입", 5, 1000, stocktest::day(2024, 1, 2), 5, 20);
    stocktest::insertLine(c, 202, 1, "매입", 10, 1200, stocktest::day(2024, 1, 3), 10, 20);
    rows.slip(30, 1, 5, "판 매", QDate(2024, 2, 1), {{"PANMAEPAY", 12000.0}});
    rows.line(300, 30, 1, 8, 12000,
              {{"SAEBU_GIBUN_NAME", "매출"}, {"S_JAEPUM_NAME", "볼트"}, {"S_GUGAEK", "M8"},
               {"DANGA", 1500.0}, {"JAEPUMCOUNT", 1}, {"PANMAEDATE", stocktest::day(2024, 2, 1)}});
    // The second run must end with the same links and open quantities as the first. Taking another
    // 8 pieces on top would change both.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        recalculateProfit(c, QDate(2023, 1, 1), 1);
        EXPECT_DOUBLE_EQ(rows.ln(300, "J_MAEIB_DANGA_SUN").toDouble(), 3400);  // 5×500 + 3×300
        const auto l = stocktest::links(c, 300);
        // Stops the test here on a wrong count, since the next checks index both elements.
        ASSERT_EQ(l.size(), 2u);
        EXPECT_EQ(l[0], std::make_pair(201, 5.0));
        EXPECT_EQ(l[1], std::make_pair(202, 3.0));
        EXPECT_DOUBLE_EQ(stocktest::openQuantity(c, 201), 0);
        EXPECT_DOUBLE_EQ(stocktest::openQuantity(c, 202), 7);
        EXPECT_DOUBLE_EQ(rows.top(30, "GITAPAY4").toDouble(), 3400);
    }
}

TEST(PriceRecalculation, PricesFromThePercentagesAndZeroRulesCleared) {
    test::TestDb t;
    test::MoneyRows rows(t);
    db::Connection& c = t.conn();
    // Every price and percentage column starts with a different nonzero value, so a column that
    // was left alone or mixed up with another shows in the checks.
    auto product = [&](int key, double purchase, const char* use) {
        stocktest::insertProduct(c, key,
                                 {{"MAEIBDANGA", purchase}, {"JAE_STOP", QString::fromUtf8(use)},
                                  {"MAECHULDANGA", 1.0}, {"SOBIJAGA", 2.0}, {"PANMAEPAY1", 3.0},
                                  {"PANMAEPAY2", 4.0}, {"PANMAEPAY3", 5.0}, {"MAECHULDANGA_PRO", 111},
                                  {"SOBIJAGA_PRO", 112}, {"PANMAEPAY1_PRO", 113},
                                  {"PANMAEPAY2_PRO", 114}, {"PANMAEPAY3_PRO", 115}});
    };
    product(1, 1000, "사용");
    product(2, 1234, "사용");
    product(3, 0.4, "사용");  // rounds to 0: prices stay, zero rules still cleared
    product(4, 1000, "중지");
    auto num = [&](int key, const char* col) { return stocktest::productNumber(c, key, col); };

    // Only the first percentage is set. The other four prices are expected to become 0, and their
    // stored percentages to be cleared.
    PriceRule rule;
    rule.percent[0] = 120;
    rule.unit = 100;
    rule.rounding = settings::PriceRounding::Up;
    // Product 3 is counted although its prices stay; only the stopped product 4 is left out.
    EXPECT_EQ(recalculatePrices(t.dm(), rule), 3);
    // 1000 at 120 percent is 1200, already a multiple of 100, so rounding up adds nothing.
    EXPECT_DOUBLE_EQ(num(1, "MAECHULDANGA"), 1200);
    for (const char* col : {"SOBIJAGA", "PANMAEPAY1", "PANMAEPAY2", "PANMAEPAY3"})
        EXPECT_DOUBLE_EQ(num(1, col), 0) << col;
    // The first percentage is not zero, so the product's stored 111 is kept and not replaced by
    // 120.
    EXPECT_DOUBLE_EQ(num(1, "MAECHULDANGA_PRO"), 111);
    const std::pair<const char*, double> zeroRules[] = {
        {"SOBIJAGA_PRO", 112}, {"PANMAEPAY1_PRO", 113}, {"PANMAEPAY2_PRO", 114}, {"PANMAEPAY3_PRO", 115}};
    for (const auto& [col, before] : zeroRules) {
        EXPECT_DOUBLE_EQ(num(1, col), 0) << col;
        EXPECT_DOUBLE_EQ(num(3, col), 0) << col;
        EXPECT_DOUBLE_EQ(num(4, col), before) << col;  // not in use
    }
    EXPECT_DOUBLE_EQ(num(3, "MAECHULDANGA"), 1);
    EXPECT_DOUBLE_EQ(num(4, "MAECHULDANGA"), 1);
    // Through the product save rules: stock value and stamp.
    EXPECT_EQ(rows.value("JAEPUM", "JAEPUMCOUNT", 1, "LOGIN_NAME").toString().trimmed(), "홍길동");

    // Unit 1,000 down: 1,234 at 110% is 1,357.4, which becomes 1,000; no zero rules.
    const struct {
        settings::PriceRounding dir;
        double want;
    } cases[] = {{settings::PriceRounding::Down, 1000},
                 {settings::PriceRounding::Up, 2000},
                 {settings::PriceRounding::None, 1357.4}};
    // The passes share one database but do not build on each other: each starts from the purchase
    // price of 1234, not from the sale price the previous pass stored.
    for (const auto& cs : cases) {
        PriceRule r;
        for (int& p : r.percent) p = 110;
        r.unit = 1000;
        r.rounding = cs.dir;
        recalculatePrices(t.dm(), r);
        // Compared with a tolerance because 1357.4 has no exact binary form. The first and the
        // last price column stand for the five.
        EXPECT_NEAR(num(2, "MAECHULDANGA"), cs.want, 1e-9);
        EXPECT_NEAR(num(2, "PANMAEPAY3"), cs.want, 1e-9);
    }
}
