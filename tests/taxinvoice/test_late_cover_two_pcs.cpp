// Two PCs on one server, one holding its transaction open between its read
// and its write: a late "0000" and another PC's correction of a slip it
// named; the take-back of each of two doubled invoices. Whichever waits, a
// slip the accepted invoice takes back is still what it says, a correction
// meets the invoice that holds the slip, and no slip ends with an invoice
// that was taken back.
//
// The hold is the tests' gate (gate_fixture.h).
#include <gtest/gtest.h>

#include <QProcess>
#include <atomic>
#include <thread>

#include "claim_fixture.h"
#include "core/error.h"
#include "core/session.h"
#include "core/slips/headersave.h"
#include "customers/test_hub_fixture.h"
#include "gate_fixture.h"
#include "standin_fixture.h"
#include "support/childpc.h"
#include "support/lockwait.h"
#include "taxinvoice/claimsettle.h"
#include "taxinvoice/invoicelists.h"
#include "taxinvoice/issueclaim.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using namespace vimbo::test::claims;
using vimbo::test::EdiStandIn;

namespace {

constexpr char kPrefix[] = "VIMBO_LATE_COVER_CHILD";

// What the gate holds: a slip freed (or an invoice unmarked), a slip's supply
// changed, a slip covered.
enum Gate { Freeing = 1, Editing = 2, Covering = 3 };

QStringList gateTriggers() {
    return {
        QStringLiteral("CREATE TRIGGER TEST_GATE_SLIP FOR PANMAETOP ACTIVE AFTER UPDATE POSITION "
                       "30 AS\n"
                       "BEGIN\n"
                       "  IF (OLD.SAEGUM_PRINT IS DISTINCT FROM NEW.SAEGUM_PRINT AND "
                       "NEW.SAEGUM_PRINT IN ('0', 'False')) THEN EXECUTE PROCEDURE "
                       "TEST_GATE_PASS(1);\n"
                       "  IF (OLD.TOPGITAN2 IS DISTINCT FROM NEW.TOPGITAN2) THEN EXECUTE PROCEDURE "
                       "TEST_GATE_PASS(2);\n"
                       "  IF (OLD.SAEGUM_PRINT IS NOT NULL AND NEW.SAEGUM_PRINT IS NULL) THEN "
                       "EXECUTE PROCEDURE TEST_GATE_PASS(3);\n"
                       "END"),
    };
}

void setSession() {
    session().userName = QStringLiteral("관리자");
    session().administrator = true;
    session().workingDate = QStringLiteral("2024-05-31");
}

// One PC's part. "late": the service's "0000" for serial recorded; "edit":
// the slip's supply raised through the header save; "takeback": the invoice
// row's take-back by its window's button. What it did, as the test reads it.
QString act(db::Connection& c, const QString& what, int key, const QString& serial) {
    try {
        if (what == QLatin1String("late")) {
            for (const OpenClaim& o : releasedClaimsToAsk(c))
                if (o.serial == serial)
                    return recordState(c, o, QStringLiteral("0000")) == Settled::LateAccepted
                               ? QStringLiteral("late")
                               : QStringLiteral("not late");
            return QStringLiteral("no claim");
        }
        if (what == QLatin1String("edit")) {
            slips::saveSlipHeaderChanges(
                c, key, {{QStringLiteral("TOPGITAN2"), 20000}, {QStringLiteral("TOPGITAN1"), 2000}},
                key);
            return QStringLiteral("edited");
        }
        const bool paper = column(c, key, "JUNPU_GUBUN").toInt() == 16;
        return takeBackInvoice(c, key,
                               paper ? TakeBackButton::PaperWindow : TakeBackButton::ElectronicPage)
                       .done
                   ? QStringLiteral("taken back")
                   : QStringLiteral("not taken back");
    } catch (const Error& e) {
        return QStringLiteral("refused: ") + e.userMessage();
    }
}

}  // namespace

// The other PC: runs its command; the gate holds it inside its transaction.
TEST(LateCoverChild, Act) {
    test::hubApp();
    test::ChildPc child(kPrefix);
    if (!child.started()) GTEST_SKIP() << "started only by LateCoverOnTwoPcs";
    setSession();
    const QString did =
        act(child.conn(), child.value("WHAT"), child.value("KEY").toInt(), child.value("SERIAL"));
    EXPECT_FALSE(did.startsWith(QStringLiteral("refused"))) << did.toStdString();
}

TEST(LateCoverOnTwoPcs, WhicheverPcWaitsTheAcceptedInvoiceCoversOnlyWhatItSays) {
    test::hubApp();
    test::ParentPc parent(QStringLiteral("LATECOVER.FDB"));
    ASSERT_TRUE(parent.started()) << parent.error().toStdString();
    db::Connection& c = parent.conn();
    test::MessageRecorder rec;
    setSession();
    keysFrom(c);
    test::gate::install(c, gateTriggers());
    QTemporaryDir dir;
    const QString journal = dir.path() + QStringLiteral("/service.jsonl");

    enum class Key { Slip, Accepted, Other };
    const struct {
        const char* held;  // the other PC's command, held at the gate
        Gate gate;
        Key heldOn;
        const char* here;  // this PC's, run while it is held
        Key hereOn;
        bool doubled;  // the slips invoiced again before the "0000"
    } cases[] = {
        {"edit", Editing, Key::Slip, "late", Key::Accepted, false},
        {"late", Covering, Key::Accepted, "edit", Key::Slip, false},
        {"takeback", Freeing, Key::Accepted, "takeback", Key::Other, true},
        {"takeback", Freeing, Key::Other, "takeback", Key::Accepted, true},
    };
    int customer = 0;
    for (const auto& k : cases) {
        ++customer;
        SCOPED_TRACE(std::string(k.held) + " held, " + k.here + " here");
        const int first = 10 * customer;
        addGroup(c, customer, first);
        // The customer's May consolidated electronically, the answer lost,
        // then released by the administrator.
        IssueResult released;
        {
            EdiStandIn unclear({{"falseAfterAccept", true}}, journal);
            ASSERT_TRUE(unclear.started());
            ElectronicInvoice in = electronicFrom(consolidated(c, customer, true), customer);
            released = issueElectronicInvoice(c, shopAccount(), in, platform::quietWait);
            ASSERT_EQ(released.status, IssueResult::Status::Unsettled);
        }
        c.execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_CEILING = SG_CEILING - 0.0077 WHERE "
                                 "SG_SERIALNUM = ?"),
                  {released.serial});
        ASSERT_TRUE(releaseByAdministrator(c, released.key, released.serial).released);
        int other = 0, accepted = 0;
        if (k.doubled) {
            // The clerk answered yes to the question over the released serial.
            const SavedInvoice paper = savePaperSalesInvoice(
                c, paperFrom(consolidated(c, customer, false), customer), true);
            ASSERT_EQ(paper.status, SavedInvoice::Status::Saved) << paper.message.toStdString();
            other = paper.key;
            ASSERT_EQ(act(c, QStringLiteral("late"), 0, released.serial), "late");
            accepted = scalarInt(c,
                                 QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE "
                                                "TOP_SG_SERIALNUM = ? AND JUNPU_GUBUN = 18"),
                                 {released.serial});
            ASSERT_NE(accepted, 0);
        }
        const auto keyOf = [&](Key which) {
            return which == Key::Slip ? first + 1 : which == Key::Accepted ? accepted : other;
        };
        test::gate::arm(c, int(k.gate));

        std::vector<std::unique_ptr<QProcess>> others;
        others.push_back(test::startChildPc(QStringLiteral("LateCoverChild.Act"), kPrefix,
                                            parent.database(), parent.password(),
                                            {{"WHAT", QLatin1String(k.held)},
                                             {"KEY", QString::number(keyOf(k.heldOn))},
                                             {"SERIAL", released.serial}}));
        ASSERT_TRUE(others.back());
        const bool arrived = test::gate::reached(c, *others.back());
        EXPECT_TRUE(arrived);

        // This PC's command on a connection of its own waits for the
        // customer row the other PC holds.
        db::Connection mine(QStringLiteral("mine"), 1);
        mine.attach(test::serverOptions(parent.database(), parent.password()));
        const qint64 attachment = test::attachmentOf(mine);
        QString did;
        std::thread run(
            [&] { did = act(mine, QLatin1String(k.here), keyOf(k.hereOn), released.serial); });
        db::Connection watcher(QStringLiteral("watcher"), 1);
        watcher.attach(test::serverOptions(parent.database(), parent.password()));
        if (arrived) {
            EXPECT_TRUE(test::waitUntilRunning(
                watcher, attachment,
                QStringLiteral("FROM GOGAEK WHERE GOGAEKCOUNT = ? WITH LOCK")));
        }
        test::gate::open(c);
        test::expectChildPcsSucceed(others);
        run.join();
        c.clearStatementCache();

        const QString mark = column(c, first + 1, "SAEGUM_PRINT").toString();
        if (!k.doubled) {
            // Corrected first, the slips stand apart, both: the invoice covers
            // what gives its figures or nothing. Taken back first, both are
            // the invoice's and the correction is refused.
            const int stands = scalarInt(c,
                                         QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP "
                                                        "WHERE TOP_SG_SERIALNUM = ? AND "
                                                        "JUNPU_GUBUN = 18"),
                                         {released.serial});
            const bool editFirst = QLatin1String(k.held) == QLatin1String("edit");
            EXPECT_EQ(column(c, first, "SAEGUM_PRINT_INT").toInt(), editFirst ? 0 : stands);
            if (editFirst) {
                EXPECT_EQ(did, "late");
                EXPECT_EQ(mark, "0");
                EXPECT_EQ(column(c, first, "SAEGUM_PRINT").toString(), "0");
                EXPECT_EQ(column(c, first + 1, "TOPGITAN2").toInt(), 20000);
            } else {
                EXPECT_TRUE(did.startsWith(QStringLiteral("refused: [ 세금계산서 발행전표 ]")))
                    << did.toStdString();
                EXPECT_TRUE(column(c, first + 1, "SAEGUM_PRINT").isNull());
                EXPECT_EQ(column(c, first + 1, "SAEGUM_PRINT_INT").toInt(), stands);
                EXPECT_EQ(column(c, first + 1, "TOPGITAN2").toInt(), 10000);
            }
        } else {
            // Both taken back: the slips are free and nothing covers them.
            EXPECT_EQ(did, "taken back");
            for (int slip : {first, first + 1}) {
                EXPECT_EQ(column(c, slip, "SAEGUM_PRINT").toString(), "0") << slip;
                EXPECT_EQ(column(c, slip, "SAEGUM_PRINT_INT").toInt(), 0) << slip;
            }
            EXPECT_EQ(column(c, accepted, "SAEGUM_PRINT").toString(), "0");
            EXPECT_EQ(consolidated(c, customer, false).keys, (std::vector<int>{first, first + 1}));
        }
    }
}
