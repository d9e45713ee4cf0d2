// Slip totals and running receivables on a database of 2,000 customers and
// 100,000 slips (3 lines on each sale, purchase and quotation): the totals of
// one slip, the running receivable of a customer with 50 slips and of one with
// 5,000, and the all-customers run.
//   cmake -B build -DVIMBO_BUILD_BENCHMARKS=ON && cmake --build build --target bench_money
//   build/bench/bench_money
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <cstdio>

#include "core/money/balance.h"
#include "core/money/saletotals.h"
#include "support/seed.h"

using namespace vimbo;
using namespace vimbo::money;

namespace {

bench::BenchDatabase* g_db = nullptr;
bench::SeedInfo g_seed;
std::vector<int> g_customers;

void BM_SaleTotals(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(computeSaleTotals(g_db->conn(), g_seed.typicalSaleSlip));
}

void BM_Receivable50Slips(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(recomputeCustomerBalance(g_db->conn(), g_seed.typicalCustomer));
}

// What closing a sale's entry window costs: its totals, then its customer's balance.
void BM_TotalsAndReceivable50Slips(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(computeSaleTotals(g_db->conn(), g_seed.typicalSaleSlip));
        benchmark::DoNotOptimize(recomputeCustomerBalance(g_db->conn(), g_seed.typicalCustomer));
    }
}

void BM_Receivable5000Slips(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(recomputeCustomerBalance(g_db->conn(), g_seed.bigCustomer));
}

void BM_AllCustomers(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(recomputeAllCustomerBalances(g_db->conn(), g_customers));
}

}  // namespace

BENCHMARK(BM_SaleTotals)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Receivable50Slips)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TotalsAndReceivable50Slips)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Receivable5000Slips)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AllCustomers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::BenchDatabase db;
    g_db = &db;
    g_seed = bench::seedDatabase(db.conn());
    std::fprintf(stderr, "seeded %d customers, %d slips, %d lines in %.1f s\n", g_seed.customers,
                 g_seed.slips, g_seed.lines, g_seed.seconds);
    // The first run makes every balance consistent; the benchmarks then
    // measure the usual case, where a walk finds little to change.
    g_customers = allCustomerKeys(db.conn());
    QElapsedTimer first;
    first.start();
    recomputeAllCustomerBalances(db.conn(), g_customers);
    std::fprintf(stderr, "first all-customers run (every slip rewritten): %.1f s\n",
                 double(first.elapsed()) / 1000.0);
    computeSaleTotals(db.conn(), g_seed.typicalSaleSlip);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_db = nullptr;
    return 0;
}
