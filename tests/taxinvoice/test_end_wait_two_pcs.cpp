// Two PCs on one server: the administrator's "확인 종료" of a record released
// without proof, and a settle recording the service's "0000" for the same
// record, one held by the tests' gate between its read and its write. They
// meet on the record's row: whichever comes first stands, and the other says
// so; never is the administrator told the record is asked no more while it
// is being stood again.
#include <gtest/gtest.h>

#include "claim_fixture.h"
#include "core/session.h"
#include "customers/test_hub_fixture.h"
#include "gate_fixture.h"
#include "support/childpc.h"
#include "taxinvoice/claimsettle.h"
#include "taxinvoice/issueclaim.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using namespace vimbo::test::claims;

namespace {

constexpr char kPrefix[] = "VIMBO_END_WAIT_CHILD";

// What the gate holds: the end of the wait written, the acceptance written.
enum Gate { Ending = 1, Accepting = 2 };

QStringList gateTriggers() {
    return {
        QStringLiteral("CREATE TRIGGER TEST_GATE_RELEASED FOR TOP_SG_RELEASED ACTIVE AFTER "
                       "UPDATE POSITION 30 AS\n"
                       "BEGIN\n"
                       "  IF (OLD.SG_AGED_AT IS NULL AND NEW.SG_AGED_AT IS NOT NULL) THEN "
                       "EXECUTE PROCEDURE TEST_GATE_PASS(1);\n"
                       "END"),
        QStringLiteral("CREATE TRIGGER TEST_GATE_SERIAL FOR TOP_SG_SERIAL ACTIVE AFTER UPDATE "
                       "POSITION 30 AS\n"
                       "BEGIN\n"
                       "  IF (COALESCE(OLD.SG_ACCEPTED, 0) = 0 AND NEW.SG_ACCEPTED = 1) THEN "
                       "EXECUTE PROCEDURE TEST_GATE_PASS(2);\n"
                       "END"),
    };
}

void setSession() {
    session().userName = QStringLiteral("관리자");
    session().administrator = true;
    session().workingDate = QStringLiteral("2024-05-31");
}

// One PC's part: "end" the administrator's end of the wait, "answer" a
// settle recording "0000". What it did, as the test reads it.
QString act(db::Connection& c, const QString& what, const QString& serial) {
    if (what == QLatin1String("end")) {
        const EndedWait e = endWaitByAdministrator(c, serial);
        return e.ended ? QStringLiteral("ended") : QStringLiteral("refused: ") + e.message;
    }
    for (const OpenClaim& o : releasedClaimsToAsk(c))
        if (o.serial == serial) {
            bool ended = false;
            const Settled r = recordState(c, o, QStringLiteral("0000"), kUnknownReleaseSeconds,
                                          nullptr, nullptr, &ended);
            return r == Settled::LateAccepted ? QStringLiteral("late")
                   : ended                    ? QStringLiteral("ended meanwhile")
                                              : QStringLiteral("not recorded");
        }
    return QStringLiteral("not asked");
}

}  // namespace

// The other PC: runs its part; the gate holds it inside its transaction.
TEST(EndWaitChild, Act) {
    test::hubApp();
    test::ChildPc child(kPrefix);
    if (!child.started()) GTEST_SKIP() << "started only by EndWaitOnTwoPcs";
    setSession();
    const QString did = act(child.conn(), child.value("WHAT"), child.value("SERIAL"));
    EXPECT_FALSE(did.startsWith(QStringLiteral("refused"))) << did.toStdString();
}

TEST(EndWaitOnTwoPcs, TheEndOfAWaitAndALateAnswerMeetOnTheRecordAndOneWins) {
    test::hubApp();
    test::ParentPc parent(QStringLiteral("ENDWAIT.FDB"));
    ASSERT_TRUE(parent.started()) << parent.error().toStdString();
    db::Connection& c = parent.conn();
    test::MessageRecorder rec;
    setSession();
    keysFrom(c);
    test::gate::install(c, gateTriggers());

    const struct {
        const char* held;  // the other PC's part, held at the gate
        Gate gate;
        const char* here;  // this PC's, run while it is held
        const char* waitsAt;
    } cases[] = {
        {"end", Ending, "answer", "FROM TOP_SG_RELEASED WHERE SG_SERIALNUM = ? WITH LOCK"},
        {"answer", Accepting, "end", "FROM TOP_SG_RELEASED R WHERE R.SG_SERIALNUM = ? WITH LOCK"},
    };
    int customer = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.held) + " held, " + k.here + " here");
        ++customer;
        addGroup(c, customer, 10 * customer);
        const IssueResult r = unclearIssue(
            c, electronicConsolidation(c, customer, {10 * customer, 10 * customer + 1}));
        releaseUnknownClaim(c, r);
        const QString did = test::gate::whileHeld(
            parent, int(k.gate), QStringLiteral("EndWaitChild.Act"), kPrefix,
            {{"WHAT", QLatin1String(k.held)}, {"SERIAL", r.serial}}, QString::fromLatin1(k.waitsAt),
            [&](db::Connection& mine) { return act(mine, QLatin1String(k.here), r.serial); });
        const int standing = scalarInt(c,
                                       QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE "
                                                      "TOP_SG_SERIALNUM = ? AND "
                                                      "TOP_SG_SEND_STATE = 'ACCEPTED'"),
                                       {r.serial});
        const int aged = scalarInt(c,
                                   QStringLiteral("SELECT COUNT(*) FROM TOP_SG_RELEASED WHERE "
                                                  "SG_SERIALNUM = ? AND SG_AGED_AT IS NOT NULL"),
                                   {r.serial});
        if (QLatin1String(k.held) == QLatin1String("end")) {
            // Ended first: the answer is not recorded, and the settle says so.
            EXPECT_EQ(did, "ended meanwhile");
            EXPECT_EQ(standing, 0);
            EXPECT_EQ(aged, 1);
        } else {
            // Answered first: the end is refused, saying so.
            EXPECT_TRUE(did.startsWith(QStringLiteral("refused: [ 확인 종료 불가 ]")))
                << did.toStdString();
            EXPECT_EQ(standing, 1);
            EXPECT_EQ(aged, 0);
        }
    }
}
