// A tax invoice is issued once, and an issued one is never lost: every path
// claims its slips before anything is sent, the agent's answer is recorded
// before anything is shown, a send whose answer never came is settled by
// asking the agent, and two PCs issuing the same slips at any offset end with
// one invoice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <csignal>

#include "claim_fixture.h"
#include "core/dm1.h"
#include "core/session.h"
#include "core/slips/slipdelete.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/waitwindow.h"
#include "customers/customer_fixture.h"
#include "customers/test_hub_fixture.h"
#include "platform/loopbackagent.h"
#include "sales/slipclose.h"
#include "standin_fixture.h"
#include "support/childpc.h"
#include "taxinvoice/batchissue.h"
#include "taxinvoice/claimsettle.h"
#include "taxinvoice/coveredslips.h"
#include "taxinvoice/invoicelists.h"
#include "taxinvoice/issueclaim.h"
#include "taxinvoice/papersalesinvoice.h"
#include "taxinvoice/slipinvoice.h"
#include "taxinvoice/windows/managementforms.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using vimbo::test::EdiStandIn;
using namespace vimbo::test::claims;

namespace {

// Each test starts from its own fixture object, so numbers can be hard-coded. Customer 1 has slips
// 11 and 12, customer 2 has 21 and 22, which lets one test put the two customers into different
// states side by side.
class IssueOnce : public ::testing::Test {
  protected:
    void SetUp() override {
        keysFrom(h.conn());
        // The last argument is the first slip of the group and the next number is its partner: 11
        // gives slips 11 and 12.
        addGroup(h.conn(), 1, 11);
        addGroup(h.conn(), 2, 21);
    }
    db::Connection& c() { return h.conn(); }

    test::HubDb h;
    test::MessageRecorder rec;
};

// Sets up two holds, an electronic one on slip 11 and a paper one on slip 21, then tries to take
// those slips again through five different entries. The refusals are compared by text and the side
// effects by counters read before the attempts.
TEST_F(IssueOnce, ACoveredSlipIsNeverCoveredTwice) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    const Account account = shopAccount();
    // Slip 11 issued on its own; slip 21 covered by a paper consolidation.
    ElectronicInvoice own = filledFrom(c(), electronic(1, false, 11));
    const IssueResult first = issueElectronicInvoice(c(), account, own, platform::quietWait);
    ASSERT_EQ(first.status, IssueResult::Status::Accepted) << first.message.toStdString();
    // Lists 21 and leaves 22 free on purpose. A later consolidation of 21 and 22 then mixes a held
    // slip with a free one, which is why the expected text speaks of one slip and not two.
    const SavedInvoice paper = savePaperSalesInvoice(c(), paperConsolidation(c(), 2, {21}, "종이"));
    ASSERT_EQ(paper.status, SavedInvoice::Status::Saved);

    // The two expected texts differ in date as well as in kind: the slip's own invoice carries
    // 2024-05-02, the paper consolidation 2024-05-31. A refusal that named the wrong holder would
    // not match.
    const QString byElectronic =
        QStringLiteral(
            "[ 중복발행 불가 ] 전표 1건이 이미 다른 세금계산서(작성일자 2024-05-02, 일련번호 %1)")
            .arg(first.serial);
    const QString byPaper = QStringLiteral(
        "[ 중복발행 불가 ] 전표 1건이 이미 다른 세금계산서(작성일자 2024-05-31, 종이 세금계산서)");
    // The entries report a refusal in different fields (message or refusal), so each case wraps
    // its call and hands back plain text. Building the table runs nothing; the calls happen in the
    // loop below, after the counters are read.
    struct Case {
        const char* name;
        std::function<QString()> issue;  // the refusal
        QString expected;                // how it begins
    };
    // The cases share one database and run in sequence, so a case that wrote something would
    // disturb those after it as well as the counters.
    const Case cases[] = {
        {"paper consolidation over an electronic slip",
         [&] {
             return savePaperSalesInvoice(c(), paperConsolidation(c(), 1, {11, 12}, "둘째"))
                 .message;
         },
         byElectronic},
        {"electronic consolidation over a paper-covered slip",
         [&] {
             ElectronicInvoice in = electronicConsolidation(c(), 2, {21, 22});
             return issueElectronicInvoice(c(), account, in, platform::quietWait).message;
         },
         byPaper},
        {"the slip issued again on its own",
         [&] {
             ElectronicInvoice in = filledFrom(c(), electronic(1, false, 11));
             return issueElectronicInvoice(c(), account, in, platform::quietWait).message;
         },
         QStringLiteral("[ 발행불가 ] 이 전표는 이미 전자세금계산서(일련번호 %1)로 발행되었습니다.")
             .arg(first.serial)},
        {"a covered slip printed as its own paper invoice",
         [&] { return markSlipAsPaperInvoice(c(), 21, 0).refusal; }, byPaper},
        {"a manual save over a covered slip",
         [&] {
             ElectronicInvoice in = filledFrom(c(), electronic(2, false, 21));
             return saveElectronicManually(c(), account, in).refusal;
         },
         byPaper},
    };
    // These baselines are read after the set-up, which has already sent one invoice and written
    // history. The check further down is therefore for no change, not for zero.
    const int sends = int(standIn.ops().count(QStringLiteral("SmSendTax")));
    const int history = scalarInt(c(), QStringLiteral("SELECT COUNT(*) FROM TOP_SG_HISTORY"));
    const int rows = scalarInt(c(), QStringLiteral("SELECT COUNT(*) FROM PANMAETOP"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString refusal = k.issue();
        // Only the beginning is compared, so the text after the named invoice can vary without
        // breaking the case.
        EXPECT_TRUE(refusal.startsWith(k.expected)) << refusal.toStdString();
    }
    // Nothing was sent, written or marked by any of them.
    EXPECT_EQ(standIn.ops().count(QStringLiteral("SmSendTax")), sends);
    EXPECT_EQ(scalarInt(c(), QStringLiteral("SELECT COUNT(*) FROM TOP_SG_HISTORY")), history);
    EXPECT_EQ(scalarInt(c(), QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")), rows);
    // Slips 12 and 22 were the free partners in the two mixed consolidations. Still "0" means that
    // a refused consolidation leaves no part of its group marked.
    EXPECT_EQ(column(c(), 12, "SAEGUM_PRINT").toString(), "0");
    EXPECT_EQ(column(c(), 22, "SAEGUM_PRINT").toString(), "0");

    // The marking itself never covers a slip twice nor writes a second history row.
    EXPECT_EQ(markCoveredSlips(c(), paper.key, {21, 21}), 0);
    // The one row comes from the paper consolidation at the top. Passing 21 twice for the invoice
    // that already covers it returned 0 newly marked slips and added nothing here.
    EXPECT_EQ(historyRows(c(), 21), 1);
    // A slip's own paper invoice may be printed again.
    ASSERT_TRUE(markSlipAsPaperInvoice(c(), 12, 0).marked);
    EXPECT_TRUE(markSlipAsPaperInvoice(c(), 12, 1).marked);

    // A batch whose group another invoice took meanwhile names that invoice.
    addGroup(c(), 3, 31);
    // The row has to be read while the group is still free, because the point is a batch list that
    // has gone stale. The invoice issued next takes slip 31 alone, so the batch meets one held
    // slip and one free one.
    const std::optional<BatchRow> row = batchRowOf(c(), true, 3);
    ASSERT_TRUE(row);
    ElectronicInvoice taken = electronicConsolidation(c(), 3, {31});
    ASSERT_EQ(issueElectronicInvoice(c(), account, taken, platform::quietWait).status,
              IssueResult::Status::Accepted);
    const BatchSend late =
        sendBatchRow(c(), account, batchRequest(true), *row, false, platform::quietWait);
    EXPECT_EQ(late.status, BatchSend::Status::Refused);
    EXPECT_TRUE(late.message.startsWith(QStringLiteral("[ 중복발행 불가 ] 전표 1건이")))
        << late.message.toStdString();
    // The batch row stood for the whole group, yet the free slip 32 is not issued without its
    // partner: one held slip refuses the row.
    EXPECT_EQ(column(c(), 32, "SAEGUM_PRINT").toString(), "0");
    EXPECT_EQ(historyRows(c(), 31), 1);
}

// These refusals arrive as a thrown Error and not as an IssueResult, so the test needs a try block
// where the other tests read a status.
TEST_F(IssueOnce, AFigureBeyondTheRangeIsRefusedBeforeAnythingIsClaimed) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    const int rows = scalarInt(c(), QStringLiteral("SELECT COUNT(*) FROM PANMAETOP"));
    // Each entry pairs the quoted field name that must open the message with a change that spoils
    // just that field. The total is tried with a huge negative number, so the limit is checked on
    // both sides of zero.
    for (const auto& [field, set] :
         std::initializer_list<std::pair<const char*, std::function<void(ElectronicInvoice&)>>>{
             {"'공급가액'", [](ElectronicInvoice& in) { in.doc.supply = 1e12; }},
             {"'합계금액'", [](ElectronicInvoice& in) { in.total = -1e308; }},
             {"'수량'", [](ElectronicInvoice& in) { in.doc.quantity = 1e9; }}}) {
        SCOPED_TRACE(field);
        // Built anew in each round, so the figure spoiled in the round before cannot cause the
        // refusal expected now.
        ElectronicInvoice in = electronic(1, true);
        set(in);
        try {
            issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
            // Reached only when the call returned without throwing, which would mean that the
            // figure was let through.
            ADD_FAILURE() << "not refused";
        } catch (const Error& e) {
            EXPECT_TRUE(e.userMessage().startsWith(QString::fromUtf8(field)))
                << e.userMessage().toStdString();
        }
    }
    // A consolidated invoice is itself a row of PANMAETOP, beside the slips, so an unchanged count
    // shows that no invoice row was left behind by the refused attempts.
    EXPECT_EQ(scalarInt(c(), QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")), rows);
    EXPECT_FALSE(standIn.ops().contains(QStringLiteral("SmSendTax")));
}

// Walks one slip through issue, take-back, a second attempt that stops at the question, and the
// same attempt once confirmed.
TEST_F(IssueOnce, ATakenBackInvoiceIsAskedAboutBeforeItsSlipGoesAgain) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    const Account account = shopAccount();
    ElectronicInvoice in = filledFrom(c(), electronic(1, false, 11));
    const IssueResult first = issueElectronicInvoice(c(), account, in, platform::quietWait);
    ASSERT_EQ(first.status, IssueResult::Status::Accepted);
    // The confirmation says the service keeps it.
    EXPECT_TRUE(takeBackQuestion(c(), 11).contains(first.serial));
    EXPECT_TRUE(takeBackQuestion(c(), 11).startsWith(kTakeBackQuestion));
    ASSERT_TRUE(takeBackInvoice(c(), 11, TakeBackButton::ElectronicPage).done);
    // The slip is free again in the books at this point, so the question that follows has to come
    // from the record of the earlier serial and not from the slip's mark.
    EXPECT_EQ(column(c(), 11, "SAEGUM_PRINT").toString(), "0");

    in = filledFrom(c(), electronic(1, false, 11));
    const IssueResult ask = issueElectronicInvoice(c(), account, in, platform::quietWait);
    EXPECT_EQ(ask.status, IssueResult::Status::AskFirst);
    EXPECT_TRUE(ask.message.contains(first.serial)) << ask.message.toStdString();
    EXPECT_TRUE(ask.message.contains(QStringLiteral("2024-05-31")));
    in = filledFrom(c(), electronic(1, false, 11));
    // The trailing true stands for the user's yes. The same call without it stopped at AskFirst
    // just above.
    const IssueResult again = issueElectronicInvoice(c(), account, in, platform::quietWait, true);
    ASSERT_EQ(again.status, IssueResult::Status::Accepted);
    EXPECT_NE(again.serial, first.serial);
    // The take-back changed the books and not the service, which now holds both the old serial and
    // the new one.
    EXPECT_EQ(standIn.accepted().size(), 2);
}

// Leaves two sends without an answer, one that the service accepted and one that it never took,
// and follows both to their ends: the first is confirmed, the second released. Between the two,
// every tried way of undoing or repeating them must refuse.
TEST_F(IssueOnce, AnAnswerThatNeverCameIsSettledByAskingTheAgent) {
    const Account account = shopAccount();
    QTemporaryDir dir;
    const QString journal = dir.path() + QStringLiteral("/service.jsonl");
    int accepted = 0, released = 0;
    {
        // The agent ends after the service accepted, before it answers.
        EdiStandIn dying({{"dieAfterSend", true}}, journal);
        ASSERT_TRUE(dying.started());
        ElectronicInvoice in = filledFrom(c(), electronic(1, false, 11));
        const IssueResult r = issueElectronicInvoice(c(), account, in, platform::quietWait);
        EXPECT_EQ(r.status, IssueResult::Status::Unsettled);
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("[ 전송확인 필요 ]")));
        accepted = r.key;
        // An invoice issued for a single slip has no row of its own, so its send state is read
        // from slip 11 itself. The consolidation below has its own row, and its slips point to
        // that row by key.
        EXPECT_EQ(column(c(), 11, "TOP_SG_SEND_STATE").toString(), SendState::Unsettled);
        // The serial is known here although no answer came back, which is what makes it possible
        // to ask the agent about it later.
        EXPECT_EQ(dying.accepted(), QStringList{r.serial});
    }
    {
        // An agent that holds the send past the ceiling: the claim stays. The
        // service ends before it takes the invoice.
        // The ceiling comes once the send is in the service's hands.
        EdiStandIn silent({{"acceptOnFile", journal + QStringLiteral(".never")}}, journal, false);
        ASSERT_TRUE(silent.started());
        test::GatedCeiling ceiling(silent.port(), silent.journalPath());
        ElectronicInvoice in = electronicConsolidation(c(), 2, {21, 22});
        const IssueResult r =
            issueElectronicInvoice(c(), account, in, ceiling.agent().waiter(), false,
                                   QDeadlineTimer(platform::kAgentCeilingMs));
        // Must hold before the status means anything: the case is about a send that was handed
        // over and then fell silent, not about one that never left.
        ASSERT_TRUE(ceiling.agent().sendReceived());
        EXPECT_EQ(r.status, IssueResult::Status::Unsettled);
        released = r.key;
        EXPECT_EQ(column(c(), 21, "SAEGUM_PRINT_INT").toInt(), released);
        // Either the service recorded no call at all or it did not accept this serial. That is the
        // difference from the first block, and it is why this invoice may be released in the end.
        EXPECT_TRUE(silent.ops().isEmpty() || !silent.accepted().contains(r.serial));
    }
    // Both stand as "전송확인 필요": in the list, against a second issue and a take-back.
    ListFilter f;
    f.from = kFrom;
    f.to = kTo;
    const db::QueryResult list = detailList(c(), f, DetailPage::Electronic);
    // Counts rows by the text the user sees in the state column, so other rows in the date range
    // do not matter.
    int unsettled = 0;
    for (size_t i = 0; i < list.rows.size(); ++i)
        if (list.value(i, kSendStateColumn).toString() == kUnsettledText) ++unsettled;
    EXPECT_EQ(unsettled, 2);
    ElectronicInvoice twice = filledFrom(c(), electronic(1, false, 11));
    EXPECT_TRUE(issueElectronicInvoice(c(), account, twice, platform::quietWait)
                    .message.startsWith(QStringLiteral("[ 전송확인 필요 ]")));
    EXPECT_EQ(takeBackRefusal(c(), released), kUnsettledTakeBack);
    // Nor does a delete of the invoice or the editor's cancel of the slip undo it.
    for (const auto& undo : std::initializer_list<std::function<void()>>{
             [&] { slips::deleteSlip(c(), released); },
             [&] { sales::releaseInvoiceMark(c(), 11); }}) {
        // The delete is given the key of the consolidated invoice, the cancel the number of the
        // slip. Both must throw the same text, since undoing either would free slips for a second
        // issue while the first send may still have reached the service.
        try {
            undo();
            ADD_FAILURE() << "not refused";
        } catch (const Error& e) {
            EXPECT_EQ(e.userMessage(), kUnsettledSendRefusal);
        }
    }

    // No agent: nothing settles.
    SettleResult none = settleUnsettledInvoices(c(), account, platform::quietWait);
    EXPECT_EQ(none.left, 2);
    EXPECT_FALSE(none.message.isEmpty());
    // The service started again knows what it accepted, and not the other:
    // a serial it does not know may still be on its way, and stays.
    EdiStandIn again({}, journal);
    ASSERT_TRUE(again.started());
    // The second round shows that settling can be repeated. The first finds the accepted serial
    // and counts 1, the second has nothing new and counts 0, and the unknown one is left both
    // times.
    for (int round = 0; round < 2; ++round) {
        const SettleResult s = settleUnsettledInvoices(c(), account, platform::quietWait);
        EXPECT_EQ(s.accepted, round == 0 ? 1 : 0);
        EXPECT_EQ(s.released, 0);
        EXPECT_EQ(s.left, 1);
        EXPECT_EQ(s.unanswered, 0);
        EXPECT_FALSE(settleMessage(s).contains(QStringLiteral("응답을 받지 못했습니다")));
    }
    EXPECT_EQ(column(c(), accepted, "TOP_SG_SEND_STATE").toString(), SendState::Accepted);
    EXPECT_EQ(column(c(), accepted, "SG_P_EDI_1").toInt(), 1);
    EXPECT_EQ(column(c(), released, "TOP_SG_SEND_STATE").toString(), SendState::Unsettled);
    // Unknown after the claim's ceiling, and still ten minutes later: released.
    c().execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_CEILING = SG_CEILING - 0.0077 WHERE "
                               "SG_TOP_COUNT = ?"),
                {released});
    // The updates move stored times back instead of waiting. They count in days: 0.0077 is about
    // 11 minutes (0.0077 x 1440 = 11.1) and 0.0070 about 10.1, just over the ten minutes. Being
    // past the ceiling is not enough for a release; the serial must still be unknown after that
    // further wait.
    EXPECT_EQ(settleUnsettledInvoices(c(), account, platform::quietWait).released, 0);
    c().execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_UNKNOWN_FIRST = SG_UNKNOWN_FIRST - "
                               "0.0070 WHERE SG_TOP_COUNT = ?"),
                {released});
    const SettleResult s = settleUnsettledInvoices(c(), account, platform::quietWait);
    EXPECT_EQ(s.released, 1);
    EXPECT_EQ(s.left, 0);
    // The invoice row goes; its serial keeps its slips, which keep their history.
    EXPECT_TRUE(column(c(), released, "PANMAE_TOP_COUNT").isNull());
    // The serial's record outlives the invoice row and keeps the removed key, so the two slips, 21
    // and 22, can still be traced to the released serial.
    EXPECT_EQ(
        scalarInt(c(),
                  QStringLiteral("SELECT COUNT(*) FROM TOP_SG_SERIAL_SLIP X JOIN TOP_SG_SERIAL "
                                 "S ON S.SG_SERIALNUM = X.SG_SERIALNUM WHERE S.SG_TOP_COUNT "
                                 "= ? AND S.SG_STATE = ?"),
                  {released, SendState::Released}),
        2);
    // The slips can be issued again, while the one history row written for the claim stays as the
    // trace of the attempt.
    for (int slip : {21, 22}) {
        EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT").toString(), "0");
        EXPECT_EQ(historyRows(c(), slip), 1);
    }
    EXPECT_EQ(unsettledCount(c(), 0), 0);
}

// ---- two PCs ----------------------------------------------------------------------------

enum class Path {
    PaperConsolidation,
    ElectronicConsolidation,
    // Both PCs issue the same single slip. Its partner, slip + 1, is not touched, so the parent
    // cannot expect a history row for it.
    SlipBound,
    ElectronicBatch,
    PaperBatch,
    ConsolidationAgainstSlipBound,  // PC 1 consolidates, PC 2 issues one of its slips
};
// The run number picks the path from this list, so twelve runs use each of the six paths twice
// with different delays: SlipBound gets run 2 at 90 ms and run 8 at 150 ms. A new Path value is
// not exercised until it is listed here.
constexpr Path kPaths[] = {Path::PaperConsolidation, Path::ElectronicConsolidation,
                           Path::SlipBound,          Path::ElectronicBatch,
                           Path::PaperBatch,         Path::ConsolidationAgainstSlipBound};
constexpr int kPathCount = int(std::size(kPaths));
// How much later the second PC starts, run by run.
constexpr int kOffsetsMs[] = {0, 20, 90, 250, 600, 0, 5, 40, 150, 400, 900, 1};
// The number of runs follows the offsets, so adding a delay adds a run, with its own customer and
// slips.
constexpr int kRuns = int(std::size(kOffsetsMs));
// Time between the starts of two runs. The largest offset, 900 ms, leaves the second PC 1700 ms
// before the next run is due; a PC that overruns starts its next run late and the intended offset
// is lost.
constexpr int kStepMs = 2600;
int runCustomer(int run) { return 100 + run; }
// Run 3 uses customer 103 with slips 1030 and 1031. Steps of ten keep the pairs of different runs
// apart, so one run cannot block another.
int runSlip(int run) { return 1000 + 10 * run; }
// Says whether a run must end with an invoice at the service. The mixed path counts as electronic
// because either PC's invoice is.
bool electronicPath(Path p) { return p != Path::PaperConsolidation && p != Path::PaperBatch; }

// One PC's part of a run: true when it issued.
bool issueRun(db::Connection& c, Path path, int pc, int run) {
    const int customer = runCustomer(run), slip = runSlip(run);
    const Account account = shopAccount();
    switch (path) {
        case Path::PaperConsolidation:
            return savePaperSalesInvoice(c, paperConsolidation(c, customer, {slip, slip + 1},
                                                               QStringLiteral("일괄 PC%1").arg(pc)))
                       .status == SavedInvoice::Status::Saved;
        case Path::ConsolidationAgainstSlipBound:
            // PC 2 picks the second slip of the pair that PC 1 consolidates, so the two invoices
            // overlap in one slip and are not the same document.
            if (pc == 2) {
                ElectronicInvoice in = filledFrom(c, electronic(customer, false, slip + 1));
                return issueElectronicInvoice(c, account, in, platform::quietWait).status ==
                       IssueResult::Status::Accepted;
            }
            // PC 1 goes on into the plain electronic consolidation of both slips.
            [[fallthrough]];
        case Path::ElectronicConsolidation: {
            ElectronicInvoice in = electronicConsolidation(c, customer, {slip, slip + 1});
            return issueElectronicInvoice(c, account, in, platform::quietWait).status ==
                   IssueResult::Status::Accepted;
        }
        case Path::SlipBound: {
            ElectronicInvoice in = filledFrom(c, electronic(customer, false, slip));
            return issueElectronicInvoice(c, account, in, platform::quietWait).status ==
                   IssueResult::Status::Accepted;
        }
        case Path::ElectronicBatch:
        case Path::PaperBatch: {
            const bool e = path == Path::ElectronicBatch;
            const std::optional<BatchRow> row = batchRowOf(c, e, customer);
            // When the other PC has already taken the group, there may be no batch row left to
            // read. That counts as a refusal, not as an error.
            if (!row) return false;
            if (e)
                return sendBatchRow(c, account, batchRequest(true), *row, false,
                                    platform::quietWait)
                           .status == BatchSend::Status::Accepted;
            return savePaperBatchRow(c, batchRequest(false), *row, 0).refusal.isEmpty();
        }
    }
    return false;
}

// The body of one child PC, not a test in its own right: without the variables set by the parent
// test it skips itself.
TEST(IssueChild, Runs) {
    test::hubApp();  // the agent's thread runs its own event loop
    test::ChildPc child("VIMBO_ISSUE_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by IssueOnTwoPcs";
    const int pc = child.value("PC").toInt();
    session().userName = QStringLiteral("PC%1").arg(pc);
    session().workingDate = QStringLiteral("2024-05-31");
    platform::setTaxInvoiceAgent(
        std::make_unique<platform::LoopbackTaxAgent>(quint16(child.value("PORT").toUInt())));
    // An absolute clock time chosen by the parent. Both children count from it, so they need no
    // signal between them.
    const qint64 start = child.value("AT").toLongLong();
    for (int run = 0; run < kRuns; ++run) {
        // For run 4, PC 1 starts at start + 10400 ms and PC 2 at start + 10400 + 600 = 11000 ms.
        // Sleeping in steps of 1 ms keeps the short offsets meaningful.
        const qint64 at = start + qint64(run) * kStepMs + (pc == 2 ? kOffsetsMs[run] : 0);
        while (QDateTime::currentMSecsSinceEpoch() < at) QThread::msleep(1);
        const Path path = kPaths[run % kPathCount];
        try {
            const bool issued = issueRun(child.conn(), path, pc, run);
            // Losing the race is a normal result and is just printed. A child fails only through
            // an exception; whether exactly one PC won is judged by the parent from the books.
            printf("RUN %d PC %d %s\n", run, pc, issued ? "issued" : "refused");
        } catch (const std::exception& e) {
            ADD_FAILURE() << "run " << run << ": " << e.what();
        }
    }
    platform::setTaxInvoiceAgent(nullptr);
}

// Creates the database, the slips and a single service, lets two child processes race over them,
// and then judges the result from the books and from what the service accepted.
TEST(IssueOnTwoPcs, TheSameSlipsAtAnyOffsetEndWithOneInvoice) {
    test::hubApp();
    test::ParentPc pc1(QStringLiteral("ISSUE.FDB"));
    ASSERT_TRUE(pc1.started()) << pc1.error().toStdString();
    db::Connection& c = pc1.conn();
    keysFrom(c);
    for (int run = 0; run < kRuns; ++run) addGroup(c, runCustomer(run), runSlip(run));
    EdiStandIn standIn({}, {}, false);
    ASSERT_TRUE(standIn.started());
    // The four seconds are for both children to start and connect. A child that needed longer
    // would begin its first run late and miss the planned offset.
    const QString at = QString::number(QDateTime::currentMSecsSinceEpoch() + 4000);
    std::vector<std::unique_ptr<QProcess>> pcs;
    for (int pc = 1; pc <= 2; ++pc) {
        pcs.push_back(test::startChildPc(
            QStringLiteral("IssueChild.Runs"), "VIMBO_ISSUE_CHILD", pc1.database(), pc1.password(),
            {{"PC", QString::number(pc)}, {"PORT", QString::number(standIn.port())}, {"AT", at}}));
        ASSERT_TRUE(pcs.back());
    }
    test::expectChildPcsSucceed(pcs);

    int electronicRuns = 0;
    for (int run = 0; run < kRuns; ++run) {
        const Path path = kPaths[run % kPathCount];
        SCOPED_TRACE(QStringLiteral("run %1, path %2, offset %3 ms")
                         .arg(run)
                         .arg(int(path))
                         .arg(kOffsetsMs[run])
                         .toStdString());
        const int slip = runSlip(run);
        // Zero would mean that the two PCs blocked each other, two that the slip was issued twice.
        EXPECT_EQ(issuedDocuments(c, runCustomer(run), slip), 1);
        for (int s : {slip, slip + 1}) EXPECT_LE(historyRows(c, s), 1);
        // The stricter check applies where the winner covers both slips. In the two paths left out
        // it may take one: if PC 2 wins the mixed path, slip + 1 gets a history row and the first
        // slip gets none.
        if (path != Path::SlipBound && path != Path::ConsolidationAgainstSlipBound) {
            for (int s : {slip, slip + 1}) EXPECT_EQ(historyRows(c, s), 1);
        }
        if (electronicPath(path)) ++electronicRuns;
    }
    // Every invoice the service accepted is in the books, as issued; none twice.
    const QStringList accepted = standIn.accepted();
    // Four of the six paths are electronic, so the twelve runs must leave eight accepted invoices.
    // Fewer would be a lost one, more a double.
    EXPECT_EQ(accepted.size(), electronicRuns);
    expectEachRecordedAccepted(c, accepted);
    EXPECT_EQ(unsettledCount(c, 0), 0);
}

// ---- a program ended between the send and its record --------------------------------------

TEST(IssueChild, SendAndWait) {
    // The program that the crash test kills. It has its own variable, so starting it does not
    // start the racing child above, and the other way round.
    test::hubApp();
    test::ChildPc child("VIMBO_SEND_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by IssueAfterACrash";
    session().workingDate = QStringLiteral("2024-05-31");
    platform::setTaxInvoiceAgent(
        std::make_unique<platform::LoopbackTaxAgent>(quint16(child.value("PORT").toUInt())));
    ElectronicInvoice in = electronicConsolidation(child.conn(), 1, {11, 12});
    // The agent holds its answer: the parent ends this program meanwhile.
    issueElectronicInvoice(child.conn(), shopAccount(), in, platform::quietWait);
    // Reached only if the send returned before the kill, in which case the crash was never tested.
    ADD_FAILURE() << "the program should have been ended during the send";
}

// Kills a program after the service accepted its invoice and before the answer was recorded, then
// checks that the claim left in the database is enough to block a second issue and to find the
// serial again.
TEST(IssueAfterACrash, TheSendIsSettledToItsSerialAndNotSentAgain) {
    test::hubApp();
    test::ParentPc pc1(QStringLiteral("CRASH.FDB"));
    ASSERT_TRUE(pc1.started()) << pc1.error().toStdString();
    db::Connection& c = pc1.conn();
    keysFrom(c);
    addGroup(c, 1, 11);
    QTemporaryDir dir;
    const QString journal = dir.path() + QStringLiteral("/service.jsonl");
    // The 20 seconds are the window for the kill: the acceptance is already in the journal while
    // the child still waits for its answer.
    auto standIn =
        std::make_unique<EdiStandIn>(QJsonObject{{"holdAfterSendMs", 20000}}, journal, false);
    ASSERT_TRUE(standIn->started());
    std::unique_ptr<QProcess> child = test::startChildPc(
        QStringLiteral("IssueChild.SendAndWait"), "VIMBO_SEND_CHILD", pc1.database(),
        pc1.password(), {{"PORT", QString::number(standIn->port())}});
    ASSERT_TRUE(child);
    QElapsedTimer clock;
    clock.start();
    while (standIn->accepted().isEmpty() && clock.elapsed() < 30000) QThread::msleep(20);
    ASSERT_EQ(standIn->accepted().size(), 1);
    // Taken from the service, because the killed child has no way to report it.
    const QString serial = standIn->accepted().first();
    ::kill(pid_t(child->processId()), SIGKILL);
    child->waitForFinished(10000);
    // The server may hold the dead program's connection for a while. The books are read only after
    // it is dropped, so nothing of that session is still in the way.
    test::waitForServerToDrop(c, child->processId());

    // The claim stands, "SENDING", and keeps its slips from a second issue.
    const QVariant key = c.scalar(
        QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE TOP_SG_SERIALNUM = ?"),
        {serial});
    ASSERT_FALSE(key.isNull());
    EXPECT_EQ(column(c, key.toInt(), "TOP_SG_SEND_STATE").toString(), SendState::Sending);
    EXPECT_EQ(column(c, 11, "SAEGUM_PRINT_INT").toInt(), key.toInt());
    // The first service has to go before the second opens the same journal. This also shows that
    // the refusal below rests on the claim in the database and not on the old agent.
    standIn.reset();
    EdiStandIn again({}, journal);
    ASSERT_TRUE(again.started());
    ElectronicInvoice second = electronicConsolidation(c, 1, {11, 12});
    const IssueResult refused =
        issueElectronicInvoice(c, shopAccount(), second, platform::quietWait);
    EXPECT_EQ(refused.status, IssueResult::Status::Refused);
    EXPECT_TRUE(refused.message.contains(serial)) << refused.message.toStdString();

    // A claim younger than the ceiling is another PC's send under way.
    EXPECT_EQ(settleUnsettledInvoices(c, shopAccount(), platform::quietWait).accepted, 0);
    // The trailing 0 replaces the default ceiling, so the claim counts as old enough at once. The
    // call before it used the default and had to leave the claim alone.
    const SettleResult s = settleUnsettledInvoices(c, shopAccount(), platform::quietWait, 0);
    EXPECT_EQ(s.accepted, 1);
    EXPECT_EQ(column(c, key.toInt(), "TOP_SG_SEND_STATE").toString(), SendState::Accepted);
    // Settling asked about the serial and did not send it again.
    EXPECT_EQ(again.accepted().size(), 1);
    for (int slip : {11, 12}) EXPECT_EQ(historyRows(c, slip), 1);
}

}  // namespace

namespace {

// Pictures for a person to look at: VIMBO_SCREENSHOT_DIR=/some/folder.
TEST_F(IssueOnce, Screenshots) {
    const QString dir = qEnvironmentVariable("VIMBO_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "VIMBO_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    const Account account = shopAccount();
    {
        // The two blocks give the list one accepted invoice and one whose answer never came, so
        // the picture shows both states.
        EdiStandIn standIn;
        ASSERT_TRUE(standIn.started());
        ElectronicInvoice own = filledFrom(c(), electronic(1, false, 11));
        issueElectronicInvoice(c(), account, own, platform::quietWait);
    }
    {
        EdiStandIn dying({{"dieAfterSend", true}});
        ASSERT_TRUE(dying.started());
        ElectronicInvoice in = electronicConsolidation(c(), 2, {21, 22});
        issueElectronicInvoice(c(), account, in, platform::quietWait);
    }
    TMain_SaeGum_JJ_Form w(nullptr, {{QStringLiteral("workingDate"), QDate(2024, 5, 31)}});
    w.resize(1024, 700);
    w.show();
    // The window has to be laid out and painted before it can be grabbed. The same is needed after
    // the scroll bars are moved.
    QCoreApplication::processEvents();
    w.grab().save(dir + QStringLiteral("/management_states.png"));
    // The state column stands beside the serial, at the right.
    for (QScrollBar* bar :
         w.findChild<ui::TkccxGrid*>(QStringLiteral("DBGridEh1"))->findChildren<QScrollBar*>())
        if (bar->orientation() == Qt::Horizontal) bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    w.grab().save(dir + QStringLiteral("/management_states_right.png"));
    bool done = false;
    // The wait window blocks this function, so the picture is taken by a timer that fires inside
    // its event loop. The timer then sets the flag that ends the wait; the deadline of 5 seconds
    // ends it otherwise.
    QTimer::singleShot(600, [&] {
        if (QWidget* wait = QApplication::activeModalWidget())
            wait->grab().save(dir + QStringLiteral("/wait_window.png"));
        done = true;
    });
    ui::waitInWindow(
        &w, ui::kAgentWaitText, [&] { return done; }, QDeadlineTimer(5000));
}

}  // namespace
