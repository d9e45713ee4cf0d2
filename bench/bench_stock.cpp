// Stock posting and first-in-first-out cost of one sale line on a database of
// 10,000 products and 100,000 slips (3 lines each on sales, purchases and
// quotations; the purchase lines are the open layers).
//   cmake -B build -DVIMBO_BUILD_BENCHMARKS=ON && cmake --build build --target bench_stock
//   build/bench/bench_stock
// Every posting commits, and with forced writes (the engine's default) a
// commit waits for the disk. VIMBO_BENCH_ASYNC_WRITES=1 switches that off to
// show what the routines themselves cost.
#include <benchmark/benchmark.h>

#include "core/settings.h"
#include "core/stock/fifocost.h"
#include "core/stock/stockposting.h"
#include "support/seed.h"

using namespace vimbo;

namespace {

constexpr int kProducts = 10000;

struct Seeded {
    bench::BenchDatabase db;
    int nextSaleLine = 10000000;  // sale lines of the benchmark, past the seeded keys

    Seeded() {
        bench::SeedOptions o;
        o.products = kProducts;
        o.slips = 100000;
        bench::seedDatabase(db.conn(), o);
        // Costing on, every seeded purchase counting as a layer.
        settings::setCon2(QStringLiteral("CON_2_SUN_INOUT_N"), 1);
        settings::setCon2(QStringLiteral("CON_2_SUN_INOUT_DATE"), QStringLiteral("2000-01-01"));
        settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("2"));
    }
};

Seeded& seeded() {
    static Seeded s;
    return s;
}

stock::StockLine saleOf(int product) {
    stock::StockLine l;
    l.productKey = product;
    l.warehouse = 1;
    l.quantity = 2;
    l.unitPrice = 1000;
    l.amount = 2000;
    l.slipDate = QDateTime(QDate(2024, 6, 1), QTime(0, 0));
    return l;
}

// The sales editor's work for one saved line: stock out, then its cost.
void BM_SaleLineStockAndCost(benchmark::State& state) {
    Seeded& s = seeded();
    db::Connection& c = s.db.conn();
    int product = 0;
    for (auto _ : state) {
        product = product % kProducts + 1;
        const stock::StockLine l = saleOf(product);
        stock::postSaleLine(c, l);
        benchmark::DoNotOptimize(
            stock::applyFifoCost(c, ++s.nextSaleLine, product, l.quantity, l.unitPrice, 0));
    }
}
BENCHMARK(BM_SaleLineStockAndCost)->Unit(benchmark::kMillisecond)->MinTime(5)->UseRealTime();

void BM_SaleLineStockOnly(benchmark::State& state) {
    Seeded& s = seeded();
    db::Connection& c = s.db.conn();
    int product = 0;
    for (auto _ : state) {
        product = product % kProducts + 1;
        stock::postSaleLine(c, saleOf(product));
    }
}
BENCHMARK(BM_SaleLineStockOnly)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

// A changed line: its cost and stock taken back, then posted again.
void BM_SaleLineChange(benchmark::State& state) {
    Seeded& s = seeded();
    db::Connection& c = s.db.conn();
    int product = 0;
    for (auto _ : state) {
        product = product % kProducts + 1;
        const stock::StockLine l = saleOf(product);
        const int line = ++s.nextSaleLine;
        state.PauseTiming();
        stock::postSaleLine(c, l);
        stock::applyFifoCost(c, line, product, l.quantity, l.unitPrice, 0);
        state.ResumeTiming();
        stock::undoFifoCost(c, line);
        stock::takeBackSaleLine(c, l);
        stock::postSaleLine(c, l);
        benchmark::DoNotOptimize(
            stock::applyFifoCost(c, line, product, l.quantity, l.unitPrice, 0));
    }
}
BENCHMARK(BM_SaleLineChange)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
