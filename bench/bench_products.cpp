// The product window on a database of 10,000 products and 100,000 slips:
// opening it as the main window's "상품관리" does (list and footer filled,
// painted once), a quick search and "전체보기"; the maintenance tools, the
// price change of a 2,000-product category and an import of 5,000 rows, each
// beside the baseline (one raw insert and its commit, median) as a ratio and
// with the page writes per run (per row for the import) from MON$IO_STATS.
// Aims with VIMBO_BENCH_ASYNC_WRITES=1: each tool and the price change under
// 10 s, the import under 5 s; with forced writes the times have no aim.
// The stock tools on the same database: the recompute with nothing to change
// (aim 5 s) and the production view of one day (1 s), then with 1,000
// products off the recompute (5 s) and the bulk match (10 s), the writes per
// product written.
// Run: QT_QPA_PLATFORM=offscreen ./bench_products
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <functional>
#include <vector>

#include "core/db/dataset.h"
#include "core/messages.h"
#include "core/settings.h"
#include "products/bulktools.h"
#include "products/production.h"
#include "products/productimport.h"
#include "products/productpicks.h"
#include "products/stockbatch.h"
#include "products/windows/productionforms.h"
#include "products/windows/productwindow.h"
#include "sales/pricechoice.h"
#include "support/world.h"

using namespace vimbo;
using namespace vimbo::products;

namespace {

using bench::app;

struct World : bench::World {
    World() : bench::World({.customers = 2000, .products = 10000, .slips = 100000}) {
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

// Enter in the sales editor's product name: the picker's list of up to 300
// products whose name or code holds the text, by name.
void BM_ProductNameEnter(benchmark::State& state, const char* typed) {
    world();
    db::Dataset ds(&world().db.conn(), QStringLiteral("bench_pick"));
    int rows = 0;
    for (auto _ : state) {
        openProductQuery(world().db.conn(), ds, sales::productSearch(QString::fromUtf8(typed)));
        rows = ds.rowCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK_CAPTURE(BM_ProductNameEnter, one_product, "품목9876")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProductNameEnter, many_products, "품목1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProductNameEnter, no_product, "없는이름")->Unit(benchmark::kMillisecond);


// Page writes of the database so far, the cache writer's included (a fresh
// snapshot per read).
// Median of one raw product insert and its commit, in milliseconds.
double rawInsertMs(db::Connection& c) {
    std::vector<double> ms;
    for (int i = 0; i < 25; ++i) {
        QElapsedTimer t;
        t.start();
        auto tr = c.begin();
        c.execute(QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK) "
                                 "VALUES (?, '기준', '.')"),
                  {2000000000 - i}, tr.get());
        tr->commit();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    c.execute(QStringLiteral("DELETE FROM JAEPUM WHERE JAEPUMCOUNT > 1999999000"));
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Runs work per iteration (prepare outside the timing) and reports the
// seconds, the ratio to the baseline per unit and the page writes per unit.
void measure(benchmark::State& state, const std::function<void()>& prepare,
             const std::function<int()>& work, double aimSeconds, const char* unit) {
    db::Connection& c = world().db.conn();
    const double baseline = rawInsertMs(c);
    double totalMs = 0;
    qint64 writes = 0;
    int units = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (prepare) prepare();
        const qint64 w0 = bench::databasePageWrites(c);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        units = std::max(1, work());
        totalMs += t.nsecsElapsed() / 1e6;
        state.PauseTiming();
        writes += bench::databasePageWrites(c) - w0;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    const double perUnit = (totalMs / n) / (QLatin1String(unit) == QLatin1String("run") ? 1 : units);
    state.counters["seconds"] = totalMs / n / 1000.0;
    state.counters["aim_seconds"] = aimSeconds;
    state.counters["raw_insert_ms"] = baseline;
    state.counters[std::string("ratio_to_raw_per_") + unit] = baseline > 0 ? perUnit / baseline : 0;
    state.counters[std::string("page_writes_per_") + unit] =
        double(writes) / n / (QLatin1String(unit) == QLatin1String("run") ? 1 : units);
    state.counters["async_writes"] = qEnvironmentVariableIntValue("VIMBO_BENCH_ASYNC_WRITES");
    if (QLatin1String(unit) != QLatin1String("run")) state.counters[unit] = units;
}

void BM_MaintenanceTool(benchmark::State& state, int tool) {
    app();
    db::Connection& c = world().db.conn();
    std::function<void()> prepare;
    std::function<int()> work;
    switch (tool) {
        case 0:  // 규격 공백을 점(.) 적용, with a tenth of the sizes emptied
            prepare = [&c] {
                c.execute(QStringLiteral("UPDATE JAEPUM SET GUGAEK = NULL WHERE MOD(JAEPUMCOUNT, 10) = 0"));
                c.execute(QStringLiteral("UPDATE PANMAE SET S_GUGAEK = NULL WHERE MOD(PANMAE_COUNT, 10) = 0"));
            };
            work = [&c] { return bulk::fillBlankSpecs(c).products; };
            break;
        case 1:  // 품명규격,거래내역과일치작업 over every line
            work = [&c] { return bulk::resyncLinesFrom(c, QDate(2000, 1, 1)); };
            break;
        case 2:  // 제품분류순서에 맞게 제품자료 재정렬, every product moving
            prepare = [&c] { c.execute(QStringLiteral("UPDATE JAEPUM SET JAEGUBUNK1 = 0")); };
            work = [&c] { return bulk::reorderByCategories(c); };
            break;
        case 3:  // 상품(구분별)-->새부자료정리
            prepare = [&c] {
                c.execute(QStringLiteral("UPDATE JAEPUM SET JP_TOP_GB_S = '대분류' || MOD(JAEPUMCOUNT, 7)"));
            };
            work = [&c] { return bulk::copyGroupingToLines(c); };
            break;
        default:  // 일괄 제품(상품) 단가조정기준일 적용
            work = [&c] { return bulk::setPriceDateOfAll(c, QDate(2024, 7, 1)); };
            break;
    }
    measure(state, prepare, work, 10, "run");
}
BENCHMARK_CAPTURE(BM_MaintenanceTool, blank_specs, 0)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MaintenanceTool, line_resync, 1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MaintenanceTool, category_order, 2)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MaintenanceTool, grouping_to_lines, 3)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MaintenanceTool, price_date_all, 4)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_CategoryPriceChange(benchmark::State& state) {
    app();
    db::Connection& c = world().db.conn();
    c.execute(QStringLiteral("UPDATE JAEPUM SET JAEGUBUNK1_S = '벤치분류' WHERE JAEPUMCOUNT <= 2000"));
    double amount = 1000;
    measure(state, {}, [&] {
        return bulk::setCategoryPrice(c, QStringLiteral("벤치분류"), QStringLiteral("매입 단가"),
                                      amount += 10);
    }, 10, "run");
    c.execute(QStringLiteral("UPDATE JAEPUM SET JAEGUBUNK1_S = '기본' WHERE JAEPUMCOUNT <= 2000"));
}
BENCHMARK(BM_CategoryPriceChange)->Iterations(3)->Unit(benchmark::kMillisecond);

// 5,000 rows as a read workbook holds them; the rows are taken out again
// between the runs.
void BM_ProductImport(benchmark::State& state) {
    app();
    db::Connection& c = world().db.conn();
    std::vector<std::vector<excel::Cell>> rows;
    std::vector<excel::Cell> titles;
    for (const QString& t : import::productImportTitles()) {
        excel::Cell cell;
        cell.kind = excel::Cell::Kind::Text;
        cell.text = t;
        titles.push_back(cell);
    }
    rows.push_back(titles);
    for (int r = 0; r < 5000; ++r) {
        std::vector<excel::Cell> row(titles.size());
        for (size_t i = 0; i < row.size(); ++i) {
            const QString& t = import::productImportTitles()[qsizetype(i)];
            excel::Cell& cell = row[i];
            if (t.endsWith(QStringLiteral("단가")) || t.startsWith(QStringLiteral("재고부분"))) {
                cell.kind = excel::Cell::Kind::Number;
                cell.number = 100 + r % 50;
            } else {
                cell.kind = excel::Cell::Kind::Text;
                cell.text = t == QStringLiteral("품명") ? QStringLiteral("수입품목%1").arg(r)
                                                        : QStringLiteral("값%1").arg(r % 13);
            }
        }
        rows.push_back(std::move(row));
    }
    const excel::Sheet sheet = excel::Sheet::fromRows(rows);
    const int before = c.scalar(QStringLiteral("SELECT MAX(JAEPUMCOUNT) FROM JAEPUM")).toInt();
    measure(state,
            [&c, before] {
                c.execute(QStringLiteral("DELETE FROM JAEPUM WHERE JAEPUMCOUNT > ? AND JAEPUMCOUNT < 1999999000"),
                          {before});
            },
            [&] { return import::importProducts(c, sheet, QDate(2024, 5, 2)); }, 5, "row");
    c.execute(QStringLiteral("DELETE FROM JAEPUM WHERE JAEPUMCOUNT > ? AND JAEPUMCOUNT < 1999999000"),
              {before});
}
BENCHMARK(BM_ProductImport)->Iterations(3)->Unit(benchmark::kMillisecond);

// ---- the stock tools

constexpr int kOffProducts = 1000;

// Every product's stock made equal to what its lines add up to (one
// statement, not the recompute being measured), the lines' empty sizes stored
// as "." as the line save stores them.
void bringStockInLine(db::Connection& c) {
    c.execute(QStringLiteral("UPDATE PANMAE SET S_GUGAEK = '.' WHERE S_GUGAEK IS NULL"));
    c.execute(QStringLiteral(
        "UPDATE JAEPUM J SET HEUNJAEGO = COALESCE((SELECT "
        "SUM(COALESCE(L.MAEIB_GIBUN_SURANG, 0) + COALESCE(L.MAECHUL_BANIB_SURANG, 0) - "
        "COALESCE(L.MAECHUL_GIBUN_SURANG, 0) - COALESCE(L.MAEIB_BANCHUL_SURANG, 0)) FROM PANMAE L "
        "WHERE L.S_JAEPUM_NAME = J.JAEPUMNAME AND L.S_GUGAEK = J.GUGAEK AND "
        "L.SAEBU_GIBUN_NAME IN ('매출', '매입', '반입', '반출')), 0), GICHO_JAEGO = 0"));
    c.execute(QStringLiteral("UPDATE JAEPUM SET SIL_HEUNJAEGO = HEUNJAEGO"));
}

// kOffProducts products whose stock no longer agrees with their lines.
void putProductsOff(db::Connection& c) {
    c.execute(QStringLiteral("UPDATE JAEPUM SET HEUNJAEGO = HEUNJAEGO + 3, "
                             "SIL_HEUNJAEGO = SIL_HEUNJAEGO + 3 WHERE MOD(JAEPUMCOUNT, ?) = 0"),
              {world().info.products / kOffProducts});
}

bool& stockInLine() {
    static bool done = false;
    return done;
}

void prepareStock(db::Connection& c) {
    if (stockInLine()) return;
    bringStockInLine(c);
    // One recompute unmeasured (it finds nothing to write): the old versions
    // the updates above left are collected now, not during the first
    // measured run, where they showed as thousands of page writes.
    recomputeAllStock(c, productKeysOfFilter(c, 2));
    stockInLine() = true;
}

void BM_RecomputeNothingToChange(benchmark::State& state) {
    app();
    db::Connection& c = world().db.conn();
    prepareStock(c);
    const std::vector<int> keys = productKeysOfFilter(c, 2);
    RecomputeSummary r;
    measure(state, {}, [&] {
        r = recomputeAllStock(c, keys);
        return 1;
    }, 5, "run");
    state.counters["products"] = double(keys.size());
    state.counters["candidates"] = r.candidates;
    state.counters["written"] = r.written;
}
BENCHMARK(BM_RecomputeNothingToChange)->Iterations(3)->Unit(benchmark::kMillisecond);

// The view of one day as "확인" fills it, painted once.
void BM_ProductionViewOfOneDay(benchmark::State& state) {
    app();
    db::Connection& c = world().db.conn();
    prepareStock(c);
    auto* w = new TMain_JaePum_SS_Form;
    w->resize(1280, 720);
    w->Date_Edit->setDate(QDate(2023, 6, 18));
    int rows = 0;
    for (auto _ : state) {
        w->RzBitBtn1Click();
        w->SUB_RzPanel1->grab();
        rows = w->list()->rowCount();
    }
    state.counters["rows"] = rows;
    state.counters["aim_seconds"] = 1;
    delete w;
}
BENCHMARK(BM_ProductionViewOfOneDay)->Unit(benchmark::kMillisecond);

// The same figures without the window: the product list and the day's sums.
void BM_ProductionFiguresOnly(benchmark::State& state) {
    app();
    db::Connection& c = world().db.conn();
    prepareStock(c);
    double listMs = 0, sumsMs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        std::vector<ProductionRow> rows = productionProducts(c, kAllCategories);
        listMs += t.nsecsElapsed() / 1e6;
        t.restart();
        fillProductionDay(c, QDate(2023, 6, 18), rows);
        sumsMs += t.nsecsElapsed() / 1e6;
    }
    state.counters["products_ms"] = listMs / double(state.iterations());
    state.counters["day_sums_ms"] = sumsMs / double(state.iterations());
}
BENCHMARK(BM_ProductionFiguresOnly)->Unit(benchmark::kMillisecond);

void BM_RecomputeProductsOff(benchmark::State& state) {
    app();
    db::Connection& c = world().db.conn();
    prepareStock(c);
    const std::vector<int> keys = productKeysOfFilter(c, 2);
    RecomputeSummary r;
    measure(state, [&c] { putProductsOff(c); }, [&] {
        r = recomputeAllStock(c, keys);
        return r.written;
    }, 5, "product");
    state.counters["candidates"] = r.candidates;
}
BENCHMARK(BM_RecomputeProductsOff)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_BulkMatchProductsOff(benchmark::State& state) {
    app();
    db::Connection& c = world().db.conn();
    prepareStock(c);
    BulkMatchSummary r;
    measure(state, [&c] { putProductsOff(c); }, [&] {
        r = bulkMatchStock(c, world().db.dm(), QDate(2024, 6, 1));
        return r.lines;
    }, 10, "product");
}
BENCHMARK(BM_BulkMatchProductsOff)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
