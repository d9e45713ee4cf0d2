// The lists that show the first or newest rows of a big table walk an index in
// their order and stop there: no sort of the whole table. Read from the
// engine's plan of the statements the windows send.
#include <gtest/gtest.h>

#include "customers/customersearch.h"
#include "customers/hubqueries.h"
#include "products/productbrowse.h"
#include "products/productpicks.h"
#include "sales/pricechoice.h"
#include "../customers/test_hub_fixture.h"

using namespace vimbo;
using vimbo::test::HubDb;

namespace {

// The plan names the index and sorts nothing.
void expectWalk(const QString& plan, const char* index, const QString& what) {
    EXPECT_TRUE(plan.contains(QStringLiteral("ORDER %1").arg(QLatin1String(index))))
        << qPrintable(what) << ": " << qPrintable(plan);
    EXPECT_FALSE(plan.contains(QStringLiteral("SORT"))) << qPrintable(what) << ": "
                                                        << qPrintable(plan);
}

TEST(ListPlans, CustomerWindowOpenersWalkTheirOrdersIndex) {
    HubDb h;
    h.addCustomer(1, QStringLiteral("가나상사"));
    const struct {
        int setting;
        const char* index;
    } cases[] = {{1, "IDX_GOGAEK_COUNT_DESC"}, {2, "PK_GOGAEK"},
                 {3, "IDX_GOGAEK_NAME"},       {4, "IDX_GOGAEK_SAUP_NAME"}};
    for (const auto& c : cases) {
        customers::hub::openOpenerCustomers(h.dm(), c.setting);
        ASSERT_TRUE(h.ds("Go_Query1").isOpen());
        expectWalk(h.ds("Go_Query1").selectPlan(), c.index,
                   QStringLiteral("opener %1").arg(c.setting));
    }
}

// The customer search reads the narrow search table, never the customers'
// wide rows: the rows shown are reached by key.
TEST(ListPlans, CustomerSearchReadsTheSearchTableAndTheCustomersByKey) {
    HubDb h;
    h.addCustomer(1, QStringLiteral("가나상사"));
    for (int k = 10; k < 40; ++k) h.addCustomer(k, QStringLiteral("다라%1").arg(k));
    // Few matches reach the search rows by their keys (the engine may filter
    // the name walk by them on a small table); many walk the names.
    const struct {
        const char* typed;
        const char* searchTable;
    } cases[] = {{"가나", "PK_GOGAEK_SEARCH"},
                 {"없는", "PK_GOGAEK_SEARCH"},
                 {"다라", "S ORDER IDX_GOGAEK_SEARCH_NAME"}};
    for (const auto& c : cases) {
        customers::hub::searchCustomers(h.ds("Go_Query1"), QString::fromUtf8(c.typed), {}, true);
        const QString plan = h.ds("Go_Query1").selectPlan();
        SCOPED_TRACE(qPrintable(plan));
        EXPECT_TRUE(plan.contains(QLatin1String(c.searchTable)));
        EXPECT_TRUE(plan.contains(QStringLiteral("G INDEX (PK_GOGAEK)")));
        EXPECT_FALSE(plan.contains(QStringLiteral("NATURAL")));
    }
    expectWalk(h.ds("Go_Query1").selectPlan(), "IDX_GOGAEK_SEARCH_NAME", "many matches");
}

// The pickers' similar-name search scans the search table, in both forms and
// with the administrator's customers hidden, and reaches the customers' rows
// by key only.
TEST(ListPlans, SimilarNameSearchReadsTheSearchTableAndTheCustomersByKey) {
    HubDb h;
    h.addCustomer(1, QStringLiteral("가나상사"));
    for (int k = 10; k < 40; ++k) h.addCustomer(k, QStringLiteral("다라 %1").arg(k));
    customers::SimilarNameColumns all;
    all.memo = true;
    const struct {
        const char* text;
        bool multi, seeAll;
    } cases[] = {{"가나", false, true}, {"다라", false, false}, {"다라 1", true, false},
                 {"없는", true, true}};
    for (const auto& c : cases) {
        customers::similarNameSearch(h.ds("Go_Query1"), QString::fromUtf8(c.text), all, c.multi,
                                     c.seeAll);
        const QString plan = h.ds("Go_Query1").selectPlan();
        SCOPED_TRACE(qPrintable(plan));
        EXPECT_TRUE(plan.contains(QStringLiteral("JOIN (S ")));
        EXPECT_TRUE(plan.contains(QStringLiteral("G INDEX (PK_GOGAEK)")));
        EXPECT_FALSE(plan.contains(QStringLiteral("G NATURAL")));
    }
}

TEST(ListPlans, ACustomersNewestSlipsWalkTheCustomerAndDateIndex) {
    HubDb h;
    h.addCustomer(1, QStringLiteral("가나상사"));
    // Some slips: over a single row the engine's choice between the walk and
    // index bitmaps is a tie that the rest of the schema can tip.
    for (int k = 10; k < 40; ++k)
        h.addSlip(k, 1, 5, QStringLiteral("매 출"), QDate(2024, 5, 1).addDays(-k));
    customers::hub::openOpenerCustomers(h.dm(), 1);
    customers::hub::openOpenerSlips(h.dm(), false);
    expectWalk(h.ds("PanTop_Query1").selectPlan(), "IDX_PANMAETOP_GOGAEK_NEW", "opener slips");
    customers::hub::reloadSlipList(h.dm(), false);
    // The newest-100 cut reads the same index from each of its subqueries,
    // and so does the count of the kept rows that stops the list's walk.
    const QString plan = h.ds("PanTop_Query1").selectPlan();
    expectWalk(plan, "IDX_PANMAETOP_GOGAEK_NEW", "newest 100");
    EXPECT_FALSE(plan.contains(QStringLiteral("PANMAETOP NATURAL"))) << qPrintable(plan);
    EXPECT_FALSE(plan.contains(QStringLiteral("INDEX ("))) << qPrintable(plan);
    EXPECT_EQ(plan.count(QStringLiteral("NATURAL")),
              plan.count(QStringLiteral("RDB$DATABASE NATURAL")))
        << qPrintable(plan);
}

TEST(ListPlans, ProductListsWalkTheirOrdersIndex) {
    HubDb h;
    namespace b = products::browse;
    const struct {
        products::ProductQuery query;
        const char* index;
        const char* what;
    } cases[] = {
        {b::listQuery(b::InUse::Registered, b::Order::ByName), "IDX_JAEPUM_PICK", "product window"},
        {b::searchQuery(b::InUse::Registered, b::Order::ByName, QStringLiteral("볼트"), true),
         "IDX_JAEPUM_PICK", "product type-ahead"},
        {b::listQuery(b::InUse::All, b::Order::ByName), "IDX_JAEPUM_PICK", "all products"},
        {sales::productSearch(QStringLiteral("볼트")), "IDX_JAEPUM_PICK", "name Enter"},
        {sales::productSearch(QString(), true), "IDX_JAEPUM_PICK", "empty name Enter"},
    };
    for (const auto& c : cases) {
        // Named parameters as the dataset sends them.
        db::Dataset ds(&h.conn(), QStringLiteral("plan"));
        ds.setSelectSql(products::productSelectSql(c.query));
        expectWalk(ds.selectPlan(), c.index, QString::fromLatin1(c.what));
    }
}

}  // namespace
