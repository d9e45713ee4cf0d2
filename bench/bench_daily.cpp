// The daily ledger and the all-slips list on a seeded database of 100,000
// slips, 50,000 of them in one month and 2,000 on one day, every fifth a
// money row on one of five accounts and some of them invoice rows: the
// ledger's "확인" for that day (both pages) and the list's "확인" over the
// month until the grid has painted. Both only read.
// Run: QT_QPA_PLATFORM=offscreen ./bench_daily
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateEdit>
#include <QTableView>

#include "core/db/dataset.h"
#include "core/messages.h"
#include "core/ui/kccxgrid.h"
#include "ledgers/windows/dailyledgerform.h"
#include "ledgers/windows/toplistform.h"
#include "support/world.h"

using namespace vimbo;

namespace {

using bench::app;

const QDate kDay(2025, 3, 5);

struct World : bench::World {
    World() : bench::World({.customers = 2000, .products = 500, .slips = 100000}) {
        db::Connection& c = db.conn();
        // 50,000 slips in March 2025, 2,000 of them on the 5th.
        c.execute(QStringLiteral(
            "UPDATE PANMAETOP SET PANMAEDATE = CAST('2025-03-01' AS TIMESTAMP) + "
            "MOD(PANMAE_TOP_COUNT, 31) WHERE MOD(PANMAE_TOP_COUNT, 2) = 0"));
        c.execute(
            QStringLiteral("UPDATE PANMAETOP SET PANMAEDATE = CAST('2025-03-05' AS TIMESTAMP) WHERE "
                           "MOD(PANMAE_TOP_COUNT, 50) = 0"));
        // Every fifth slip a money row on one of five accounts.
        c.execute(QStringLiteral(
            "UPDATE PANMAETOP SET SUIB_JICHUL_GUBUN_S = IIF(MOD(PANMAE_TOP_COUNT, 10) = 0, "
            "'수 입', '지 출'), BANK_NAME_S1 = '통장' || MOD(PANMAE_TOP_COUNT, 7), "
            "BANK_NAME_S2 = '번호' || MOD(PANMAE_TOP_COUNT, 7), IBGUM_PAY1 = 1000, "
            "MAEIB_MISU_PAY = 700 WHERE MOD(PANMAE_TOP_COUNT, 5) = 0"));
        c.execute(
            QStringLiteral("UPDATE PANMAETOP SET JUNPU_GUBUN_S = '매출세금' WHERE "
                           "MOD(PANMAE_TOP_COUNT, 97) = 0"));
        bench::sweepOldVersions(c);
    }
};

World& world() {
    static World* w = new World;
    return *w;
}

void BM_DailyLedgerDay(benchmark::State& state) {
    app();
    world();
    auto* w = new ledgers::TMain_ILIL_Form(kDay);
    w->show();
    int slips = 0;
    for (auto _ : state) {
        w->RzBitBtn50Click();
        w->TOP_dbgd->view()->repaint();
        slips = w->ILIL_Q2->rowCount();
    }
    state.counters["trade_slips"] = slips;
    state.counters["accounts"] = w->KM_Bank_Q->rowCount();
    delete w;
}
BENCHMARK(BM_DailyLedgerDay)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AllSlipsMonth(benchmark::State& state) {
    app();
    world();
    auto* w = new ledgers::TPanMae_TopList_Form;
    w->show();
    w->DateEdit1->setDate(QDate(2025, 3, 1));
    w->DateEdit2->setDate(QDate(2025, 3, 31));
    int rows = 0;
    for (auto _ : state) {
        w->RzBitBtn50Click();
        w->DBGridEh1->view()->repaint();
        rows = w->JibGae_Query1_2->rowCount();
    }
    state.counters["rows"] = rows;
    delete w;
}
BENCHMARK(BM_AllSlipsMonth)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
