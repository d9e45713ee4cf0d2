// A sale line saved and a slip closed on a database of 10,000 products and
// 100,000 slips, first-in-first-out costing on, beside the baseline of one
// raw line insert and its commit, all in one run; a quotation line saved and
// a 147-line quotation retitled beside them; a 100-line slip copied into the
// quotation and sales editors through the copy dialog.
//   cmake -B build -DVIMBO_BUILD_BENCHMARKS=ON && cmake --build build --target bench_sale
//   VIMBO_BENCH_ASYNC_WRITES=1 build/bench/bench_sale
// Page writes are the database's own (MON$IO_STATS of MON$DATABASE, background
// writes included); with forced writes each counts as a synchronous write.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

#include "core/money/balance.h"
#include "core/money/saletotals.h"
#include "core/settings.h"
#include "core/slips/invoiceguard.h"
#include "core/db/dataset.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hubqueries.h"
#include "core/messages.h"
#include "core/ui/windowregistry.h"
#include "purchases/windows/geunpanform.h"
#include "purchases/windows/registerpurchases.h"
#include "sales/windows/registersales.h"
#include "sales/windows/slipeditorbase.h"
#include "products/productpicks.h"
#include "products/windows/productpickers.h"
#include "purchases/quotationkinds.h"
#include "purchases/quotationprice.h"
#include "sales/pricechoice.h"
#include "sales/linesave.h"
#include "sales/slipclose.h"
#include "support/world.h"

using namespace vimbo;

namespace {

constexpr int kProducts = 10000;

struct Seeded {
    bench::BenchDatabase db;
    bench::SeedInfo info;
    int header = 0;
    int quotation = 0;

    Seeded() {
        bench::SeedOptions o;
        o.products = kProducts;
        o.slips = 100000;
        info = bench::seedDatabase(db.conn(), o);
        settings::setCon2(QStringLiteral("CON_2_SUN_INOUT_N"), 1);
        settings::setCon2(QStringLiteral("CON_2_SUN_INOUT_DATE"), QStringLiteral("2000-01-01"));
        for (const auto& [k, v] : std::vector<std::pair<const char*, const char*>>{
                 {"P_NEW_6", "2"}, {"P_GUGAEK5", "1"}, {"P_SUN_CHECK", "1"},
                 {"P_JUNPU_JP_AUTO", "1"}, {"P_PAN_HAP", "1"}})
            settings::setLanCon1(QString::fromLatin1(k), QString::fromLatin1(v));
        // An open slip of kind kind (5 sale, 6 purchase) in warehouse 1.
        const auto openSlip = [this](int key, int customer, int kind, const char* kindName) {
            db.conn().execute(
                QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                               "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, JAEPUM_SAEBU_CHANGGO_INT, "
                               "TOPGITAS3) VALUES (?, ?, ?, ?, '전표작성중..', '2024-06-01', 1, "
                               "'세별도')"),
                {key, customer, kind, QString::fromUtf8(kindName)});
            return key;
        };
        // A slip of the typical customer (50 slips) to append lines to.
        header = openSlip(1999999000, info.typicalCustomer, 5, "판 매");
        // And a purchase slip of the same customer as its supplier.
        purchaseHeader = openSlip(1999999001, info.typicalCustomer, 6, "구 매");
        // A slip of the customer with 5,000 slips, after all of them.
        bigHeader = openSlip(1999999003, info.bigCustomer, 5, "판 매");
        money::recomputeCustomerBalance(db.conn(), info.bigCustomer);
        money::recomputeCustomerBalance(db.conn(), info.typicalCustomer);
        quotation = 1999999002;
        db.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, TOPGITAS3) VALUES (?, ?, 9, "
                           "'견적서', '전표작성중..', '2024-06-01', '세별도')"),
            {quotation, info.typicalCustomer});
    }
    int purchaseHeader = 0;
    int bigHeader = 0;
};

Seeded& seeded() {
    static Seeded s;
    return s;
}

// One raw line insert and its commit.
double rawInsertMs(db::Connection& c, int header) {
    std::vector<double> ms;
    for (int i = 0; i < 31; ++i) {
        QElapsedTimer t;
        t.start();
        auto tr = c.begin();
        c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                                 "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY) VALUES (?, ?, '기준', "
                                 "1, 1, 1)"),
                  {2000000000 - i, header}, tr.get());
        tr->commit();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    c.execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_COUNT > 1999999000"));
    return bench::median(ms);
}

QString productName(db::Connection& c, int key) {
    return c.scalar(QStringLiteral("SELECT JAEPUMNAME FROM JAEPUM WHERE JAEPUMCOUNT = ?"), {key})
        .toString();
}

// The line save of an editor, in its one transaction, against the baseline.
// With layer, each save's product gets one open purchase layer that covers
// the sale before it, so the save makes exactly one cost link.
// Saves run in runs of kRun on one slip, cleared between runs. Page writes and
// transactions are read around a run, not each save: each read is a commit
// whose transaction page the next save would write out with its own pages.
void lineAppend(benchmark::State& state, sales::SlipFamily family, int header, const QString& kind,
                bool layer = false) {
    constexpr int kRun = 20;
    Seeded& s = seeded();
    db::Connection& c = s.db.conn();
    const double baseline = rawInsertMs(c, header);
    std::vector<double> ms;
    qint64 writes = 0, transactions = 0, fetches = 0;
    int product = 0, inRun = 0;
    bench::IoCounters before;
    static int layerKey = 1999990000;
    for (auto _ : state) {
        state.PauseTiming();
        if (inRun == 0) {
            // The run's layers first: their inserts are not the saves' writes.
            for (int k = 1; layer && k <= kRun; ++k)
                c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                                         "JAEPUMCOUNT, S_JAEPUM_NAME, SAEBU_GIBUN_NAME, SURANG, "
                                         "DANGA, SB_SUN_INOUT_N, PANMAEDATE) VALUES (?, ?, ?, "
                                         "'층', '매입', 5, 500, 5, '2024-01-01')"),
                          {layerKey++, s.purchaseHeader, (product + k - 1) % kProducts + 1});
            before = bench::databaseCounters(c);
        }
        product = product % kProducts + 1;
        sales::LineSave save;
        save.family = family;
        save.headerKey = header;
        save.line.name = productName(c, product);
        save.line.spec = QStringLiteral(".");
        save.line.quantity = 2;
        save.line.price = 1000;
        save.line.amount = 2000;
        save.line.kind = kind;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(sales::saveSaleLine(c, save));
        ms.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        if (++inRun == kRun || qint64(ms.size()) == qint64(state.max_iterations)) {
            const bench::IoCounters after = bench::databaseCounters(c);
            writes += after.pageWrites - before.pageWrites;
            transactions += after.transactions - before.transactions - 1;  // less the read's own
            fetches += after.fetches - before.fetches;
            inRun = 0;
            // Each save recomputes the whole slip: keep it near an ordinary size.
            c.execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {header});
            // The deleted lines are cleaned out of their pages here, not
            // inside the next run, whose page writes would count them.
            c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
                     {header});
        }
        state.ResumeTiming();
    }
    const double med = bench::median(ms);
    state.counters["median_ms"] = med;
    state.counters["raw_insert_ms"] = baseline;
    state.counters["ratio_to_raw"] = baseline > 0 ? med / baseline : 0;
    state.counters["page_writes_per_save"] = double(writes) / double(state.iterations());
    state.counters["transactions_per_save"] = double(transactions) / double(state.iterations());
    // Pages read (cache or disk), counted around each run as the writes are
    // (a count around each save would add its own commit's writes): the
    // look-ups of the product and the header before each save included.
    state.counters["page_fetches_per_save"] = double(fetches) / double(state.iterations());
    state.counters["async_writes"] = qEnvironmentVariableIntValue("VIMBO_BENCH_ASYNC_WRITES");
}

// The month sums' triggers off (arg 0) and on (arg 1, as the program runs):
// what keeping the totals' month sums costs a save.
void monthSums(db::Connection& c, bool on) {
    for (const char* t : {"PANMAETOP_MONTH_SUM", "PANMAE_MONTH_SUM"})
        c.executeDdl(QStringLiteral("ALTER TRIGGER %1 %2")
                         .arg(QLatin1String(t), on ? QStringLiteral("ACTIVE")
                                                   : QStringLiteral("INACTIVE")));
}

void BM_SaleLineAppend(benchmark::State& state) {
    db::Connection& c = seeded().db.conn();
    monthSums(c, state.range(0) == 1);
    lineAppend(state, sales::SlipFamily::Sale, seeded().header, sales::kSaleKind);
    monthSums(c, true);
}
BENCHMARK(BM_SaleLineAppend)->ArgName("month_sums")->Arg(0)->Arg(1)->Iterations(200)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The invoice guard's triggers off (arg 0) and on (arg 1, as the program
// runs): what the guard costs a line save on a slip no invoice holds.
void invoiceGuard(db::Connection& c, bool on) {
    for (const char* t : {slips::kHeaderGuardTrigger, slips::kLineGuardTrigger})
        c.executeDdl(QStringLiteral("ALTER TRIGGER %1 %2")
                         .arg(QLatin1String(t), on ? QStringLiteral("ACTIVE")
                                                   : QStringLiteral("INACTIVE")));
    c.clearStatementCache();
}

void BM_SaleLineAppendInvoiceGuard(benchmark::State& state) {
    db::Connection& c = seeded().db.conn();
    invoiceGuard(c, state.range(0) == 1);
    lineAppend(state, sales::SlipFamily::Sale, seeded().header, sales::kSaleKind);
    invoiceGuard(c, true);
}
BENCHMARK(BM_SaleLineAppendInvoiceGuard)->ArgName("guard")->Arg(0)->Arg(1)->Iterations(200)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaleLineAppendOneLayer(benchmark::State& state) {
    lineAppend(state, sales::SlipFamily::Sale, seeded().header, sales::kSaleKind, true);
}
BENCHMARK(BM_SaleLineAppendOneLayer)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The purchase twin: the purchase posting, its layer and the purchase totals.
void BM_PurchaseLineAppend(benchmark::State& state) {
    lineAppend(state, sales::SlipFamily::Purchase, seeded().purchaseHeader, sales::kPurchaseKind);
}
BENCHMARK(BM_PurchaseLineAppend)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The quotation family's line save: no stock, the quotation totals.
void BM_QuotationLineAppend(benchmark::State& state) {
    lineAppend(state, sales::SlipFamily::Quotation, seeded().quotation, QString());
}
BENCHMARK(BM_QuotationLineAppend)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// A quotation of 147 lines (five printed pages) switched between two titles:
// header, remarks, every line and the totals in one transaction.
void BM_QuotationKindChange(benchmark::State& state) {
    Seeded& s = seeded();
    db::Connection& c = s.db.conn();
    const double baseline = rawInsertMs(c, s.quotation);
    c.execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {s.quotation});
    for (int n = 1; n <= 147; ++n)
        c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                                 "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY, SAE_GUBUN, "
                                 "SAEBU_GIBUN_NAME, JAEPUMCOUNT) VALUES (?, ?, ?, '상품', 1, "
                                 "1000, 1000, 9, '견적', -1)"),
                  {1999990000 + n, s.quotation, n});
    std::vector<double> ms;
    qint64 writes = 0;
    int item = 0;
    for (auto _ : state) {
        state.PauseTiming();
        item = item == 0 ? 1 : 0;
        const qint64 w0 = bench::databasePageWrites(c);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(purchases::changeQuotationKind(c, s.quotation, item));
        ms.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        writes += bench::databasePageWrites(c) - w0;
        state.ResumeTiming();
    }
    const double med = bench::median(ms);
    state.counters["median_ms"] = med;
    state.counters["raw_insert_ms"] = baseline;
    state.counters["ratio_to_raw"] = baseline > 0 ? med / baseline : 0;
    state.counters["page_writes_per_change"] = double(writes) / double(state.iterations());
    state.counters["async_writes"] = qEnvironmentVariableIntValue("VIMBO_BENCH_ASYNC_WRITES");
    c.execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {s.quotation});
}
BENCHMARK(BM_QuotationKindChange)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// The quotation editor's sale-side search with the previous price: the
// product query opened by the typed name, the row taken, and the price from
// the customer's 5,000 earlier lines of that product.
void BM_QuotationSaleSearch(benchmark::State& state) {
    Seeded& s = seeded();
    db::Connection& c = s.db.conn();
    const int product = kProducts / 2;
    const QString name = productName(c, product);
    c.execute(QStringLiteral("UPDATE JAEPUM SET JAE_STOP = '사용', JAEPUMDATE = '2000-01-01' "
                             "WHERE JAEPUMCOUNT = ?"),
              {product});
    c.execute(QStringLiteral(
                  "EXECUTE BLOCK (P INTEGER = ?, C INTEGER = ?) AS DECLARE I INTEGER = 1; BEGIN "
                  "WHILE (I <= 5000) DO BEGIN INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                  "SAE_GO_COUNT, JAEPUMCOUNT, SAE_GUBUN, DANGA, PANMAEDATE, S_JAEPUM_NAME) VALUES "
                  "(1999980000 + :I, 0, :C, :P, 5, 1000 + :I, DATEADD(:I DAY TO "
                  "CAST('2010-01-01' AS DATE)), '상품'); I = I + 1; END END"),
              {product, s.info.bigCustomer});
    db::Dataset jae(&c, QStringLiteral("Jae_Bench"));
    std::vector<double> ms;
    purchases::QuotationPriceContext ctx;
    ctx.customerKey = s.info.bigCustomer;
    ctx.level = QStringLiteral("이전 단가");
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        products::openProductQuery(c, jae, sales::productSearch(name, true));
        const ProductValues row = products::rowValues(jae, 0);
        benchmark::DoNotOptimize(purchases::searchPrice(c, row, ctx));
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    state.counters["median_ms"] = bench::median(ms);
    state.counters["rows"] = jae.rowCount();
    state.counters["price"] = purchases::searchPrice(c, products::rowValues(jae, 0), ctx).price.value_or(-1);
    c.execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_COUNT > 1999980000 AND "
                             "PANMAE_COUNT <= 1999985000"));
}
BENCHMARK(BM_QuotationSaleSearch)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// The product match alone, as the save runs it: the part of a save that
// grows with the number of products.
void BM_SaleLineProductMatch(benchmark::State& state) {
    Seeded& s = seeded();
    db::Connection& c = s.db.conn();
    int product = 0;
    for (auto _ : state) {
        state.PauseTiming();
        product = product % kProducts + 1;
        sales::LineInput line;
        line.name = productName(c, product);
        line.spec = QStringLiteral(".");
        state.ResumeTiming();
        benchmark::DoNotOptimize(sales::matchLineProduct(c, nullptr, line, QStringLiteral("1")));
    }
}
BENCHMARK(BM_SaleLineProductMatch)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The close of the newest slip of a customer with 50 slips (arg 0) and of the
// customer with 5,000 slips (arg 1, aim 40 ms): totals and running receivable.
void BM_SlipClose(benchmark::State& state) {
    Seeded& s = seeded();
    db::Connection& c = s.db.conn();
    const bool big = state.range(0) == 1;
    const int header = big ? s.bigHeader : s.header;
    std::vector<double> ms;
    qint64 writes = 0;
    // Each repetition starts from the same one-line slip.
    c.execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {header});
    c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                             "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY, JAEPUMCOUNT) VALUES "
                             "(?, ?, 1, '상품', 1, 1000, 1000, 1)"),
              {big ? 1999998001 : 1999998000, header});
    for (auto _ : state) {
        state.PauseTiming();
        sales::SlipClose close;
        close.headerKey = header;
        close.customerKey = big ? s.info.bigCustomer : s.info.typicalCustomer;
        const qint64 w0 = bench::databasePageWrites(c);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(sales::closeSaleSlip(c, close));
        ms.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        writes += bench::databasePageWrites(c) - w0;
        state.ResumeTiming();
    }
    state.counters["median_ms"] = bench::median(ms);
    state.counters["page_writes_per_close"] = double(writes) / double(state.iterations());
    state.counters["async_writes"] = qEnvironmentVariableIntValue("VIMBO_BENCH_ASYNC_WRITES");
    if (big) state.counters["aim_ms"] = 40;
}
BENCHMARK(BM_SlipClose)->ArgName("customer_with_5000_slips")->Arg(0)->Arg(1)->Iterations(50)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The copy dialog over the real editor: the list loaded, a 100-line sale slip
// made current and every line typed into the editor's row and saved there,
// the meter painted after each; the editor's totals and stock as a user's.
void copyHundredLines(benchmark::State& state, const QString& editorForm, int header,
                      const QString& title, const QString& word) {
    bench::app();
    Seeded& s = seeded();
    db::Connection& c = s.db.conn();
    ui::setMessageHandler({[](const QString&, ui::Icon) {}, [](const QString&) { return true; }});
    sales::registerSalesWindows();
    purchases::registerPurchaseWindows();
    const int source = 1999999100;
    c.execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {source});
    c.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {source});
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                             "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, TOPGITAS3) VALUES (?, ?, 5, "
                             "'판 매', '원본', '2024-05-01', '세별도')"),
              {source, s.info.typicalCustomer});
    for (int n = 1; n <= 100; ++n)
        c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                                 "H_COUNT, S_JAEPUM_NAME, S_GUGAEK, SURANG, DANGA, PANMAEPAY) "
                                 "VALUES (?, ?, ?, 1, ?, '.', 1, 1000, 1000)"),
                  {1999997000 + n, source, n, productName(c, n)});
    TDM1& dm = s.db.dm();
    dm.Open_Select(dm.dataset(QStringLiteral("Go_Query1")), QStringLiteral("GoGaek"),
                   QStringLiteral("*"), QStringLiteral("GOGAEKCOUNT = :K"), {}, {}, 0,
                   {{QStringLiteral("K"), s.info.typicalCustomer}});
    std::vector<double> ms;
    qint64 writes = 0, transactions = 0;
    int copied = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {header});
        dm.Open_Select(dm.dataset(QStringLiteral("PanTop_Query1")), QStringLiteral("PanMaeTop"),
                       QStringLiteral("*"), QStringLiteral("PANMAE_TOP_COUNT = :K"), {}, {}, 0,
                       {{QStringLiteral("K"), header}});
        customers::hub::reloadLines(dm);
        std::unique_ptr<QWidget> editor(openWindow(editorForm));
        customers::newslip::SlipCopyPreset preset;
        preset.title = title;
        preset.kind = word;
        const bench::IoCounters before = bench::databaseCounters(c);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        std::unique_ptr<QWidget> w(
            openWindow(customers::newslip::kSlipCopyDialog, editor.get(), {}, preset));
        auto* d = qobject_cast<purchases::TGeun_Pan_Form*>(w.get());
        d->Geun_Top_Q->locate(QStringLiteral("PANMAE_TOP_COUNT"), source);
        d->RzBitBtn22Click();
        ms.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        const bench::IoCounters after = bench::databaseCounters(c);
        writes += after.pageWrites - before.pageWrites;
        transactions += after.transactions - before.transactions - 1;  // less the read's own
        copied = c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
                          {header})
                     .toInt();
        w.reset();
        editor.reset();
        state.ResumeTiming();
    }
    c.execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT IN (?, ?)"), {header, source});
    state.counters["median_ms"] = bench::median(ms);
    state.counters["lines_copied"] = copied;
    state.counters["page_writes_per_copy"] = double(writes) / double(state.iterations());
    state.counters["transactions_per_copy"] = double(transactions) / double(state.iterations());
    state.counters["async_writes"] = qEnvironmentVariableIntValue("VIMBO_BENCH_ASYNC_WRITES");
}

void BM_CopyHundredLines(benchmark::State& state) {
    if (state.range(0) == 0)
        copyHundredLines(state, customers::newslip::kQuotationEditor, seeded().quotation,
                         customers::newslip::kQuotationSlipCopyTitle, QStringLiteral("견적"));
    else
        copyHundredLines(state, customers::newslip::kSaleEditor, seeded().header,
                         customers::newslip::kSlipCopyTitle, QStringLiteral("매출"));
}
// 0: into the quotation editor, 1: into the sales editor.
BENCHMARK(BM_CopyHundredLines)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
