// Built inside a worktree of the release whose own step is 20 (main 76d7a7a;
// make_fixture.sh adds it there, never to this tree): the database that
// release makes, signed in once, with card-excluded consolidated invoices of
// May 2024, copied to $FIXTURE_OUT for gbak. Written against that release's
// own test helpers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>

#include "claim_fixture.h"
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
void addCardCollection(db::Connection& c, int key, int customer, const QDate& date, double cards) {
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                             "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, "
                             "IBGUM_PAY1, IBGUMPAY, NCACHE, SAEGUM_PRINT, SAEGUM_CODE_GUBUN, "
                             "PANMAENAME, LOGIN_NAME) VALUES (?, ?, ?, 3, '수 금', ?, ?, ?, ?, "
                             "'1', 18, '▒수금_카드', '관리자')"),
              {key, customer, customer, date, cards, cards, cards});
}

// The customer's May on paper with the card payments taken off.
int issueCardsOff(db::Connection& c, int customer) {
    const ConsolidationResult summed = consolidated(c, customer, false);
    EXPECT_EQ(summed.cards, 5000);
    const SavedInvoice saved = savePaperSalesInvoice(c, paperFrom(summed, customer));
    EXPECT_EQ(saved.status, SavedInvoice::Status::Saved) << saved.message.toStdString();
    return saved.key;
}

}  // namespace

TEST(PreviousReleaseFixture, Make) {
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
    s.workingDate = QStringLiteral("2024-05-31");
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
    // 5,000 on the 10th, consolidated with the cards taken off (17,000).
    addGroup(c, 1, 10);
    addCardCollection(c, 15, 1, QDate(2024, 5, 10), 5000);
    issueCardsOff(c, 1);
    // Customer 2 alike, and then a card collection of 3,000 on the 20th that
    // this release let into the invoiced period: its slips now give 14,000.
    addGroup(c, 2, 20);
    addCardCollection(c, 25, 2, QDate(2024, 5, 10), 5000);
    issueCardsOff(c, 2);
    addCardCollection(c, 26, 2, QDate(2024, 5, 20), 3000);
    // Customer 3: two sales of May, not invoiced.
    addGroup(c, 3, 30);

    t.dm().leaveBusiness();
    QFile::remove(out);
    ASSERT_TRUE(QFile::copy(t.dataFile(), out));
}
