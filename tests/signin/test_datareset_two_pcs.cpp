// The reset of everything on a shared database runs alone: while another PC
// is signed in it is refused, naming that PC, and nothing goes; a PC that
// signs in while it runs waits at its sign-in until the reset has ended, and
// then finds the database as the reset left it. Two processes on a private
// server; the reset is held open by a row of the places the slips left,
// which another transaction of the resetting PC holds.
#include <gtest/gtest.h>

#include <QProcess>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "core/db/fbconnection.h"
#include "core/upgrade/schemaupgrade.h"
#include "signin/datareset.h"
#include "support/childpc.h"
#include "support/lockwait.h"

using namespace vimbo;
using namespace vimbo::signin;

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

int count(db::Connection& c, const char* sql) { return c.scalar(QString::fromLatin1(sql)).toInt(); }

}  // namespace

// Another PC signed in and working: attached until the parent's word.
TEST(DataResetChild, StaysSignedIn) {
    test::ChildPc child("VIMBO_RESET_PC");
    if (!child.started()) GTEST_SKIP() << "started only by DataResetOnTwoPcs";
    say("SIGNED IN");
    for (std::string line; std::getline(std::cin, line);)
        if (line == "end") break;
}

// A PC signing in: the sign-in's first step, which takes the upgrade lock.
// It tells when it waits, and what it finds once it may go on.
TEST(DataResetChild, SignsIn) {
    test::ChildPc child("VIMBO_RESET_SIGNIN");
    if (!child.started()) GTEST_SKIP() << "started only by DataResetOnTwoPcs";
    db::Connection& c = child.conn();
    bool waited = false;
    const upgrade::UpgradeResult r =
        upgrade::runSignInRepairStepA(c, [&](const upgrade::ProgressEvent& e) {
            if (e.kind != upgrade::ProgressEvent::Kind::LockWait || waited) return;
            waited = true;
            say("WAITING");
        });
    ASSERT_EQ(r, upgrade::UpgradeResult::Continue);
    const bool reset = count(c, "SELECT COUNT(*) FROM PANMAETOP") == 0 &&
                       count(c, "SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKCOUNT <> 0") == 0;
    say(reset ? "SIGNED IN AFTER THE RESET" : "SIGNED IN BEFORE THE RESET ENDED");
}

TEST(DataResetOnTwoPcs, EverythingRunsAloneAndASignInWaitsForIt) {
    test::ParentPc server(QStringLiteral("RESET.FDB"));
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    db::Connection& c = server.conn();
    // A database that has had its first sign-in: no schema change is due.
    upgrade::setUnfinishedSlipCleanup([](db::Connection&) {});
    ASSERT_EQ(upgrade::runSignInUpgrade(c), upgrade::UpgradeResult::Continue);
    for (int k = 1; k <= 3; ++k) {
        c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, ?)"),
                  {k, QStringLiteral("상사%1").arg(k)});
        c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                 "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE) VALUES (?, ?, 5, "
                                 "'판 매', '2024-05-10')"),
                  {10 * k, k});
    }
    c.execute(
        QStringLiteral("INSERT INTO TOP_WALK_LEFT (GOGAEKCOUNT, PANMAEDATE, "
                       "PANMAE_TOP_COUNT) VALUES (1, '2024-05-01', 5)"));
    const int slips = count(c, "SELECT COUNT(*) FROM PANMAETOP");

    {
        // Another PC signed in: refused before anything, naming it.
        auto pc = test::startChildPc(QStringLiteral("DataResetChild.StaysSignedIn"),
                                     "VIMBO_RESET_PC", server.database(), server.password());
        ASSERT_TRUE(pc);
        ASSERT_TRUE(test::waitForOutput(*pc, "SIGNED IN"));
        const QStringList others = upgrade::otherAttachments(c);
        ASSERT_EQ(others.size(), 1);
        try {
            resetData(c, ResetItem::Everything, QDate(), false);
            ADD_FAILURE() << "reset beside another PC";
        } catch (const OthersSignedIn& e) {
            EXPECT_EQ(e.others, others);
            EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("[ 자료 초기화 불가 ]")));
            EXPECT_TRUE(e.userMessage().contains(others.front())) << e.userMessage().toStdString();
        }
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM PANMAETOP"), slips);
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKCOUNT <> 0"), 3);
        // The other resets are not held back.
        resetData(c, ResetItem::CashBook, QDate(2024, 5, 31), false);
        pc->write("end\n");
        ASSERT_TRUE(pc->waitForFinished(60000));
        EXPECT_EQ(pc->exitCode(), 0) << pc->readAll().toStdString();
        test::waitForServerToDrop(c, pc->processId());
    }

    // Alone: the reset runs on a thread of its own here, held open at its
    // last statement by this PC's other transaction (this program's own
    // attachments are not other PCs).
    db::Connection other(QStringLiteral("other"));
    other.attach(test::serverOptions(server.database(), server.password()));
    db::Connection watcher(QStringLiteral("watcher"));
    watcher.attach(test::serverOptions(server.database(), server.password()));
    auto held = other.begin();
    other.execute(QStringLiteral("UPDATE TOP_WALK_LEFT SET PANMAEDATE = '2024-05-02'"), {},
                  held.get());
    const qint64 resetting = test::attachmentOf(c);
    std::string failed;
    std::thread reset([&] {
        try {
            resetData(c, ResetItem::Everything, QDate(), false);
        } catch (const std::exception& e) {
            failed = e.what();
        }
    });
    // Past its look at the other PCs, the reset waits for the held row: a PC
    // signs in now, and waits for the reset.
    EXPECT_TRUE(test::waitUntilRunning(watcher, resetting, QStringLiteral("TOP_WALK_LEFT")));
    auto pc = test::startChildPc(QStringLiteral("DataResetChild.SignsIn"), "VIMBO_RESET_SIGNIN",
                                 server.database(), server.password());
    EXPECT_TRUE(pc && test::waitForOutput(*pc, "WAITING", "SIGNED IN"));
    held->rollback();
    held.reset();
    reset.join();
    EXPECT_EQ(failed, "");
    ASSERT_TRUE(pc);
    EXPECT_TRUE(test::waitForOutput(*pc, "SIGNED IN AFTER THE RESET", "BEFORE"));
    ASSERT_TRUE(pc->waitForFinished(60000));
    EXPECT_EQ(pc->exitCode(), 0);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM PANMAETOP"), 0);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM TOP_WALK_LEFT"), 0);
}
