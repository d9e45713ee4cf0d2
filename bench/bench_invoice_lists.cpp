// Tax-invoice management at scale: 200,000 slip headers over three years, of
// them 30,000 invoice rows (paper and electronic, sales and purchases) of
// 2,000 customers.
//   - a quarter's electronic detail lists, the submission list and the paper
//     list (aim: each under 1 s);
//   - a half-year summary over the 2,000 customers (aim: under 5 s).
//
//   cmake -B build -DVIMBO_BUILD_BENCHMARKS=ON && cmake --build build --target bench_invoice_lists
#include <benchmark/benchmark.h>

#include "support/seed.h"
#include "taxinvoice/invoicelists.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;

namespace {

constexpr int kCustomers = 2000;
constexpr int kHeaders = 200000;
constexpr int kInvoiceEvery = 20 / 3;  // about 30,000 of 200,000
const QDate kStart(2029, 1, 1);

struct Seeded {
    bench::BenchDatabase db;

    Seeded() {
        db::Connection& c = db.conn();
        auto tr = c.begin();
        for (int k = 1; k <= kCustomers; ++k)
            c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, SAUPNO) VALUES "
                                     "(?, ?, ?)"),
                      {k, QStringLiteral("거래처%1").arg(k, 4, 10, QLatin1Char('0')),
                       k % 5 ? QStringLiteral("123-45-%1").arg(k, 5, 10, QLatin1Char('0'))
                             : QStringLiteral("90010112%1").arg(k, 5, 10, QLatin1Char('0'))},
                      tr.get());
        int invoices = 0;
        for (int i = 0; i < kHeaders; ++i) {
            const bool invoice = i % kInvoiceEvery == 0;
            // Half the invoices paper sales, the others the three other kinds;
            // each kind runs through the customers in turn.
            const int j = i / kInvoiceEvery;
            const int kind = !invoice ? 5 : j % 2 == 0 ? 16 : 17 + (j / 2) % 3;
            const int customer = 1 + (invoice ? j / 2 : i) % kCustomers;
            invoices += invoice;
            c.execute(QStringLiteral(
                          "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                          "JUNPU_GUBUN_S, SAEGUM_CODE_GUBUN, SAEGUM_PRINT, PANMAEDATE, PANMAENAME, "
                          "TOPGITAN2, TOPGITAN1, PANMAEPAY, NCACHE) VALUES (?, ?, ?, ?, ?, ?, ?, "
                          "'품목', 10000, 1000, 11000, ?)"),
                      {100 + i, customer, kind, QString::number(kind),
                       invoice ? QVariant(kind) : QVariant(),
                       invoice ? QStringLiteral("1") : QStringLiteral("0"),
                       kStart.addDays(i * 1095 / kHeaders), i % 13 == 0 ? 11000.0 : 0.0},
                      tr.get());
        }
        tr->commit();
        (void)invoices;
    }
};

Seeded& seeded() {
    static Seeded s;
    return s;
}

ListFilter quarter() {
    ListFilter f;
    f.from = QDate(2030, 4, 1);
    f.to = QDate(2030, 6, 30);
    return f;
}

void BM_ElectronicDetailLists(benchmark::State& state) {
    db::Connection& c = seeded().db.conn();
    for (auto _ : state)
        for (DetailPage p : {DetailPage::Electronic, DetailPage::Card, DetailPage::Paper})
            benchmark::DoNotOptimize(detailList(c, quarter(), p).rows.size());
}
BENCHMARK(BM_ElectronicDetailLists)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SubmissionList(benchmark::State& state) {
    db::Connection& c = seeded().db.conn();
    for (auto _ : state) benchmark::DoNotOptimize(submissionList(c, quarter()).rows.size());
}
BENCHMARK(BM_SubmissionList)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaperList(benchmark::State& state) {
    db::Connection& c = seeded().db.conn();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            paperInvoiceList(c, quarter().from, quarter().to).rows.size());
}
BENCHMARK(BM_PaperList)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HalfYearSummary(benchmark::State& state) {
    db::Connection& c = seeded().db.conn();
    size_t lines = 0;
    for (auto _ : state) {
        const auto s = halfYearSummary(c, QDate(2030, 1, 1), QDate(2030, 6, 30), false, false);
        lines = s ? s->lines.size() : 0;
    }
    state.counters["customers"] = double(lines);
}
BENCHMARK(BM_HalfYearSummary)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
