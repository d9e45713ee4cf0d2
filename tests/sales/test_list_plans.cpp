// The lists that show the first or newest rows of a big table walk an index in
// their order and stop there: no sort of the whole table. Read from the
// engine's plan of the statements the windows send.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

#include "../customers/test_hub_fixture.h"
#include "core/money/balance.h"
#include "core/schema/schema.h"
#include "core/schema/statistics.h"
#include "core/slips/slipplans.h"
#include "core/upgrade/schemaupgrade.h"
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
#include "sales/slipclose.h"
#include "support/childpc.h"
#include "support/duewalks.h"
#include "taxinvoice/batchissue.h"
#include "taxinvoice/consolidation.h"

using namespace vimbo;
using vimbo::test::HubDb;

namespace {

// The plan names the index and sorts nothing.
void expectWalk(const QString& plan, const char* index, const QString& what) {
    EXPECT_TRUE(plan.contains(QStringLiteral("ORDER %1").arg(QLatin1String(index))))
        << qPrintable(what) << ": " << qPrintable(plan);
    EXPECT_FALSE(plan.contains(QStringLiteral("SORT")))
        << qPrintable(what) << ": " << qPrintable(plan);
}

TEST(ListPlans, CustomerWindowOpenersWalkTheirOrdersIndex) {
    HubDb h;
    h.addCustomer(1, QStringLiteral("가나상사"));
    const struct {
        int setting;
        const char* index;
    } cases[] = {{1, "IDX_GOGAEK_COUNT_DESC"},
                 {2, "PK_GOGAEK"},
                 {3, "IDX_GOGAEK_NAME"},
                 {4, "IDX_GOGAEK_SAUP_NAME"}};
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
    } cases[] = {{"가나", false, true},
                 {"다라", false, false},
                 {"다라 1", true, false},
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
    // The daily road: nothing due (a customer due sums its slips in order).
    test::writeEveryDueWalk(h.conn());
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
void addCustomerPeriodSlips(db::Connection& c) {
    for (int k = 1; k <= 40; ++k)
        test::insertCustomer(c, k, QStringLiteral("거래처%1").arg(k),
                             {{QStringLiteral("GG_SG_M_GOGAEKCOUNT"), k <= 3 ? 1 : k}});
    c.execute(QStringLiteral(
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
    money::recomputeAllCustomerBalances(c, money::allCustomerKeys(c));
}

// Every index the plans of the statements sent name is one the sign-in keeps
// in place.
void expectPlannedIndexesListed(db::Connection& c, const char* what) {
    static const QRegularExpression index(
        QStringLiteral("(?:INDEX \\(([A-Z0-9_$]+)\\)|ORDER ([A-Z0-9_$]+))"));
    const auto& planned = schema::plannedIndexes();
    for (const QString& sql : c.preparedStatements()) {
        // Each PLAN clause, to its closing parenthesis.
        for (qsizetype at = sql.indexOf(QStringLiteral("PLAN ")); at >= 0;
             at = sql.indexOf(QStringLiteral("PLAN "), at + 1)) {
            qsizetype end = sql.indexOf(QLatin1Char('('), at), depth = 0;
            for (; end >= 0 && end < sql.size(); ++end) {
                if (sql[end] == QLatin1Char('(')) ++depth;
                if (sql[end] == QLatin1Char(')') && --depth == 0) break;
            }
            for (auto m = index.globalMatch(sql.mid(at, end - at)); m.hasNext();) {
                const auto found = m.next();
                const QString name =
                    found.captured(1).isEmpty() ? found.captured(2) : found.captured(1);
                EXPECT_TRUE(std::any_of(planned.begin(), planned.end(),
                                        [&](const char* p) { return name == QLatin1String(p); }))
                    << what << ": " << qPrintable(name) << " in " << qPrintable(sql);
            }
        }
    }
}

// The statements a routine sent that read slip headers by their dates, with
// their plans: none reads the date index or the whole table, and at least
// one reads by the customer's (or head office's) index.
void expectCustomerIndex(db::Connection& c, const char* what,
                         const std::function<void()>& routine) {
    c.clearStatementCache();
    routine();
    expectPlannedIndexesListed(c, what);
    int byCustomer = 0;
    // A customer's (or head office's) slips by their dates; the batch list
    // and the like read every customer's slips of the period.
    static const QRegularExpression customer(QStringLiteral("GOGAEKCOUNT\\s*=\\s*\\?"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (const QString& sql : c.preparedStatements()) {
        if (!sql.contains(QStringLiteral("PANMAETOP"), Qt::CaseInsensitive) ||
            !sql.contains(QStringLiteral("PANMAEDATE"), Qt::CaseInsensitive) ||
            !customer.match(sql).hasMatch())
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

// The ledgers and totals that read one customer's slips of a period, by name.
std::vector<std::pair<const char*, std::function<void()>>> customerPeriodRoutines(
    db::Connection& c) {
    const QDate from(2024, 1, 1), to(2024, 3, 31);
    std::vector<std::pair<const char*, std::function<void()>>> out;
    out.emplace_back("batch issue", [&c, from, to] {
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
        out.emplace_back("consolidation", [&c, from, to, mode] {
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
        out.emplace_back("customer ledger", [&c, from, to, layout] {
            ledgers::ledger::LedgerRequest rq;
            rq.customerKey = 1;
            rq.from = from;
            rq.to = to;
            rq.layout = layout;
            ledgers::ledger::buildLedger(c, rq);
        });
    out.emplace_back("customer documents", [&c, from, to] {
        ledgers::customerdocs::exportRows(c, 1, from, to);
        ledgers::customerdocs::letterNumber(c, 1, to);
    });
    for (const auto side :
         {ledgers::balancelist::Side::Sales, ledgers::balancelist::Side::Purchases})
        out.emplace_back("balance list", [&c, from, to, side] {
            ledgers::balancelist::walk(c, 1, side, from, to);
        });
    out.emplace_back("period statements", [&c, from, to] {
        namespace st = ledgers::statements;
        st::CombinedRequest rq;
        rq.period = {1, from, to};
        st::buildCombined(c, rq);
        st::buildSlipList(c, rq.period);
        st::buildMoneyView(c, rq.period);
    });
    out.emplace_back("customer totals' slip list", [&c, from, to] {
        const reports::TotalsFilter f{from, to, 0, {}, {}};
        reports::customerSlips(c, f, {}, 1);
        reports::customerLedger(c, f, {}, 1, ledgers::ledger::SaeRo);
    });
    // A new sale of the customer closed: its balance walked from its place.
    out.emplace_back("sales slip close", [&c] {
        static int key = 90000;
        ++key;
        c.execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                           "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, TOPGITAS3) "
                           "VALUES (?, 1, 5, '판 매', '2024-02-10', '전표작성중..', '세별도')"),
            {key});
        c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                                 "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY, SAE_GO_COUNT) VALUES "
                                 "(?, ?, 1, '상품', 1, 500, 500, 1)"),
                  {key * 10 + 1, key});
        sales::SlipClose close;
        close.headerKey = key;
        close.customerKey = 1;
        sales::closeSaleSlip(c, close);
    });
    out.emplace_back("customer window's slip list", [] {
        db::Dataset& go = *DM1->dataset(QStringLiteral("Go_Query1"));
        DM1->Open_Select(&go, QStringLiteral("GoGaek"), QStringLiteral("*"),
                         QStringLiteral("GOGAEKCOUNT = :K"), {}, {}, 0, {{QStringLiteral("K"), 1}});
        for (bool oldestFirst : {false, true}) {
            customers::hub::reloadSlipList(*DM1, oldestFirst);
            ASSERT_TRUE(DM1->dataset(QStringLiteral("PanTop_Query1"))->isOpen());
        }
    });
    return out;
}

void expectEveryCustomerPeriodStatement(db::Connection& c) {
    for (const auto& [what, routine] : customerPeriodRoutines(c))
        expectCustomerIndex(c, what, routine);
}

// With the statistics of the empty tables the program makes, the engine
// would take the date index; with computed ones it may choose on its own.
// Either way these read by the customer.
TEST(ListPlans, OneCustomersSlipsOfAPeriodReadByItsIndexWithAndWithoutStatistics) {
    HubDb h;
    addCustomerPeriodSlips(h.conn());
    ASSERT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT RDB$STATISTICS FROM RDB$INDICES WHERE "
                                         "RDB$INDEX_NAME = 'IDX_PANMAETOP_GOGAEK'"))
                  .toDouble(),
              0.0);
    {
        SCOPED_TRACE("no statistics");
        expectEveryCustomerPeriodStatement(h.conn());
    }
    schema::computeIndexStatistics(h.conn());
    {
        SCOPED_TRACE("computed statistics");
        expectEveryCustomerPeriodStatement(h.conn());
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
    expectPlannedIndexesListed(c, what);
    int seen = 0;
    static const QRegularExpression product(QStringLiteral("JAEPUMCOUNT\\s*=\\s*\\?"));
    for (const QString& sql : c.preparedStatements()) {
        if (!sql.contains(QStringLiteral("PANMAE")) ||
            !sql.contains(QStringLiteral("PANMAEDATE")) || !product.match(sql).hasMatch())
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

    // A month of every product, its lines naming a few of a thousand
    // products, looks their names up by the name index in one statement; when
    // they name most of the products it reads those in use once instead.
    for (const int products : {1000, 40}) {
        SCOPED_TRACE(products);
        c.execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = ? WHERE TABLE_NAME = "
                                 "'JAEPUM'"),
                  {products});
        c.clearStatementCache();
        reports::ProductRun month;
        month.from = QDate(2024, 3, 1);
        month.to = QDate(2024, 3, 31);
        ASSERT_FALSE(reports::productRows(c, month).rows.empty());
        expectPlannedIndexesListed(c, "a month of every product");
        int lookups = 0, passes = 0;
        for (const QString& sql : c.preparedStatements()) {
            // The month's lines by the date index, not by a walk of the
            // product key index in its order.
            if (sql.contains(QStringLiteral("FROM PANMAE WHERE")) &&
                sql.contains(QStringLiteral("S_JAEPUM_NAME"))) {
                ++passes;
                const QString plan = c.plan(sql);
                SCOPED_TRACE(qPrintable(sql + QLatin1Char('\n') + plan));
                EXPECT_TRUE(plan.contains(QStringLiteral("INDEX (IDX_PANMAE_DATE")));
                EXPECT_FALSE(plan.contains(QStringLiteral("ORDER")));
                EXPECT_FALSE(plan.contains(QStringLiteral("NATURAL")));
            }
            if (!sql.contains(QStringLiteral("FROM JAEPUM WHERE"))) continue;
            ++lookups;
            const QString plan = c.plan(sql);
            SCOPED_TRACE(qPrintable(sql + QLatin1Char('\n') + plan));
            EXPECT_EQ(plan.contains(QStringLiteral("INDEX (IDX_JAEPUM_NAME")), products == 1000);
            EXPECT_EQ(plan.contains(QStringLiteral("NATURAL")), products == 40);
        }
        EXPECT_EQ(lookups, 1);
        EXPECT_EQ(passes, 1);
    }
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

// ---- what the totals read besides the month sums ---------------------------------------

// The carry-over reads the slips without a customer's sums by the customer's
// index and the start's month by the date; the opening stock of a row of
// free-text lines or lines without a product reads those keys' lines by the
// product's index. None reads a table whole.
TEST(ListPlans, WhatTheTotalsReadBesideTheMonthSumsReadsByAnIndex) {
    HubDb h;
    db::Connection& c = h.conn();
    addCustomerPeriodSlips(c);
    c.execute(
        QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, JAE_STOP) "
                       "VALUES (5, '상품', '', '사용')"));
    c.execute(
        QStringLiteral("UPDATE PANMAE SET JAEPUMCOUNT = CASE WHEN MOD(PANMAE_COUNT, 2) = 0 "
                       "THEN -1 END, PANMAEDATE = (SELECT PANMAEDATE FROM PANMAETOP T "
                       "WHERE T.PANMAE_TOP_COUNT = PANMAE.PANMAE_TOP_COUNT), "
                       "SAEBU_GIBUN_NAME = '매출', MAECHUL_GIBUN_SURANG = 1"));
    for (const bool computed : {false, true}) {
        SCOPED_TRACE(computed ? "computed statistics" : "no statistics");
        if (computed) schema::computeIndexStatistics(c);
        c.clearStatementCache();
        reports::carriedOver(c, QDate(2024, 2, 10));
        reports::ProductRun run;
        run.from = QDate(2024, 3, 10);
        run.to = QDate(2024, 3, 31);
        ASSERT_EQ(reports::productRows(c, run).rows.size(), 2u);  // free text and none
        int withoutSums = 0;
        for (const QString& sql : c.preparedStatements()) {
            if (!sql.contains(QStringLiteral("PANMAE"))) continue;
            const QString plan = c.plan(sql);
            SCOPED_TRACE(qPrintable(sql + QLatin1Char('\n') + plan));
            EXPECT_FALSE(plan.contains(QStringLiteral("NATURAL")));
            if (sql.contains(QStringLiteral("GOGAEKCOUNT IS NULL"))) {
                ++withoutSums;
                EXPECT_FALSE(plan.contains(QStringLiteral("IDX_PANMAETOP_DATE")));
            }
            if (sql.contains(QStringLiteral("JAEPUMCOUNT IS NULL")) ||
                sql.contains(QStringLiteral("JAEPUMCOUNT = ?"))) {
                ++withoutSums;
                EXPECT_TRUE(plan.contains(QStringLiteral("IDX_PANMAE_JAEPUM")));
            }
        }
        EXPECT_EQ(withoutSums, 3);
    }
}

// ---- the indexes the plans name ----------------------------------------------------------

// The totals that read the month sums: the carry-over, a month of every
// product, and two months of all products.
void openTotals(db::Connection& c) {
    reports::carriedOver(c, QDate(2024, 2, 10));
    reports::ProductRun run;
    run.from = QDate(2024, 3, 1);
    run.to = QDate(2024, 3, 31);
    reports::productRows(c, run);
    run.to = QDate(2024, 4, 30);
    run.allProducts = true;
    reports::productRows(c, run);
}

// Each planned index there and active; a table's key as its constraint.
void expectPlannedIndexesInPlace(db::Connection& c) {
    for (const char* name : schema::plannedIndexes()) {
        SCOPED_TRACE(name);
        const db::QueryResult r =
            c.select(QStringLiteral("SELECT COALESCE(I.RDB$INDEX_INACTIVE, 0), "
                                    "TRIM(K.RDB$CONSTRAINT_TYPE) FROM RDB$INDICES I LEFT JOIN "
                                    "RDB$RELATION_CONSTRAINTS K ON K.RDB$INDEX_NAME = "
                                    "I.RDB$INDEX_NAME WHERE I.RDB$INDEX_NAME = ?"),
                     {QLatin1String(name)});
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0][0].toInt(), 0);
        if (QLatin1String(name).startsWith(QLatin1String("PK_"))) {
            EXPECT_EQ(r.rows[0][1].toString(), QStringLiteral("PRIMARY KEY"));
        }
    }
}

void signIn(db::Connection& c) {
    upgrade::setUnfinishedSlipCleanup([](db::Connection&) {});
    ASSERT_EQ(upgrade::runSignInUpgrade(c), upgrade::UpgradeResult::Continue);
}

// Indexes made inactive, one dropped, two tables' keys dropped: the engine
// refuses the statements that name them until the sign-in makes each again;
// then every ledger and total reads by them as before.
TEST(ListPlans, TheSignInPutsBackEveryIndexAPlanNames) {
    HubDb h;
    db::Connection& c = h.conn();
    addCustomerPeriodSlips(c);
    signIn(c);
    c.clearStatementCache();
    for (const char* name : schema::plannedIndexes())
        if (QLatin1String(name).startsWith(QLatin1String("IDX_")))
            c.executeDdl(QStringLiteral("ALTER INDEX %1 INACTIVE").arg(QLatin1String(name)));
    c.executeDdl(QStringLiteral("DROP INDEX %1").arg(slips::kHeadOfficeDateIndex));
    c.executeDdl(QStringLiteral("ALTER TABLE JAE_CHANG_NAME DROP CONSTRAINT PK_JAE_CHANG_NAME"));
    c.executeDdl(QStringLiteral("ALTER TABLE GOGAEK DROP CONSTRAINT PK_GOGAEK"));
    EXPECT_THROW(customerPeriodRoutines(c).front().second(), db::DbError);
    EXPECT_THROW(openTotals(c), db::DbError);

    signIn(c);
    expectPlannedIndexesInPlace(c);
    expectEveryCustomerPeriodStatement(c);
    openTotals(c);
}

// A database restored with every index inactive (as a restore that could not
// build them leaves them) opens every ledger and total after the sign-in.
TEST(ListPlans, ADatabaseRestoredWithItsIndexesInactiveOpensEveryLedgerAndTotal) {
    test::hubApp();
    session().workingDate = QStringLiteral("2024-05-20");
    session().administrator = true;
    session().userName = QStringLiteral("관리자");
    test::ParentPc server(QStringLiteral("PLANS.FDB"));
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    addCustomerPeriodSlips(server.conn());

    // "127.0.0.1/port:/folder/PLANS.FDB": a backup, and its restore beside it.
    const QString address = server.database();
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    const QString folder = QFileInfo(address.mid(colon + 1)).absolutePath();
    const QString restored = address.left(colon + 1) + folder + QStringLiteral("/RESTORED.FDB");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), server.password());
    for (const QStringList& args :
         {QStringList{QStringLiteral("-b"), address, folder + QStringLiteral("/PLANS.FBK")},
          QStringList{QStringLiteral("-c"), QStringLiteral("-i"),
                      folder + QStringLiteral("/PLANS.FBK"), restored}}) {
        QProcess gbak;
        gbak.setProcessEnvironment(env);
        gbak.setProcessChannelMode(QProcess::MergedChannels);
        gbak.start(QStringLiteral("gbak"), args);
        ASSERT_TRUE(gbak.waitForFinished(120000));
        ASSERT_EQ(gbak.exitCode(), 0) << gbak.readAll().toStdString();
    }
    db::Connection c(QStringLiteral("restored"), 1);
    c.attach(test::serverOptions(restored, server.password()));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE "
                                      "RDB$INDEX_NAME = 'PK_GOGAEK'"))
                  .toInt(),
              1);
    EXPECT_THROW(customerPeriodRoutines(c).front().second(), db::DbError);

    signIn(c);
    expectPlannedIndexesInPlace(c);
    for (const auto& [what, routine] : customerPeriodRoutines(c)) {
        SCOPED_TRACE(what);
        routine();
    }
    openTotals(c);
}

}  // namespace
