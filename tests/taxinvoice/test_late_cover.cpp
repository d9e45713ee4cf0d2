// An electronic invoice released without proof and accepted by the service
// later takes back only the slips still as it covered them: one changed,
// moved to another month or customer, or deleted while free stands apart and
// the box names it. When the slips were invoiced again meanwhile, taking back
// the other invoice gives them back to the accepted one, whichever way it is
// taken back, and its question says so. A paper invoice's delete also frees
// the slips once cancelled out of it. A clean-up takes two such invoices
// together or neither.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "claim_fixture.h"
#include "core/session.h"
#include "core/slips/headersave.h"
#include "core/slips/invoicecleanup.h"
#include "core/slips/slipdelete.h"
#include "customers/customerrecord.h"
#include "customers/test_hub_fixture.h"
#include "sales/bulkdelete.h"
#include "signin/datareset.h"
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

std::vector<int> sorted(std::vector<int> keys) {
    std::sort(keys.begin(), keys.end());
    return keys;
}

class LateCover : public ::testing::Test {
  protected:
    void SetUp() override {
        keysFrom(c());
        session().administrator = true;
        session().userName = QStringLiteral("관리자");
        session().workingDate = QStringLiteral("2024-05-31");
    }
    db::Connection& c() { return h.conn(); }
    QString journal() const { return dir.path() + QStringLiteral("/service.jsonl"); }

    // The customer's May consolidated electronically, the service taking it
    // while the agent answered no; then released by the administrator, the
    // service not knowing the serial yet.
    IssueResult releasedConsolidation(int customer) {
        IssueResult r;
        {
            EdiStandIn unclear({{"falseAfterAccept", true}}, journal());
            EXPECT_TRUE(unclear.started());
            ElectronicInvoice in = electronicFrom(consolidated(c(), customer, true), customer);
            r = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
            EXPECT_EQ(r.status, S::Unsettled) << r.message.toStdString();
        }
        releaseUnknown(r);
        return r;
    }
    void releaseUnknown(const IssueResult& r) {
        EdiStandIn unknown({{"stateAnswer", "E404"}}, journal());
        ASSERT_TRUE(unknown.started());
        c().execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_CEILING = SG_CEILING - 0.0077 "
                                   "WHERE SG_SERIALNUM = ?"),
                    {r.serial});
        ASSERT_EQ(checkRelease(c(), shopAccount(), r.key, platform::quietWait).status,
                  ReleaseCheck::Status::Ask);
        const AdministratorRelease done = releaseByAdministrator(c(), r.key, r.serial);
        ASSERT_TRUE(done.released);
        releaseSaid = done.message;
    }
    // The service, started again with what it took, answers "0000".
    std::vector<LateAcceptance> acceptLate() {
        EdiStandIn service({}, journal());
        EXPECT_TRUE(service.started());
        return settleUnsettledInvoices(c(), shopAccount(), platform::quietWait, 0).lateAccepted;
    }
    // The customer's May consolidated electronically as q says, released as above.
    IssueResult releasedIn(const ConsolidationRequest& q) {
        IssueResult r;
        {
            EdiStandIn unclear({{"falseAfterAccept", true}}, journal());
            EXPECT_TRUE(unclear.started());
            const ConsolidationResult summed = consolidate(c(), q);
            EXPECT_EQ(summed.keys.size(), 2u) << summed.message.toStdString();
            ElectronicInvoice in = electronicFrom(summed, q.customerKey);
            r = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
            EXPECT_EQ(r.status, S::Unsettled) << r.message.toStdString();
        }
        releaseUnknown(r);
        return r;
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
    QString releaseSaid;  // the administrator's release box, last
};

}  // namespace

// Five sales of May under one consolidated invoice, released: one raised from
// 10,000 to 20,000, one moved to April, one moved to another customer, one
// deleted, one left as it was. The "0000" that comes later takes none of them
// back: the invoice's figures are what the slips it covers give, or it covers
// none. The box names the four with what became of them, and all five stay
// free to be corrected and consolidated again.
TEST_F(LateCover, ALateAcceptanceTakesItsSlipsBackOnlyAllStillAsItSummedThem) {
    addGroup(c(), 1, 10);
    addGroup(c(), 2, 20);
    for (int key : {12, 13, 14}) addSale(c(), key, 1, 1, QDate(2024, 5, key - 8));
    const IssueResult released = releasedConsolidation(1);
    ASSERT_EQ(released.marked, 5);
    for (int slip : {10, 11, 12, 13, 14})
        ASSERT_EQ(column(c(), slip, "SAEGUM_PRINT").toString(), "0") << slip;

    ASSERT_TRUE(slips::saveSlipHeaderChanges(c(), 11,
                                             {{QStringLiteral("TOPGITAN2"), 20000},
                                              {QStringLiteral("TOPGITAN1"), 2000},
                                              {QStringLiteral("TOP_PANMAE_PAY"), 22000},
                                              {QStringLiteral("PANMAEPAY"), 22000}},
                                             11));
    ASSERT_TRUE(slips::saveSlipHeaderChanges(
        c(), 12, {{QStringLiteral("PANMAEDATE"), QDateTime(QDate(2024, 4, 20), QTime())}}, 12));
    ASSERT_TRUE(slips::saveSlipHeaderChanges(
        c(), 13,
        {{QStringLiteral("GOGAEKCOUNT"), 2}, {QStringLiteral("TOP_GG_SG_M_GOGAEKCOUNT"), 2}}, 13));
    ASSERT_TRUE(slips::deleteSlip(c(), 14).deleted);

    const std::vector<LateAcceptance> late = acceptLate();
    ASSERT_EQ(late.size(), 1u);
    const LateAcceptance& a = late[0];
    EXPECT_EQ(a.covered, 0);
    EXPECT_EQ(a.named, 5);
    EXPECT_EQ(a.doubled, 0);
    std::map<int, QString> apart;
    for (const slips::ApartSlip& s : a.apartSlips) apart[s.key] = s.why;
    EXPECT_EQ(apart, (std::map<int, QString>{{11, QStringLiteral("금액 변경")},
                                             {12, QStringLiteral("날짜 변경")},
                                             {13, QStringLiteral("거래처 변경")},
                                             {14, QStringLiteral("삭제됨")}}));
    // The invoice stands, listed, over no slip.
    EXPECT_EQ(column(c(), a.standsAs, "TOP_SG_SEND_STATE").toString(), SendState::Accepted);
    EXPECT_EQ(coveredBy(a.standsAs), 0);
    for (int slip : {10, 11, 12, 13}) EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT").toString(), "0");
    const QString said = lateAcceptanceText(a);
    for (const QString& part : {QStringLiteral("다시 기록했습니다"),
                                QStringLiteral("전표 4건은 그 사이 바뀌었거나 삭제되어"),
                                QStringLiteral("전표 5건 중 어느 것도 다시 넣지 않았습니다"),
                                QStringLiteral("2024-05-03  22,000원  (금액 변경)"),
                                QStringLiteral("2024-04-20  11,000원  (날짜 변경)"),
                                QStringLiteral("(거래처 변경)"), QStringLiteral("(삭제됨)")})
        EXPECT_TRUE(said.contains(part)) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("이중 발행")));
    EXPECT_FALSE(said.contains(QStringLiteral("2024-05-02  11,000원"))) << said.toStdString();

    // Free, they are corrected and consolidated where they are now.
    EXPECT_NO_THROW(
        slips::saveSlipHeaderChanges(c(), 11, {{QStringLiteral("TOPGITAN2"), 15000}}, 11));
    EXPECT_EQ(sorted(consolidated(c(), 1, true).keys), (std::vector<int>{10, 11}));
    EXPECT_EQ(sorted(consolidated(c(), 2, true).keys), (std::vector<int>{13, 20, 21}));
}

// Every consolidation mode, its two slips changed while the claim was
// released: what the invoice summed of them in its mode decides. A late
// "0000" takes them back, or, when they were invoiced again meanwhile, the
// take-back of that invoice returns them, only while every one still gives
// what the invoice summed; otherwise none goes back and the box names the one
// that changed. A collection's collected amount feeds a collections
// consolidation, a sale's payment does not; the card payments feed only where
// the sums took them off; amounts moved between the slips keep the sum but
// not the slips; a buyer linked under a head office afterwards is still the
// buyer of its own slips.
TEST_F(LateCover, WhatTheInvoiceSummedInItsModeDecidesWhichSlipsGoBack) {
    using Mode = ConsolidationMode;
    enum class Change { CollectedRaised, CardRemoved, UpAndDown, BuyerBecameBranch };
    const struct {
        const char* name;
        Mode mode;
        bool cards;
    } modes[] = {
        {"1 판매 카드제외", Mode::Sales, true},
        {"1 판매", Mode::Sales, false},
        {"2 수금", Mode::Collections, false},
        {"3 세액", Mode::TaxedSales, false},
        {"4 면세", Mode::ExemptSales, false},
        {"5 면세 계산서", Mode::ExemptSalesExemptTitle, false},
    };
    const struct {
        const char* name;
        Change change;
    } changes[] = {{"수금액 올림", Change::CollectedRaised},
                   {"카드결제 삭제", Change::CardRemoved},
                   {"한 전표 올리고 한 전표 내림", Change::UpAndDown},
                   {"거래처가 지사로 연결됨", Change::BuyerBecameBranch}};
    test::insertCustomer(c(), 900, QStringLiteral("본사900"),
                         {{"GG_SG_GG_N", 1},
                          {"GG_SG_M_GOGAEKCOUNT", 900},
                          {"SAUPNO", QStringLiteral("900-00-00000")}});
    int customer = 0;
    for (const bool takeBack : {false, true})
        for (const auto& m : modes)
            for (const auto& k : changes) {
                SCOPED_TRACE(std::string(takeBack ? "반환: " : "늦은 0000: ") + m.name + ", " +
                             k.name);
                ++customer;
                const int first = 10 * customer;
                const bool collections = m.mode == Mode::Collections;
                const bool exempt =
                    m.mode == Mode::ExemptSales || m.mode == Mode::ExemptSalesExemptTitle;
                test::insertCustomer(c(), customer, QStringLiteral("거래처%1").arg(customer),
                                     {{"GG_SG_GG_N", 1},
                                      {"GG_SG_M_GOGAEKCOUNT", customer},
                                      {"SAUPNO", QStringLiteral("123-45-67890")},
                                      {"NAME2", QStringLiteral("buyer@example.com")}});
                for (int n = 0; n < 2; ++n) {
                    const int slip = first + n;
                    const QDate day(2024, 5, 2 + n);
                    if (collections) {
                        c().execute(
                            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                           "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
                                           "PANMAEDATE, IBGUM_PAY1, NCACHE, SAEGUM_PRINT) VALUES "
                                           "(?, ?, ?, 3, '수 금', ?, 11000, 0, '0')"),
                            {slip, customer, customer, day});
                    } else {
                        addSale(c(), slip, customer, customer, day, 10000, exempt ? 0 : 1000);
                        if (exempt)
                            c().execute(QStringLiteral("UPDATE PANMAETOP SET TOPGITAS3 = '면세' "
                                                       "WHERE PANMAE_TOP_COUNT = ?"),
                                        {slip});
                    }
                }
                // The first slip was paid partly by card.
                c().execute(
                    QStringLiteral("UPDATE PANMAETOP SET NCACHE = 5500 WHERE PANMAE_TOP_COUNT = ?"),
                    {first});
                ConsolidationRequest q;
                q.customerKey = customer;
                q.from = kFrom;
                q.to = kTo;
                q.mode = m.mode;
                q.excludeCards = m.cards;
                q.invoiceKind = QStringLiteral("1");
                q.electronic = true;
                const IssueResult released = releasedIn(q);
                ASSERT_EQ(released.marked, 2);
                // The release box names each slip freed by the amount the late
                // box names it by: a collection by its collected amount.
                EXPECT_TRUE(releaseSaid.contains(
                    collections ? QStringLiteral("수 금    11,000원")
                                : QStringLiteral("사과  ") + (exempt ? QStringLiteral("10,000원")
                                                                     : QStringLiteral("11,000원"))))
                    << releaseSaid.toStdString();

                // While free.
                const auto set = [&](int slip, const slips::HeaderChanges& values) {
                    ASSERT_TRUE(slips::saveSlipHeaderChanges(c(), slip, values, slip));
                };
                const QString amount =
                    collections ? QStringLiteral("IBGUM_PAY1") : QStringLiteral("TOPGITAN2");
                QString why;  // what the box names; empty: they go back
                switch (k.change) {
                    case Change::CollectedRaised:
                        set(first, {{QStringLiteral("IBGUM_PAY1"), collections ? 50000 : 5000}});
                        if (collections) why = QStringLiteral("수금액 변경");
                        break;
                    case Change::CardRemoved:
                        set(first, {{QStringLiteral("NCACHE"), 0}});
                        if (m.cards) why = QStringLiteral("카드결제 변경");
                        break;
                    case Change::UpAndDown:
                        set(first, {{amount, collections ? 12000 : 11000}});
                        set(first + 1, {{amount, collections ? 10000 : 9000}});
                        why = collections ? QStringLiteral("수금액 변경")
                                          : QStringLiteral("금액 변경");
                        break;
                    case Change::BuyerBecameBranch:
                        customers::linkBranch(c(), 900, QStringLiteral("900-00-00000"), customer);
                        break;
                }

                // The slips invoiced again meanwhile, as they are now.
                int other = 0;
                if (takeBack) {
                    EdiStandIn service({}, journal());
                    ASSERT_TRUE(service.started());
                    ConsolidationRequest again = q;
                    if (k.change == Change::BuyerBecameBranch && !collections)
                        again.customerKey = 900;
                    const ConsolidationResult summed = consolidate(c(), again);
                    ASSERT_EQ(sorted(summed.keys), (std::vector<int>{first, first + 1}))
                        << summed.message.toStdString();
                    ElectronicInvoice in = electronicFrom(summed, again.customerKey);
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
                if (why.isEmpty()) {
                    EXPECT_TRUE(a.apartSlips.empty()) << said.toStdString();
                    EXPECT_EQ(a.covered, takeBack ? 0 : 2);
                    EXPECT_EQ(a.doubled, takeBack ? 2 : 0);
                    if (takeBack) {
                        // Invoiced again to the head office, whose own card
                        // payments are none: the other invoice's figures are
                        // not this one's, and the box does not call it the
                        // same supply.
                        const bool sameFigures =
                            !(m.cards && k.change == Change::BuyerBecameBranch);
                        EXPECT_EQ(said.contains(QStringLiteral("같은 공급")), sameFigures)
                            << said.toStdString();
                        EXPECT_EQ(said.contains(QStringLiteral("금액이 같지 않습니다")),
                                  !sameFigures)
                            << said.toStdString();
                    }
                } else {
                    EXPECT_EQ(a.covered, 0);
                    // Each slip once, counted as the invoice's own.
                    const size_t apart = k.change == Change::UpAndDown ? 2 : 1;
                    ASSERT_EQ(a.apartSlips.size(), apart) << said.toStdString();
                    EXPECT_EQ(a.apartSlips[0].why, why);
                    EXPECT_TRUE(said.contains(QStringLiteral("그 계산서의 전표 %1건은").arg(apart)))
                        << said.toStdString();
                    EXPECT_TRUE(said.contains(why)) << said.toStdString();
                    // A collection by its collected amount.
                    if (collections && k.change == Change::CollectedRaised) {
                        EXPECT_TRUE(
                            said.contains(QStringLiteral("2024-05-02  50,000원  (수금액 변경)")))
                            << said.toStdString();
                    }
                    EXPECT_FALSE(said.contains(QStringLiteral("같은 공급"))) << said.toStdString();
                    EXPECT_FALSE(said.contains(QStringLiteral("전표로 돌아갑니다")))
                        << said.toStdString();
                }
                if (takeBack) {
                    EXPECT_EQ(
                        takeBackQuestion(c(), other).contains(QStringLiteral("전표로 돌아갑니다")),
                        why.isEmpty());
                    EXPECT_EQ(
                        takeBackInvoice(c(), other, TakeBackButton::ElectronicPage).returned.size(),
                        why.isEmpty() ? 2u : 0u);
                }
                // All of them or none, never a part.
                EXPECT_EQ(coveredBy(a.standsAs), why.isEmpty() ? 2 : 0);
                for (int slip : {first, first + 1})
                    EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT").toString(),
                              why.isEmpty() ? QString() : QStringLiteral("0"))
                        << slip;
            }
}

// The slips of a released invoice are invoiced again; the "0000" comes and
// the box names both invoices. Taking back the other one as the box says
// (세금계산관리's delete or the customer window's "전표삭제" of a paper
// invoice, "자료삭제" of an electronic one) gives the slips back to the
// accepted invoice: its question says so, the slips are covered and locked
// again, and the next "일괄집계" and batch find nothing to send.
TEST_F(LateCover, TakingBackTheOtherOfTwoDoubledInvoicesGivesTheSlipsBackToTheAcceptedOne) {
    enum class Way { PaperWindow, SlipDelete, ElectronicPage };
    const struct {
        const char* name;
        Way way;
    } cases[] = {
        {"세금계산관리 삭제", Way::PaperWindow},
        {"전표삭제", Way::SlipDelete},
        {"자료삭제", Way::ElectronicPage},
    };
    int customer = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ++customer;
        const int first = 10 * customer;
        addGroup(c(), customer, first);
        const IssueResult e1 = releasedConsolidation(customer);
        int other = 0;
        if (k.way == Way::ElectronicPage) {
            EdiStandIn service({}, journal());
            ASSERT_TRUE(service.started());
            ElectronicInvoice in = electronicFrom(consolidated(c(), customer, true), customer);
            // Its slips ask first: the released serial is still asked about.
            ASSERT_EQ(issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait).status,
                      S::AskFirst);
            const IssueResult e2 =
                issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait, true);
            ASSERT_EQ(e2.status, S::Accepted) << e2.message.toStdString();
            other = e2.key;
        } else {
            const PaperSalesInvoice in = paperFrom(consolidated(c(), customer, false), customer);
            // On paper too: the released serial is still asked about.
            ASSERT_EQ(savePaperSalesInvoice(c(), in).status, SavedInvoice::Status::AskFirst);
            const SavedInvoice paper = savePaperSalesInvoice(c(), in, true);
            ASSERT_EQ(paper.status, SavedInvoice::Status::Saved) << paper.message.toStdString();
            other = paper.key;
        }
        const std::vector<LateAcceptance> late = acceptLate();
        ASSERT_EQ(late.size(), 1u);
        const int accepted = late[0].standsAs;
        EXPECT_EQ(late[0].doubled, 2);
        EXPECT_TRUE(lateAcceptanceText(late[0]).contains(QStringLiteral("[ 이중 발행 ]")));
        EXPECT_EQ(coveredBy(other), 2);

        // The question names the accepted invoice the slips go back to.
        const QString question = k.way == Way::SlipDelete ? slips::invoiceRemovalNote(c(), other)
                                                          : takeBackQuestion(c(), other);
        EXPECT_TRUE(question.contains(e1.serial)) << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("전표로 돌아갑니다")))
            << question.toStdString();
        EXPECT_FALSE(question.contains(QStringLiteral("다시 발행할 수 있는 상태로")))
            << question.toStdString();

        switch (k.way) {
            case Way::PaperWindow: {
                const TakeBackResult r = takeBackInvoice(c(), other, TakeBackButton::PaperWindow);
                EXPECT_TRUE(r.done && r.deleted);
                EXPECT_EQ(r.returned.size(), 2u);
                break;
            }
            case Way::SlipDelete:
                EXPECT_EQ(slips::deleteSlip(c(), other).invoiceSlips, 2);
                break;
            case Way::ElectronicPage:
                EXPECT_EQ(
                    takeBackInvoice(c(), other, TakeBackButton::ElectronicPage).returned.size(),
                    2u);
                break;
        }
        for (int slip : {first, first + 1}) {
            EXPECT_TRUE(column(c(), slip, "SAEGUM_PRINT").isNull()) << slip;
            EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT_INT").toInt(), accepted) << slip;
        }
        EXPECT_TRUE(consolidated(c(), customer, true).keys.empty());
        EXPECT_TRUE(consolidated(c(), customer, false).keys.empty());
        EXPECT_FALSE(batchRowOf(c(), true, customer));
        EXPECT_FALSE(batchRowOf(c(), false, customer));
        ListFilter f;
        f.from = kFrom;
        f.to = kTo;
        f.name = QStringLiteral("거래처%1").arg(customer);
        EXPECT_EQ(detailList(c(), f, DetailPage::Electronic).rows.size(), 1u);
        // Locked again: a correction is refused naming the accepted invoice.
        EXPECT_THROW(
            slips::saveSlipHeaderChanges(c(), first, {{QStringLiteral("TOPGITAN2"), 1}}, first),
            Error);
    }
}

// A slip's own electronic invoice released, the slip issued again on its
// own, then the "0000": the first stands apart as a row of its own. Taking
// the second back ("자료삭제" of the slip) gives the slip to the first.
TEST_F(LateCover, ASlipsOwnInvoiceStandingApartTakesItsSlipBackWhenTheOtherGoes) {
    addGroup(c(), 3, 30);
    IssueResult own;
    {
        EdiStandIn unclear({{"falseAfterAccept", true}}, journal());
        ASSERT_TRUE(unclear.started());
        ElectronicInvoice in = filledFrom(c(), electronic(3, false, 30));
        own = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
        ASSERT_EQ(own.status, S::Unsettled) << own.message.toStdString();
    }
    releaseUnknown(own);
    {
        EdiStandIn service({}, journal());
        ASSERT_TRUE(service.started());
        ElectronicInvoice in = filledFrom(c(), electronic(3, false, 30));
        ASSERT_EQ(issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait).status,
                  S::AskFirst);
        ASSERT_EQ(issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait, true).status,
                  S::Accepted);
    }
    const std::vector<LateAcceptance> late = acceptLate();
    ASSERT_EQ(late.size(), 1u);
    ASSERT_TRUE(late[0].apart);
    EXPECT_EQ(late[0].doubled, 1);
    EXPECT_TRUE(takeBackQuestion(c(), 30).contains(own.serial));
    EXPECT_EQ(takeBackInvoice(c(), 30, TakeBackButton::ElectronicPage).returned.size(), 1u);
    EXPECT_TRUE(column(c(), 30, "SAEGUM_PRINT").isNull());
    EXPECT_EQ(column(c(), 30, "SAEGUM_PRINT_INT").toInt(), late[0].standsAs);
    EXPECT_TRUE(consolidated(c(), 3, true).keys == std::vector<int>{31});
}

// A collection's own electronic invoice released, the collection raised while
// free: the "0000" does not put the invoice back on it, and the box names what
// changed.
TEST_F(LateCover, ACollectionsOwnInvoiceStaysOffItOnceItsCollectedAmountChanged) {
    addGroup(c(), 6, 60);
    c().execute(
        QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                       "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, "
                       "IBGUM_PAY1, NCACHE, SAEGUM_PRINT) VALUES (62, 6, 6, 3, '수 금', "
                       "'2024-05-10', 11000, 0, '0')"));
    IssueResult own;
    {
        EdiStandIn unclear({{"falseAfterAccept", true}}, journal());
        ASSERT_TRUE(unclear.started());
        ElectronicInvoice in = filledFrom(c(), electronic(6, false, 62));
        own = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
        ASSERT_EQ(own.status, S::Unsettled) << own.message.toStdString();
    }
    releaseUnknown(own);
    ASSERT_TRUE(slips::saveSlipHeaderChanges(c(), 62, {{QStringLiteral("IBGUM_PAY1"), 50000}}, 62));
    const std::vector<LateAcceptance> late = acceptLate();
    ASSERT_EQ(late.size(), 1u);
    EXPECT_TRUE(late[0].apart);
    EXPECT_NE(late[0].standsAs, 62);
    EXPECT_EQ(column(c(), 62, "SAEGUM_PRINT").toString(), "0");
    EXPECT_TRUE(lateAcceptanceText(late[0]).contains(QStringLiteral("(수금액 변경)")))
        << lateAcceptanceText(late[0]).toStdString();
}

// Of a released consolidation's two slips, one issued again on its own
// meanwhile, the other left free. The "0000" takes neither back (one is held,
// and a part would not give the invoice's figures) and does not call the
// slip's own invoice the same supply. Taking that one back ("자료삭제")
// gives the accepted invoice both slips together.
TEST_F(LateCover, AnInvoiceWithOneSlipHeldElsewhereTakesBothBackWhenThatOneIsFreed) {
    addGroup(c(), 5, 50);
    const IssueResult e1 = releasedConsolidation(5);
    {
        EdiStandIn service({}, journal());
        ASSERT_TRUE(service.started());
        ElectronicInvoice in = filledFrom(c(), electronic(5, false, 50));
        ASSERT_EQ(issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait).status,
                  S::AskFirst);
        ASSERT_EQ(issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait, true).status,
                  S::Accepted);
    }
    const std::vector<LateAcceptance> late = acceptLate();
    ASSERT_EQ(late.size(), 1u);
    const int accepted = late[0].standsAs;
    EXPECT_EQ(late[0].covered, 0);
    EXPECT_EQ(late[0].doubled, 1);
    EXPECT_EQ(coveredBy(accepted), 0);
    EXPECT_EQ(column(c(), 51, "SAEGUM_PRINT").toString(), "0");
    const QString said = lateAcceptanceText(late[0]);
    EXPECT_FALSE(said.contains(QStringLiteral("같은 공급"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("전표로 돌아갑니다"))) << said.toStdString();

    EXPECT_TRUE(takeBackQuestion(c(), 50).contains(e1.serial));
    EXPECT_EQ(takeBackInvoice(c(), 50, TakeBackButton::ElectronicPage).returned.size(), 2u);
    EXPECT_EQ(coveredBy(accepted), 2);
    EXPECT_TRUE(consolidated(c(), 5, true).keys.empty());
}

// A paper invoice's delete frees the slips an earlier release cancelled out
// of it ("False" with its key) and that were not invoiced since; a slip
// invoiced again on its own keeps that invoice.
TEST_F(LateCover, APaperInvoicesDeleteFreesTheSlipsCancelledOutOfIt) {
    addGroup(c(), 4, 40);
    addSale(c(), 42, 4, 4, QDate(2024, 5, 4));
    const SavedInvoice paper =
        savePaperSalesInvoice(c(), paperFrom(consolidated(c(), 4, false), 4));
    ASSERT_EQ(paper.status, SavedInvoice::Status::Saved) << paper.message.toStdString();
    ASSERT_EQ(paper.marked, 3);
    {
        // As an earlier release's sales editor left them: 41 cancelled, 42
        // cancelled and then printed as its own paper invoice.
        auto tr = c().begin();
        const slips::InvoicePath path(c(), *tr);
        c().execute(QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = 'False' WHERE "
                                   "PANMAE_TOP_COUNT = 41"),
                    {}, tr.get());
        c().execute(QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = '1', SAEGUM_CODE_GUBUN = "
                                   "16 WHERE PANMAE_TOP_COUNT = 42"),
                    {}, tr.get());
        tr->commit();
    }
    EXPECT_TRUE(consolidated(c(), 4, false).keys.empty());
    EXPECT_TRUE(takeBackQuestion(c(), paper.key).contains(QStringLiteral("전표 2건")));
    EXPECT_EQ(takeBackInvoice(c(), paper.key, TakeBackButton::PaperWindow).freed, 2);
    for (int slip : {40, 41}) {
        EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT").toString(), "0") << slip;
        EXPECT_EQ(column(c(), slip, "SAEGUM_PRINT_INT").toInt(), 0) << slip;
    }
    EXPECT_EQ(column(c(), 42, "SAEGUM_PRINT").toString(), "1");
    EXPECT_EQ(column(c(), 42, "SAEGUM_PRINT_INT").toInt(), paper.key);
    EXPECT_EQ(sorted(consolidated(c(), 4, false).keys), (std::vector<int>{40, 41}));
}

// The slips of a released consolidation invoiced again on paper, dated the
// 15th, before the "0000" stood the first again on the 31st. A clean-up
// through the 20th would take the paper invoice, whose delete gives the slips
// back to the accepted one, and the slips with it: the accepted invoice would
// stand on no slip. Both clean-ups refuse, naming it, and delete nothing;
// through the 31st both invoices go with their slips, nothing left pointing
// at what went.
TEST_F(LateCover, ACleanUpTakesTwoDoubledInvoicesTogetherOrNeither) {
    enum class Way { BulkDelete, Reset };
    const struct {
        const char* name;
        Way way;
    } cases[] = {{"전표 기간 일괄삭제", Way::BulkDelete}, {"자료 초기화", Way::Reset}};
    int customer = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ++customer;
        const int first = 10 * customer;
        addGroup(c(), customer, first);
        const IssueResult e1 = releasedConsolidation(customer);
        PaperSalesInvoice in = paperFrom(consolidated(c(), customer, false), customer);
        in.date = QDate(2024, 5, 15);
        ASSERT_EQ(savePaperSalesInvoice(c(), in).status, SavedInvoice::Status::AskFirst);
        const SavedInvoice paper = savePaperSalesInvoice(c(), in, true);
        ASSERT_EQ(paper.status, SavedInvoice::Status::Saved) << paper.message.toStdString();
        const std::vector<LateAcceptance> late = acceptLate();
        ASSERT_EQ(late.size(), 1u);
        ASSERT_EQ(late[0].doubled, 2);
        const int accepted = late[0].standsAs;
        ASSERT_EQ(column(c(), accepted, "PANMAEDATE").toDate(), QDate(2024, 5, 31));

        const auto cleanUpThrough = [&](const QDate& through) -> QString {
            try {
                if (k.way == Way::BulkDelete)
                    sales::deleteSlipsThrough(c(), customer, through);
                else
                    signin::resetData(c(), signin::ResetItem::Transactions, through, true);
            } catch (const slips::CleanUpRefused& e) {
                return e.userMessage();
            }
            return {};
        };
        const auto everything = [&] {
            return (h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")) +
                    h.dump(QStringLiteral("PANMAE"), QStringLiteral("PANMAE_COUNT")) +
                    h.dump(QStringLiteral("TOP_SG_HISTORY"),
                           QStringLiteral("TOP_SG_HISTORY_COUNT")))
                .join(QLatin1Char('\n'))
                .toStdString();
        };

        const std::string before = everything();
        const QString said = cleanUpThrough(QDate(2024, 5, 20));
        for (const QString& part :
             {QStringLiteral("[ 삭제불가 ] 지울 전표 2건은 지우지 않는 "
                             "전자세금계산서(작성일자 2024-05-31, 일련번호 %1, 거래처 거래처%2)로 "
                             "돌아갈 전표입니다(거래처 거래처%2, 전표일자 2024-05-02 외)")
                  .arg(e1.serial)
                  .arg(customer),
              QStringLiteral("전자세금계산관리 → 자료삭제로")})
            EXPECT_TRUE(said.contains(part)) << said.toStdString();
        EXPECT_EQ(everything(), before);

        EXPECT_TRUE(cleanUpThrough(QDate(2024, 5, 31)).isEmpty());
        for (const int key : {first, first + 1, paper.key, accepted})
            EXPECT_EQ(scalarInt(c(),
                                QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE "
                                               "PANMAE_TOP_COUNT = ?"),
                                {key}),
                      0)
                << key;
        EXPECT_EQ(scalarInt(c(), QStringLiteral("SELECT COUNT(*) FROM PANMAETOP S WHERE "
                                                "S.SAEGUM_PRINT_INT > 0 AND NOT EXISTS (SELECT 1 "
                                                "FROM PANMAETOP I WHERE I.PANMAE_TOP_COUNT = "
                                                "S.SAEGUM_PRINT_INT)")),
                  0);
        // The service's serial stays known.
        EXPECT_EQ(scalarInt(c(),
                            QStringLiteral("SELECT COUNT(*) FROM TOP_SG_SERIAL WHERE "
                                           "SG_SERIALNUM = ?"),
                            {e1.serial}),
                  1);
    }
}
