// The engine tells what it changed only after the commit, and the data
// module rereads what it shows.
#include <gtest/gtest.h>

#include "core/changes.h"
#include "core/money/balance.h"
#include "core/db/dberror.h"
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

// Many writes of one transaction tell once per key and kind, a change of every
// row covers the single keys, customers come before slips and slips before
// products, and a rolled-back try of a retried transaction tells nothing.
TEST(ChangeNotifier, OneCommitTellsEachChangeOnce) {
    test::TestDb t;
    db::Connection& conn = t.conn();
    QStringList heard;
    QObject receiver;
    auto listen = [&](auto signal, const char* kind) {
        QObject::connect(&changes(), signal, &receiver, [&heard, kind](int key) {
            heard << QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(key);
        });
    };
    listen(&ChangeNotifier::customerChanged, "customer");
    listen(&ChangeNotifier::slipsChanged, "slips");
    listen(&ChangeNotifier::productChanged, "product");

    int tries = 0;
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        for (int i = 0; i < 1000; ++i) announceAfterCommit(tr, Change::Product, 7 + i % 2);
        announceAfterCommit(tr, Change::Slips, 3);
        announceAfterCommit(tr, Change::Slips, -1);
        announceAfterCommit(tr, Change::Slips, 4);
        announceAfterCommit(tr, Change::Customer, 3);
        if (++tries == 1) {
            announceAfterCommit(tr, Change::Customer, 99);
            throw db::UpdateConflictError(-913, 335544336, QStringLiteral("conflict"));
        }
    });
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(heard, (QStringList{"customer 3", "slips -1", "product 7", "product 8"}));

    // The next transaction starts afresh.
    heard.clear();
    db::runInTransaction(conn, [&](db::Transaction& tr) { announceAfterCommit(tr, Change::Product, 7); });
    EXPECT_EQ(heard, QStringList{"product 7"});
}
