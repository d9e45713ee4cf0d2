// A consolidation that takes the card payments off its sums ("1번
// 판매금액에서 카드수금액 제외한 합계집계") records them with the slips they
// sat on, card collections included, and the invoice holds those slips as it
// holds the slips it covers: their card payment, day and customer stay and
// they are not deleted while it stands, whichever path issued it. A late
// acceptance and a take-back's return compare them with the same sum now; a
// clean-up takes such a slip with its invoice or refuses.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "claim_fixture.h"
#include "core/session.h"
#include "core/slips/headersave.h"
#include "core/slips/invoicecleanup.h"
#include "core/slips/slipdelete.h"
#include "customers/test_hub_fixture.h"
#include "sales/bulkdelete.h"
#include "standin_fixture.h"
#include "taxinvoice/claimsettle.h"
#include "taxinvoice/invoicelists.h"
#include "taxinvoice/issueclaim.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using namespace vimbo::test::claims;
using vimbo::test::EdiStandIn;

namespace {

using S = IssueResult::Status;

// A collection of the customer paid by card, as the collection dialog writes one.
void addCardCollection(db::Connection& c, int key, int customer, const QDate& date, double cards) {
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                             "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, "
                             "IBGUM_PAY1, IBGUMPAY, NCACHE, SAEGUM_PRINT, SAEGUM_CODE_GUBUN, "
                             "PANMAENAME, LOGIN_NAME) VALUES (?, ?, ?, 3, '수 금', ?, ?, ?, ?, "
                             "'1', 18, '▒수금_카드', '관리자')"),
              {key, customer, customer, date, cards, cards, cards});
}

QString deleteSaid(db::Connection& c, int key) {
    return refusalOf([&] { slips::deleteSlip(c, key); });
}
QString changeSaid(db::Connection& c, int key, const slips::HeaderChanges& changes) {
    return refusalOf([&] { slips::saveSlipHeaderChanges(c, key, changes, key); });
}

class CardPayments : public ::testing::Test {
  protected:
    void SetUp() override {
        keysFrom(c());
        session().administrator = true;
        session().userName = QStringLiteral("관리자");
        session().workingDate = QStringLiteral("2024-05-31");
    }
    db::Connection& c() { return h.conn(); }
    QString journal() const { return dir.path() + QStringLiteral("/service.jsonl"); }

    // Two sales of May (11,000 each) and a card collection of 5,000 on the 10th.
    int addMonth(int customer) {
        const int first = 10 * customer;
        addGroup(c(), customer, first);
        addCardCollection(c(), first + 5, customer, QDate(2024, 5, 10), 5000);
        return first;
    }
    // The customer's May consolidated electronically with the cards taken
    // off, the service taking it while the agent answered no; then released
    // by the administrator, the service not knowing the serial yet.
    IssueResult released(int customer) {
        IssueResult r;
        {
            EdiStandIn unclear({{"falseAfterAccept", true}}, journal());
            EXPECT_TRUE(unclear.started());
            const ConsolidationResult summed = consolidated(c(), customer, true);
            EXPECT_EQ(summed.cards, 5000);
            ElectronicInvoice in = electronicFrom(summed, customer);
            r = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
            EXPECT_EQ(r.status, S::Unsettled) << r.message.toStdString();
        }
        EdiStandIn unknown({{"stateAnswer", "E404"}}, journal());
        EXPECT_TRUE(unknown.started());
        c().execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_CEILING = SG_CEILING - 0.0077 "
                                   "WHERE SG_SERIALNUM = ?"),
                    {r.serial});
        EXPECT_EQ(checkRelease(c(), shopAccount(), r.key, platform::quietWait).status,
                  ReleaseCheck::Status::Ask);
        EXPECT_TRUE(releaseByAdministrator(c(), r.key, r.serial).released);
        return r;
    }
    std::vector<LateAcceptance> acceptLate() {
        EdiStandIn service({}, journal());
        EXPECT_TRUE(service.started());
        return settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0).lateAccepted;
    }
    int coveredBy(int invoice) {
        return scalarInt(c(),
                         QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE SAEGUM_PRINT_INT = "
                                        "? AND SAEGUM_PRINT IS NULL"),
                         {invoice});
    }

    test::HubDb h;
    test::MessageRecorder rec;
    QTemporaryDir dir;
};

}  // namespace

// Whichever path issued the card-excluded invoice (paper, sent, saved by
// hand), the card collection it took off is recorded with its payment and
// held: its delete ("전표삭제" and every other) and a change of its card
// payment or day are refused naming the invoice, while what the sum does
// not read still saves. Once the invoice is taken back the collection is the
// clerk's again.
TEST_F(CardPayments, EveryIssuePathHoldsTheCardPaymentsItTookOff) {
    enum class Path { Paper, Sent, Manual };
    const struct {
        const char* name;
        Path path;
    } paths[] = {{"종이", Path::Paper}, {"전자 발행", Path::Sent}, {"수동저장", Path::Manual}};
    int customer = 0;
    for (const auto& p : paths) {
        SCOPED_TRACE(p.name);
        const int card = addMonth(++customer) + 5;
        const ConsolidationResult summed = consolidated(c(), customer, p.path == Path::Paper);
        ASSERT_EQ(summed.cards, 5000);
        ASSERT_EQ(summed.total, 17000);
        int invoice = 0;
        switch (p.path) {
            case Path::Paper: {
                const SavedInvoice saved = savePaperSalesInvoice(c(), paperFrom(summed, customer));
                ASSERT_EQ(saved.status, SavedInvoice::Status::Saved) << saved.message.toStdString();
                invoice = saved.key;
                break;
            }
            case Path::Sent: {
                EdiStandIn service({}, journal());
                ASSERT_TRUE(service.started());
                ElectronicInvoice in = electronicFrom(summed, customer);
                const IssueResult r =
                    issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
                ASSERT_EQ(r.status, S::Accepted) << r.message.toStdString();
                invoice = r.key;
                break;
            }
            case Path::Manual: {
                const Recorded r =
                    saveElectronicManually(c(), shopAccount(), electronicFrom(summed, customer));
                ASSERT_TRUE(r.recorded) << r.refusal.toStdString();
                invoice = r.key;
                break;
            }
        }
        EXPECT_EQ(scalarInt(c(),
                            QStringLiteral("SELECT COUNT(*) FROM TOP_SG_CARD_SLIP WHERE "
                                           "SG_INVOICE = ? AND SG_SLIP = ? AND SG_CARDS = 5000"),
                            {invoice, card}),
                  1);

        const QString refusal = deleteSaid(c(), card);
        for (const QString& part :
             {QStringLiteral("[ 세금계산서 카드결제 전표 ]"), QStringLiteral("작성일자 2024-05-31"),
              QStringLiteral("바꾸거나 지우지 않았습니다")})
            EXPECT_TRUE(refusal.contains(part)) << refusal.toStdString();
        // "전표삭제" says so before its question.
        const std::optional<slips::SlipHeader> header = slips::readSlipHeader(c(), card);
        ASSERT_TRUE(header);
        const QString window = slips::deleteRefusal(c(), nullptr, *header, true).text;
        EXPECT_TRUE(window.startsWith(QStringLiteral("[ 세금계산서 카드결제 전표 ]")));
        EXPECT_TRUE(window.contains(QStringLiteral("전표를 삭제하지 않았습니다")))
            << window.toStdString();
        for (const slips::HeaderChanges& change :
             {slips::HeaderChanges{{QStringLiteral("NCACHE"), 0}},
              slips::HeaderChanges{
                  {QStringLiteral("PANMAEDATE"), QDateTime(QDate(2024, 6, 3), QTime())}}})
            EXPECT_TRUE(changeSaid(c(), card, change).contains(QStringLiteral("카드결제 금액은")))
                << change.front().first.toStdString();
        EXPECT_TRUE(
            changeSaid(c(), card, {{QStringLiteral("PANMAENAME"), QStringLiteral("카드 수금")}})
                .isEmpty());
        EXPECT_EQ(column(c(), card, "NCACHE").toInt(), 5000);

        const TakeBackResult back = takeBackInvoice(
            c(), invoice,
            p.path == Path::Paper ? TakeBackButton::PaperWindow : TakeBackButton::ElectronicPage);
        ASSERT_TRUE(back.done) << back.refusal.toStdString();
        EXPECT_TRUE(deleteSaid(c(), card).isEmpty());
    }
}

// Every change of the card payments a released invoice took off, made while
// it was released: the late "0000", or the take-back of the invoice that
// covered its slips again meanwhile, gives it back its slips only while the
// same sum gives what it took off; otherwise it covers none and the box names
// the card payment and what became of it. Still so, the card collection is
// held again by the accepted invoice.
TEST_F(CardPayments, ALateAcceptanceAndATakeBacksReturnCompareTheCardsTakenOff) {
    enum class Change { None, Amount, Deleted, Moved, Added };
    const struct {
        const char* name;
        Change change;
        const char* why;  // what the box names; empty: the slips go back
    } changes[] = {
        {"그대로", Change::None, ""},
        {"카드결제 금액", Change::Amount, "카드결제 변경"},
        {"카드수금 삭제", Change::Deleted, "카드결제 전표 삭제됨"},
        {"다른 달로", Change::Moved, "카드결제 전표 날짜 변경"},
        {"새 카드결제", Change::Added, "카드결제 추가"},
    };
    int customer = 0;
    for (const bool takeBack : {false, true})
        for (const auto& k : changes) {
            SCOPED_TRACE(std::string(takeBack ? "반환: " : "늦은 0000: ") + k.name);
            const int first = addMonth(++customer), card = first + 5;
            const IssueResult e1 = released(customer);
            ASSERT_EQ(e1.marked, 2);
            // While free.
            switch (k.change) {
                case Change::None:
                    break;
                case Change::Amount:
                    ASSERT_TRUE(
                        changeSaid(c(), card, {{QStringLiteral("NCACHE"), 3000}}).isEmpty());
                    break;
                case Change::Deleted:
                    ASSERT_TRUE(deleteSaid(c(), card).isEmpty());
                    break;
                case Change::Moved:
                    ASSERT_TRUE(changeSaid(c(), card,
                                           {{QStringLiteral("PANMAEDATE"),
                                             QDateTime(QDate(2024, 6, 3), QTime())}})
                                    .isEmpty());
                    break;
                case Change::Added:
                    addCardCollection(c(), first + 6, customer, QDate(2024, 5, 20), 2000);
                    break;
            }
            int other = 0;
            if (takeBack) {
                EdiStandIn service({}, journal());
                ASSERT_TRUE(service.started());
                ElectronicInvoice in = electronicFrom(consolidated(c(), customer, true), customer);
                ASSERT_EQ(
                    issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait).status,
                    S::AskFirst);
                const IssueResult e2 =
                    issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait, true);
                ASSERT_EQ(e2.status, S::Accepted) << e2.message.toStdString();
                other = e2.key;
            }
            const std::vector<LateAcceptance> late = acceptLate();
            ASSERT_EQ(late.size(), 1u);
            const LateAcceptance& a = late[0];
            const QString said = lateAcceptanceText(a);
            const QString why = QString::fromUtf8(k.why);
            if (why.isEmpty()) {
                EXPECT_TRUE(a.apartSlips.empty()) << said.toStdString();
                EXPECT_EQ(a.covered, takeBack ? 0 : 2);
            } else {
                EXPECT_EQ(a.covered, 0);
                std::vector<QString> whys;
                for (const slips::ApartSlip& s : a.apartSlips) whys.push_back(s.why);
                EXPECT_EQ(whys, std::vector<QString>{why}) << said.toStdString();
                EXPECT_TRUE(said.contains(QStringLiteral("원  (") + why)) << said.toStdString();
            }
            if (takeBack) {
                EXPECT_EQ(
                    takeBackInvoice(c(), other, TakeBackButton::ElectronicPage).returned.size(),
                    why.isEmpty() ? 2u : 0u);
            }
            EXPECT_EQ(coveredBy(a.standsAs), why.isEmpty() ? 2 : 0);
            // The card collection is the accepted invoice's again, or no one's.
            if (k.change != Change::Deleted) {
                EXPECT_EQ(deleteSaid(c(), card).isEmpty(), !why.isEmpty()) << said.toStdString();
            }
        }
}

// A head office's card collection taken off its invoice over its branch's
// sales: the head office's bulk delete through the month would take the
// collection and leave the invoice, dated in June, whose figures it gave: it
// is refused naming the invoice, and nothing goes.
TEST_F(CardPayments, ACleanUpLeavesNoInvoiceWithoutTheCardPaymentsItTookOff) {
    test::insertCustomer(c(), 1, QStringLiteral("본사상사"),
                         {{"GG_SG_GG_N", 1},
                          {"GG_SG_M_GOGAEKCOUNT", 1},
                          {"SAUPNO", QStringLiteral("123-45-67890")}});
    test::insertCustomer(c(), 2, QStringLiteral("지사상사"),
                         {{"GG_SG_GG_N", 2}, {"GG_SG_M_GOGAEKCOUNT", 1}});
    addSale(c(), 20, 2, 1, QDate(2024, 5, 2));
    addCardCollection(c(), 15, 1, QDate(2024, 5, 10), 5000);
    PaperSalesInvoice in = paperFrom(consolidated(c(), 1, false), 1);
    ASSERT_EQ(in.coveredSlips, std::vector<int>{20});
    in.date = QDate(2024, 6, 5);
    const SavedInvoice saved = savePaperSalesInvoice(c(), in);
    ASSERT_EQ(saved.status, SavedInvoice::Status::Saved) << saved.message.toStdString();
    const QStringList before =
        h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
    QString said;
    try {
        sales::deleteSlipsThrough(c(), 1, QDate(2024, 5, 31));
    } catch (const slips::CleanUpRefused& e) {
        said = e.userMessage();
    }
    for (const QString& part :
         {QStringLiteral("[ 삭제불가 ] 지울 전표(거래처 본사상사, 전표일자 2024-05-10)의 카드결제 "
                         "금액은 지우지 않는 일괄 세금계산서(작성일자 2024-06-05"),
          QStringLiteral("세금계산관리의 삭제로")})
        EXPECT_TRUE(said.contains(part)) << said.toStdString();
    EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), before);
}
