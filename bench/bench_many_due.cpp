// A shop of 20,000 customers after 1,000 of them became due at once (an
// import, an older release's PC, plain SQL): the first customer list, then
// ten lists after it and a type-ahead keystroke among the customers, each
// measured in the pages it fetches and the transactions it starts, beside
// the same list with nothing due. Where the program writes what is due
// between the clerk's actions (money::writeDueWalks), its writer is
// installed as the program installs it and one such step runs before each
// later list (a quick clerk), and the steps to write everything are
// counted. Run: QT_QPA_PLATFORM=offscreen ./bench_many_due
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

#include "core/db/dataset.h"
#include "core/money/balance.h"
#if __has_include("core/money/duewriter.h")
#include "core/money/duewriter.h"
#endif
#include "customers/customersearch.h"
#include "support/world.h"

using namespace vimbo;

namespace {

constexpr int kCustomers = 20000, kDue = 1000;

struct Shop : bench::World {
    Shop()
        : bench::World({.customers = kCustomers,
                        .products = 50,
                        .slips = 40000,
                        .linesPerSlip = 1,
                        .bigCustomerSlips = 2,
                        .customerSlips = 2,
                        .daysApart = 3,
                        .firstDaySpread = 3}) {}
};

Shop& shop() {
    bench::app();
    static Shop* w = new Shop;
#if __has_include("core/money/duewriter.h")
    // As the program starts; no event loop runs here, so its steps are the
    // ones each benchmark runs itself.
    money::installDueWriter();
#endif
    return *w;
}

db::Dataset& customers(Shop& w) { return *w.db.dm().dataset(QStringLiteral("Go_Query1")); }

// The customer window's list as it opens (its walk of what is due first).
void openList(Shop& w) {
    db::Dataset& d = customers(w);
    d.close();
    d.setSelectSql(
        QStringLiteral("Select * From GoGaek Where GoGaekCount <= 1200 Order By "
                       "GoGaekCount"));
    d.open();
}

// A keystroke of the type-ahead: the similar-name search of what is typed.
void keystroke(Shop& w) {
    customers::similarNameSearch(customers(w),
                                 customers::similarNameText(QStringLiteral("거래처1234")),
                                 customers::SimilarNameColumns{}, false, true);
}

struct Cost {
    double fetches = 0, transactions = 0, ms = 0;
};
template <class F>
Cost costOf(db::Connection& c, F&& f) {
    const bench::IoCounters a = bench::databaseCounters(c);
    QElapsedTimer t;
    t.start();
    f();
    Cost out;
    out.ms = double(t.nsecsElapsed()) / 1e6;
    const bench::IoCounters b = bench::databaseCounters(c);
    out.fetches = double(b.fetches - a.fetches);
    out.transactions = double(b.transactions - a.transactions - 1);
    return out;
}

// Writes every walk, so nothing is due.
void settle(db::Connection& c) {
    for (int i = 0; i < 400 && !money::customersDue(c).empty(); ++i)
#if __has_include("core/money/duewriter.h")
        money::writeDueWalks(c);
#else
        money::walkShownBalances(c, false);
#endif
}

// The first slip of each of the first kDue customers changed by plain SQL.
void makeDue(db::Connection& c, double delta) {
    c.execute(QStringLiteral("UPDATE PANMAETOP T SET T.MISUPAY = COALESCE(T.MISUPAY, 0) + ? "
                             "WHERE T.GOGAEKCOUNT <= ? AND T.PANMAE_TOP_COUNT = (SELECT "
                             "MIN(L.PANMAE_TOP_COUNT) FROM PANMAETOP L WHERE L.GOGAEKCOUNT = "
                             "T.GOGAEKCOUNT)"),
              {delta, kDue});
}

// what: 0 the list, 1 the keystroke. Counters: the same with nothing due
// (none_*), the first after kDue became due (first_*), the ten after it
// (later_* median and max), the program's steps between them (steps_between:
// 1 where the program writes between the clerk's actions) and what was still
// due after the ten (left_due).
void BM_ListsAfterManyDue(benchmark::State& state) {
    Shop& w = shop();
    db::Connection& c = w.db.conn();
    const bool list = state.range(0) == 0;
    auto look = [&] { list ? openList(w) : keystroke(w); };
    Cost none, first;
    std::vector<double> laterFetches, laterTransactions, laterMs;
    int leftDue = 0, stepsBetween = 0;
    double delta = 1;
    for (auto _ : state) {
        state.PauseTiming();
        settle(c);
        look();
        none = costOf(c, look);
        delta = -delta;
        makeDue(c, delta);
        state.ResumeTiming();
        first = costOf(c, look);
        laterFetches.clear();
        laterTransactions.clear();
        laterMs.clear();
        for (int i = 0; i < 10; ++i) {
#if __has_include("core/money/duewriter.h")
            money::writeDueWalks(c);
            stepsBetween = 1;
#endif
            const Cost later = costOf(c, look);
            laterFetches.push_back(later.fetches);
            laterTransactions.push_back(later.transactions);
            laterMs.push_back(later.ms);
        }
        state.PauseTiming();
        leftDue = int(money::customersDue(c).size());
        state.ResumeTiming();
    }
    state.counters["none_fetches"] = none.fetches;
    state.counters["none_ms"] = none.ms;
    state.counters["first_fetches"] = first.fetches;
    state.counters["first_transactions"] = first.transactions;
    state.counters["first_ms"] = first.ms;
    state.counters["later_fetches"] = bench::median(laterFetches);
    state.counters["later_fetches_max"] =
        *std::max_element(laterFetches.begin(), laterFetches.end());
    state.counters["later_transactions"] = bench::median(laterTransactions);
    state.counters["later_ms"] = bench::median(laterMs);
    state.counters["later_ms_max"] = *std::max_element(laterMs.begin(), laterMs.end());
    state.counters["fetch_ratio"] =
        none.fetches > 0 ? bench::median(laterFetches) / none.fetches : 0;
    state.counters["steps_between"] = stepsBetween;
    state.counters["left_due"] = leftDue;
}
BENCHMARK(BM_ListsAfterManyDue)
    ->ArgName("what")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#if __has_include("core/money/duewriter.h")
// The program's own steps through kDue customers due, nothing else between:
// how many steps, their transactions and the longest step (what a clerk's
// key press may wait behind at most).
void BM_WriterStepsThroughManyDue(benchmark::State& state) {
    Shop& w = shop();
    db::Connection& c = w.db.conn();
    std::vector<double> ms;
    int steps = 0;
    Cost all;
    double delta = 1;
    for (auto _ : state) {
        state.PauseTiming();
        settle(c);
        delta = -delta;
        makeDue(c, delta);
        openList(w);  // the first list, which leaves the rest to the steps
        ms.clear();
        steps = 0;
        state.ResumeTiming();
        all = costOf(c, [&] {
            for (int left = 1; left > 0 && steps < 1000; ++steps) {
                QElapsedTimer t;
                t.start();
                left = money::writeDueWalks(c);
                ms.push_back(double(t.nsecsElapsed()) / 1e6);
            }
        });
    }
    state.counters["steps"] = steps;
    state.counters["transactions"] = all.transactions;
    state.counters["step_ms"] = bench::median(ms);
    state.counters["step_ms_max"] = *std::max_element(ms.begin(), ms.end());
}
BENCHMARK(BM_WriterStepsThroughManyDue)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
