// Built inside a worktree of the release whose own step is 21 (main 8ab3d15;
// make_fixture.sh adds it there, never to this tree): the database that
// release makes, signed in once, copied to $FIXTURE_OUT for gbak. It holds
// customers with slips that release walked, some of them written by plain
// SQL after the walk (due for the next walk) and one deleted so (a place
// left); and card-excluded consolidated invoices of May 2024, one of which
// a card collection of the last day after noon came into afterwards (that
// release's period ended at the last day's midnight). Written against that
// release's own test helpers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>

#include "claim_fixture.h"
#include "core/money/balance.h"
#include "core/session.h"
#include "core/upgrade/schemaupgrade.h"
#include "core/upgrade/steps.h"
#include "support/testdb.h"
#include "taxinvoice/papersalesinvoice.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using namespace vimbo::test::claims;

namespace {

// A card collection as the collection dialog writes one.
void addCardCollection(db::Connection& c, int key, int customer, const QDateTime& at,
                       double cards) {
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                             "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, "
                             "IBGUM_PAY1, IBGUMPAY, NCACHE, SAEGUM_PRINT, SAEGUM_CODE_GUBUN, "
                             "PANMAENAME, LOGIN_NAME) VALUES (?, ?, ?, 3, '수 금', ?, ?, ?, ?, "
                             "'1', 18, '▒수금_카드', '관리자')"),
              {key, customer, customer, at, cards, cards, cards});
}

// The customer's May on paper with the card payments taken off.
void issueCardsOff(db::Connection& c, int customer) {
    const ConsolidationResult summed = consolidated(c, customer, false);
    EXPECT_EQ(summed.cards, 5000);
    const SavedInvoice saved = savePaperSalesInvoice(c, paperFrom(summed, customer));
    EXPECT_EQ(saved.status, SavedInvoice::Status::Saved) << saved.message.toStdString();
}

// A slip that moves the customer's receivable by amount: a sale (kind 5)
// or a collection (kind 3).
void addReceivable(db::Connection& c, int key, int customer, const QDate& date, int kind,
                   double amount) {
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                             "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, "
                             "PANMAEPAY, IBGUM_PAY1, MISUPAY, SAEGUM_PRINT, PANMAENAME, "
                             "LOGIN_NAME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '0', ?, '관리자')"),
              {key, customer, customer, kind,
               kind == 5 ? QStringLiteral("판 매") : QStringLiteral("수 금"), date,
               kind == 5 ? amount : 0.0, kind == 3 ? amount : 0.0, kind == 5 ? amount : -amount,
               kind == 5 ? QStringLiteral("사과") : QStringLiteral("현금수금")});
}

}  // namespace

TEST(ReleaseFixture, Make) {
    const QString out = QProcessEnvironment::systemEnvironment().value("FIXTURE_OUT");
    ASSERT_FALSE(out.isEmpty());
    int argc = 1;
    char name[] = "make_fixture";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    test::TestDb t;
    test::MessageRecorder rec;
    db::Connection& c = t.conn();
    c.execute(
        QStringLiteral("INSERT INTO ID_PASS (ID_COUNT, ID, ID_NAME, ID_MEM, CON_NAME) VALUES "
                       "(1, 'admin', '관리자', 'Yes', '관리자용')"));
    Session& s = session();
    s.workingDate = QStringLiteral("2024-06-10");
    s.administrator = true;
    s.userName = QStringLiteral("관리자");
    s.loginId = QStringLiteral("admin");
    keysFrom(c);
    // The first sign-in: the release's own step runs on the database it made.
    upgrade::setUnfinishedSlipCleanup([](db::Connection&) {});
    ASSERT_EQ(upgrade::runSignInRepairStepA(c), upgrade::UpgradeResult::Continue);
    ASSERT_EQ(upgrade::runSignInUpgrade(c), upgrade::UpgradeResult::Continue)
        << rec.messages.join('\n').toStdString();
    c.clearStatementCache();
    ASSERT_EQ(c.scalar("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'")
                  .toInt(),
              upgrade::detail::kOwnStepVersion);

    // Customer 1: two sales of May (11,000 each) and a card collection of
    // 5,000 on the 10th, consolidated with the cards taken off (17,000);
    // then a card collection of 2,500 on the 31st at 13:00, which this
    // release let into the invoiced period: its slips now give 14,500.
    addGroup(c, 1, 10);
    addCardCollection(c, 15, 1, QDateTime(QDate(2024, 5, 10), QTime(0, 0)), 5000);
    issueCardsOff(c, 1);
    addCardCollection(c, 16, 1, QDateTime(QDate(2024, 5, 31), QTime(13, 0)), 2500);
    // Customer 2 alike, still as invoiced.
    addGroup(c, 2, 20);
    addCardCollection(c, 25, 2, QDateTime(QDate(2024, 5, 10), QTime(0, 0)), 5000);
    issueCardsOff(c, 2);

    // Customers 3 and 4: receivables walked by this release.
    for (const int customer : {3, 4}) {
        test::insertCustomer(c, customer, QStringLiteral("거래처%1").arg(customer),
                             {{"GG_SG_GG_N", 1}, {"GG_SG_M_GOGAEKCOUNT", customer}});
        const int first = 100 * customer;
        addReceivable(c, first, customer, QDate(2024, 4, 2), 5, 30000);
        addReceivable(c, first + 1, customer, QDate(2024, 4, 9), 3, 12000);
        addReceivable(c, first + 2, customer, QDate(2024, 4, 16), 5, 8500);
        addReceivable(c, first + 3, customer, QDate(2024, 4, 23), 3, 4000);
        money::recomputeCustomerBalance(c, customer);
    }
    // Customer 3 after its walk, by plain SQL: a sale between its slips, a
    // changed amount and a deleted collection, all due for its next walk.
    addReceivable(c, 305, 3, QDate(2024, 4, 12), 5, 7000);
    c.execute(
        QStringLiteral("UPDATE PANMAETOP SET MISUPAY = 9500, PANMAEPAY = 9500 WHERE "
                       "PANMAE_TOP_COUNT = 302"));
    c.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 301"));
    ASSERT_TRUE(money::balanceDue(c, 3));
    ASSERT_FALSE(money::balanceDue(c, 4));

    t.dm().leaveBusiness();
    QFile::remove(out);
    ASSERT_TRUE(QFile::copy(t.dataFile(), out));
}
