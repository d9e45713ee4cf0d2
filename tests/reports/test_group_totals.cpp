// Totals by region, slip category and warehouse, and the quotation totals,
// over one fixture of hand-set headers and lines: one table of cases per
// grouping, rows, slip lists, lines and details.
#include <gtest/gtest.h>

#include <QDateTime>
#include <map>
#include <set>

#include "core/test_money_rows.h"
#include "reports/grouptotals.h"
#include "reports/lines.h"
#include "reports/quotationtotals.h"
#include "support/testdb.h"

using namespace vimbo;
using namespace vimbo::reports;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

const QDate kFrom(2024, 6, 3), kTo(2024, 6, 9);

class GroupTotals : public ::testing::Test {
  protected:
    void SetUp() override {
        test::MoneyRows rows(db);
        rows.customer(1, u("가나상사"), {{"GO_JIYEG_S", u("경기")}});  // moved from 서울
        rows.customer(2, u("다라상회"), {{"GO_JIYEG_S", u("부산")}});
        // Warehouses 3 and 5 share a name; 8 holds slips but cannot be chosen.
        db.conn().execute(QStringLiteral("UPDATE JAE_CHANG_NAME SET JAEGO_JANGSO_NAME = ? WHERE "
                                         "JAE_N_COUNT IN (3, 5)"),
                          {u("본창고")});
        struct H {
            int key, customer, kind;
            const char* text;
            int day;
            QVariant region, category;
            int store;
            QVariant name;
            double sales, purchases;
        };
        const QVariant none;
        const H headers[] = {
            {1, 1, 5, "판 매", 0, u("서울"), u("일반"), 1, u("거래"), 1000, 0},
            {2, 1, 6, "구 매", 1, u("서울"), u("일반"), 3, u("거래"), 0, 300},
            {3, 2, 5, "판 매", 1, u("부산"), u("특판"), 5, u("거래"), 2000, 0},
            {4, 2, 3, "수 금", 2, none, u("일반"), 8, u("거래"), 0, 0},
            {5, 2, 5, "판 매", 2, u("부산"), u("행사"), 1, u("전표작성중.."), 0, 0},
            {6, 2, 5, "판 매", 3, u("부산"), u("일반"), 11, u("거래"), 4000, 0},
            {7, 9, 5, "판 매", 3, u("부산"), u("일반"), 1, none, 700, 0},  // customer gone, nameless
            {8, 1, 5, "판 매", 9, u("서울"), u("일반"), 1, u("거래"), 9999, 0},  // after the period
        };
        for (const H& h : headers)
            rows.slip(h.key, h.customer, h.kind, u(h.text), kFrom.addDays(h.day),
                      {{"TOP_GO_JIYEG_S", h.region},
                       {"TOP_CHAMGO_GUBUN_S", h.category},
                       {"JAEPUM_SAEBU_CHANGGO_INT", h.store},
                       {"PANMAENAME", h.name},
                       {"TOP_PANMAE_PAY", h.sales},
                       {"TOP_MAEIB_PAY", h.purchases}});
        // Line keys against line numbers: the region lists by number.
        rows.line(12, 1, 1, 2, 600, {{"S_JAEPUM_NAME", u("첫째")}});
        rows.line(11, 1, 2, 1, 400, {{"S_JAEPUM_NAME", u("둘째")}});
        rows.line(21, 2, 1, 3, 300, {});
        rows.line(31, 3, 1, 4, 2000, {});
        rows.line(51, 5, 1, 1, 50, {});
        rows.line(61, 6, 1, 1, 4000, {});
        // The quotation family: one document of each kind by 김영업, a
        // processing slip, the stock-keeping customer's, an unfinished one and
        // one without a salesperson.
        for (int k = 9; k <= 15; ++k)
            rows.slip(100 + k, 1, k, u("문서"), kFrom.addDays(1),
                      {{"TOP_DAMDANGNAME_S", u("김영업")}, {"PANMAEPAY", 100.0 * k},
                       {"TOPGITAN1", 10.0 * k}, {"TOPGITAN2", 90.0 * k}, {"PANMAENAME", u("견적")}});
        rows.slip(130, 2, 15, u("가 공"), kFrom.addDays(2),
                  {{"TOP_DAMDANGNAME_S", u("김영업")}, {"PANMAEPAY", 5000.0}, {"PANMAENAME", u("가공")}});
        rows.slip(131, 0, 9, u("견적서"), kFrom.addDays(2),
                  {{"TOP_DAMDANGNAME_S", u("김영업")}, {"PANMAEPAY", 7777.0}});
        rows.slip(132, 2, 9, u("견적서"), kFrom.addDays(2),
                  {{"TOP_DAMDANGNAME_S", u("김영업")}, {"PANMAENAME", u("전표작성중..")}});
        rows.slip(133, 2, 9, u("견적서"), kFrom.addDays(3), {{"PANMAEPAY", 300.0}});
        rows.line(1091, 109, 1, 2, 900, {});
        rows.line(1331, 133, 1, 1, 300, {});
    }

    TotalsFilter week(int kind = 0, const QString& category = {}, const QString& store = {}) {
        return {kFrom, kTo, kind, category, store};
    }
    static std::set<int> keys(const db::QueryResult& r, const char* column = "PANMAE_TOP_COUNT") {
        std::set<int> out;
        for (size_t i = 0; i < r.rows.size(); ++i) out.insert(r.value(i, QString::fromLatin1(column)).toInt());
        return out;
    }
    // Group key text -> (sales, slips listed).
    std::map<QString, std::pair<double, std::set<int>>> groups(const Grouping& g,
                                                               const TotalsFilter& f,
                                                               const QString& box = {}) {
        std::map<QString, std::pair<double, std::set<int>>> out;
        const db::QueryResult rows = groupRows(db.conn(), g, f, box);
        for (size_t r = 0; r < rows.rows.size(); ++r) {
            const QVariantList key = groupKey(g, rows, r);
            QStringList text;
            for (const QVariant& k : key) text << (k.isNull() ? QStringLiteral("<null>") : k.toString());
            out[text.join('/')] = {rows.value(r, QStringLiteral("TOP_PANMAE_PAY")).toDouble(),
                                   keys(groupSlips(db.conn(), g, &key, f, box,
                                                   groupSlipColumns(), kCustomerSlipOrder))};
        }
        return out;
    }

    test::TestDb db;
};

using Groups = std::map<QString, std::pair<double, std::set<int>>>;

TEST_F(GroupTotals, RegionsKeepTheSlipsRegionAndListItsSlips) {
    // The customer moved to 경기 after its slips: they stay in 서울. The NULL
    // region lists its slip; warehouse 11 is in no total.
    EXPECT_EQ(groups(regionGrouping(), week()),
              (Groups{{u("<null>"), {0, {4}}}, {u("부산"), {2700, {3, 7}}}, {u("서울"), {1000, {1, 2}}}}));
    EXPECT_TRUE(groups(regionGrouping(), week(), u("제주")).empty());
    EXPECT_EQ(groups(regionGrouping(), week(), u("서울")).size(), 1u);
    // Details: "판매/수금" leaves sale lines only; the difference is their sum.
    const db::QueryResult lines = regionLines(db.conn(), week(2), {});
    EXPECT_EQ(keys(lines), (std::set<int>{1, 3, 5, 6}));
    EXPECT_DOUBLE_EQ(salesLessPurchases(lines), 600 + 400 + 2000 + 50 + 4000);
    EXPECT_DOUBLE_EQ(salesLessPurchases(regionLines(db.conn(), week(), {})),
                     600 + 400 + 2000 + 50 + 4000 - 300);
    EXPECT_EQ(keys(regionLines(db.conn(), week(), u("서울"))), (std::set<int>{1, 2}));
    // A slip's lines by line number.
    const db::QueryResult one = slipLines(db.conn(), 1, kRegionLineOrder);
    ASSERT_EQ(one.rows.size(), 2u);
    EXPECT_EQ(one.value(0, QStringLiteral("S_JAEPUM_NAME")).toString(), u("첫째"));
    EXPECT_EQ(regionNames(db.conn()).size(),
              db.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM GO_JIYEG_GUBUN")).toInt());
}

TEST_F(GroupTotals, SlipCategoriesAndTheirDetails) {
    const QString store1 = warehouseEntries(db.conn()).value(1);
    struct Case {
        const char* what;
        TotalsFilter filter;
        Groups rows;
        std::set<int> details;
    };
    const Case cases[] = {
        // The unfinished-only category is a row of zeros without slips; the
        // nameless slip of a missing customer is listed; warehouse 11 only in details.
        {"all", week(),
         {{u("일반"), {1700, {1, 2, 4, 7}}}, {u("특판"), {2000, {3}}}, {u("행사"), {0, {}}}},
         {1, 2, 3, 5, 6}},
        {"a category", week(0, u("특판")), {{u("특판"), {2000, {3}}}}, {3}},
        // A warehouse narrows the totals and the slips, not the details.
        {"warehouse 1", week(0, {}, store1),
         {{u("일반"), {1700, {1, 7}}}, {u("행사"), {0, {}}}},
         {1, 2, 3, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(groups(slipCategoryGrouping(), c.filter), c.rows);
        EXPECT_EQ(keys(slipCategoryLines(db.conn(), c.filter)), c.details);
    }
}

TEST_F(GroupTotals, WarehousesByNumberAndName) {
    // Two warehouses of one name are two rows, and choosing the name keeps
    // both; 8 is totalled; 11 is nowhere; a missing customer's slip is listed.
    const Groups all = groups(warehouseGrouping(), week());
    EXPECT_EQ(all, (Groups{{u("1/기본창고"), {1700, {1, 7}}},
                           {u("3/본창고"), {0, {2}}},
                           {u("5/본창고"), {2000, {3}}},
                           {u("8/8번 창고"), {0, {4}}}}));
    EXPECT_EQ(groups(warehouseGrouping(), week(0, {}, u("본창고"))).size(), 2u);
    EXPECT_EQ(keys(warehouseLines(db.conn(), week(0, {}, u("본창고")))), (std::set<int>{2, 3}));
    // A category narrows totals and slips, not the details.
    EXPECT_EQ(groups(warehouseGrouping(), week(0, u("특판"))),
              (Groups{{u("5/본창고"), {2000, {3}}}}));
    EXPECT_EQ(keys(warehouseLines(db.conn(), week(0, u("특판")))), (std::set<int>{1, 2, 3, 5}));
    // The details carry the warehouse's name.
    const db::QueryResult lines = warehouseLines(db.conn(), week());
    EXPECT_TRUE(lines.indexOf(QStringLiteral("JAEGO_JANGSO_NAME")) >= 0);
}

TEST_F(GroupTotals, QuotationsByKindAndSalesperson) {
    for (int item = 0; item < 7; ++item) {
        SCOPED_TRACE(item);
        const TotalsFilter f = week(item);
        const db::QueryResult rows = groupRows(db.conn(), quotationGrouping(), f);
        const QuotationSums s = quotationSums(rows);
        const int kind = 9 + item;
        // The stock-keeping customer's document never counts; "내 역 서" holds
        // the processing slip; 견적서 has the unfinished and the nameless ones.
        const double total = 100.0 * kind + (kind == 15 ? 5000 : 0) + (kind == 9 ? 300 : 0);
        EXPECT_DOUBLE_EQ(s.total, total);
        EXPECT_EQ(s.count, kind == 9 ? 2 : 1);
        const std::set<int> docs =
            keys(quotationDocuments(db.conn(), f, {}, u("김영업")));
        const std::set<int> want = kind == 15 ? std::set<int>{115, 130} : std::set<int>{100 + kind};
        EXPECT_EQ(docs, want);
    }
    // The row without a salesperson lists its document; a name nobody has
    // empties every tab.
    EXPECT_EQ(keys(quotationDocuments(db.conn(), week(), {}, QVariant())), (std::set<int>{133}));
    EXPECT_TRUE(groupRows(db.conn(), quotationGrouping(), week(), u("최영업")).rows.empty());
    EXPECT_TRUE(quotationCustomers(db.conn(), week(), u("최영업")).rows.empty());
    EXPECT_TRUE(quotationLines(db.conn(), week(), u("최영업")).rows.empty());
    // Tab 2: salesperson and customer rows with their totals.
    const db::QueryResult customers = quotationCustomers(db.conn(), week(), {});
    ASSERT_EQ(customers.rows.size(), 3u);  // the nameless one, then 김영업 with two customers
    const QuotationSums t = quotationSums(customers);
    EXPECT_DOUBLE_EQ(t.total, 900 + 300);
    EXPECT_EQ(keys(quotationLines(db.conn(), week(), {})), (std::set<int>{109, 133}));
}

}  // namespace
