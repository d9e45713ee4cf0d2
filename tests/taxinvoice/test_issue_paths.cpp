// Every path that issues an invoice checks what it claims alike: a
// consolidation sends only the sums of the slips it covers as they stand
// under its claim; the electronic batch asks before issuing slips whose
// accepted invoice was taken back, as the consolidation does; both batches
// keep each invoice within the amount range; a take-back frees the slips it
// took and keeps their history; a refusal names every invoice that holds the
// slips, by its kind. On one PC and on two sharing a server.
#include <gtest/gtest.h>

#include <QProcess>

#include "claim_fixture.h"
#include "core/slips/slipdelete.h"
#include "customers/test_hub_fixture.h"
#include "ledgers/dailyledger.h"
#include "platform/loopbackagent.h"
#include "standin_fixture.h"
#include "support/childpc.h"
#include "taxinvoice/batchissue.h"
#include "taxinvoice/consolidation.h"
#include "taxinvoice/invoicelists.h"
#include "taxinvoice/issueclaim.h"
#include "taxinvoice/papersalesinvoice.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using vimbo::test::EdiStandIn;
using namespace vimbo::test::claims;

namespace {

int rows(db::Connection& c) {
    return scalarInt(c, QStringLiteral("SELECT COUNT(*) FROM PANMAETOP"));
}
int sends(const EdiStandIn& s) { return int(s.ops().count(QStringLiteral("SmSendTax"))); }

class IssuePaths : public ::testing::Test {
  protected:
    void SetUp() override { keysFrom(c()); }
    db::Connection& c() { return h.conn(); }

    test::HubDb h;
    test::MessageRecorder rec;
};

// What "일괄집계" summed is what is claimed: a slip deleted, changed, taken
// out or added since refuses the paper save, the issue and the manual save
// alike, before anything is written or sent.
TEST_F(IssuePaths, AConsolidationRefusesSlipsThatChangedSinceItSummedThem) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    const struct {
        const char* what;
        std::function<void(db::Connection&, int firstSlip, ConsolidationResult&)> change;
    } cases[] = {
        {"a slip deleted on another PC",
         [](db::Connection& c, int s, ConsolidationResult&) { slips::deleteSlip(c, s + 1); }},
        {"a slip's amounts changed",
         [](db::Connection& c, int s, ConsolidationResult&) {
             c.execute(QStringLiteral("UPDATE PANMAETOP SET TOPGITAN2 = 30000, TOPGITAN1 = 3000, "
                                      "TOP_PANMAE_PAY = 33000 WHERE PANMAE_TOP_COUNT = ?"),
                       {s + 1});
         }},
        {"a slip taken out by the sales editor's cancel",
         [](db::Connection& c, int s, ConsolidationResult&) {
             c.execute(
                 QStringLiteral(
                     "UPDATE PANMAETOP SET SAEGUM_PRINT = 'False' WHERE PANMAE_TOP_COUNT = ?"),
                 {s + 1});
         }},
        {"a slip handed over that was not summed",
         [](db::Connection&, int s, ConsolidationResult& r) { r.keys.push_back(s + 2); }},
        // Who and when: a slip moved to another customer, or out of the
        // period, as another PC's header post does; a new one in the period.
        {"a slip moved to another customer",
         [](db::Connection& c, int s, ConsolidationResult&) {
             c.execute(QStringLiteral("UPDATE PANMAETOP SET GOGAEKCOUNT = 99, "
                                      "TOP_GG_SG_M_GOGAEKCOUNT = 99 WHERE PANMAE_TOP_COUNT = ?"),
                       {s + 1});
         }},
        {"a slip moved out of the period",
         [](db::Connection& c, int s, ConsolidationResult&) {
             c.execute(
                 QStringLiteral(
                     "UPDATE PANMAETOP SET PANMAEDATE = '2024-06-03' WHERE PANMAE_TOP_COUNT = ?"),
                 {s + 1});
         }},
        {"a slip moved out and another of the same amounts moved in",
         [](db::Connection& c, int s, ConsolidationResult&) {
             const int customer = s / 10;
             addGroup(c, 90 + customer, 900 + customer * 10);
             c.execute(QStringLiteral("UPDATE PANMAETOP SET GOGAEKCOUNT = ?, "
                                      "TOP_GG_SG_M_GOGAEKCOUNT = ? WHERE PANMAE_TOP_COUNT = ?"),
                       {90 + customer, 90 + customer, s + 1});
             c.execute(QStringLiteral("UPDATE PANMAETOP SET GOGAEKCOUNT = ?, "
                                      "TOP_GG_SG_M_GOGAEKCOUNT = ? WHERE PANMAE_TOP_COUNT = ?"),
                       {customer, customer, 900 + customer * 10});
         }},
        {"a card payment of the period taken off since",
         [](db::Connection& c, int s, ConsolidationResult&) {
             c.execute(QStringLiteral(
                           "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                           "JUNPU_GUBUN_S, PANMAEDATE, IBGUM_PAY1, NCACHE, SAEGUM_PRINT) VALUES "
                           "(?, ?, 3, '수 금', '2024-05-10', 1100, 1100, '0')"),
                       {s + 5, s / 10});
         }},
        {"nothing summed handed over",
         [](db::Connection&, int, ConsolidationResult& r) { r.basis = {}; }},
    };
    int customer = 10;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ++customer;
        const int first = customer * 10;
        addGroup(c(), customer, first);
        ConsolidationResult r = consolidated(c(), customer, true);
        ASSERT_EQ(r.keys.size(), 2u);
        k.change(c(), first, r);
        const int before = rows(c()), sent = sends(standIn);

        ElectronicInvoice e = electronicFrom(r, customer);
        const IssueResult issued =
            issueElectronicInvoice(c(), shopAccount(), e, platform::quietWait);
        const QString expected = r.basis.empty() ? kConsolidationMissing : kConsolidationChanged;
        EXPECT_EQ(issued.status, IssueResult::Status::Refused);
        EXPECT_EQ(issued.message, expected);
        EXPECT_EQ(issued.caption, kConsolidationChangedCaption);
        const Recorded manual =
            saveElectronicManually(c(), shopAccount(), electronicFrom(r, customer));
        EXPECT_FALSE(manual.recorded);
        EXPECT_EQ(manual.refusal, expected);
        const SavedInvoice paper = savePaperSalesInvoice(c(), paperFrom(r, customer));
        EXPECT_EQ(paper.status, SavedInvoice::Status::Refused);
        EXPECT_EQ(paper.message, expected);

        // Nothing claimed, written, marked or sent.
        EXPECT_EQ(rows(c()), before);
        EXPECT_EQ(sends(standIn), sent);
        EXPECT_EQ(column(c(), first, "SAEGUM_PRINT").toString(), "0");
        EXPECT_EQ(historyRows(c(), first), 0);
    }
    EXPECT_EQ(scalarInt(c(), QStringLiteral("SELECT COUNT(*) FROM TOP_SG_SERIAL")), 0);

    // Unchanged, the same sums go out and both slips are covered.
    addGroup(c(), 1, 11);
    ElectronicInvoice e = electronicFrom(consolidated(c(), 1, true), 1);
    const IssueResult ok = issueElectronicInvoice(c(), shopAccount(), e, platform::quietWait);
    ASSERT_EQ(ok.status, IssueResult::Status::Accepted) << ok.message.toStdString();
    EXPECT_EQ(ok.marked, 2);
    EXPECT_EQ(column(c(), ok.key, "PANMAEPAY").toDouble(), 22000);
}

// A slip-bound invoice is issued for the slip as its form was filled: a slip
// moved to another customer or date, or with other amounts, since is
// refused for the issue and the manual save, nothing claimed or sent.
TEST_F(IssuePaths, ASlipBoundInvoiceChecksItsSlipAsTheFormWasFilled) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    addGroup(c(), 99, 991);
    const struct {
        const char* what;
        const char* change;  // on slip ?; empty: the form brought nothing
    } cases[] = {
        {"moved to another customer",
         "UPDATE PANMAETOP SET GOGAEKCOUNT = 99, TOP_GG_SG_M_GOGAEKCOUNT = 99 WHERE "
         "PANMAE_TOP_COUNT = ?"},
        {"moved to another date",
         "UPDATE PANMAETOP SET PANMAEDATE = '2024-06-03' WHERE "
         "PANMAE_TOP_COUNT = ?"},
        {"amounts changed",
         "UPDATE PANMAETOP SET TOPGITAN2 = 20000, TOP_PANMAE_PAY = 21000 "
         "WHERE PANMAE_TOP_COUNT = ?"},
        {"no slip read for the form", ""},
    };
    int customer = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ++customer;
        const int slip = customer * 10 + 1;
        addGroup(c(), customer, slip);
        ElectronicInvoice in = filledFrom(c(), electronic(customer, false, slip));
        if (*k.change)
            c().execute(QString::fromUtf8(k.change), {slip});
        else
            in.slipAsFilled.reset();
        const int before = rows(c()), sent = sends(standIn);
        const IssueResult r = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
        EXPECT_EQ(r.status, IssueResult::Status::Refused);
        EXPECT_EQ(r.message, kSlipChangedMessage);
        const Recorded manual = saveElectronicManually(c(), shopAccount(), in);
        EXPECT_FALSE(manual.recorded);
        EXPECT_EQ(manual.refusal, kSlipChangedMessage);
        EXPECT_EQ(rows(c()), before);
        EXPECT_EQ(sends(standIn), sent);
        EXPECT_TRUE(column(c(), slip, "TOP_SG_SERIALNUM").toString().isEmpty());
        EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT").toString(), "0");
    }
}

// The batch claims the very slips its list summed: one moved to another
// customer and one of the same amounts moved in leave the sums as they were,
// and still refuse the paper save and the electronic send.
TEST_F(IssuePaths, TheBatchComparesTheSlipsItListedNotOnlyTheirSums) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    addGroup(c(), 1, 11);
    addGroup(c(), 2, 21);
    addGroup(c(), 3, 31);
    for (const bool electronicBatch : {false, true}) {
        SCOPED_TRACE(electronicBatch ? "electronic" : "paper");
        const int customer = electronicBatch ? 2 : 1;
        const std::optional<BatchRow> row = batchRowOf(c(), electronicBatch, customer);
        ASSERT_TRUE(row);
        // Slip x2 leaves for customer 3; customer 3's slip of the same amounts comes.
        const int leaving = customer * 10 + 2, coming = electronicBatch ? 32 : 31;
        for (const auto& [slip, to] : {std::pair{leaving, 3}, std::pair{coming, customer}})
            c().execute(QStringLiteral("UPDATE PANMAETOP SET GOGAEKCOUNT = ?, "
                                       "TOP_GG_SG_M_GOGAEKCOUNT = ? WHERE PANMAE_TOP_COUNT = ?"),
                        {to, to, slip});
        const std::optional<BatchRow> now = batchRowOf(c(), electronicBatch, customer);
        ASSERT_TRUE(now);
        ASSERT_EQ(now->total, row->total);
        const int before = rows(c()), sent = sends(standIn);
        if (electronicBatch) {
            const BatchSend r = sendBatchRow(c(), shopAccount(), batchRequest(true), *row, false,
                                             platform::quietWait);
            EXPECT_EQ(r.status, BatchSend::Status::Refused);
            EXPECT_TRUE(r.message.startsWith(QStringLiteral("[ 집계 변경 ]")))
                << r.message.toStdString();
        } else {
            const BatchSaved r = savePaperBatchRow(c(), batchRequest(false), *row, 0);
            EXPECT_TRUE(r.refusal.startsWith(QStringLiteral("[ 집계 변경 ]")))
                << r.refusal.toStdString();
        }
        EXPECT_EQ(rows(c()), before);
        EXPECT_EQ(sends(standIn), sent);
        // A row brought without its slips claims nothing either.
        BatchRow bare = *now;
        bare.slips.clear();
        if (electronicBatch)
            EXPECT_EQ(sendBatchRow(c(), shopAccount(), batchRequest(true), bare, false,
                                   platform::quietWait)
                          .status,
                      BatchSend::Status::Refused);
        else
            EXPECT_FALSE(savePaperBatchRow(c(), batchRequest(false), bare, 0).refusal.isEmpty());
        EXPECT_EQ(rows(c()), before);
    }
}

// "자료삭제" in the management window frees the slips a consolidated
// electronic invoice took, keeps their history, and says so; the customer
// window's delete of the accepted invoice refuses before it, naming that
// take-back. Issuing the slips again electronically asks first.
TEST_F(IssuePaths, ATakeBackFreesTheSlipsItTookAndTheirNextIssueAsksFirst) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    const int customer = 1, first = 11;
    addGroup(c(), customer, first);
    ElectronicInvoice in = electronicFrom(consolidated(c(), customer, true), customer);
    const IssueResult issued = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
    ASSERT_EQ(issued.status, IssueResult::Status::Accepted) << issued.message.toStdString();

    // "전표삭제" of the accepted invoice's row: refused, nothing changed.
    const QStringList before =
        h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
    const std::optional<slips::SlipHeader> row = slips::readSlipHeader(c(), issued.key);
    ASSERT_TRUE(row);
    const slips::Refusal refused = slips::deleteRefusal(c(), nullptr, *row, true);
    EXPECT_TRUE(refused.text.contains(QStringLiteral("전자세금계산관리 → 자료삭제")))
        << refused.text.toStdString();
    EXPECT_TRUE(refused.text.contains(issued.serial));
    try {
        slips::deleteSlip(c(), issued.key);
        ADD_FAILURE() << "deleted";
    } catch (const Error& e) {
        EXPECT_EQ(e.userMessage(), refused.text);
    }
    EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), before);

    // The confirmation says what happens.
    const QString question = takeBackQuestion(c(), issued.key);
    EXPECT_TRUE(question.contains(issued.serial)) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("전표 2건은 다시 발행할 수 있는")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("발행 이력은 남습니다")));
    EXPECT_EQ(takeBackInvoice(c(), issued.key, TakeBackButton::ElectronicPage).freed, 2);
    for (int slip : {first, first + 1}) {
        EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT").toString(), "0");
        EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT_INT").toInt(), 0);
        EXPECT_EQ(historyRows(c(), slip), 1);
    }

    // Found again by the next consolidation, which asks before it sends.
    const ConsolidationResult again = consolidated(c(), customer, true);
    ASSERT_EQ(again.keys, (std::vector<int>{first, first + 1}));
    ElectronicInvoice second = electronicFrom(again, customer);
    const int sent = sends(standIn);
    const IssueResult ask = issueElectronicInvoice(c(), shopAccount(), second, platform::quietWait);
    EXPECT_EQ(ask.status, IssueResult::Status::AskFirst);
    EXPECT_TRUE(ask.message.contains(issued.serial)) << ask.message.toStdString();
    EXPECT_EQ(sends(standIn), sent);
    const IssueResult reissued =
        issueElectronicInvoice(c(), shopAccount(), second, platform::quietWait, true);
    ASSERT_EQ(reissued.status, IssueResult::Status::Accepted);
    EXPECT_EQ(reissued.marked, 2);

    // The taken-back row deleted afterwards from the customer window leaves
    // the new invoice's slips alone.
    EXPECT_EQ(slips::deleteSlip(c(), issued.key).invoiceSlips, 0);
    for (int slip : {first, first + 1}) {
        EXPECT_TRUE(column(c(), slip, "SAEGUM_PRINT").isNull());
        EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT_INT").toInt(), reissued.key);
    }

    // A consolidated paper invoice deleted from the customer window frees its
    // slips too; issuing them electronically then asks nothing.
    addGroup(c(), 3, 31);
    const SavedInvoice paper =
        savePaperSalesInvoice(c(), paperFrom(consolidated(c(), 3, false), 3));
    ASSERT_EQ(paper.status, SavedInvoice::Status::Saved) << paper.message.toStdString();
    EXPECT_TRUE(slips::invoiceRemovalNote(c(), paper.key).contains(QStringLiteral("전표 2건")));
    EXPECT_EQ(slips::deleteSlip(c(), paper.key).invoiceSlips, 2);
    EXPECT_EQ(historyRows(c(), 31), 1);
    ElectronicInvoice after = electronicFrom(consolidated(c(), 3, true), 3);
    EXPECT_EQ(issueElectronicInvoice(c(), shopAccount(), after, platform::quietWait).status,
              IssueResult::Status::Accepted);
}

// Every list counts an invoice by one rule, before and after its take-back:
// the daily ledger's sales invoices, the electronic window's three pages and
// its submission list, and the paper half-year summary. A consolidated
// electronic invoice taken back ("자료삭제") stays as an unmarked row that
// none of them counts; a paper one taken back ("삭제") goes.
TEST_F(IssuePaths, EveryListCountsATakenBackInvoiceAlike) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    addGroup(c(), 1, 11, 200000, 20000);
    addGroup(c(), 2, 21, 100000, 10000);
    ElectronicInvoice in = electronicFrom(consolidated(c(), 1, true), 1);
    const IssueResult electronic =
        issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
    ASSERT_EQ(electronic.status, IssueResult::Status::Accepted) << electronic.message.toStdString();
    const SavedInvoice paper =
        savePaperSalesInvoice(c(), paperFrom(consolidated(c(), 2, false), 2));
    ASSERT_EQ(paper.status, SavedInvoice::Status::Saved) << paper.message.toStdString();

    struct Counted {
        double daily = 0, pages = 0, submission = 0, summary = 0;
    };
    const auto counted = [&] {
        Counted k;
        k.daily =
            ledgers::daily::tradeTotals(ledgers::daily::tradeSlips(c(), kIssue)).salesInvoices;
        ListFilter f;
        f.from = kFrom;
        f.to = kTo;
        const QStringList sales{QStringLiteral("16"), QStringLiteral("18")};
        for (const DetailPage page : {DetailPage::Electronic, DetailPage::Card, DetailPage::Paper})
            k.pages +=
                invoiceTotals(detailList(c(), f, page), QStringLiteral("SAEGUM_CODE_GUBUN"), sales)
                    .salesTotal;
        k.submission = submissionTotals(submissionList(c(), f)).salesTotal;
        if (const auto s =
                halfYearSummary(c(), QDate(2024, 1, 1), QDate(2024, 6, 30), false, false))
            for (const SummaryLine& l : s->lines) k.summary += l.supply + l.vat;
        return k;
    };
    const auto expectCounted = [&](double all, double paperAlone) {
        const Counted k = counted();
        EXPECT_EQ(k.daily, all);
        EXPECT_EQ(k.pages, all);
        EXPECT_EQ(k.submission, all);
        EXPECT_EQ(k.summary, paperAlone);
    };
    {
        SCOPED_TRACE("both issued");
        expectCounted(440000 + 220000, 220000);
    }
    ASSERT_TRUE(takeBackInvoice(c(), electronic.key, TakeBackButton::ElectronicPage).done);
    ASSERT_EQ(column(c(), electronic.key, "JUNPU_GUBUN").toInt(), 18);
    {
        SCOPED_TRACE("the electronic one taken back, its row kept");
        expectCounted(220000, 220000);
    }
    ASSERT_TRUE(takeBackInvoice(c(), paper.key, TakeBackButton::PaperWindow).deleted);
    {
        SCOPED_TRACE("both taken back");
        expectCounted(0, 0);
    }
}

// The electronic batch asks as the consolidation does; answered no, the row
// is not sent.
TEST_F(IssuePaths, TheElectronicBatchAsksBeforeIssuingSlipsWhoseInvoiceWasTakenBack) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    addGroup(c(), 1, 11);
    addGroup(c(), 2, 21);
    ElectronicInvoice in = electronicFrom(consolidated(c(), 1, true), 1);
    const IssueResult issued = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
    ASSERT_EQ(issued.status, IssueResult::Status::Accepted);
    ASSERT_TRUE(takeBackInvoice(c(), issued.key, TakeBackButton::ElectronicPage).done);

    const std::optional<BatchRow> row = batchRowOf(c(), true, 1);
    ASSERT_TRUE(row);
    const int before = rows(c()), sent = sends(standIn);
    const BatchSend ask =
        sendBatchRow(c(), shopAccount(), batchRequest(true), *row, false, platform::quietWait);
    EXPECT_EQ(ask.status, BatchSend::Status::AskFirst);
    EXPECT_EQ(ask.caption, kEarlierCaption);
    EXPECT_TRUE(ask.message.contains(issued.serial)) << ask.message.toStdString();
    EXPECT_EQ(rows(c()), before);
    EXPECT_EQ(sends(standIn), sent);
    EXPECT_EQ(column(c(), 11, "SAEGUM_PRINT").toString(), "0");

    const BatchSend yes =
        sendBatchRow(c(), shopAccount(), batchRequest(true), *row, false, platform::quietWait,
                     QDeadlineTimer(platform::kAgentCeilingMs), true);
    EXPECT_EQ(yes.status, BatchSend::Status::Accepted) << yes.message.toStdString();
    EXPECT_EQ(column(c(), 11, "SAEGUM_PRINT_INT").toInt(), yes.key);

    // A group never issued goes without a question.
    const std::optional<BatchRow> fresh = batchRowOf(c(), true, 2);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(
        sendBatchRow(c(), shopAccount(), batchRequest(true), *fresh, false, platform::quietWait)
            .status,
        BatchSend::Status::Accepted);
}

// Two slips each within the range may sum beyond it: both batches refuse
// that row before they claim anything.
TEST_F(IssuePaths, BothBatchesKeepEachRowWithinTheAmountRange) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    addGroup(c(), 3, 31, 600'000'000'000.0, 60'000'000'000.0);  // the supply beyond
    addGroup(c(), 4, 41, 450'000'000'000.0, 60'000'000'000.0);  // only the total beyond
    const struct {
        int customer;
        const char* field;
    } cases[] = {{3, "'공급가액'"}, {4, "'합계금액'"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.customer);
        const int before = rows(c()), sent = sends(standIn);
        for (const bool electronic : {false, true}) {
            const std::optional<BatchRow> row = batchRowOf(c(), electronic, k.customer);
            ASSERT_TRUE(row);
            const QString refusal =
                electronic ? sendBatchRow(c(), shopAccount(), batchRequest(true), *row, false,
                                          platform::quietWait)
                                 .message
                           : savePaperBatchRow(c(), batchRequest(false), *row, 0).refusal;
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("[ 금액 범위 초과 ]")))
                << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(k.field))) << refusal.toStdString();
        }
        EXPECT_EQ(rows(c()), before);
        EXPECT_EQ(sends(standIn), sent);
        EXPECT_EQ(column(c(), k.customer * 10 + 1, "SAEGUM_PRINT").toString(), "0");
    }
}

// Slips held by several invoices: the refusal names each, by its kind.
TEST_F(IssuePaths, ARefusalNamesEachInvoiceThatHoldsTheSlipsByItsKind) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    addGroup(c(), 5, 51);
    // 51 covered by a paper consolidation, 52 issued on its own, 53 a
    // collection paid by card, which the payment marks as invoiced.
    PaperSalesInvoice paper;
    paper.customerKey = 5;
    paper.date = QDate(2024, 5, 30);
    paper.item = QStringLiteral("종이");
    paper.supply = 10000;
    paper.vat = 1000;
    paper.total = 11000;
    paper.consolidated = true;
    paper.coveredSlips = {51};
    paper.basis = test::basisOf(c(), 5, paper.coveredSlips);
    ASSERT_EQ(savePaperSalesInvoice(c(), paper).status, SavedInvoice::Status::Saved);
    ElectronicInvoice own;
    own.standalone = false;
    own.customerKey = 5;
    own.slipKey = 52;
    own.doc.writeDate = QStringLiteral("2024-05-03");
    own.doc.buyer.number = QStringLiteral("123-45-67890");
    own.doc.buyer.email = QStringLiteral("buyer@example.com");
    own.doc.item = QStringLiteral("사과");
    own.doc.supply = 10000;
    own.doc.vat = 1000;
    own.total = 11000;
    own.slipAsFilled = readSlipIdentity(c(), own.slipKey);
    const IssueResult bound = issueElectronicInvoice(c(), shopAccount(), own, platform::quietWait);
    ASSERT_EQ(bound.status, IssueResult::Status::Accepted) << bound.message.toStdString();
    c().execute(QStringLiteral(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
        "PANMAEDATE, IBGUM_PAY1, NCACHE, SAEGUM_PRINT, SAEGUM_CODE_GUBUN) VALUES (53, 5, 3, "
        "'수 금', '2024-05-04', 11000, 11000, '1', 18)"));

    PaperSalesInvoice all = paper;
    all.date = kTo;
    all.item = QStringLiteral("전부");
    all.coveredSlips = {51, 52, 53};
    const QString several = savePaperSalesInvoice(c(), all).message;
    EXPECT_TRUE(several.startsWith(QStringLiteral(
        "[ 중복발행 불가 ] 전표 3건이 이미 다른 세금계산서 3장에 포함되어 있습니다.")))
        << several.toStdString();
    for (const QString& line :
         {QStringLiteral("- 작성일자 2024-05-30, 종이 세금계산서: 전표 1건"),
          QStringLiteral("- 작성일자 2024-05-03, 일련번호 %1: 전표 1건").arg(bound.serial),
          QStringLiteral("- 작성일자 2024-05-04, 카드 수금 전표: 전표 1건")})
        EXPECT_TRUE(several.contains(line)) << line.toStdString() << "\n" << several.toStdString();
    EXPECT_EQ(several.count(QStringLiteral("종이 세금계산서")), 1);

    // The card collection alone is not taken for a paper invoice.
    all.coveredSlips = {53};
    EXPECT_TRUE(savePaperSalesInvoice(c(), all).message.startsWith(QStringLiteral(
        "[ 중복발행 불가 ] 전표 1건이 이미 다른 세금계산서(작성일자 2024-05-04, 카드 수금 전표)")));
}

// ---- two PCs ----------------------------------------------------------------------------

// The second PC: takes back, deletes or changes what the parent names.
TEST(IssuePathsChild, Act) {
    test::hubApp();
    test::ChildPc child("VIMBO_PATHS_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by IssuePathsOnTwoPcs";
    session().userName = QStringLiteral("관리자");
    session().administrator = true;
    session().workingDate = QStringLiteral("2024-05-31");
    db::Connection& c = child.conn();
    for (const QString& step : child.value("STEPS").split(QLatin1Char(','))) {
        const QString what = step.section(QLatin1Char(':'), 0, 0);
        const int key = step.section(QLatin1Char(':'), 1, 1).toInt();
        if (what == QLatin1String("takeback"))
            EXPECT_TRUE(takeBackInvoice(c, key, TakeBackButton::ElectronicPage).done);
        else if (what == QLatin1String("delete"))
            EXPECT_TRUE(slips::deleteSlip(c, key).deleted);
        else if (what == QLatin1String("refusedelete"))
            // An accepted electronic invoice's row: only its take-back frees it.
            EXPECT_THROW(slips::deleteSlip(c, key), Error);
        else if (what == QLatin1String("amount"))
            c.execute(QStringLiteral("UPDATE PANMAETOP SET TOPGITAN2 = TOPGITAN2 + 1000, "
                                     "TOP_PANMAE_PAY = TOP_PANMAE_PAY + 1000 WHERE "
                                     "PANMAE_TOP_COUNT = ?"),
                      {key});
        else if (what == QLatin1String("customer"))
            c.execute(QStringLiteral("UPDATE PANMAETOP SET GOGAEKCOUNT = 9, "
                                     "TOP_GG_SG_M_GOGAEKCOUNT = 9 WHERE PANMAE_TOP_COUNT = ?"),
                      {key});
        else if (what == QLatin1String("date"))
            c.execute(
                QStringLiteral(
                    "UPDATE PANMAETOP SET PANMAEDATE = '2024-06-03' WHERE PANMAE_TOP_COUNT = ?"),
                {key});
    }
}

TEST(IssuePathsOnTwoPcs, WhatTheOtherPcChangedOrTookBackIsCheckedUnderTheClaim) {
    test::hubApp();
    test::ParentPc pc1(QStringLiteral("PATHS.FDB"));
    ASSERT_TRUE(pc1.started()) << pc1.error().toStdString();
    db::Connection& c = pc1.conn();
    session().userName = QStringLiteral("관리자");
    session().administrator = true;
    session().workingDate = QStringLiteral("2024-05-31");
    keysFrom(c);
    for (int customer = 1; customer <= 6; ++customer) addGroup(c, customer, 10 * customer + 1);
    addGroup(c, 9, 91);
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    // This PC issued groups 1 and 2, and summed groups 3 and 4 for invoices
    // still on its screen.
    int issued[3] = {};
    QString serials[3];
    for (int customer : {1, 2}) {
        ElectronicInvoice in = electronicFrom(consolidated(c, customer, true), customer);
        const IssueResult r = issueElectronicInvoice(c, shopAccount(), in, platform::quietWait);
        ASSERT_EQ(r.status, IssueResult::Status::Accepted) << r.message.toStdString();
        issued[customer] = r.key;
        serials[customer] = r.serial;
    }
    const ConsolidationResult third = consolidated(c, 3, true);
    const ConsolidationResult fourth = consolidated(c, 4, false);
    const ConsolidationResult fifth = consolidated(c, 5, true);
    const ConsolidationResult sixth = consolidated(c, 6, false);

    // The other PC takes back the first invoice; its customer window's delete
    // of the second is refused, and it takes that one back too, then deletes
    // its row; it deletes a slip of group 3 and changes one of group 4.
    std::vector<std::unique_ptr<QProcess>> other;
    other.push_back(test::startChildPc(
        QStringLiteral("IssuePathsChild.Act"), "VIMBO_PATHS_CHILD", pc1.database(), pc1.password(),
        {{"STEPS", QStringLiteral("takeback:%1,refusedelete:%2,takeback:%2,delete:%2,delete:32,"
                                  "amount:42,customer:52,date:62")
                       .arg(issued[1])
                       .arg(issued[2])}}));
    ASSERT_TRUE(other.back());
    test::expectChildPcsSucceed(other);

    const int before = rows(c), sent = sends(standIn);
    ElectronicInvoice e3 = electronicFrom(third, 3);
    EXPECT_EQ(issueElectronicInvoice(c, shopAccount(), e3, platform::quietWait).message,
              kConsolidationChanged);
    EXPECT_EQ(savePaperSalesInvoice(c, paperFrom(fourth, 4)).message, kConsolidationChanged);
    // A slip moved to another customer or out of the period on the other PC.
    ElectronicInvoice e5 = electronicFrom(fifth, 5);
    EXPECT_EQ(issueElectronicInvoice(c, shopAccount(), e5, platform::quietWait).message,
              kConsolidationChanged);
    EXPECT_EQ(savePaperSalesInvoice(c, paperFrom(fifth, 5)).message, kConsolidationChanged);
    EXPECT_EQ(savePaperSalesInvoice(c, paperFrom(sixth, 6)).message, kConsolidationChanged);
    for (int slip : {52, 62}) EXPECT_EQ(column(c, slip, "SAEGUM_PRINT").toString(), "0");
    // Both freed groups ask here before anything is sent: the batch and the
    // consolidation alike.
    const std::optional<BatchRow> row = batchRowOf(c, true, 1);
    ASSERT_TRUE(row);
    const BatchSend batch =
        sendBatchRow(c, shopAccount(), batchRequest(true), *row, false, platform::quietWait);
    EXPECT_EQ(batch.status, BatchSend::Status::AskFirst);
    EXPECT_TRUE(batch.message.contains(serials[1])) << batch.message.toStdString();
    ElectronicInvoice e2 = electronicFrom(consolidated(c, 2, true), 2);
    const IssueResult ask = issueElectronicInvoice(c, shopAccount(), e2, platform::quietWait);
    EXPECT_EQ(ask.status, IssueResult::Status::AskFirst);
    EXPECT_TRUE(ask.message.contains(serials[2])) << ask.message.toStdString();
    EXPECT_EQ(rows(c), before);
    EXPECT_EQ(sends(standIn), sent);
    for (int slip : {11, 12, 21, 22}) EXPECT_EQ(historyRows(c, slip), 1);
}

}  // namespace
