// Bulk deletion of one customer's 2,000 slips with 6,000 lines (one purchase
// of 3 lines in every 10 slips, the rest sales of 3 lines drawing on the
// purchases' first-in-first-out layers), costing on, on a database of 20,000
// other slips, beside the baseline of one raw insert and its commit.
//   cmake -B build -DVIMBO_BUILD_BENCHMARKS=ON && cmake --build build --target bench_bulkdelete
//   VIMBO_BENCH_ASYNC_WRITES=1 build/bench/bench_bulkdelete
// Page writes are the database's own (MON$IO_STATS of MON$DATABASE, background
// writes included); with forced writes each counts as a synchronous write.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <vector>

#include "core/money/balance.h"
#include "core/settings.h"
#include "sales/bulkdelete.h"
#include "support/world.h"

using namespace vimbo;

namespace {

// These sizes also fix the result a run must report: 2,000 slips and 2,000 * 3 = 6,000 lines for
// each round. Their product has to stay below 100,000, the distance between the line keys of two
// rounds.
constexpr int kSlips = 2000;
constexpr int kLinesPerSlip = 3;
constexpr int kProducts = 2000;

// One database serves every round in the process. round goes up before each customer is written,
// so no two rounds share a key.
struct Seeded {
    bench::BenchDatabase db;
    bench::SeedInfo info;
    int round = 0;

    Seeded() {
        bench::SeedOptions o;
        o.products = kProducts;
        o.slips = 20000;
        o.bigCustomerSlips = 50;
        info = bench::seedDatabase(db.conn(), o);
        settings::setCon2(QStringLiteral("CON_2_SUN_INOUT_N"), 1);
        settings::setCon2(QStringLiteral("CON_2_SUN_INOUT_DATE"), QStringLiteral("2000-01-01"));
        settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("2"));
    }
};

// Built at the first call, which the benchmark makes before its timed loop.
Seeded& seeded() {
    static Seeded s;
    return s;
}

// One raw header insert and its commit.
double rawInsertMs(db::Connection& c) {
    std::vector<double> ms;
    for (int i = 0; i < 31; ++i) {
        // The clock covers the start of the transaction, the insert and the commit: the whole cost
        // of one small write.
        QElapsedTimer t;
        t.start();
        auto tr = c.begin();
        c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                 "JUNPU_GUBUN, PANMAENAME) VALUES (?, 1, 7, '기준')"),
                  {2000000000 - i}, tr.get());
        tr->commit();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    // The loop used the keys from 2,000,000,000 down to 1,999,999,970, all above this bound. They
    // are removed so that another call can insert the same keys again.
    c.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT > 1999999000"));
    return bench::median(ms);
}

// A new customer with the slips of one round, written in one transaction, its
// balance walked.
int writeCustomer(db::Connection& c, int round) {
    const int customer = 900000 + round;
    // Each round has 100,000 header keys and 100,000 line keys to itself. Round 1 writes customer
    // 900001, headers from 1,500,100,000 and lines from 1,600,100,000 to 1,600,105,999.
    const int headerBase = 1500000000 + round * 100000;
    const int lineBase = 1600000000 + round * 100000;
    auto tr = c.begin();
    c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, ?)"),
              {customer, QStringLiteral("벤치삭제%1").arg(round)}, tr.get());
    const QString header = QStringLiteral(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
        "PANMAEDATE, PANMAENAME, PANMAEPAY, MISUPAY, JAEPUM_SAEBU_CHANGGO_INT, SAEGUM_PRINT) "
        "VALUES (?, ?, ?, ?, ?, '거래', ?, ?, 1, '0')");
    const QString line = QStringLiteral(
        "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, JAEPUMCOUNT, "
        "S_JAEPUM_NAME, S_GUGAEK, SAEBU_GIBUN_NAME, SURANG, DANGA, PANMAEPAY, PANMAEDATE, "
        "SB_SUN_INOUT_N) VALUES (?, ?, ?, ?, '벤치', '.', ?, ?, ?, ?, ?, ?)");
    const QString link = QStringLiteral(
        "INSERT INTO SB_SUN_INOUT (SB_SUN_INOUT_COUNT, SB_SUN_IN_PANMAE_COUNT, "
        "SB_SUN_OUT_PANMAE_COUNT, SB_SUN_SB_SUN_INOUT_N, SB_SUN_SB_GUBUN) VALUES (?, ?, ?, 1, "
        "'매출')");
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0));
    int purchaseLine = 0;
    for (int i = 0; i < kSlips; ++i) {
        const int key = headerBase + i;
        // i = 0, 10, 20 and so on are purchases: 200 of them, against 1,800 sales with 5,400 lines
        // and as many links.
        const bool purchase = i % 10 == 0;
        // Four slips share a day, so the last one (i = 1999) falls 499 days after the first, well
        // before the cut-off date given to the deletion.
        const QDateTime date = start.addDays(i / 4);
        // The amounts agree with the lines written below: 3 * 24,000 = 72,000 for a purchase, 3 *
        // 1,500 = 4,500 for a sale. MISUPAY carries the purchase with a minus sign.
        c.execute(header,
                  {key, customer, purchase ? 6 : 5,
                   purchase ? QStringLiteral("구 매") : QStringLiteral("판 매"), date,
                   purchase ? 72000.0 : 4500.0, purchase ? -72000.0 : 4500.0},
                  tr.get());
        for (int n = 0; n < kLinesPerSlip; ++n) {
            const int lineKey = lineBase + i * kLinesPerSlip + n;
            // Takes the products in turn, from 1: offset 1,999 gives product 2,000 and offset
            // 2,000 gives product 1 again.
            const int product = (i * kLinesPerSlip + n) % kProducts + 1;
            if (purchase) {
                // 30 in, 9 of them drawn by the next nine sales.
                c.execute(line,
                          {lineKey, key, n + 1, product, QStringLiteral("매입"), 30.0, 800.0,
                           24000.0, date, 21.0},
                          tr.get());
            } else {
                c.execute(line,
                          {lineKey, key, n + 1, product, QStringLiteral("매출"), 1.0, 1500.0,
                           1500.0, date, 0.0},
                          tr.get());
                // Line n of a sale draws on line n of the purchase that opens its block of ten.
                // For i = 27 and n = 1, 27 / 10 * 10 is slip 20, so the offset is 20 * 3 + 1 = 61.
                purchaseLine = lineBase + (i / 10) * 10 * kLinesPerSlip + n;
                // The sale line's key serves as the link's own key too; it is unique because a
                // sale line has exactly one link.
                c.execute(link, {lineKey, purchaseLine, lineKey}, tr.get());
            }
        }
    }
    tr->commit();
    // The caller has timing paused here, so this walk over the new slips is not charged to the
    // deletion.
    money::recomputeCustomerBalance(c, customer);
    return customer;
}

void BM_BulkDeleteCustomerSlips(benchmark::State& state) {
    Seeded& s = seeded();
    db::Connection& c = s.db.conn();
    // Measured once, before the loop, so it is in neither the benchmark's time nor the page writes
    // counted below.
    const double baseline = rawInsertMs(c);
    std::vector<double> ms;
    qint64 writes = 0;
    int slips = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int customer = writeCustomer(c, ++s.round);
        const qint64 w0 = bench::databasePageWrites(c);
        state.ResumeTiming();
        QElapsedTimer t;
        // A clock of its own beside the benchmark's gives one sample for each round, from which
        // the median is taken.
        t.start();
        const sales::BulkDeleteResult r =
            sales::deleteSlipsThrough(c, customer, QDate(2030, 12, 31));
        ms.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        writes += bench::databasePageWrites(c) - w0;
        slips += r.slips;
        // A deletion that leaves slips or lines behind would look fast, so a wrong count marks the
        // run as failed.
        if (r.slips != kSlips || r.lines != kSlips * kLinesPerSlip)
            state.SkipWithError("not every slip was deleted");
        state.ResumeTiming();
    }
    const double med = bench::median(ms);
    state.counters["median_s"] = med / 1000;
    state.counters["per_slip_ms"] = med / kSlips;
    state.counters["raw_insert_ms"] = baseline;
    // Cost of one deleted slip in units of one raw insert: a median of 4,000 ms is 2 ms a slip,
    // and with a baseline of 1 ms the ratio is 2.
    state.counters["per_slip_ratio_to_raw"] = baseline > 0 ? med / kSlips / baseline : 0;
    state.counters["page_writes_per_slip"] = slips ? double(writes) / slips : 0;
    state.counters["async_writes"] = qEnvironmentVariableIntValue("VIMBO_BENCH_ASYNC_WRITES");
}
// The count is fixed because each iteration first has to write a whole customer. Real time is used
// because waiting for the disk does not show in CPU time.
BENCHMARK(BM_BulkDeleteCustomerSlips)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
