// A walk of a customer's running balance and another writer that takes no
// customer row (a hand's SQL, an older release) committing while the walk
// waits between its read and its writes, held there by a row a third
// connection holds: the walk clears only what it read, so the next walk
// leaves every balance, pallet count and total as the whole walk and a
// recount give them. Named cases, then a random run.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

#include "core/money/balance.h"
#include "support/balancerecount.h"
#include "test_money_rows.h"

using namespace vimbo;
using namespace vimbo::money;

namespace {

// Statements (SQL, no parameters) in one transaction of their own; false
// when one meets a row another transaction holds (nothing of them stays).
bool commitAtOnce(db::Connection& c, const QStringList& statements) {
    db::TxOptions nowait;
    nowait.wait = false;
    auto tr = c.begin(nowait);
    try {
        for (const QString& sql : statements) c.execute(sql, {}, tr.get());
        tr->commit();
        return true;
    } catch (const db::DbError&) {
        tr->rollback();
        return false;
    }
}

// The walk of customer on walker, in a transaction of its own that waits
// as long as a row it needs is held: the main window's whole walk, or the
// settle of what is due.
void walkOn(db::Connection& walker, db::Transaction& tr, int customer, bool whole) {
    if (whole)
        recomputeCustomerBalance(walker, tr, customer);
    else
        recomputeCustomerBalanceFrom(walker, tr, customer, std::vector<BalanceStart>{});
}

// Where the walk is to be held: its write of a slip, or its clearing of a
// place it read (the place's slip key).
struct WalkPoint {
    bool place;
    int key;
};

// The walk says it reached its point through test triggers that fire for its
// own connection only, in a transaction of their own. The monitoring tables
// cannot watch it: their snapshot waits for every attachment of the process,
// and the walk's waits without limit for the row held in the same process.
void installWalkSignals(db::Connection& c) {
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                                "'TEST_WALK_SIGNAL'"))
            .toInt() > 0)
        return;
    c.executeDdl(QStringLiteral("CREATE TABLE TEST_WALK_SIGNAL (AT_KEY INTEGER)"));
    const auto signal = [&](const char* name, const char* table, const char* event,
                            const char* variable) {
        c.executeDdl(
            QStringLiteral(
                "CREATE TRIGGER %1 FOR %2 ACTIVE BEFORE %3 POSITION 32000 AS\n"
                "BEGIN\n"
                "  IF (RDB$GET_CONTEXT('USER_SESSION', '%4') = "
                "CAST(OLD.PANMAE_TOP_COUNT AS VARCHAR(20))) THEN\n"
                "    IN AUTONOMOUS TRANSACTION DO\n"
                "      INSERT INTO TEST_WALK_SIGNAL (AT_KEY) VALUES (OLD.PANMAE_TOP_COUNT);\n"
                "END")
                .arg(QLatin1String(name), QLatin1String(table), QLatin1String(event),
                     QLatin1String(variable)));
    };
    signal("TEST_WALK_SIGNAL_SLIP", "PANMAETOP", "UPDATE", "WALK_SIGNAL_SLIP");
    signal("TEST_WALK_SIGNAL_PLACE", "TOP_WALK_LEFT", "DELETE", "WALK_SIGNAL_PLACE");
}

// Waits until the walk reached its point (a hang is bounded).
bool waitForSignal(db::Connection& watcher, int key) {
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 60000) {
        db::TxOptions o;
        o.readOnly = true;
        auto tr = watcher.begin(o);
        const int seen = watcher
                             .scalar(QStringLiteral("SELECT COUNT(*) FROM TEST_WALK_SIGNAL WHERE "
                                                    "AT_KEY = ?"),
                                     {key}, tr.get())
                             .toInt();
        tr->commit();
        if (seen > 0) return true;
        QThread::msleep(10);
    }
    ADD_FAILURE() << "the walk never reached " << key;
    return false;
}

// Runs the walk while holder holds the row `hold` selects (WITH LOCK); once
// the walk reaches `at`, during() commits, then the row is let go and the
// walk goes on to its commit. False when the walk never reached it or failed.
bool walkAcross(test::TestDb& t, int customer, bool whole, const QString& hold,
                const db::Params& holdParams, WalkPoint at,
                const std::function<void(db::Connection& writer)>& during) {
    std::unique_ptr<db::Connection> watcher = t.secondConnection();
    installWalkSignals(*watcher);
    watcher->execute(QStringLiteral("DELETE FROM TEST_WALK_SIGNAL"));
    std::unique_ptr<db::Connection> walker = t.secondConnection(), holder = t.secondConnection(),
                                    writer = t.secondConnection();
    walker->scalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', '%1', ?) FROM "
                                  "RDB$DATABASE")
                       .arg(at.place ? QStringLiteral("WALK_SIGNAL_PLACE")
                                     : QStringLiteral("WALK_SIGNAL_SLIP")),
                   {QString::number(at.key)});
    auto held = holder->begin();
    if (holder->select(hold, holdParams, held.get()).rows.empty()) {
        ADD_FAILURE() << "nothing to hold: " << hold.toStdString();
        return false;
    }
    db::TxOptions waitAlways;
    waitAlways.lockTimeoutSeconds = 0;
    std::unique_ptr<db::Transaction> walking = walker->begin(waitAlways);
    QString failed;
    std::thread walk([&] {
        try {
            walkOn(*walker, *walking, customer, whole);
        } catch (const std::exception& e) {
            failed = QString::fromUtf8(e.what());
        }
    });
    const bool waited = waitForSignal(*watcher, at.key);
    during(*writer);
    held->rollback();
    walk.join();
    if (!failed.isEmpty()) {
        ADD_FAILURE() << "the walk failed: " << failed.toStdString();
        return false;
    }
    walking->commit();
    return waited;
}

// The next walk of each customer, then the verdicts on a copy of the state
// (rolled back): a recount, and a whole walk that finds nothing to write.
void expectWalkedWhole(db::Connection& c, const std::vector<int>& customers) {
    for (int customer : customers) settleCustomerBalance(c, customer);
    for (int customer : customers) {
        SCOPED_TRACE(testing::Message() << "customer " << customer);
        test::expectRecount(c, customer, false);
        auto tr = c.begin();
        const BalanceResult whole = recomputeCustomerBalance(c, *tr, customer);
        EXPECT_EQ(whole.slipsWritten, 0);
        tr->rollback();
    }
}

// What another writer commits while a walk waits: named cases.
struct RaceCase {
    const char* what;
    bool whole;
    const char* hold;  // the row held, which the walk waits for
    WalkPoint at;      // where it waits
    const char* before;
    const char* during;
};

// The amount of slip 105 changed: the walk starts there and rewrites it first.
const char* const kAmountChanged =
    "UPDATE PANMAETOP SET MISUPAY = 777 WHERE PANMAE_TOP_COUNT = 105";
const char* const kHoldFirstWrite =
    "SELECT 1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 105 WITH LOCK";
constexpr WalkPoint kAtSlipWrite{false, 105};
// The quotation deleted: the walk starts at its place, writes no slip, and
// clears the place after everything else.
const char* const kQuotationDeleted = "DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 120";
const char* const kHoldLeftPlace =
    "SELECT 1 FROM TOP_WALK_LEFT WHERE PANMAE_TOP_COUNT = 120 WITH LOCK";
constexpr WalkPoint kAtLeftClear{true, 120};

}  // namespace

// A walk never wipes a mark or a place it did not read, nor writes over a
// slip changed since it read it: whatever another writer commits while it
// runs is walked by the next walk.
TEST(WalkRaces, AChangeCommittedDuringAWalkIsWalkedByTheNext) {
    const char* const backDated =
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
        "PANMAEDATE, MISUPAY) VALUES (150, 1, 5, '판 매', '2024-01-02', 50)";
    std::vector<RaceCase> cases;
    for (bool whole : {false, true}) {
        auto first = [&](const char* what, const char* during) {
            cases.push_back({what, whole, kHoldFirstWrite, kAtSlipWrite, kAmountChanged, during});
        };
        first("an earlier slip's amount",
              "UPDATE PANMAETOP SET MISUPAY = 5 WHERE PANMAE_TOP_COUNT = 102");
        first("a later slip's amount",
              "UPDATE PANMAETOP SET MISUPAY = 9 WHERE PANMAE_TOP_COUNT = 108");
        first("a back-dated sale", backDated);
        first("a slip moved later",
              "UPDATE PANMAETOP SET PANMAEDATE = '2024-01-20' WHERE PANMAE_TOP_COUNT = 103");
        first("a slip moved earlier",
              "UPDATE PANMAETOP SET PANMAEDATE = '2024-01-01' WHERE PANMAE_TOP_COUNT = 109");
        first("a later slip deleted", "DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 107");
        first("a slip moved to another customer",
              "UPDATE PANMAETOP SET GOGAEKCOUNT = 2 WHERE PANMAE_TOP_COUNT = 104");
        // Between the walk's writes and its clearing of the places it read.
        auto last = [&](const char* what, const char* during) {
            cases.push_back({what, whole, kHoldLeftPlace, kAtLeftClear, kQuotationDeleted, during});
        };
        last("a slip moved later before the place is cleared",
             "UPDATE PANMAETOP SET PANMAEDATE = '2024-01-20' WHERE PANMAE_TOP_COUNT = 106");
        last("a slip deleted before the place is cleared",
             "DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 107");
        last("a slip moved to another customer before the place is cleared",
             "UPDATE PANMAETOP SET GOGAEKCOUNT = 2 WHERE PANMAE_TOP_COUNT = 108");
        last("a back-dated sale before the place is cleared", backDated);
    }
    for (const RaceCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.what << (k.whole ? ", whole walk" : ", settle"));
        test::TestDb t;
        test::MoneyRows db(t);
        db.customer(1, QStringLiteral("가나상사"));
        db.customer(2, QStringLiteral("다라상사"));
        db.beginBatch();
        for (int i = 1; i <= 10; ++i)
            db.slip(100 + i, 1, i % 4 == 0 ? 3 : 5,
                    i % 4 == 0 ? QStringLiteral("수 금") : QStringLiteral("판 매"),
                    QDate(2024, 1, i), {{"MISUPAY", i % 4 == 0 ? -300.0 * i : 1000.0 * i + 0.5}});
        db.slip(120, 1, 9, QStringLiteral("견적서"), QDate(2024, 1, 4), {{"MISUPAY", 500.0}});
        db.slip(201, 2, 5, QStringLiteral("판 매"), QDate(2024, 1, 5), {{"MISUPAY", 70.0}});
        db.commitBatch();
        for (int customer : {1, 2}) walkCustomerBalance(db.conn(), customer);
        db.conn().execute(QString::fromUtf8(k.before));

        bool committed = false;
        EXPECT_TRUE(walkAcross(t, 1, k.whole, QString::fromUtf8(k.hold), {}, k.at,
                               [&](db::Connection& writer) {
                                   committed = commitAtOnce(writer, {QString::fromUtf8(k.during)});
                               }));
        // The other writer did not wait for the walk.
        EXPECT_TRUE(committed);
        expectWalkedWhole(db.conn(), {1, 2});
    }
}

// Another PC zeroes and deletes the slip a walk is about to rewrite, its
// transaction held open until the walk waits for the row: the walk meets the
// row erased under it and runs again, as after an update conflict, the settle
// and the main window's whole walk alike, each in the one retrying runner.
TEST(WalkRaces, ASlipDeletedUnderAWalkRunsItAgain) {
    for (bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "whole walk" : "settle");
        test::TestDb t;
        test::MoneyRows db(t);
        db.customer(1, QStringLiteral("가나상사"));
        db.customer(2, QStringLiteral("다라상사"));
        db.beginBatch();
        for (int i = 1; i <= 10; ++i)
            db.slip(100 + i, 1, 5, QStringLiteral("판 매"), QDate(2024, 1, i),
                    {{"MISUPAY", 1000.0 * i + 0.5}});
        db.slip(201, 2, 5, QStringLiteral("판 매"), QDate(2024, 1, 5), {{"MISUPAY", 70.0}});
        db.commitBatch();
        for (int customer : {1, 2}) walkCustomerBalance(db.conn(), customer);
        // The walk starts at slip 105 and rewrites it first.
        db.conn().execute(QString::fromUtf8(kAmountChanged));

        std::unique_ptr<db::Connection> watcher = t.secondConnection();
        installWalkSignals(*watcher);
        watcher->execute(QStringLiteral("DELETE FROM TEST_WALK_SIGNAL"));
        std::unique_ptr<db::Connection> walker = t.secondConnection(),
                                        deleter = t.secondConnection();
        walker->scalar(
            QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', "
                           "'WALK_SIGNAL_SLIP', '105') FROM RDB$DATABASE"));
        auto deleting = deleter->begin();
        deleter->execute(
            QStringLiteral("UPDATE PANMAETOP SET MISUPAY = 0 WHERE PANMAE_TOP_COUNT = 105"), {},
            deleting.get());
        deleter->execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 105"), {},
                         deleting.get());
        QString failed;
        std::thread walk([&] {
            try {
                if (whole)
                    walkCustomerBalance(*walker, 1);
                else
                    settleCustomerBalance(*walker, 1);
            } catch (const std::exception& e) {
                failed = QString::fromUtf8(e.what());
            }
        });
        EXPECT_TRUE(waitForSignal(*watcher, 105));
        deleting->commit();
        walk.join();
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
        EXPECT_EQ(db.conn()
                      .scalar(QStringLiteral(
                          "SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 105"))
                      .toInt(),
                  0);
        expectWalkedWhole(db.conn(), {1, 2});
    }
}

namespace {

constexpr int kRaceCustomers = 3;

// A random writer's change of the slips, as plain SQL: one statement, or
// two of one slip (its amount and pallets to 0, as a line delete leaves them
// without a walk, then moved later, to another customer or kind, or deleted).
QStringList randomChange(db::Connection& c, QRandomGenerator& rng, int& nextKey) {
    const QDate day(2024, 1, 1);
    auto date = [&] {
        return QStringLiteral("'%1'").arg(day.addDays(rng.bounded(60)).toString(Qt::ISODate));
    };
    auto amount = [&] {
        const double a = 100.0 * rng.bounded(-20, 60);
        return QString::number(rng.bounded(3) == 0 ? a + 0.25 * rng.bounded(1, 4) : a, 'f', 2);
    };
    const int what = rng.bounded(10);
    if (what == 0) {
        static const char* const kinds[] = {"5, '판 매'", "3, '수 금'", "6, '구 매'", "4, '지 불'",
                                            "7, '메 모'"};
        return {QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                               "JUNPU_GUBUN_S, PANMAEDATE, MISUPAY, TOP_N_3) VALUES (%1, %2, %3, "
                               "%4, %5, %6)")
                    .arg(nextKey++)
                    .arg(rng.bounded(1, kRaceCustomers + 1))
                    .arg(QString::fromUtf8(kinds[rng.bounded(5)]), date(), amount())
                    .arg(rng.bounded(4) == 0 ? rng.bounded(1, 4) : 0)};
    }
    const db::QueryResult keys =
        c.select(QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE GOGAEKCOUNT > 0"));
    if (keys.rows.empty()) return {};
    const int key = keys.rows[rng.bounded(int(keys.rows.size()))][0].toInt();
    const QString update = QStringLiteral("UPDATE PANMAETOP SET %1 WHERE PANMAE_TOP_COUNT = %2");
    if (what == 9) {
        const QString zero = update.arg(QStringLiteral("MISUPAY = 0, TOP_N_3 = 0")).arg(key);
        switch (rng.bounded(4)) {
            case 0:
                return {
                    zero,
                    update
                        .arg(QStringLiteral("PANMAEDATE = PANMAEDATE + %1").arg(rng.bounded(1, 30)))
                        .arg(key)};
            case 1:
                return {zero, update
                                  .arg(QStringLiteral("GOGAEKCOUNT = %1")
                                           .arg(rng.bounded(1, kRaceCustomers + 1)))
                                  .arg(key)};
            case 2:
                return {zero, update.arg(QStringLiteral("JUNPU_GUBUN = 7, JUNPU_GUBUN_S = '메 모'"))
                                  .arg(key)};
            default:
                return {
                    zero,
                    QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = %1").arg(key)};
        }
    }
    QString set;
    switch (what) {
        case 1:
            set = QStringLiteral("MISUPAY = ") + amount();
            break;
        case 2:
            set = QStringLiteral("PANMAEDATE = ") + date();
            break;
        case 3:
            set = QStringLiteral("GOGAEKCOUNT = %1").arg(rng.bounded(1, kRaceCustomers + 1));
            break;
        case 4:
            set = QStringLiteral("TOP_N_3 = %1").arg(rng.bounded(-2, 4));
            break;
        case 5:
            set = QStringLiteral("PANMAEDATE = %1, MISUPAY = %2").arg(date(), amount());
            break;
        case 6:
            set = QStringLiteral("T28N1 = 0, TOPGITAN3 = 1");
            break;
        case 7:
            return {QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = %1").arg(key)};
        default:
            set = rng.bounded(2) ? QStringLiteral("JUNPU_GUBUN = 7, JUNPU_GUBUN_S = '메 모'")
                                 : QStringLiteral("JUNPU_GUBUN = 5, JUNPU_GUBUN_S = '판 매'");
    }
    return {update.arg(set).arg(key)};
}

void runRaces(quint32 seed, int steps) {
    test::TestDb t;
    test::MoneyRows db(t);
    db::Connection& c = db.conn();
    QRandomGenerator rng(seed);
    int nextKey = 1000;
    db.beginBatch();
    for (int customer = 1; customer <= kRaceCustomers; ++customer) {
        db.customer(customer, QStringLiteral("상사%1").arg(customer));
        // The first customer has enough slips for the walk's writes by blocks.
        for (int i = 0; i < (customer == 1 ? 60 : 12); ++i)
            db.slip(nextKey++, customer, i % 5 == 4 ? 3 : 5,
                    i % 5 == 4 ? QStringLiteral("수 금") : QStringLiteral("판 매"),
                    QDate(2024, 1, 1).addDays(i % 50),
                    {{"MISUPAY", i % 5 == 4 ? -150.0 * i : 100.0 * i + (i % 3) * 0.25},
                     {"TOP_N_3", i % 7 == 0 ? 2 : 0}});
    }
    db.commitBatch();
    for (int customer = 1; customer <= kRaceCustomers; ++customer) walkCustomerBalance(c, customer);

    std::unique_ptr<db::Connection> dry = t.secondConnection();
    int raced = 0;
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", step " << step);
        for (int i = rng.bounded(1, 3); i > 0; --i)
            for (const QString& sql : randomChange(c, rng, nextKey)) c.execute(sql);
        const int customer = rng.bounded(1, kRaceCustomers + 1);
        const bool whole = rng.bounded(3) == 0;

        // What the walk writes and which places it clears, seen by a walk
        // rolled back: the real walk then meets the same rows.
        std::vector<int> written;
        db::QueryResult places;
        {
            auto tr = dry->begin();
            places = dry->select(QStringLiteral("SELECT PANMAE_TOP_COUNT FROM TOP_WALK_LEFT "
                                                "WHERE GOGAEKCOUNT = ?"),
                                 {customer}, tr.get());
            walkOn(*dry, *tr, customer, whole);
            for (const db::Row& r :
                 dry->select(QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE "
                                            "RDB$RECORD_VERSION = CURRENT_TRANSACTION"),
                             {}, tr.get())
                     .rows)
                written.push_back(r[0].toInt());
            tr->rollback();
        }
        const int choices = int(written.size() + places.rows.size());
        if (choices > 0) {
            const int pick = rng.bounded(choices);
            const bool slip = pick < int(written.size());
            const int key = slip ? written[size_t(pick)]
                                 : places.rows[size_t(pick) - written.size()][0].toInt();
            const QString hold =
                slip
                    ? QStringLiteral("SELECT 1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ? WITH LOCK")
                    : QStringLiteral(
                          "SELECT 1 FROM TOP_WALK_LEFT WHERE GOGAEKCOUNT = ? AND "
                          "PANMAE_TOP_COUNT = ? WITH LOCK");
            const db::Params params = slip ? db::Params{key} : db::Params{customer, key};
            ASSERT_TRUE(walkAcross(t, customer, whole, hold, params, WalkPoint{!slip, key},
                                   [&](db::Connection& writer) {
                                       // A change of a row the walk or the holder holds waits:
                                       // another change is taken instead.
                                       for (int tries = 0; tries < 20; ++tries) {
                                           const QStringList sql = randomChange(c, rng, nextKey);
                                           if (!sql.isEmpty() && commitAtOnce(writer, sql)) {
                                               ++raced;
                                               return;
                                           }
                                       }
                                   }));
        } else {
            settleCustomerBalance(c, customer);
        }
        std::vector<int> all;
        for (int k = 1; k <= kRaceCustomers; ++k) all.push_back(k);
        expectWalkedWhole(c, all);
        if (::testing::Test::HasFailure()) return;
    }
    // Most steps raced a writer against a walk.
    std::cout << "seed " << seed << ": " << raced << " of " << steps << " walks raced\n";
    EXPECT_GE(raced, steps / 3);
}

}  // namespace

// Plain SQL writers commit during walks of every kind, at every write a walk
// makes and at the clearing of its places: after the next walk every balance
// is the whole walk's.
TEST(WalkRaces, ARandomRunOfWritersDuringWalksLeavesTheWholeWalksFigures) {
    for (quint32 seed : {112u, 20240501u}) {
        runRaces(seed, 80);
        if (::testing::Test::HasFailure()) return;
    }
}

// Two PCs' writers of what is due take the same backlog from keys of their
// own while a third PC holds one customer's save open with a new sale in it:
// neither waits for the held customer, which one of them writes after that
// save's commit; each customer is written once between them (the other finds
// nothing due), nothing stays due, and every balance is the whole walk's.
TEST(WalkRaces, TwoPcsWritersDivideABacklogAndWriteEachCustomerOnce) {
    test::TestDb t;
    test::MoneyRows db(t);
    std::vector<int> customers;
    db.beginBatch();
    for (int c = 1; c <= 40; ++c) {
        customers.push_back(c);
        db.customer(c, QStringLiteral("상회%1").arg(c));
        for (int i = 1; i <= 4; ++i)
            db.slip(c * 100 + i, c, i == 3 ? 3 : 5,
                    i == 3 ? QStringLiteral("수 금") : QStringLiteral("판 매"),
                    QDate(2024, 1, i + c % 20), {{"MISUPAY", i == 3 ? -700.0 : 1000.0 * i + c}});
    }
    db.commitBatch();
    ASSERT_EQ(customersDue(db.conn()), customers);

    std::unique_ptr<db::Connection> holder = t.secondConnection();
    auto held = holder->begin();
    ASSERT_FALSE(holder
                     ->select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK WHERE "
                                             "GOGAEKCOUNT = 3 WITH LOCK"),
                              {}, held.get())
                     .rows.empty());
    holder->execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                   "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, MISUPAY) VALUES "
                                   "(399, 3, 5, '판 매', '2024-01-02', 55)"),
                    {}, held.get());

    std::unique_ptr<db::Connection> a = t.secondConnection(), b = t.secondConnection();
    std::atomic<int> failures{0}, written{0}, held3{0};
    // A writer's rounds, as the program's writer takes them: from its key
    // on, round the end, resting a moment after a round that wrote nothing.
    auto writer = [&](db::Connection& c, int start) {
        try {
            int from = start;
            bool wrote = false;
            for (int step = 0; step < 2000; ++step) {
                const std::optional<int> next = nextCustomerDue(c, from);
                if (!next) {
                    if (from == 0 && !wrote && customersDue(c).empty()) return;
                    if (!wrote) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    from = 0;
                    wrote = false;
                    continue;
                }
                switch (writeDuePiece(c, *next, kDuePieceSlips)) {
                    case DueWrite::Written:
                        ++written;
                        wrote = true;
                        from = *next + 1;
                        break;
                    case DueWrite::Piece:
                        wrote = true;
                        from = *next;
                        break;
                    case DueWrite::Held:
                        if (*next == 3) ++held3;
                        [[fallthrough]];
                    case DueWrite::Nothing:
                        from = *next + 1;
                        break;
                }
            }
            ADD_FAILURE() << "the writer did not finish";
        } catch (const std::exception& e) {
            ++failures;
            ADD_FAILURE() << e.what();
        }
    };
    std::thread first([&] { writer(*a, 0); });
    std::thread second([&] { writer(*b, 21); });
    // Everything but the held customer is written while it is held.
    for (int i = 0; i < 6000 && customersDue(db.conn()) != std::vector<int>{3}; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(customersDue(db.conn()), std::vector<int>{3});
    held->commit();
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GE(held3.load(), 1);
    EXPECT_EQ(written.load(), int(customers.size()));
    EXPECT_TRUE(customersDue(db.conn()).empty());
    for (int c : customers) {
        SCOPED_TRACE(testing::Message() << "customer " << c);
        test::expectRecount(db.conn(), c, false);
    }
}
