// Two PCs on one server: a take-back, the delete of a paper invoice's row or
// "세금일괄발행 취소" on one PC while the other unlinks the branch whose slips
// it frees or links it to another head office. Whichever PC's transaction is
// held open between its read and its commit, every freed slip ends on the
// head office its customer has as committed last, in its header and lines.
//
// The hold is a gate of the test's own: a trigger that, the first time the
// armed kind of write passes it, tells the parent (in a transaction of its
// own) and then waits inside the statement until the parent opens it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <thread>

#include "claim_fixture.h"
#include "core/session.h"
#include "core/slips/slipdelete.h"
#include "customers/customerrecord.h"
#include "customers/slipsearch.h"
#include "customers/test_hub_fixture.h"
#include "gate_fixture.h"
#include "support/childpc.h"
#include "support/lockwait.h"
#include "taxinvoice/invoicelists.h"
#include "taxinvoice/papersalesinvoice.h"
#include "taxinvoice/slipinvoice.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using namespace vimbo::test::claims;

namespace {

constexpr char kPrefix[] = "VIMBO_FREEING_CHILD";
const QString kNumber = QStringLiteral("123-45-67890");

// What the gate holds: the first slip freed, or the first line a link moves.
enum Gate { Freeing = 1, Linking = 2 };

// The gate's triggers (gate_fixture.h).
QStringList gateTriggers() {
    return {
        QStringLiteral("CREATE TRIGGER TEST_GATE_FREED FOR PANMAETOP ACTIVE AFTER UPDATE POSITION "
                       "30 AS\n"
                       "BEGIN\n"
                       "  IF (OLD.SAEGUM_PRINT IS DISTINCT FROM NEW.SAEGUM_PRINT AND "
                       "NEW.SAEGUM_PRINT IN ('0', 'False')) THEN EXECUTE PROCEDURE "
                       "TEST_GATE_PASS(1);\n"
                       "END"),
        QStringLiteral("CREATE TRIGGER TEST_GATE_LINKED FOR PANMAE ACTIVE AFTER UPDATE POSITION "
                       "30 AS\n"
                       "BEGIN\n"
                       "  IF (OLD.SB_GG_SG_M_GOGAEKCOUNT IS DISTINCT FROM "
                       "NEW.SB_GG_SG_M_GOGAEKCOUNT) THEN EXECUTE PROCEDURE TEST_GATE_PASS(2);\n"
                       "END"),
    };
}

// One PC's part: the routine a user's command runs.
void act(db::Connection& c, const QString& what, int invoice, int slip, int branch, int newHead) {
    if (what == QLatin1String("takeback")) {
        EXPECT_EQ(takeBackInvoice(c, invoice, TakeBackButton::PaperWindow).freed, 2);
    } else if (what == QLatin1String("delete")) {
        EXPECT_EQ(slips::deleteSlip(c, invoice).invoiceSlips, 2);
    } else if (what == QLatin1String("cancel")) {
        EXPECT_TRUE(customers::hub::cancelBatchInvoiceMarks(c, slip));
    } else if (what == QLatin1String("unlink")) {
        customers::unlinkBranch(c, branch);
    } else if (what == QLatin1String("relink")) {
        customers::linkBranch(c, newHead, kNumber, branch);
    }
}

// What a waiting statement of each routine reads: the customer row it
// locks first.
QString waitsOn(const QString& what) {
    if (what == QLatin1String("unlink") || what == QLatin1String("relink"))
        return QStringLiteral("UPDATE GOGAEK SET");
    return QStringLiteral("FROM GOGAEK WHERE GOGAEKCOUNT = ? WITH LOCK");
}

void addSale(db::Connection& c, int key, int customer, int head) {
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                             "TOP_GG_SG_M_GOGAEKCOUNT, TOP_GG_SG_GG_N, JUNPU_GUBUN, JUNPU_GUBUN_S, "
                             "PANMAEDATE, TOPGITAN2, TOPGITAN1, TOP_PANMAE_PAY, PANMAEPAY, "
                             "TOPGITAS3, SAEGUM_PRINT, NCACHE, PANMAENAME, LOGIN_NAME) VALUES (?, "
                             "?, ?, 2, 5, '판 매', '2024-05-10', 10000, 1000, 11000, 11000, "
                             "'세별도', '0', 0, '사과', '관리자')"),
              {key, customer, head});
    c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                             "S_JAEPUM_NAME, PANMAEDATE, SAE_GO_COUNT, SB_GG_SG_M_GOGAEKCOUNT, "
                             "SB_GG_SG_GG_N) VALUES (?, ?, 1, '사과', '2024-05-10', ?, ?, 2)"),
              {key * 10, key, customer, head});
}

// "head/mark head/mark" of each slip's header and line, and of its customer now.
QString standing(db::Connection& c, int slip) {
    const db::QueryResult r = c.select(
        QStringLiteral("SELECT T.TOP_GG_SG_M_GOGAEKCOUNT, T.TOP_GG_SG_GG_N, "
                       "L.SB_GG_SG_M_GOGAEKCOUNT, L.SB_GG_SG_GG_N FROM PANMAETOP T JOIN PANMAE L "
                       "ON L.PANMAE_TOP_COUNT = T.PANMAE_TOP_COUNT WHERE T.PANMAE_TOP_COUNT = ?"),
        {slip});
    const db::Row& row = r.rows.at(0);
    return QStringLiteral("%1/%2 %3/%4")
        .arg(row[0].toInt())
        .arg(row[1].toInt())
        .arg(row[2].toInt())
        .arg(row[3].toInt());
}

QString customersHead(db::Connection& c, int customer) {
    const db::QueryResult r = c.select(
        QStringLiteral("SELECT GG_SG_M_GOGAEKCOUNT, GG_SG_GG_N FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
        {customer});
    const QString head =
        QStringLiteral("%1/%2").arg(r.rows.at(0)[0].toInt()).arg(r.rows.at(0)[1].toInt());
    return head + QLatin1Char(' ') + head;
}

void setSession() {
    session().userName = QStringLiteral("관리자");
    session().administrator = true;
    session().workingDate = QStringLiteral("2024-05-31");
}

}  // namespace

// The other PC: runs its command; the gate holds it inside its transaction.
TEST(FreeingChild, Act) {
    test::hubApp();
    test::ChildPc child(kPrefix);
    if (!child.started()) GTEST_SKIP() << "started only by FreeingOnTwoPcs";
    setSession();
    act(child.conn(), child.value("WHAT"), child.value("INVOICE").toInt(),
        child.value("SLIP").toInt(), child.value("BRANCH").toInt(), child.value("NEWHEAD").toInt());
}

TEST(FreeingOnTwoPcs, AFreedSlipTakesTheHeadOfficeCommittedLastWhicheverPcWaits) {
    test::hubApp();
    test::ParentPc parent(QStringLiteral("FREEING.FDB"));
    ASSERT_TRUE(parent.started()) << parent.error().toStdString();
    db::Connection& c = parent.conn();
    test::MessageRecorder rec;
    setSession();
    keysFrom(c);
    test::gate::install(c, gateTriggers());

    const struct {
        const char* held;  // the other PC's command, held at the gate
        Gate gate;
        const char* here;  // this PC's, run while it is held
    } cases[] = {
        {"takeback", Freeing, "unlink"}, {"takeback", Freeing, "relink"},
        {"delete", Freeing, "unlink"},   {"cancel", Freeing, "relink"},
        {"unlink", Linking, "takeback"}, {"relink", Linking, "delete"},
        {"unlink", Linking, "cancel"},
    };
    int n = 0;
    for (const auto& k : cases) {
        ++n;
        SCOPED_TRACE(std::string(k.held) + " held, " + k.here + " here");
        const QString held = QLatin1String(k.held), here = QLatin1String(k.here);
        // A head office, its branch and another head office; the branch's two
        // sales under its head office's paper consolidation (or the first as
        // its own paper invoice), and a later sale of its own.
        const int head = 100 * n + 1, branch = head + 1, newHead = head + 2;
        const int first = 1000 * n, later = first + 2;
        test::insertCustomer(
            c, head, QStringLiteral("본사%1").arg(n),
            {{"GG_SG_GG_N", 1}, {"GG_SG_M_GOGAEKCOUNT", head}, {"SAUPNO", kNumber}});
        test::insertCustomer(
            c, branch, QStringLiteral("지사%1").arg(n),
            {{"GG_SG_GG_N", 2}, {"GG_SG_M_GOGAEKCOUNT", head}, {"SAUPNO", kNumber}});
        test::insertCustomer(
            c, newHead, QStringLiteral("새본사%1").arg(n),
            {{"GG_SG_GG_N", 1}, {"GG_SG_M_GOGAEKCOUNT", newHead}, {"SAUPNO", kNumber}});
        addSale(c, first, branch, head);
        addSale(c, first + 1, branch, head);
        int invoice = 0;
        std::vector<int> freed{first, first + 1};
        if (held == QLatin1String("cancel") || here == QLatin1String("cancel")) {
            ASSERT_TRUE(markSlipAsPaperInvoice(c, first, 0).marked);
            freed = {first};
        } else {
            const SavedInvoice saved =
                savePaperSalesInvoice(c, paperFrom(consolidated(c, head, false), head));
            ASSERT_EQ(saved.status, SavedInvoice::Status::Saved) << saved.message.toStdString();
            ASSERT_EQ(saved.marked, 2);
            invoice = saved.key;
        }
        addSale(c, later, branch, head);
        test::gate::arm(c, int(k.gate));

        std::vector<std::unique_ptr<QProcess>> other;
        other.push_back(test::startChildPc(QStringLiteral("FreeingChild.Act"), kPrefix,
                                           parent.database(), parent.password(),
                                           {{"WHAT", held},
                                            {"INVOICE", QString::number(invoice)},
                                            {"SLIP", QString::number(first)},
                                            {"BRANCH", QString::number(branch)},
                                            {"NEWHEAD", QString::number(newHead)}}));
        ASSERT_TRUE(other.back());
        // The other PC holds its transaction at the gate.
        const bool arrived = test::gate::reached(c, *other.back());
        EXPECT_TRUE(arrived);

        // This PC's command on a connection of its own: it waits for the
        // other PC's customer row, or (before the rule) goes through at once.
        db::Connection mine(QStringLiteral("mine"), 1);
        mine.attach(test::serverOptions(parent.database(), parent.password()));
        const qint64 attachment = test::attachmentOf(mine);
        std::atomic<bool> done{false};
        std::thread run([&] {
            act(mine, here, invoice, first, branch, newHead);
            done = true;
        });
        db::Connection watcher(QStringLiteral("watcher"), 1);
        watcher.attach(test::serverOptions(parent.database(), parent.password()));
        const auto waiting = [&] {
            db::TxOptions o;
            o.readOnly = true;
            auto tr = watcher.begin(o);
            const int running =
                watcher
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE "
                                           "MON$ATTACHMENT_ID = ? AND MON$STATE = 1 AND "
                                           "MON$SQL_TEXT CONTAINING ?"),
                            {attachment, waitsOn(here)}, tr.get())
                    .toInt();
            tr->commit();
            return running > 0;
        };
        QElapsedTimer bound;
        bound.start();
        while (arrived && !done && !waiting() && bound.elapsed() < 60000) QThread::msleep(10);
        test::gate::open(c);
        test::expectChildPcsSucceed(other);
        run.join();

        // Every freed slip names its customer's head office as it stands now.
        for (const int slip : freed) {
            SCOPED_TRACE(slip);
            EXPECT_EQ(column(c, slip, "SAEGUM_PRINT").toString(), QStringLiteral("0"));
            EXPECT_EQ(standing(c, slip), customersHead(c, branch));
        }
        EXPECT_EQ(standing(c, later), customersHead(c, branch));
        const bool unlinked = held == QLatin1String("unlink") || here == QLatin1String("unlink");
        EXPECT_EQ(customersHead(c, branch), unlinked ? QStringLiteral("%1/0 %1/0").arg(branch)
                                                     : QStringLiteral("%1/2 %1/2").arg(newHead));
    }
}
