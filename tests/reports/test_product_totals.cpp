// Totals by product against a real database: the product run's match and
// opening stock, the stock-keeper box, the line kinds, the all-products
// list, the lists of a product row, the period's lines and the conditions run.
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "reports/product_world.h"

namespace vimbo::test {
namespace {

using ProductTotals = ProductWorld;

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
        {"name and size", runOf(true, u("볼트"), u("100")), {{1, {5, 2, 5}}}},
        {"size cleared under 2", twoClearsSpec, {{1, {5, 2, 5}}}},
        {"nothing of that name", runOf(true, u("없는제품")), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const db::QueryResult rows = productRows(h.conn(), c.run);
        EXPECT_EQ(byKey(rows), c.expected);
    }
    // Sorted by name and size, and the footer sums the rows.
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

// A product named alone: its lines under another name (renamed since) still
// walk its stock back, and do not make a row of their own.
TEST_F(ProductTotals, OneProductNamedWalksBackEveryLineOfItsKey) {
    line(6, 9, 6, QDate(2024, 4, 22), u("매입"), 2, 0, 0, 0, 400, {}, u("몽키"));
    h.conn().execute(QStringLiteral("UPDATE PANMAE SET S_JAEPUM_NAME = ? WHERE S_JAEPUM_NAME = ? "
                                    "AND MAEIB_GIBUN_SURANG = 2 AND JAEPUMCOUNT = 6"),
                     {u("몽키"), u("스패너")});
    // 3 - ((2 - 0) - (1 - 0)) = 2; the period's totals are the named lines'.
    EXPECT_EQ(byKey(productRows(h.conn(), runOf(true, u("스패너")))),
              (std::map<int, std::tuple<double, double, double>>{{6, {2, 1, 0}}}));
    EXPECT_EQ(byKey(productRows(h.conn(), runOf(true, u("스패너"), u("소")))),
              (std::map<int, std::tuple<double, double, double>>{{6, {2, 1, 0}}}));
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
    // A key of -1 takes name and size.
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
    // A size without a name narrows nothing; a customer name does.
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


// The customer range decides by the customers' business names whether their
// keys make a few runs or are scattered among others (read then by each
// slip's customer); a slip of a customer that no longer exists is never in.
TEST_F(ProductTotals, TheCustomerRangeWithScatteredAndMissingCustomers) {
    for (int i = 0; i < 80; ++i) {
        const int key = 100 + i;
        h.addCustomer(key, QStringLiteral("C%1").arg(key),
                      {{"SAUP_GOGAEKNAME", i % 2 ? QStringLiteral("Z-%1").arg(i)
                                                 : QStringLiteral("B-5%1").arg(i / 2, 2, 10, QLatin1Char('0'))}});
        line(7, key, 5, QDate(2024, 4, 8), u("매출"), 0, 1, 0, 0, 100);
    }
    h.addCustomer(200, QStringLiteral("C200"), {{"SAUP_GOGAEKNAME", QStringLiteral("B-600")}});
    h.addCustomer(202, QStringLiteral("C202"), {{"SAUP_GOGAEKNAME", QStringLiteral("B-601")}});
    for (int customer : {200, 201, 202}) line(7, customer, 5, QDate(2024, 4, 9), u("매출"), 0, 1, 0, 0, 100);

    struct Case {
        const char* what;
        const char *from, *to;
        double sold;
    };
    const Case cases[] = {
        {"every other customer, many runs", "B-200", "C-300", 42},
        {"twenty of them, one run each", "B-500", "B-519", 20},
        {"two customers around a missing one", "B-600", "B-601", 2},
        {"nobody", "X", "Y", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProductConditions pc;
        pc.from = kFrom;
        pc.to = kTo;
        pc.customerFrom = QString::fromLatin1(c.from);
        pc.customerTo = QString::fromLatin1(c.to);
        std::optional<std::pair<double, double>> drill;
        const db::QueryResult rows = conditionRows(h.conn(), pc);
        for (size_t i = 0; i < rows.rows.size(); ++i)
            if (rows.value(i, QStringLiteral("JAEPUMCOUNT")).toInt() == 7)
                drill = {rows.value(i, QStringLiteral("MAECHUL_GIBUN_SURANG")).toDouble(),
                         rows.value(i, QStringLiteral("EJUN_JAEGO")).toDouble()};
        if (c.sold == 0) {
            EXPECT_FALSE(drill);
            continue;
        }
        ASSERT_TRUE(drill);
        EXPECT_EQ(drill->first, c.sold);
        // Every line since the start walks the stock back: 2 - (0 - 83).
        EXPECT_EQ(drill->second, 85);
    }
}

// The stock at the start is today's stock less every line's movement since
// (the stock keeper's too unless it is hidden), whatever day the period
// starts on, with lines before, inside and after the period, also once a
// line of a past month is added or one after the period deleted; for every
// product's run and for a month's run of the products with lines.
TEST_F(ProductTotals, TheOpeningStockWalksBackEveryLineSinceAnyStart) {
    auto movedSince = [&](int key, const QDate& from, bool hideKeeper) {
        return h.conn()
            .scalar(QStringLiteral("SELECT COALESCE(SUM((COALESCE(MAEIB_GIBUN_SURANG, 0) - "
                                   "COALESCE(MAEIB_BANCHUL_SURANG, 0)) - (COALESCE("
                                   "MAECHUL_GIBUN_SURANG, 0) - COALESCE(MAECHUL_BANIB_SURANG, 0))), "
                                   "0) FROM PANMAE WHERE JAEPUMCOUNT = ? AND PANMAEDATE >= ? AND "
                                   "(? = 0 OR S_TOP_GOGAEKNAME <> ? OR S_TOP_GOGAEKNAME IS NULL)"),
                    {key, QDateTime(from, QTime(0, 0)), hideKeeper ? 1 : 0, kStockKeeper})
            .toDouble();
    };
    // Each row of keys: its stock at the start against the lines since. The
    // rows checked.
    auto checkRows = [&](const ProductRun& r, std::initializer_list<int> keys) {
        const db::QueryResult rows = productRows(h.conn(), r);
        int checked = 0;
        for (size_t i = 0; i < rows.rows.size(); ++i) {
            const int key = rows.value(i, QStringLiteral("JAEPUMCOUNT")).toInt();
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) continue;
            const double stock =
                h.conn()
                    .scalar(QStringLiteral("SELECT HEUNJAEGO FROM JAEPUM WHERE JAEPUMCOUNT = ?"),
                            {key})
                    .toDouble();
            EXPECT_DOUBLE_EQ(rows.value(i, QStringLiteral("EJUN_JAEGO")).toDouble(),
                             stock - movedSince(key, r.from, r.hideStockKeeper))
                << key;
            ++checked;
        }
        return checked;
    };
    auto check = [&] {
        for (const QDate& start : {QDate(2024, 3, 1), QDate(2024, 3, 20), QDate(2024, 3, 21),
                                   QDate(2024, 4, 11), QDate(2024, 4, 30), QDate(2024, 5, 4),
                                   QDate(2025, 1, 1)})
            for (bool hide : {true, false}) {
                SCOPED_TRACE(qPrintable(start.toString(Qt::ISODate) + (hide ? " hidden" : "")));
                ProductRun r = runOf(hide);
                r.from = start;
                r.to = start.addDays(9);
                r.allProducts = true;
                EXPECT_GE(checkRows(r, {1, 4, 6, 7}), 3);
            }
        // A month's run of the products with lines: their sums looked up one
        // by one among many products, or read with every product's; up to
        // the month's end (from the sums after it) or to a day before.
        for (const int products : {7, 100000}) {
            h.conn().execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = ? WHERE "
                                            "TABLE_NAME = 'JAEPUM'"),
                             {products});
            for (const QDate& start : {QDate(2024, 4, 1), QDate(2024, 4, 3), QDate(2024, 4, 11)})
                for (const QDate& end : {QDate(2024, 4, 30), QDate(2024, 4, 25)})
                    for (bool hide : {true, false}) {
                        SCOPED_TRACE(qPrintable(
                            QStringLiteral("%1 products, %2 to %3%4")
                                .arg(products)
                                .arg(start.toString(Qt::ISODate), end.toString(Qt::ISODate))
                                .arg(hide ? " hidden" : "")));
                        ProductRun r = runOf(hide);
                        r.from = start;
                        r.to = end;
                        EXPECT_EQ(checkRows(r, {1, 6, 7}), start.day() < 10 ? 3 : 2);
                    }
        }
    };
    // Product 7 changed before and after April, and in April only by an
    // amount: the sums have no April row of it to start from.
    line(7, 9, 6, QDate(2024, 3, 5), u("매입"), 6, 0, 0, 0, 600);
    line(7, 9, 5, QDate(2024, 4, 8), u("매출"), 0, 0, 0, 0, 100);
    line(7, 9, 5, QDate(2024, 5, 9), u("매출"), 0, 2, 0, 0, 200);
    check();
    line(1, kCustomer, 6, QDate(2024, 2, 10), u("매입"), 6, 0, 0, 0, 600);
    line(6, 0, 6, QDate(2024, 3, 25), u("매입"), 3, 0, 0, 0, 0, kStockKeeper);
    h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE JAEPUMCOUNT = 1 AND PANMAEDATE = ?"),
                     {QDate(2024, 5, 3)});
    check();
}

// The run sums the lines in memory; its groups must be the engine's GROUP BY
// of the same lines, in the engine's order: texts alike but for trailing
// blanks are one group, NULL and '' are not, a line without a key is a group
// of its own. Sums compare within 1e-9 relative: they are added in another order.
TEST_F(ProductTotals, LinesGroupAsTheEnginesGroupBy) {
    struct Line {
        QVariant key;
        const char *name, *size, *colour, *unit;
        double sold;
    };
    const QVariant none;
    const Line lines[] = {
        {7, "드릴", "대", nullptr, nullptr, 0.1},
        {7, "드릴 ", "대", nullptr, nullptr, 0.2},
        {7, "드릴", "대  ", nullptr, nullptr, 0.3},
        {7, "드릴", "대", "", nullptr, 1},
        {7, "드릴", "대", "", "", 2},
        {7, "드릴", "대", "적", nullptr, 4},
        {none, "드릴", "대", nullptr, nullptr, 8},
        {-1, "드릴", "대", nullptr, nullptr, 16},
        // A key whose lines differ only in trailing blanks: one group, with
        // the shortest text.
        {6, "드릴", "대  ", "청", nullptr, 0.25},
        {6, "드릴", "대", "청", nullptr, 0.5},
        // Another size: no row, but the stock walks back.
        {7, "드릴", "", nullptr, nullptr, 32},
        {7, "드릴", nullptr, nullptr, nullptr, 64},
    };
    auto text = [](const char* t) { return t ? QVariant(u(t)) : QVariant(); };
    for (const Line& l : lines) {
        line(l.key, 9, 5, QDate(2024, 4, 25), u("매출"), 0, l.sold, 0, 0, 100);
        h.conn().execute(QStringLiteral("UPDATE PANMAE SET S_JAEPUM_NAME = ?, S_GUGAEK = ?, "
                                        "S_COLOR = ?, S_DANWI = ? WHERE PANMAE_COUNT = ?"),
                         {text(l.name), text(l.size), text(l.colour), text(l.unit), next_ * 10});
    }

    const db::QueryResult rows = productRows(h.conn(), runOf(true, u("드릴")));
    const db::QueryResult engine = h.conn().select(
        QStringLiteral("SELECT JAEPUMCOUNT, S_JAEPUM_NAME, S_GUGAEK, S_COLOR, S_DANWI, "
                       "SUM(MAECHUL_GIBUN_SURANG) FROM PANMAE WHERE S_JAEPUM_NAME = ? AND "
                       "S_GUGAEK = ? AND PANMAEDATE >= ? AND PANMAEDATE < ? GROUP BY 1, 2, 3, 4, 5"),
        {u("드릴"), u("대"), kFrom, kTo.addDays(1)});
    // Every line since the start by key: (bought − returned out) − (sold − returned in).
    const db::QueryResult moved = h.conn().select(
        QStringLiteral("SELECT JAEPUMCOUNT, SUM((MAEIB_GIBUN_SURANG - MAEIB_BANCHUL_SURANG) - "
                       "(MAECHUL_GIBUN_SURANG - MAECHUL_BANIB_SURANG)) FROM PANMAE WHERE "
                       "PANMAEDATE >= ? AND (S_TOP_GOGAEKNAME <> ? OR S_TOP_GOGAEKNAME IS NULL) "
                       "GROUP BY 1"),
        {kFrom, kStockKeeper});
    auto movedOf = [&](const QVariant& key) {
        for (const db::Row& m : moved.rows)
            if (m[0].isNull() == key.isNull() && m[0].toInt() == key.toInt()) return m[1].toDouble();
        return 0.0;
    };
    auto near = [](double a, double b) {
        return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
    };
    auto trimmed = [](const QVariant& v) {
        if (v.isNull()) return QString(QStringLiteral("<NULL>"));
        QString t = v.toString();
        while (t.endsWith(QLatin1Char(' '))) t.chop(1);
        return t;
    };

    ASSERT_EQ(rows.rows.size(), 7u);
    ASSERT_EQ(rows.rows.size(), engine.rows.size());
    for (size_t i = 0; i < rows.rows.size(); ++i) {
        SCOPED_TRACE(i);
        const db::Row& mine = rows.rows[i];
        const db::Row& theirs = engine.rows[i];
        EXPECT_EQ(mine[0].isNull(), theirs[0].isNull());
        EXPECT_EQ(mine[0].toInt(), theirs[0].toInt());
        for (size_t t = 1; t <= 4; ++t) EXPECT_EQ(trimmed(mine[t]), trimmed(theirs[t])) << t;
        EXPECT_TRUE(near(rows.value(i, QStringLiteral("MAECHUL_GIBUN_SURANG")).toDouble(),
                         theirs[5].toDouble()));
        // Product 7 holds 2 today; each row walks back its own key's lines.
        EXPECT_TRUE(near(rows.value(i, QStringLiteral("EJUN_JAEGO")).toDouble(), 2 - movedOf(mine[0])));
    }
    // The lines differing in trailing blanks show the product's own texts and
    // sum to one row.
    const auto three = std::find_if(rows.rows.begin(), rows.rows.end(), [](const db::Row& r) {
        return r[0].toInt() == 7 && r[3].isNull() && r[4].isNull();
    });
    ASSERT_NE(three, rows.rows.end());
    EXPECT_EQ((*three)[1].toString(), u("드릴"));
    EXPECT_EQ((*three)[2].toString(), u("대"));
    EXPECT_NEAR((*three)[6].toDouble(), 0.6, 1e-12);
    const auto padded = std::find_if(rows.rows.begin(), rows.rows.end(),
                                     [](const db::Row& r) { return r[0].toInt() == 6; });
    ASSERT_NE(padded, rows.rows.end());
    EXPECT_EQ((*padded)[2].toString(), u("대"));
    EXPECT_NEAR((*padded)[6].toDouble(), 0.75, 1e-12);
}

// Namesakes: a row takes the stock of the first product of its name and size
// in the engine's order by name, size, colour, unit and key (NULL first; an
// empty size and none alike), whichever key its lines carry.
TEST_F(ProductTotals, NamesakesGiveTheStockOfTheEnginesFirst) {
    struct Namesake {
        int key;
        const char *spec, *colour, *unit;
        double stock;
    };
    struct Case {
        const char* name;
        std::vector<Namesake> products;
        int lineKey;
    };
    const Case cases[] = {
        {"렌치가", {{63, nullptr, "청", nullptr, 11}, {61, "", nullptr, nullptr, 12},
                    {62, "", "", nullptr, 13}}, 62},
        {"렌치나", {{71, "", "청", nullptr, 21}, {72, "", nullptr, "개", 22},
                    {73, "", "", nullptr, 23}}, 71},
        {"렌치다", {{83, "", "", "", 31}, {81, "", "", "", 32}}, 83},
        {"렌치라", {{91, "", "", "박스", 41}, {92, "", "", "개", 42}, {93, "", "", nullptr, 43}}, 91},
    };
    auto text = [](const char* t) { return t ? QVariant(u(t)) : QVariant(); };
    for (const Case& c : cases) {
        for (const Namesake& n : c.products) {
            product(n.key, u(c.name), {}, true, n.stock, u("공구"), QString::number(n.key));
            h.conn().execute(QStringLiteral("UPDATE JAEPUM SET GUGAEK = ?, COLOR = ?, DANWI = ? "
                                            "WHERE JAEPUMCOUNT = ?"),
                             {text(n.spec), text(n.colour), text(n.unit), n.key});
        }
        line(c.lineKey, 9, 5, QDate(2024, 4, 25), u("매출"), 0, 1, 0, 0, 100);
        h.conn().execute(QStringLiteral("UPDATE PANMAE SET S_GUGAEK = '', S_COLOR = NULL, "
                                        "S_DANWI = NULL WHERE PANMAE_COUNT = ?"),
                         {next_ * 10});
    }
    // A product without a name, and lines of its key without one (NULL, '').
    product(99, u("렌치마"), {}, true, 51, u("공구"), QStringLiteral("99"));
    h.conn().execute(QStringLiteral("UPDATE JAEPUM SET JAEPUMNAME = NULL WHERE JAEPUMCOUNT = 99"));
    for (const char* unnamed : {"NULL", "''"}) {
        line(99, 9, 5, QDate(2024, 4, 26), u("매출"), 0, 1, 0, 0, 100);
        h.conn().execute(QStringLiteral("UPDATE PANMAE SET S_JAEPUM_NAME = %1, S_GUGAEK = NULL "
                                        "WHERE PANMAE_COUNT = ?")
                             .arg(QLatin1String(unnamed)),
                         {next_ * 10});
    }
    // A month's run looks the lines' names up; a longer one lists the products.
    for (const QDate& to : {kTo, kTo.addMonths(1)}) {
        SCOPED_TRACE(to.toString(Qt::ISODate).toStdString());
        ProductRun run = runOf(true);
        run.to = to;
        const db::QueryResult result = productRows(h.conn(), run);
        const auto rows = byKey(result);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const double first =
                h.conn()
                    .scalar(QStringLiteral("SELECT FIRST 1 HEUNJAEGO FROM JAEPUM WHERE JAEPUMNAME = "
                                           "? ORDER BY JAEPUMNAME, GUGAEK, COLOR, DANWI, JAEPUMCOUNT"),
                            {u(c.name)})
                    .toDouble();
            ASSERT_EQ(rows.count(c.lineKey), 1u);
            // One sold in the period, nothing after it.
            EXPECT_EQ(std::get<0>(rows.at(c.lineKey)), first + 1);
        }
        // The unnamed lines make two rows (NULL and '' apart), each with the
        // product's stock before the two sold.
        const auto unnamedRows = std::count_if(result.rows.begin(), result.rows.end(),
                                               [](const db::Row& r) { return r[0].toInt() == 99; });
        EXPECT_EQ(unnamedRows, 2);
        ASSERT_EQ(rows.count(99), 1u);
        EXPECT_EQ(std::get<0>(rows.at(99)), 51 + 2);
    }
}

}  // namespace
}  // namespace vimbo::test
