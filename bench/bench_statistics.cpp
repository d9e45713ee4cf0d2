// Index statistics on the seeded database (100,000 slips, 10,000 products):
// what computing them costs, and the statements that read one customer's
// slips of a period on a database the program made (statistics of empty
// tables) and with statistics computed, in time and pages fetched: the
// ledger of a customer with 50 slips, the consolidation with its card sum of
// one customer's month, the customer totals' slip list of one customer's year.
// Run: QT_QPA_PLATFORM=offscreen ./bench_statistics
#include <benchmark/benchmark.h>

#include "core/money/balance.h"
#include "core/schema/monthsums.h"
#include "core/schema/statistics.h"
#include "core/session.h"
#include "ledgers/customerledger.h"
#include "reports/customertotals.h"
#include "support/world.h"
#include "taxinvoice/consolidation.h"

using namespace vimbo;

namespace {

struct World : bench::World {
    World() : bench::World({.customers = 2000, .products = 10000, .slips = 100000}) {
        money::recomputeAllCustomerBalances(db.conn(), money::allCustomerKeys(db.conn()));
        session().administrator = true;
        // Each customer its own head office, every slip free for an invoice.
        db.conn().execute(QStringLiteral(
            "UPDATE PANMAETOP SET TOP_GG_SG_M_GOGAEKCOUNT = GOGAEKCOUNT, SAEGUM_PRINT = '0'"));
    }
    bool computed = false;
};

World& world() {
    bench::app();
    static World* w = new World;
    return *w;
}

void run(db::Connection& c, int what, int customer) {
    switch (what) {
        case 0: {
            ledgers::ledger::LedgerRequest rq;
            rq.customerKey = customer;
            rq.from = QDate(2000, 1, 1);
            rq.to = QDate(2030, 12, 31);
            benchmark::DoNotOptimize(ledgers::ledger::buildLedger(c, rq));
            break;
        }
        case 1: {
            taxinvoice::ConsolidationRequest q;
            q.customerKey = customer;
            q.from = QDate(2023, 3, 1);
            q.to = QDate(2023, 3, 31);
            q.invoiceKind = QStringLiteral("1");
            benchmark::DoNotOptimize(taxinvoice::consolidate(c, q));
            break;
        }
        default: {
            const reports::TotalsFilter year{QDate(2023, 1, 1), QDate(2023, 12, 31), 0, {}, {}};
            benchmark::DoNotOptimize(reports::customerSlips(c, year, {}, customer));
            break;
        }
    }
}

// what: 0 the ledger, 1 the consolidation, 2 the customer totals' slip list.
void BM_CustomerStatements(benchmark::State& state, bool statistics) {
    World& w = world();
    db::Connection& c = w.db.conn();
    if (statistics && !w.computed) {
        schema::computeIndexStatistics(c);
        w.computed = true;
    }
    const int what = int(state.range(0));
    const int customer = w.info.typicalCustomer;
    run(c, what, customer);  // prepared once, as a window's second run
    const qint64 f0 = bench::attachmentPageFetches(c);
    run(c, what, customer);
    state.counters["page_fetches"] = double(bench::attachmentPageFetches(c) - f0);
    for (auto _ : state) run(c, what, customer);
    if (what == 0) state.counters["aim_ms"] = 200;
}
BENCHMARK_CAPTURE(BM_CustomerStatements, no_statistics, false)
    ->ArgName("ledger0_consolidation1_sliplist2")->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Computing every index's statistics, as a sign-in does once the tables grew.
void BM_ComputeIndexStatistics(benchmark::State& state) {
    World& w = world();
    int indexes = 0;
    for (auto _ : state) indexes = schema::computeIndexStatistics(w.db.conn());
    w.computed = true;
    state.counters["indexes"] = indexes;
    state.counters["async_writes"] = qEnvironmentVariableIntValue("VIMBO_BENCH_ASYNC_WRITES");
}
BENCHMARK(BM_ComputeIndexStatistics)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_CAPTURE(BM_CustomerStatements, computed_statistics, true)
    ->ArgName("ledger0_consolidation1_sliplist2")->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The totals' month sums made anew from every slip and line, as a data reset
// or a database import ends and our own upgrade step fills them.
void BM_RefillMonthSums(benchmark::State& state) {
    World& w = world();
    db::Connection& c = w.db.conn();
    for (auto _ : state) {
        auto tr = c.begin();
        schema::refillMonthSums(c, *tr);
        tr->commit();
    }
    state.counters["customer_rows"] =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM GOGAEK_MONTH_SUM")).toDouble();
    state.counters["product_rows"] =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM JAEPUM_MONTH_SUM")).toDouble();
}
BENCHMARK(BM_RefillMonthSums)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
