// The engine tells what it changed only after the commit, and the data
// module rereads what it shows.
#include <gtest/gtest.h>

#include "core/changes.h"
#include "core/money/balance.h"
#include "core/db/txrunner.h"
#include "support/testdb.h"

using namespace vimbo;

TEST(ChangeNotifier, ARoutineInTheCallersTransactionIsHeardOnlyAfterItsCommit) {
    test::TestDb t;
    db::Connection& conn = t.conn();
    conn.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, TOTALMISUPAY) VALUES (5, 'a', 70)");
    QList<int> heard;
    QObject receiver;
    QObject::connect(&changes(), &ChangeNotifier::customerChanged, &receiver,
                     [&](int key) { heard << key; });
    db::Dataset& go = *t.dm().dataset(QStringLiteral("Go_Query1"));
    go.open();
    ASSERT_TRUE(go.locate(QStringLiteral("GOGAEKCOUNT"), 5));
    EXPECT_DOUBLE_EQ(go.number(QStringLiteral("TOTALMISUPAY")), 70);

    // Rolled back: nothing is told and the shown row keeps its value.
    {
        auto tr = conn.begin();
        money::recomputeCustomerBalance(conn, *tr, 5);
        tr->rollback();
    }
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_DOUBLE_EQ(go.number(QStringLiteral("TOTALMISUPAY")), 70);

    // Committed by the caller, with other work: told once, after the commit,
    // and the data module's row shows the new balance.
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        money::recomputeCustomerBalance(conn, tr, 5);
        conn.execute("UPDATE GOGAEK SET GITA1 = 'x' WHERE GOGAEKCOUNT = 5", {}, &tr);
        EXPECT_TRUE(heard.isEmpty());
    });
    EXPECT_EQ(heard, QList<int>{5});
    EXPECT_DOUBLE_EQ(go.number(QStringLiteral("TOTALMISUPAY")), 0);
    EXPECT_EQ(go.value(QStringLiteral("GITA1")).toString(), QStringLiteral("x"));

    // The own-transaction form tells too.
    money::recomputeCustomerBalance(conn, 5);
    EXPECT_EQ(heard, (QList<int>{5, 5}));
}
