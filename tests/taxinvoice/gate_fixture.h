#pragma once
// A gate of the tests' own that holds another PC's transaction open between
// its read and its write: a trigger the test gives, which, the first time the
// armed kind of write passes it (EXECUTE PROCEDURE TEST_GATE_PASS(kind)),
// tells the parent in a transaction of its own and then waits inside the
// statement until the parent opens the gate.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/db/fbconnection.h"
#include "support/childpc.h"
#include "support/lockwait.h"

namespace vimbo::test::gate {

// The gate's table and procedure, then the test's triggers, made on c.
inline void install(db::Connection& c, const QStringList& triggers) {
    c.executeDdl(
        QStringLiteral("CREATE TABLE TEST_GATE (ID INTEGER NOT NULL PRIMARY KEY, ARMED INTEGER, "
                       "ARRIVED INTEGER, OPENED INTEGER)"));
    c.executeDdl(
        QStringLiteral("CREATE PROCEDURE TEST_GATE_PASS (KIND INTEGER) AS\n"
                       "BEGIN\n"
                       "  IF (NOT EXISTS (SELECT 1 FROM TEST_GATE WHERE ID = 1 AND ARMED = :KIND "
                       "AND ARRIVED = 0)) THEN EXIT;\n"
                       "  IN AUTONOMOUS TRANSACTION DO UPDATE TEST_GATE SET ARRIVED = 1 WHERE ID = "
                       "1;\n"
                       "  WHILE (NOT EXISTS (SELECT 1 FROM TEST_GATE WHERE ID = 1 AND OPENED = 1)) "
                       "DO\n"
                       "  BEGIN\n"
                       "  END\n"
                       "END"));
    for (const QString& t : triggers) c.executeDdl(t);
    c.execute(
        QStringLiteral("INSERT INTO TEST_GATE (ID, ARMED, ARRIVED, OPENED) VALUES (1, 0, 0, 0)"));
    c.clearStatementCache();
}

inline int value(db::Connection& c, const char* column) {
    db::TxOptions o;
    o.readOnly = true;
    auto tr = c.begin(o);
    const int v =
        c.scalar(QStringLiteral("SELECT %1 FROM TEST_GATE WHERE ID = 1").arg(column), {}, tr.get())
            .toInt();
    tr->commit();
    return v;
}

inline void arm(db::Connection& c, int kind) {
    c.execute(QStringLiteral("UPDATE TEST_GATE SET ARMED = ?, ARRIVED = 0, OPENED = 0"), {kind});
}

// Whether the other PC's write reached the gate before it ended; the bound
// stands for a hang only.
inline bool reached(db::Connection& c, const QProcess& other) {
    QElapsedTimer bound;
    bound.start();
    while (value(c, "ARRIVED") == 0 && other.state() == QProcess::Running &&
           bound.elapsed() < 60000)
        QThread::msleep(10);
    return value(c, "ARRIVED") == 1;
}

inline void open(db::Connection& c) {
    c.execute(QStringLiteral("UPDATE TEST_GATE SET OPENED = 1"));
}

// The other PC's part (childTest, given values) held at the gate armed for
// kind, and this PC's part (here) run meanwhile on a connection of its own:
// once that connection runs a statement containing waitsAt (it waits for
// what the other holds), the gate opens and both end. What here returned.
inline QString whileHeld(test::ParentPc& parent, int kind, const QString& childTest,
                         const char* prefix, const QList<QPair<const char*, QString>>& values,
                         const QString& waitsAt,
                         const std::function<QString(db::Connection&)>& here) {
    db::Connection& c = parent.conn();
    arm(c, kind);
    std::vector<std::unique_ptr<QProcess>> others;
    others.push_back(
        test::startChildPc(childTest, prefix, parent.database(), parent.password(), values));
    if (!others.back()) {
        ADD_FAILURE() << "the other PC did not start";
        return {};
    }
    const bool arrived = reached(c, *others.back());
    EXPECT_TRUE(arrived);
    db::Connection mine(QStringLiteral("mine"), 1);
    mine.attach(test::serverOptions(parent.database(), parent.password()));
    const qint64 attachment = test::attachmentOf(mine);
    QString did;
    std::thread run([&] { did = here(mine); });
    db::Connection watcher(QStringLiteral("watcher"), 1);
    watcher.attach(test::serverOptions(parent.database(), parent.password()));
    if (arrived) {
        EXPECT_TRUE(test::waitUntilRunning(watcher, attachment, waitsAt));
    }
    open(c);
    test::expectChildPcsSucceed(others);
    run.join();
    c.clearStatementCache();
    return did;
}

}  // namespace vimbo::test::gate
