// The slip close walks a customer's receivable only from the first slip whose
// balance can change: the closed slip where it stood or where it now stands,
// whichever comes first. Whatever the close did, a whole walk afterwards
// finds nothing left to write.
#include <gtest/gtest.h>

#include "core/money/balance.h"
#include "core/money/saletotals.h"
#include "core/session.h"
#include "sales/slipclose.h"
#include "support/testdb.h"

using namespace vimbo;
using namespace vimbo::sales;

namespace {

constexpr int kCustomer = 1;

void addSlip(db::Connection& c, int key, int kind, const QDate& date, double pay) {
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                             "JUNPU_GUBUN_S, PANMAENAME, PANMAEDATE, TOPGITAS3, "
                             "JAEPUM_SAEBU_CHANGGO_INT, IBGUM_PAY1, MISUPAY, NMONEY) VALUES (?, ?, "
                             "?, ?, '거래', ?, '면세', 1, ?, ?, ?)"),
              {key, kCustomer, kind, kind == 5 ? QStringLiteral("판 매") : QStringLiteral("수 금"),
               date, kind == 3 ? pay : 0.0, kind == 3 ? -pay : pay, kind == 3 ? pay : 0.0});
    if (kind == 5)
        c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                                 "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY, SAE_GUBUN, "
                                 "SAEBU_GIBUN_NAME) VALUES (?, ?, 1, '사과', 1, ?, ?, 5, '매출')"),
                  {key * 10, key, pay, pay});
}

TEST(SlipCloseWalk, AWholeWalkAfterTheCloseFindsNothingToWrite) {
    const struct {
        const char* what;
        int slip;            // the slip closed
        QVariant movedTo;    // its date edited in the editor, or none
        double lineAmount;   // its line's amount as saved before the close (0: no line)
    } cases[] = {
        {"the newest slip", 130, QVariant(), 7000},
        {"a middle slip's amount", 114, QVariant(), 9999},
        {"moved later", 105, QDate(2024, 3, 20), 4000},
        {"moved earlier", 125, QDate(2024, 1, 2), 4000},
        {"left without lines", 120, QVariant(), 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        test::TestDb t;
        db::Connection& c = t.conn();
        session().userName = QStringLiteral("관리자");
        session().workingDate = QStringLiteral("2024-04-01");
        session().mode = QStringLiteral("단일 제품");
        c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, "
                                 "'가나상사')"),
                  {kCustomer});
        for (int i = 0; i <= 30; ++i)
            addSlip(c, 100 + i, i % 4 == 3 ? 3 : 5, QDate(2024, 1, 1).addDays(i * 2),
                    1000.0 * (1 + i % 5));
        money::recomputeCustomerBalance(c, kCustomer);

        // The editor's line save, then its close with the edits it holds.
        if (k.lineAmount == 0)
            c.execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {k.slip});
        else
            c.execute(QStringLiteral("UPDATE PANMAE SET PANMAEPAY = ?, DANGA = ? WHERE "
                                     "PANMAE_TOP_COUNT = ?"),
                      {k.lineAmount, k.lineAmount, k.slip});
        SlipClose close;
        close.headerKey = k.slip;
        close.customerKey = kCustomer;
        if (k.movedTo.isValid()) close.headerEdits = ColumnValues{{QStringLiteral("PANMAEDATE"), k.movedTo}};
        close.header = money::HeaderValues::load(c, k.slip);
        c.clearStatementCache();
        const SlipCloseResult r = closeSaleSlip(c, close);
        EXPECT_EQ(r.deleted, k.lineAmount == 0);
        // It read the slips from the start on, not all of the customer's.
        const QString sent = c.preparedStatements().join(QLatin1Char('\n'));
        EXPECT_TRUE(sent.contains(QStringLiteral("PANMAE_TOP_COUNT >= ?"))) << qPrintable(sent);
        EXPECT_FALSE(sent.contains(QStringLiteral("WHERE GOGAEKCOUNT IN ("))) << qPrintable(sent);

        // A whole walk's verdict.
        const money::BalanceResult whole = money::walkCustomerBalance(c, kCustomer);
        EXPECT_EQ(whole.slipsWritten, 0);
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
                           {kCustomer})
                      .toDouble(),
                  whole.total);
    }
}

}  // namespace
