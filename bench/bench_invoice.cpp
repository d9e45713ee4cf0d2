// Tax invoices at scale: a head office with ten branches and 2,000 sale slips
// of four lines in one month, among 100,000 slips of 2,000 customers.
//   - the consolidation of the head office's month (aim: under 300 ms);
//   - the save of the consolidated invoice, marking the 2,000 slips and
//     writing their history (aim: under 2 s with VIMBO_BENCH_ASYNC_WRITES=1);
//   - the import of the service's 2,000-row export, half of them new buyers,
//     among 20,000 customers (aim: under 4 s with VIMBO_BENCH_ASYNC_WRITES=1).
// Beside each, the synchronous page writes (MON$IO_STATS of MON$DATABASE).
//
//   cmake -B build -DVIMBO_BUILD_BENCHMARKS=ON && cmake --build build --target bench_invoice
#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include "core/session.h"
#include "support/world.h"
#include "taxinvoice/consolidation.h"
#include "core/dm1.h"
#include "core/excel/excelreader.h"
#include "taxinvoice/papersalesinvoice.h"
#include "taxinvoice/receivedinvoices.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;

namespace {

// The branches come on top of the head office, so the group has 11 customers.
constexpr int kBranches = 10;
constexpr int kGroupSlips = 2000;
constexpr int kLines = 4;
// Both ends belong to the month: slips are dated kFrom plus 0 to 30 days, so the last falls on
// kTo.
const QDate kFrom(2031, 3, 1), kTo(2031, 3, 31);

// The database that all three benchmarks share. round counts the months written so far and keeps
// the slip keys of one month apart from the next.
struct Seeded {
    bench::BenchDatabase db;
    bench::SeedInfo info;
    int head = 0;
    int round = 0;

    Seeded() {
        info = bench::seedDatabase(db.conn());
        head = info.customers + 1;
        db::Connection& c = db.conn();
        auto tr = c.begin();
        // Runs kBranches + 1 times: i = 0 is the head office, which names itself as its own head,
        // and the others are its branches.
        for (int i = 0; i <= kBranches; ++i)
            c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, GG_SG_GG_N, "
                                     "GG_SG_M_GOGAEKCOUNT) VALUES (?, ?, ?, ?)"),
                      {head + i, QStringLiteral("본사그룹%1").arg(i), i == 0 ? 1 : 2, head}, tr.get());
        tr->commit();
        addMonth();
        // Puts the stored maximum far above the slip keys written by hand, which start at
        // 10,000,000, so that numbers counted on from it cannot meet them.
        c.execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 50000000 WHERE TABLE_NAME "
                                 "IN ('PANMAETOP', 'TOP_SG_HISTORY')"));
    }

    // The group's month of sales, all available for an invoice.
    void addMonth() {
        db::Connection& c = db.conn();
        auto tr = c.begin();
        // Round 0 takes the keys 10,000,000 to 10,001,999 and round 1 starts at 10,002,000.
        const int base = 10000000 + round * kGroupSlips;
        for (int i = 0; i < kGroupSlips; ++i) {
            const int key = base + i;
            c.execute(QStringLiteral(
                          "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                          "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, "
                          "TOPGITAN2, TOPGITAN1, TOP_PANMAE_PAY, PANMAEPAY, TOPGITAS3, "
                          "SAEGUM_PRINT) VALUES (?, ?, ?, 5, '판 매', ?, 40000, 4000, 44000, "
                          "44000, '세별도', '0')"),
                      {key, head + i % (kBranches + 1), head, kFrom.addDays(i % 31)}, tr.get());
            for (int n = 1; n <= kLines; ++n)
                c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                                         "PANMAE_NO, S_JAEPUM_NAME, PANMAEDATE) VALUES "
                                         "(?, ?, ?, '상품', ?)"),
                          {key * 10 + n, key, n, kFrom.addDays(i % 31)}, tr.get());
        }
        tr->commit();
        ++round;
    }
};

// Built on the first call, outside the timed loops, and kept for the whole run; what one benchmark
// writes, the next one finds.
Seeded& seeded() {
    static Seeded s;
    return s;
}

// Names only the head office. It owns 182 of the 2,000 slips itself (every eleventh), so the full
// count comes back only if the branches' slips are gathered too.
ConsolidationRequest request(int head) {
    ConsolidationRequest q;
    q.customerKey = head;
    q.from = kFrom;
    q.to = kTo;
    q.invoiceKind = QStringLiteral("1");
    return q;
}

void BM_Consolidation(benchmark::State& state) {
    Seeded& s = seeded();
    for (auto _ : state) {
        const ConsolidationResult r = consolidate(s.db.conn(), request(s.head));
        // A short result is reported as an error, so that a fast time over too few slips cannot
        // pass for a good one.
        if (int(r.keys.size()) != kGroupSlips) state.SkipWithError("not every slip was taken");
    }
}
// Wall time, because waiting for the database would not show in this thread's CPU time.
BENCHMARK(BM_Consolidation)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveAndMark(benchmark::State& state) {
    Seeded& s = seeded();
    db::Connection& c = s.db.conn();
    qint64 writes = 0;
    int runs = 0;
    for (auto _ : state) {
        // Only the save is timed; the new month, the consolidation and the reading of the write
        // counter stay outside.
        state.PauseTiming();
        // The save marks its slips as used, so each later run needs a fresh month. The first run
        // takes the one the constructor wrote.
        if (runs > 0) s.addMonth();
        const ConsolidationResult r = consolidate(c, request(s.head));
        PaperSalesInvoice in;
        in.customerKey = s.head;
        in.date = kTo;
        in.item = r.item + QString::number(runs);
        in.supply = r.supply;
        in.vat = r.vat;
        in.total = r.total;
        in.consolidated = true;
        in.periodFrom = kFrom.toString(QStringLiteral("yyyy-MM-dd"));
        in.periodTo = kTo.toString(QStringLiteral("yyyy-MM-dd"));
        // Keys, basis and sums come from the same result, so the invoice covers just the slips
        // that its total was made from.
        in.coveredSlips = r.keys;
        in.basis = r.basis;
        // The counter covers the whole database and keeps growing, so only the difference around
        // the save counts.
        const qint64 w0 = bench::databasePageWrites(c);
        state.ResumeTiming();
        const SavedInvoice saved = savePaperSalesInvoice(c, in);
        state.PauseTiming();
        writes += bench::databasePageWrites(c) - w0;
        ++runs;
        if (saved.marked != kGroupSlips) state.SkipWithError("not every slip was marked");
        // The end of the loop stops the timer itself and expects it to be running.
        state.ResumeTiming();
    }
    // An average over the runs: 12,000 writes in 3 runs give 4,000 per save and 2 per slip.
    state.counters["page_writes_per_save"] = runs ? double(writes) / runs : 0;
    state.counters["page_writes_per_slip"] = runs ? double(writes) / runs / kGroupSlips : 0;
    state.counters["async_writes"] = qEnvironmentVariableIntValue("VIMBO_BENCH_ASYNC_WRITES");
}
BENCHMARK(BM_SaveAndMark)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The export's sheet: titles, then 2,000 rows; the odd ones name a buyer the
// books have, the even ones a new buyer.
excel::Sheet exportSheet(int firstCustomer, int round) {
    // The order must match the cells of each row below, 17 in both; a column added to one needs
    // its partner in the other.
    const char* const titles[] = {"사업자번호", "거래처명", "종사업장번호", "대표자", "업태", "업종",
                                  "주소", "담당자연락처-공급받는자", "공급받는자이메일", "작성일자",
                                  "품목", "공급가액", "세액", "일련번호", "과세구분", "영수/청구",
                                  "비고"};
    auto text = [](const QString& t) {
        excel::Cell c;
        c.kind = excel::Cell::Kind::Text;
        c.text = t;
        return c;
    };
    auto number = [](double v) {
        excel::Cell c;
        c.kind = excel::Cell::Kind::Number;
        c.number = v;
        return c;
    };
    std::vector<std::vector<excel::Cell>> s;
    s.emplace_back();
    for (const char* t : titles) s.back().push_back(text(QString::fromUtf8(t)));
    for (int i = 0; i < 2000; ++i) {
        const int known = firstCustomer + i;
        // With firstCustomer 1,000,000, row 1 gets "0001000001", the digits of a stored customer's
        // number. Row 2 of round 0 gets "9000000002"; the leading 9 keeps new buyers apart from
        // the zero-padded keys, and round * 10000 keeps the rounds apart.
        const QString no = i % 2 ? QStringLiteral("%1").arg(known, 10, 10, QLatin1Char('0'))
                                 : QStringLiteral("9%1").arg(round * 10000 + i, 9, 10, QLatin1Char('0'));
        s.push_back({text(no), text(QStringLiteral("수입거래처%1").arg(i)), text(QString()),
                          text(QStringLiteral("대표")), text(QStringLiteral("도소매")),
                          text(QStringLiteral("잡화")), text(QStringLiteral("서울시")),
                          text(QStringLiteral("02-1234")), text(QStringLiteral("a@example.com")),
                          text(QStringLiteral("20310315")), text(QStringLiteral("품목%1").arg(i)),
                          number(10000), number(1000), text(QStringLiteral("E%1-%2").arg(round).arg(i)),
                          text(QStringLiteral("일반 세금계산서")), text(QStringLiteral("청구")),
                          text(QString())});
    }
    return excel::Sheet::fromRows(s);
}

void BM_ExportImport(benchmark::State& state) {
    Seeded& s = seeded();
    db::Connection& c = s.db.conn();
    TDM1& dm = s.db.dm();
    // 20,000 customers: the seed's and more, every one with a business number.
    const int first = 1000000;
    {
        auto tr = c.begin();
        for (int k = 0; k < 20000 - s.info.customers; ++k)
            c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, ?)"),
                      {first + k, QStringLiteral("추가%1").arg(k)}, tr.get());
        // Derives each number from the customer's key, so none occurs twice: 1000001 is padded to
        // 0001000001 and stored as 000-10-00001. The sheet carries the same digits without dashes.
        c.execute(QStringLiteral("UPDATE GOGAEK SET SAUPNO = SUBSTRING(LPAD(GOGAEKCOUNT, 10, '0') "
                                 "FROM 1 FOR 3) || '-' || SUBSTRING(LPAD(GOGAEKCOUNT, 10, '0') FROM "
                                 "4 FOR 2) || '-' || SUBSTRING(LPAD(GOGAEKCOUNT, 10, '0') FROM 6 FOR 5)"),
                  {}, tr.get());
        tr->commit();
    }
    // The update left an old version of each customer row; clearing them here keeps that work out
    // of the timed import.
    bench::sweepOldVersions(c);
    c.execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 60000000 WHERE TABLE_NAME = "
                             "'GOGAEK'"));
    qint64 writes = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const excel::Sheet sheet = exportSheet(first, round++);
        const qint64 w0 = bench::databasePageWrites(c);
        state.ResumeTiming();
        // Construction is timed with the rows, so whatever the importer prepares from the sheet
        // and the books counts towards the aim.
        taxinvoice::EdiImport import(c, dm, sheet);
        for (int r = 0; r < import.rows(); ++r) import.importRow(r);
        state.PauseTiming();
        writes += bench::databasePageWrites(c) - w0;
        state.ResumeTiming();
    }
    state.counters["page_writes_per_row"] =
        state.iterations() ? double(writes) / state.iterations() / 2000 : 0;
    state.counters["async_writes"] = qEnvironmentVariableIntValue("VIMBO_BENCH_ASYNC_WRITES");
}
BENCHMARK(BM_ExportImport)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// By default the benchmarks run in the order registered. The consolidation has to come before the
// save, which uses up the month it reads.
BENCHMARK_MAIN();
