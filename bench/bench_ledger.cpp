// The customer ledger of a customer with 4,000 slips (about 10,000 sale and
// purchase lines), after one balance run: from the window created as its
// opener creates it to the ledger table filled, sorted and summed, in the
// layouts "세로" and "매출비고a"; beside it, without an aim, the report's
// preparation and its first page painted.
// Run: QT_QPA_PLATFORM=offscreen ./bench_ledger
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "core/db/dataset.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/programfolder.h"
#include "core/preview/renderer.h"
#include "core/report/templates.h"
#include "core/ui/windowregistry.h"
#include "ledgers/customerledger.h"
#include "ledgers/windows/panmaegibgaeform.h"
#include "ledgers/windows/registerledgers.h"
#include "support/world.h"

using namespace vimbo;

namespace {

using bench::app;

struct World : bench::World {
    World() : bench::World({.customers = 500, .slips = 20000, .bigCustomerSlips = 4000}) {
        money::recomputeCustomerBalance(db.conn(), info.bigCustomer);
        db::Dataset& go = *DM1->dataset(QStringLiteral("Go_Query1"));
        go.close();
        go.setSelectSql(QStringLiteral("Select * From GoGaek Where GOGAEKCOUNT = :K"));
        go.setParam(QStringLiteral("K"), info.bigCustomer);
        go.open();
        bench::sweepOldVersions(db.conn());
        ledgers::registerLedgerWindows();
        // The shipped templates, from the source tree beside this file.
        const QDir shipped(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../Report_V")));
        QDir().mkpath(ProgramFolder::sub(QStringLiteral("Report_V")));
        for (const QString& t : shipped.entryList({QStringLiteral("*.fr3")}))
            QFile::copy(shipped.filePath(t), ProgramFolder::sub(QStringLiteral("Report_V")) + t);
    }
};

World& world() {
    static World* w = new World;
    return *w;
}

std::unique_ptr<ledgers::TPanMae_GibGae_Form> openLedger(int layout) {
    std::unique_ptr<ledgers::TPanMae_GibGae_Form> f(qobject_cast<ledgers::TPanMae_GibGae_Form*>(
        openWindow(QStringLiteral("TPanMae_GibGae_Form"))));
    f->findChild<QDateEdit*>(QStringLiteral("RzDateTimeEdit1"))->setDate(QDate(1990, 1, 1));
    f->findChild<QDateEdit*>(QStringLiteral("RzDateTimeEdit2"))->setDate(QDate(2099, 12, 31));
    f->findChild<QComboBox*>(QStringLiteral("cb_GR"))->setCurrentIndex(layout);
    return f;
}

void BM_LedgerFilled(benchmark::State& state) {
    app();
    World& w = world();
    const int layout = int(state.range(0));
    int rows = 0;
    // One untimed fill: the first one loads the program's and the engine's
    // caches, which no later fill meets again.
    openLedger(layout)->fillLedger();
    for (auto _ : state) {
        auto f = openLedger(layout);
        f->fillLedger();
        rows = f->ILIL_Table1->rowCount();
    }
    state.counters["rows"] = rows;
    state.counters["lines"] = w.info.lines;
}
BENCHMARK(BM_LedgerFilled)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LedgerReportPrepared(benchmark::State& state) {
    app();
    world();
    const int layout = int(state.range(0));
    auto f = openLedger(layout);
    f->fillLedger();
    const std::optional<report::Report> rep =
        report::loadTemplateForPrint(report::templatePath(ledgers::ledger::templateFor(layout)));
    if (!rep) {
        state.SkipWithError("template missing");
        return;
    }
    int pages = 0;
    for (auto _ : state) pages = int(report::prepareReport(*rep, f->reportData()).pages.size());
    state.counters["pages"] = pages;
}
BENCHMARK(BM_LedgerReportPrepared)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LedgerFirstPagePainted(benchmark::State& state) {
    app();
    world();
    auto f = openLedger(0);
    f->fillLedger();
    const std::optional<report::Report> rep =
        report::loadTemplateForPrint(report::templatePath(ledgers::ledger::templateFor(0)));
    if (!rep) {
        state.SkipWithError("template missing");
        return;
    }
    const report::PreparedReport prepared = report::prepareReport(*rep, f->reportData());
    for (auto _ : state) benchmark::DoNotOptimize(report::renderPageImage(prepared.pages.front(), 96));
}
BENCHMARK(BM_LedgerFirstPagePainted)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
