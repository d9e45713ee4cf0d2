// The two slip line lists on a database of 100,000 slips (270,000 lines):
// one month of "전체 세부자료 보기" over all customers, and one product's
// year for one customer in "전표 세부 거래내역", each as "확인" runs it with the
// grid painted once. Aim: 300 ms each. Beside them, the bare select of each
// (read into memory, no window) shows how much of the time is the server's.
// Run: QT_QPA_PLATFORM=offscreen ./bench_linelists
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include "core/db/dataset.h"
#include "core/messages.h"
#include "core/session.h"
#include "ledgers/linelists.h"
#include "ledgers/windows/saebulistforms.h"
#include "support/world.h"

using namespace vimbo;
using namespace vimbo::ledgers;

namespace {

using bench::app;

const QDate kMonthFrom(2023, 6, 1), kMonthTo(2023, 6, 30);
const QDate kYearFrom(2015, 1, 1), kYearTo(2015, 12, 31);

struct World : bench::World {
    QString product;  // the customer's most frequent product of the year
    World() : bench::World({.customers = 2000, .products = 10000, .slips = 100000}) {
        session().administrator = true;
        product = db.conn()
                      .scalar(QStringLiteral(
                                  "SELECT FIRST 1 S_JAEPUM_NAME FROM PANMAE WHERE SAE_GO_COUNT = ? "
                                  "AND PANMAEDATE >= ? AND PANMAEDATE < ? GROUP BY S_JAEPUM_NAME "
                                  "ORDER BY COUNT(*) DESC, S_JAEPUM_NAME"),
                              {info.bigCustomer, QDateTime(kYearFrom, QTime(0, 0)),
                               QDateTime(kYearTo.addDays(1), QTime(0, 0))})
                      .toString();
        // The customer window's current customer, which the second list reads.
        db::Dataset* go = DM1->dataset(QStringLiteral("Go_Query1"));
        DM1->Open_Select(go, QStringLiteral("GoGaek"), QStringLiteral("*"),
                         QStringLiteral("GOGAEKCOUNT = :K"), QString(), QString(), 0,
                         {{QStringLiteral("K"), info.bigCustomer}});
    }
};

// Made once and never destroyed (Qt's clean-up among static destructors crashes).
World& world() {
    app();
    static World* w = new World;
    return *w;
}

void run(benchmark::State& state, SaeBuListBase* w) {
    w->resize(1280, 720);
    int rows = 0;
    for (auto _ : state) {
        w->RzBitBtn50Click();
        w->grab();
        rows = w->SaeBu_List_Q->rowCount();
    }
    state.counters["rows"] = rows;
    state.counters["aim_ms"] = 300;
    delete w;
}

void BM_AllLinesOfAMonth(benchmark::State& state) {
    world();
    auto* w = new TPanMae_SaeBuList_Form;
    w->cb_Jun_Dan->setCurrentIndex(1);  // 전체업체
    w->DateEdit1->setDate(kMonthFrom);
    w->DateEdit2->setDate(kMonthTo);
    run(state, w);
}
BENCHMARK(BM_AllLinesOfAMonth)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OneProductsYearForOneCustomer(benchmark::State& state) {
    World& wd = world();
    auto* w = new TPanMae_SaeBuList_2_Form;
    w->cb_Jun_Dan->setCurrentIndex(0);  // 개별업체
    w->RzEdit2->setText(wd.product);
    w->RzEdit3->clear();  // every size
    w->cb_JP->setChecked(state.range(0) == 1);
    w->DateEdit1->setDate(kYearFrom);
    w->DateEdit2->setDate(kYearTo);
    run(state, w);
}
BENCHMARK(BM_OneProductsYearForOneCustomer)
    ->ArgName("exact_name")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The bare selects, every row read into memory.
void BM_SelectOnly(benchmark::State& state) {
    World& wd = world();
    LineListFilter f;
    LineList list = LineList::AllLines;
    if (state.range(0) == 0) {
        f.from = kMonthFrom;
        f.to = kMonthTo;
    } else {
        list = LineList::ProductLines;
        f.from = kYearFrom;
        f.to = kYearTo;
        f.customerKey = wd.info.bigCustomer;
        f.name = wd.product;
    }
    const LineListSelect s = lineListSelect(list, f);
    db::Dataset d(&wd.db.conn(), QStringLiteral("bench"));
    int rows = 0;
    for (auto _ : state) {
        d.close();
        d.setSelectSql(s.sql);
        d.clearParams();
        for (auto it = s.params.begin(); it != s.params.end(); ++it) d.setParam(it.key(), it.value());
        d.open();
        rows = d.rowCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SelectOnly)
    ->ArgName("product_year")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
