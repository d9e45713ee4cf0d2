// The daily road as the years pile up: a shop's two years (2023 and 2024:
// 30,000 slips, 500 customers, one of them with 2,000 slips and a collection
// of 10,000.5 won among its first), then the same with two years before and
// two after (3x history). For the busy customer: the close of a slip dated
// after all others (beside the sum over the customer's earlier slips it once
// read), choosing the customer (its newest 100 slips), its ledger of one
// month, the delete of its newest slip and the save of a new collection (each
// beside the engine's read of the slip's rows), each beside the engine's own
// statement in the same run (engine_fetches, engine_ms). What a run reads
// (fetches, from the engine's counters) must not grow with the history: aims 10 % from history 0 to
// 1; choosing a customer within 2x the engine's look-up of the cut and select of the newest 100,
// the ledger within 1.5x the engine's join of the month's slips and lines. Run:
// QT_QPA_PLATFORM=offscreen ./bench_daily_road
// Also the update's own schema step on both (BM_OwnStepOfTheUpdate), which
// must take seconds, not walk the shop, and its one pass of invoice mending
// beside the engine's own statement of the same checks
// (BM_OwnStepInvoiceMending). The update's first sign-in beside the
// release's own, and the customer picker before and after it
// (BM_FirstSignInOfTheUpdate). And the look-up of what is due after this
// program walked every customer (BM_DueLookUpAfterWalks), and the first list
// after many customers of 200 slips became due (BM_ListAfterManyDue).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <functional>
#include <tuple>
#include <vector>

#include "core/db/dataset.h"
#include "core/money/balance.h"
#include "core/money/detail.h"
#include "core/money/saletotals.h"
#include "core/schema/monthsums.h"
#include "core/schema/statistics.h"
#include "core/slips/invoiceguard.h"
#include "core/slips/slipdelete.h"
#include "core/slips/slipplans.h"
#include "core/upgrade/schemaupgrade.h"
#include "core/upgrade/upgraderunner.h"
#include "customers/hubqueries.h"
#include "customers/searchtable.h"
#include "ledgers/collection.h"
#include "ledgers/customerledger.h"
#include "sales/slipclose.h"
#include "support/history.h"
#include "support/world.h"

using namespace vimbo;

namespace {

struct World : bench::World {
    World()
        : bench::World({.customers = 500,
                        .products = 2000,
                        .slips = 30000,
                        .linesPerSlip = 3,
                        .bigCustomerSlips = 2000,
                        .customerSlips = 56,
                        .daysApart = 13,
                        .firstDaySpread = 13}) {
        db::Connection& c = db.conn();
        // The seed dates the busy customer's slips from 2010 on: into the
        // same two years as everyone's, a few a day.
        auto tr = c.begin();
        schema::suspendMonthSums(c, *tr);
        c.execute(QStringLiteral("UPDATE PANMAETOP SET PANMAEDATE = CAST('2023-01-01' AS DATE) + "
                                 "MOD(PANMAE_TOP_COUNT * 7, 731) WHERE GOGAEKCOUNT = 1"),
                  {}, tr.get());
        c.execute(QStringLiteral("UPDATE PANMAE PS SET PANMAEDATE = (SELECT PT.PANMAEDATE FROM "
                                 "PANMAETOP PT WHERE PT.PANMAE_TOP_COUNT = PS.PANMAE_TOP_COUNT) "
                                 "WHERE PS.SAE_GO_COUNT = 1"),
                  {}, tr.get());
        schema::refillMonthSums(c, *tr);
        // A fraction of a won early in the busy customer's receivable.
        c.execute(QStringLiteral("UPDATE PANMAETOP SET MISUPAY = -10000.5, JUNPU_GUBUN = 3, "
                                 "JUNPU_GUBUN_S = '수 금' WHERE PANMAE_TOP_COUNT = (SELECT FIRST 1 "
                                 "PANMAE_TOP_COUNT FROM PANMAETOP WHERE GOGAEKCOUNT = 1 ORDER BY "
                                 "PANMAEDATE, PANMAE_TOP_COUNT)"),
                  {}, tr.get());
        tr->commit();
        money::recomputeAllCustomerBalances(c, money::allCustomerKeys(c));
        bench::sweepOldVersions(c);
    }

    // Two years before and two after. Once.
    void addHistory() {
        if (history) return;
        history = true;
        db::Connection& c = db.conn();
        bench::addHistory(c, QDate(2023, 1, 1), QDate(2025, 1, 1), {-2, 2});
        money::recomputeAllCustomerBalances(c, money::allCustomerKeys(c));
        bench::sweepOldVersions(c);
    }
    bool history = false;
};

World& world(bool history) {
    bench::app();
    static World* w = new World;
    if (history) w->addHistory();
    return *w;
}

const int kBusy = 1;
const QDate kMonthFrom(2024, 6, 1), kMonthTo(2024, 6, 30);

// The customer window's lists closed: they would reread after each commit.
// Every walk due written, as the program's writer writes them.
void settle(db::Connection& c) {
    for (int round = 0; round < 50; ++round) {
        const std::vector<int> due = money::customersDue(c);
        if (due.empty()) return;
        for (int k : due) money::writeDuePiece(c, k, money::kDuePieceSlips);
    }
}

void closeCustomerLists(World& w) {
    for (const char* name : {"PanTop_Query1", "Go_Query1"})
        w.db.dm().dataset(QLatin1String(name))->close();
}

// A measured step and the engine's own statement of the same rows.
struct Step {
    std::function<size_t()> ours;
    std::function<void()> engine;
    std::function<void()> prepare;  // before each run of ours, untimed
};

void measure(benchmark::State& state, db::Connection& c, const Step& step, double aimRatio) {
    auto prepare = [&] {
        if (step.prepare) step.prepare();
    };
    // One untimed run of each, then both in turns: both meet the same state
    // of the machine and of the page cache.
    step.engine();
    prepare();
    size_t rows = step.ours();
    std::vector<double> ms, engineMs;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        step.engine();
        engineMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        rows = step.ours();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    qint64 fetched = bench::attachmentPageFetches(c);
    step.engine();
    const qint64 engineFetches = bench::attachmentPageFetches(c) - fetched;
    prepare();
    fetched = bench::attachmentPageFetches(c);
    step.ours();
    const qint64 fetches = bench::attachmentPageFetches(c) - fetched;
    // The transactions one run starts (a commit each that writes).
    prepare();
    const bench::IoCounters t0 = bench::databaseCounters(c);
    step.ours();
    const bench::IoCounters t1 = bench::databaseCounters(c);
    state.counters["transactions"] = double(t1.transactions - t0.transactions - 1);
    state.counters["rows"] = double(rows);
    state.counters["fetches"] = double(fetches);
    state.counters["engine_fetches"] = double(engineFetches);
    state.counters["fetch_ratio"] = engineFetches > 0 ? double(fetches) / double(engineFetches) : 0;
    if (aimRatio > 0) state.counters["aim_fetch_ratio"] = aimRatio;
    state.counters["median_ms"] = bench::median(ms);
    state.counters["engine_ms"] = bench::median(engineMs);
    state.counters["busy_customer_slips"] =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = ?"), {kBusy})
            .toDouble();
}

// The close of a one-line sale of the busy customer dated after all its
// slips; beside it the sum over every earlier slip that the close once read
// for the balance before the slip.
Step closeAfterAll(World& w) {
    db::Connection& c = w.db.conn();
    closeCustomerLists(w);
    const int header = 1999997001;
    Step step;
    step.prepare = [&c, header] { bench::writeOneLineSale(c, header, kBusy); };
    step.ours = [&c, header] {
        sales::SlipClose close;
        close.headerKey = header;
        close.customerKey = kBusy;
        sales::closeSaleSlip(c, close);
        return size_t(1);
    };
    step.engine = [&c] {
        c.select(QStringLiteral("SELECT SUM(MISUPAY), SUM(TOP_N_3) FROM PANMAETOP WHERE "
                                "GOGAEKCOUNT = ? AND JUNPU_GUBUN_S IN ('판 매', '구 매', '수 금', "
                                "'지 불') AND PANMAEDATE < '2030-01-01'") +
                     slips::customerPeriodPlan(QStringLiteral("PANMAETOP")),
                 {kBusy});
    };
    return step;
}

// The engine's read of one slip's header and lines by their keys.
void readSlip(db::Connection& c, int header) {
    c.select(QStringLiteral("SELECT * FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {header});
    c.select(QStringLiteral("SELECT * FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {header});
}

// The delete of the busy customer's newest slip (a one-line sale closed
// before, untimed).
Step deleteNewest(World& w) {
    db::Connection& c = w.db.conn();
    closeCustomerLists(w);
    const int header = 1999997002;
    Step step;
    step.prepare = [&c, header] {
        bench::writeOneLineSale(c, header, kBusy);
        sales::SlipClose close;
        close.headerKey = header;
        close.customerKey = kBusy;
        sales::closeSaleSlip(c, close);
    };
    step.ours = [&c, header] { return size_t(slips::deleteSlip(c, header).deleted); };
    step.engine = [&c, header] { readSlip(c, header); };
    return step;
}

// A new collection of the busy customer saved, its header written as the
// customer window writes it (untimed), dated after all its slips.
Step newCollection(World& w) {
    db::Connection& c = w.db.conn();
    closeCustomerLists(w);
    const int header = 1999997003;
    Step step;
    step.prepare = [&c, header] {
        c.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {header});
        c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                 "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE) VALUES (?, "
                                 "?, 3, '수 금', '전표작성중..', '2030-01-02')"),
                  {header, kBusy});
    };
    step.ours = [&c, header] {
        ledgers::collection::CloseInput in;
        in.headerKey = header;
        in.amounts.c[0] = 5000;
        in.account = QStringLiteral("*금고(현금)");
        return size_t(ledgers::collection::close(c, in).outcome ==
                      ledgers::collection::Outcome::Saved);
    };
    step.engine = [&c, header] { readSlip(c, header); };
    return step;
}

// Choosing the busy customer: its newest 100 slips (whole days) in the
// customer window's slip list, beside the engine's look-up of the cut and
// select of the newest 100 by it.
Step chooseCustomer(World& w) {
    db::Connection& c = w.db.conn();
    TDM1& dm = w.db.dm();
    db::Dataset& go = *dm.dataset(QStringLiteral("Go_Query1"));
    dm.Open_Select(&go, QStringLiteral("GoGaek"), QStringLiteral("*"),
                   QStringLiteral("GOGAEKCOUNT = :K"), {}, {}, 0, {{QStringLiteral("K"), kBusy}});
    Step step;
    step.ours = [&dm] {
        customers::hub::reloadSlipList(dm, false);
        return size_t(dm.dataset(QStringLiteral("PanTop_Query1"))->rowCount());
    };
    step.engine = [&c] {
        const QVariant cut = c.scalar(
            QStringLiteral("SELECT PANMAEDATE FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND "
                           "PANMAENAME <> ? AND JUNPU_GUBUN_S <> '지 출' AND JUNPU_GUBUN_S <> "
                           "'수 입' ORDER BY GOGAEKCOUNT DESC, PANMAEDATE DESC, PANMAE_TOP_COUNT "
                           "DESC ROWS 100 TO 100"),
            {kBusy, Slip_Writing_Mark});
        c.select(QStringLiteral("SELECT * FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND PANMAEDATE > ? "
                                "AND JUNPU_GUBUN > 2 ORDER BY GOGAEKCOUNT DESC, PANMAEDATE DESC, "
                                "PANMAE_TOP_COUNT DESC ROWS 100"),
                 {kBusy, cut});
    };
    return step;
}

// The writer's look for the next customer due, with nothing due (the shop's
// daily case), beside the engine's own count of the due marks.
Step listWalkNothingDue(World& w) {
    db::Connection& c = w.db.conn();
    Step step;
    step.ours = [&c] { return size_t(money::nextCustomerDue(c, 0) ? 1 : 0); };
    step.engine = [&c] {
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE TOP_WALK_DUE >= 0"));
    };
    return step;
}

// The busy customer's ledger of June 2024 ("세로"), beside the engine's join
// of the month's slips and lines.
Step ledgerMonth(World& w) {
    db::Connection& c = w.db.conn();
    Step step;
    step.ours = [&c] {
        ledgers::ledger::LedgerRequest rq;
        rq.customerKey = kBusy;
        rq.from = kMonthFrom;
        rq.to = kMonthTo;
        rq.gita13 = QStringLiteral("1");
        return ledgers::ledger::buildLedger(c, rq).rows.size();
    };
    step.engine = [&c] {
        c.select(QStringLiteral("SELECT ") + ledgers::ledger::slipColumns() + QStringLiteral(", ") +
                     ledgers::ledger::lineColumns() +
                     QStringLiteral(" FROM PANMAETOP PT LEFT JOIN PANMAE PS ON "
                                    "PS.PANMAE_TOP_COUNT = PT.PANMAE_TOP_COUNT WHERE "
                                    "PT.GOGAEKCOUNT = ? AND PT.PANMAEDATE >= ? AND "
                                    "PT.PANMAEDATE < ?") +
                     slips::customerPeriodLinesPlan(QStringLiteral("PT"), QStringLiteral("PS")),
                 {kBusy, kMonthFrom, kMonthTo.addDays(1)});
    };
    return step;
}

void BM_DailyRoad(benchmark::State& state) {
    World& w = world(state.range(1) == 1);
    switch (state.range(0)) {
        case 0:
            measure(state, w.db.conn(), closeAfterAll(w), 0);
            break;
        case 1:
            measure(state, w.db.conn(), chooseCustomer(w), 2.0);
            break;
        case 2:
            measure(state, w.db.conn(), ledgerMonth(w), 1.5);
            break;
        case 3:
            measure(state, w.db.conn(), deleteNewest(w), 0);
            break;
        case 5:
            measure(state, w.db.conn(), listWalkNothingDue(w), 0);
            break;
        default:
            measure(state, w.db.conn(), newCollection(w), 0);
            break;
    }
}
// what: 0 the close, 1 choosing the customer, 2 the month's ledger, 3 the
// delete, 4 the new collection, 5 a customer list's walk with nothing due;
// history 0, then 1 with four more years (every run without it comes first).
BENCHMARK(BM_DailyRoad)
    ->ArgNames({"what", "history"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0}})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1}})
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What a look costs, ten looks measured and divided: the database's and the
// attachment's page writes and the transactions started. Each counter read
// is a transaction of its own: what the reads cost with nothing between
// them is taken off.
struct LookCost {
    double dbPageWrites = 0, pageWrites = 0, transactions = 0;
};
LookCost lookCost(db::Connection& c, const std::function<void()>& look) {
    auto tenOf = [&c](const std::function<void()>& f) {
        const bench::IoCounters a = bench::databaseCounters(c);
        const qint64 aw = bench::attachmentPageWrites(c);
        for (int i = 0; i < 10; ++i) f();
        const bench::IoCounters b = bench::databaseCounters(c);
        const qint64 bw = bench::attachmentPageWrites(c);
        return std::tuple{b.pageWrites - a.pageWrites, bw - aw, b.transactions - a.transactions};
    };
    const auto [baseDb, baseAtt, baseTr] = tenOf([] {});
    const auto [db, att, tr] = tenOf(look);
    return {double(db - baseDb) / 10, double(att - baseAtt) / 10, double(tr - baseTr) / 10};
}

// The look-up of what is due after this program walked every customer once
// (each one's newest slip marked due, as a day of saves whose closes never
// ran leaves them), in the connection's read-only transaction: the pages it
// fetches for all customers (due_fetches) and for one (due_one_fetches),
// beside the engine's own statement in a fresh transaction that may write
// (engine_fetches); what one look-up writes (due_page_writes, of the
// attachment, and due_db_page_writes, of the database) and the transactions
// it starts (due_transactions): all three must be 0. The marks the walks
// cleared are collected once after each walk, not at each look.
void BM_DueLookUpAfterWalks(benchmark::State& state) {
    World& w = world(state.range(0) == 1);
    db::Connection& c = w.db.conn();
    closeCustomerLists(w);
    const QString sql = QStringLiteral(
        "SELECT D.TOP_WALK_DUE FROM PANMAETOP D WHERE D.TOP_WALK_DUE >= 0 UNION SELECT "
        "L.GOGAEKCOUNT FROM TOP_WALK_LEFT L WHERE L.GOGAEKCOUNT >= 0");
    int walked = 0;
    qint64 all = 0, one = 0, engine = 0;
    double writes = 0, dbWrites = 0, started = 0;
    auto fetches = [&c](const std::function<void()>& read) {
        const qint64 f = bench::attachmentPageFetches(c);
        read();
        return bench::attachmentPageFetches(c) - f;
    };
    for (auto _ : state) {
        state.PauseTiming();
        c.execute(QStringLiteral(
            "UPDATE PANMAETOP T SET T.TOP_WALK_DUE = T.GOGAEKCOUNT WHERE T.PANMAE_TOP_COUNT = "
            "(SELECT MAX(L.PANMAE_TOP_COUNT) FROM PANMAETOP L WHERE L.GOGAEKCOUNT = "
            "T.GOGAEKCOUNT)"));
        walked = int(money::customersDue(c).size());
        settle(c);
        state.ResumeTiming();
        all = fetches([&] { money::customersDue(c); });
        state.PauseTiming();
        one = fetches([&] { money::balanceDue(c, kBusy); });
        engine = fetches([&] {
            auto tr = c.begin();
            c.select(sql, {}, tr.get());
            tr->commit();
        });
        const LookCost cost = lookCost(c, [&] {
            money::customersDue(c);
            money::balanceDue(c, kBusy);
            money::nextCustomerDue(c, 0);
        });
        started = cost.transactions;
        writes = cost.pageWrites;
        dbWrites = cost.dbPageWrites;
        state.ResumeTiming();
    }
    state.counters["customers_walked"] = walked;
    state.counters["due_fetches"] = double(all);
    state.counters["due_one_fetches"] = double(one);
    state.counters["engine_fetches"] = double(engine);
    state.counters["due_page_writes"] = writes;
    state.counters["due_db_page_writes"] = dbWrites;
    state.counters["due_transactions"] = started;
}
// history 0, then 1.
BENCHMARK(BM_DueLookUpAfterWalks)
    ->ArgName("history")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A shop of 40 customers with 200 slips each, walked.
struct DueShop : bench::World {
    DueShop()
        : bench::World({.customers = 41,
                        .products = 50,
                        .slips = 8200,
                        .linesPerSlip = 1,
                        .bigCustomerSlips = 200,
                        .customerSlips = 200,
                        .daysApart = 3,
                        .firstDaySpread = 3}) {}
};

DueShop& dueShop() {
    bench::app();
    static DueShop* w = new DueShop;
    return *w;
}

// The first list of every customer after `customers` customers became due
// from their first slip (an import or a repair of their oldest slips: every
// one of their 200 balances moves): it computes their figures in its
// statement and writes nothing (transactions and page_writes: 0), beside the
// same list with nothing due (none_fetches).
void BM_ListAfterManyDue(benchmark::State& state) {
    DueShop& w = dueShop();
    db::Connection& c = w.db.conn();
    TDM1& dm = w.db.dm();
    for (const char* name : {"PanTop_Query1", "Go_Query1"})
        dm.dataset(QLatin1String(name))->close();
    const int customers = int(state.range(0));
    int leftDue = 0;
    bench::IoCounters before, after;
    qint64 noneFetches = 0;
    double delta = 1;
    for (auto _ : state) {
        state.PauseTiming();
        settle(c);
        customers::hub::openAllCustomers(dm, 1);
        before = bench::databaseCounters(c);
        customers::hub::openAllCustomers(dm, 1);
        after = bench::databaseCounters(c);
        noneFetches = after.fetches - before.fetches;
        delta = -delta;
        c.execute(QStringLiteral("UPDATE PANMAETOP T SET T.MISUPAY = COALESCE(T.MISUPAY, 0) + ? "
                                 "WHERE T.GOGAEKCOUNT <= ? AND T.PANMAE_TOP_COUNT = (SELECT "
                                 "MIN(L.PANMAE_TOP_COUNT) FROM PANMAETOP L WHERE L.GOGAEKCOUNT = "
                                 "T.GOGAEKCOUNT AND L.JUNPU_GUBUN = 5)"),
                  {delta, customers});
        before = bench::databaseCounters(c);
        state.ResumeTiming();
        customers::hub::openAllCustomers(dm, 1);
        state.PauseTiming();
        after = bench::databaseCounters(c);
        leftDue = int(money::customersDue(c).size());
        state.ResumeTiming();
    }
    state.counters["left_due"] = leftDue;
    state.counters["none_fetches"] = double(noneFetches);
    state.counters["fetches"] = double(after.fetches - before.fetches);
    state.counters["transactions"] = double(after.transactions - before.transactions - 1);
    state.counters["page_writes"] = double(after.pageWrites - before.pageWrites);
}
BENCHMARK(BM_ListAfterManyDue)
    ->ArgName("customers")
    ->Arg(10)
    ->Arg(40)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A database as the release before the kept balances left it: the walk's
// columns, triggers, table and indexes gone, the own step's mark set back.
void setBackBeforeTheKeptBalances(db::Connection& c) {
    // Statements prepared on them keep the index and columns in use.
    c.clearStatementCache();
    auto exists = [&c](const char* sql, const char* name) {
        return c.scalar(QString::fromLatin1(sql), {QString::fromLatin1(name)}).toInt() > 0;
    };
    const char* const trigger = "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?";
    const char* const relation = "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?";
    for (const char* t : {"PANMAETOP_WALK_DUE", "PANMAETOP_WALK_LEFT"})
        if (exists(trigger, t))
            c.executeDdl(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(t)));
    if (exists("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?",
               "IDX_PANMAETOP_WALK_DUE"))
        c.executeDdl(QStringLiteral("DROP INDEX IDX_PANMAETOP_WALK_DUE"));
    if (exists(relation, "TOP_WALK_LEFT")) c.executeDdl(QStringLiteral("DROP TABLE TOP_WALK_LEFT"));
    for (const auto& [table, column] :
         {std::pair{"PANMAETOP", "TOP_WALK_BAL"}, std::pair{"PANMAETOP", "TOP_WALK_DUE"},
          std::pair{"GOGAEK", "GG_WALK_KIND"}})
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE "
                                    "RDB$RELATION_NAME = ? AND RDB$FIELD_NAME = ?"),
                     {QLatin1String(table), QLatin1String(column)})
                .toInt() > 0)
            c.executeDdl(QStringLiteral("ALTER TABLE %1 DROP %2")
                             .arg(QLatin1String(table), QLatin1String(column)));
    c.execute(QStringLiteral(
        "UPDATE MAX_TABLE_DB SET MAX_COUNT = 14 WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'"));
    c.execute(
        QStringLiteral("DELETE FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_REPAIR_INVOICES'"));
    c.clearStatementCache();
}

// The first sign-in after the update that brings the kept balances: the own
// schema step on the two years and on their three times, what every other PC
// waits for at the update box (seconds, page writes), and how many of its runs
// recomputed the index statistics (only when due, as at any sign-in).
// Afterwards every customer is walked again (untimed) for the benchmarks after it.
void BM_OwnStepOfTheUpdate(benchmark::State& state) {
    World& w = world(state.range(0) == 1);
    db::Connection& c = w.db.conn();
    closeCustomerLists(w);
    upgrade::setUnfinishedSlipCleanup([](db::Connection&) {});
    // As a shop's sign-in left them once its tables grew: not due at the update.
    schema::computeIndexStatistics(c);
    const QString statisticsAt =
        QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = ?");
    const QString statisticsMark = schema::statisticsMark(QStringLiteral("PANMAE"));
    std::vector<double> seconds;
    qint64 writes = 0;
    int statistics = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setBackBeforeTheKeptBalances(c);
        const qint64 w0 = bench::databasePageWrites(c);
        const QVariant at = c.scalar(statisticsAt, {statisticsMark});
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const upgrade::UpgradeResult r = upgrade::runSignInUpgrade(c);
        seconds.push_back(double(t.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        writes += bench::databasePageWrites(c) - w0;
        if (c.scalar(statisticsAt, {statisticsMark}) != at) ++statistics;
        if (r != upgrade::UpgradeResult::Continue) state.SkipWithError("the sign-in stopped");
        money::recomputeAllCustomerBalances(c, money::allCustomerKeys(c));
        bench::sweepOldVersions(c);
        state.ResumeTiming();
    }
    upgrade::setUnfinishedSlipCleanup({});
    state.counters["seconds"] = bench::median(seconds);
    state.counters["page_writes"] = double(writes) / double(state.iterations());
    state.counters["statistics_computed"] = statistics;
    state.counters["slips"] = c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toDouble();
}
// history 0, then 1; alone (--benchmark_filter=BM_OwnStep), as the daily
// road's runs with history leave the world with it.
BENCHMARK(BM_OwnStepOfTheUpdate)
    ->ArgName("history")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A later update's first sign-in on a database the step has already brought
// up to date: its mark one short and nothing else to make, as when a release
// adds a small thing of its own. What an earlier run did (the texts trimmed,
// the columns filled) is not done again, so the seconds and the pages read
// stay flat with the history.
void BM_OwnStepOfALaterUpdate(benchmark::State& state) {
    World& w = world(state.range(0) == 1);
    db::Connection& c = w.db.conn();
    closeCustomerLists(w);
    upgrade::setUnfinishedSlipCleanup([](db::Connection&) {});
    const QString mark =
        QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'");
    if (upgrade::runSignInUpgrade(c) != upgrade::UpgradeResult::Continue)
        state.SkipWithError("the sign-in stopped");
    const int current = c.scalar(mark).toInt();
    std::vector<double> seconds;
    qint64 fetches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = ? WHERE TABLE_NAME = "
                                 "'UPGRADE_OWN_STEP'"),
                  {current - 1});
        c.clearStatementCache();
        const qint64 f0 = bench::attachmentPageFetches(c);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const upgrade::UpgradeResult r = upgrade::runSignInUpgrade(c);
        seconds.push_back(double(t.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        fetches += bench::attachmentPageFetches(c) - f0;
        if (r != upgrade::UpgradeResult::Continue || c.scalar(mark).toInt() != current)
            state.SkipWithError("the sign-in stopped");
        state.ResumeTiming();
    }
    upgrade::setUnfinishedSlipCleanup({});
    state.counters["seconds"] = bench::median(seconds);
    state.counters["fetches"] = double(fetches) / double(state.iterations());
    state.counters["slips"] = c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toDouble();
}
// history 0, then 1; alone (--benchmark_filter=BM_OwnStep).
BENCHMARK(BM_OwnStepOfALaterUpdate)
    ->ArgName("history")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The update's one-time invoice mending (slips::invoiceMendingSql), its one
// pass over every slip with its customer, in a transaction rolled back; beside
// it the engine's own statement of the same two checks (an empty serial, a
// sale or collection whose head office is not its customer's), read only.
void BM_OwnStepInvoiceMending(benchmark::State& state) {
    World& w = world(state.range(0) == 1);
    db::Connection& c = w.db.conn();
    closeCustomerLists(w);
    const QString mending = slips::invoiceMendingSql(c);
    const QString checks = slips::invoiceChecksByTheEngineSql();
    Step step;
    step.ours = [&c, &mending] {
        auto tr = c.begin();
        const size_t rows = c.select(mending, {}, tr.get()).rows.size();
        tr->rollback();
        return rows;
    };
    step.engine = [&c, &checks] { c.scalar(checks); };
    measure(state, c, step, 0);
    state.counters["slips"] = c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toDouble();
}
// history 0, then 1; alone (--benchmark_filter=BM_OwnStep).
BENCHMARK(BM_OwnStepInvoiceMending)
    ->ArgName("history")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The update's first sign-in on a shop the release before left (its own
// step's mark one short, the card payments of standing invoices not yet
// recorded), beside this release's own sign-in on the same shop right after
// it (first_seconds, own_seconds); and the customer picker's look-up of a
// name that few customers have, before and after the update (the pages it
// reads: the update leaves them as they were). Aim: the first sign-in within
// a second on the three times; the picker's pages the same after as before.
void BM_FirstSignInOfTheUpdate(benchmark::State& state) {
    World& w = world(state.range(0) == 1);
    db::Connection& c = w.db.conn();
    closeCustomerLists(w);
    upgrade::setUnfinishedSlipCleanup([](db::Connection&) {});
    const QString markSql =
        QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'");
    if (upgrade::runSignInUpgrade(c) != upgrade::UpgradeResult::Continue)
        state.SkipWithError("the sign-in stopped");
    const int current = c.scalar(markSql).toInt();
    db::Dataset customers(&c, QStringLiteral("BenchPicker"));
    const QString few = QStringLiteral("%거래처49%");
    const customers::SearchWhere where = customers::nameOrColumns(few, few, {});
    auto pickerFetches = [&] {
        const qint64 f0 = bench::attachmentPageFetches(c);
        customers::openFoundCustomers(customers, where, true);
        customers.close();
        return bench::attachmentPageFetches(c) - f0;
    };
    pickerFetches();  // prepared once, as a picker opened before
    std::vector<double> first, own;
    qint64 before = 0, after = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // As the release before left it.
        c.execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = ? WHERE TABLE_NAME = "
                                 "'UPGRADE_OWN_STEP'"),
                  {current - 1});
        c.execute(
            QStringLiteral("UPDATE OR INSERT INTO MAX_TABLE_DB (TABLE_NAME, MAX_COUNT, "
                           "YEAR_DATE) VALUES (?, ?, '0') MATCHING (TABLE_NAME)"),
            {upgrade::detail::marks::kInvoiceRepairs, upgrade::detail::marks::kInvoicesNamed});
        c.clearStatementCache();
        before += pickerFetches();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const upgrade::UpgradeResult r = upgrade::runSignInUpgrade(c);
        first.push_back(double(t.nsecsElapsed()) / 1e9);
        t.restart();
        const upgrade::UpgradeResult again = upgrade::runSignInUpgrade(c);
        own.push_back(double(t.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        if (r != upgrade::UpgradeResult::Continue || again != upgrade::UpgradeResult::Continue ||
            c.scalar(markSql).toInt() != current)
            state.SkipWithError("the sign-in stopped");
        after += pickerFetches();
        state.ResumeTiming();
    }
    upgrade::setUnfinishedSlipCleanup({});
    state.counters["first_seconds"] = bench::median(first);
    state.counters["own_seconds"] = bench::median(own);
    state.counters["picker_fetches_before"] = double(before) / double(state.iterations());
    state.counters["picker_fetches_after"] = double(after) / double(state.iterations());
    state.counters["slips"] = c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toDouble();
}
// history 0, then 1; alone (--benchmark_filter=BM_FirstSignIn).
BENCHMARK(BM_FirstSignInOfTheUpdate)
    ->ArgName("history")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
