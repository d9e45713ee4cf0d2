// Totals by customer against a real database: the group rows under every
// filter against sums taken by hand from the headers, the slip list's one
// rule, the line list's name copy, the carried-over balance in whole won, the
// money split, and the ledger print over exactly the listed slips.
#include <cmath>

#include "core/db/codec.h"
#include "support/duewalks.h"
#include "reports/customer_world.h"

namespace vimbo::test {
namespace {

namespace lg = ledgers::ledger;

QString u(const char* s) { return QString::fromUtf8(s); }
bool set(const QVariant& v) { return v.isValid() && !v.isNull(); }

TEST_F(CustomerTotals, GroupRowsUnderEveryFilterEqualHandSums) {
    struct Case {
        const char* what;
        int kind;
        QString category, warehouse, name;
    };
    const Case cases[] = {
        {"all", 0, kAllEntries, kAllEntries, {}},
        {"sales", 1, kAllEntries, kAllEntries, {}},
        {"sales and collections", 2, kAllEntries, kAllEntries, {}},
        {"purchases", 3, kAllEntries, kAllEntries, {}},
        {"purchases and payments", 4, kAllEntries, kAllEntries, {}},
        {"collections only", 5, kAllEntries, kAllEntries, {}},
        {"payments only", 6, kAllEntries, kAllEntries, {}},
        {"money", 7, kAllEntries, kAllEntries, {}},
        {"category", 0, u("특판"), kAllEntries, {}},
        {"warehouse 2", 0, kAllEntries, u("2번 창고"), {}},
        {"by name", 0, kAllEntries, kAllEntries, u("다라상회")},
        {"renamed, new name", 0, kAllEntries, kAllEntries, u("새이름")},
        {"renamed, old name", 0, kAllEntries, kAllEntries, u("옛이름")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TotalsFilter f = filter(c.kind, c.category, c.warehouse);
        const db::QueryResult rows = customerRows(h.conn(), f, c.name);
        std::map<int, Hand> expected = handSums(f, c.name);
        std::set<int> listed;
        QString previous;
        for (size_t i = 0; i < rows.rows.size(); ++i) {
            auto v = [&](const char* col) { return rows.value(i, QLatin1String(col)); };
            const int key = v("GOGAEKCOUNT").toInt();
            listed.insert(key);
            const Hand e = expected[key];
            EXPECT_DOUBLE_EQ(v("TOP_PANMAE_PAY").toDouble(), e.sales) << key;
            EXPECT_DOUBLE_EQ(v("IBGUM_PAY1").toDouble(), e.collected) << key;
            EXPECT_DOUBLE_EQ(v("DCPAY_1").toDouble(), e.dc1) << key;
            EXPECT_DOUBLE_EQ(v("TOP_MAEIB_PAY").toDouble(), e.purchases) << key;
            EXPECT_DOUBLE_EQ(v("MAEIB_MISU_PAY").toDouble(), e.paid) << key;
            EXPECT_DOUBLE_EQ(v("PM_GONG").toDouble(), e.pmGong) << key;
            EXPECT_DOUBLE_EQ(v("JIB_TOP_GIGAN_MISU_JIB").toDouble(),
                             (e.sales - e.collected - e.dc1) - (e.purchases - e.paid - e.dc2));
            EXPECT_EQ(v("JIB_TOP_TOTAL_JIB"), v("TOTALMISUPAY"));
            // By name in the engine's byte order.
            const QString n = v("GOGAEKNAME").toString();
            EXPECT_LE(codec::toCp949(previous), codec::toCp949(n));
            previous = n;
        }
        std::set<int> want;
        for (const auto& [k, s] : expected) want.insert(k);
        EXPECT_EQ(listed, want);
    }
}

// The window's rows of every customer, matched and ordered in memory, are
// the engine's join row for row: the same columns, figures and order, names
// that sort only by their bytes, blanks, an empty and a missing name, and
// sums of a customer that is gone; the carry-over as carriedOver gives it.
TEST_F(CustomerTotals, EveryCustomersRowsAreTheEnginesJoin) {
    db::Connection& c = h.conn();
    const struct {
        int key;
        QVariant name;
    } more[] = {{20, u("똠방각하")}, {21, u("가나상사")}, {22, u("가나상사 ")},
                {23, u("")},         {24, QVariant()},    {25, u("ABC상사")},
                {26, u("abc상사")},  {27, u("햏상사")},   {28, u("가나상")}};
    for (const auto& m : more) {
        h.addCustomer(m.key, u("임시"));
        c.execute(QStringLiteral("UPDATE GOGAEK SET GOGAEKNAME = ?, GICHO_TOP_PAY = ? WHERE "
                                 "GOGAEKCOUNT = ?"),
                  {m.name, 1000.25 * m.key, m.key});
        hand(2000 + m.key, m.key, 5 + m.key % 2, at(3 + m.key % 20),
             {{"TOP_PANMAE_PAY", 1.1 * m.key},
              {"TOP_MAEIB_PAY", 0.7 * m.key},
              {"IBGUM_PAY1", 0.3 * m.key},
              {"DCPAY_1", 0.01 * m.key},
              {"GITAPAY4", 0.5},
              {"PM_VAT", 0.1 * m.key}});
    }
    // Sums of a customer deleted since: in no row.
    hand(2099, 99, 5, at(4), {{"TOP_PANMAE_PAY", 99.0}});
    // Both read what is stored: every walk written first.
    test::writeEveryDueWalk(c);
    for (const TotalsFilter& f : {filter(), filter(1), filter(5), filter(0, u("특판")),
                                  filter(0, kAllEntries, u("2번 창고"))}) {
        SCOPED_TRACE(f.kindItem);
        CarriedOver carried;
        const db::QueryResult mine = inSnapshot(
            c, [&](db::Transaction& tr) { return customerRows(c, f, {}, &tr, &carried); });
        const db::QueryResult engine = customerRows(c, f, {});
        ASSERT_EQ(mine.columns.size(), engine.columns.size());
        for (size_t i = 0; i < mine.columns.size(); ++i) {
            EXPECT_EQ(mine.columns[i].name, engine.columns[i].name) << i;
            EXPECT_EQ(mine.columns[i].type, engine.columns[i].type) << i;
            EXPECT_EQ(mine.columns[i].scale, engine.columns[i].scale) << i;
        }
        ASSERT_EQ(mine.rows.size(), engine.rows.size());
        for (size_t r = 0; r < mine.rows.size(); ++r)
            for (size_t i = 0; i < mine.columns.size(); ++i)
                EXPECT_EQ(mine.rows[r][i], engine.rows[r][i])
                    << "row " << r << " " << mine.columns[i].name.toStdString();
        const CarriedOver expected = carriedOver(c, f.from);
        EXPECT_EQ(carried.slips, expected.slips);
        EXPECT_EQ(carried.opening, expected.opening);
    }
}

TEST_F(CustomerTotals, RowsAndSlipListsOfTheEdgeCases) {
    const TotalsFilter all = filter();
    const db::QueryResult rows = customerRows(h.conn(), all, {});
    std::set<int> keys;
    for (size_t i = 0; i < rows.rows.size(); ++i)
        keys.insert(rows.value(i, QStringLiteral("GOGAEKCOUNT")).toInt());
    // The stock-keeping customer stays in; one with only an unfinished slip is
    // listed with nothing, and its slip list is empty.
    EXPECT_TRUE(keys.count(0));
    ASSERT_TRUE(keys.count(10));
    for (size_t i = 0; i < rows.rows.size(); ++i)
        if (rows.value(i, QStringLiteral("GOGAEKCOUNT")).toInt() == 10) {
            EXPECT_EQ(rows.value(i, QStringLiteral("TOP_PANMAE_PAY")).toDouble(), 0);
        }
    EXPECT_TRUE(slipKeys(all, {}, 10).empty());

    // The slips of customer 8: the nameless one is listed, the unfinished one,
    // the memo, the day before and warehouse 11 are not; the last minute is.
    EXPECT_EQ(slipKeys(all, {}, 8), (std::set<int>{801, 802, 803, 804, 805, 806}));
    // A chosen warehouse lists its slips; "수금 보기" only collections.
    EXPECT_EQ(slipKeys(filter(0, kAllEntries, u("2번 창고")), {}, 8), (std::set<int>{803}));
    EXPECT_EQ(slipKeys(filter(5), {}, 8), (std::set<int>{802}));
    EXPECT_EQ(slipKeys(filter(0, u("특판")), {}, 8), (std::set<int>{803}));
    // The name restricts by the customer's current name.
    EXPECT_TRUE(slipKeys(all, u("옛이름"), 9).empty());
    EXPECT_EQ(slipKeys(all, u("새이름"), 9), (std::set<int>{901}));
    // Ordered by date, then key.
    const db::QueryResult s = customerSlips(h.conn(), all, {}, kCustomer);
    for (size_t i = 1; i < s.rows.size(); ++i) {
        const auto a = s.value(i - 1, QStringLiteral("PANMAEDATE")).toDateTime();
        const auto b = s.value(i, QStringLiteral("PANMAEDATE")).toDateTime();
        EXPECT_TRUE(a < b ||
                    (a == b && s.value(i - 1, QStringLiteral("PANMAE_TOP_COUNT")).toInt() <
                                   s.value(i, QStringLiteral("PANMAE_TOP_COUNT")).toInt()));
    }
}

TEST_F(CustomerTotals, LineListMatchesTheNameOnTheSlip) {
    auto names = [&](const QString& name, int kind = 0) {
        std::set<QString> out;
        const db::QueryResult r = customerLines(h.conn(), filter(kind), name);
        for (size_t i = 0; i < r.rows.size(); ++i)
            out.insert(r.value(i, QStringLiteral("S_JAEPUM_NAME")).toString());
        return std::pair{out, r.rows.size()};
    };
    EXPECT_EQ(names(u("옛이름")).first, (std::set<QString>{u("사과")}));
    EXPECT_EQ(names(u("새이름")).second, 0u);
    // Customer 7's April lines: the sale with its return and the purchase.
    EXPECT_EQ(names(u("가나상사")).second, 4u);
    EXPECT_EQ(names(u("가나상사"), 3).second, 2u);  // purchases only
    EXPECT_EQ(names(u("가나상사"), 5).second, 0u);  // collections have no lines
}

TEST_F(CustomerTotals, ProductQuantitiesOfTheCurrentCustomer) {
    // Customer 8: one product sold at two prices and returned once (slip 801),
    // bought (804), and sold on the special slip of warehouse 2 (803).
    auto line = [&](int key, int slip, double price, double sold, double in, double bought) {
        h.conn().execute(
            QStringLiteral(
                "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, SAE_GO_COUNT, "
                "JAEPUMCOUNT, S_JAEPUM_NAME, S_GUGAEK, DANGA, MAECHUL_GIBUN_SURANG, "
                "MAECHUL_BANIB_SURANG, MAEIB_GIBUN_SURANG, MAECHUL_GIBUN_PAY, "
                "MAECHUL_BANIB_PAY, MAEIB_GIBUN_PAY) VALUES (?, ?, 1, 8, 50, ?, 'L', ?, ?, ?, ?, "
                "?, ?, ?)"),
            {key, slip, u("배"), price, sold, in, bought, sold * price, -in * price,
             bought * price});
    };
    line(80101, 801, 100, 2, 0, 0);
    line(80102, 801, 120, 1, 0, 0);
    line(80103, 801, 100, 0, 1, 0);
    line(80401, 804, 90, 0, 0, 5);
    line(80301, 803, 100, 4, 0, 0);
    struct Case {
        const char* what;
        TotalsFilter f;
        QString name;
        size_t perProduct, perPrice;
        double sold, returnedIn, bought;
    };
    TotalsFilter wh1 = filter(0);
    wh1.warehouse = u("기본창고");
    const Case cases[] = {
        // The return counts as returned and leaves the sold quantity.
        {"all kinds", filter(0), {}, 1, 3, 7, 1, 5},
        {"purchases", filter(3), {}, 1, 1, 0, 0, 5},
        {"collections", filter(5), {}, 0, 0, 0, 0, 0},
        {"warehouse 1", wh1, {}, 1, 3, 3, 1, 5},
        {"another name", filter(0), u("가나상사"), 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const db::QueryResult one =
            productQuantities(h.conn(), c.f, c.name, 8, QuantityList::PerProduct);
        EXPECT_EQ(one.rows.size(), c.perProduct);
        EXPECT_EQ(productQuantities(h.conn(), c.f, c.name, 8, QuantityList::PerPrice).rows.size(),
                  c.perPrice);
        const db::QueryResult t = productQuantities(h.conn(), c.f, c.name, 8, QuantityList::Totals);
        const double sold =
            t.rows.empty() ? 0 : t.value(0, QStringLiteral("MAECHUL_GIBUN_SURANG")).toDouble();
        EXPECT_DOUBLE_EQ(sold, c.sold);
        if (!t.rows.empty()) {
            EXPECT_DOUBLE_EQ(t.value(0, QStringLiteral("MAECHUL_BANIB_SURANG")).toDouble(),
                             c.returnedIn);
            EXPECT_DOUBLE_EQ(t.value(0, QStringLiteral("MAEIB_GIBUN_SURANG")).toDouble(), c.bought);
        }
    }
    // The customer's name as it is now counts for the totals, the slips' copy for the lists.
    EXPECT_EQ(productQuantities(h.conn(), filter(0), u("다라상회"), 8, QuantityList::Totals)
                  .value(0, QStringLiteral("TJAEPUMCOUNT"))
                  .toInt(),
              5);
    // Customer 7's own lines, saved through the line save, carry its key.
    EXPECT_FALSE(
        productQuantities(h.conn(), filter(0), u("가나상사"), kCustomer, QuantityList::PerProduct)
            .rows.empty());
}

TEST_F(CustomerTotals, ReceivablesListEveryDebtorWithItsBalances) {
    // A: a sale before the period only; B: a sale and its collection before;
    // C: a quotation in the period and a sale after it; D: a sale before and a
    // sale and a collection in it.
    const std::tuple<int, const char*, const char*, const char*, const char*> people[] = {
        {21, "가가상회", "도매", "김영업", "서울"},
        {22, "나나상회", "소매", "김영업", "서울"},
        {23, "다다상회", "도매", "이영업", "부산"},
        {24, "라라상회", "도매", "김영업", "부산"}};
    for (const auto& [key, name, category, person, region] : people) {
        h.addCustomer(key, u(name));
        h.conn().execute(QStringLiteral("UPDATE GOGAEK SET GOGUBUN_S = ?, DAMDANGNAME_S = ?, "
                                        "GO_JIYEG_S = ? WHERE GOGAEKCOUNT = ?"),
                         {u(category), u(person), u(region), key});
    }
    const QDateTime before(QDate(2024, 3, 10), QTime(9, 0)), after(QDate(2024, 5, 10), QTime(9, 0));
    // MISUPAY is what a slip adds to the receivable.
    hand(2101, 21, 5, before, {{"TOP_PANMAE_PAY", 1000.0}, {"MISUPAY", 1000.0}});
    hand(2201, 22, 5, before, {{"TOP_PANMAE_PAY", 500.0}, {"MISUPAY", 500.0}});
    hand(2202, 22, 3, before.addDays(1), {{"IBGUM_PAY1", 500.0}, {"MISUPAY", -500.0}});
    hand(2301, 23, 9, at(3), {{"TOP_PANMAE_PAY", 900.0}});
    hand(2302, 23, 5, after, {{"TOP_PANMAE_PAY", 700.0}, {"MISUPAY", 700.0}});
    hand(2401, 24, 5, before, {{"TOP_PANMAE_PAY", 1000.0}, {"MISUPAY", 1000.0}});
    hand(2402, 24, 5, at(4), {{"TOP_PANMAE_PAY", 400.0}, {"MISUPAY", 400.0}});
    hand(2403, 24, 3, at(5), {{"IBGUM_PAY1", 100.0}, {"MISUPAY", -100.0}});
    for (int c : {21, 22, 23, 24}) money::recomputeCustomerBalance(h.conn(), c);

    // key -> (carried, sales, period net, end, total)
    using Figures = std::tuple<double, double, double, double, double>;
    auto listed = [&](const ReceivablesChoice& c, const QString& name = {}) {
        const db::QueryResult r = receivables(h.conn(), filter(), name, c);
        std::map<int, Figures> out;
        std::vector<int> order;
        for (size_t i = 0; i < r.rows.size(); ++i) {
            const int key = r.value(i, QStringLiteral("GOGAEKCOUNT")).toInt();
            if (key < 21 || key > 24) continue;
            order.push_back(key);
            out[key] = {r.value(i, QStringLiteral("EJUN_MISU_PAY")).toDouble(),
                        r.value(i, QStringLiteral("TOP_PANMAE_PAY")).toDouble(),
                        r.value(i, QStringLiteral("JIB_TOP_GIGAN_MISU_JIB")).toDouble(),
                        r.value(i, QStringLiteral("JIB_TOP_GIGAN_SIL_MISU_JIB")).toDouble(),
                        r.value(i, QStringLiteral("TOTALMISUPAY")).toDouble()};
        }
        return std::pair{out, order};
    };
    const auto [rows, byName] = listed({});
    EXPECT_EQ(rows, (std::map<int, Figures>{{21, {1000, 0, 0, 1000, 1000}},
                                            {23, {0, 0, 0, 0, 700}},
                                            {24, {1000, 400, 300, 1300, 1300}}}));
    EXPECT_EQ(byName, (std::vector<int>{21, 23, 24}));
    ReceivablesChoice zero;
    zero.includeZero = true;
    EXPECT_EQ(listed(zero).first.at(22), Figures(0, 0, 0, 0, 0));

    // The three lists together, each sort, and the customer field.
    ReceivablesChoice narrow;
    narrow.category = u("도매");
    narrow.salesperson = u("김영업");
    narrow.region = u("부산");
    EXPECT_EQ(listed(narrow).second, std::vector<int>{24});
    narrow.region = u("전체보기");
    EXPECT_EQ(listed(narrow).second, (std::vector<int>{21, 24}));
    ReceivablesChoice byTotal;
    byTotal.sort = ReceivablesChoice::Sort::Total;
    EXPECT_EQ(listed(byTotal).second, (std::vector<int>{23, 21, 24}));
    byTotal.sort = ReceivablesChoice::Sort::Sales;
    EXPECT_EQ(listed(byTotal).second.back(), 24);
    EXPECT_EQ(listed({}, u("라라상회")).second, std::vector<int>{24});
    EXPECT_EQ(receivables(h.conn(), filter(), u("라라상회"), {}).rows.size(), 1u);

    // The totals are the rows' sums.
    const db::QueryResult all = receivables(h.conn(), filter(), {}, {});
    const ReceivablesTotals t = receivablesTotals(all);
    EXPECT_EQ(t.count, int(all.rows.size()));
    double end = 0;
    for (size_t i = 0; i < all.rows.size(); ++i)
        end += all.value(i, QStringLiteral("JIB_TOP_GIGAN_SIL_MISU_JIB")).toDouble();
    EXPECT_DOUBLE_EQ(t.sums.value(QStringLiteral("JIB_TOP_GIGAN_SIL_MISU_JIB")), end);
}

TEST_F(CustomerTotals, CarriedOverInWholeWonHalvesToEven) {
    const std::pair<double, double> cases[] = {{1000.5, 1000}, {1001.5, 1002}, {-2.5, -2}};
    for (const auto& [slips, whole] : cases)
        EXPECT_EQ(carriedOverWholeWon({slips, 7.0}), whole + 7.0) << slips;
    // Nothing before the start and no opening receivables: "0 ".
    const CarriedOver none = carriedOver(h.conn(), QDate(2000, 1, 1));
    EXPECT_EQ(carriedOverWholeWon(none) - none.opening, 0.0);
}

TEST_F(CustomerTotals, MoneySplitDropsZeroRowsAndKeepsPaymentsWhole) {
    const db::QueryResult sales = moneySplit(h.conn(), filter(3), {}, MoneySide::Sales);
    const db::QueryResult buys = moneySplit(h.conn(), filter(1), {}, MoneySide::Purchases);
    auto row = [](const db::QueryResult& r, int key) -> std::optional<size_t> {
        for (size_t i = 0; i < r.rows.size(); ++i)
            if (r.value(i, QStringLiteral("GOGAEKCOUNT")).toInt() == key) return i;
        return std::nullopt;
    };
    // The kind list does not act; customer 8's sales side.
    const auto s8 = row(sales, 8);
    ASSERT_TRUE(s8);
    EXPECT_EQ(sales.value(*s8, QStringLiteral("TOP_PANMAE_PAY")).toDouble(),
              1000 + 500 + 40 + 8000);
    EXPECT_EQ(sales.value(*s8, QStringLiteral("IBGUM_PAY1")).toDouble(), 300);
    EXPECT_EQ(sales.value(*s8, QStringLiteral("DCPAY_1")).toDouble(), 50);
    EXPECT_EQ(sales.value(*s8, QStringLiteral("NMONEY")).toDouble(), 300);
    EXPECT_EQ(sales.value(*s8, QStringLiteral("NCACHE")).toDouble(), 500);
    // "지불액" is the amount paid; a purchase discount does not reduce it.
    const auto b8 = row(buys, 8);
    ASSERT_TRUE(b8);
    EXPECT_EQ(buys.value(*b8, QStringLiteral("MAEIB_MISU_PAY")).toDouble(), 200);
    EXPECT_EQ(buys.value(*b8, QStringLiteral("DCPAY_2")).toDouble(), 20);
    EXPECT_EQ(buys.value(*b8, QStringLiteral("DCPAY_1")).toDouble(), 0);
    // Zero rows are dropped: the unfinished-only customer and the stock keeper.
    EXPECT_FALSE(row(sales, 10));
    EXPECT_FALSE(row(buys, 0));
    // Purchases by key, sales by name.
    for (size_t i = 1; i < buys.rows.size(); ++i)
        EXPECT_LT(buys.value(i - 1, QStringLiteral("GOGAEKCOUNT")).toInt(),
                  buys.value(i, QStringLiteral("GOGAEKCOUNT")).toInt());
    const MoneySplitTotals t = moneySplitTotals(buys);
    EXPECT_EQ(t.count, int(buys.rows.size()));
    double paid = 0;
    for (size_t i = 0; i < buys.rows.size(); ++i)
        paid += buys.value(i, QStringLiteral("MAEIB_MISU_PAY")).toDouble();
    EXPECT_EQ(t.paid, paid);
}

// The ledger print lists exactly the slip list's slips under each filter.
TEST_F(CustomerTotals, LedgerListsTheSlipListsSlips) {
    struct Case {
        const char* what;
        TotalsFilter f;
    };
    const Case cases[] = {{"all", filter()},
                          {"sales", filter(1)},
                          {"money", filter(7)},
                          {"category", filter(0, u("일반"))},
                          {"warehouse", filter(0, kAllEntries, u("2번 창고"))}};
    for (int customer : {kCustomer, 8}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(customer));
            const lg::LedgerRun r = customerLedger(h.conn(), c.f, {}, customer, lg::SaeRo);
            std::set<int> inLedger;
            for (const db::Row& row : r.rows)
                if (set(row[lg::S_Count])) inLedger.insert(row[lg::S_Count].toInt());
            EXPECT_EQ(inLedger, slipKeys(c.f, {}, customer));
        }
    }
}

// Unfiltered, the carry-over and the balances are the statement window's.
TEST_F(CustomerTotals, LedgerAgreesWithTheStatementWindow) {
    const lg::LedgerRun mine = customerLedger(h.conn(), filter(), {}, kCustomer, lg::SaeRo);
    lg::LedgerRequest rq;
    rq.customerKey = kCustomer;
    rq.from = kFrom;
    rq.to = kTo;
    const lg::LedgerRun theirs = lg::buildLedger(h.conn(), rq);
    ASSERT_TRUE(mine.carriedOver);
    ASSERT_TRUE(theirs.carriedOver);
    EXPECT_EQ(mine.rows.front()[lg::Top_Nu_Pay].toDouble(),
              theirs.rows.front()[lg::Top_Nu_Pay].toDouble());
    std::map<int, double> a, b;
    for (const db::Row& r : mine.rows)
        if (set(r[lg::S_Count]) && set(r[lg::Top_Nu_Pay]))
            a[r[lg::S_Count].toInt()] = r[lg::Top_Nu_Pay].toDouble();
    for (const db::Row& r : theirs.rows)
        if (set(r[lg::S_Count]) && set(r[lg::Top_Nu_Pay]))
            b[r[lg::S_Count].toInt()] = std::trunc(r[lg::Top_Nu_Pay].toDouble());
    EXPECT_EQ(a, b);
    EXPECT_EQ(mine.totals.total, theirs.totals.total);
    EXPECT_EQ(mine.totals.quantity, theirs.totals.quantity);
}

}  // namespace
}  // namespace vimbo::test

namespace vimbo::test {
namespace {

// The print's rows from hand-set slips of one customer (balances as stored).
TEST_F(CustomerTotals, LedgerPrintRows) {
    h.addCustomer(11, u("원장시험"));
    const QString longName = QString(13, QChar(0xAC00)) + QLatin1Char('a');  // 27 bytes
    hand(1101, 11, 5, at(3),
         {{"TOPGITAN3", 0.0},
          {"T28N1", 12345.9},
          {"TOPGITAN2", 1000.6},
          {"TOPGITAN1", 100.4},
          {"PANMAEPAY", 1101.7},
          {"DCPAY", 5.0}});
    hand(1102, 11, 6, at(3),
         {{"TOPGITAN3", 12345.9},
          {"T28N1", -0.5},
          {"TOPGITAN2", 500.0},
          {"TOPGITAN1", 50.0},
          {"PANMAEPAY", 550.0},
          {"MAEIB_MISU_PAY", 0.0}});
    hand(1103, 11, 3, at(4),
         {{"TOPGITAN3", -0.5}, {"T28N1", -1030.0}, {"IBGUM_PAY1", 1000.0}, {"DCPAY", 30.0}});
    hand(1104, 11, 4, at(5),
         {{"TOPGITAN3", -1030.0}, {"T28N1", -830.0}, {"MAEIB_MISU_PAY", 200.0}, {"DCPAY", 10.0}});
    auto line = [&](int key, int slip, const QString& name, const QString& spec, double pay) {
        h.conn().execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                                        "PANMAE_NO, S_JAEPUM_NAME, S_GUGAEK, SURANG, DANGA, "
                                        "PANMAEPAY) VALUES (?, ?, ?, ?, ?, 1, ?, ?)"),
                         {key, slip, 100 - key % 100, name, spec, pay, pay});
    };
    line(110103, 1101, u("배"), u("아주긴규격입니다아주긴규격"), 801.0);
    line(110101, 1101, u("사과"), u("."), 100.5);
    line(110102, 1101, longName, u("규격"), 200.25);
    line(110201, 1102, u("상자"), u("대"), 550.0);
    // The hand-set balances stand as a walk left them, so the walk before the
    // ledger shows them goes on from them and rewrites none.
    h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET TOP_WALK_BAL = T28N1"));
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET TOP_WALK_DUE = NULL WHERE TOP_WALK_DUE IS NOT NULL"));
    h.conn().execute(QStringLiteral("DELETE FROM TOP_WALK_LEFT"));
    h.conn().execute(QStringLiteral("UPDATE GOGAEK SET GG_WALK_KIND = 1"));

    const lg::LedgerRun r = customerLedger(h.conn(), filter(), {}, 11, lg::SaeRo);
    ASSERT_EQ(r.rows.size(), 6u);
    auto at = [&](size_t i, int c) { return r.rows[i][size_t(c)]; };
    // No carry-over row at a previous balance of 0.
    EXPECT_FALSE(r.carriedOver);
    // Three lines by line key; only the last carries the slip's figures.
    EXPECT_EQ(at(0, lg::S_Count_1).toInt(), 110101);
    EXPECT_EQ(at(0, lg::Sae_JaePum).toString(), u("사과"));
    EXPECT_EQ(at(1, lg::Sae_JaePum).toString(), longName + QLatin1Char(' '));
    EXPECT_LE(codec::byteLength(at(2, lg::Sae_JaePum).toString()), 30);
    EXPECT_EQ(at(0, lg::Hap).toDouble(), 100.5);
    EXPECT_EQ(at(1, lg::Hap).toDouble(), 200.25);
    EXPECT_FALSE(set(at(0, lg::Top_Gong)));
    EXPECT_FALSE(set(at(1, lg::Top_Nu_Pay)));
    EXPECT_EQ(at(2, lg::Top_Gong).toDouble(), 1000.6);
    EXPECT_EQ(at(2, lg::Gong_PAY).toDouble(), 1000);
    EXPECT_EQ(at(2, lg::VAT_PAY).toDouble(), 0);
    EXPECT_EQ(at(2, lg::Top_Vat).toDouble(), 100);
    EXPECT_EQ(at(2, lg::Top_Hap).toDouble(), 1101);
    EXPECT_EQ(at(2, lg::Top_Nu_Pay).toDouble(), 12345);  // 12,345.9
    EXPECT_EQ(at(2, lg::Top_JUPU_GUBUN).toDouble(), 1);
    EXPECT_EQ(at(2, lg::Top_DC_PAY).toDouble(), 5);
    // The purchase on the same day follows by key, negative; -0.5 gives 0.
    EXPECT_EQ(at(3, lg::S_Count).toInt(), 1102);
    EXPECT_EQ(at(3, lg::TOP_GuBun).toString(), u("매입"));
    EXPECT_EQ(at(3, lg::Hap).toDouble(), -550);
    EXPECT_EQ(at(3, lg::Top_Gong).toDouble(), -500);
    EXPECT_EQ(at(3, lg::Top_Hap).toDouble(), -550);
    EXPECT_EQ(at(3, lg::Top_Nu_Pay).toDouble(), 0);
    EXPECT_FALSE(std::signbit(at(3, lg::Top_Nu_Pay).toDouble()));
    EXPECT_EQ(at(3, lg::Top_JUPU_GUBUN).toDouble(), 0);
    EXPECT_EQ(at(3, lg::TOP_GITAN3).toDouble(), 12345);
    // A collection shows its discount, a payment none.
    EXPECT_EQ(at(4, lg::TOP_GuBun).toString(), u("수금"));
    EXPECT_EQ(at(4, lg::Top_DC_PAY).toDouble(), 30);
    EXPECT_EQ(at(4, lg::Top_NO).toDouble(), 3);
    EXPECT_EQ(at(4, lg::S_Count_1).toInt(), 1103);
    EXPECT_EQ(at(5, lg::TOP_GuBun).toString(), u("지불"));
    EXPECT_FALSE(set(at(5, lg::Top_DC_PAY)));
    EXPECT_EQ(at(5, lg::Top_MAEIB_MISU_PAY).toDouble(), 200);
    // Footer: sales less purchases of the period, the total cut.
    EXPECT_DOUBLE_EQ(r.totals.supply, 500.6);
    EXPECT_DOUBLE_EQ(r.totals.vat, 50.4);
    EXPECT_EQ(r.totals.total, 551);

    // The wide layout writes the whole size.
    const lg::LedgerRun wide = customerLedger(h.conn(), filter(), {}, 11, lg::GaRo);
    EXPECT_EQ(wide.rows[2][lg::Sae_JaePum].toString(), u("배 아주긴규격입니다아주긴규격"));

    // From the 5th the first listed slip's previous balance is carried over,
    // dated the day before it.
    TotalsFilter later = filter();
    later.from = QDate(2024, 4, 5);
    const lg::LedgerRun c = customerLedger(h.conn(), later, {}, 11, lg::SaeRo);
    ASSERT_TRUE(c.carriedOver);
    EXPECT_EQ(c.rows[0][lg::Sae_JaePum].toString(), u("이월"));
    EXPECT_EQ(c.rows[0][lg::TOP_Date].toDate(), QDate(2024, 4, 4));
    EXPECT_EQ(c.rows[0][lg::Top_Nu_Pay].toDouble(), -1030);
}

}  // namespace
}  // namespace vimbo::test
