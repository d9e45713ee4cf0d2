// What releases a claimed electronic invoice and what keeps it, told by a
// stand-in that misbehaves on purpose: a send never begun after the caller's
// ceiling, a late acceptance, an unclear answer, a serial the service does
// not know (yet), a settle that keeps each answer, two PCs settling, a server
// lost after the claim, the management window settling in the background,
// and two PCs issuing the same slips through an agent that answers late or
// unclearly.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <stdexcept>

#include "claim_fixture.h"
#include "core/appenv.h"
#include "core/changes.h"
#include "core/db/dberror.h"
#include "core/dm1.h"
#include "core/programfolder.h"
#include "core/schema/freshdb.h"
#include "core/session.h"
#include "core/settings.h"
#include "customers/test_hub_fixture.h"
#include "ledgers/customerdocs.h"
#include "ledgers/dailyledger.h"
#include "ledgers/sliplist.h"
#include "platform/loopbackagent.h"
#include "standin_fixture.h"
#include "support/childpc.h"
#include "support/fbserver.h"
#include "support/whenmodal.h"
#include "taxinvoice/claimsettle.h"
#include "taxinvoice/invoicelists.h"
#include "taxinvoice/issueclaim.h"
#include "taxinvoice/windows/managementforms.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using namespace vimbo::test::claims;
using vimbo::test::EdiStandIn;

namespace {

using S = IssueResult::Status;

class ClaimRules : public ::testing::Test {
  protected:
    void SetUp() override {
        keysFrom(c());
        for (int g = 1; g <= 30; ++g) addGroup(c(), g, 10 * g);
    }
    db::Connection& c() { return h.conn(); }
    // An electronic consolidation of group g left "CHECK": the service took
    // it (in journal) but the agent answered no.
    IssueResult unclearClaim(int g, const QString& journal) {
        EdiStandIn unclear({{"falseAfterAccept", true}}, journal);
        EXPECT_TRUE(unclear.started());
        ElectronicInvoice in = electronicConsolidation(c(), g, {10 * g, 10 * g + 1});
        const IssueResult r = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
        EXPECT_EQ(r.status, S::Unsettled) << r.message.toStdString();
        return r;
    }
    QString state(int key) { return column(c(), key, "TOP_SG_SEND_STATE").toString(); }
    int unknownCount(const QString& serial) {
        return c()
            .scalar(QStringLiteral("SELECT SG_UNKNOWN_COUNT FROM TOP_SG_SERIAL WHERE "
                                   "SG_SERIALNUM = ?"),
                    {serial})
            .toInt();
    }
    // As if the claim's ceiling were eleven minutes ago: the server's clock
    // stepped forward, or the time gone by.
    void ageClaim(const QString& serial) {
        c().execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_CEILING = SG_CEILING - 0.0077 "
                                   "WHERE SG_SERIALNUM = ?"),
                    {serial});
    }
    // As if the first unknown answer after the ceiling came seconds earlier.
    void unknownSince(const QString& serial, int seconds) {
        c().execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_UNKNOWN_FIRST = SG_UNKNOWN_FIRST "
                                   "- %1 WHERE SG_SERIALNUM = ?")
                        .arg(seconds / 86400.0, 0, 'f', 8),
                    {serial});
    }
    QVariant serialColumn(const QString& serial, const char* name) {
        return c().scalar(
            QStringLiteral("SELECT %1 FROM TOP_SG_SERIAL WHERE SG_SERIALNUM = ?").arg(name),
            {serial});
    }
    static bool waitFor(const std::function<bool()>& done, int ms = 20000) {
        QDeadlineTimer d(ms);
        while (!done() && !d.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return done();
    }

    test::HubDb h;
    test::MessageRecorder rec;
    QTemporaryDir dir;
};

// Every column a slip-bound claim wrote comes back when the claim is
// released: the titles, the claim mark, the notes. The audit stamps tell the
// release, and the serial's row who claimed it and when.
TEST_F(ClaimRules, AReleaseGivesTheSlipBackEveryColumnItWrote) {
    c().execute(QStringLiteral(
        "UPDATE PANMAETOP SET SS_GUBUN_S = '(면세)계 산 서', HAISA_SANGHO_NAME = '영수', "
        "TOP_SG_BIGO_1 = '전표 메모', TOP_SG_BIGO_2 = NULL, LOGIN_NAME = '김점원', "
        "DATA_EDIT_GUBUN = '입력', DATA_EDIT_TIME = '09:10:11' WHERE PANMAE_TOP_COUNT = 10"));
    auto row = [&] {
        return c()
            .select(QStringLiteral("SELECT * FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 10"))
            .rows.at(0);
    };
    const db::Row before = row();
    QStringList columns;
    for (const db::ColumnInfo& i :
         c().select(QStringLiteral("SELECT * FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 10")).columns)
        columns << i.name;
    const QStringList stamps{"LOGIN_NAME", "DATA_EDIT_GUBUN", "DATA_EDIT_DATE", "DATA_EDIT_TIME"};
    session().userName = QStringLiteral("이발행");
    const struct {
        const char* name;
        QJsonObject config;
        S status;
    } cases[] = {
        {"the service refused this send",
         {{"refusedBuyers", QJsonArray{"1234567890"}}},
         S::NotAccepted},
        {"the initialisation refused", {{"refuseInit", "인증서 없음"}}, S::NotSent},
        {"the user information refused", {{"refuseUserInfo", "잠김"}}, S::NotSent},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EdiStandIn standIn(k.config);
        ASSERT_TRUE(standIn.started());
        ElectronicInvoice in = filledFrom(c(), electronic(1, false, 10));
        in.doc.kind = 0;
        in.doc.receipt = false;
        in.doc.remark1 = QStringLiteral("계산서 비고");
        const IssueResult r = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
        EXPECT_EQ(r.status, k.status) << r.message.toStdString();
        const db::Row after = row();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) {
            if (stamps.contains(columns.value(int(i)))) continue;
            EXPECT_EQ(after[i], before[i]) << columns.value(int(i)).toStdString();
        }
        EXPECT_EQ(column(c(), 10, "LOGIN_NAME").toString(), QStringLiteral("이발행"));
        EXPECT_EQ(column(c(), 10, "DATA_EDIT_GUBUN").toString(), QStringLiteral("수정"));
        EXPECT_NE(column(c(), 10, "DATA_EDIT_TIME").toString(), QStringLiteral("09:10:11"));
        // The serial stays drawn, its send released; who claimed it and when stay with it.
        const db::Row serial =
            c().select(QStringLiteral("SELECT SG_STATE, SG_CLAIMED_BY, SG_CLAIMED_AT FROM "
                                      "TOP_SG_SERIAL WHERE SG_SERIALNUM = ?"),
                       {r.serial})
                .rows.at(0);
        EXPECT_EQ(serial[0].toString(), SendState::Released);
        EXPECT_EQ(serial[1].toString(), QStringLiteral("이발행"));
        EXPECT_TRUE(serial[2].toDateTime().isValid());
    }
}

// After the caller's ceiling no agent call begins: a send that had not begun
// is not sent and its claim released; one under way is kept, and the late
// acceptance settles it. A service that does not know the serial yet, or
// for a while after taking it, keeps the claim.
TEST_F(ClaimRules, TheCeilingLateAcceptanceAndAnUnknownSerial) {
    const QString journal = dir.path() + QStringLiteral("/service.jsonl");
    {
        // Each call takes 300 ms: the ceiling comes before the send.
        EdiStandIn slow({{"delayMs", 300}}, journal);
        ASSERT_TRUE(slow.started());
        ElectronicInvoice in = filledFrom(c(), electronic(1, false, 10));
        const IssueResult r = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait,
                                                     false, QDeadlineTimer(700));
        EXPECT_EQ(r.status, S::NotSent) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("전송되지 않았습니다")));
        EXPECT_EQ(column(c(), 10, "SAEGUM_PRINT").toString(), "0");
        EXPECT_TRUE(column(c(), 10, "TOP_SG_SERIALNUM").toString().isEmpty());
        // Whatever the agent's thread still had in hand, the send never went.
        QThread::msleep(1200);
        EXPECT_FALSE(slow.ops().contains(QStringLiteral("SmSendTax")))
            << slow.ops().join(',').toStdString();
    }
    {
        // The send is held past the ceiling, which comes once the send is in
        // the service's hands, and taken when the test lets it.
        const QString acceptNow = dir.path() + QStringLiteral("/accept-now");
        EdiStandIn late({{"acceptOnFile", acceptNow}}, journal, false);
        ASSERT_TRUE(late.started());
        test::GatedCeiling ceiling(late.port(), late.journalPath());
        ElectronicInvoice in = electronicConsolidation(c(), 2, {20, 21});
        const IssueResult r =
            issueElectronicInvoice(c(), shopAccount(), in, ceiling.agent().waiter(), false,
                                   QDeadlineTimer(platform::kAgentCeilingMs));
        ASSERT_TRUE(ceiling.agent().sendReceived());
        ASSERT_EQ(r.status, S::Unsettled) << r.message.toStdString();
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("[ 전송확인 필요 ]")));
        // Asked while the send is in hand: unknown, kept.
        const SettleResult early =
            settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0);
        EXPECT_EQ(early.released, 0);
        EXPECT_EQ(early.left, 1);
        EXPECT_EQ(state(r.key), SendState::Unsettled);
        QFile(acceptNow).open(QIODevice::WriteOnly);
        ASSERT_TRUE(waitFor([&] { return late.accepted().contains(r.serial); }));
        const SettleResult s = settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0);
        EXPECT_EQ(s.accepted, 1);
        EXPECT_EQ(state(r.key), SendState::Accepted);
        for (int slip : {20, 21}) EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT_INT").toInt(), r.key);
    }
    {
        // Taken, then unknown to the state queries a while; the agent said no.
        EdiStandIn lagging({{"falseAfterAccept", true}, {"unknownForMs", 60000}}, journal);
        ASSERT_TRUE(lagging.started());
        ElectronicInvoice in = filledFrom(c(), electronic(3, false, 30));
        const IssueResult r = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
        ASSERT_EQ(r.status, S::Unsettled);
        EXPECT_TRUE(r.message.contains(QStringLiteral("실패:")));
        EXPECT_EQ(column(c(), 30, "SAEGUM_PRINT").toString(), "1");
        // Before the ceiling an unknown serial tells nothing: not counted.
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0).left, 1);
        EXPECT_EQ(unknownCount(r.serial), 0);
        // After it, unknown answers a moment apart keep it; unknown for ten
        // minutes releases it. (The service does hold it here: the rule's risk.)
        ageClaim(r.serial);
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0).left, 1);
        EXPECT_EQ(unknownCount(r.serial), 2);
        unknownSince(r.serial, 600);
        EXPECT_EQ(settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0).released, 1);
        EXPECT_EQ(column(c(), 30, "SAEGUM_PRINT").toString(), "0");
        // The register still knows the serial was drawn for the slip.
        EXPECT_EQ(c().scalar(QStringLiteral("SELECT SG_STATE FROM TOP_SG_SERIAL WHERE "
                                            "SG_SERIALNUM = ?"),
                             {r.serial})
                      .toString(),
                  SendState::Released);
    }
}

// What each state answer proves of a claim, and that the query names the
// numbers the document carried, not the customer's numbers of today.
TEST_F(ClaimRules, StateAnswersAndTheNumbersTheyAreAskedBy) {
    const QString journal = dir.path() + QStringLiteral("/service.jsonl");
    const struct {
        const char* answer;
        Settled settled;
        int unknowns;
    } cases[] = {
        {"0000", Settled::Accepted, 0},
        {"E001", Settled::Released, 0},
        {"E404", Settled::Open, 1},
        // An empty answer tells nothing, as any other code does: it counts.
        {"E500", Settled::Open, 1},
        {"", Settled::Open, 1},
    };
    int g = 1;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.answer);
        const IssueResult r = unclearClaim(g, journal);
        // The buyer's number changes after the send.
        c().execute(QStringLiteral("UPDATE GOGAEK SET SAUPNO = '999-99-99999' WHERE "
                                   "GOGAEKCOUNT = ?"),
                    {g});
        EdiStandIn asked({{"stateAnswer", QString::fromLatin1(k.answer)}}, journal);
        ASSERT_TRUE(asked.started());
        ageClaim(r.serial);
        const std::vector<OpenClaim> open = openClaims(c(), 0);
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(open[0].buyer, "1234567890");
        EXPECT_EQ(open[0].own10, "2148612345");
        int reloads = 0;
        const QMetaObject::Connection counted =
            QObject::connect(&changes(), &ChangeNotifier::slipsChanged, [&reloads] { ++reloads; });
        const SettleResult s = settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0);
        QObject::disconnect(counted);
        // Lists reload for what an answer changed, not for a claim still open.
        EXPECT_EQ(reloads, k.settled == Settled::Open ? 0 : 1);
        EXPECT_EQ(s.accepted, k.settled == Settled::Accepted ? 1 : 0);
        EXPECT_EQ(s.released, k.settled == Settled::Released ? 1 : 0);
        EXPECT_EQ(unknownCount(r.serial), k.unknowns);
        bool queried = false;
        for (const QJsonObject& o : asked.journal())
            if (o.value("op").toString() == QLatin1String("SmTaxState") &&
                o.value("args").toArray().at(0).toString() == r.serial) {
                const QJsonArray a = o.value("args").toArray();
                EXPECT_EQ(a.at(1).toString(), "2148612345");
                EXPECT_EQ(a.at(2).toString(), "1234567890");
                queried = true;
            }
        EXPECT_TRUE(queried);
        // Settled or not, nothing is left for the next case.
        if (k.settled == Settled::Open) {
            EXPECT_TRUE(releaseByAdministrator(c(), r.key, r.serial).released);
        }
        ++g;
    }
}

// 12 claims, a ceiling after 5 answers a round: every round keeps what it
// learned, the message counts it and blames the agent only for what did not
// come. The gate ends a round; its deadline is only a safety net.
TEST_F(ClaimRules, ABacklogShrinksEveryRound) {
    const QString journal = dir.path() + QStringLiteral("/service.jsonl");
    constexpr int kClaims = 12, kPerRound = 5;
    for (int g = 1; g <= kClaims; ++g) unclearClaim(g, journal);
    ASSERT_EQ(unsettledCount(c(), 0), kClaims);
    EdiStandIn service({}, journal, false);
    ASSERT_TRUE(service.started());
    test::GatedCeiling<test::CeilingAfterAnswers> ceiling(service.port(), kPerRound);
    int left = kClaims, rounds = 0;
    while (left > 0 && rounds < kClaims) {
        ++rounds;
        const SettleResult s = settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0,
                                                       QDeadlineTimer(60000));
        EXPECT_EQ(s.accepted, std::min(kPerRound, left)) << "round " << rounds;
        EXPECT_EQ(s.released, 0);
        EXPECT_EQ(s.left, left - s.accepted);
        EXPECT_EQ(s.unanswered, s.left);
        EXPECT_EQ(settleMessage(s).contains(QStringLiteral("응답을 받지 못했습니다")), s.left > 0)
            << settleMessage(s).toStdString();
        left = unsettledCount(c(), 0);
        EXPECT_EQ(left, s.left);
    }
    EXPECT_EQ(left, 0);
    EXPECT_EQ(rounds, 3);
}

// A round under way (the management window's, in the background) lets an
// issue posted meanwhile go before its next question, and then goes on.
TEST_F(ClaimRules, ASettleRoundGivesWayToAnIssue) {
    const QString journal = dir.path() + QStringLiteral("/service.jsonl");
    constexpr int kClaims = 25;
    {
        EdiStandIn unclear({{"falseAfterAccept", true}}, journal);
        ASSERT_TRUE(unclear.started());
        for (int g = 1; g <= kClaims; ++g) {
            ElectronicInvoice in = electronicConsolidation(c(), g, {10 * g, 10 * g + 1});
            ASSERT_EQ(issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait).status,
                      S::Unsettled);
        }
    }
    EdiStandIn slow({{"delayMs", 100}}, journal);
    ASSERT_TRUE(slow.started());
    const qsizetype earlier = slow.ops().size();
    SettleRun round(c(), shopAccount(), 0);
    ASSERT_TRUE(round.start(QDeadlineTimer(120000)));
    ASSERT_TRUE(waitFor([&] { return round.ready(); }));
    ElectronicInvoice in = filledFrom(c(), electronic(30, false, 300));
    const IssueResult r = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait, false,
                                                 QDeadlineTimer(60000));
    EXPECT_EQ(r.status, S::Accepted) << r.message.toStdString();
    ASSERT_TRUE(waitFor(
        [&] {
            round.record();
            return round.finished();
        },
        60000));
    // The send went out while the round still had questions to ask.
    const QStringList ops = slow.ops().mid(earlier);
    EXPECT_LT(ops.indexOf(QStringLiteral("SmSendTax")),
              ops.lastIndexOf(QStringLiteral("SmTaxState")))
        << ops.join(',').toStdString();
    EXPECT_EQ(round.result().accepted, kClaims);
    EXPECT_EQ(unsettledCount(c(), 0), 0);
    EXPECT_TRUE(slow.sequencesClosed());
}

// Two PCs settling the same claims: each counts only what it wrote.
TEST_F(ClaimRules, TwoPcsSettlingTheSameClaimsCountWhatEachWrote) {
    const QString journal = dir.path() + QStringLiteral("/service.jsonl");
    for (int g = 1; g <= 4; ++g) unclearClaim(g, journal);
    EdiStandIn standIn({}, journal);
    ASSERT_TRUE(standIn.started());
    auto other = h.t.secondConnection();
    SettleRun a(c(), shopAccount(), 0), b(*other, shopAccount(), 0);
    ASSERT_TRUE(a.start(QDeadlineTimer(10000)));
    ASSERT_TRUE(b.start(QDeadlineTimer(10000)));
    // The other PC records two answers first, then each records what it has.
    ASSERT_TRUE(waitFor([&] { return b.finished() || b.ready(); }));
    while (b.recorded() < 2 && !b.finished()) {
        b.record();
        QThread::msleep(5);
    }
    ASSERT_TRUE(waitFor([&] {
        a.record();
        b.record();
        return a.finished() && b.finished();
    }));
    const SettleResult ra = a.result(), rb = b.result();
    EXPECT_EQ(ra.accepted + rb.accepted, 4);
    EXPECT_EQ(ra.left, 0);
    EXPECT_EQ(rb.left, 0);
    EXPECT_EQ(unsettledCount(c(), 0), 0);
}

// A send under way (younger than the stale time): the slip and [전송확인] say
// the same; a stopped one the administrator may release, naming its serial.
TEST_F(ClaimRules, ASendUnderWayAndTheAdministratorsRelease) {
    // The service holds the send; the caller's ceiling comes once it has
    // looked while the send is in the service's hands.
    EdiStandIn late({{"acceptOnFile", dir.path() + QStringLiteral("/never")}}, {}, false);
    ASSERT_TRUE(late.started());
    test::GatedCeiling ceiling(late.port(), late.journalPath());
    QString slipSays, settleSays;
    int young = -1, open = -1;
    bool looked = false;
    // Looks once the send is in the service's hands, as another press would.
    platform::AgentWaiter peek = [&](const std::function<bool()>& done, QDeadlineTimer d) {
        while (!done() && !d.hasExpired() && !looked) {
            if (ceiling.agent().sendReceived()) {
                looked = true;
                ElectronicInvoice again = filledFrom(c(), electronic(1, false, 10));
                slipSays =
                    issueElectronicInvoice(c(), shopAccount(), again, platform::quietWait).message;
                young = sendingCount(c());
                open = unsettledCount(c());
                settleSays = nothingToSettleMessage(young);
            }
            QThread::msleep(10);
        }
        if (!done()) ceiling.agent().shut();
    };
    ElectronicInvoice in = filledFrom(c(), electronic(1, false, 10));
    const IssueResult r = issueElectronicInvoice(c(), shopAccount(), in, peek, false,
                                                 QDeadlineTimer(platform::kAgentCeilingMs));
    ASSERT_TRUE(looked);
    EXPECT_TRUE(slipSays.startsWith(QStringLiteral("[ 전송중 ]"))) << slipSays.toStdString();
    EXPECT_TRUE(slipSays.contains(r.serial));
    EXPECT_EQ(young, 1);
    EXPECT_EQ(open, 0);
    EXPECT_TRUE(settleSays.contains(QStringLiteral("지금 전송 중인 전자세금계산서가 1건")));
    ASSERT_EQ(r.status, S::Unsettled);

    // The administrator's release: not before ten minutes after the ceiling,
    // by the server's clock; then the service is asked first.
    using R = ReleaseCheck::Status;
    ReleaseCheck check = checkRelease(c(), shopAccount(), 10, platform::quietWait);
    EXPECT_EQ(check.status, R::Refused);
    EXPECT_TRUE(check.message.contains(QStringLiteral("이후에 할 수 있습니다")))
        << check.message.toStdString();
    EXPECT_FALSE(releaseByAdministrator(c(), 10, r.serial).released);
    EXPECT_EQ(column(c(), 10, "SAEGUM_PRINT").toString(), "1");
    ageClaim(r.serial);
    const qsizetype asked = late.ops().count(QStringLiteral("SmTaxState"));
    check = checkRelease(c(), shopAccount(), 10, platform::quietWait);
    ASSERT_EQ(check.status, R::Ask) << check.message.toStdString();
    EXPECT_EQ(late.ops().count(QStringLiteral("SmTaxState")), asked + 1);
    EXPECT_EQ(check.serial, r.serial);
    for (const QString& part : {r.serial, QStringLiteral("2024-05-31"), QStringLiteral("E404")})
        EXPECT_TRUE(check.message.contains(part)) << part.toStdString();
    session().administrator = false;
    EXPECT_EQ(checkRelease(c(), shopAccount(), 10, platform::quietWait).status, R::Refused);
    EXPECT_FALSE(releaseByAdministrator(c(), 10, r.serial).released);
    session().administrator = true;
    const AdministratorRelease done = releaseByAdministrator(c(), 10, r.serial);
    ASSERT_TRUE(done.released) << done.refusal.toStdString();
    // The message names the slip that became free.
    for (const QString& part : {r.serial, QStringLiteral("2024-05-02"), QStringLiteral("사과"),
                                QStringLiteral("11,000원")})
        EXPECT_TRUE(done.message.contains(part)) << done.message.toStdString();
    EXPECT_EQ(column(c(), 10, "SAEGUM_PRINT").toString(), "0");
    EXPECT_EQ(checkRelease(c(), shopAccount(), 10, platform::quietWait).status, R::NotUnsettled);
    EXPECT_FALSE(releaseByAdministrator(c(), 10, r.serial).released);
}

// "Unknown" counts only after the claim's ceiling and releases only once the
// unknown answers span ten minutes by the server's clock. With the server's
// clock stepped eleven minutes forward while a send is on its way, two PCs
// asking a moment apart keep it, and the send, landing later, is recorded
// once. A clock set back starts the span again.
TEST_F(ClaimRules, AnUnknownSerialIsReleasedOnlyWhenUnknownForAWhile) {
    const QString journal = dir.path() + QStringLiteral("/service.jsonl");
    auto other = h.t.secondConnection();
    {
        const QString acceptNow = dir.path() + QStringLiteral("/accept-now");
        EdiStandIn late({{"acceptOnFile", acceptNow}}, journal, false);
        ASSERT_TRUE(late.started());
        test::GatedCeiling ceiling(late.port(), late.journalPath());
        ElectronicInvoice in = electronicFrom(consolidated(c(), 1, true), 1);
        const IssueResult r =
            issueElectronicInvoice(c(), shopAccount(), in, ceiling.agent().waiter(), false,
                                   QDeadlineTimer(platform::kAgentCeilingMs));
        ASSERT_EQ(r.status, S::Unsettled) << r.message.toStdString();
        ageClaim(r.serial);
        for (db::Connection* pc : {&c(), other.get()})
            EXPECT_EQ(settleUnsettledInvoices(*pc, shopAccount(), platform::quietWait, 0).released,
                      0);
        EXPECT_EQ(unknownCount(r.serial), 2);
        EXPECT_EQ(state(r.key), SendState::Unsettled);
        QFile(acceptNow).open(QIODevice::WriteOnly);
        ASSERT_TRUE(waitFor([&] { return late.accepted().contains(r.serial); }));
        EXPECT_EQ(settleUnsettledInvoices(*other, shopAccount(), platform::quietWait, 0).accepted,
                  1);
        expectEachRecordedAccepted(c(), late.accepted());
        for (int slip : {10, 11}) EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT_INT").toInt(), r.key);
    }
    const IssueResult r = unclearClaim(2, journal);
    EdiStandIn unknown({{"stateAnswer", "E404"}}, journal);
    ASSERT_TRUE(unknown.started());
    auto settle = [&] {
        return settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0).released;
    };
    EXPECT_EQ(settle(), 0);
    EXPECT_EQ(unknownCount(r.serial), 0);
    EXPECT_TRUE(serialColumn(r.serial, "SG_UNKNOWN_FIRST").isNull());
    ageClaim(r.serial);
    EXPECT_EQ(settle(), 0);
    EXPECT_EQ(unknownCount(r.serial), 1);
    unknownSince(r.serial, 300);
    EXPECT_EQ(settle(), 0);
    EXPECT_EQ(unknownCount(r.serial), 2);
    // The server's clock went back before the first: the span begins again.
    c().execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_UNKNOWN_FIRST = SG_UNKNOWN_FIRST + 1 "
                               "WHERE SG_SERIALNUM = ?"),
                {r.serial});
    EXPECT_EQ(settle(), 0);
    EXPECT_EQ(unknownCount(r.serial), 1);
    unknownSince(r.serial, 600);
    EXPECT_EQ(settle(), 1);
    for (int slip : {20, 21}) EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT").toString(), "0");
    expectReleasedRowGone(c(), r.key, r.serial, {20, 21});
}

// The administrator's release and another PC's settle of one claim, in both
// orders. A settle that records "0000" between the question and the yes
// leaves nothing to release. A "0000" that comes after the release stands the
// invoice again from its record: its row, listed, over its slips; the trail
// keeps who claimed and who released.
TEST_F(ClaimRules, AnAdministratorsReleaseRacingASettle) {
    using R = ReleaseCheck::Status;
    const QString journal = dir.path() + QStringLiteral("/service.jsonl");
    auto other = h.t.secondConnection();
    session().userName = QStringLiteral("이발행");
    const IssueResult settledFirst = unclearClaim(1, journal),
                      releasedFirst = unclearClaim(2, journal);
    for (const IssueResult* r : {&settledFirst, &releasedFirst}) ageClaim(r->serial);
    session().userName = QStringLiteral("관리자");
    session().administrator = true;
    std::vector<OpenClaim> readByOther;
    {
        // The service's books lag: it does not know either serial yet.
        EdiStandIn lagging({{"stateAnswer", "E404"}}, journal);
        ASSERT_TRUE(lagging.started());
        for (const IssueResult* r : {&settledFirst, &releasedFirst})
            ASSERT_EQ(checkRelease(c(), shopAccount(), r->key, platform::quietWait).status, R::Ask);
        readByOther = openClaims(*other, 0);
    }
    ASSERT_EQ(readByOther.size(), 2u);
    EdiStandIn service({}, journal);
    ASSERT_TRUE(service.started());

    // The other PC's settle lands between the question and the yes.
    EXPECT_EQ(recordState(*other, readByOther[0], QStringLiteral("0000")), Settled::Accepted);
    const AdministratorRelease late =
        releaseByAdministrator(c(), settledFirst.key, settledFirst.serial);
    EXPECT_FALSE(late.released);
    EXPECT_TRUE(late.refusal.startsWith(QStringLiteral("[ 취소불가 ]")));
    EXPECT_EQ(state(settledFirst.key), SendState::Accepted);
    for (int slip : {10, 11})
        EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT_INT").toInt(), settledFirst.key);

    // The release goes first; the settle that read the claim before it learns "0000" after.
    const AdministratorRelease done =
        releaseByAdministrator(c(), releasedFirst.key, releasedFirst.serial);
    ASSERT_TRUE(done.released) << done.refusal.toStdString();
    EXPECT_EQ(recordState(*other, readByOther[1], QStringLiteral("0000")), Settled::LateAccepted);
    EXPECT_EQ(recordState(*other, readByOther[1], QStringLiteral("0000")), Settled::Gone);
    EXPECT_EQ(serialColumn(releasedFirst.serial, "SG_ACCEPTED").toInt(), 1);
    EXPECT_EQ(serialColumn(releasedFirst.serial, "SG_CLAIMED_BY").toString(),
              QStringLiteral("이발행"));
    EXPECT_EQ(serialColumn(releasedFirst.serial, "SG_RELEASED_BY").toString(),
              QStringLiteral("관리자"));
    // The invoice stands again, accepted, listed, over its slips.
    EXPECT_EQ(state(releasedFirst.key), SendState::Accepted);
    EXPECT_EQ(column(c(), releasedFirst.key, "TOP_SG_SERIALNUM").toString(), releasedFirst.serial);
    for (int slip : {20, 21})
        EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT_INT").toInt(), releasedFirst.key);
    ListFilter f;
    f.from = kFrom;
    f.to = kTo;
    f.name = QStringLiteral("거래처2");
    EXPECT_EQ(detailList(c(), f, DetailPage::Electronic).rows.size(), 1u);
    EXPECT_EQ(issuedDocuments(c(), 2, 20), 1);
    EXPECT_EQ(serialColumn(releasedFirst.serial, "SG_STATE").toString(), SendState::Accepted);
    // Nothing is asked about it any more.
    EXPECT_TRUE(releasedClaimsToAsk(c()).empty());
}

// A claim released without proof keeps its invoice's record out of every
// list, and every settle asks about it until the service answers either way.
// "0000" stands it again: a consolidated invoice as its row over its slips, a
// slip's own invoice on its slip; where its slips were invoiced again
// meanwhile, it stands apart and the box names both invoices. "E001" ends the
// asking.
TEST_F(ClaimRules, AReleaseWithoutProofKeepsTheRecordUntilTheServiceAnswers) {
    const QString journal = dir.path() + QStringLiteral("/service.jsonl");
    session().administrator = true;
    IssueResult cons1 = unclearClaim(1, journal), cons2 = unclearClaim(2, journal),
                cons5 = unclearClaim(5, journal);
    IssueResult own3, own4;
    {
        EdiStandIn unclear({{"falseAfterAccept", true}}, journal);
        ASSERT_TRUE(unclear.started());
        for (auto [r, slip] : {std::pair{&own3, 30}, std::pair{&own4, 40}}) {
            ElectronicInvoice in = filledFrom(c(), electronic(slip / 10, false, slip));
            *r = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
            ASSERT_EQ(r->status, S::Unsettled) << r->message.toStdString();
        }
    }
    const std::vector<const IssueResult*> all{&cons1, &cons2, &cons5, &own3, &own4};
    {
        EdiStandIn unknown({{"stateAnswer", "E404"}}, journal);
        ASSERT_TRUE(unknown.started());
        for (const IssueResult* r : all) {
            ageClaim(r->serial);
            ASSERT_EQ(checkRelease(c(), shopAccount(), r->key, platform::quietWait).status,
                      ReleaseCheck::Status::Ask);
            ASSERT_TRUE(releaseByAdministrator(c(), r->key, r->serial).released);
        }
    }
    // Out of every list, its record kept; the slips free.
    ListFilter f;
    f.from = kFrom;
    f.to = kTo;
    EXPECT_TRUE(detailList(c(), f, DetailPage::Electronic).rows.empty());
    EXPECT_EQ(unsettledCount(c(), 0), 0);
    EXPECT_EQ(releasedClaimsToAsk(c()).size(), all.size());
    EXPECT_EQ(scalarInt(c(),
                        QStringLiteral("SELECT SG_TOTAL FROM TOP_SG_RELEASED WHERE "
                                       "SG_SERIALNUM = ?"),
                        {cons1.serial}),
              22000);
    for (int slip : {10, 11, 30, 40}) EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT").toString(), "0");

    // Meanwhile group 2's slips go on a paper invoice, slip 40 on an electronic one of its own;
    // each asks first, its released serial may still be taken.
    const SavedInvoice askPaper =
        savePaperSalesInvoice(c(), paperConsolidation(c(), 2, {20, 21}, "사과"));
    ASSERT_EQ(askPaper.status, SavedInvoice::Status::AskFirst) << askPaper.message.toStdString();
    EXPECT_TRUE(askPaper.message.contains(cons2.serial)) << askPaper.message.toStdString();
    const SavedInvoice paper =
        savePaperSalesInvoice(c(), paperConsolidation(c(), 2, {20, 21}, "사과"), true);
    ASSERT_EQ(paper.status, SavedInvoice::Status::Saved);
    IssueResult again4;
    {
        EdiStandIn service({}, journal);
        ASSERT_TRUE(service.started());
        ElectronicInvoice in = filledFrom(c(), electronic(4, false, 40));
        // Its slip asks first: the released serial may still be taken.
        const IssueResult ask = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
        ASSERT_EQ(ask.status, S::AskFirst) << ask.message.toStdString();
        EXPECT_TRUE(ask.message.contains(own4.serial)) << ask.message.toStdString();
        again4 = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait, true);
        ASSERT_EQ(again4.status, S::Accepted) << again4.message.toStdString();
    }

    // The service's books still lag: every one is asked, and kept.
    {
        EdiStandIn unknown({{"stateAnswer", "E404"}}, journal);
        ASSERT_TRUE(unknown.started());
        const qsizetype asked = unknown.ops().count(QStringLiteral("SmTaxState"));
        const SettleResult s = settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0);
        EXPECT_EQ(s.stillAsked, int(all.size()));
        EXPECT_EQ(s.left, 0);
        EXPECT_TRUE(s.lateAccepted.empty());
        EXPECT_TRUE(settleMessage(s).contains(QStringLiteral("다음 [전송확인]에서 다시 확인")))
            << settleMessage(s).toStdString();
        EXPECT_EQ(unknown.ops().count(QStringLiteral("SmTaxState")), asked + qsizetype(all.size()));
    }
    // The service refuses one: asked no more, and nothing of it comes back.
    for (const OpenClaim& o : releasedClaimsToAsk(c())) {
        if (o.serial == cons5.serial) {
            EXPECT_EQ(recordState(c(), o, QStringLiteral("E001")), Settled::Gone);
        }
    }
    EXPECT_EQ(releasedClaimsToAsk(c()).size(), all.size() - 1);

    // The service answers "0000" for the rest.
    EdiStandIn service({}, journal);
    ASSERT_TRUE(service.started());
    const SettleResult s = settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0);
    ASSERT_EQ(s.lateAccepted.size(), all.size() - 1);
    EXPECT_TRUE(releasedClaimsToAsk(c()).empty());
    const QString said = settleMessage(s);
    auto textOf = [&](const QString& serial) {
        for (const LateAcceptance& a : s.lateAccepted)
            if (a.serial == serial) return lateAcceptanceText(a);
        return QString();
    };
    // Its row again, listed, over its slips.
    EXPECT_EQ(state(cons1.key), SendState::Accepted);
    for (int slip : {10, 11}) EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT_INT").toInt(), cons1.key);
    f.name = QStringLiteral("거래처1");
    EXPECT_EQ(detailList(c(), f, DetailPage::Electronic).rows.size(), 1u);
    EXPECT_TRUE(textOf(cons1.serial).contains(QStringLiteral("다시 기록했습니다")));
    EXPECT_FALSE(textOf(cons1.serial).contains(QStringLiteral("이중 발행")));
    // Its slips stay with the paper invoice: two invoices for one supply, both named.
    EXPECT_EQ(state(cons2.key), SendState::Accepted);
    for (int slip : {20, 21}) EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT_INT").toInt(), paper.key);
    for (const QString& part : {QStringLiteral("[ 이중 발행 ]"), cons2.serial,
                                QStringLiteral("종이 세금계산서"), QStringLiteral("취소")})
        EXPECT_TRUE(textOf(cons2.serial).contains(part)) << textOf(cons2.serial).toStdString();
    // A slip's own invoice back on its slip.
    EXPECT_EQ(column(c(), 30, "TOP_SG_SERIALNUM").toString(), own3.serial);
    EXPECT_EQ(state(30), SendState::Accepted);
    EXPECT_EQ(column(c(), 30, "SAEGUM_PRINT").toString(), "1");
    EXPECT_EQ(column(c(), 30, "SAEGUM_CODE_GUBUN").toInt(), 18);
    // The slip issued again meanwhile keeps its new invoice; the old one stands apart.
    EXPECT_EQ(column(c(), 40, "TOP_SG_SERIALNUM").toString(), again4.serial);
    EXPECT_EQ(scalarInt(c(),
                        QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE "
                                       "TOP_SG_SERIALNUM = ? AND JUNPU_GUBUN = 18 AND "
                                       "TOP_SG_SEND_STATE = ? AND PANMAEPAY = 11000"),
                        {own4.serial, SendState::Accepted}),
              1);
    for (const QString& part : {QStringLiteral("[ 이중 발행 ]"), own4.serial, again4.serial})
        EXPECT_TRUE(textOf(own4.serial).contains(part)) << textOf(own4.serial).toStdString();
    // Refused for good: no row.
    EXPECT_EQ(scalarInt(c(),
                        QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE "
                                       "TOP_SG_SERIALNUM = ?"),
                        {cons5.serial}),
              0);
    // Every serial the service holds is in the books once, accepted.
    QStringList held = service.accepted();
    held.removeAll(cons5.serial);
    expectEachRecordedAccepted(c(), held);
    EXPECT_TRUE(said.contains(QStringLiteral("다시 기록했습니다")));
}

// An agent whose call fails with a failure of its own kind, before the send
// or while it is under way.
class FailingAgent : public platform::LoopbackTaxAgent {
  public:
    FailingAgent(quint16 port, bool beforeSend) : LoopbackTaxAgent(port), beforeSend_(beforeSend) {}
    void SmAddTax(const QByteArray& d, const QString& a, const QString& b,
                  const QString& c) override {
        if (beforeSend_) throw std::runtime_error("socket closed by peer");
        LoopbackTaxAgent::SmAddTax(d, a, b, c);
    }
    bool SmSendTax(const QString& flag, int option) override {
        LoopbackTaxAgent::SmSendTax(flag, option);
        throw std::runtime_error("socket closed by peer");
    }

  private:
    bool beforeSend_;
};

// What the user reads when the agent fails is the program's own Korean: no
// English word, no "Exception". A send that never began says that nothing
// was sent and the slip is free again; one that began is to be checked.
TEST_F(ClaimRules, AnAgentsFailureIsToldInTheProgramsOwnWords) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
    for (const bool beforeSend : {true, false}) {
        SCOPED_TRACE(beforeSend ? "before the send" : "under way");
        platform::setTaxInvoiceAgent(std::make_unique<FailingAgent>(standIn.port(), beforeSend));
        const int slip = beforeSend ? 10 : 20;
        ElectronicInvoice in = filledFrom(c(), electronic(slip / 10, false, slip));
        const IssueResult r = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
        QString said = r.message;
        said.remove(r.serial);
        EXPECT_FALSE(said.contains(english)) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(
            QStringLiteral("전자세금계산서 연동 프로그램과 통신하는 중에 오류가 났습니다")))
            << r.message.toStdString();
        if (beforeSend) {
            EXPECT_EQ(r.status, S::NotSent);
            EXPECT_TRUE(r.message.contains(QStringLiteral("이 계산서는 전송되지 않았습니다")));
            EXPECT_TRUE(
                r.message.contains(QStringLiteral("전표는 발행하기 전 그대로이며, 다시 "
                                                  "발행할 수 있습니다")))
                << r.message.toStdString();
            EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT").toString(), "0");
            EXPECT_TRUE(column(c(), slip, "TOP_SG_SERIALNUM").toString().isEmpty());
        } else {
            EXPECT_EQ(r.status, S::Unsettled);
            EXPECT_TRUE(r.message.startsWith(QStringLiteral("[ 전송확인 필요 ]")));
            EXPECT_EQ(state(slip), SendState::Unsettled);
        }
    }
    // A standalone invoice has no slip to free; what stands is said all the same.
    platform::setTaxInvoiceAgent(std::make_unique<FailingAgent>(standIn.port(), true));
    ElectronicInvoice alone = electronic(3, true);
    const IssueResult r = issueElectronicInvoice(c(), shopAccount(), alone, platform::quietWait);
    EXPECT_EQ(r.status, S::NotSent);
    EXPECT_TRUE(r.message.contains(QStringLiteral("저장된 것이 없으며, 다시 발행할 수 있습니다")))
        << r.message.toStdString();
    EXPECT_FALSE(r.message.contains(QStringLiteral("전표는")));
}

// The settle that learns "0000" for a claim released meanwhile says so,
// naming the serial, beside its counts.
// "기록했습니다" only when the record was written; a doubled supply names
// both invoices and what to do.
TEST(SettleMessage, NamesAnAcceptanceThatCameAfterTheRelease) {
    LateAcceptance stood;
    stood.serial = QStringLiteral("V_D240531101010_2");
    stood.date = QDate(2024, 5, 31);
    stood.buyer = QStringLiteral("거래처2");
    stood.total = 22000;
    stood.recorded = true;
    stood.covered = 2;
    LateAcceptance doubled = stood;
    doubled.covered = 0;
    doubled.doubled = 2;
    doubled.sameSupply = true;
    doubled.others.push_back({7, QDate(2024, 6, 1), QStringLiteral("V_D240601090000_7"),
                              QStringLiteral("전자세금계산서"), 2});
    LateAcceptance otherFigures = doubled;
    otherFigures.sameSupply = false;
    LateAcceptance changed = stood;
    changed.covered = 0;
    changed.named = 3;
    changed.apartSlips = {{12, QDate(2024, 5, 3), 22000, QStringLiteral("금액 변경")},
                          {14, QDate(2024, 5, 6), 11000, QStringLiteral("삭제됨")}};
    LateAcceptance unknown = stood;
    unknown.covered = 0;
    unknown.named = 2;
    unknown.sumNote = QStringLiteral("  전표별 금액이 기록되지 않은 계산서입니다.");
    LateAcceptance lost;
    lost.serial = QStringLiteral("V_D240531101010_3");
    const struct {
        const char* name;
        LateAcceptance late;
        QStringList says, never;
    } cases[] = {
        {"stood again",
         stood,
         {"일련번호 V_D240531101010_2, 작성일자 2024-05-31, 거래처2, 합계 22,000원",
          "다시 기록했습니다", "전표 2건"},
         {"이중 발행"}},
        {"doubled",
         doubled,
         {"다시 기록했습니다", "[ 이중 발행 ]", "두 장", "V_D240601090000_7", "취소",
          "계산서의 전표로 돌아갑니다"},
         {}},
        {"doubled, the other invoice's figures not its own",
         otherFigures,
         {"[ 이중 발행 ]", "V_D240601090000_7", "금액이 같지 않습니다",
          "계산서의 전표로 돌아갑니다"},
         {"두 장", "같은 공급"}},
        {"slips changed meanwhile",
         changed,
         {"전표 2건은 그 사이 바뀌었거나 삭제되어", "전표 3건 중 어느 것도 다시 넣지 않았습니다",
          "2024-05-03  22,000원  (금액 변경)", "2024-05-06  11,000원  (삭제됨)"},
         {"이중 발행", "다시 그 계산서의 전표가"}},
        {"named without figures, only the total differs",
         unknown,
         {"계산서의 금액과 맞지 않아", "전표별 금액이 기록되지 않은 계산서입니다"},
         {"확인 불가", "바뀌었거나 삭제되어"}},
        {"no record", lost, {"V_D240531101010_3", "재발행 여부를 먼저 묻습니다"}, {"기록했습니다"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        SettleResult r;
        r.lateAccepted.push_back(k.late);
        const QString m = settleMessage(r);
        EXPECT_TRUE(
            m.startsWith(QStringLiteral("[ 전송확인 ] 발행 확인 0건, 발행 안 됨(취소) 0건.")))
            << m.toStdString();
        for (const QString& part : k.says) EXPECT_TRUE(m.contains(part)) << m.toStdString();
        for (const QString& part : k.never) EXPECT_FALSE(m.contains(part)) << m.toStdString();
    }
    EXPECT_FALSE(settleMessage(SettleResult{}).contains(QStringLiteral("취소했던")));
}

// An invoice the service refused for certain leaves nothing behind but its
// serial's row: no invoice row, no history, its slips free, whichever path
// sent it and however often it was tried. A claim released without such
// proof (here by the administrator) leaves no row either: its serial keeps
// its slips for a late acceptance, and nothing of it shows in any list.
TEST_F(ClaimRules, ARefusedInvoiceLeavesNoRowAndAReleasedOneShowsInNoList) {
    auto rows = [&](const char* table) {
        return scalarInt(c(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    };
    const struct {
        const char* what;
        QJsonObject refusal;
        std::function<std::pair<bool, int>()> send;  // refused, the row it claimed
    } paths[] = {
        {"a standalone invoice, its buyer refused",
         {{"refusedBuyers", QJsonArray{"1234567890"}}},
         [&] {
             ElectronicInvoice in = electronic(1, true);
             const IssueResult r =
                 issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
             return std::pair{r.status == S::NotAccepted, r.key};
         }},
        {"a consolidated invoice, the initialisation refused",
         {{"refuseInit", QStringLiteral("초기화거부")}},
         [&] {
             ElectronicInvoice in = electronicFrom(consolidated(c(), 2, true), 2);
             const IssueResult r =
                 issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
             return std::pair{r.status == S::NotSent, r.key};
         }},
        {"a batch row, its buyer refused",
         {{"refusedBuyers", QJsonArray{"1234567890"}}},
         [&] {
             const std::optional<BatchRow> row = batchRowOf(c(), true, 3);
             if (!row) return std::pair{false, 0};
             const BatchSend r = sendBatchRow(c(), shopAccount(), batchRequest(true), *row, false,
                                              platform::quietWait);
             return std::pair{r.status == BatchSend::Status::NotAccepted, r.key};
         }},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.what);
        EdiStandIn refusing(p.refusal);
        ASSERT_TRUE(refusing.started());
        const int headers = rows("PANMAETOP"), history = rows("TOP_SG_HISTORY"),
                  serials = rows("TOP_SG_SERIAL");
        for (int attempt = 1; attempt <= 3; ++attempt) {
            const auto [refused, key] = p.send();
            EXPECT_TRUE(refused) << attempt;
            EXPECT_TRUE(column(c(), key, "PANMAE_TOP_COUNT").isNull()) << key;
        }
        EXPECT_EQ(rows("PANMAETOP"), headers);
        EXPECT_EQ(rows("TOP_SG_HISTORY"), history);
        // Each try drew its own serial; the register keeps them, refused.
        EXPECT_EQ(rows("TOP_SG_SERIAL"), serials + 3);
    }
    for (int slip : {20, 21, 30, 31}) EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT").toString(), "0");

    // Released by the administrator: its serial kept with its slips, listed nowhere.
    const IssueResult kept = unclearClaim(4, dir.path() + QStringLiteral("/service.jsonl"));
    ageClaim(kept.serial);
    session().administrator = true;
    {
        EdiStandIn unknown({{"stateAnswer", "E404"}});
        ASSERT_TRUE(unknown.started());
        ASSERT_EQ(checkRelease(c(), shopAccount(), kept.key, platform::quietWait).status,
                  ReleaseCheck::Status::Ask);
    }
    ASSERT_TRUE(releaseByAdministrator(c(), kept.key, kept.serial).released);
    expectReleasedRowGone(c(), kept.key, kept.serial, {40, 41});
    for (int slip : {40, 41}) EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT").toString(), "0");
    // The customer window's slip list, the slip search and the customer's export.
    h.chooseCustomer(4);
    const QList<int> listed = test::HubDb::keys(h.ds("PanTop_Query1"), "PANMAE_TOP_COUNT");
    EXPECT_FALSE(listed.contains(kept.key));
    EXPECT_TRUE(listed.contains(40));
    for (const db::QueryResult& r : {ledgers::sliplist::search(c(), kFrom, kTo, 0, QString()),
                                     ledgers::customerdocs::exportRows(c(), 4, kFrom, kTo)}) {
        const int kind = r.indexOf(QStringLiteral("JUNPU_GUBUN_S"));
        ASSERT_GE(kind, 0);
        int invoices = 0, sales = 0;
        for (const db::Row& row : r.rows) {
            const QString k = row[size_t(kind)].toString();
            invoices += k == QStringLiteral("매출전자");
            sales += k == QStringLiteral("판 매");
        }
        EXPECT_EQ(invoices, 0);
        EXPECT_GE(sales, 2);
    }
    ListFilter f;
    f.from = kFrom;
    f.to = kTo;
    EXPECT_EQ(detailList(c(), f, DetailPage::Electronic).rows.size(), 0u);
    // The daily ledger's page and totals of the invoice's day.
    const db::QueryResult day = ledgers::daily::tradeSlips(c(), kIssue);
    const int key = day.indexOf(QStringLiteral("PANMAE_TOP_COUNT"));
    ASSERT_GE(key, 0);
    for (const db::Row& row : day.rows) EXPECT_NE(row[size_t(key)].toInt(), kept.key);
    EXPECT_EQ(ledgers::daily::tradeTotals(day).salesInvoices, 0);
}

// The server goes after the claim: the answer cannot be recorded, and what
// the user is told is that the invoice is claimed and will be settled.
TEST(ClaimServerLost, TheMessageSaysTheInvoiceIsClaimed) {
    test::hubApp();
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    prepareFirebirdEnvironment();
    QTemporaryDir home;
    ProgramFolder::setPath(home.path());
    db::Connection c(QStringLiteral("lost"), 1);
    c.create(test::serverOptions(server.address("LOST.FDB"), server.password()), 8192);
    ensureSchema(c);
    addGroup(c, 1, 10);
    session().workingDate = QStringLiteral("2024-05-31");
    EdiStandIn late({{"acceptLateMs", 800}});
    ASSERT_TRUE(late.started());
    bool stopped = false;
    platform::AgentWaiter stopServer = [&](const std::function<bool()>& done, QDeadlineTimer d) {
        if (!stopped) {
            stopped = true;
            server.stop();
        }
        platform::quietWait(done, d);
    };
    ElectronicInvoice in = filledFrom(c, electronic(1, false, 10));
    const IssueResult r = issueElectronicInvoice(c, shopAccount(), in, stopServer);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(r.status, S::Unsettled);
    EXPECT_TRUE(r.recordLost);
    EXPECT_EQ(r.message, kRecordLostMessage.arg(r.serial));
    EXPECT_EQ(c.lostConnectionMessage(), r.message);
    EXPECT_FALSE(r.message.contains(QStringLiteral("저장되지 않았습니다")));
    EXPECT_TRUE(late.accepted().contains(r.serial));
}

// ---- the management window --------------------------------------------------------------

class ClaimWindow : public ClaimRules {
  protected:
    void SetUp() override {
        ClaimRules::SetUp();
        // The company's account as the window reads it.
        const Account a = shopAccount();
        settings::setSysUser(QStringLiteral("SAUPNO"), a.supplier.saupno);
        settings::setSysUser(QStringLiteral("JJ_ID"), a.supplier.id);
        settings::setSysUser(QStringLiteral("JJ_PASS"), a.password);
        settings::setSysUser(QStringLiteral("JJ_EMAIL"), a.supplier.email);
    }
    std::unique_ptr<TMain_SaeGum_JJ_Form> open() {
        auto w = std::make_unique<TMain_SaeGum_JJ_Form>(
            nullptr, QVariantMap{{QStringLiteral("workingDate"), QDate(2024, 5, 31)}});
        w->show();
        return w;
    }
    static void press(TMain_SaeGum_JJ_Form& w, const char* button) {
        auto* b = w.findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(b) << button;
        b->click();
    }
    static int unsettledRows(TMain_SaeGum_JJ_Form& w) {
        int n = 0;
        db::Dataset* d = w.Top_SaeGum_Q1;
        for (int i = 0; i < d->rowCount(); ++i) {
            d->moveTo(i);
            if (d->value(kSendStateColumn).toString() == kUnsettledText) ++n;
        }
        return n;
    }
};

// Opening never waits: the settle runs in the background and the state
// column follows answer by answer. [전송확인] shows a progress window that
// can be closed; with the agent down it says so once.
TEST_F(ClaimWindow, SettlesInTheBackgroundAndOnTheButtonWithProgress) {
    const QString journal = dir.path() + QStringLiteral("/service.jsonl");
    for (int g = 1; g <= 3; ++g) unclearClaim(g, journal);
    {
        EdiStandIn slow({{"delayMs", 300}}, journal);
        ASSERT_TRUE(slow.started());
        auto w = open();
        // Its ten sums fit a 1024-pixel screen.
        EXPECT_LE(w->minimumSizeHint().width(), 1024);
        // Nothing is recorded before the window's own loop runs.
        EXPECT_EQ(unsettledRows(*w), 3);
        std::set<int> seen;
        ASSERT_TRUE(waitFor([&] {
            seen.insert(unsettledRows(*w));
            return unsettledRows(*w) == 0;
        }));
        // It went down answer by answer, not all at once.
        EXPECT_GE(seen.size(), 3u);
        EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
        ASSERT_TRUE(waitFor([&] { return !w->settling(); }));
        press(*w, "btSendCheck");
        EXPECT_EQ(rec.messages.value(0), nothingToSettleMessage(0));
    }
    for (int g = 4; g <= 6; ++g) unclearClaim(g, journal);
    {
        // Closed while it runs: the round stops and says what it did.
        EdiStandIn slower({{"delayMs", 500}}, journal);
        ASSERT_TRUE(slower.started());
        auto w = open();
        rec.messages.clear();
        QString progressText;
        test::WhenModal drive([&](QWidget* m) {
            EXPECT_EQ(m->objectName(), QStringLiteral("SettleProgress"));
            if (auto* l = m->findChild<QLabel*>(QStringLiteral("SettleProgressText")))
                progressText = l->text();
            EXPECT_LE(m->width(), 1024);
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(m, &esc);
        });
        press(*w, "btSendCheck");
        EXPECT_TRUE(drive.fired);
        EXPECT_TRUE(progressText.contains(QStringLiteral("/ 3건"))) << progressText.toStdString();
        ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join('|').toStdString();
        EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("[ 전송확인 ]")));
        EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("중단")) ||
                    !rec.messages[0].contains(QStringLiteral("아직 확인 못함")))
            << rec.messages[0].toStdString();
        EXPECT_FALSE(rec.messages[0].contains(QStringLiteral("응답을 받지 못했습니다")));
        // Closed with its round still running: nothing is left to answer into.
        w.reset();
        QCoreApplication::processEvents();
    }
    {
        // The agent down: one message for the press.
        EdiStandIn gone({}, journal);
        ASSERT_TRUE(gone.started());
        gone.stop();
        auto w = open();
        rec.messages.clear();
        rec.questionTitles.clear();
        press(*w, "btSendCheck");
        ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join('|').toStdString();
        EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("응답을 받지 못했습니다")));
        EXPECT_TRUE(rec.questionTitles.isEmpty());
    }
}

// "자료삭제" of an unsettled row by the administrator asks the service first,
// with the wait window: a serial it holds is recorded as issued and nothing
// released; no answer refuses with the reason; too early refuses naming when;
// otherwise the question, and the release names the slips it freed. The
// released invoice's row goes, its serial keeps its slips, which keep their
// history.
TEST_F(ClaimWindow, TheAdministratorsReleaseAsksTheServiceFirst) {
    // The service of the first holds it; the others' service never saw theirs.
    const QString holding = dir.path() + QStringLiteral("/holding.jsonl");
    const QString journal = dir.path() + QStringLiteral("/service.jsonl");
    const IssueResult held = unclearClaim(1, holding), early = unclearClaim(2, journal),
                      down = unclearClaim(3, journal), unsure = unclearClaim(4, journal);
    for (const IssueResult* r : {&held, &down, &unsure}) ageClaim(r->serial);
    rec.answer = true;
    auto pressOn = [&](TMain_SaeGum_JJ_Form& w, const IssueResult& r) {
        rec.messages.clear();
        rec.questionTitles.clear();
        ASSERT_TRUE(w.Top_SaeGum_Q1->locate(QStringLiteral("PANMAE_TOP_COUNT"), r.key));
        press(w, "btDelete");
    };
    {
        // Opened with the agent down: its background settle learns nothing.
        EdiStandIn gone({}, journal);
        ASSERT_TRUE(gone.started());
        gone.stop();
        auto w = open();
        ASSERT_TRUE(waitFor([&] { return !w->settling(); }));
        pressOn(*w, down);
        EXPECT_TRUE(rec.questionTitles.isEmpty());
        ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join('|').toStdString();
        EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("상태를 조회하지 못했습니다")));
        EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("응답하지 않습니다")));
        EXPECT_EQ(state(down.key), SendState::Unsettled);

        pressOn(*w, early);
        EXPECT_TRUE(rec.questionTitles.isEmpty());
        EXPECT_TRUE(rec.messages.value(0).contains(QStringLiteral("이후에 할 수 있습니다")))
            << rec.messages.join('|').toStdString();
        EXPECT_EQ(state(early.key), SendState::Unsettled);

        EdiStandIn service({}, holding);
        ASSERT_TRUE(service.started());
        pressOn(*w, held);
        EXPECT_TRUE(rec.questionTitles.isEmpty());
        ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join('|').toStdString();
        EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("접수되어 있습니다")))
            << rec.messages[0].toStdString();
        EXPECT_EQ(state(held.key), SendState::Accepted);
        for (int slip : {10, 11})
            EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT_INT").toInt(), held.key);
    }
    {
        EdiStandIn unknown({{"stateAnswer", "E404"}}, journal);
        ASSERT_TRUE(unknown.started());
        auto w = open();
        ASSERT_TRUE(waitFor([&] { return !w->settling(); }));
        const int listed = w->Top_SaeGum_Q1->rowCount();
        pressOn(*w, unsure);
        ASSERT_EQ(rec.questionTitles, QStringList{kReleaseCaption});
        for (const QString& part :
             {unsure.serial, QStringLiteral("2024-05-31"), QStringLiteral("E404")})
            EXPECT_TRUE(rec.messages.value(0).contains(part)) << part.toStdString();
        const QString said = rec.messages.value(1);
        EXPECT_TRUE(said.startsWith(QStringLiteral("[ 전송취소 ]"))) << said.toStdString();
        for (const QString& part : {QStringLiteral("거래처4"), QStringLiteral("2024-05-02"),
                                    QStringLiteral("2024-05-03")})
            EXPECT_TRUE(said.contains(part)) << said.toStdString();
        expectReleasedRowGone(c(), unsure.key, unsure.serial, {40, 41});
        for (int slip : {40, 41}) {
            EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT").toString(), "0");
            EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT_INT").toInt(), 0);
            EXPECT_EQ(historyRows(c(), slip), 1);
        }
        EXPECT_EQ(w->Top_SaeGum_Q1->rowCount(), listed - 1);
    }
}

// ---- two PCs ----------------------------------------------------------------------------

// Runs alternate between an agent that takes the send after the caller's
// ceiling and one that answers no after taking it (and does not know it for
// a while); the paths go round slip-bound, consolidation, batch.
enum class Path { SlipBound, Consolidation, Batch };
constexpr int kTwoPcRuns = 6;
constexpr int kOffsetsMs[kTwoPcRuns] = {0, 40, 250, 0, 120, 10};
constexpr int kSlotMs = 1600;
constexpr int kChildCeilingMs = 500;
Path pathOf(int run) { return Path(run % 3); }
int twoPcCustomer(int run) { return 200 + run; }
int twoPcSlip(int run) { return 2000 + 10 * run; }

bool issueTwoPcRun(db::Connection& c, int run, QDeadlineTimer ceiling) {
    const int customer = twoPcCustomer(run), slip = twoPcSlip(run);
    switch (pathOf(run)) {
        case Path::SlipBound: {
            ElectronicInvoice in = filledFrom(c, electronic(customer, false, slip));
            return issueElectronicInvoice(c, shopAccount(), in, platform::quietWait, false, ceiling)
                       .status == S::Accepted;
        }
        case Path::Consolidation: {
            ElectronicInvoice in = electronicConsolidation(c, customer, {slip, slip + 1});
            return issueElectronicInvoice(c, shopAccount(), in, platform::quietWait, false, ceiling)
                       .status == S::Accepted;
        }
        case Path::Batch: {
            const std::optional<BatchRow> row = batchRowOf(c, true, customer);
            return row && sendBatchRow(c, shopAccount(), batchRequest(true), *row, false,
                                       platform::quietWait, ceiling)
                                  .status == BatchSend::Status::Accepted;
        }
    }
    return false;
}

TEST(ClaimChild, IssueAndSettle) {
    test::hubApp();
    test::ChildPc child("VIMBO_CLAIM_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by ClaimsOnTwoPcs";
    const int pc = child.value("PC").toInt();
    session().userName = QStringLiteral("PC%1").arg(pc);
    session().workingDate = QStringLiteral("2024-05-31");
    const quint16 ports[2] = {quint16(child.value("PORT0").toUInt()),
                              quint16(child.value("PORT1").toUInt())};
    const qint64 start = child.value("AT").toLongLong();
    for (int run = 0; run < kTwoPcRuns; ++run) {
        const qint64 at = start + qint64(run) * kSlotMs + (pc == 2 ? kOffsetsMs[run] : 0);
        while (QDateTime::currentMSecsSinceEpoch() < at) QThread::msleep(1);
        platform::setTaxInvoiceAgent(std::make_unique<platform::LoopbackTaxAgent>(ports[run % 2]));
        try {
            const bool issued = issueTwoPcRun(child.conn(), run, QDeadlineTimer(kChildCeilingMs));
            // Each PC settles at once, while the other may be sending.
            const SettleResult s = settleUnsettledInvoices(
                child.conn(), shopAccount(), platform::quietWait, 0, QDeadlineTimer(600));
            printf("RUN %d PC %d %s, settled %d, released %d\n", run, pc,
                   issued ? "issued" : "not issued", s.accepted, s.released);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "run " << run << ": " << e.what();
        }
    }
    platform::setTaxInvoiceAgent(nullptr);
}

TEST(ClaimsOnTwoPcs, LateOrUnclearAnswersNeverCoverASlipTwice) {
    test::hubApp();
    test::ParentPc pc1(QStringLiteral("CLAIMS.FDB"));
    ASSERT_TRUE(pc1.started()) << pc1.error().toStdString();
    db::Connection& c = pc1.conn();
    keysFrom(c);
    for (int run = 0; run < kTwoPcRuns; ++run) addGroup(c, twoPcCustomer(run), twoPcSlip(run));
    session().workingDate = QStringLiteral("2024-05-31");
    EdiStandIn late({{"acceptLateMs", 900}}, {}, false);
    EdiStandIn unclear({{"falseAfterAccept", true}, {"unknownForMs", 900}}, {}, false);
    ASSERT_TRUE(late.started() && unclear.started());
    const QString at = QString::number(QDateTime::currentMSecsSinceEpoch() + 4000);
    std::vector<std::unique_ptr<QProcess>> pcs;
    for (int pc = 1; pc <= 2; ++pc) {
        pcs.push_back(test::startChildPc(QStringLiteral("ClaimChild.IssueAndSettle"),
                                         "VIMBO_CLAIM_CHILD", pc1.database(), pc1.password(),
                                         {{"PC", QString::number(pc)},
                                          {"PORT0", QString::number(late.port())},
                                          {"PORT1", QString::number(unclear.port())},
                                          {"AT", at}}));
        ASSERT_TRUE(pcs.back());
    }
    test::expectChildPcsSucceed(pcs);

    // The late ones are taken by now or soon; every claim settles to the truth.
    const EdiStandIn* services[2] = {&late, &unclear};
    QDeadlineTimer until(30000);
    while (unsettledCount(c, 0) > 0 && !until.hasExpired())
        for (const EdiStandIn* s : services) {
            platform::setTaxInvoiceAgent(std::make_unique<platform::LoopbackTaxAgent>(s->port()));
            settleUnsettledInvoices(c, shopAccount(), platform::quietWait, 0, QDeadlineTimer(3000));
        }
    platform::setTaxInvoiceAgent(nullptr);
    EXPECT_EQ(unsettledCount(c, 0), 0);

    // Every serial a service took is recorded, as issued, on its row; the
    // register knows it too.
    QStringList accepted = late.accepted() + unclear.accepted();
    expectEachRecordedAccepted(c, accepted);
    EXPECT_EQ(scalarInt(c, QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE "
                                          "TOP_SG_SEND_STATE = 'ACCEPTED'")),
              accepted.size());
    // No slip is covered by two accepted invoices, and every slip of an
    // accepted consolidation or batch names it.
    for (int run = 0; run < kTwoPcRuns; ++run) {
        SCOPED_TRACE(
            QStringLiteral("run %1, offset %2 ms").arg(run).arg(kOffsetsMs[run]).toStdString());
        const int customer = twoPcCustomer(run), slip = twoPcSlip(run);
        EXPECT_LE(issuedDocuments(c, customer, slip), 1);
        const int invoices =
            scalarInt(c,
                      QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND "
                                     "JUNPU_GUBUN = 18 AND TOP_SG_SEND_STATE = 'ACCEPTED'"),
                      {customer});
        EXPECT_LE(invoices, 1);
        for (int s : {slip, slip + 1}) {
            // A released claim's history stays; of invoices standing, one at most.
            EXPECT_LE(scalarInt(c,
                                QStringLiteral(
                                    "SELECT COUNT(*) FROM TOP_SG_HISTORY H JOIN PANMAETOP P ON "
                                    "P.PANMAE_TOP_COUNT = H.TOP_SG_SAEGUM_PRINT_INT WHERE "
                                    "H.TOP_SG_PANMAE_TOP_COUNT = ?"),
                                {s}),
                      1);
            if (invoices == 1 && pathOf(run) != Path::SlipBound) {
                const int key =
                    scalarInt(c,
                              QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP "
                                             "WHERE GOGAEKCOUNT = ? AND JUNPU_GUBUN = 18 AND "
                                             "TOP_SG_SEND_STATE = 'ACCEPTED'"),
                              {customer});
                EXPECT_EQ(column(c, s, "SAEGUM_PRINT_INT").toInt(), key);
            }
        }
    }
    // Both kinds of answer were met.
    EXPECT_FALSE(late.accepted().isEmpty());
    EXPECT_FALSE(unclear.accepted().isEmpty());
}

// The administrator's release on one PC racing another PC's settles of the
// same claims, with the server's clock stepped forward (the claims' ceilings
// eleven minutes back). The service holds every invoice and tells so only
// after a lag; each release is tried about when its lag ends.
constexpr int kRaceClaims = 6;
constexpr int kRaceLagMs = 5000;
constexpr int kRaceOffsetsMs[kRaceClaims] = {-400, -120, -40, 0, 40, 300};
int raceCustomer(int n) { return 300 + n; }
int raceSlip(int n) { return 3000 + 10 * n; }

TEST(ReleaseRaceChild, Settle) {
    test::hubApp();
    test::ChildPc child("VIMBO_RELEASE_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by ReleasesOnTwoPcs";
    session().userName = QStringLiteral("PC2");
    session().workingDate = QStringLiteral("2024-05-31");
    platform::setTaxInvoiceAgent(
        std::make_unique<platform::LoopbackTaxAgent>(quint16(child.value("PORT").toUInt())));
    const qint64 start = child.value("AT").toLongLong();
    const qint64 until = child.value("UNTIL").toLongLong();
    while (QDateTime::currentMSecsSinceEpoch() < start) QThread::msleep(1);
    int rounds = 0, accepted = 0, released = 0;
    try {
        while (QDateTime::currentMSecsSinceEpoch() < until && unsettledCount(child.conn(), 0) > 0) {
            const SettleResult s = settleUnsettledInvoices(
                child.conn(), shopAccount(), platform::quietWait, 0, QDeadlineTimer(3000));
            ++rounds;
            accepted += s.accepted;
            released += s.released;
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    // Unknown answers a moment apart never release.
    EXPECT_EQ(released, 0);
    printf("SETTLE rounds %d, accepted %d\n", rounds, accepted);
    platform::setTaxInvoiceAgent(nullptr);
}

TEST(ReleasesOnTwoPcs, AReleaseRacingASettleKeepsEveryAcceptedInvoiceKnown) {
    test::hubApp();
    test::ParentPc pc1(QStringLiteral("RELEASES.FDB"));
    ASSERT_TRUE(pc1.started()) << pc1.error().toStdString();
    db::Connection& c = pc1.conn();
    keysFrom(c);
    for (int n = 0; n < kRaceClaims; ++n) addGroup(c, raceCustomer(n), raceSlip(n));
    session().workingDate = QStringLiteral("2024-05-31");
    session().userName = QStringLiteral("관리자");
    session().administrator = true;
    EdiStandIn service({{"falseAfterAccept", true}, {"unknownForMs", kRaceLagMs}});
    ASSERT_TRUE(service.started());
    std::vector<IssueResult> claims;
    std::vector<qint64> issuedAt;
    for (int n = 0; n < kRaceClaims; ++n) {
        ElectronicInvoice in =
            electronicFrom(consolidated(c, raceCustomer(n), true), raceCustomer(n));
        issuedAt.push_back(QDateTime::currentMSecsSinceEpoch());
        claims.push_back(issueElectronicInvoice(c, shopAccount(), in, platform::quietWait));
        ASSERT_EQ(claims.back().status, S::Unsettled) << claims.back().message.toStdString();
    }
    c.execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_CEILING = SG_CEILING - 0.0077"));
    // The other PC settles from before the first lag ends until after the last.
    const qint64 at = issuedAt.front() + kRaceLagMs - 1000;
    auto child =
        test::startChildPc(QStringLiteral("ReleaseRaceChild.Settle"), "VIMBO_RELEASE_CHILD",
                           pc1.database(), pc1.password(),
                           {{"PORT", QString::number(service.port())},
                            {"AT", QString::number(at)},
                            {"UNTIL", QString::number(issuedAt.back() + kRaceLagMs + 3000)}});
    ASSERT_TRUE(child);
    int asked = 0, released = 0;
    for (int n = 0; n < kRaceClaims; ++n) {
        const IssueResult& r = claims[size_t(n)];
        const qint64 when = issuedAt[size_t(n)] + kRaceLagMs + kRaceOffsetsMs[n];
        while (QDateTime::currentMSecsSinceEpoch() < when) QThread::msleep(1);
        const ReleaseCheck check = checkRelease(c, shopAccount(), r.key, platform::quietWait);
        if (check.status == ReleaseCheck::Status::Ask) {
            ++asked;
            if (releaseByAdministrator(c, r.key, check.serial).released) ++released;
        }
        EXPECT_NE(check.status, ReleaseCheck::Status::Released) << check.message.toStdString();
    }
    std::vector<std::unique_ptr<QProcess>> children;
    children.push_back(std::move(child));
    test::expectChildPcsSucceed(children);
    // What is still open learns the truth now, and so does every release
    // without proof: the service took each invoice, so each stands once in
    // the books, accepted, over its slips.
    const SettleResult last = settleUnsettledInvoices(c, shopAccount(), platform::quietWait, 0);
    EXPECT_EQ(unsettledCount(c, 0), 0);
    EXPECT_TRUE(releasedClaimsToAsk(c).empty());
    int knownLate = 0;
    for (int n = 0; n < kRaceClaims; ++n) {
        const IssueResult& r = claims[size_t(n)];
        SCOPED_TRACE(r.serial.toStdString());
        EXPECT_EQ(column(c, r.key, "TOP_SG_SEND_STATE").toString(), SendState::Accepted);
        const std::vector<int> slips{raceSlip(n), raceSlip(n) + 1};
        for (int slip : slips) {
            EXPECT_EQ(historyRows(c, slip), 1);
            EXPECT_EQ(column(c, slip, "SAEGUM_PRINT_INT").toInt(), r.key);
        }
        knownLate += c.scalar(QStringLiteral("SELECT COUNT(*) FROM TOP_SG_RELEASED WHERE "
                                             "SG_SERIALNUM = ? AND SG_ANSWER = 'ACCEPTED'"),
                              {r.serial})
                         .toInt();
    }
    EXPECT_EQ(knownLate, released);
    EXPECT_GE(int(last.lateAccepted.size()), 0);
    expectEachRecordedAccepted(c, service.accepted());
    printf("asked %d, released %d, stood again %d\n", asked, released, knownLate);
}

}  // namespace
