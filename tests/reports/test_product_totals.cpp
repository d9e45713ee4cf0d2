// Totals by product against a real database: the product run's match and
// opening stock, the stock-keeper box, the line kinds, the all-products
// list, the lists of a product row, the period's lines and the conditions run.
#include <QDateTime>
#include <set>

#include "ledgers/ledger_history.h"
#include "reports/producttotals.h"

namespace vimbo::test {
namespace {

using namespace vimbo::reports;

QString u(const char* s) { return QString::fromUtf8(s); }

const QDate kFrom(2024, 4, 1), kTo(2024, 4, 30);

class ProductTotals : public LedgerHistory {
  protected:
    void SetUp() override {
        LedgerHistory::SetUp();
        h.addCustomer(8, u("다라상회"), {{"SAUP_GOGAEKNAME", "B-200"}});
        h.addCustomer(9, u("마바상사"), {{"SAUP_GOGAEKNAME", "C-300"}});
        h.conn().execute(QStringLiteral("UPDATE GOGAEK SET SAUP_GOGAEKNAME = 'A-100' WHERE "
                                        "GOGAEKCOUNT = ?"),
                         {kCustomer});
        // key, name, spec, in use, stock, category, code
        product(1, u("볼트"), u("100"), true, 10, u("철물"), QStringLiteral("P-001"));
        product(2, u("볼트"), u("10"), false, 50, u("철물"), QStringLiteral("P-002"));
        product(3, u("너트"), u("M5"), false, 20, u("잡화"), QStringLiteral("P-003"));
        product(4, u("와셔"), QString(), true, 5, u("잡화"), QStringLiteral("P-004"));
        product(5, u("와셔"), u("큰것"), false, 8, u("잡화"), QStringLiteral("P-005"));
        product(6, u("스패너"), u("소"), true, 3, u("공구"), QStringLiteral("P-006"));
        product(7, u("드릴"), u("대"), true, 2, u("공구"), QStringLiteral("P-007"));

        // Product 1: stock 10 today; bought 5 and sold 3 since the start (one
        // of them after the end), 1 returned in within the period.
        line(1, kCustomer, 6, QDate(2024, 4, 3), u("매입"), 5, 0, 0, 0, 5000);
        line(1, kCustomer, 5, QDate(2024, 4, 10), u("매출"), 0, 2, 0, 0, 3000);
        line(1, kCustomer, 5, QDate(2024, 5, 3), u("매출"), 0, 1, 0, 0, 1500);
        line(1, 8, 5, QDate(2024, 4, 12), u("반입"), 0, 0, 1, 0, -1500);
        // Before the period: no part of the opening stock's walk.
        line(1, kCustomer, 5, QDate(2024, 3, 20), u("매출"), 0, 4, 0, 0, 6000);
        // The stock keeper buys 4 of product 1 in the period.
        line(1, 0, 6, QDate(2024, 4, 15), u("매입"), 4, 0, 0, 0, 0, kStockKeeper);
        // A processing line only moves stock.
        line(1, kCustomer, 15, QDate(2024, 4, 16), u("가공"), 2, 0, 0, 0, 700);
        // Stopped products with lines: "볼트 10" (spec 10 is no "100"),
        // "너트 M5" (no product in use of that name), "와셔 큰것".
        line(2, 8, 5, QDate(2024, 4, 5), u("매출"), 0, 7, 0, 0, 700);
        line(3, 8, 5, QDate(2024, 4, 5), u("매출"), 0, 1, 0, 0, 100);
        line(5, 9, 5, QDate(2024, 4, 6), u("매출"), 0, 2, 0, 0, 200);
        // Product 6 sold to customer 9; a line without a product key.
        line(6, 9, 5, QDate(2024, 4, 20), u("매출"), 0, 1, 0, 0, 900);
        line(QVariant(), 9, 5, QDate(2024, 4, 20), u("매출"), 0, 1, 0, 0, 50, {}, u("기타"));
        line(-1, 8, 5, QDate(2024, 4, 21), u("매출"), 0, 3, 0, 0, 300, {}, u("수리비"));
        // A collection on the 10th (money only).
        slipOnly(kCustomer, 3, QDate(2024, 4, 10));
    }

    void product(int key, const QString& name, const QString& spec, bool inUse, double stock,
                 const QString& category, const QString& code) {
        h.conn().execute(
            QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, JAE_STOP, HEUNJAEGO, "
                           "JAEGUBUNK1_S, JAEPUMCODE) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {key, name, spec.isNull() ? QVariant() : QVariant(spec),
             inUse ? u("사용") : u("중지"), stock, category, code});
    }

    int slipOnly(int customer, int kind, const QDate& date, const QString& name = {}) {
        const int key = ++next_;
        const QString customerName =
            name.isEmpty() ? h.conn()
                                 .scalar(QStringLiteral("SELECT GOGAEKNAME FROM GOGAEK WHERE "
                                                        "GOGAEKCOUNT = ?"),
                                         {customer})
                                 .toString()
                           : name;
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, TOP_GOGAEKNAME, "
                           "JAEPUM_SAEBU_CHANGGO_INT) VALUES (?, ?, ?, ?, ?, '거래', ?, 1)"),
            {key, customer, kind, JunPu_GuBun_Code::text(kind), date, customerName});
        return key;
    }

    // One slip with one line; quantities bought, sold, returned in, returned out.
    void line(const QVariant& productKey, int customer, int kind, const QDate& date,
              const QString& lineKind, double bought, double sold, double in, double out,
              double amount, const QString& customerName = {}, const QString& lineName = {}) {
        const int slip = slipOnly(customer, kind, date, customerName);
        QString name = lineName, spec;
        if (!productKey.isNull() && productKey.toInt() > 0) {
            const db::QueryResult p = h.conn().select(
                QStringLiteral("SELECT JAEPUMNAME, GUGAEK, JAEGUBUNK1_S, JAEPUMCODE FROM JAEPUM "
                               "WHERE JAEPUMCOUNT = ?"),
                {productKey});
            name = p.rows[0][0].toString();
            spec = p.rows[0][1].toString();
        }
        const QString top = h.conn()
                                .scalar(QStringLiteral("SELECT TOP_GOGAEKNAME FROM PANMAETOP "
                                                       "WHERE PANMAE_TOP_COUNT = ?"),
                                        {slip})
                                .toString();
        const QString code = h.conn()
                                 .scalar(QStringLiteral("SELECT SAUP_GOGAEKNAME FROM GOGAEK WHERE "
                                                        "GOGAEKCOUNT = ?"),
                                         {customer})
                                 .toString();
        const QVariant category =
            productKey.isNull() || productKey.toInt() <= 0
                ? QVariant()
                : h.conn().scalar(QStringLiteral("SELECT JAEGUBUNK1_S FROM JAEPUM WHERE "
                                                 "JAEPUMCOUNT = ?"),
                                  {productKey});
        const QVariant productCode =
            productKey.isNull() || productKey.toInt() <= 0
                ? QVariant()
                : h.conn().scalar(QStringLiteral("SELECT JAEPUMCODE FROM JAEPUM WHERE "
                                                 "JAEPUMCOUNT = ?"),
                                  {productKey});
        h.conn().execute(
            QStringLiteral(
                "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, JAEPUMCOUNT, "
                "S_JAEPUM_NAME, S_GUGAEK, SAEBU_GIBUN_NAME, SAE_GUBUN, PANMAEDATE, "
                "MAEIB_GIBUN_SURANG, MAECHUL_GIBUN_SURANG, MAECHUL_BANIB_SURANG, "
                "MAEIB_BANCHUL_SURANG, SURANG, PANMAEPAY, MAECHUL_GIBUN_PAY, MAEIB_GIBUN_PAY, "
                "MAECHUL_BANIB_PAY, S_TOP_GOGAEKNAME, S_TOP_SAUP_GOGAEKNAME, H_CODE, "
                "S_JAEPUMCODE, J_MAEIB_DANGA_SUN) "
                "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 10)"),
            {slip * 10, slip, productKey, name, spec, lineKind, kind, date, bought, sold, in, out,
             bought + sold + in + out, amount, sold > 0 ? amount : 0.0, bought > 0 ? amount : 0.0,
             in > 0 ? amount : 0.0, top, code, category, productCode});
    }

    ProductRun runOf(bool hide = true, const QString& name = {}, const QString& spec = {}) {
        ProductRun r;
        r.from = kFrom;
        r.to = kTo;
        r.hideStockKeeper = hide;
        r.name = name;
        r.spec = spec;
        r.guGaek5 = QStringLiteral("1");
        return r;
    }

    // key -> (opening stock, sold, bought)
    std::map<int, std::tuple<double, double, double>> byKey(const db::QueryResult& rows) {
        std::map<int, std::tuple<double, double, double>> out;
        for (size_t i = 0; i < rows.rows.size(); ++i)
            out[rows.value(i, QStringLiteral("JAEPUMCOUNT")).toInt()] = {
                rows.value(i, QStringLiteral("EJUN_JAEGO")).toDouble(),
                rows.value(i, QStringLiteral("MAECHUL_GIBUN_SURANG")).toDouble(),
                rows.value(i, QStringLiteral("MAEIB_GIBUN_SURANG")).toDouble()};
        return out;
    }
};

TEST_F(ProductTotals, TheRunMatchesProductsAndWalksBackTheStock) {
    struct Case {
        const char* what;
        ProductRun run;
        std::map<int, std::tuple<double, double, double>> expected;
    };
    ProductRun twoClearsSpec = runOf(true, u("볼트"), u("없는규격"));
    twoClearsSpec.guGaek5 = QStringLiteral("2");
    const Case cases[] = {
        // 10 - ((5 - 0) - (3 - 1)) = 7; the stock keeper and processing left out of the
        // totals, processing counted in the walk: 10 - ((5 + 2) - (3 - 1)) = 5.
        {"box ticked", runOf(true), {{1, {5, 2, 5}}, {6, {3 - (0 - 1), 1, 0}}}},
        // The stock keeper's 4 count in the totals and in the walk.
        {"box clear", runOf(false), {{1, {1, 2, 9}}, {6, {4, 1, 0}}}},
        {"one product by name", runOf(true, u("스패너")), {{6, {4, 1, 0}}}},
        {"name and spec", runOf(true, u("볼트"), u("100")), {{1, {5, 2, 5}}}},
        {"spec cleared under 2", twoClearsSpec, {{1, {5, 2, 5}}}},
        {"nothing of that name", runOf(true, u("없는제품")), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const db::QueryResult rows = productRows(h.conn(), c.run);
        EXPECT_EQ(byKey(rows), c.expected);
    }
    // Sorted by name and spec, and the footer sums the rows.
    const db::QueryResult rows = productRows(h.conn(), runOf(false));
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.value(0, QStringLiteral("JAEPUMNAME")).toString(), u("볼트"));
    const ProductFooter f = productFooter(rows);
    EXPECT_EQ(f.count, 2);
    EXPECT_EQ(f.sold, 3);
    EXPECT_EQ(f.returnedIn, 1);
    EXPECT_EQ(f.bought, 9);
    EXPECT_EQ(f.salesPay, 3900);
}

TEST_F(ProductTotals, AllProductsAddsTheRestDespiteALineWithoutKey) {
    ProductRun r = runOf(true);
    r.allProducts = true;
    const auto rows = byKey(productRows(h.conn(), r));
    // Products 4 and 7 have no lines; 2, 3 and 5 have lines in the period.
    EXPECT_EQ(rows.count(4), 1u);
    EXPECT_EQ(rows.count(7), 1u);
    EXPECT_EQ(std::get<0>(rows.at(7)), 2);
    EXPECT_EQ(rows.count(2), 0u);
    EXPECT_EQ(rows.count(3), 0u);
}

TEST_F(ProductTotals, ListsOfAProductRowAndThePeriodsLines) {
    TotalsFilter f{kFrom, kTo, 0, {}, {}};
    // Lines of product 1 under the kinds; per customer every kind.
    EXPECT_EQ(productLines(h.conn(), f, {1, {}, {}}, true).rows.size(), 3u);
    EXPECT_EQ(productLines(h.conn(), f, {1, {}, {}}, false).rows.size(), 4u);
    f.kindItem = 3;
    EXPECT_EQ(productLines(h.conn(), f, {1, {}, {}}, true).rows.size(), 1u);
    f.kindItem = 0;
    const db::QueryResult customers = productCustomers(h.conn(), f, {1, {}, {}}, true);
    EXPECT_EQ(customers.rows.size(), 2u);  // processing counts per customer too
    // A key of -1 takes name and spec.
    EXPECT_EQ(productLines(h.conn(), f, {-1, u("수리비"), QString()}, true).rows.size(), 1u);
    EXPECT_EQ(productLines(h.conn(), f, {-1, u("다른것"), QString()}, true).rows.size(), 0u);

    // Tab 2: one day under "판매/수금" lists only that day's sale lines.
    TotalsFilter day{QDate(2024, 4, 10), QDate(2024, 4, 10), 2, {}, {}};
    const db::QueryResult lines = productDetails(h.conn(), day, {});
    ASSERT_EQ(lines.rows.size(), 1u);
    EXPECT_EQ(lines.value(0, QStringLiteral("SAEBU_GIBUN_NAME")).toString(), u("매출"));
    // A return adds to its quantity, not to the sales amount.
    const DetailFooter foot = detailFooter(productDetails(h.conn(), f, {u("볼트"), u("100"), {}}));
    EXPECT_EQ(foot.lines.returnedIn, 1);
    EXPECT_EQ(foot.salesPay, 3000);
    EXPECT_EQ(foot.purchasePay, 5000 + 0);
    // A spec without a name narrows nothing; a customer name does.
    EXPECT_EQ(productDetails(h.conn(), f, {{}, u("100"), {}}).rows.size(),
              productDetails(h.conn(), f, {}).rows.size());
    EXPECT_EQ(productDetails(h.conn(), f, {{}, {}, u("마바상사")}).rows.size(), 3u);
}

TEST_F(ProductTotals, TheConditionsRun) {
    auto keys = [&](const ProductConditions& c) {
        std::set<int> out;
        const db::QueryResult r = conditionRows(h.conn(), c);
        for (size_t i = 0; i < r.rows.size(); ++i)
            out.insert(r.value(i, QStringLiteral("JAEPUMCOUNT")).toInt());
        return out;
    };
    ProductConditions c;
    c.from = kFrom;
    c.to = kTo;
    // No condition: every product with lines, stopped ones too, the stock
    // keeper's lines whatever the box; a line without a product not counted.
    EXPECT_EQ(keys(c), (std::set<int>{1, 2, 3, 5, 6}));
    c.category = u("잡화");
    EXPECT_EQ(keys(c), (std::set<int>{3, 5}));
    c.category.clear();
    c.codeFrom = QStringLiteral("P-002");
    EXPECT_TRUE(keys(c).empty());  // an empty upper bound selects nothing
    c.codeTo = QStringLiteral("P-002");
    EXPECT_EQ(keys(c), (std::set<int>{2}));
    c.codeTo = QStringLiteral("P-005");
    EXPECT_EQ(keys(c), (std::set<int>{2, 3, 5}));
    c.codeFrom.clear();
    c.codeTo.clear();
    c.customerFrom = QStringLiteral("B-200");
    EXPECT_TRUE(keys(c).empty());
    c.customerTo = QStringLiteral("C-300");  // bounds included
    EXPECT_EQ(keys(c), (std::set<int>{1, 2, 3, 5, 6}));
    c.customerTo = QStringLiteral("B-200");
    EXPECT_EQ(keys(c), (std::set<int>{1, 2, 3}));
    // Names come from the product; the walk counts every line since the start.
    c.customerFrom.clear();
    c.customerTo.clear();
    const db::QueryResult rows = conditionRows(h.conn(), c);
    for (size_t i = 0; i < rows.rows.size(); ++i)
        if (rows.value(i, QStringLiteral("JAEPUMCOUNT")).toInt() == 1) {
            EXPECT_EQ(rows.value(i, QStringLiteral("EJUN_JAEGO")).toDouble(), 10 - ((11 - 0) - (3 - 1)));
            EXPECT_EQ(rows.value(i, QStringLiteral("MAEIB_GIBUN_SURANG")).toDouble(), 11);
        }

    // Tab 2 on the lines' copies: category and customer range.
    c.category = u("공구");
    EXPECT_EQ(conditionDetails(h.conn(), c).rows.size(), 1u);
    c.category.clear();
    c.customerFrom = c.customerTo = QStringLiteral("C-300");
    EXPECT_EQ(conditionDetails(h.conn(), c).rows.size(), 3u);
}

}  // namespace
}  // namespace vimbo::test
