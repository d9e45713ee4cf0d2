// Records of electronic invoices the previous release released without proof
// keep of each slip only who, when, supply and VAT: what else the invoice
// summed in its mode (a collection's collected amount, the card payments it
// took off, wherever they sat) is judged by the sums. A late "0000" or a
// take-back's return covers their slips again only when the slips give the
// invoice's figures now; otherwise it covers none, and the box says what is
// known. A slip an older record named without figures and that is gone is
// named by its day or number.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "claim_fixture.h"
#include "core/session.h"
#include "core/slips/headersave.h"
#include "core/slips/slipdelete.h"
#include "customers/test_hub_fixture.h"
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
using Mode = ConsolidationMode;

class PreviousRecords : public ::testing::Test {
  protected:
    void SetUp() override {
        keysFrom(c());
        session().administrator = true;
        session().userName = QStringLiteral("관리자");
        session().workingDate = QStringLiteral("2024-05-31");
    }
    db::Connection& c() { return h.conn(); }
    QString journal() const { return dir.path() + QStringLiteral("/service.jsonl"); }

    void addCustomer(int customer) {
        test::insertCustomer(c(), customer, QStringLiteral("거래처%1").arg(customer),
                             {{"GG_SG_GG_N", 1},
                              {"GG_SG_M_GOGAEKCOUNT", customer},
                              {"SAUPNO", QStringLiteral("123-45-67890")},
                              {"NAME2", QStringLiteral("buyer@example.com")}});
    }
    void addCollection(int key, int customer, const QDate& date, double collected, double cards) {
        c().execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                   "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
                                   "PANMAEDATE, IBGUM_PAY1, NCACHE, SAEGUM_PRINT) VALUES (?, ?, "
                                   "?, 3, '수 금', ?, ?, ?, ?)"),
                    {key, customer, customer, date, collected, cards,
                     cards != 0 ? QStringLiteral("1") : QStringLiteral("0")});
    }
    // The customer's May consolidated electronically as q says, the answer
    // lost, released by the administrator; then its record as the previous
    // release kept it: no figure of the slips' mode, no card payments.
    IssueResult releasedAsThePreviousRelease(const ConsolidationRequest& q) {
        IssueResult r;
        {
            EdiStandIn unclear({{"falseAfterAccept", true}}, journal());
            EXPECT_TRUE(unclear.started());
            ElectronicInvoice in = electronicFrom(consolidate(c(), q), q.customerKey);
            r = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
            EXPECT_EQ(r.status, S::Unsettled) << r.message.toStdString();
        }
        releaseUnknownClaim(c(), r);
        c().execute(QStringLiteral("UPDATE TOP_SG_SERIAL_SLIP SET SG_TOTAL = NULL, SG_COLLECTED "
                                   "= NULL, SG_CARDS = NULL, SG_KIND = NULL, SG_VAT_MODE = NULL "
                                   "WHERE SG_SERIALNUM = ?"),
                    {r.serial});
        c().execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_CARDS_OFF = NULL WHERE "
                                   "SG_SERIALNUM = ?"),
                    {r.serial});
        c().execute(QStringLiteral("DELETE FROM TOP_SG_CARD_SLIP WHERE SG_INVOICE = ?"), {r.key});
        c().execute(QStringLiteral("DELETE FROM TOP_SG_CARDS_OFF WHERE SG_INVOICE = ?"), {r.key});
        c().execute(QStringLiteral("UPDATE TOP_SG_RELEASED SET SG_BY_ADMIN = NULL WHERE "
                                   "SG_SERIALNUM = ?"),
                    {r.serial});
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

// Each mode's figure that the previous release did not record, changed while
// the invoice was released: a collection's collected amount, a card payment
// on a card collection the invoice took off; and the same left as it was.
// Only when the sums still give the invoice's figures do the slips go back,
// to the late "0000" or on the take-back of the invoice that covered them
// meanwhile; a card payment the invoice did not take off changes nothing.
// The box says what the record does not know, and only that: the slips'
// supply and VAT it named are known.
TEST_F(PreviousRecords, ARecordWithoutItsModesFiguresIsJudgedByItsSums) {
    enum class Change { None, CollectedRaised, CardChanged };
    const struct {
        const char* name;
        Mode mode;
        bool cards;
        Change change;
        const char* unknown;  // what the box says is not known; empty: the slips go back
        const char* known;    // and what it found
    } cases[] = {
        {"수금, 그대로", Mode::Collections, false, Change::None, "", ""},
        {"수금, 수금액 올림", Mode::Collections, false, Change::CollectedRaised,
         "이전 버전이 기록한 계산서라 전표별 수금액은 기록되어 있지 않습니다",
         "지금 전표의 수금액 합계(61,000원)가 계산서 합계(22,000원)와 다릅니다"},
        {"판매 카드제외, 그대로", Mode::Sales, true, Change::None, "", ""},
        {"판매 카드제외, 카드결제 변경", Mode::Sales, true, Change::CardChanged,
         "이전 버전이 기록한 계산서라 계산서에서 뺀 카드결제는 기록되어 있지 않습니다. 전표의 "
         "날짜, 거래처, 공급가액과 세액은 그대로이나",
         "지금 판매 합계(22,000원)에서 기간의 카드결제(3,000원)를 뺀 금액이 계산서 "
         "합계(17,000원)가 되지 않습니다(어느 카드결제가 바뀌었는지는 알 수 없습니다)"},
        {"판매, 카드결제 변경", Mode::Sales, false, Change::CardChanged, "", ""},
    };
    int customer = 0;
    for (const bool takeBack : {false, true})
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(takeBack ? "반환: " : "늦은 0000: ") + k.name);
            addCustomer(++customer);
            const int first = 10 * customer;
            const bool collections = k.mode == Mode::Collections;
            for (int n = 0; n < 2; ++n) {
                if (collections)
                    addCollection(first + n, customer, QDate(2024, 5, 2 + n), 11000, 0);
                else
                    addSale(c(), first + n, customer, customer, QDate(2024, 5, 2 + n));
            }
            // A card collection of the 10th.
            addCollection(first + 5, customer, QDate(2024, 5, 10), 5000, 5000);
            ConsolidationRequest q;
            q.customerKey = customer;
            q.from = kFrom;
            q.to = kTo;
            q.mode = k.mode;
            q.excludeCards = k.cards;
            q.invoiceKind = QStringLiteral("1");
            q.electronic = true;
            const IssueResult e1 = releasedAsThePreviousRelease(q);
            ASSERT_EQ(e1.marked, 2);
            switch (k.change) {
                case Change::None:
                    break;
                case Change::CollectedRaised:
                    ASSERT_TRUE(slips::saveSlipHeaderChanges(
                        c(), first, {{QStringLiteral("IBGUM_PAY1"), 50000}}, first));
                    break;
                case Change::CardChanged:
                    ASSERT_TRUE(slips::saveSlipHeaderChanges(
                        c(), first + 5, {{QStringLiteral("NCACHE"), 3000}}, first + 5));
                    break;
            }
            int other = 0;
            if (takeBack) {
                EdiStandIn service({}, journal());
                ASSERT_TRUE(service.started());
                ElectronicInvoice in = electronicFrom(consolidate(c(), q), customer);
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
            const QString known = QString::fromUtf8(k.known);
            EXPECT_TRUE(a.apartSlips.empty()) << said.toStdString();
            if (known.isEmpty()) {
                EXPECT_TRUE(a.sumNote.isEmpty()) << said.toStdString();
                EXPECT_EQ(a.covered, takeBack ? 0 : 2);
            } else {
                EXPECT_EQ(a.covered, 0);
                for (const QString& part : {QString::fromUtf8(k.unknown), known,
                                            QStringLiteral("어느 것도 다시 넣지 않았습니다")})
                    EXPECT_TRUE(said.contains(part)) << said.toStdString();
                EXPECT_FALSE(said.contains(QStringLiteral("전표별 금액이 기록되지 않은")))
                    << said.toStdString();
                EXPECT_FALSE(said.contains(QStringLiteral("전표로 돌아갑니다")))
                    << said.toStdString();
            }
            if (takeBack) {
                EXPECT_EQ(
                    takeBackInvoice(c(), other, TakeBackButton::ElectronicPage).returned.size(),
                    known.isEmpty() ? 2u : 0u);
            }
            EXPECT_EQ(coveredBy(a.standsAs), known.isEmpty() ? 2 : 0);
            // Judged once, the record knows them from here on.
            if (known.isEmpty()) {
                EXPECT_EQ(scalarInt(c(),
                                    QStringLiteral("SELECT COUNT(*) FROM TOP_SG_SERIAL_SLIP WHERE "
                                                   "SG_SERIALNUM = ? AND SG_KIND IS NOT NULL"),
                                    {e1.serial}),
                          2);
            }
            // The card collection the invoice took off is held with it again.
            if (k.cards && known.isEmpty()) {
                EXPECT_FALSE(refusalOf([&] { slips::deleteSlip(c(), first + 5); }).isEmpty());
            }
        }
}

// An older record that named its slips without any figure: a slip of it
// deleted while it was released is named by the day its history gives, the
// others too, never by a blank.
TEST_F(PreviousRecords, AGoneSlipOfAnOlderRecordIsNamedByItsDay) {
    addGroup(c(), 1, 10);
    ElectronicInvoice in = electronicFrom(consolidated(c(), 1, true), 1);
    IssueResult r;
    {
        EdiStandIn unclear({{"falseAfterAccept", true}}, journal());
        ASSERT_TRUE(unclear.started());
        r = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
        ASSERT_EQ(r.status, S::Unsettled) << r.message.toStdString();
    }
    releaseUnknownClaim(c(), r);
    c().execute(QStringLiteral("UPDATE TOP_SG_SERIAL_SLIP SET SG_GOGAEKCOUNT = NULL, SG_HEAD = "
                               "NULL, SG_SLIP_DATE = NULL, SG_SUPPLY = NULL, SG_VAT = NULL, "
                               "SG_TOTAL = NULL, SG_COLLECTED = NULL, SG_CARDS = NULL, SG_KIND = "
                               "NULL, SG_VAT_MODE = NULL WHERE SG_SERIALNUM = ?"),
                {r.serial});
    ASSERT_TRUE(slips::deleteSlip(c(), 11).deleted);
    const std::vector<LateAcceptance> late = acceptLate();
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].covered, 0);
    const QString said = lateAcceptanceText(late[0]);
    EXPECT_TRUE(said.contains(QStringLiteral("  2024-05-03  (삭제됨)"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("금액 -"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("  -  "))) << said.toStdString();
}
