// Row keys from the counter table: two processes on one server, a counter row
// held by another connection, broken counters and abandoned inserts.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <set>
#include <thread>

#include "core/appenv.h"
#include "core/dm1.h"
#include "core/db/fbconnection.h"
#include "core/schema/freshdb.h"
#include "core/db/keys.h"
#include "support/fbserver.h"
#include "support/testdb.h"

using namespace vimbo;

namespace {

int counterValue(db::Connection& c, const QString& name) {
    return c
        .scalar(QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = ?"), {name})
        .toInt();
}

QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

}  // namespace

// Run by Keys.TwoProcessesNeverShareAKey in a process of its own.
TEST(Child, AllocateKeys) {
    if (env("VIMBO_KEYS_DB").isEmpty()) GTEST_SKIP() << "only run as a child process";
    prepareFirebirdEnvironment();
    db::Connection c(QStringLiteral("child"), 1);
    db::ConnectOptions o;
    o.database = env("VIMBO_KEYS_DB");
    o.password = env("VIMBO_KEYS_PASSWORD");
    c.attach(o);
    const int count = env("VIMBO_KEYS_COUNT").toInt();
    const QString counter = env("VIMBO_KEYS_COUNTER");
    // Say we are attached, then start together with the other process.
    QFile(env("VIMBO_KEYS_OUT") + QStringLiteral(".ready")).open(QIODevice::WriteOnly);
    QElapsedTimer wait;
    wait.start();
    while (!QFile::exists(env("VIMBO_KEYS_GO")) && wait.elapsed() < 60000) QThread::msleep(5);
    // VIMBO_KEYS_BLOCK > 1 takes the keys in blocks of that many.
    const int block = std::max(1, env("VIMBO_KEYS_BLOCK").toInt());
    QByteArray keys;
    for (int i = 0; i < count; i += block) {
        const int n = std::min(block, count - i);
        const int first = block == 1 ? New_Table_Key(c, counter) : New_Table_Keys(c, counter, n);
        for (int k = first; k < first + n; ++k) keys += QByteArray::number(k) + '\n';
    }
    QFile out(env("VIMBO_KEYS_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(keys);
}

namespace {

// Two processes on one server take perProcess keys each, in blocks of
// blocks[0] and blocks[1]: no key is given twice and none is lost.
void twoProcessesTakeKeys(const int (&blocks)[2]) {
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    prepareFirebirdEnvironment();
    const QString database = server.address(QStringLiteral("KEYS.FDB"));
    int start = 0;
    {
        db::Connection c(QStringLiteral("create"), 1);
        db::ConnectOptions o;
        o.database = database;
        o.password = server.password();
        c.create(o, 8192);
        ensureSchema(c);
        start = counterValue(c, QStringLiteral("PANMAE"));
        c.detach();
    }
    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    const int perProcess = 2500;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("VIMBO_KEYS_DB"), database);
        e.insert(QStringLiteral("VIMBO_KEYS_PASSWORD"), server.password());
        e.insert(QStringLiteral("VIMBO_KEYS_COUNT"), QString::number(perProcess));
        e.insert(QStringLiteral("VIMBO_KEYS_COUNTER"), QStringLiteral("PANMAE"));
        e.insert(QStringLiteral("VIMBO_KEYS_BLOCK"), QString::number(blocks[i]));
        e.insert(QStringLiteral("VIMBO_KEYS_GO"), go);
        e.insert(QStringLiteral("VIMBO_KEYS_OUT"),
                 dir.filePath(QStringLiteral("keys%1.txt").arg(i)));
        p->setProcessEnvironment(e);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                 {QStringLiteral("--gtest_filter=Child.AllocateKeys")});
        ASSERT_TRUE(p->waitForStarted());
        children.push_back(std::move(p));
    }
    // Under load one child can attach long after the other has finished:
    // release both only once both are attached.
    QElapsedTimer attached;
    attached.start();
    for (int i = 0; i < 2 && attached.elapsed() < 120000;) {
        if (QFile::exists(dir.filePath(QStringLiteral("keys%1.txt.ready").arg(i))))
            ++i;
        else
            QThread::msleep(5);
    }
    QFile(go).open(QIODevice::WriteOnly);

    std::set<int> all;
    std::vector<std::vector<int>> perChild;
    for (int i = 0; i < 2; ++i) {
        QProcess& p = *children[size_t(i)];
        ASSERT_TRUE(p.waitForFinished(600000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        QFile in(dir.filePath(QStringLiteral("keys%1.txt").arg(i)));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        std::vector<int> keys;
        for (const QByteArray& line : in.readAll().split('\n'))
            if (!line.isEmpty()) keys.push_back(line.toInt());
        ASSERT_EQ(int(keys.size()), perProcess);
        // Each process sees its own keys rise.
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        all.insert(keys.begin(), keys.end());
        perChild.push_back(std::move(keys));
    }
    // No key given twice, none lost, the counter at the total.
    EXPECT_EQ(int(all.size()), 2 * perProcess);
    EXPECT_EQ(*all.begin(), start + 1);
    EXPECT_EQ(*all.rbegin(), start + 2 * perProcess);
    db::Connection c(QStringLiteral("check"), 1);
    db::ConnectOptions o;
    o.database = database;
    o.password = server.password();
    c.attach(o);
    EXPECT_EQ(counterValue(c, QStringLiteral("PANMAE")), start + 2 * perProcess);
    // The two really ran at once: their keys interleave.
    EXPECT_LT(perChild[0].front(), perChild[1].back());
    EXPECT_LT(perChild[1].front(), perChild[0].back());
}

}  // namespace

TEST(Keys, TwoProcessesNeverShareAKey) { twoProcessesTakeKeys({1, 1}); }

// A block taken by one process never overlaps the single keys of another.
TEST(Keys, BlocksAndSingleKeysNeverOverlap) { twoProcessesTakeKeys({1, 7}); }

TEST(Keys, BlockReservesConsecutiveKeys) {
    test::TestDb t;
    test::MessageRecorder messages;
    t.conn().execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 500 WHERE TABLE_NAME = ?"),
                     {QStringLiteral("GOGAEK")});
    EXPECT_EQ(New_Table_Keys(t.conn(), QStringLiteral("GOGAEK"), 250), 501);
    EXPECT_EQ(counterValue(*t.secondConnection(), QStringLiteral("GOGAEK")), 750);
    EXPECT_EQ(New_Table_Key(t.conn(), QStringLiteral("GOGAEK")), 751);
    EXPECT_THROW(New_Table_Keys(t.conn(), QStringLiteral("GOGAEK"), 0), std::invalid_argument);
    // A block the key column cannot hold is refused and moves nothing.
    t.conn().execute(
        QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 2147483600 WHERE TABLE_NAME = ?"),
        {QStringLiteral("GOGAEK")});
    setKeyFailureHandler([](const QString&) {});
    EXPECT_THROW(New_Table_Keys(t.conn(), QStringLiteral("GOGAEK"), 100), KeyAllocationError);
    setKeyFailureHandler({});
    EXPECT_EQ(counterValue(t.conn(), QStringLiteral("GOGAEK")), 2147483600);
    EXPECT_EQ(messages.messages.size(), 1);
}

// A reserve draws its counters' blocks in one commit; while it lives the key
// routines on its connection hand out its keys and touch no counter, and draw
// what it no longer holds; another connection draws as ever.
TEST(Keys, AReserveHandsOutItsKeysWithoutACommitEach) {
    test::TestDb t;
    test::MessageRecorder messages;
    db::Connection& c = t.conn();
    auto second = t.secondConnection();
    const QString line = QStringLiteral("PANMAE"), link = QStringLiteral("SB_SUN_INOUT"),
                  product = QStringLiteral("JAEPUM");
    for (const QString& n : {line, link, product})
        c.execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 100 WHERE TABLE_NAME = ?"), {n});
    // Read in a transaction of its own: the monitoring tables hold still
    // within one.
    auto transactions = [&] {
        auto tr = second->begin();
        const qint64 n =
            second->scalar(QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE"), {},
                           tr.get())
                .toLongLong();
        tr->commit();
        return n;
    };
    {
        const qint64 before = transactions();
        KeyReserve reserve(c, {{line, 3}, {link, 4}, {QStringLiteral("GOGAEK"), 0}});
        // One transaction for both counters, and the two reads' own.
        EXPECT_EQ(transactions() - before, 2);
        EXPECT_EQ(counterValue(*second, line), 103);
        EXPECT_EQ(counterValue(*second, link), 104);
        const qint64 drawn = transactions();
        EXPECT_EQ(New_Table_Key(c, line), 101);
        EXPECT_EQ(New_Table_Key_Blocks(c, {{line, 1}, {link, 3}}), (std::vector<int>{102, 101}));
        EXPECT_EQ(New_Table_Keys(c, link, 1), 104);
        EXPECT_EQ(transactions() - drawn, 1);  // the read's own
        EXPECT_EQ(counterValue(*second, line), 103);
        EXPECT_EQ(reserve.left(line), 1);
        // A block it cannot give whole comes from the counter; the rest from it.
        EXPECT_EQ(New_Table_Key_Blocks(c, {{line, 2}, {product, 1}}), (std::vector<int>{104, 101}));
        EXPECT_EQ(New_Table_Key(c, line), 103);
        EXPECT_EQ(New_Table_Key(second.operator*(), line), 106);
        {
            KeyReserve inner(c, {{product, 2}});
            EXPECT_EQ(New_Table_Key(c, product), 102);
        }
        EXPECT_EQ(New_Table_Key(c, product), 104);
        EXPECT_EQ(New_Table_Key(c, link), 105);
    }
    // Ended: the counters again.
    EXPECT_EQ(New_Table_Key(c, line), 107);
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST(Keys, RaisedCounterNeverGoesDownAndCommitsAtOnce) {
    test::TestDb t;
    test::MessageRecorder messages;
    const QString g = QStringLiteral("GOGAEK");
    t.conn().execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 40 WHERE TABLE_NAME = ?"), {g});
    for (const auto& [atLeast, expected] : {std::pair{50, 50}, {30, 50}, {50, 50}, {0, 50}}) {
        raiseCounter(t.conn(), g, atLeast);
        EXPECT_EQ(counterValue(*t.secondConnection(), g), expected) << atLeast;
    }
    EXPECT_EQ(New_Table_Key(t.conn(), g), 51);
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST(Keys, WaitsForACounterRowHeldByAnotherConnection) {
    for (bool otherCommits : {true, false}) {
        SCOPED_TRACE(otherCommits ? "other commits" : "other rolls back");
        test::TestDb t;
        test::MessageRecorder messages;
        auto other = t.secondConnection();
        const int start = counterValue(t.conn(), QStringLiteral("GOGAEK"));
        auto held = other->begin();
        other->execute(
            QStringLiteral(
                "UPDATE MAX_TABLE_DB SET MAX_COUNT = MAX_COUNT + 1 WHERE TABLE_NAME = ?"),
            {QStringLiteral("GOGAEK")}, held.get());
        // Started before the other PC's release is: the key waits at least
        // as long as that PC holds the counter.
        QElapsedTimer timer;
        timer.start();
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            if (otherCommits)
                held->commit();
            else
                held->rollback();
        });
        int key = 0;
        EXPECT_NO_THROW(key = New_Table_Key(t.conn(), QStringLiteral("GOGAEK")));
        const qint64 waited = timer.elapsed();
        release.join();
        EXPECT_GE(waited, 1000);  // it waited for the other transaction instead of failing
        EXPECT_EQ(key, start + (otherCommits ? 2 : 1));
        EXPECT_EQ(counterValue(t.conn(), QStringLiteral("GOGAEK")), key);
        EXPECT_TRUE(messages.messages.isEmpty());
    }
}

TEST(Keys, NextKeyIsCounterPlusOneAndCommittedAtOnce) {
    test::TestDb t;
    t.conn().execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 500 WHERE TABLE_NAME = ?"),
                     {QStringLiteral("GOGAEK")});
    db::Dataset& go = *t.dm().dataset(QStringLiteral("Go_Query1"));
    go.open();
    go.insert();
    EXPECT_EQ(go.integer(QStringLiteral("GOGAEKCOUNT")), 501);
    // Another PC sees the counter moved before the row is posted; a cancelled row loses its key.
    auto other = t.secondConnection();
    EXPECT_EQ(counterValue(*other, QStringLiteral("GOGAEK")), 501);
    go.cancel();
    go.insert();
    EXPECT_EQ(go.integer(QStringLiteral("GOGAEKCOUNT")), 502);
    go.cancel();
}

TEST(Keys, BrokenCounterEndsTheProgram) {
    struct Case {
        const char* what;
        const char* sql;
    };
    const Case cases[] = {
        {"missing", "DELETE FROM MAX_TABLE_DB WHERE TABLE_NAME = ?"},
        {"zero", "UPDATE MAX_TABLE_DB SET MAX_COUNT = 0 WHERE TABLE_NAME = ?"},
        {"null", "UPDATE MAX_TABLE_DB SET MAX_COUNT = NULL WHERE TABLE_NAME = ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestDb t;
        test::MessageRecorder messages;
        QString ended;
        setBrokenCounterHandler([&](const QString& counter) { ended = counter; });
        t.conn().execute(QString::fromLatin1(c.sql), {QStringLiteral("PANMAETOP")});
        EXPECT_THROW(New_Table_Key(t.conn(), QStringLiteral("PANMAETOP")), BrokenCounterError);
        EXPECT_EQ(ended, QStringLiteral("PANMAETOP"));
        ASSERT_EQ(messages.messages.size(), 1);
        EXPECT_TRUE(messages.messages[0].startsWith(
            QStringLiteral("[자료(Data)오류] 자료파일에 문제가 있습니다.")));
        // The counter was not created or moved by the failed call.
        EXPECT_EQ(
            t.conn()
                .scalar(QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = ?"),
                        {QStringLiteral("PANMAETOP")})
                .toInt(),
            0);
        setBrokenCounterHandler({});
    }
}

TEST(Keys, InsertWithoutAKeyIsAbandonedNotPostedWithZero) {
    test::MessageRecorder messages;
    {
        test::TestDb t;
        int failures = 0;
        setKeyFailureHandler([&](const QString&) { ++failures; });
        db::Dataset& go = *t.dm().dataset(QStringLiteral("Go_Query1"));
        go.open();
        const int rows = go.rowCount();
        // The server goes away: no key can be had.
        t.conn().detach();
        EXPECT_THROW(go.insert(), KeyAllocationError);
        EXPECT_EQ(go.state(), db::Dataset::State::Browse);
        EXPECT_EQ(go.rowCount(), rows);
        EXPECT_EQ(failures, 1);
        ASSERT_EQ(messages.messages.size(), 1);
        EXPECT_EQ(messages.messages[0],
                  QStringLiteral("자료(Data)서버 연결를 다시한번 확인하시기바랍니다."));
        setKeyFailureHandler({});
    }
    // A broken counter abandons the insert too, and nothing with key 0 appears.
    test::TestDb t2;
    setBrokenCounterHandler([](const QString&) {});
    t2.conn().execute(QStringLiteral("DELETE FROM MAX_TABLE_DB WHERE TABLE_NAME = ?"),
                      {QStringLiteral("PANMAE")});
    db::Dataset& lines = *t2.dm().dataset(QStringLiteral("SaeBu_Save_Query1"));
    lines.open();
    EXPECT_THROW(lines.append(), BrokenCounterError);
    EXPECT_FALSE(lines.editing());
    EXPECT_EQ(t2.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE")).toInt(), 0);
    setBrokenCounterHandler({});
}

TEST(Keys, ServerNowIsTheServersClockAtEachCall) {
    test::TestDb t;
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    const QDateTime first = Server_Now(t.conn());
    EXPECT_GE(first, before);  // the embedded engine shares this PC's clock
    EXPECT_LE(first, QDateTime::currentDateTime().addSecs(5));
    // Not frozen at the start of a long-lived transaction: each call reads the clock anew.
    QThread::msleep(1100);
    EXPECT_GE(first.msecsTo(Server_Now(t.conn())), 1000);
}
