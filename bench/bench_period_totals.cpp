// Totals that read their period: on the seeded database (100,000 slips, 10,000
// products; 2023 holds 95,000 headers and 256,500 lines), and on a small shop
// (among 5,000 products, and June's products among 10,000), June 2023 and the
// year 2023 of the customer, product and date totals, and the carry-over every
// totals window shows, each beside the engine's own GROUP BY of the same rows
// timed in the same run (engine_ms, ratio; aims: a month 2x, a year 1.5x).
// Arg history 1 runs the same after two earlier years (2021, 2022) and two
// later ones (2024, 2025) are added, each half of 2023's slips and lines:
// what a run reads (fetches, beside engine_fetches) and its ratio must not
// grow with them.
// Run: QT_QPA_PLATFORM=offscreen ./bench_period_totals
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <vector>

#include "core/money/balance.h"
#include "core/session.h"
#include "reports/customertotals.h"
#include "reports/datetotals.h"
#include "reports/producttotals.h"
#include "reports/totalsframe.h"
#include "support/history.h"
#include "support/world.h"

using namespace vimbo;
using namespace vimbo::reports;

namespace {

struct World : bench::World {
    explicit World(const bench::SeedOptions& options) : bench::World(options) {
        money::recomputeAllCustomerBalances(db.conn(), money::allCustomerKeys(db.conn()));
        session().administrator = true;
        db::Connection& c = db.conn();
        // The products in use and the lines named as their products, so that
        // the product run matches them.
        c.execute(QStringLiteral("UPDATE JAEPUM SET JAE_STOP = '사용'"));
        c.execute(QStringLiteral(
            "UPDATE PANMAE PS SET S_GUGAEK = '.', S_JAEPUM_NAME = (SELECT JP.JAEPUMNAME FROM "
            "JAEPUM JP WHERE JP.JAEPUMCOUNT = PS.JAEPUMCOUNT)"));
        // The old versions the set-up left (the lines and the month sums
        // their triggers rewrote).
        bench::sweepOldVersions(c);
    }

    // Two earlier and two later years, each the odd-keyed half of 2023's
    // slips and their lines, dates moved by whole years. Once.
    void addHistory() {
        if (history) return;
        history = true;
        bench::addHistory(db.conn(), QDate(2023, 1, 1), QDate(2024, 1, 1), {-2, -1, 1, 2},
                          QStringLiteral("MOD(PANMAE_TOP_COUNT, 2) = 1"));
    }
    bool history = false;
};

// The seeded shop, or a small shop: 2,000 customers with 20 slips each
// through 2023 (about 3,300 headers and 11,000 lines a month), 5,000
// products; or the same small shop among 10,000 products (a month's lines
// name about a third of them). Each made once and never destroyed.
World& world(int small) {
    bench::app();
    if (small) {
        const bench::SeedOptions o{.customers = 2000,
                                   .products = small == 2 ? 10000 : 5000,
                                   .slips = 40000,
                                   .linesPerSlip = 4,
                                   .bigCustomerSlips = 20,
                                   .customerSlips = 20,
                                   .daysApart = 18,
                                   .firstDaySpread = 18};
        static World* shops[2] = {};
        World*& w = shops[small - 1];
        if (!w) w = new World(o);
        return *w;
    }
    static World* w = new World({.customers = 2000, .products = 10000, .slips = 100000});
    return *w;
}

enum What {
    CarryOver,
    CustomersMonth,
    CustomersYear,
    ProductsMonth,
    ProductsYear,
    DatesMonth,
    DatesYear
};

TotalsFilter june() { return {QDate(2023, 6, 1), QDate(2023, 6, 30), 0, {}, {}}; }
TotalsFilter year() { return {QDate(2023, 1, 1), QDate(2023, 12, 31), 0, {}, {}}; }

QVariantList period(const TotalsFilter& f) {
    return {QDateTime(f.from, QTime(0, 0)), QDateTime(f.to.addDays(1), QTime(0, 0))};
}

// The engine's GROUP BY of the rows the run totals: the period's headers of
// kinds 3 to 6 by customer key; the period's lines of the four kinds, the
// stock keeper's left out, by product key.
bool oneMonth(What what) {
    return what == CustomersMonth || what == ProductsMonth || what == DatesMonth ||
           what == CarryOver;
}

void engineGroupBy(db::Connection& c, What what) {
    const QVariantList p = period(oneMonth(what) ? june() : year());
    if (what == ProductsMonth || what == ProductsYear) {
        c.select(QStringLiteral(
                     "SELECT JAEPUMCOUNT, SUM(MAECHUL_GIBUN_SURANG), SUM(MAECHUL_BANIB_SURANG), "
                     "SUM(MAEIB_GIBUN_SURANG), SUM(MAEIB_BANCHUL_SURANG), SUM(MAECHUL_GIBUN_PAY), "
                     "SUM(MAECHUL_BANIB_PAY), SUM(MAEIB_GIBUN_PAY), SUM(MAEIB_BANCHUL_PAY), "
                     "SUM(J_MAEIB_DANGA_SUN) FROM PANMAE WHERE SAEBU_GIBUN_NAME IN (?, ?, ?, ?) "
                     "AND PANMAEDATE >= ? AND PANMAEDATE < ? AND (S_TOP_GOGAEKNAME <> ? OR "
                     "S_TOP_GOGAEKNAME IS NULL) GROUP BY JAEPUMCOUNT"),
                 {QStringLiteral("매출"), QStringLiteral("매입"), QStringLiteral("반입"),
                  QStringLiteral("반출"), p[0], p[1], kStockKeeper});
        return;
    }
    if (what == DatesMonth || what == DatesYear) {
        c.select(QStringLiteral(
                     "SELECT PT.PANMAEDATE, SUM(PT.TOP_PANMAE_PAY), "
                     "SUM(PT.IBGUM_PAY1), SUM(PT.DCPAY_1), SUM(PT.TOP_MAEIB_PAY), "
                     "SUM(PT.MAEIB_MISU_PAY), SUM(PT.DCPAY_2), SUM(PT.GITAPAY4) FROM PANMAETOP PT "
                     "WHERE PT.PANMAEDATE >= ? AND PT.PANMAEDATE < ? AND PT.JUNPU_GUBUN > 2 AND "
                     "PT.JUNPU_GUBUN < 7 GROUP BY PT.PANMAEDATE PLAN SORT (PT INDEX "
                     "(IDX_PANMAETOP_DATE))"),
                 p);
        return;
    }
    c.select(QStringLiteral(
                 "SELECT PT.GOGAEKCOUNT, SUM(PT.TOP_PANMAE_PAY), SUM(PT.IBGUM_PAY1), "
                 "SUM(PT.DCPAY_1), SUM(PT.TOP_MAEIB_PAY), SUM(PT.MAEIB_MISU_PAY), SUM(PT.DCPAY_2), "
                 "SUM(PT.GITAPAY4), SUM(PT.PM_GONG), SUM(PT.PM_VAT), SUM(PT.MI_GONG), "
                 "SUM(PT.MI_VAT), SUM(PT.TOPGITAN2), SUM(PT.TOPGITAN1) FROM PANMAETOP PT WHERE "
                 "PT.PANMAEDATE >= ? AND PT.PANMAEDATE < ? AND PT.JUNPU_GUBUN > 2 AND "
                 "PT.JUNPU_GUBUN < 7 GROUP BY PT.GOGAEKCOUNT"),
             p);
}

// What the windows run: the customer window's rows with its carry-over, the
// product window's rows (tab 0, the stock keeper hidden), the carry-over alone.
size_t ours(db::Connection& c, What what) {
    switch (what) {
        case CarryOver:
            benchmark::DoNotOptimize(carriedOver(c, june().from));
            return 1;
        case CustomersMonth:
        case CustomersYear: {
            const TotalsFilter f = what == CustomersMonth ? june() : year();
            return inSnapshot(c, [&](db::Transaction& tr) {
                CarriedOver carried;
                const db::QueryResult rows = customerRows(c, f, {}, &tr, &carried);
                Summary s = summarize(rows);
                s.carried = carriedOverWholeWon(carried);
                benchmark::DoNotOptimize(panelTexts(s));
                return rows.rows.size();
            });
        }
        case DatesMonth:
        case DatesYear: {
            // The date window's rows and its panel (its carry-over is the
            // customer window's).
            const TotalsFilter f = what == DatesMonth ? june() : year();
            return inSnapshot(c, [&](db::Transaction& tr) {
                const db::QueryResult rows = groupRows(c, dateGrouping(), f, {}, &tr);
                benchmark::DoNotOptimize(panelTexts(summarize(rows)));
                return rows.rows.size();
            });
        }
        case ProductsMonth:
        case ProductsYear: {
            const TotalsFilter f = what == ProductsMonth ? june() : year();
            ProductRun r;
            r.from = f.from;
            r.to = f.to;
            const db::QueryResult rows = productRows(c, r);
            benchmark::DoNotOptimize(productFooter(rows));
            return rows.rows.size();
        }
    }
    return 0;
}

void BM_PeriodTotals(benchmark::State& state) {
    World& w = world(int(state.range(2)));
    if (state.range(1) == 1) w.addHistory();
    db::Connection& c = w.db.conn();
    const What what = What(state.range(0));
    // One untimed run of each, while the engine still collects what the
    // set-up's updates left; then the engine's statement and ours in turns,
    // so that both meet the same state of the machine and the page cache.
    engineGroupBy(c, what);
    size_t rows = ours(c, what);
    std::vector<double> ms, engineMs;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        engineGroupBy(c, what);
        engineMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        rows = ours(c, what);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double engine = bench::median(engineMs);
    // What one run reads, beside the engine's: pages fetched (cache or disk).
    qint64 fetched = bench::attachmentPageFetches(c);
    engineGroupBy(c, what);
    const qint64 engineFetches = bench::attachmentPageFetches(c) - fetched;
    fetched = bench::attachmentPageFetches(c);
    ours(c, what);
    state.counters["fetches"] = double(bench::attachmentPageFetches(c) - fetched);
    state.counters["engine_fetches"] = double(engineFetches);
    const double med = bench::median(ms);
    state.counters["rows"] = double(rows);
    state.counters["median_ms"] = med;
    state.counters["engine_ms"] = engine;
    if (what != CarryOver) {
        state.counters["ratio"] = engine > 0 ? med / engine : 0;
        state.counters["aim_ratio"] = oneMonth(what) ? 2.0 : 1.5;
        return;
    }
    // What the old sum over every slip before the start read, and whether the
    // month sums give its figure.
    const QVariantList before{QDateTime(june().from, QTime(0, 0))};
    state.counters["headers_before_start"] =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAEDATE < ?"), before)
            .toDouble();
    state.counters["month_sum_rows"] =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM GOGAEK_MONTH_SUM")).toDouble();
    const double direct =
        c.scalar(QStringLiteral("SELECT COALESCE(SUM(TOP_PANMAE_MISU_PAY), 0) - "
                                "COALESCE(SUM(TOP_MAEIB_MISU_PAY), 0) FROM PANMAETOP WHERE "
                                "PANMAEDATE < ? AND JUNPU_GUBUN > 2 AND JUNPU_GUBUN < 7"),
                 before)
            .toDouble();
    state.counters["equal_to_the_slips_sum"] = carriedOver(c, june().from).slips == direct;
}
// what: 0 carry-over, 1 customers June, 2 customers 2023, 3 products June,
// 4 products 2023, 5 dates June, 6 dates 2023; history 0, then 1 with four
// more years; small 0 the seeded shop, 1 the small shop, 2 the small shop
// among 10,000 products (its month's product totals).
BENCHMARK(BM_PeriodTotals)
    ->ArgNames({"what", "history", "small"})
    ->ArgsProduct({{3}, {0, 1}, {2}})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0}, {1}})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {1}, {1}})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0}, {0}})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {1}, {0}})
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
