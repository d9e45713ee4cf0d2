// The customer window on a database of 20,000 customers and 100,000 slips:
// opening it, showing every customer, finding a customer by part of its name
// and moving to a customer with thousands of slips.
// Run: QT_QPA_PLATFORM=offscreen ./bench_hub
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include "core/messages.h"
#include "core/session.h"
#include "core/settings.h"
#include "customers/hub/mainhubform.h"
#include "support/seed.h"

using namespace vimbo;
using namespace vimbo::customers;

namespace {

struct World {
    bench::BenchDatabase db;
    bench::SeedInfo info;
    World() {
        ui::setMessageHandler(
            {[](const QString&, ui::Icon) {}, [](const QString&) { return true; }});
        bench::SeedOptions o;
        o.customers = 20000;
        o.slips = 100000;
        info = bench::seedDatabase(db.conn(), o);
        settings::setLanCon1(QStringLiteral("GG_JP_SEARCH_N"), 1);
    }
};

World& world() {
    static World* w = new World;
    return *w;
}

// Made once and never destroyed (Qt's clean-up among static destructors crashes).
QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_hub";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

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
    for (auto _ : state) {
        {
            const QSignalBlocker block(w->Go_RzEdit1);
            w->Go_RzEdit1->setText(QString::fromUtf8(typed));
        }
        w->Go_RzEdit1ButtonClick();
        w->SUB_RzPanel1->grab();
        rows = DM1->dataset(QStringLiteral("Go_Query1"))->rowCount();
    }
    state.counters["rows"] = rows;
    delete w;
}
BENCHMARK_CAPTURE(BM_HubSearch, one_customer, "거래처12345")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HubSearch, many_customers, "거래처1")->Unit(benchmark::kMillisecond);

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

}  // namespace

BENCHMARK_MAIN();
