// The program's writer of what is due: on a thread and attachment of its
// own it brings every stored receivable up to the slips, a customer with
// thousands of slips due in pieces, and stands aside while the whole
// database changes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <vector>

#include "core/money/balance.h"
#include "core/money/duewriter.h"
#include "core/money/shownfigures.h"
#include "support/balancerecount.h"
#include "support/widgetdrive.h"
#include "test_money_rows.h"

using namespace vimbo;
using namespace vimbo::money;

namespace {

// This database's attachments, counted in a fresh transaction.
int attachments(db::Connection& c) {
    db::TxOptions o;
    o.readOnly = true;
    auto tr = c.begin(o);
    const int n = c.scalar(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE "
                                          "COALESCE(MON$SYSTEM_FLAG, 0) = 0"),
                           {}, tr.get())
                      .toInt();
    tr->commit();
    return n;
}

// Runs the event loop until done() or a minute passed; false then.
template <class F>
bool waitFor(F done) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 60000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// n customers from first on, each with slips written by plain SQL after
// their last walk: due.
void dueCustomers(test::MoneyRows& db, int first, int n, int slipsEach) {
    db.beginBatch();
    for (int c = first; c < first + n; ++c) {
        db.customer(c, QStringLiteral("상회%1").arg(c));
        for (int i = 0; i < slipsEach; ++i)
            db.slip(c * 10000 + i, c, i % 4 == 3 ? 3 : 5,
                    i % 4 == 3 ? QStringLiteral("수 금") : QStringLiteral("판 매"),
                    QDate(2020, 1, 1).addDays(i), {{"MISUPAY", i % 4 == 3 ? -300.0 : 100.0 + i}});
    }
    db.commitBatch();
}

}  // namespace

// A backlog left by plain SQL: the writer writes every walk on its own
// attachment while the clerk's connection only reads, tells the backlog
// as it shrinks down to none, and leaves nothing open once stopped.
TEST(DueWriter, WritesABacklogOnItsOwnAttachmentAndTellsItUntilNone) {
    test::ensureApp("test_due_writer");
    test::TestDb t;
    test::MoneyRows db(t);
    dueCustomers(db, 1, 30, 6);
    ASSERT_EQ(customersDue(db.conn()).size(), 30u);
    ASSERT_EQ(attachments(db.conn()), 1);

    DueWriter::start(db.conn().options());
    std::vector<int> told;
    QObject::connect(DueWriter::running(), &DueWriter::backlog,
                     [&told](int customers) { told.push_back(customers); });
    ASSERT_TRUE(waitFor([&] { return customersDue(db.conn()).empty(); }));
    EXPECT_EQ(attachments(db.conn()), 2);
    ASSERT_TRUE(waitFor([&] { return !told.empty() && told.back() == 0; }));
    EXPECT_GT(told.front(), 0);
    // More comes due while nothing is: told again, down to none.
    told.clear();
    dueCustomers(db, 40, 5, 3);
    ASSERT_TRUE(waitFor([&] { return told.size() > 1 && told.back() == 0; }));
    EXPECT_GT(told.front(), 0);
    EXPECT_TRUE(customersDue(db.conn()).empty());
    for (int c : {1, 15, 30, 40, 44}) {
        SCOPED_TRACE(c);
        test::expectRecount(db.conn(), c, false);
    }
    DueWriter::stop();
    EXPECT_EQ(DueWriter::running(), nullptr);
    EXPECT_EQ(attachments(db.conn()), 1);
}

// While a pause stands the writer holds no attachment, so a change of the
// whole database runs alone; afterwards it writes what came due meanwhile.
// A customer another PC holds is passed and written once it is free.
TEST(DueWriter, PassesHeldCustomersAndStandsAsideDuringAPause) {
    test::ensureApp("test_due_writer");
    test::TestDb t;
    test::MoneyRows db(t);
    dueCustomers(db, 1, 3, 4);
    std::unique_ptr<db::Connection> other = t.secondConnection();
    auto held = other->begin();
    other->select(QStringLiteral("SELECT GOGAEKCOUNT FROM GOGAEK WHERE GOGAEKCOUNT = 2 WITH LOCK"),
                  {}, held.get());

    DueWriter::start(db.conn().options());
    ASSERT_TRUE(waitFor([&] { return customersDue(db.conn()) == std::vector<int>{2}; }));
    {
        DueWriterPause pause;
        EXPECT_EQ(attachments(db.conn()), 2);  // the clerk's and the other PC's
        dueCustomers(db, 10, 2, 3);
        held->rollback();
        EXPECT_EQ(attachments(db.conn()), 2);
    }
    ASSERT_TRUE(waitFor([&] { return customersDue(db.conn()).empty(); }));
    for (int c : {1, 2, 3, 10, 11}) {
        SCOPED_TRACE(c);
        test::expectRecount(db.conn(), c, false);
    }
    DueWriter::stop();
}

// A customer due from the first of a thousand slips is written in pieces of
// at most kDuePieceSlips slips, each a transaction of its own; between them
// every figure shown is the whole walk's, and the last piece leaves the
// whole walk stored. So for a customer whose walk starts part way.
TEST(DueWriter, AWalkOfThousandsOfSlipsIsWrittenInPieces) {
    test::TestDb t;
    test::MoneyRows db(t);
    const int slips = 2 * kDuePieceSlips + 150;
    dueCustomers(db, 1, 1, slips);
    auto walkedSlips = [&] {
        return db.conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = 1 AND "
                                   "TOP_WALK_DUE IS NULL"))
            .toInt();
    };
    auto shownAfterNewest = [&] {
        return shownSlipFigure(db.conn(), 10000 + slips - 1, SlipFigure::After).toDouble();
    };
    const double whole = shownReceivable(db.conn(), 1);
    ASSERT_EQ(shownAfterNewest(), whole);
    for (const int from : {0, kDuePieceSlips / 2}) {
        SCOPED_TRACE(from);
        if (from > 0) {
            // A change part way: the walk goes on from the slip before it.
            db.conn().execute(QStringLiteral("UPDATE PANMAETOP SET MISUPAY = MISUPAY + 7 WHERE "
                                             "PANMAE_TOP_COUNT = ?"),
                              {10000 + from});
            ASSERT_EQ(shownReceivable(db.conn(), 1), whole + 7);
        }
        const double expected = whole + (from > 0 ? 7 : 0);
        int pieces = 0;
        for (;;) {
            const int before = walkedSlips();
            const DueWrite w = writeDuePiece(db.conn(), 1, kDuePieceSlips);
            ASSERT_NE(w, DueWrite::Held);
            EXPECT_LE(walkedSlips() - before, kDuePieceSlips);
            EXPECT_EQ(shownReceivable(db.conn(), 1), expected);
            EXPECT_EQ(shownAfterNewest(), expected);
            if (w != DueWrite::Piece) break;
            ++pieces;
            ASSERT_LT(pieces, 10);
        }
        EXPECT_EQ(pieces, from == 0 ? 2 : 1);
        EXPECT_FALSE(balanceDue(db.conn(), 1));
        test::expectRecount(db.conn(), 1, false);
    }
}
