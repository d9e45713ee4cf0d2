// The imports. A marketplace order sheet of 1,000 orders (three lines each: a
// stocked product, its option, its delivery) imported on the seeded database
// with first-in-first-out costing on, beside the baseline of one raw insert
// and its commit. An earlier edition's database (the seeded world: 2,000
// customers, 10,000 products, 100,000 slips and their lines) through the
// standard procedure into a reset database, once: seconds per step
// (step_<n>_s, the names on stderr), for the run and its page writes. And a
// BraskParvel database of the older layout built by the engine (2,000
// customers, 10,000 products, 100,000 headers, 270,000 lines) the same way.
//   cmake -B build -DVIMBO_BUILD_BENCHMARKS=ON && cmake --build build --target bench_import
//   VIMBO_BENCH_ASYNC_WRITES=1 build/bench/bench_import
// Page writes are the database's own (MON$IO_STATS of MON$DATABASE, background
// writes included); with forced writes each counts as a synchronous write.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/excel/excelreader.h"
#include "core/excel/sheetwriter.h"
#include "core/settings.h"
#include "dataimport/earlieredition.h"
#include "dataimport/marketorders.h"
#include "dataimport/olderprogram.h"
#include "signin/datareset.h"
#include "support/world.h"
// The older programs' layout, shared with the import tests.
#include "../tests/dataimport/olderfixture.h"

using namespace vimbo;
namespace market = vimbo::dataimport::market;

namespace {

// Sets the sheet's row count, the slips and lines each import must report (1,000 and 3 x 1,000 =
// 3,000), and the divisor of every per-order figure.
constexpr int kOrders = 1000;

// The members are built before the constructor body runs, so the database and the temporary
// directory exist when the body starts filling them. The sheet is kept in memory, so no import
// pass pays for reading the workbook.
struct Seeded {
    bench::BenchDatabase db;
    bench::SeedInfo info;
    QTemporaryDir dir;
    excel::Sheet sheet;

    Seeded() {
        info = bench::seedDatabase(db.conn());
        settings::setCon2(QStringLiteral("CON_2_SUN_INOUT_N"), 1);
        settings::setCon2(QStringLiteral("CON_2_SUN_INOUT_DATE"), QStringLiteral("2000-01-01"));
        // Names and values both go through fromLatin1, so this table must stay plain ASCII; Korean
        // text here would arrive garbled and needs fromUtf8 or QStringLiteral instead.
        for (const auto& [k, v] :
             std::vector<std::pair<const char*, const char*>>{{"P_NEW_6", "2"},
                                                              {"P_GUGAEK5", "1"},
                                                              {"P_SUN_CHECK", "1"},
                                                              {"P_JUNPU_JP_AUTO", "1"},
                                                              {"P_PAN_HAP", "1"}})
            settings::setLanCon1(QString::fromLatin1(k), QString::fromLatin1(v));
        db::Connection& c = db.conn();
        // Stock is raised far above what the orders take. A pass spreads 1,000 orders of 2 over
        // 100 products, so each product gives up 20 pieces a pass and 60 over the three passes.
        c.execute(QStringLiteral("UPDATE JAEPUM SET SIL_HEUNJAEGO = 1000000, HEUNJAEGO = 1000000"));
        // Real product names go into the sheet so that its rows name products the database holds.
        // The list is in key order, so a rerun on the same seed picks the same ones, and it must
        // not be empty because its size is the divisor when a row chooses its product.
        std::vector<QString> products;
        for (const db::Row& r :
             c.select(
                  QStringLiteral("SELECT FIRST 100 JAEPUMNAME FROM JAEPUM WHERE JAEPUMCOUNT > 0 "
                                 "ORDER BY JAEPUMCOUNT"))
                 .rows)
            products.push_back(r[0].toString());

        // Titles and the values of writeRow below are paired by position, 16 of each. A column
        // added, dropped or moved here needs the same change in the row.
        const QStringList titles = {QStringLiteral("수령인명"),
                                    QStringLiteral("수령인 휴대폰"),
                                    QStringLiteral("수령인 전화번호"),
                                    QStringLiteral("판매아이디"),
                                    QStringLiteral("배송번호"),
                                    QStringLiteral("구매자명"),
                                    QStringLiteral("구매자 휴대폰"),
                                    QStringLiteral("구매자 전화번호"),
                                    QStringLiteral("우편번호"),
                                    QStringLiteral("주소"),
                                    QStringLiteral("상품명"),
                                    QStringLiteral("수량"),
                                    QStringLiteral("판매단가"),
                                    QStringLiteral("판매금액"),
                                    QStringLiteral("옵션"),
                                    QStringLiteral("배송비 금액")};
        std::vector<excel::ColumnKind> kinds(size_t(titles.size()), excel::ColumnKind::Plain);
        const QString path = dir.filePath(QStringLiteral("orders.xlsx"));
        excel::SheetWriter w(path, kinds);
        w.writeTitles(titles);
        // The row number goes into the names, phones, buyer id, delivery number and address, which
        // makes each row an order of its own. Products repeat every 100 rows: orders 0, 100 and
        // 200 name the same one. The amount, 29000, is deliberately not derived from the other
        // columns: 2 x 15000 would be 30000.
        for (int i = 0; i < kOrders; ++i)
            w.writeRow({QStringLiteral("수령인%1").arg(i), QStringLiteral("010-1234-%1").arg(i),
                        QStringLiteral("02-555-%1").arg(i), QStringLiteral("buyer%1").arg(i),
                        QStringLiteral("D-%1").arg(i), QStringLiteral("구매자%1").arg(i),
                        QStringLiteral("010-9876-%1").arg(i), QStringLiteral("031-222-%1").arg(i),
                        QStringLiteral("06236"), QStringLiteral("서울 강남구 테헤란로 %1").arg(i),
                        products[size_t(i) % products.size()], 2.0, 15000.0, 29000.0,
                        QStringLiteral("색상: 빨강"), QStringLiteral("2500")});
        // The workbook has to be finished before the next line reads it back from the same path.
        w.close();
        sheet = excel::readFirstSheet(path);
    }
};

// Built on the first call and shared by every later one, so rows added by one import are still
// there for the next.
Seeded& seeded() {
    static Seeded s;
    return s;
}

// One raw insert and its commit.
double rawInsertMs(db::Connection& c) {
    std::vector<double> ms;
    // Each sample has its own transaction and the clock spans begin, insert and commit, so the
    // cost of making one row durable is included. An odd count leaves a true middle sample for the
    // median.
    for (int i = 0; i < 31; ++i) {
        QElapsedTimer t;
        t.start();
        auto tr = c.begin();
        c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, '기준')"),
                  {2000000000 - i}, tr.get());
        tr->commit();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    // The samples used keys 2000000000 down to 1999999970, all above this bound. Removing them,
    // outside the timed part, lets a later call use the same keys again.
    c.execute(QStringLiteral("DELETE FROM GOGAEK WHERE GOGAEKCOUNT > 1999999000"));
    return bench::median(ms);
}

// Imports the same in-memory sheet on every pass into the same database, which therefore grows
// from pass to pass. The reported median comes from the function's own clock around importOrders
// alone.
void BM_MarketOrderImport(benchmark::State& state) {
    Seeded& s = seeded();
    db::Connection& c = s.db.conn();
    const double baseline = rawInsertMs(c);
    // The result is dereferenced at once, so the name must be one that layoutFor knows. The same
    // name goes into the options below; change both together.
    const market::Layout& layout = *market::layoutFor(QStringLiteral("옥션/G마켓"));
    market::ImportOptions options;
    options.homepage = QStringLiteral("옥션/G마켓");
    std::vector<double> ms;
    qint64 writes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The counter is read while the benchmark's timer is paused, because the reading is itself
        // a query on the database.
        const qint64 w0 = bench::databasePageWrites(c);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const market::ImportResult r = market::importOrders(s.db.dm(), layout, s.sheet, options);
        ms.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        // A short import would look fast, so the counts are checked on each pass. SkipWithError
        // marks the run as failed but does not leave the loop by itself.
        if (r.slips != kOrders || r.lines != 3 * kOrders) state.SkipWithError("orders missing");
        writes += bench::databasePageWrites(c) - w0;
        state.ResumeTiming();
    }
    const double med = bench::median(ms);
    state.counters["median_ms"] = med;
    // For example, a median of 5,000 ms gives 5 ms per order; with a raw insert at 2 ms,
    // order_to_raw is 2.5. A baseline of zero gives a ratio of 0 instead of a division by zero.
    state.counters["ms_per_order"] = med / kOrders;
    state.counters["raw_insert_ms"] = baseline;
    state.counters["order_to_raw"] = baseline > 0 ? med / kOrders / baseline : 0;
    // Writes are summed over the passes, so they are divided by the passes and then by the orders:
    // 60,000 writes over 3 passes come to 20 per order.
    state.counters["page_writes_per_order"] = double(writes) / double(state.iterations()) / kOrders;
    state.counters["async_writes"] = qEnvironmentVariableIntValue("VIMBO_BENCH_ASYNC_WRITES");
}
// Wall-clock time is reported because CPU time would leave out waiting for the disk, which is a
// large part of a commit.
BENCHMARK(BM_MarketOrderImport)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The seeded earlier edition, made once.
struct Source {
    // The file below is only a path to this database's data, so the database is held beside it for
    // as long as the path is in use.
    bench::BenchDatabase db;
    QString file;
    Source() {
        bench::SeedOptions o;
        // Only the product count is set; the other sizes are the defaults of SeedOptions. The line
        // on stderr prints the counts the seeding returned.
        o.products = 10000;
        const bench::SeedInfo info = bench::seedDatabase(db.conn(), o);
        std::fprintf(stderr, "source: %d customers, %d products, %d slips, %d lines (%.1f s)\n",
                     info.customers, info.products, info.slips, info.lines, info.seconds);
        file = db.dataFile();
    }
};

Source& source() {
    static Source* s = new Source;  // kept for the whole run
    return *s;
}

void BM_EarlierEditionStandard(benchmark::State& state) {
    // Fetched before the loop, so the seeding on the first call stays out of the measured time.
    const QString file = source().file;
    for (auto _ : state) {
        state.PauseTiming();
        // Every pass imports into a new, reset database; rows left by an earlier pass would change
        // the work being measured.
        bench::BenchDatabase target;
        signin::resetData(target.conn(), signin::ResetItem::Everything, QDate(2024, 1, 1), false);
        db::Connection from(QStringLiteral("bench-source"), 1);
        std::vector<std::pair<QString, double>> steps;
        QElapsedTimer clock;
        dataimport::ImportCallbacks cb;
        // While a step runs, its entry holds the second at which it began; the start of the next
        // step turns that into a duration. A step begun at 0.5 s and followed by one at 2.0 s ends
        // up as 1.5 s. Time before the first step counts in run_s but in no step.
        cb.step = [&](const QString& name) {
            if (!steps.empty())
                steps.back().second = clock.nsecsElapsed() / 1e9 - steps.back().second;
            steps.emplace_back(name, clock.nsecsElapsed() / 1e9);
        };
        dataimport::EarlierEditionOptions o;
        o.path = file;
        // Read after the reset, so the page writes of preparing the target are not charged to the
        // import.
        const qint64 w0 = bench::databasePageWrites(target.conn());
        state.ResumeTiming();
        clock.start();
        const dataimport::ImportReport report =
            dataimport::importEarlierEdition(target.conn(), from, o, cb);
        const double total = clock.nsecsElapsed() / 1e9;
        state.PauseTiming();
        // No later step closes the last one, so the end of the run does: begun at 7.5 s in a run
        // of 9.0 s, it took 1.5 s. Without this its entry would still hold a start time.
        if (!steps.empty()) steps.back().second = total - steps.back().second;
        state.counters["run_s"] = total;
        state.counters["page_writes"] = double(bench::databasePageWrites(target.conn()) - w0);
        for (size_t i = 0; i < steps.size(); ++i) {
            state.counters["step_" + std::to_string(i + 1) + "_s"] = steps[i].second;
            std::fprintf(stderr, "step %zu %s: %.2f s\n", i + 1,
                         steps[i].first.toUtf8().constData(), steps[i].second);
        }
        // The summary parts its lines with carriage returns, which on a terminal would print each
        // line over the one before.
        std::fprintf(
            stderr, "%s\n",
            report.summary().replace(QLatin1Char('\r'), QLatin1Char('\n')).toUtf8().constData());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EarlierEditionStandard)->Iterations(1)->Unit(benchmark::kSecond);

// A BraskParvel database of the older layout, filled by the engine.
struct OlderSource {
    // QTemporaryDir deletes its directory when destroyed, so it has to live as long as the file is
    // read.
    QTemporaryDir dir;
    QString file;
    OlderSource() {
        file = dir.filePath(QStringLiteral("SALEDATA.GDB"));
        QElapsedTimer t;
        t.start();
        test::SourceDb s(file);
        test::createOlderTables(s, false);
        // Korean values are bound as parameters made from UTF-8, while the SQL text itself stays
        // ASCII.
        auto u = [](const char* text) { return QVariant(QString::fromUtf8(text)); };
        s.execute(QStringLiteral("INSERT INTO SYSUSER (REORDSANGNO, USERSANGHO) VALUES (1, ?)"),
                  {u("옛상회")});
        s.execute(QStringLiteral("INSERT INTO LAN_CON1 (H_COUNT, P_EJUN_DANGA1) VALUES (1, '0')"));
        // The loops run inside the engine, so one statement fills the tables without a round trip
        // per row. The names made here, C1 to C20, G1 to G20 and J1 to J20, are the ones the
        // products and customers below refer to.
        s.execute(
            QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 20) DO BEGIN "
                           "INSERT INTO JAEPUM_BULU (JAE_COUNT, BULU_NAME) VALUES (:i, 'C' || :i); "
                           "INSERT INTO GO_GUBUN (GO_COUNT, GOSELECT) VALUES (:i, 'G' || :i); "
                           "INSERT INTO JIKWON (JIKWON_COUNT, JIKWONNAME) VALUES (:i, 'J' || :i); "
                           "INSERT INTO GUEN_BIGO (NAME1) VALUES ('B' || :i); i = i + 1; END END"));
        // Every seventh product has an empty GUGAEK and the others 'S'. Product 7 gets '', C8 and
        // M7; product 20 gets 'S', C1 and M0.
        s.execute(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 10000) DO BEGIN "
            "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMDATE, JAEPUMNAME, GUGAEK, JAEGUBUNK1, "
            "JAEGUBUNK2, HEUNJAEGO, ANJUNGJAEGO, MAEIBDANGA, MAECHULDANGA) VALUES (:i, "
            "'2020-01-01', 'P' || :i, IIF(MOD(:i, 7) = 0, '', 'S'), 'C' || (1 + MOD(:i, 20)), "
            "'M' || MOD(:i, 10), 50, 10, 1000, 1500); i = i + 1; END END"));
        // Every fourth customer gets 10000 in GICHO_TOP_PAY and the rest 0, so 500 of the 2,000
        // carry an amount.
        s.execute(QStringLiteral(
                      "EXECUTE BLOCK (LEVEL VARCHAR(40) = ?, VAT VARCHAR(40) = ?) AS DECLARE i "
                      "INTEGER = 1; BEGIN WHILE (i <= 2000) DO BEGIN "
                      "INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, SAUPNAME, MEMOTOP, GOGUBUN, "
                      "DAMDANGNAME, DANGACHACK, JAMGO_1, GICHO_TOP_PAY) VALUES (:i, 'N' || :i, "
                      "'O' || :i, 'M', 'G' || (1 + MOD(:i, 20)), 'J1', :LEVEL, :VAT, "
                      "IIF(MOD(:i, 4) = 0, 10000, 0)); i = i + 1; END END"),
                  {u("A_단가 적용"), u("부가세처리")});
        // Headers go round the customers, 50 each: header 1 belongs to customer 2 and header 2000
        // to customer 1. The kind goes by the remainder of three, so headers 3, 4 and 5 get K1, K2
        // and K3. The kind words contain a space, unlike those of the lines below.
        s.execute(QStringLiteral(
                      "EXECUTE BLOCK (K1 VARCHAR(20) = ?, K2 VARCHAR(20) = ?, K3 VARCHAR(20) = ?) "
                      "AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 100000) DO BEGIN "
                      "INSERT INTO PANMAETOP (JAEPUMPANMAETOPCOUNT, GOGAEKCOUNT, PANMAEDATE, "
                      "PANMAENAME, JUNPU_GUBUN, PANMAEPAY, IBGUM_PAY1, TOPGITAN1, TOPGITAN2, "
                      "T32LOGI, TOPGITAS3) VALUES (:i, 1 + MOD(:i, 2000), '2022-01-01', 'P', "
                      "IIF(MOD(:i, 3) = 0, :K1, IIF(MOD(:i, 3) = 1, :K2, :K3)), 11000, 1000, "
                      "1000, 10000, 'Ok', ''); i = i + 1; END END"),
                  {u("판 매"), u("구 매"), u("수 금")});
        // The 270,000 lines go round the 100,000 headers, so headers 2 to 70001 get three lines
        // and the others two. A line's kind follows its own number, not the kind of its header.
        // Every ninth line has a negative quantity, and its amount agrees with it: -2 x 1000 =
        // -2000, against 3 x 1000 = 3000.
        s.execute(QStringLiteral(
                      "EXECUTE BLOCK (K1 VARCHAR(20) = ?, K2 VARCHAR(20) = ?) AS DECLARE i "
                      "INTEGER = 1; BEGIN WHILE (i <= 270000) DO BEGIN "
                      "INSERT INTO PANMAE (JAEPUMPANMAECOUNT, JAEPUMPANMAETOPCOUNT, JAEPUMCOUNT, "
                      "PANMAE_NO, PANMAEDATE, JAEPUMNAME, GUGAEK, GITANAME2, SURANG, DANGA, "
                      "PANMAEPAY, GITAPAY4) VALUES (:i, 1 + MOD(:i, 100000), 1 + MOD(:i, 10000), "
                      "1, '2022-01-01', 'P' || (1 + MOD(:i, 10000)), 'S', IIF(MOD(:i, 2) = 0, "
                      ":K1, :K2), IIF(MOD(:i, 9) = 0, -2, 3), 1000, IIF(MOD(:i, 9) = 0, -2000, "
                      "3000), 900); i = i + 1; END END"),
                  {u("매출"), u("매입")});
        // Closed here because the import is later given this file by its path and reads it through
        // a connection of its own.
        s.close();
        std::fprintf(stderr,
                     "older source: 2000 customers, 10000 products, 100000 headers, "
                     "270000 lines (%.1f s)\n",
                     t.nsecsElapsed() / 1e9);
    }
};

// Follows the same course as the earlier edition's run, so the two sets of counters can be read
// side by side: a reset target per pass, the clock over the import call alone, and one duration
// per reported step.
void BM_OlderProgramBraskParvel(benchmark::State& state) {
    static OlderSource* source = new OlderSource;  // kept for the whole run
    for (auto _ : state) {
        state.PauseTiming();
        bench::BenchDatabase target;
        signin::resetData(target.conn(), signin::ResetItem::Everything, QDate(2024, 1, 1), false);
        db::Connection from(QStringLiteral("bench-older-source"), 1);
        std::vector<std::pair<QString, double>> steps;
        QElapsedTimer clock;
        dataimport::ImportCallbacks cb;
        // Must be set before the import starts, and the vector and clock it captures by reference
        // must outlive the call.
        cb.step = [&](const QString& name) {
            if (!steps.empty())
                steps.back().second = clock.nsecsElapsed() / 1e9 - steps.back().second;
            steps.emplace_back(name, clock.nsecsElapsed() / 1e9);
        };
        const qint64 w0 = bench::databasePageWrites(target.conn());
        state.ResumeTiming();
        clock.start();
        const dataimport::ImportReport report = dataimport::importOlderProgram(
            target.dm(), from, dataimport::OlderProgram::BraskParvel, source->file, cb);
        // Taken before the page-write reading and the printing, so neither adds to run_s or to the
        // last step.
        const double total = clock.nsecsElapsed() / 1e9;
        state.PauseTiming();
        if (!steps.empty()) steps.back().second = total - steps.back().second;
        state.counters["run_s"] = total;
        state.counters["page_writes"] = double(bench::databasePageWrites(target.conn()) - w0);
        for (size_t i = 0; i < steps.size(); ++i) {
            // Counters are numbered from 1 to match the lines on stderr, which give the name
            // belonging to each number.
            state.counters["step_" + std::to_string(i + 1) + "_s"] = steps[i].second;
            std::fprintf(stderr, "step %zu %s: %.2f s\n", i + 1,
                         steps[i].first.toUtf8().constData(), steps[i].second);
        }
        std::fprintf(
            stderr, "%s\n",
            report.summary().replace(QLatin1Char('\r'), QLatin1Char('\n')).toUtf8().constData());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OlderProgramBraskParvel)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
