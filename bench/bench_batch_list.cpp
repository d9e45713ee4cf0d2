// Month-end batch issue at scale: 3,000 customers with 60,000 sale slips of
// two lines in one month.
//   - the list in mode 0, paper and electronic (aim: under 2 s of CPU, the
//     process's own: the embedded engine's work is in it), beside the pages
//     one list fetches and those the engine's own GROUP BY of the same slips
//     fetches (aim: within 3x), and those of the engine's own count of the
//     slips' lines (engine_line_fetches): the item texts' "외 N건" counts
//     every line, so the list cannot read fewer pages than the slips and
//     their lines (with two lines a slip, the 3x itself);
//   - the same on a month among five, four lines a sale;
//   - the paper save of 500 ticked rows, each invoice with its slips marked
//     and the receivable walked (aim: under 30 s with VIMBO_BENCH_ASYNC_WRITES=1).
// Beside the save, the synchronous page writes (MON$IO_STATS of MON$DATABASE).
// The seed's old record versions are swept and one list built untimed
// before anything is timed.
//
//   cmake -B build -DVIMBO_BUILD_BENCHMARKS=ON && cmake --build build --target bench_batch_list
#include <benchmark/benchmark.h>

#include <ctime>

#include "core/session.h"
#include "support/world.h"
#include "taxinvoice/batchissue.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;

namespace {

constexpr int kCustomers = 3000;
constexpr int kSlips = 60000;
constexpr int kTicked = 500;
const QDate kFrom(2031, 3, 1), kTo(2031, 3, 31);

struct Seeded {
    bench::BenchDatabase db;

    Seeded() {
        db::Connection& c = db.conn();
        auto tr = c.begin();
        for (int k = 1; k <= kCustomers; ++k)
            c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, GG_SG_GG_N, "
                                     "GG_SG_M_GOGAEKCOUNT, SAUPNO) VALUES (?, ?, 1, ?, ?)"),
                      {k, QStringLiteral("거래처%1").arg(k, 4, 10, QLatin1Char('0')), k,
                       QStringLiteral("123-45-%1").arg(k, 5, 10, QLatin1Char('0'))},
                      tr.get());
        for (int i = 0; i < kSlips; ++i) {
            const int key = 100 + i;
            const int customer = 1 + i % kCustomers;
            const QDate day = kFrom.addDays(i % 31);
            c.execute(
                QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                               "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, "
                               "TOPGITAN2, TOPGITAN1, TOP_PANMAE_PAY, PANMAEPAY, TOPGITAS3, "
                               "SAEGUM_PRINT) VALUES (?, ?, ?, 5, '판 매', ?, 10000, 1000, 11000, "
                               "11000, ?, '0')"),
                {key, customer, customer, day,
                 i % 7 == 0 ? QStringLiteral("면세") : QStringLiteral("세별도")},
                tr.get());
            for (int n = 1; n <= 2; ++n)
                c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                                         "PANMAE_NO, S_JAEPUM_NAME, PANMAEDATE, SAE_GO_COUNT, "
                                         "SB_GG_SG_M_GOGAEKCOUNT) VALUES (?, ?, ?, '상품', ?, ?, "
                                         "?)"),
                          {key * 10 + n, key, n, day, customer, customer}, tr.get());
        }
        tr->commit();
        c.execute(
            QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 50000000 WHERE TABLE_NAME "
                           "IN ('PANMAETOP', 'TOP_SG_HISTORY')"));
        session().workingDate = kTo.toString(Qt::ISODate);
        session().userName = QStringLiteral("관리자");
        // The seed's old versions cleaned out before any timing.
        for (const char* table : {"PANMAETOP", "PANMAE", "GOGAEK"})
            c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    }
};

Seeded& seeded() {
    static Seeded s;
    return s;
}

qint64 lineFetches = 0;  // of the last engineLineCount

BatchRequest request(bool electronic) {
    BatchRequest q;
    q.from = kFrom;
    q.to = kTo;
    q.issueDate = kTo;
    q.electronic = electronic;
    return q;
}

// The engine's own GROUP BY of the slips the list sums (mode 0, issued ones
// left out unless all are summed), by the group's key alone.
void engineGroupBy(db::Connection& c, const BatchRequest& q) {
    const db::QueryResult r = c.select(
        QStringLiteral("SELECT PT.TOPGITAS3, %1, SUM(PT.TOP_PANMAE_PAY), SUM(PT.TOPGITAN2), "
                       "SUM(PT.TOPGITAN1), SUM(PT.IBGUM_PAY1), SUM(PT.DCPAY_1) FROM PANMAETOP PT "
                       "WHERE PT.PANMAEDATE > ? AND PT.PANMAEDATE < ? AND PT.JUNPU_GUBUN = 5%2 "
                       "GROUP BY 1, 2")
            .arg(q.electronic ? QStringLiteral("PT.TOP_GG_SG_M_GOGAEKCOUNT")
                              : QStringLiteral("PT.GOGAEKCOUNT"),
                 q.excludeIssued
                     ? QStringLiteral(" AND (PT.SAEGUM_PRINT <> '1' OR PT.SAEGUM_PRINT = '0')")
                     : QString()),
        {q.from.addDays(-1), q.to.addDays(1)});
    benchmark::DoNotOptimize(r.rows.size());
}

// What the item texts' count of lines costs the engine itself: its own count
// of the period's sale slips' lines, joined by the slip key.
void engineLineCount(db::Connection& c, const BatchRequest& q) {
    const qint64 f0 = bench::attachmentPageFetches(c);
    benchmark::DoNotOptimize(
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP PT JOIN PANMAE PS ON "
                                "PS.PANMAE_TOP_COUNT = PT.PANMAE_TOP_COUNT WHERE PT.PANMAEDATE > ? "
                                "AND PT.PANMAEDATE < ? AND PT.JUNPU_GUBUN = 5"),
                 {q.from.addDays(-1), q.to.addDays(1)}));
    lineFetches = bench::attachmentPageFetches(c) - f0;
}

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Times the list after one untimed build; then, each alone, one list and the
// engine's GROUP BY: pages fetched and process CPU.
void measureList(benchmark::State& state, db::Connection& c, const BatchRequest& q,
                 size_t leastRows) {
    buildBatchList(c, q);
    for (auto _ : state) {
        const BatchList l = buildBatchList(c, q);
        if (l.rows.size() < leastRows) state.SkipWithError("groups missing");
    }
    qint64 f0 = bench::attachmentPageFetches(c);
    double t0 = processCpuMs();
    engineGroupBy(c, q);
    const double engineCpu = processCpuMs() - t0;
    const qint64 engineFetches = bench::attachmentPageFetches(c) - f0;
    f0 = bench::attachmentPageFetches(c);
    t0 = processCpuMs();
    buildBatchList(c, q);
    const double cpu = processCpuMs() - t0;
    const qint64 fetches = bench::attachmentPageFetches(c) - f0;
    engineLineCount(c, q);
    state.counters["fetches"] = double(fetches);
    state.counters["engine_fetches"] = double(engineFetches);
    state.counters["fetch_ratio"] = engineFetches ? double(fetches) / double(engineFetches) : 0;
    state.counters["engine_line_fetches"] = double(lineFetches);
    state.counters["cpu_ms"] = cpu;
    state.counters["engine_cpu_ms"] = engineCpu;
}

void BM_List(benchmark::State& state) {
    measureList(state, seeded().db.conn(), request(state.range(0) == 1), size_t(kCustomers));
}
BENCHMARK(BM_List)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// A month among others: the seed's 2,000 customers with 20 weekly slips each
// (January to May 2023, four lines on a sale), March's paper list of every
// sale (the seed marks none issued).
void BM_ListMonthOfFive(benchmark::State& state) {
    bench::app();
    static bench::World* w = [] {
        auto* world = new bench::World({.customers = 2000,
                                        .products = 5000,
                                        .slips = 40000,
                                        .linesPerSlip = 4,
                                        .bigCustomerSlips = 0,
                                        .customerSlips = 20});
        for (const char* table : {"PANMAETOP", "PANMAE", "GOGAEK"})
            world->db.conn().scalar(
                QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        return world;
    }();
    BatchRequest q;
    q.from = QDate(2023, 3, 1);
    q.to = QDate(2023, 3, 31);
    q.issueDate = q.to;
    q.excludeIssued = false;
    measureList(state, w->db.conn(), q, 1000);
}
BENCHMARK(BM_ListMonthOfFive)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_PaperSave500(benchmark::State& state) {
    Seeded& s = seeded();
    db::Connection& c = s.db.conn();
    qint64 writes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const BatchRequest q = request(false);
        BatchList l = buildBatchList(c, q);
        if (l.rows.size() < size_t(kTicked)) {
            state.SkipWithError("too few rows left");
            break;
        }
        const qint64 w0 = bench::databasePageWrites(c);
        state.ResumeTiming();
        for (int i = 0; i < kTicked; ++i) savePaperBatchRow(c, q, l.rows[size_t(i)], 0);
        state.PauseTiming();
        writes += bench::databasePageWrites(c) - w0;
        state.ResumeTiming();
    }
    state.counters["page_writes_per_invoice"] =
        state.iterations() ? double(writes) / state.iterations() / kTicked : 0;
    state.counters["async_writes"] = qEnvironmentVariableIntValue("VIMBO_BENCH_ASYNC_WRITES");
}
BENCHMARK(BM_PaperSave500)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
