// The product window on a database of 10,000 products and 100,000 slips:
// opening it as the main window's "상품관리" does (list and footer filled,
// painted once), a quick search and "전체보기".
// Run: QT_QPA_PLATFORM=offscreen ./bench_products
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include "core/dataset.h"
#include "core/messages.h"
#include "core/settings.h"
#include "products/windows/productwindow.h"
#include "support/seed.h"

using namespace vimbo;
using namespace vimbo::products;

namespace {

struct World {
    bench::BenchDatabase db;
    bench::SeedInfo info;
    World() {
        ui::setMessageHandler(
            {[](const QString&, ui::Icon) {}, [](const QString&) { return true; }});
        bench::SeedOptions o;
        o.customers = 2000;
        o.products = 10000;
        o.slips = 100000;
        info = bench::seedDatabase(db.conn(), o);
        // Products in use, as registered ones are.
        db.conn().execute(QStringLiteral("UPDATE JAEPUM SET JAE_STOP = '사용'"));
        settings::setLanCon1(QStringLiteral("P_JUNPU_JP_AUTO"), QStringLiteral("1"));
        settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("2"));
    }
};

World& world() {
    static World* w = new World;
    return *w;
}

// Made once and never destroyed (Qt's clean-up among static destructors crashes).
QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_products";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

int listed() { return DM1->dataset(QStringLiteral("Jae_Q1"))->rowCount(); }

void BM_ProductWindowOpen(benchmark::State& state) {
    app();
    world();
    int rows = 0;
    for (auto _ : state) {
        TMain_JaePum_Form* w = TMain_JaePum_Form::openScreen();
        w->SUB_RzPanel1->resize(1280, 720);
        w->SUB_RzPanel1->grab();
        rows = listed();
        delete w;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ProductWindowOpen)->Unit(benchmark::kMillisecond);

void BM_ProductShowAll(benchmark::State& state) {
    app();
    world();
    TMain_JaePum_Form* w = TMain_JaePum_Form::openScreen();
    w->SUB_RzPanel1->resize(1280, 720);
    for (auto _ : state) {
        w->RzBitBtn26Click();
        w->SUB_RzPanel1->grab();
    }
    state.counters["rows"] = listed();
    delete w;
}
BENCHMARK(BM_ProductShowAll)->Unit(benchmark::kMillisecond);

void BM_ProductQuickSearch(benchmark::State& state, const char* typed, int typeAhead) {
    app();
    world();
    settings::setLanCon1(QStringLiteral("GG_JP_SEARCH_N"), typeAhead);
    TMain_JaePum_Form* w = TMain_JaePum_Form::openScreen();
    w->SUB_RzPanel1->resize(1280, 720);
    int rows = 0;
    for (auto _ : state) {
        {
            const QSignalBlocker block(w->JaePum_RzEdit1);
            w->JaePum_RzEdit1->setText(QString::fromUtf8(typed));
        }
        w->JaePum_RzEdit1ButtonClick();
        w->SUB_RzPanel1->grab();
        rows = listed();
    }
    state.counters["rows"] = rows;
    delete w;
}
BENCHMARK_CAPTURE(BM_ProductQuickSearch, one_product, "품목9876", 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProductQuickSearch, many_products, "품목1", 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProductQuickSearch, as_you_type_25, "품목1", 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
