// The batch windows' electronic send and paper "인쇄 저장" against another
// PC's save of a listed slip that is still open when the button is pressed:
// the slip's new customer, head office or date, its amounts or its delete
// commit while the press waits for the slip or its customer, and the press
// refuses without claiming, writing or sending anything. Without such a save
// the invoice covers exactly the slips its row listed.
#include <gtest/gtest.h>

#include <QProcess>
#include <cstdio>

#include "claim_fixture.h"
#include "core/session.h"
#include "core/slips/headersave.h"
#include "core/slips/slipdelete.h"
#include "customers/test_hub_fixture.h"
#include "platform/loopbackagent.h"
#include "standin_fixture.h"
#include "support/childpc.h"
#include "support/lockwait.h"
#include "taxinvoice/batchissue.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using vimbo::test::EdiStandIn;
using namespace vimbo::test::claims;

namespace {

constexpr const char* kChild = "VIMBO_INFLIGHT_CHILD";
// The customer a moved slip goes to, and where a slip comes from.
constexpr int kElsewhere = 9;

void setSession() {
    session().userName = QStringLiteral("관리자");
    session().administrator = true;
    session().workingDate = QStringLiteral("2024-05-31");
}

// The other PC's save of one slip, as the customer window's list or an
// editor's header post writes it, or its delete.
// "customer" moves it to customer `to`.
void changeSlip(db::Connection& c, db::Transaction& tr, const QString& what, int slip, int to) {
    slips::HeaderChanges changes;
    if (what == QLatin1String("customer"))
        changes = {{QStringLiteral("GOGAEKCOUNT"), to},
                   {QStringLiteral("TOP_GG_SG_M_GOGAEKCOUNT"), to}};
    else if (what == QLatin1String("headoffice"))
        changes = {{QStringLiteral("TOP_GG_SG_M_GOGAEKCOUNT"), kElsewhere}};
    else if (what == QLatin1String("date"))
        changes = {{QStringLiteral("PANMAEDATE"), QDate(2024, 6, 3)}};
    else if (what == QLatin1String("amount"))
        changes = {{QStringLiteral("TOPGITAN2"), 11000.0},
                   {QStringLiteral("TOP_PANMAE_PAY"), 12000.0}};
    if (what == QLatin1String("delete"))
        ASSERT_TRUE(slips::deleteSlip(c, tr, slip).deleted);
    else
        ASSERT_TRUE(slips::saveSlipHeaderChanges(c, tr, slip, changes, slip));
}

int invoiceRows(db::Connection& c) {
    return scalarInt(
        c, QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN IN (16, 18)"));
}
int serials(db::Connection& c) {
    return scalarInt(c, QStringLiteral("SELECT COUNT(*) FROM TOP_SG_SERIAL"));
}
int sends(const EdiStandIn& s) { return int(s.ops().count(QStringLiteral("SmSendTax"))); }

// The slips an invoice covers, in key order.
std::vector<int> coveredBy(db::Connection& c, int invoice) {
    std::vector<int> out;
    for (const db::Row& r :
         c.select(QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE SAEGUM_PRINT IS "
                                 "NULL AND SAEGUM_PRINT_INT = ? ORDER BY PANMAE_TOP_COUNT"),
                  {invoice})
             .rows)
        out.push_back(r[0].toInt());
    return out;
}

// "전자계산발행" or "인쇄 저장" of one listed row: its refusal (empty when it
// invoiced the row) and the invoice's key.
struct Pressed {
    QString refusal;
    int key = 0;
};
Pressed press(db::Connection& c, bool electronicBatch, const BatchRow& row) {
    if (!electronicBatch) {
        const BatchSaved r = savePaperBatchRow(c, batchRequest(false), row, 0);
        return {r.refusal, r.key};
    }
    const BatchSend r =
        sendBatchRow(c, shopAccount(), batchRequest(true), row, false, platform::quietWait);
    if (r.status == BatchSend::Status::Accepted) return {QString(), r.key};
    return {r.message.isEmpty() ? QStringLiteral("not accepted") : r.message, r.key};
}

std::vector<int> listedKeys(const BatchRow& row) {
    std::vector<int> out;
    for (const SummedSlip& s : row.slips) out.push_back(s.key);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// The other PC: changes or deletes the slip in a transaction it holds open
// until the parent's statement waits for the slip or its customer, then
// commits.
TEST(BatchInFlightChild, HoldASave) {
    test::hubApp();
    test::ChildPc child(kChild);
    if (!child.started()) GTEST_SKIP() << "started only by BatchInFlight";
    setSession();
    db::Connection& c = child.conn();
    auto tr = c.begin();
    changeSlip(c, *tr, child.value("WHAT"), child.value("SLIP").toInt(), child.value("TO").toInt());
    std::printf("HELD\n");
    std::fflush(stdout);
    db::Connection watcher(QStringLiteral("watcher"), 1);
    watcher.attach(test::serverOptions(child.value("DB"), child.value("PASSWORD")));
    ASSERT_TRUE(test::waitUntilRunning(watcher, child.value("PARENT").toLongLong(),
                                       QStringLiteral("WITH LOCK")));
    tr->commit();
}

class BatchInFlight : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::hubApp(); }
    void SetUp() override {
        pc = std::make_unique<test::ParentPc>(QStringLiteral("INFLIGHT.FDB"));
        ASSERT_TRUE(pc->started()) << pc->error().toStdString();
        setSession();
        keysFrom(c());
        for (int customer = 1; customer <= 8; ++customer)
            addGroup(c(), customer, 10 * customer + 1);
        addGroup(c(), kElsewhere, 10 * kElsewhere + 1);
    }
    void TearDown() override { pc.reset(); }
    db::Connection& c() { return pc->conn(); }

    // The other PC's save of slip held open across press(), released by the
    // press's wait.
    void heldAcross(const QString& what, int slip, const std::function<void()>& press,
                    int to = kElsewhere) {
        std::vector<std::unique_ptr<QProcess>> other;
        other.push_back(test::startChildPc(QStringLiteral("BatchInFlightChild.HoldASave"), kChild,
                                           pc->database(), pc->password(),
                                           {{"WHAT", what},
                                            {"SLIP", QString::number(slip)},
                                            {"PARENT", QString::number(test::attachmentOf(c()))},
                                            {"TO", QString::number(to)}}));
        ASSERT_TRUE(other.back());
        ASSERT_TRUE(test::waitForOutput(*other.back(), "HELD"));
        press();
        test::expectChildPcsSucceed(other);
    }

    std::unique_ptr<test::ParentPc> pc;
};

// Each save in flight refuses both batches' presses; nothing is claimed,
// written or sent, and the listed slips stay free. The next press, over a
// list made again, invoices exactly the slips listed.
TEST_F(BatchInFlight, ASaveHeldOpenAcrossThePressRefusesIt) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    const struct {
        bool electronicBatch;
        const char* what;
        int customer;
    } cases[] = {
        {true, "customer", 1}, {true, "headoffice", 2}, {true, "date", 3},  {true, "amount", 4},
        {true, "delete", 5},   {false, "customer", 6},  {false, "date", 7}, {false, "amount", 8},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.electronicBatch ? "electronic " : "paper ") + k.what);
        const std::optional<BatchRow> row = batchRowOf(c(), k.electronicBatch, k.customer);
        ASSERT_TRUE(row);
        const int first = 10 * k.customer + 1, second = first + 1;
        ASSERT_EQ(listedKeys(*row), (std::vector<int>{first, second}));
        const int invoices = invoiceRows(c()), drawn = serials(c()), sent = sends(standIn);
        QString refusal;
        heldAcross(QString::fromLatin1(k.what), second,
                   [&] { refusal = press(c(), k.electronicBatch, *row).refusal; });
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("[ 집계 변경 ]"))) << refusal.toStdString();
        EXPECT_EQ(invoiceRows(c()), invoices);
        EXPECT_EQ(serials(c()), drawn);
        EXPECT_EQ(sends(standIn), sent);
        for (int slip : {first, second})
            if (!column(c(), slip, "PANMAE_TOP_COUNT").isNull()) {
                EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT").toString(), "0") << slip;
                EXPECT_EQ(historyRows(c(), slip), 0) << slip;
            }

        // Listed again, the group is what stands now, and its invoice covers that.
        const std::optional<BatchRow> again = batchRowOf(c(), k.electronicBatch, k.customer);
        ASSERT_TRUE(again);
        const Pressed invoiced = press(c(), k.electronicBatch, *again);
        ASSERT_TRUE(invoiced.refusal.isEmpty()) << invoiced.refusal.toStdString();
        EXPECT_EQ(coveredBy(c(), invoiced.key), listedKeys(*again));
        const bool stays = std::string(k.what) == "amount";
        EXPECT_EQ(listedKeys(*again),
                  (stays ? std::vector<int>{first, second} : std::vector<int>{first}));
    }
    // The slips that left are another customer's or June's, still free.
    for (int slip : {12, 22, 32, 62, 72})
        EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT").toString(), "0");
}

// A slip moving into the group while the press runs: its save holds the
// customer row first, so the press waits for it, finds the group changed
// since it was listed and refuses; nothing is claimed, written or sent.
// Pressed again over a list made again, the invoice covers the newcomer too.
TEST_F(BatchInFlight, ASlipComingInWhileThePressRunsMakesItWaitAndRefuse) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    for (const bool electronicBatch : {true, false}) {
        SCOPED_TRACE(electronicBatch ? "electronic" : "paper");
        const int customer = electronicBatch ? 5 : 6, coming = electronicBatch ? 91 : 92;
        const int first = 10 * customer + 1, second = first + 1;
        const std::optional<BatchRow> row = batchRowOf(c(), electronicBatch, customer);
        ASSERT_TRUE(row);
        const int invoices = invoiceRows(c()), drawn = serials(c()), sent = sends(standIn);
        Pressed refused;
        heldAcross(
            QStringLiteral("customer"), coming,
            [&] { refused = press(c(), electronicBatch, *row); }, customer);
        EXPECT_TRUE(refused.refusal.startsWith(QStringLiteral("[ 집계 변경 ]")))
            << refused.refusal.toStdString();
        EXPECT_EQ(invoiceRows(c()), invoices);
        EXPECT_EQ(serials(c()), drawn);
        EXPECT_EQ(sends(standIn), sent);
        EXPECT_EQ(column(c(), coming, "GOGAEKCOUNT").toInt(), customer);
        for (int slip : {first, second, coming})
            EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT").toString(), "0") << slip;

        const std::optional<BatchRow> again = batchRowOf(c(), electronicBatch, customer);
        ASSERT_TRUE(again);
        EXPECT_EQ(listedKeys(*again), (std::vector<int>{first, second, coming}));
        const Pressed invoiced = press(c(), electronicBatch, *again);
        ASSERT_TRUE(invoiced.refusal.isEmpty()) << invoiced.refusal.toStdString();
        EXPECT_EQ(coveredBy(c(), invoiced.key), listedKeys(*again));
    }
}
