// Two PCs record collections for one customer at the same moment: two
// processes against one Firebird server close collection dialogs in step,
// dated back and forth, so that each walk rewrites the other PC's slips.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "core/appenv.h"
#include "core/dm1.h"
#include "core/schema/freshdb.h"
#include "core/db/keys.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "ledgers/collection.h"
#include "support/childpc.h"
#include "support/fbserver.h"
#include "support/testdb.h"
#include "support/timing.h"

using namespace vimbo;

namespace {

constexpr int kPerPc = 10;
// A save takes milliseconds (checked on a quiet machine, VIMBO_TIMING_CHECKS);
// one that deadlocks on the other PC's slips waits for the engine's lock
// time-out, ten seconds, and meets the other again when both run again: past
// test::kDeadlockLimitMs on any machine.
constexpr qint64 kSaveLimitMs = 5000;
constexpr int kChildrenLimitMs = 300000;
constexpr int kCustomer = 1;

// The amount PC pc collects in its n-th collection.
double amount(int pc, int n) { return 1000.0 * (n + 1) + pc; }

}  // namespace

// One PC: the customer window's F5 writes the header, the dialog's close saves
// the collection and walks the balance.
TEST(CollectionChild, CollectInARow) {
    test::ChildPc child("VIMBO_COLLECT_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by CollectionConcurrency";
    db::Connection& c = child.conn();
    const int pc = child.value("PC").toInt();
    session().userName = QStringLiteral("PC%1").arg(pc);
    // The two PCs close each collection together: each marks its header
    // ready and waits for the other's.
    const QDir step(child.value("STEPS"));
    auto mark = [&](int who, int n) { return step.filePath(QStringLiteral("%1-%2").arg(who).arg(n)); };
    qint64 slowest = 0;
    for (int n = 0; n < kPerPc; ++n) {
        const int key = New_Table_Key(c, QStringLiteral("PANMAETOP"));
        c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                 "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE) VALUES "
                                 "(?, ?, 3, '수 금', '전표작성중..', ?)"),
                  {key, kCustomer, QDate(2024, 5, 1 + n % 5)});
        QFile(mark(pc, n)).open(QIODevice::WriteOnly);
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(mark(1 - pc, n))) {
            ASSERT_LT(waited.elapsed(), 120000) << "the other PC stopped before " << n;
            QThread::msleep(1);
        }
        ledgers::collection::CloseInput in;
        in.headerKey = key;
        in.amounts.c = {amount(pc, n), 0, 0, 0};
        in.account = QStringLiteral("*금고(현금)");
        QElapsedTimer took;
        took.start();
        try {
            ASSERT_EQ(ledgers::collection::close(c, in).outcome,
                      ledgers::collection::Outcome::Saved);
        } catch (const std::exception& e) {
            FAIL() << "collection " << n << ": " << e.what();
        }
        const qint64 ms = took.elapsed();
        slowest = std::max(slowest, ms);
        EXPECT_LT(ms, test::kDeadlockLimitMs) << "collection " << n;
        if (test::timingChecks()) {
            EXPECT_LT(ms, kSaveLimitMs) << "collection " << n;
        }
    }
    std::printf("PC %d: the slowest collection took %lld ms\n", pc,
                static_cast<long long>(slowest));
    EXPECT_TRUE(child.messages.messages.isEmpty())
        << child.messages.messages.join('\n').toStdString();
}

TEST(CollectionConcurrency, TwoPcsLeaveTheBalancesOfAFreshWalk) {
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString database = server.address("COLLECT.FDB");
    db::Connection c(QStringLiteral("parent"), 1);
    c.create(test::serverOptions(database, server.password()), 8192);
    ensureSchema(c);
    ensureDefaultRows(c);
    c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, '가나')"),
              {kCustomer});
    c.execute(QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 100 WHERE TABLE_NAME = 'PANMAETOP'"));

    QTemporaryDir steps;
    std::vector<std::unique_ptr<QProcess>> pcs;
    for (int pc = 0; pc < 2; ++pc) {
        auto p = test::startChildPc(QStringLiteral("CollectionChild.CollectInARow"),
                                    "VIMBO_COLLECT_CHILD", database, server.password(),
                                    {{"PC", QString::number(pc)}, {"STEPS", steps.path()}});
        ASSERT_TRUE(p);
        pcs.push_back(std::move(p));
    }
    test::expectChildPcsSucceed(pcs, kChildrenLimitMs);

    // Every slip carries what a walk from the first slip gives now.
    const db::QueryResult slips = c.select(QStringLiteral(
        "SELECT PANMAE_TOP_COUNT, MISUPAY, TOPGITAN3, T28N1 FROM PANMAETOP WHERE GOGAEKCOUNT = 1 "
        "ORDER BY PANMAEDATE, PANMAE_TOP_COUNT"));
    ASSERT_EQ(slips.rows.size(), size_t(2 * kPerPc));
    double b = 0, sum = 0;
    for (const db::Row& r : slips.rows) {
        EXPECT_EQ(r[2].toDouble(), b) << r[0].toInt();
        b += r[1].toDouble();
        EXPECT_EQ(r[3].toDouble(), b) << r[0].toInt();
    }
    for (int pc = 0; pc < 2; ++pc)
        for (int n = 0; n < kPerPc; ++n) sum += amount(pc, n);
    EXPECT_EQ(b, -sum);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 1"))
                  .toDouble(),
              -sum);
    c.detach();
}
