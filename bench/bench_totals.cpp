// The period totals on the seeded database (100,000 slips, 10,000 products;
// about 95,000 slips in 2023): the frame's carried-over balance and one
// grouping's rows with the slips of its largest row. Each totals window adds
// its own runs here.
// Run: QT_QPA_PLATFORM=offscreen ./bench_totals
#include <benchmark/benchmark.h>

#include <QApplication>

#include "core/messages.h"
#include "core/session.h"
#include "reports/totalsframe.h"
#include "support/seed.h"

using namespace vimbo;
using namespace vimbo::reports;

namespace {

const QDate kYearFrom(2023, 1, 1), kYearTo(2023, 12, 31);

struct World {
    bench::BenchDatabase db;
    bench::SeedInfo info;
    World() {
        ui::setMessageHandler(
            {[](const QString&, ui::Icon) {}, [](const QString&) { return true; }});
        bench::SeedOptions o;
        o.customers = 2000;
        o.products = 10000;
        o.slips = 100000;
        info = bench::seedDatabase(db.conn(), o);
        session().administrator = true;
    }
};

// Made once and never destroyed (Qt's clean-up among static destructors crashes).
QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_totals";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

World& world() {
    app();
    static World* w = new World;
    return *w;
}

TotalsFilter year() { return {kYearFrom, kYearTo, 0, {}, {}}; }

Grouping byCategory() {
    Grouping g;
    g.keys = {{QStringLiteral("PT.TOP_CHAMGO_GUBUN_S"), QStringLiteral("TOP_CHAMGO_GUBUN_S")}};
    g.order = QStringLiteral("PT.TOP_CHAMGO_GUBUN_S");
    return g;
}

void BM_CarriedOverAfterTheLastSlip(benchmark::State& state) {
    World& w = world();
    double total = 0;
    for (auto _ : state)
        total = inSnapshot(w.db.conn(), [&](db::Transaction& tr) {
            return carriedOver(w.db.conn(), QDate(2030, 1, 1), &tr).total();
        });
    state.counters["aim_ms"] = 200;
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_CarriedOverAfterTheLastSlip)->Unit(benchmark::kMillisecond)->UseRealTime();

// The group rows of a year by category, then the slips of the largest row.
void BM_CategoryRowsAndTheLargestRowsSlips(benchmark::State& state) {
    World& w = world();
    size_t slips = 0;
    for (auto _ : state) {
        inSnapshot(w.db.conn(), [&](db::Transaction& tr) {
            const Grouping g = byCategory();
            const db::QueryResult rows = groupRows(w.db.conn(), g, year(), {}, &tr);
            size_t largest = 0;
            for (size_t r = 1; r < rows.rows.size(); ++r)
                if (rows.value(r, QStringLiteral("TOP_PANMAE_PAY")).toDouble() >
                    rows.value(largest, QStringLiteral("TOP_PANMAE_PAY")).toDouble())
                    largest = r;
            const QVariantList key = groupKey(g, rows, largest);
            slips = groupSlips(w.db.conn(), g, &key, year(), {},
                               QStringLiteral("PT.*, T_Chang.JAEGO_JANGSO_NAME"),
                               QStringLiteral("PT.PANMAEDATE, PT.PANMAE_TOP_COUNT"), &tr)
                        .rows.size();
        });
    }
    state.counters["slips"] = double(slips);
    state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_CategoryRowsAndTheLargestRowsSlips)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
