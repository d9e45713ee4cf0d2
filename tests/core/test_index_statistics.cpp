// Index statistics: computed on a new database, found stale once a table has
// grown by a quarter, and computed again at sign-in.
#include <gtest/gtest.h>

#include "core/schema/statistics.h"
#include "core/upgrade/schemaupgrade.h"
#include "core/upgrade/steps.h"
#include "support/testdb.h"

using namespace vimbo;

namespace {

double selectivity(db::Connection& c, const char* index) {
    return c
        .scalar(QStringLiteral("SELECT RDB$STATISTICS FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"),
                {QLatin1String(index)})
        .toDouble();
}

void setCounter(db::Connection& c, const QString& name, int value) {
    c.execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = ? WHERE TABLE_NAME = ?"),
              {value, name});
}

// Slips of 40 customers, and the slip counter past them as the key
// allocator leaves it.
void addSlips(db::Connection& c, int first, int n) {
    c.execute(QStringLiteral("EXECUTE BLOCK (F INTEGER = ?, N INTEGER = ?) AS DECLARE I INTEGER "
                             "= 0; BEGIN WHILE (I < N) DO BEGIN INSERT INTO PANMAETOP "
                             "(PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, JUNPU_GUBUN) VALUES "
                             "(:F + :I, MOD(:I, 40) + 1, CAST('2023-01-01' AS DATE) + MOD(:I, "
                             "300), 5); I = I + 1; END END"),
              {first, n});
    setCounter(c, QStringLiteral("PANMAETOP"), first + n - 1);
}

TEST(IndexStatistics, ANewDatabaseHasThemAndIsNotStale) {
    test::TestDb t;
    db::Connection& c = t.conn();
    for (const QString& table : schema::watchedTables())
        EXPECT_FALSE(c.scalar(QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE "
                                             "TABLE_NAME = ?"),
                              {schema::statisticsMark(table)})
                         .isNull())
            << qPrintable(table);
    EXPECT_FALSE(schema::indexStatisticsStale(c));
    EXPECT_TRUE(schema::indexStatisticsDue(c) == schema::indexStatisticsStale(c));
}

// A quarter and at least a thousand keys since the last time, in any one
// watched table.
TEST(IndexStatistics, StaleOnceATableGrewByAQuarter) {
    test::TestDb t;
    db::Connection& c = t.conn();
    const QString mark = schema::statisticsMark(QStringLiteral("PANMAE"));
    const struct {
        int then, now;
        bool stale;
    } cases[] = {
        {1, 1000, false},        {1, 1001, true},          {10000, 12499, false},
        {10000, 12500, true},    {100000, 124999, false},  {100000, 125000, true},
        {125000, 100000, false},  // fewer since (a counter set back)
    };
    for (const auto& k : cases) {
        setCounter(c, mark, k.then);
        setCounter(c, QStringLiteral("PANMAE"), k.now);
        EXPECT_EQ(schema::indexStatisticsStale(c), k.stale) << k.then << " -> " << k.now;
    }
    // A missing mark (a database of an earlier release) is stale.
    c.execute(QStringLiteral("DELETE FROM MAX_TABLE_DB WHERE TABLE_NAME = ?"), {mark});
    EXPECT_TRUE(schema::indexStatisticsStale(c));
    EXPECT_GT(schema::computeIndexStatistics(c), 20);
    EXPECT_FALSE(schema::indexStatisticsStale(c));
}

TEST(IndexStatistics, ComputedFiguresReachTheEngineAndItsPlans) {
    test::TestDb t;
    db::Connection& c = t.conn();
    addSlips(c, 100, 3000);
    EXPECT_EQ(selectivity(c, "IDX_PANMAETOP_GOGAEK"), 0.0);
    const QString sql = QStringLiteral(
        "SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND PANMAEDATE >= ? AND "
        "PANMAEDATE < ?");
    // With the figures of an empty table the date index looks the narrowest.
    EXPECT_TRUE(c.plan(sql).contains(QStringLiteral("IDX_PANMAETOP_DATE"))) << qPrintable(c.plan(sql));
    EXPECT_TRUE(schema::indexStatisticsStale(c));
    schema::computeIndexStatistics(c);
    EXPECT_NEAR(selectivity(c, "IDX_PANMAETOP_GOGAEK"), 1.0 / 40, 1e-6);
    EXPECT_NEAR(selectivity(c, "PK_PANMAETOP"), 1.0 / 3000, 1e-6);
    EXPECT_FALSE(schema::indexStatisticsStale(c));
    // The statement prepared before is prepared again with the new figures.
    EXPECT_FALSE(c.plan(sql).contains(QStringLiteral("IDX_PANMAETOP_DATE")))
        << qPrintable(c.plan(sql));
}

// The sign-in computes them when stale, and only then.
TEST(IndexStatistics, TheSignInComputesThemWhenStale) {
    test::TestDb t;
    db::Connection& c = t.conn();
    upgrade::setUnfinishedSlipCleanup([](db::Connection&) {});
    ASSERT_EQ(upgrade::runSignInUpgrade(c), upgrade::UpgradeResult::Continue);
    addSlips(c, 100, 2000);
    ASSERT_EQ(selectivity(c, "IDX_PANMAETOP_GOGAEK"), 0.0);
    int waits = 0;
    const upgrade::Progress progress = [&](const upgrade::ProgressEvent& e) {
        if (e.kind == upgrade::ProgressEvent::Kind::WaitShow) ++waits;
    };
    ASSERT_EQ(upgrade::runSignInUpgrade(c, progress), upgrade::UpgradeResult::Continue);
    EXPECT_GT(selectivity(c, "IDX_PANMAETOP_GOGAEK"), 0.0);
    EXPECT_EQ(waits, 1);
    // Not again until the tables grow again.
    waits = 0;
    addSlips(c, 2100, 400);
    ASSERT_EQ(upgrade::runSignInUpgrade(c, progress), upgrade::UpgradeResult::Continue);
    EXPECT_EQ(waits, 0);
    EXPECT_NEAR(selectivity(c, "PK_PANMAETOP"), 1.0 / 2000, 1e-6);
}

// The update's first sign-in (its own step run again) follows the same rule:
// figures that are not stale stay as they are, and stale or missing ones are
// computed once the step is done.
TEST(IndexStatistics, TheUpdatesFirstSignInComputesThemOnlyWhenDue) {
    const struct {
        const char* name;
        int slips;
        bool forgotten;  // no figures recorded, as an old database has
        bool computed;
    } cases[] = {
        {"not grown", 400, false, false},
        {"grown by more than a quarter", 2000, false, true},
        {"never computed", 400, true, true},
    };
    upgrade::setUnfinishedSlipCleanup([](db::Connection&) {});
    const QString mark = schema::statisticsMark(QStringLiteral("PANMAETOP"));
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        test::TestDb t;
        db::Connection& c = t.conn();
        ASSERT_EQ(upgrade::runSignInUpgrade(c), upgrade::UpgradeResult::Continue);
        addSlips(c, 100, k.slips);
        if (k.forgotten)
            for (const QString& table : schema::watchedTables())
                c.execute(QStringLiteral("DELETE FROM MAX_TABLE_DB WHERE TABLE_NAME = ?"),
                          {schema::statisticsMark(table)});
        c.execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = ? WHERE TABLE_NAME = "
                                 "'UPGRADE_OWN_STEP'"),
                  {upgrade::detail::kOwnStepVersion - 1});
        const auto recorded = [&] {
            return c.scalar(QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE "
                                           "TABLE_NAME = ?"),
                            {mark});
        };
        const QVariant before = recorded();
        upgrade::SignInUpgradeReport report;
        ASSERT_EQ(upgrade::runSignInUpgrade(c, {}, &report), upgrade::UpgradeResult::Continue);
        EXPECT_TRUE(report.stepsRun.contains(QStringLiteral("own step")));
        EXPECT_EQ(selectivity(c, "IDX_PANMAETOP_GOGAEK") > 0.0, k.computed);
        if (k.computed)
            EXPECT_EQ(recorded().toInt(), 100 + k.slips - 1);
        else
            EXPECT_EQ(recorded(), before);
        EXPECT_FALSE(schema::indexStatisticsStale(c));
    }
    upgrade::setUnfinishedSlipCleanup({});
}

}  // namespace
