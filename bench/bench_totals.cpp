// The period totals on the seeded database (100,000 slips, 10,000 products;
// about 95,000 slips in 2023): the frame's carried-over balance and one
// grouping's rows with the slips of its largest row. Each totals window adds
// its own runs here.
// Run: QT_QPA_PLATFORM=offscreen ./bench_totals
#include <benchmark/benchmark.h>

#include <QApplication>

#include "core/messages.h"
#include "core/session.h"
#include "reports/datetotals.h"
#include "reports/lines.h"
#include "reports/grouptotals.h"
#include "reports/quotationtotals.h"
#include "reports/salespersontotals.h"
#include "reports/customertotals.h"
#include "reports/producttotals.h"
#include "reports/totalsframe.h"
#include "support/world.h"

using namespace vimbo;
using namespace vimbo::reports;

namespace {

using bench::app;

const QDate kYearFrom(2023, 1, 1), kYearTo(2023, 12, 31);

struct World : bench::World {
    World() : bench::World({.customers = 2000, .products = 10000, .slips = 100000}) {
        session().administrator = true;
    }
};

// Made once and never destroyed (Qt's clean-up among static destructors crashes).
World& world() {
    app();
    static World* w = new World;
    return *w;
}

TotalsFilter year() { return {kYearFrom, kYearTo, 0, {}, {}}; }

Grouping byCategory() {
    Grouping g;
    g.keys = {{QStringLiteral("PT.TOP_CHAMGO_GUBUN_S"), QStringLiteral("TOP_CHAMGO_GUBUN_S")}};
    g.order = QStringLiteral("PT.TOP_CHAMGO_GUBUN_S");
    return g;
}

void BM_CarriedOverAfterTheLastSlip(benchmark::State& state) {
    World& w = world();
    double total = 0;
    for (auto _ : state)
        total = inSnapshot(w.db.conn(), [&](db::Transaction& tr) {
            return carriedOver(w.db.conn(), QDate(2030, 1, 1), &tr).total();
        });
    state.counters["aim_ms"] = 200;
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_CarriedOverAfterTheLastSlip)->Unit(benchmark::kMillisecond)->UseRealTime();

// The group rows of a year by category, then the slips of the largest row.
void BM_CategoryRowsAndTheLargestRowsSlips(benchmark::State& state) {
    World& w = world();
    size_t slips = 0;
    for (auto _ : state) {
        inSnapshot(w.db.conn(), [&](db::Transaction& tr) {
            const Grouping g = byCategory();
            const db::QueryResult rows = groupRows(w.db.conn(), g, year(), {}, &tr);
            size_t largest = 0;
            for (size_t r = 1; r < rows.rows.size(); ++r)
                if (rows.value(r, QStringLiteral("TOP_PANMAE_PAY")).toDouble() >
                    rows.value(largest, QStringLiteral("TOP_PANMAE_PAY")).toDouble())
                    largest = r;
            const QVariantList key = groupKey(g, rows, largest);
            // The columns a member's slip list reads, not every column.
            slips = groupSlips(w.db.conn(), g, &key, year(), {}, groupSlipColumns(),
                               QStringLiteral("PT.PANMAEDATE, PT.PANMAE_TOP_COUNT"), &tr)
                        .rows.size();
        });
    }
    state.counters["slips"] = double(slips);
    state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_CategoryRowsAndTheLargestRowsSlips)->Unit(benchmark::kMillisecond)->UseRealTime();

// The date window, tab 0: the per-date rows with the panel and carry-over, then
// the last date's slips, money rows and money brought forward.
void BM_DateTab0WithTheLastDatesDetails(benchmark::State& state) {
    World& w = world();
    db::Connection& c = w.db.conn();
    size_t dates = 0, slips = 0;
    for (auto _ : state) {
        inSnapshot(c, [&](db::Transaction& tr) {
            const db::QueryResult rows = groupRows(c, dateGrouping(), year(), {}, &tr);
            benchmark::DoNotOptimize(summarize(rows));
            benchmark::DoNotOptimize(carriedOver(c, kYearFrom, &tr));
            dates = rows.rows.size();
            const QDate last =
                rows.value(rows.rows.size() - 1, QStringLiteral("PANMAEDATE")).toDateTime().date();
            const db::QueryResult day = dateSlips(c, year(), last, 0, &tr);
            slips = day.rows.size();
            benchmark::DoNotOptimize(cashCardBill(day));
            benchmark::DoNotOptimize(moneyOfDay(c, last, &tr));
            benchmark::DoNotOptimize(moneyBroughtForward(c, kYearFrom, &tr));
        });
    }
    state.counters["dates"] = double(dates);
    state.counters["slips"] = double(slips);
    state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_DateTab0WithTheLastDatesDetails)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tab 2: the year's slips, their totals and the carry-over.
void BM_DateTab2PeriodSlips(benchmark::State& state) {
    World& w = world();
    db::Connection& c = w.db.conn();
    size_t slips = 0;
    for (auto _ : state)
        inSnapshot(c, [&](db::Transaction& tr) {
            slips = dateSlips(c, year(), {}, 0, &tr).rows.size();
            benchmark::DoNotOptimize(periodSlipTotals(c, year(), &tr));
            benchmark::DoNotOptimize(carriedOver(c, kYearFrom, &tr));
        });
    state.counters["slips"] = double(slips);
    state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_DateTab2PeriodSlips)->Unit(benchmark::kMillisecond)->UseRealTime();

// Report 7009's daily analysis on the year's last day.
void BM_DateDailyAnalysis(benchmark::State& state) {
    World& w = world();
    for (auto _ : state)
        benchmark::DoNotOptimize(inSnapshot(w.db.conn(), [&](db::Transaction& tr) {
            return dailyAnalysis(w.db.conn(), kYearTo, kYearFrom, kYearTo, &tr);
        }));
    state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_DateDailyAnalysis)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tab 3: every line of a quarter (aim) and of the year (reported).
void BM_DateTab3Lines(benchmark::State& state) {
    World& w = world();
    const TotalsFilter f{kYearFrom, state.range(0) == 3 ? QDate(2023, 3, 31) : kYearTo, 0, {}, {}};
    size_t lines = 0;
    for (auto _ : state) {
        const db::QueryResult r = dateLines(w.db.conn(), f);
        benchmark::DoNotOptimize(lineFooter(r));
        lines = r.rows.size();
    }
    state.counters["lines"] = double(lines);
    if (state.range(0) == 3) state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_DateTab3Lines)->Arg(3)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

// The seed leaves one salesperson, region, category and warehouse: spread the
// headers over 20 salespersons and 17 regions by customer, 5 categories and
// warehouses 1 to 10 by slip, once, before the group windows' runs.
void spread(World& w) {
    static bool done = false;
    if (done) return;
    done = true;
    db::Connection& c = w.db.conn();
    c.execute(QStringLiteral(
        "UPDATE PANMAETOP SET TOP_DAMDANGNAME_S = '영업' || MOD(GOGAEKCOUNT, 20), "
        "TOP_GO_JIYEG_S = '지역' || MOD(GOGAEKCOUNT, 17), TOP_CHAMGO_GUBUN_S = '분류' || "
        "MOD(PANMAE_TOP_COUNT, 5), JAEPUM_SAEBU_CHANGGO_INT = 1 + MOD(PANMAE_TOP_COUNT, 10)"));
    c.execute(QStringLiteral("UPDATE GOGAEK SET DAMDANGNAME_S = '영업' || MOD(GOGAEKCOUNT, 20), "
                             "GO_JIYEG_S = '지역' || MOD(GOGAEKCOUNT, 17)"));
    bench::sweepOldVersions(c);
}

// The largest group row by sales.
size_t largest(const db::QueryResult& rows) {
    size_t best = 0;
    for (size_t r = 1; r < rows.rows.size(); ++r)
        if (rows.value(r, QStringLiteral("TOP_PANMAE_PAY")).toDouble() >
            rows.value(best, QStringLiteral("TOP_PANMAE_PAY")).toDouble())
            best = r;
    return best;
}

// The salesperson window, tab 0: rows and panel, the last group's slips and
// the first slip's lines.
void BM_SalespersonTab0(benchmark::State& state) {
    World& w = world();
    spread(w);
    db::Connection& c = w.db.conn();
    size_t slips = 0;
    for (auto _ : state)
        inSnapshot(c, [&](db::Transaction& tr) {
            const db::QueryResult rows = groupRows(c, salespersonGrouping(), year(), {}, &tr);
            benchmark::DoNotOptimize(summarize(rows));
            const QVariant last = rows.value(rows.rows.size() - 1, QStringLiteral("TOP_DAMDANGNAME_S"));
            const db::QueryResult list = salespersonSlips(c, year(), {}, last, &tr);
            slips = list.rows.size();
            benchmark::DoNotOptimize(
                slipLines(c, list.value(0, QStringLiteral("PANMAE_TOP_COUNT")).toInt(), kLineOrder, &tr));
        });
    state.counters["slips"] = double(slips);
    state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_SalespersonTab0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SalespersonTab2Customers(benchmark::State& state) {
    World& w = world();
    spread(w);
    size_t rows = 0;
    for (auto _ : state) {
        const db::QueryResult r = salespersonCustomers(w.db.conn(), year(), {}, 0);
        benchmark::DoNotOptimize(customerListTotals(r));
        rows = r.rows.size();
    }
    state.counters["rows"] = double(rows);
    state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_SalespersonTab2Customers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SalespersonTab4CarryOver(benchmark::State& state) {
    World& w = world();
    spread(w);
    size_t rows = 0;
    for (auto _ : state) {
        const db::QueryResult r = carryOverRows(w.db.conn(), year());
        benchmark::DoNotOptimize(carryOverTotals(r));
        rows = r.rows.size();
    }
    state.counters["rows"] = double(rows);
    state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_SalespersonTab4CarryOver)->Unit(benchmark::kMillisecond)->UseRealTime();

// Report 7001's ledger of the largest salesperson.
void BM_SalespersonLedger(benchmark::State& state) {
    World& w = world();
    spread(w);
    db::Connection& c = w.db.conn();
    const db::QueryResult rows = groupRows(c, salespersonGrouping(), year());
    const size_t top = largest(rows);
    const QVariant name = rows.value(top, QStringLiteral("TOP_DAMDANGNAME_S"));
    const double balance = rows.value(top, QStringLiteral("JIB_TOP_GIGAN_MISU_JIB")).toDouble();
    size_t ledger = 0;
    for (auto _ : state)
        ledger = inSnapshot(c, [&](db::Transaction& tr) {
                     return salespersonLedger(c, year(), name, balance, &tr);
                 }).rows.size();
    state.counters["rows"] = double(ledger);
    state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_SalespersonLedger)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tab 3: a month (aim) and the year (reported).
void BM_SalespersonTab3Lines(benchmark::State& state) {
    World& w = world();
    spread(w);
    const TotalsFilter f{kYearFrom, state.range(0) == 1 ? QDate(2023, 1, 31) : kYearTo, 0, {}, {}};
    size_t lines = 0;
    for (auto _ : state) {
        const db::QueryResult r = salespersonLines(w.db.conn(), f, {});
        benchmark::DoNotOptimize(lineFooter(r));
        lines = r.rows.size();
    }
    state.counters["lines"] = double(lines);
    if (state.range(0) == 1) state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_SalespersonTab3Lines)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tab 0 of the region, category and warehouse windows: rows, panel, the last
// group's slips and the first slip's lines.
void BM_GroupTab0(benchmark::State& state) {
    World& w = world();
    spread(w);
    db::Connection& c = w.db.conn();
    const Grouping g = state.range(0) == 0   ? regionGrouping()
                       : state.range(0) == 1 ? slipCategoryGrouping()
                                             : warehouseGrouping();
    size_t slips = 0;
    for (auto _ : state)
        inSnapshot(c, [&](db::Transaction& tr) {
            const db::QueryResult rows = groupRows(c, g, year(), {}, &tr);
            benchmark::DoNotOptimize(summarize(rows));
            const QVariantList key = groupKey(g, rows, rows.rows.size() - 1);
            const db::QueryResult list =
                groupSlips(c, g, &key, year(), {}, groupSlipColumns(), kCustomerSlipOrder, &tr);
            slips = list.rows.size();
            benchmark::DoNotOptimize(
                slipLines(c, list.value(0, QStringLiteral("PANMAE_TOP_COUNT")).toInt(), kLineOrder, &tr));
        });
    state.counters["slips"] = double(slips);
    state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_GroupTab0)->ArgName("region0_category1_warehouse2")->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The details tabs over a month (aim) and the year (reported).
void BM_GroupDetails(benchmark::State& state) {
    World& w = world();
    spread(w);
    const TotalsFilter f{kYearFrom, state.range(1) == 1 ? QDate(2023, 1, 31) : kYearTo, 0, {}, {}};
    size_t lines = 0;
    for (auto _ : state) {
        const db::QueryResult r = state.range(0) == 0   ? regionLines(w.db.conn(), f, {})
                                  : state.range(0) == 1 ? slipCategoryLines(w.db.conn(), f)
                                                        : warehouseLines(w.db.conn(), f);
        benchmark::DoNotOptimize(lineFooter(r));
        lines = r.rows.size();
    }
    state.counters["lines"] = double(lines);
    if (state.range(1) == 1) state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_GroupDetails)->ArgsProduct({{0, 1, 2}, {1, 12}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The quotation window's tab 0 (rows, the last salesperson's documents) and tab 2.
void BM_QuotationTabs(benchmark::State& state) {
    World& w = world();
    spread(w);
    db::Connection& c = w.db.conn();
    size_t rows = 0;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            inSnapshot(c, [&](db::Transaction& tr) {
                const db::QueryResult r = groupRows(c, quotationGrouping(), year(), {}, &tr);
                benchmark::DoNotOptimize(quotationSums(r));
                rows = quotationDocuments(c, year(), {},
                                          r.value(r.rows.size() - 1, QStringLiteral("TOP_DAMDANGNAME_S")), &tr)
                           .rows.size();
            });
        } else {
            const db::QueryResult r = quotationCustomers(c, year(), {});
            benchmark::DoNotOptimize(quotationSums(r));
            rows = r.rows.size();
        }
    }
    state.counters["rows"] = double(rows);
    state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_QuotationTabs)->ArgName("tab0_tab2")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Totals by customer, tab 0: the group rows, the panel and the carry-over in
// one snapshot, then the first customer's slips and its first slip's lines.
void BM_CustomerTabZero(benchmark::State& state) {
    World& w = world();
    db::Connection& c = w.db.conn();
    size_t customers = 0, slips = 0;
    for (auto _ : state) {
        inSnapshot(c, [&](db::Transaction& tr) {
            CarriedOver carried;
            const db::QueryResult rows = customerRows(c, year(), {}, &tr, &carried);
            Summary s = summarize(rows);
            s.carried = carriedOverWholeWon(carried);
            benchmark::DoNotOptimize(panelTexts(s));
            customers = rows.rows.size();
            const int first = rows.value(0, QStringLiteral("GOGAEKCOUNT")).toInt();
            const db::QueryResult list = customerSlips(c, year(), {}, first, &tr);
            slips = list.rows.size();
            Select lines;
            lines.add(slipLinesSelect());
            lines.bind(QStringLiteral("PANMAE_TOP_COUNT"),
                       list.value(0, QStringLiteral("PANMAE_TOP_COUNT")));
            benchmark::DoNotOptimize(run(c, lines, &tr));
        });
    }
    state.counters["customers"] = double(customers);
    state.counters["slips"] = double(slips);
    state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_CustomerTabZero)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tab 2: the receivables summary from 2023-07-01 to 2024-06-30, nearly every
// customer with slips before and in it; four statements whatever the count.
void BM_CustomerReceivables(benchmark::State& state) {
    World& w = world();
    const TotalsFilter f{QDate(2023, 7, 1), QDate(2024, 6, 30), 0, {}, {}};
    size_t rows = 0;
    for (auto _ : state) {
        const db::QueryResult r = receivables(w.db.conn(), f, {}, {});
        benchmark::DoNotOptimize(receivablesTotals(r));
        rows = r.rows.size();
    }
    state.counters["customers"] = double(rows);
    state.counters["statements"] = 4;
    state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_CustomerReceivables)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tab 4: the first customer's products per product, per price and its totals.
void BM_CustomerProducts(benchmark::State& state) {
    World& w = world();
    db::Connection& c = w.db.conn();
    const int first = customerRows(c, year(), {}).value(0, QStringLiteral("GOGAEKCOUNT")).toInt();
    size_t products = 0;
    for (auto _ : state) {
        inSnapshot(c, [&](db::Transaction& tr) {
            products = productQuantities(c, year(), {}, first, QuantityList::PerProduct, &tr)
                           .rows.size();
            benchmark::DoNotOptimize(
                productQuantities(c, year(), {}, first, QuantityList::PerPrice, &tr));
            benchmark::DoNotOptimize(
                productQuantities(c, year(), {}, first, QuantityList::Totals, &tr));
        });
    }
    state.counters["products"] = double(products);
    state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_CustomerProducts)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tabs 5 and 6: the money split of the year.
void BM_CustomerMoneySplit(benchmark::State& state) {
    World& w = world();
    const MoneySide side = state.range(0) == 5 ? MoneySide::Sales : MoneySide::Purchases;
    size_t rows = 0;
    for (auto _ : state) rows = moneySplit(w.db.conn(), year(), {}, side).rows.size();
    state.counters["rows"] = double(rows);
    state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_CustomerMoneySplit)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tab 3: the lines of a month (aim 1 s) and of the year (reported).
void BM_CustomerLines(benchmark::State& state) {
    World& w = world();
    const TotalsFilter f{state.range(0) == 1 ? QDate(2023, 6, 1) : kYearFrom,
                         state.range(0) == 1 ? QDate(2023, 6, 30) : kYearTo, 0, {}, {}};
    size_t rows = 0;
    for (auto _ : state) rows = customerLines(w.db.conn(), f, {}).rows.size();
    state.counters["lines"] = double(rows);
    state.counters["aim_ms"] = state.range(0) == 1 ? 1000 : 0;
}
BENCHMARK(BM_CustomerLines)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

// Item 7901: the ledger of the customer with 5,000 slips over all years.
void BM_CustomerLedgerPrint(benchmark::State& state) {
    World& w = world();
    const TotalsFilter all{QDate(2000, 1, 1), QDate(2030, 12, 31), 0, {}, {}};
    size_t rows = 0;
    for (auto _ : state)
        rows = customerLedger(w.db.conn(), all, {}, w.info.bigCustomer, 0).rows.size();
    state.counters["rows"] = double(rows);
    state.counters["aim_ms"] = 300;
}
BENCHMARK(BM_CustomerLedgerPrint)->Unit(benchmark::kMillisecond)->UseRealTime();

// The seed's products in use, its customers with business names, and its
// lines with their product's name and size (the seed writes the number into
// the name as a decimal), so that the product run matches them.
World& productWorld() {
    World& w = world();
    static const bool ready = [&w] {
        w.db.conn().execute(QStringLiteral("UPDATE JAEPUM SET JAE_STOP = '사용'"));
        // Business names, which the conditions run's customer range reads.
        w.db.conn().execute(QStringLiteral("UPDATE GOGAEK SET SAUP_GOGAEKNAME = GOGAEKNAME"));
        w.db.conn().execute(QStringLiteral(
            "UPDATE PANMAE PS SET S_GUGAEK = '.', S_JAEPUM_NAME = (SELECT JP.JAEPUMNAME FROM "
            "JAEPUM JP WHERE JP.JAEPUMCOUNT = PS.JAEPUMCOUNT)"));
        bench::sweepOldVersions(w.db.conn());
        return true;
    }();
    (void)ready;
    return w;
}

// Totals by product, tab 0: the product rows with the first product's lines
// and customers; arg 1 adds every product without lines; arg 2 is the
// product rows alone.
void BM_ProductRun(benchmark::State& state) {
    World& w = productWorld();
    db::Connection& c = w.db.conn();
    ProductRun rq;
    rq.from = kYearFrom;
    rq.to = kYearTo;
    rq.allProducts = state.range(0) == 1;
    size_t rows = 0;
    for (auto _ : state) {
        const db::QueryResult r = productRows(c, rq);
        rows = r.rows.size();
        benchmark::DoNotOptimize(productFooter(r));
        if (state.range(0) == 2) continue;
        const ProductKey first{r.value(0, QStringLiteral("JAEPUMCOUNT")), {}, {}};
        benchmark::DoNotOptimize(productLines(c, year(), first, true));
        benchmark::DoNotOptimize(productCustomers(c, year(), first, true));
    }
    state.counters["products"] = double(rows);
    state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_ProductRun)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The conditions run with a category and a customer range.
void BM_ProductConditionsRun(benchmark::State& state) {
    World& w = productWorld();
    ProductConditions pc;
    pc.from = kYearFrom;
    pc.to = kYearTo;
    pc.category = w.db.conn()
                      .scalar(QStringLiteral("SELECT FIRST 1 JAEGUBUNK1_S FROM JAEPUM WHERE "
                                             "JAEGUBUNK1_S IS NOT NULL"))
                      .toString();
    const db::QueryResult codes = w.db.conn().select(QStringLiteral(
        "SELECT MIN(SAUP_GOGAEKNAME), MAX(SAUP_GOGAEKNAME) FROM GOGAEK"));
    pc.customerFrom = codes.rows[0][0].toString();
    pc.customerTo = codes.rows[0][1].toString();
    size_t rows = 0;
    for (auto _ : state) rows = conditionRows(w.db.conn(), pc).rows.size();
    state.counters["products"] = double(rows);
    state.counters["aim_ms"] = 1000;
}
BENCHMARK(BM_ProductConditionsRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tab 2: the lines of a month (aim) and of the year (reported).
void BM_ProductDetails(benchmark::State& state) {
    World& w = productWorld();
    const TotalsFilter f{state.range(0) == 1 ? QDate(2023, 6, 1) : kYearFrom,
                         state.range(0) == 1 ? QDate(2023, 6, 30) : kYearTo, 0, {}, {}};
    size_t rows = 0;
    for (auto _ : state) {
        const db::QueryResult r = productDetails(w.db.conn(), f, {});
        benchmark::DoNotOptimize(detailFooter(r));
        rows = r.rows.size();
    }
    state.counters["lines"] = double(rows);
    state.counters["aim_ms"] = state.range(0) == 1 ? 1000 : 0;
}
BENCHMARK(BM_ProductDetails)->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
