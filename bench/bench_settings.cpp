// The settings window's long runs on seeded databases: the profit
// recalculation over about 100,000 sale lines of 2,000 customers (costing off,
// then first-in-first-out on), and the transactions reset for 5,000 customers
// and 50,000 slips. Beside each time: the time per line (per customer) as a
// ratio to one raw PANMAE insert with its commit, and the page writes per
// line (per customer) from MON$IO_STATS.
//   cmake -B build -DVIMBO_BUILD_BENCHMARKS=ON && cmake --build build --target bench_settings
//   VIMBO_BENCH_ASYNC_WRITES=1 build/bench/bench_settings
//   build/bench/bench_settings            # forced writes, as a real database runs
// VIMBO_BENCH_SKIP_FIFO=1 leaves the first-in-first-out run out (it commits a
// key per link, which takes long with forced writes).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/db/fbconnection.h"
#include "core/settings.h"
#include "signin/datareset.h"
#include "signin/settingstools.h"
#include "support/world.h"

using namespace vimbo;

namespace {

// Page writes of this attachment so far; monitoring tables are read in a
// transaction of their own, which takes a fresh snapshot.
// Median of one raw slip-line insert and its commit, in milliseconds.
double baselineMs(db::Connection& c, int firstKey) {
    std::vector<double> ms;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        auto tr = c.begin();
        c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                                 "SAEBU_GIBUN_NAME, SURANG, DANGA, PANMAEPAY) "
                                 "VALUES (?, 0, 1, '매출', 1, 1000, 1000)"),
                  {firstKey + i}, tr.get());
        tr->commit();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    c.execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_COUNT >= ?"), {firstKey});
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void report(const char* what, double seconds, int units, const char* unit, double baseline,
            qint64 writes) {
    const double perUnitMs = seconds * 1000.0 / std::max(1, units);
    std::printf("%-34s %8.2f s  %7d %-9s  %8.3f ms/%s = %6.1f x baseline  %7.2f page writes/%s\n",
                what, seconds, units, unit, perUnitMs, unit, perUnitMs / baseline,
                double(writes) / std::max(1, units), unit);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool async = qEnvironmentVariableIntValue("VIMBO_BENCH_ASYNC_WRITES") != 0;
    std::printf("writes: %s\n", async ? "async (VIMBO_BENCH_ASYNC_WRITES=1)" : "forced");
    {
        bench::BenchDatabase db;
        db::Connection& c = db.conn();
        bench::SeedOptions o;
        o.customers = 2001;
        o.bigCustomerSlips = 0;
        o.customerSlips = 22;
        o.slips = 44445;  // three lines on each of 15 sales in 20 slips: about 100,000 sale lines
        const bench::SeedInfo seed = bench::seedDatabase(c, o);
        // The seed writes line names from a double ("품목9.000…"); name the
        // lines after their products so the recalculation finds each price.
        c.execute(QStringLiteral("UPDATE PANMAE SET S_JAEPUM_NAME = '품목' || JAEPUMCOUNT"));
        const int saleLines =
            c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE SAEBU_GIBUN_NAME = '매출'"))
                .toInt();
        const double base = baselineMs(c, seed.lines + 1000000);
        std::printf("seeded %d customers, %d slips, %d lines (%d sale lines) in %.1f s\n",
                    seed.customers, seed.slips, seed.lines, saleLines, seed.seconds);
        std::printf("baseline: one raw PANMAE insert and its commit, median %.3f ms\n", base);

        for (int fifo : {0, 1}) {
            if (fifo && qEnvironmentVariableIntValue("VIMBO_BENCH_SKIP_FIFO")) continue;
            settings::setCon2(QStringLiteral("CON_2_SUN_INOUT_N"), fifo);
            settings::setCon2(QStringLiteral("CON_2_SUN_INOUT_DATE"), QStringLiteral("2022-01-01"));
            const qint64 w0 = bench::attachmentPageWrites(c);
            QElapsedTimer t;
            t.start();
            const signin::ProfitResult r = signin::recalculateProfit(c, QDate(2023, 1, 1), 1);
            const double s = double(t.elapsed()) / 1000.0;
            report(fifo ? "profit recalculation, FIFO on" : "profit recalculation, costing off",
                   s, saleLines, "line", base, bench::attachmentPageWrites(c) - w0);
            std::printf("    (%d customers, %d slips, %d lines written)\n", r.customers, r.slips,
                        r.lines);
        }
    }
    {
        bench::BenchDatabase db;
        db::Connection& c = db.conn();
        bench::SeedOptions o;
        o.customers = 5000;
        o.bigCustomerSlips = 0;
        o.customerSlips = 10;
        o.slips = 50000;
        const bench::SeedInfo seed = bench::seedDatabase(c, o);
        // Running receivables for the carried slips to carry.
        c.execute(QStringLiteral("UPDATE PANMAETOP SET T28N1 = 1000 + MOD(PANMAE_TOP_COUNT, 97) * 10"));
        const double base = baselineMs(c, seed.lines + 1000000);
        std::printf("seeded %d customers, %d slips, %d lines in %.1f s; baseline median %.3f ms\n",
                    seed.customers, seed.slips, seed.lines, seed.seconds, base);
        const qint64 w0 = bench::attachmentPageWrites(c);
        QElapsedTimer t;
        t.start();
        const signin::ResetResult r =
            signin::resetData(c, signin::ResetItem::Transactions, QDate(2023, 2, 1), true);
        const double s = double(t.elapsed()) / 1000.0;
        report("reset item 2 (transactions)", s, seed.customers, "customer", base,
               bench::attachmentPageWrites(c) - w0);
        std::printf("    (%d carried slips, %d headers and %d lines deleted)\n", r.carriedSlips,
                    r.deletedHeaders, r.deletedLines);
    }
    return 0;
}
