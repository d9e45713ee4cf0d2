// The customer window on a database of 20,000 customers and 100,000 slips:
// opening it (also with every customer due, the writer of what is due
// stopped and running), showing every customer, finding a customer by part of its name
// and moving to a customer with thousands of slips; F6 to the sales editor
// ready on a new slip, beside a raw header insert and its commit; ten empty
// F6 rounds and the list after them, in page writes.
// Run: QT_QPA_PLATFORM=offscreen ./bench_hub
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "core/messages.h"
#include "core/money/balance.h"
#include "core/money/duewriter.h"
#include "core/money/saletotals.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/windowregistry.h"
#include "customers/customersearch.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hub/registerhub.h"
#include "customers/hubqueries.h"
#include "purchases/windows/registerpurchases.h"
#include "sales/slipclose.h"
#include "sales/windows/registersales.h"
#include "support/world.h"

using namespace vimbo;
using namespace vimbo::customers;

namespace {

using bench::app;

struct World : bench::World {
    World() : bench::World({.customers = 20000, .slips = 100000}) {
        settings::setLanCon1(QStringLiteral("GG_JP_SEARCH_N"), 1);
    }
};

World& world() {
    static World* w = new World;
    return *w;
}

// The opener's newest 50 customers at 5,000, 20,000 and 80,000 customers,
// each on a database of its own (20,000 slips); runs before the shared world
// is made, so the two never hold DM1 at once.
void BM_HubOpenAtCustomers(benchmark::State& state) {
    app();
    ui::setMessageHandler({[](const QString&, ui::Icon) {}, [](const QString&) { return true; }});
    bench::BenchDatabase db;
    bench::SeedOptions o;
    o.customers = int(state.range(0));
    o.slips = 20000;
    bench::seedDatabase(db.conn(), o);
    bench::walkSeededShop(db.conn());
    settings::setLanCon1(QStringLiteral("GG_JP_SEARCH_N"), 1);
    settings::setLanCon1(QStringLiteral("P_GURAE_PRINT9"), QStringLiteral("1"));
    for (auto _ : state) {
        TMain_GoGaek_Form* w = TMain_GoGaek_Form::openHub(HubMode::Slip);
        w->SUB_RzPanel1->resize(1280, 720);
        w->SUB_RzPanel1->grab();
        delete w;
    }
}
BENCHMARK(BM_HubOpenAtCustomers)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

// The shared world's size seeded and left unwalked, so every customer with
// slips is due: the opener's newest 50 customers painted once and a
// type-ahead keystroke, with the writer of what is due stopped and then
// running on its own thread while the event loop runs (medians of 20). Made
// before the shared world, as above.
void BM_HubWhileEveryCustomerIsDue(benchmark::State& state) {
    app();
    ui::setMessageHandler({[](const QString&, ui::Icon) {}, [](const QString&) { return true; }});
    bench::BenchDatabase db;
    bench::SeedOptions o;
    o.customers = 20000;
    o.slips = 100000;
    bench::seedDatabase(db.conn(), o);
    settings::setLanCon1(QStringLiteral("GG_JP_SEARCH_N"), 1);
    settings::setLanCon1(QStringLiteral("P_GURAE_PRINT9"), QStringLiteral("1"));
    const int dueBefore = int(money::customersDue(db.conn()).size());
    auto open = [] {
        TMain_GoGaek_Form* w = TMain_GoGaek_Form::openHub(HubMode::Slip);
        w->SUB_RzPanel1->resize(1280, 720);
        w->SUB_RzPanel1->grab();
        delete w;
    };
    auto keystroke = [&db] {
        customers::similarNameSearch(*db.dm().dataset(QStringLiteral("Go_Query1")),
                                     customers::similarNameText(QStringLiteral("거래처1234")),
                                     customers::SimilarNameColumns{}, false, true);
    };
    auto timed = [](auto&& f) {
        std::vector<double> ms;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer t;
            t.start();
            f();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            // Each look in its own pass of the event loop, as a clerk's.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return bench::median(ms);
    };
    double openStopped = 0, keyStopped = 0, openRunning = 0, keyRunning = 0;
    int written = 0;
    for (auto _ : state) {
        open();
        openStopped = timed(open);
        keyStopped = timed(keystroke);
        money::DueWriter::start(db.conn().options());
        int left = dueBefore;
        QObject::connect(money::DueWriter::running(), &money::DueWriter::backlog,
                         [&left](int n) { left = n; });
        // The writer under way before the looks.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        openRunning = timed(open);
        keyRunning = timed(keystroke);
        money::DueWriter::stop();
        written = dueBefore - int(money::customersDue(db.conn()).size());
    }
    state.counters["due"] = dueBefore;
    state.counters["open_ms"] = openStopped;
    state.counters["keystroke_ms"] = keyStopped;
    state.counters["open_ms_writer_running"] = openRunning;
    state.counters["keystroke_ms_writer_running"] = keyRunning;
    state.counters["written_meanwhile"] = written;
}
BENCHMARK(BM_HubWhileEveryCustomerIsDue)->Iterations(1)->Unit(benchmark::kMillisecond);

// Opening in slip mode as the main window's opener does, painted once.
void BM_HubOpen(benchmark::State& state, const char* listSetting) {
    app();
    world();
    settings::setLanCon1(QStringLiteral("P_GURAE_PRINT9"), QString::fromLatin1(listSetting));
    for (auto _ : state) {
        TMain_GoGaek_Form* w = TMain_GoGaek_Form::openHub(HubMode::Slip);
        w->SUB_RzPanel1->resize(1280, 720);
        w->SUB_RzPanel1->grab();
        delete w;
    }
}
BENCHMARK_CAPTURE(BM_HubOpen, newest_50_customers, "1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HubOpen, all_customers, "5")->Unit(benchmark::kMillisecond);

// "전체보기": every customer with counts and totals, then the slip list.
void BM_HubShowAll(benchmark::State& state) {
    app();
    world();
    settings::setLanCon1(QStringLiteral("P_GURAE_PRINT9"), QStringLiteral("1"));
    TMain_GoGaek_Form* w = TMain_GoGaek_Form::openHub(HubMode::Slip);
    for (auto _ : state) w->RzBitBtn8Click();
    delete w;
}
BENCHMARK(BM_HubShowAll)->Unit(benchmark::kMillisecond);

// Typing part of a Korean name: the search with its slip list reload.
void BM_HubSearch(benchmark::State& state, const char* typed) {
    app();
    world();
    settings::setLanCon1(QStringLiteral("P_GURAE_PRINT9"), QStringLiteral("1"));
    TMain_GoGaek_Form* w = TMain_GoGaek_Form::openHub(HubMode::Slip);
    w->SUB_RzPanel1->resize(1280, 720);
    int rows = 0;
    // Where the time goes: the search with its lists, and the painting.
    std::vector<double> searchMs, paintMs;
    for (auto _ : state) {
        {
            const QSignalBlocker block(w->Go_RzEdit1);
            w->Go_RzEdit1->setText(QString::fromUtf8(typed));
        }
        QElapsedTimer t;
        t.start();
        w->Go_RzEdit1ButtonClick();
        searchMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        w->SUB_RzPanel1->grab();
        paintMs.push_back(double(t.nsecsElapsed()) / 1e6);
        rows = DM1->dataset(QStringLiteral("Go_Query1"))->rowCount();
    }
    state.counters["rows"] = rows;
    state.counters["search_ms"] = bench::median(searchMs);
    state.counters["paint_ms"] = bench::median(paintMs);
    delete w;
}
BENCHMARK_CAPTURE(BM_HubSearch, one_customer, "거래처12345")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HubSearch, many_customers, "거래처1")->Unit(benchmark::kMillisecond);
// Type-ahead of a name no customer has: every customer's searched columns tested.
BENCHMARK_CAPTURE(BM_HubSearch, no_match, "없는상호명")->Unit(benchmark::kMillisecond);

// The slip list of the customer with 5,000 slips (newest 100, whole days).
void BM_HubSlipListOfBigCustomer(benchmark::State& state) {
    app();
    World& wd = world();
    settings::setLanCon1(QStringLiteral("P_GURAE_PRINT9"), QStringLiteral("1"));
    TMain_GoGaek_Form* w = TMain_GoGaek_Form::openHub(HubMode::Slip);
    DM1->dataset(QStringLiteral("Go_Query1"))->close();
    DM1->Open_Select(DM1->dataset(QStringLiteral("Go_Query1")), QStringLiteral("GoGaek"),
                     QStringLiteral("*"), QStringLiteral("GOGAEKCOUNT = :K"), {}, {}, 0,
                     {{QStringLiteral("K"), wd.info.bigCustomer}});
    int rows = 0;
    for (auto _ : state) {
        w->RzBitBtn22_1Click();
        w->btSaeBeClick();
        rows = DM1->dataset(QStringLiteral("PanTop_Query1"))->rowCount();
    }
    state.counters["rows"] = rows;
    delete w;
}
BENCHMARK(BM_HubSlipListOfBigCustomer)->Unit(benchmark::kMillisecond);

// The close of a one-line slip of the customer with 5,000 slips and the list
// that follows: the newest slips with the closed one located (what the
// editors do), beside rereading every header as they did before.
void BM_HubCloseOfBigCustomer(benchmark::State& state, bool everyHeader) {
    app();
    World& wd = world();
    db::Connection& c = wd.db.conn();
    settings::setLanCon1(QStringLiteral("P_GURAE_PRINT9"), QStringLiteral("1"));
    TMain_GoGaek_Form* w = TMain_GoGaek_Form::openHub(HubMode::Slip);
    DM1->Open_Select(DM1->dataset(QStringLiteral("Go_Query1")), QStringLiteral("GoGaek"),
                     QStringLiteral("*"), QStringLiteral("GOGAEKCOUNT = :K"), {}, {}, 0,
                     {{QStringLiteral("K"), wd.info.bigCustomer}});
    const int header = everyHeader ? 1999997000 : 1999997001;
    // The runner calls this more than once: each run starts from its own slip.
    bench::writeOneLineSale(c, header, wd.info.bigCustomer);
    const bool oldest = hub::oldestFirst();
    int rows = 0;
    for (auto _ : state) {
        sales::SlipClose close;
        close.headerKey = header;
        close.customerKey = wd.info.bigCustomer;
        if (everyHeader) {
            sales::closeSaleSlip(c, close);
            hub::reloadAllSlips(*DM1, oldest);
            DM1->dataset(QStringLiteral("PanTop_Query1"))
                ->locate(QStringLiteral("PANMAE_TOP_COUNT"), header);
        } else {
            // As the editors close: the slip list read once, after the commit.
            const db::Dataset::Hold hold(*DM1->dataset(QStringLiteral("PanTop_Query1")));
            sales::closeSaleSlip(c, close);
            hub::locateSlip(*DM1, header);
        }
        rows = DM1->dataset(QStringLiteral("PanTop_Query1"))->rowCount();
    }
    state.counters["rows"] = rows;
    delete w;
}
BENCHMARK_CAPTURE(BM_HubCloseOfBigCustomer, newest_located, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HubCloseOfBigCustomer, every_header_before, true)
    ->Unit(benchmark::kMillisecond);

// Median of a raw header insert and its commit, in milliseconds.
double rawInsertMs(db::Connection& c) {
    std::vector<double> ms;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        auto tr = c.begin();
        c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                 "JUNPU_GUBUN, PANMAENAME) VALUES (?, 2, 5, '기준')"),
                  {2000000000 - i}, tr.get());
        tr->commit();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    c.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT > 1999999000"));
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Notes when an entry editor shows and closes it again, which ends the loop.
class EditorReady : public QObject {
  public:
    explicit EditorReady(const QString& form) : form_(form) {}
    QElapsedTimer clock;
    double readyMs = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->objectName() == form_) {
            readyMs = clock.nsecsElapsed() / 1e6;
            auto* w = static_cast<QWidget*>(o);
            QTimer::singleShot(0, w, [w] { w->close(); });
        }
        return false;
    }

  private:
    QString form_;
};

// Each reading of the page-write counter writes pages of its own when its
// transaction ends, which the next reading counts: readings in a row show how
// many each figure holds per reading.
qint64 readingWrites(db::Connection& conn) {
    bench::attachmentPageWrites(conn);
    const qint64 before = bench::attachmentPageWrites(conn);
    return bench::attachmentPageWrites(conn) - before;
}

// An entry command of the customer window for a customer among 100,000
// slips: the header written and posted and the real editor built and shown;
// the close takes the empty header back, which ends the loop.
void editorCommand(benchmark::State& state, void (TMain_GoGaek_Form::*command)(),
                   const QString& form, const char* writesCounter) {
    app();
    World& wd = world();
    customers::registerHubWindows();
    sales::registerSalesWindows();
    purchases::registerPurchaseWindows();
    settings::setLanCon1(QStringLiteral("P_GURAE_PRINT9"), QStringLiteral("1"));
    settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("1"));
    TMain_GoGaek_Form* w = TMain_GoGaek_Form::openHub(HubMode::Slip);
    DM1->dataset(QStringLiteral("Go_Query1"))->close();
    DM1->Open_Select(DM1->dataset(QStringLiteral("Go_Query1")), QStringLiteral("GoGaek"),
                     QStringLiteral("*"), QStringLiteral("GOGAEKCOUNT = :K"), {}, {}, 0,
                     {{QStringLiteral("K"), wd.info.typicalCustomer}});
    const double baseline = rawInsertMs(wd.db.conn());
    EditorReady ready(form);
    qApp->installEventFilter(&ready);
    double total = 0;
    qint64 writes = 0;
    for (auto _ : state) {
        const qint64 w0 = bench::attachmentPageWrites(wd.db.conn());
        ready.clock.start();
        (w->*command)();
        state.SetIterationTime(ready.readyMs / 1000.0);
        total += ready.readyMs;
        state.PauseTiming();
        writes += bench::attachmentPageWrites(wd.db.conn()) - w0;
        state.ResumeTiming();
    }
    qApp->removeEventFilter(&ready);
    const double n = double(state.iterations());
    state.counters["raw_insert_ms"] = baseline;
    state.counters["ratio_to_raw"] = baseline > 0 ? (total / n) / baseline : 0;
    state.counters[writesCounter] = double(writes) / n;
    state.counters["counter_reading_page_writes"] = double(readingWrites(wd.db.conn()));
    state.counters["async_writes"] = qEnvironmentVariableIntValue("VIMBO_BENCH_ASYNC_WRITES");
    delete w;
}

// F6: the sales editor.
void BM_HubF6ToSaleEditor(benchmark::State& state) {
    editorCommand(state, &TMain_GoGaek_Form::RzBitBtn38Click, QStringLiteral("PanMae_IN_Form"),
                  "page_writes_per_F6_and_close");
}
BENCHMARK(BM_HubF6ToSaleEditor)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// F7: the purchase editor.
void BM_HubF7ToPurchaseEditor(benchmark::State& state) {
    editorCommand(state, &TMain_GoGaek_Form::RzBitBtn18Click, QStringLiteral("MaeIB_IN_Form"),
                  "page_writes_per_F7_and_close");
}
BENCHMARK(BM_HubF7ToPurchaseEditor)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// The clerk's look that adds nothing: F6 to the real sales editor and its
// close without a line, ten rounds, then the customer list ("전체보기"). The
// page writes of this attachment per round (MON$IO_STATS), with forced
// writes each a synchronous write; the aim is at most 40 a round.
void BM_HubTenEmptyF6ThenList(benchmark::State& state) {
    app();
    World& wd = world();
    customers::registerHubWindows();
    sales::registerSalesWindows();
    settings::setLanCon1(QStringLiteral("P_GURAE_PRINT9"), QStringLiteral("1"));
    settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("1"));
    TMain_GoGaek_Form* w = TMain_GoGaek_Form::openHub(HubMode::Slip);
    DM1->dataset(QStringLiteral("Go_Query1"))->close();
    DM1->Open_Select(DM1->dataset(QStringLiteral("Go_Query1")), QStringLiteral("GoGaek"),
                     QStringLiteral("*"), QStringLiteral("GOGAEKCOUNT = :K"), {}, {}, 0,
                     {{QStringLiteral("K"), wd.info.typicalCustomer}});
    constexpr int kRounds = 10;
    EditorReady ready(QStringLiteral("PanMae_IN_Form"));
    qApp->installEventFilter(&ready);
    // Counted as a shop meets it: no sweep first, no unmeasured round.
    qint64 writes = 0, listWrites = 0;
    for (auto _ : state) {
        const qint64 w0 = bench::attachmentPageWrites(wd.db.conn());
        for (int round = 0; round < kRounds; ++round) {
            ready.clock.start();
            w->RzBitBtn38Click();
        }
        const qint64 w1 = bench::attachmentPageWrites(wd.db.conn());
        w->RzBitBtn8Click();
        const qint64 w2 = bench::attachmentPageWrites(wd.db.conn());
        writes += w2 - w0;
        listWrites += w2 - w1;
        // The list shows every customer: back to the one the rounds use.
        DM1->dataset(QStringLiteral("Go_Query1"))->close();
        DM1->Open_Select(DM1->dataset(QStringLiteral("Go_Query1")), QStringLiteral("GoGaek"),
                         QStringLiteral("*"), QStringLiteral("GOGAEKCOUNT = :K"), {}, {}, 0,
                         {{QStringLiteral("K"), wd.info.typicalCustomer}});
    }
    qApp->removeEventFilter(&ready);
    const double n = double(state.iterations());
    state.counters["page_writes_per_round"] = n ? double(writes) / n / kRounds : 0;
    state.counters["list_page_writes"] = n ? double(listWrites) / n : 0;
    state.counters["aim_page_writes_per_round"] = 40;
    state.counters["counter_reading_page_writes"] = double(readingWrites(wd.db.conn()));
    state.counters["headers_left"] =
        wd.db.conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND "
                                   "PANMAENAME = '전표작성중..'"),
                    {wd.info.typicalCustomer})
            .toDouble();
    state.counters["async_writes"] = qEnvironmentVariableIntValue("VIMBO_BENCH_ASYNC_WRITES");
    delete w;
}
BENCHMARK(BM_HubTenEmptyF6ThenList)->Iterations(3)->Unit(benchmark::kMillisecond);

// Finding one slip by its number among all slips: the search, the customer
// listed and its slip list loaded with the slip current.
void BM_HubFindSlipByNumber(benchmark::State& state) {
    app();
    World& wd = world();
    wd.db.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET PANMAE_TOP_JUNPU_NAME = '240101-' || PANMAE_TOP_COUNT "
                       "WHERE PANMAE_TOP_JUNPU_NAME IS NULL"));
    bench::sweepOldVersions(wd.db.conn());
    const int key =
        wd.db.conn().scalar(QStringLiteral("SELECT MAX(PANMAE_TOP_COUNT) FROM PANMAETOP")).toInt();
    settings::setLanCon1(QStringLiteral("P_GURAE_PRINT9"), QStringLiteral("1"));
    TMain_GoGaek_Form* w = TMain_GoGaek_Form::openHub(HubMode::Slip);
    bool found = true;
    for (auto _ : state) {
        w->RzEdit2->setText(QStringLiteral("240101-%1").arg(key));
        w->RzBitBtn45Click();
        found &= w->RzEdit2->text().isEmpty();
    }
    state.counters["found"] = found ? 1 : 0;
    delete w;
}
BENCHMARK(BM_HubFindSlipByNumber)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
