// Customers made due by plain SQL (an import, an older release's PC, a
// hand's statement) in a shop of 20,000 customers, with the program's writer
// of what is due running on its own thread and the event loop running as in
// the program: the customer window's list and a type-ahead keystroke beside
// the same with nothing due (pages fetched, transactions, time), the longest
// stall of the main thread while the writer clears a backlog, how long the
// clearing takes and whether every stored balance then equals its whole
// walk, and what one of the writer's steps costs with and without a backlog.
// Run: QT_QPA_PLATFORM=offscreen ./bench_many_due
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "core/db/dataset.h"
#include "core/money/balance.h"
#include "core/money/duewriter.h"
#include "customers/customersearch.h"
#include "customers/hubqueries.h"
#include "support/world.h"

using namespace vimbo;

namespace {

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

// The longest the main thread went without running its event loop, as a
// timer of 1 ms sees it while the loop runs.
class StallMeter {
  public:
    StallMeter() {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (last_ >= 0) longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        clock_.start();
        timer_.start();
    }
    double longestMs() const { return double(longest_) / 1e6; }
    // What ran since the last tick was the clerk's own (a keystroke): not
    // counted as a stall.
    void restart() { last_ = clock_.nsecsElapsed(); }
    void reset() {
        longest_ = 0;
        last_ = -1;
    }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = -1, longest_ = 0;
};

// Runs the event loop until done() (checked every 20 ms) or ten minutes.
template <class F>
bool runLoopUntil(F done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Customers whose stored total is not the whole walk's (kinds 3 to 6 of the
// four texts, truncated), counted by the engine.
int storedAgainstRecount(db::Connection& c) {
    return c
        .scalar(QStringLiteral(
            "SELECT COUNT(*) FROM GOGAEK G WHERE COALESCE(G.TOTALMISUPAY, 0) <> (SELECT "
            "TRUNC(COALESCE(SUM(IIF(S.JUNPU_GUBUN BETWEEN 3 AND 6, COALESCE(S.MISUPAY, 0), "
            "0)), 0)) FROM PANMAETOP S WHERE S.GOGAEKCOUNT = G.GOGAEKCOUNT AND "
            "S.JUNPU_GUBUN_S IN ('판 매', '구 매', '수 금', '지 불'))"))
        .toInt();
}

// Writes every walk due, without the writer.
void settle(db::Connection& c) {
    for (int round = 0; round < 50; ++round) {
        const std::vector<int> due = money::customersDue(c);
        if (due.empty()) return;
        for (int k : due) money::writeDuePiece(c, k, money::kDuePieceSlips);
    }
}

// The first slip of each customer from first to last changed by plain SQL:
// every slip after it is stale.
void makeDue(db::Connection& c, int first, int last, double delta) {
    c.execute(QStringLiteral("UPDATE PANMAETOP T SET T.MISUPAY = COALESCE(T.MISUPAY, 0) + ? "
                             "WHERE T.GOGAEKCOUNT BETWEEN ? AND ? AND T.PANMAE_TOP_COUNT = "
                             "(SELECT MIN(L.PANMAE_TOP_COUNT) FROM PANMAETOP L WHERE "
                             "L.GOGAEKCOUNT = T.GOGAEKCOUNT)"),
              {delta, first, last});
}

struct Shop : bench::World {
    Shop()
        : bench::World({.customers = 20000,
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
    return *w;
}

db::Dataset& customers(TDM1& dm) { return *dm.dataset(QStringLiteral("Go_Query1")); }

// The customer window's list of every customer as 전체보기 opens it.
void openList(TDM1& dm) { customers::hub::openAllCustomers(dm, 1); }

// A keystroke of the type-ahead: the similar-name search of what is typed.
void keystroke(TDM1& dm) {
    customers::similarNameSearch(customers(dm),
                                 customers::similarNameText(QStringLiteral("거래처1234")),
                                 customers::SimilarNameColumns{}, false, true);
}

// The writer clearing a backlog on a database of its own (made before the
// shared shop, so the two never hold DM1 at once): customers ×
// slips each, every customer due from its first slip, while the event loop
// runs a type-ahead keystroke every 100 ms. The longest stall of the main
// thread beside the keystrokes' own time, the keystrokes' times, how long
// the writer took and what was left unequal to the whole walk.
void BM_WriterClearsABacklog(benchmark::State& state) {
    bench::app();
    const int customers = int(state.range(0)), each = int(state.range(1));
    bench::BenchDatabase db;
    bench::SeedOptions o;
    o.customers = customers;
    o.products = 50;
    o.slips = customers * each;
    o.linesPerSlip = 1;
    o.bigCustomerSlips = each;
    o.customerSlips = each;
    o.daysApart = 1;
    bench::seedDatabase(db.conn(), o);
    db::Connection& c = db.conn();
    bench::walkSeededShop(c);
    double stall = 0, seconds = 0;
    std::vector<double> keys;
    int due = 0, leftDue = 0, mismatched = 0;
    for (auto _ : state) {
        makeDue(c, 1, customers, 1);
        due = int(money::customersDue(c).size());
        StallMeter meter;
        QTimer typing;
        typing.setInterval(100);
        QObject::connect(&typing, &QTimer::timeout, [&] {
            QElapsedTimer t;
            t.start();
            keystroke(db.dm());
            keys.push_back(double(t.nsecsElapsed()) / 1e6);
            meter.restart();
        });
        typing.start();
        QElapsedTimer t;
        t.start();
        money::DueWriter::start(c.options());
        // Told by the writer, as the status bar is: the main thread reads
        // no mark itself.
        int left = due;
        QObject::connect(money::DueWriter::running(), &money::DueWriter::backlog,
                         [&left](int n) { left = n; });
        runLoopUntil([&] { return left == 0; });
        seconds = double(t.elapsed()) / 1000;
        typing.stop();
        stall = meter.longestMs();
        money::DueWriter::stop();
        leftDue = int(money::customersDue(c).size());
        mismatched = storedAgainstRecount(c);
    }
    state.counters["due"] = due;
    state.counters["seconds"] = seconds;
    state.counters["longest_stall_ms"] = stall;
    state.counters["keystroke_ms"] = keys.empty() ? 0 : bench::median(keys);
    state.counters["keystroke_ms_max"] =
        keys.empty() ? 0 : *std::max_element(keys.begin(), keys.end());
    state.counters["left_due"] = leftDue;
    state.counters["stored_not_recount"] = mismatched;
}
BENCHMARK(BM_WriterClearsABacklog)
    ->ArgNames({"customers", "slips"})
    ->Args({2000, 5})
    ->Args({20000, 5})
    ->Args({10, 2000})
    ->Args({20, 2000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// what: 0 the list, 1 the keystroke; with 1,000 customers due and the
// program's writer running (it writes them meanwhile on its own
// attachment), beside the same with nothing due and no writer: this
// attachment's page fetches and the time. The look runs inside the event
// loop.
void BM_LookWhileManyAreDue(benchmark::State& state) {
    Shop& w = shop();
    db::Connection& c = w.db.conn();
    TDM1& dm = w.db.dm();
    const bool list = state.range(0) == 0;
    auto look = [&] { list ? openList(dm) : keystroke(dm); };
    Cost none, first;
    int leftDue = 0, mismatched = 0;
    double delta = 1;
    for (auto _ : state) {
        state.PauseTiming();
        settle(c);
        look();
        none = costOf(c, look);
        delta = -delta;
        makeDue(c, 1, 1000, delta);
        money::DueWriter::start(c.options());
        int left = -1;
        QObject::connect(money::DueWriter::running(), &money::DueWriter::backlog,
                         [&left](int n) { left = n; });
        state.ResumeTiming();
        QTimer::singleShot(0, [&] { first = costOf(c, look); });
        runLoopUntil([&] { return first.ms > 0; });
        state.PauseTiming();
        runLoopUntil([&] { return left == 0; });
        money::DueWriter::stop();
        leftDue = int(money::customersDue(c).size());
        mismatched = storedAgainstRecount(c);
        state.ResumeTiming();
    }
    state.counters["none_fetches"] = none.fetches;
    state.counters["none_ms"] = none.ms;
    state.counters["due_fetches"] = first.fetches;
    state.counters["due_ms"] = first.ms;
    state.counters["ms_ratio"] = none.ms > 0 ? first.ms / none.ms : 0;
    state.counters["left_due"] = leftDue;
    state.counters["stored_not_recount"] = mismatched;
}
BENCHMARK(BM_LookWhileManyAreDue)
    ->ArgName("what")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One step of the writer (the next customer due found, its walk written)
// with nothing else due and with 19,999 other customers marked due: pages
// fetched and its time.
void BM_WriterStepAgainstTheBacklog(benchmark::State& state) {
    Shop& w = shop();
    db::Connection& c = w.db.conn();
    const bool backlog = state.range(0) == 1;
    std::vector<double> fetches, ms;
    settle(c);
    // The others marked as any writer marks them, their figures unchanged.
    if (backlog)
        c.execute(
            QStringLiteral("UPDATE PANMAETOP SET TOP_WALK_DUE = GOGAEKCOUNT WHERE "
                           "GOGAEKCOUNT BETWEEN 2 AND 20000"));
    double delta = 1;
    for (auto _ : state) {
        state.PauseTiming();
        makeDue(c, 1, 1, delta = -delta);
        state.ResumeTiming();
        const Cost step = costOf(c, [&] {
            const std::optional<int> next = money::nextCustomerDue(c, 0);
            if (next) money::writeDuePiece(c, *next, money::kDuePieceSlips);
        });
        fetches.push_back(step.fetches);
        ms.push_back(step.ms);
    }
    // The marks passed by hand: the figures were never changed.
    c.execute(QStringLiteral("UPDATE PANMAETOP SET TOP_WALK_DUE = -1 WHERE TOP_WALK_DUE >= 2"));
    state.counters["fetches"] = bench::median(fetches);
    state.counters["ms"] = bench::median(ms);
}
BENCHMARK(BM_WriterStepAgainstTheBacklog)
    ->ArgName("backlog")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
