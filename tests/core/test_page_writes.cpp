// A row updated again and again, as a key counter or a slip's header is by
// every line save, costs its own page, the header page and the transaction
// page per commit: no second write of its page by a background clean-up and no
// rewrite of its table's pointer page on each update. Counted with forced
// writes on, as the program makes its databases.
#include <gtest/gtest.h>

#include <QThread>

#include "support/testdb.h"

using namespace vimbo;

namespace {

// The database's page writes so far, in a fresh snapshot.
qint64 pageWrites(db::Connection& conn) {
    db::TxOptions o;
    o.readOnly = true;
    auto tr = conn.begin(o);
    const qint64 n = conn.scalar(QStringLiteral("SELECT IO.MON$PAGE_WRITES FROM MON$DATABASE D "
                                                "JOIN MON$IO_STATS IO ON "
                                                "IO.MON$STAT_ID = D.MON$STAT_ID"),
                                 {}, tr.get())
                         .toLongLong();
    tr->commit();
    return n;
}

}  // namespace

TEST(PageWrites, ARowUpdatedAgainAndAgainCostsThreeWritesPerCommit) {
    test::TestDb t;
    db::Connection& conn = t.conn();
    const QString update = QStringLiteral(
        "UPDATE MAX_TABLE_DB SET MAX_COUNT = MAX_COUNT + 1 WHERE TABLE_NAME = 'PANMAE'");
    const QString read =
        QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'PANMAE'");
    conn.execute(update);
    const int first = conn.scalar(read).toInt();
    constexpr int kUpdates = 20;
    const qint64 before = pageWrites(conn);
    for (int i = 0; i < kUpdates; ++i) {
        conn.execute(update);
        // The next save reads the row; between saves the user types.
        EXPECT_EQ(conn.scalar(read).toInt(), first + i + 1);
        QThread::msleep(30);
    }
    // Less the count's own read.
    const double perUpdate = double(pageWrites(conn) - before - 1) / kUpdates;
    // The header page as the transaction starts, the row's page and the
    // transaction page as it commits.
    EXPECT_LE(perUpdate, 3.2);
    EXPECT_GE(perUpdate, 2.8);
}
