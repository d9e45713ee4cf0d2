// Two PCs close purchase slips of one supplier at the same time: two
// processes against one Firebird server each close 25 slips through the
// shared slip close, dated back and forth so that each walk of the payable
// rewrites the other PC's slips.
#include <gtest/gtest.h>

#include <QDate>
#include <QProcess>

#include "core/dm1.h"
#include "core/schema/freshdb.h"
#include "core/db/keys.h"
#include "core/money/saletotals.h"
#include "core/session.h"
#include "sales/slipclose.h"
#include "support/childpc.h"
#include "support/fbserver.h"
#include "support/testdb.h"

using namespace vimbo;

namespace {

// Used on both sides: the child closes this many slips, and the parent expects twice as many
// headers, 50.
constexpr int kPerPc = 25;
constexpr int kSupplier = 1;

// The PC number keeps the two series apart: PC 0 closes 1,000 up to 25,000 and PC 1 closes 1,001
// up to 25,001. Together they come to 650,025, and whole numbers of this size add up exactly in a
// double, so the parent can compare with EXPECT_EQ.
double amount(int pc, int n) { return 1000.0 * (n + 1) + pc; }

}  // namespace

// One PC: a header and its line as the editor leaves them, then the close.
TEST(PurchaseCloseChild, CloseInARow) {
    // The parent starts this same test by name in another process with the variable set. Without
    // it the test skips itself.
    test::ChildPc child("VIMBO_PURCHASE_CLOSE_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by PurchaseCloseConcurrency";
    db::Connection& c = child.conn();
    const int pc = child.value("PC").toInt();
    session().userName = QStringLiteral("PC%1").arg(pc);
    session().workingDate = QStringLiteral("2024-05-20");
    for (int n = 0; n < kPerPc; ++n) {
        const int key = New_Table_Key(c, QStringLiteral("PANMAETOP"));
        // The dates jump about within 1 to 15 May: PC 0 starts with days 1, 8, 15 and 7, PC 1 with
        // 4, 11, 3 and 10. A slip dated before slips already closed changes the balance brought
        // forward into all of those.
        c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                 "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, TOPGITAS3) "
                                 "VALUES (?, ?, 6, '구 매', '전표작성중..', ?, '면세')"),
                  {key, kSupplier, QDate(2024, 5, 1 + (n * 7 + pc * 3) % 15)});
        c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                                 "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY, SAEBU_GIBUN_NAME, "
                                 "SAE_GUBUN) VALUES (?, ?, 1, '자재', 1, ?, ?, '매입', 6)"),
                  {New_Table_Key(c, QStringLiteral("PANMAE")), key, amount(pc, n), amount(pc, n)});
        sales::SlipClose close;
        close.family = sales::SlipFamily::Purchase;
        close.headerKey = key;
        close.customerKey = kSupplier;
        try {
            const sales::SlipCloseResult r = sales::closeSaleSlip(c, close);
            ASSERT_FALSE(r.slipGone);
            ASSERT_FALSE(r.deleted);
        } catch (const std::exception& e) {
            // Ends the child's run at the first exception and names the slip, which the parent's
            // check of the children then reports as a failure.
            FAIL() << "slip " << n << ": " << e.what();
        }
    }
    EXPECT_TRUE(child.messages.messages.isEmpty())
        << child.messages.messages.join('\n').toStdString();
}

TEST(PurchaseCloseConcurrency, TwoPcsLeaveThePayablesOfAFreshWalk) {
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString database = server.address("PCLOSE.FDB");
    db::Connection c(QStringLiteral("parent"), 1);
    c.create(test::serverOptions(database, server.password()), 8192);
    ensureSchema(c);
    ensureDefaultRows(c);
    c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, '공급상사')"),
              {kSupplier});

    // Both processes are started before the parent waits for either, otherwise their closes would
    // not overlap.
    std::vector<std::unique_ptr<QProcess>> pcs;
    for (int pc = 0; pc < 2; ++pc) {
        auto p = test::startChildPc(QStringLiteral("PurchaseCloseChild.CloseInARow"),
                                    "VIMBO_PURCHASE_CLOSE_CHILD", database, server.password(),
                                    {{"PC", QString::number(pc)}});
        ASSERT_TRUE(p);
        pcs.push_back(std::move(p));
    }
    test::expectChildPcsSucceed(pcs);

    // Every slip carries what a walk from the first slip gives now.
    const db::QueryResult slips = c.select(QStringLiteral(
        "SELECT PANMAE_TOP_COUNT, MISUPAY, TOPGITAN3, T28N1, PANMAEPAY FROM PANMAETOP "
        "WHERE GOGAEKCOUNT = 1 ORDER BY PANMAEDATE, PANMAE_TOP_COUNT"));
    ASSERT_EQ(slips.rows.size(), size_t(2 * kPerPc));
    // b carries the balance from slip to slip in the order of the query, date and then key. Each
    // slip must bring forward b, add its own amount as a negative figure, and store the new b. A
    // balance overwritten by the other PC breaks this at the first wrong slip.
    double b = 0, sum = 0;
    for (const db::Row& r : slips.rows) {
        EXPECT_EQ(r[2].toDouble(), b) << r[0].toInt();
        EXPECT_EQ(r[1].toDouble(), -r[4].toDouble()) << r[0].toInt();
        b += r[1].toDouble();
        EXPECT_EQ(r[3].toDouble(), b) << r[0].toInt();
    }
    for (int pc = 0; pc < 2; ++pc)
        for (int n = 0; n < kPerPc; ++n) sum += amount(pc, n);
    // The last balance and the supplier's stored total must both be -650,025.
    EXPECT_EQ(b, -sum);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 1"))
                  .toDouble(),
              -sum);
    c.detach();
}
