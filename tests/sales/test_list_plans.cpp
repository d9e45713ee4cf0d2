// The lists that show the first or newest rows of a big table walk an index in
// their order and stop there: no sort of the whole table. Read from the
// engine's plan of the statements the windows send.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

#include "core/money/balance.h"
#include "core/schema/statistics.h"
#include "core/slips/slipplans.h"
#include "customers/customersearch.h"
#include "customers/hubqueries.h"
#include "ledgers/balancelist.h"
#include "ledgers/customerdocs.h"
#include "ledgers/customerledger.h"
#include "ledgers/periodstatements.h"
#include "products/productbrowse.h"
#include "products/productpicks.h"
#include "reports/customertotals.h"
#include "reports/producttotals.h"
#include "sales/pricechoice.h"
#include "taxinvoice/batchissue.h"
#include "taxinvoice/consolidation.h"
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

// ---- one customer's slips of a period --------------------------------------------------

// Customer 1 and its head office group of three, slips of every money kind
// (two lines on sales and purchases) over two years among other customers'
// many more.
void addCustomerPeriodSlips(HubDb& h) {
    for (int k = 1; k <= 40; ++k)
        h.addCustomer(k, QStringLiteral("거래처%1").arg(k),
                      {{QStringLiteral("GG_SG_M_GOGAEKCOUNT"), k <= 3 ? 1 : k}});
    h.conn().execute(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE C INTEGER; DECLARE K INTEGER; "
        "BEGIN WHILE (I < 3000) DO BEGIN C = MOD(I * 7, 40) + 1; K = 3 + MOD(I, 4); "
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, TOP_GG_SG_M_GOGAEKCOUNT, "
        "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, PANMAEPAY, MISUPAY, SAEGUM_PRINT, "
        "TOPGITAS3, NCACHE, TOPGITAN1, TOPGITAN2) VALUES (100 + :I, :C, CASE WHEN :C <= 3 THEN 1 "
        "ELSE :C END, :K, CASE :K WHEN 3 THEN '수 금' WHEN 4 THEN '지 불' WHEN 5 THEN '판 매' "
        "ELSE '구 매' END, CAST('2023-01-01' AS DATE) + MOD(:I, 720), '거래', 1100, 1100, '0', "
        "'세별도', 100, 100, 1000); "
        "IF (K > 4) THEN BEGIN INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
        "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY, SAE_GO_COUNT) VALUES ((100 + :I) * 10 + 1, "
        "100 + :I, 1, '상품', 1, 500, 500, :C); INSERT INTO PANMAE (PANMAE_COUNT, "
        "PANMAE_TOP_COUNT, PANMAE_NO, S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY, SAE_GO_COUNT) "
        "VALUES ((100 + :I) * 10 + 2, 100 + :I, 2, '상품', 1, 600, 600, :C); END "
        "I = I + 1; END END"));
    money::recomputeAllCustomerBalances(h.conn(), money::allCustomerKeys(h.conn()));
}

// The statements a routine sent that read slip headers by their dates, with
// their plans: none reads the date index or the whole table, and at least
// one reads by the customer's (or head office's) index.
void expectCustomerIndex(db::Connection& c, const char* what,
                         const std::function<void()>& routine) {
    c.clearStatementCache();
    routine();
    int byCustomer = 0;
    // A customer's (or head office's) slips by their dates; the batch list
    // and the like read every customer's slips of the period.
    static const QRegularExpression customer(QStringLiteral("GOGAEKCOUNT\\s*=\\s*\\?"));
    for (const QString& sql : c.preparedStatements()) {
        if (!sql.contains(QStringLiteral("PANMAETOP")) ||
            !sql.contains(QStringLiteral("PANMAEDATE")) || !customer.match(sql).hasMatch())
            continue;
        const QString plan = c.plan(sql);
        SCOPED_TRACE(qPrintable(QStringLiteral("%1: %2\n%3").arg(QLatin1String(what), sql, plan)));
        EXPECT_FALSE(plan.contains(QStringLiteral("IDX_PANMAETOP_DATE")));
        for (const char* alias : {"(PANMAETOP NATURAL", "(PT NATURAL", "(T NATURAL", " PT NATURAL"})
            EXPECT_FALSE(plan.contains(QLatin1String(alias)));
        if (plan.contains(slips::kCustomerDateIndex) || plan.contains(slips::kHeadOfficeDateIndex))
            ++byCustomer;
    }
    EXPECT_GT(byCustomer, 0) << what;
}

void expectEveryCustomerPeriodStatement(HubDb& h) {
    db::Connection& c = h.conn();
    const QDate from(2024, 1, 1), to(2024, 3, 31);
    expectCustomerIndex(c, "batch issue", [&] {
        taxinvoice::BatchRequest q;
        q.from = from;
        q.to = to;
        q.issueDate = to;
        const taxinvoice::BatchList list = taxinvoice::buildBatchList(c, q);
        ASSERT_FALSE(list.rows.empty());
        taxinvoice::savePaperBatchRow(c, q, list.rows.front(), 0);
    });
    for (const auto mode :
         {taxinvoice::ConsolidationMode::Sales, taxinvoice::ConsolidationMode::Collections})
        expectCustomerIndex(c, "consolidation", [&] {
            taxinvoice::ConsolidationRequest q;
            q.customerKey = 1;
            q.from = from;
            q.to = to;
            q.mode = mode;
            q.invoiceKind = QStringLiteral("1");
            taxinvoice::consolidate(c, q);
            // The window's hand-over reads the same slips.
            const taxinvoice::SelectText t = taxinvoice::consolidationSelect(q);
            db::Dataset ds(&c, QStringLiteral("plan"));
            ds.setSelectSql(t.sql);
            for (const auto& [name, value] : t.params) ds.setParam(name, value);
            ds.open();
        });
    for (int layout : {ledgers::ledger::SaeRo, ledgers::ledger::BiGo1})
        expectCustomerIndex(c, "customer ledger", [&] {
            ledgers::ledger::LedgerRequest rq;
            rq.customerKey = 1;
            rq.from = from;
            rq.to = to;
            rq.layout = layout;
            ledgers::ledger::buildLedger(c, rq);
        });
    expectCustomerIndex(c, "customer documents", [&] {
        ledgers::customerdocs::exportRows(c, 1, from, to);
        ledgers::customerdocs::letterNumber(c, 1, to);
    });
    for (const auto side : {ledgers::balancelist::Side::Sales, ledgers::balancelist::Side::Purchases})
        expectCustomerIndex(c, "balance list",
                            [&] { ledgers::balancelist::walk(c, 1, side, from, to); });
    expectCustomerIndex(c, "period statements", [&] {
        namespace st = ledgers::statements;
        st::CombinedRequest rq;
        rq.period = {1, from, to};
        st::buildCombined(c, rq);
        st::buildSlipList(c, rq.period);
        st::buildMoneyView(c, rq.period);
    });
    expectCustomerIndex(c, "customer totals' slip list", [&] {
        const reports::TotalsFilter f{from, to, 0, {}, {}};
        reports::customerSlips(c, f, {}, 1);
        reports::customerLedger(c, f, {}, 1, ledgers::ledger::SaeRo);
    });
}

// With the statistics of the empty tables the program makes, the engine
// would take the date index; with computed ones it may choose on its own.
// Either way these read by the customer.
TEST(ListPlans, OneCustomersSlipsOfAPeriodReadByItsIndexWithAndWithoutStatistics) {
    HubDb h;
    addCustomerPeriodSlips(h);
    ASSERT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT RDB$STATISTICS FROM RDB$INDICES WHERE "
                                         "RDB$INDEX_NAME = 'IDX_PANMAETOP_GOGAEK'"))
                  .toDouble(),
              0.0);
    {
        SCOPED_TRACE("no statistics");
        expectEveryCustomerPeriodStatement(h);
    }
    schema::computeIndexStatistics(h.conn());
    {
        SCOPED_TRACE("computed statistics");
        expectEveryCustomerPeriodStatement(h);
    }
}

// ---- one product's lines of a period ---------------------------------------------------

// Forty products, each with lines on slips of two years among the others'.
void addProductPeriodLines(HubDb& h) {
    h.addCustomer(1, QStringLiteral("거래처1"));
    h.conn().execute(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE P INTEGER; BEGIN "
        "WHILE (I < 1000) DO BEGIN P = MOD(I * 7, 40) + 1; "
        "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, JAE_STOP) SELECT :P, '상품' || :P, "
        "'', '사용' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM JAEPUM WHERE JAEPUMCOUNT = "
        ":P); INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
        "PANMAEDATE, PANMAENAME, TOP_GOGAEKNAME) VALUES (100 + :I, 1, 5, '판 매', "
        "CAST('2023-01-01' AS DATE) + MOD(:I, 720), '거래', '거래처1'); "
        "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, JAEPUMCOUNT, "
        "S_JAEPUM_NAME, S_GUGAEK, SAEBU_GIBUN_NAME, PANMAEDATE, SURANG, MAECHUL_GIBUN_SURANG, "
        "S_TOP_GOGAEKNAME) VALUES ((100 + :I) * 10 + 1, 100 + :I, 1, :P, '상품' || :P, '', "
        "'매출', CAST('2023-01-01' AS DATE) + MOD(:I, 720), 1, 1, '거래처1'); "
        "I = I + 1; END END"));
}

// The statements a routine sent that read lines of one product key in a
// period: none reads a date index or the whole table; each reads by the
// product's index (not a walk of it all in its order).
void expectProductIndex(db::Connection& c, const char* what, const std::function<void()>& routine) {
    c.clearStatementCache();
    routine();
    int seen = 0;
    static const QRegularExpression product(QStringLiteral("JAEPUMCOUNT\\s*=\\s*\\?"));
    for (const QString& sql : c.preparedStatements()) {
        if (!sql.contains(QStringLiteral("PANMAE")) || !sql.contains(QStringLiteral("PANMAEDATE")) ||
            !product.match(sql).hasMatch())
            continue;
        ++seen;
        const QString plan = c.plan(sql);
        SCOPED_TRACE(qPrintable(QStringLiteral("%1: %2\n%3").arg(QLatin1String(what), sql, plan)));
        EXPECT_FALSE(plan.contains(QStringLiteral("IDX_PANMAE_DATE")));
        EXPECT_FALSE(plan.contains(QStringLiteral("IDX_PANMAETOP_DATE")));
        EXPECT_FALSE(plan.contains(QStringLiteral("NATURAL")));
        EXPECT_TRUE(plan.contains(QStringLiteral("INDEX (IDX_PANMAE_JAEPUM")));
    }
    EXPECT_GT(seen, 0) << what;
}

void expectEveryProductPeriodStatement(HubDb& h) {
    db::Connection& c = h.conn();
    const reports::TotalsFilter f{QDate(2024, 1, 1), QDate(2024, 3, 31), 0, {}, {}};
    const reports::ProductKey seven{7, {}, {}};
    expectProductIndex(c, "a product row's lines", [&] {
        ASSERT_FALSE(reports::productLines(c, f, seven, true).rows.empty());
        reports::productLines(c, f, seven, false);
    });
    expectProductIndex(c, "a product row's customers",
                       [&] { reports::productCustomers(c, f, seven, true); });
    expectProductIndex(c, "one product's totals", [&] {
        reports::ProductRun r;
        r.from = f.from;
        r.to = f.to;
        r.name = QStringLiteral("상품7");
        ASSERT_EQ(reports::productRows(c, r).rows.size(), 1u);
    });

    // A month of every product looks its lines' names up among the products
    // by the name index, not by reading them all.
    c.clearStatementCache();
    reports::ProductRun month;
    month.from = QDate(2024, 3, 1);
    month.to = QDate(2024, 3, 31);
    ASSERT_FALSE(reports::productRows(c, month).rows.empty());
    int lookups = 0;
    for (const QString& sql : c.preparedStatements()) {
        if (!sql.contains(QStringLiteral("FROM JAEPUM WHERE"))) continue;
        ++lookups;
        const QString plan = c.plan(sql);
        SCOPED_TRACE(qPrintable(sql + QLatin1Char('\n') + plan));
        EXPECT_TRUE(plan.contains(QStringLiteral("INDEX (IDX_JAEPUM_NAME")));
        EXPECT_FALSE(plan.contains(QStringLiteral("NATURAL")));
    }
    EXPECT_EQ(lookups, 1);
}

TEST(ListPlans, OneProductsLinesOfAPeriodReadByItsIndexWithAndWithoutStatistics) {
    HubDb h;
    addProductPeriodLines(h);
    {
        SCOPED_TRACE("no statistics");
        expectEveryProductPeriodStatement(h);
    }
    schema::computeIndexStatistics(h.conn());
    {
        SCOPED_TRACE("computed statistics");
        expectEveryProductPeriodStatement(h);
    }
}

}  // namespace
