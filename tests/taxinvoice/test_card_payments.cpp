// A consolidation that takes the card payments off its sums ("1번
// 판매금액에서 카드수금액 제외한 합계집계") records them with the slips they
// sat on, card collections included, and the invoice holds those slips as it
// holds the slips it covers: their card payment, day and customer stay and
// they are not deleted while it stands, whichever path issued it; and no card
// payment comes into its customer and period, whichever way. A late
// acceptance and a take-back's return compare them with the same sum now; a
// clean-up takes such a slip with its invoice or refuses.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <map>

#include "claim_fixture.h"
#include "core/db/dberror.h"
#include "core/session.h"
#include "core/slips/cardsoff.h"
#include "core/slips/headersave.h"
#include "core/slips/invoicecleanup.h"
#include "core/slips/invoiceguard.h"
#include "core/slips/slipdelete.h"
#include "core/slips/slips.h"
#include "customers/test_hub_fixture.h"
#include "ledgers/collection.h"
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

// A collection of the customer paid by card, as the collection dialog writes one.
void addCardCollection(db::Connection& c, int key, int customer, const QDate& date, double cards,
                       db::Transaction* tr = nullptr) {
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                             "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, "
                             "IBGUM_PAY1, IBGUMPAY, NCACHE, SAEGUM_PRINT, SAEGUM_CODE_GUBUN, "
                             "PANMAENAME, LOGIN_NAME) VALUES (?, ?, ?, 3, '수 금', ?, ?, ?, ?, "
                             "'1', 18, '▒수금_카드', '관리자')"),
              {key, customer, customer, date, cards, cards, cards}, tr);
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
    IssueResult released(int customer, double cards = 5000) {
        IssueResult r;
        {
            EdiStandIn unclear({{"falseAfterAccept", true}}, journal());
            EXPECT_TRUE(unclear.started());
            const ConsolidationResult summed = consolidated(c(), customer, true);
            EXPECT_EQ(summed.cards, cards);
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

        // Refused below the writers, in a delete's words.
        const QString refusal = deleteSaid(c(), card);
        for (const QString& part :
             {QStringLiteral("[ 세금계산서 카드결제 전표 ]"), QStringLiteral("작성일자 2024-05-31"),
              QStringLiteral("전표를 삭제하지 않았습니다")})
            EXPECT_TRUE(refusal.contains(part)) << refusal.toStdString();
        EXPECT_FALSE(refusal.contains(QStringLiteral("바꾸거나"))) << refusal.toStdString();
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

// Every write of a card payment in the customer and period of a card-excluded
// invoice that stands is judged by what it brings into the invoice's sum. One
// that comes in, whichever way, would make its sums another figure than it
// took off: a new card collection, one moved in by its date or from another
// customer, a card amount typed on a sale of the period, a row another
// program inserts, a card payment of the period raised. Each is refused below
// the writers naming the invoice, its customer (and the customer a slip came
// from) and what the clerk can do for that write, and nothing is written. A
// card payment of the period the invoice did not take off (one an earlier
// release let in) may be lowered, zeroed, moved within the period or deleted:
// nothing comes in. The ones it took off stay as they are. Another PC holding
// the invoice's take-back open changes nothing until it commits; once the
// invoice is taken back, the refused writes are the clerk's.
TEST_F(CardPayments, ACardPaymentComingIntoTheInvoicesPeriodIsRefusedNamingIt) {
    const int first = addMonth(1);
    addMonth(2);
    c().execute(QStringLiteral("UPDATE GOGAEK SET GOGAEKNAME = ? WHERE GOGAEKCOUNT = 1"),
                {QStringLiteral("갑상사")});
    c().execute(QStringLiteral("UPDATE GOGAEK SET GOGAEKNAME = ? WHERE GOGAEKCOUNT = 2"),
                {QStringLiteral("을상사")});
    addCardCollection(c(), 16, 1, QDate(2024, 6, 3), 2000);
    const ConsolidationResult summed = consolidated(c(), 1, false);
    ASSERT_EQ(summed.cards, 5000);
    const SavedInvoice saved = savePaperSalesInvoice(c(), paperFrom(summed, 1));
    ASSERT_EQ(saved.status, SavedInvoice::Status::Saved) << saved.message.toStdString();
    // A sale of the period the invoice does not cover, and the header the
    // customer window makes before the collection dialog opens.
    addSale(c(), 17, 1, 1, QDate(2024, 5, 25));
    c().execute(
        QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                       "JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, SAEGUM_PRINT) VALUES (18, 1, "
                       "3, '수 금', '2024-05-20', ?, '0')"),
        {Slip_Writing_Mark});
    // Card collections of May an earlier release let in after the invoice.
    {
        auto tr = c().begin();
        slips::InvoicePath path(c(), *tr);
        for (const int key : {30, 31, 32, 33, 34})
            addCardCollection(c(), key, 1, QDate(2024, 5, 12), 5000, tr.get());
        tr->commit();
    }

    namespace collection = ledgers::collection;
    const auto pay = [&](int key, collection::Mode mode, std::array<double, 4> amounts) {
        collection::CloseInput in;
        in.headerKey = key;
        in.mode = mode;
        in.amounts.c = amounts;
        in.account = QStringLiteral("*금고(현금)");
        collection::close(c(), in);
    };
    const auto change = [&](int key, const slips::HeaderChanges& changes) {
        slips::saveSlipHeaderChanges(c(), key, changes, key);
    };
    const auto day = [](int month, int d) { return QDateTime(QDate(2024, month, d), QTime()); };
    const QString head =
        QStringLiteral("[ 세금계산서 카드결제 전표 ] 일괄 세금계산서(작성일자 2024-05-31");
    const QString period =
        QStringLiteral("거래처 갑상사의 2024-05-01 ~ 2024-05-31 카드결제를 빼고 발행한");
    const QString held = QStringLiteral(
        "이 전표의 카드결제 금액은 거래처 갑상사의 일괄 세금계산서(작성일자 2024-05-31");
    const QString takeBack = QStringLiteral("세금계산관리의 삭제로 그 계산서를 취소");
    const struct {
        const char* name;
        std::function<void()> write;
        bool refused;
        std::vector<QString> said;  // the box's key words
        bool entering;              // refused while the invoice stands, saved once taken back
    } ways[] = {
        {"새 카드수금 (수금/지급 부분)",
         [&] {
             pay(18, collection::Mode::StandAlone, {0, 4000, 0, 0});
         },
         true,
         {head, period, QStringLiteral("이 카드결제는 저장하지 않았습니다"),
          QStringLiteral("그 기간 밖의 날짜로 저장"), takeBack},
         true},
        {"6월 카드수금을 5월로",
         [&] {
             change(16, {{QStringLiteral("PANMAEDATE"), day(5, 20)}});
         },
         true,
         {head, period,
          QStringLiteral("이 카드결제 전표(전표일자 2024-06-03)를 그 기간의 날짜로 옮기지 "
                         "않았습니다"),
          QStringLiteral("날짜는 그 기간 밖으로"), takeBack},
         true},
        {"다른 거래처의 카드수금을 이 거래처로",
         [&] {
             change(25, {{QStringLiteral("GOGAEKCOUNT"), 1},
                         {QStringLiteral("TOP_GG_SG_M_GOGAEKCOUNT"), 1}});
         },
         true,
         {head, period,
          QStringLiteral("이 카드결제 전표(거래처 을상사)를 거래처 갑상사의 그 기간으로 옮기지 "
                         "않았습니다"),
          QStringLiteral("거래처는 을상사 그대로 두시거나"), takeBack},
         true},
        {"5월 판매의 카드결제 (판매/수금 부분)",
         [&] {
             pay(17, collection::Mode::Settlement, {0, 3000, 0, 0});
         },
         true,
         {head, period,
          QStringLiteral("이 전표(전표일자 2024-05-25)에 카드결제 금액을 넣지 않았습니다"),
          QStringLiteral("카드결제 금액 없이 저장할 수 있습니다"), takeBack},
         true},
        {"다른 프로그램의 입력",
         [&] { addCardCollection(c(), 19, 1, QDate(2024, 5, 21), 1000); },
         true,
         {head, period, QStringLiteral("이 카드결제는 저장하지 않았습니다")},
         true},
        {"이전 버전이 넣은 카드결제를 늘림",
         [&] {
             change(31, {{QStringLiteral("NCACHE"), 6000}});
         },
         true,
         {head, period,
          QStringLiteral("이 전표(전표일자 2024-05-12)의 카드결제를 지금 금액 5,000원보다 "
                         "늘리지 않았습니다"),
          QStringLiteral("줄이거나 지우거나 날짜를 옮기는 것만 저장됩니다"), takeBack},
         true},
        {"이전 버전이 넣은 카드결제를 줄임",
         [&] {
             change(30, {{QStringLiteral("NCACHE"), 3000}});
         },
         false,
         {},
         false},
        {"이전 버전이 넣은 카드결제를 기간 안에서 옮김",
         [&] {
             change(32, {{QStringLiteral("PANMAEDATE"), day(5, 28)}});
         },
         false,
         {},
         false},
        {"이전 버전이 넣은 카드결제를 0으로",
         [&] {
             change(33, {{QStringLiteral("NCACHE"), 0}});
         },
         false,
         {},
         false},
        {"이전 버전이 넣은 카드수금 삭제", [&] { slips::deleteSlip(c(), 34); }, false, {}, false},
        {"뺀 카드결제를 줄임",
         [&] {
             change(first + 5, {{QStringLiteral("NCACHE"), 3000}});
         },
         true,
         {held, QStringLiteral("바꾸거나 지우지 않았습니다"), takeBack},
         false},
        {"뺀 카드결제를 기간 안에서 옮김",
         [&] {
             change(first + 5, {{QStringLiteral("PANMAEDATE"), day(5, 28)}});
         },
         true,
         {held, QStringLiteral("바꾸거나 지우지 않았습니다")},
         false},
        {"뺀 카드결제를 0으로",
         [&] {
             change(first + 5, {{QStringLiteral("NCACHE"), 0}});
         },
         true,
         {held},
         false},
        {"뺀 카드수금 삭제",
         [&] { slips::deleteSlip(c(), first + 5); },
         true,
         {held, QStringLiteral("전표를 삭제하지 않았습니다")},
         false},
    };
    const std::optional<slips::CardsTakenOff> taken = slips::cardsTakenOff(c(), nullptr, saved.key);
    ASSERT_TRUE(taken);
    const auto dump = [&] {
        return h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
    };
    // Another PC's take-back of the invoice, open: nothing is free until it commits.
    auto other = h.t.secondConnection();
    auto otherTr = other->begin();
    {
        slips::InvoicePath path(*other, *otherTr);
        for (const char* table : {"TOP_SG_CARD_SLIP", "TOP_SG_CARDS_OFF"})
            other->execute(
                QStringLiteral("DELETE FROM %1 WHERE SG_INVOICE = ?").arg(QLatin1String(table)),
                {saved.key}, otherTr.get());
    }
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        const QStringList before = dump();
        const QString said = refusalOf(w.write);
        if (!w.refused) {
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
            EXPECT_NE(dump(), before);
            continue;
        }
        for (const QString& part : w.said)
            EXPECT_TRUE(said.contains(part)) << said.toStdString() << "\n" << part.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("세금계산서가 발행된"))) << said.toStdString();
        EXPECT_EQ(dump(), before);
    }
    otherTr->rollback();
    // What was let in is what the invoice's sum lacks, and no more came.
    std::vector<int> added;
    for (const slips::ApartSlip& s : slips::cardsApart(c(), nullptr, *taken, saved.key)) {
        EXPECT_EQ(s.why, QStringLiteral("카드결제 추가"));
        added.push_back(s.key);
    }
    EXPECT_EQ(added, (std::vector<int>{30, 31, 32}));
    EXPECT_EQ(column(c(), 30, "NCACHE").toInt(), 3000);
    EXPECT_EQ(column(c(), 31, "NCACHE").toInt(), 5000);
    EXPECT_EQ(column(c(), first + 5, "NCACHE").toInt(), 5000);
    // What does not change the card payments of the period.
    EXPECT_TRUE(refusalOf([&] {
                    pay(17, collection::Mode::Settlement, {3000, 0, 0, 0});
                }).isEmpty());
    EXPECT_TRUE(changeSaid(c(), 16, {{QStringLiteral("NCACHE"), 2500}}).isEmpty());

    ASSERT_TRUE(takeBackInvoice(c(), saved.key, TakeBackButton::PaperWindow).done);
    for (const auto& w : ways) {
        if (!w.entering) continue;
        SCOPED_TRACE(std::string("취소 후: ") + w.name);
        EXPECT_TRUE(refusalOf(w.write).isEmpty());
    }
    EXPECT_EQ(column(c(), 18, "NCACHE").toInt(), 4000);
    EXPECT_EQ(column(c(), 25, "GOGAEKCOUNT").toInt(), 1);
    EXPECT_EQ(column(c(), 31, "NCACHE").toInt(), 6000);
}

// "The customer's card payments of the period" is one rule: the sum a
// card-excluded invoice takes off (and records), the guard that keeps card
// payments out of its period, and the half-year submission's card figures
// all count the same slips of a table (every kind, both ends of the period
// at any time of their day, no zero or empty amount, no other customer's, a
// branch's slips its own and a slip under another head office its
// customer's), as a recount of the table does. The period's days are the
// consolidation's and the submission's too: a sale or an invoice of any time
// of the last day is in, one of the day before is not.
TEST_F(CardPayments, TheCardPaymentsOfAPeriodAreOneRuleForTheSumTheGuardAndTheSubmission) {
    namespace K = JunPu_GuBun_Code;
    test::insertCustomer(c(), 1, QStringLiteral("갑상사"),
                         {{"GG_SG_GG_N", 1},
                          {"GG_SG_M_GOGAEKCOUNT", 1},
                          {"SAUPNO", QStringLiteral("123-45-67890")}});
    test::insertCustomer(c(), 2, QStringLiteral("을상사"),
                         {{"GG_SG_GG_N", 1},
                          {"GG_SG_M_GOGAEKCOUNT", 2},
                          {"SAUPNO", QStringLiteral("223-45-67890")}});
    test::insertCustomer(c(), 3, QStringLiteral("갑상사지점"),
                         {{"GG_SG_GG_N", 2},
                          {"GG_SG_M_GOGAEKCOUNT", 1},
                          {"SAUPNO", QStringLiteral("323-45-67890")}});
    struct Slip {
        int key, customer, headOffice, kind;
        QDateTime date;
        QVariant cards;
    };
    const auto at = [](int month, int day, int hour = 0) {
        return QDateTime(QDate(2024, month, day), QTime(hour, 0));
    };
    const Slip table[] = {
        {101, 1, 1, K::Collection, at(5, 1), 5000},   // the first day
        {102, 1, 1, K::Collection, at(5, 31), 1000},  // the last day
        {103, 1, 1, K::Collection, at(4, 30), 7000},  // the day before
        {104, 1, 1, K::Collection, at(6, 1), 7000},   // the day after
        {105, 1, 1, K::Sale, at(5, 15), 2000},
        {106, 1, 1, K::Sale, at(5, 15), 0},
        {107, 1, 1, K::Collection, at(5, 16), QVariant()},
        {108, 1, 1, K::Payment, at(5, 17), 300},
        {109, 1, 1, K::Collection, at(5, 18), -1500},
        {110, 2, 2, K::Collection, at(5, 10), 4000},  // another customer
        {111, 3, 1, K::Sale, at(5, 10), 2500},        // the branch's own
        {112, 1, 2, K::Collection, at(5, 11), 800},   // under another head office
        {113, 1, 1, K::Purchase, at(5, 20), 600},
        {114, 1, 1, K::Collection, at(5, 31, 13), 900},  // the last day, after noon
        {115, 1, 1, K::Collection, at(4, 30, 23), 700},  // the day before, before midnight
        {116, 1, 1, K::Sale, at(5, 31, 13), 0},          // a sale of the last day
        {117, 1, 1, K::Sale, at(4, 30, 13), 0},          // one of the day before
    };
    const QDate from(2024, 5, 1), to(2024, 5, 31);
    // The recount: the customer's own, on a day within both ends, a card payment not 0.
    const auto counts = [&](const Slip& s, int customer) {
        return s.customer == customer && s.date.date() >= from && s.date.date() <= to &&
               !s.cards.isNull() && s.cards.toDouble() != 0;
    };
    const auto insert = [&](db::Connection& conn, db::Transaction* tr, const Slip& s, int key) {
        conn.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                    "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, PANMAEDATE, NCACHE, "
                                    "SAEGUM_PRINT, PANMAENAME) VALUES (?, ?, ?, ?, ?, ?, '0', "
                                    "'카드')"),
                     {key, s.customer, s.headOffice, s.kind, s.date, s.cards}, tr);
    };
    for (const Slip& s : table) insert(c(), nullptr, s, s.key);

    std::map<int, slips::CardCount> recount;
    for (const int customer : {1, 2, 3}) {
        SCOPED_TRACE(customer);
        std::vector<int> keys;
        for (const Slip& s : table)
            if (counts(s, customer)) {
                keys.push_back(s.key);
                ++recount[customer].count;
                recount[customer].sum += s.cards.toDouble();
            }
        // The sum a consolidation takes off.
        std::vector<int> summed;
        for (const slips::CardSlip& s : slips::periodCardSlips(c(), nullptr, customer, from, to))
            summed.push_back(s.key);
        std::sort(summed.begin(), summed.end());
        EXPECT_EQ(summed, keys);
    }
    // The submission's figures of every customer.
    const std::map<int, slips::CardCount> sums = slips::periodCardSums(c(), nullptr, from, to);
    ASSERT_EQ(sums.size(), recount.size());
    for (const auto& [customer, count] : recount) {
        SCOPED_TRACE(customer);
        ASSERT_TRUE(sums.count(customer));
        EXPECT_EQ(sums.at(customer).count, count.count);
        EXPECT_EQ(sums.at(customer).sum, count.sum);
    }
    // The sales of the first customer (its branch's with its own) a
    // consolidation of the period sums.
    std::vector<int> sales;
    for (const Slip& s : table)
        if (s.kind == K::Sale && s.headOffice == 1 && s.date.date() >= from && s.date.date() <= to)
            sales.push_back(s.key);
    std::vector<int> consolidatedKeys = consolidated(c(), 1, false).keys;
    std::sort(consolidatedKeys.begin(), consolidatedKeys.end());
    EXPECT_EQ(consolidatedKeys, sales);
    // A paper invoice of the first customer of the period's last day after
    // noon, as the submission lists it with the period's card payments taken
    // off, and one of the day before that it does not list.
    for (const auto& [key, date] :
         {std::pair{900, "2024-05-31 13:00"}, std::pair{901, "2024-04-30 13:00"}})
        c().execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                   "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, PANMAEDATE, TOPGITAN2, "
                                   "TOPGITAN1, PANMAEPAY, NCACHE, SAEGUM_PRINT, SAEGUM_CODE_GUBUN) "
                                   "VALUES (?, 1, 1, 16, ?, 100000, 10000, 110000, 0, '1', 16)"),
                    {key, QString::fromLatin1(date)});
    const std::optional<HalfYearSummary> submitted = halfYearSummary(c(), from, to, false, false);
    ASSERT_TRUE(submitted);
    const double cards = recount[1].sum, cardVat = std::trunc(cards / 11);
    ASSERT_EQ(submitted->lines[0].name, QStringLiteral("갑상사"));
    EXPECT_EQ(submitted->lines[0].count, 1 - recount[1].count);
    EXPECT_EQ(submitted->lines[0].supply, 100000 - (cards - cardVat));
    EXPECT_EQ(submitted->lines[0].vat, 10000 - cardVat);

    // The invoice stands over them, as a card-excluded consolidation records:
    // the guard refuses a copy of each slip that would count, and only those.
    {
        auto tr = c().begin();
        slips::keepCardsTakenOff(c(), *tr, 900, 1, from, to,
                                 slips::periodCardSlips(c(), tr.get(), 1, from, to, true, 900));
        tr->commit();
    }
    EXPECT_EQ(slips::cardsTakenOff(c(), nullptr, 900)->cards, cards);
    auto other = h.t.secondConnection();
    for (const Slip& s : table) {
        SCOPED_TRACE(s.key);
        auto tr = other->begin();
        bool refused = false;
        try {
            insert(*other, tr.get(), s, s.key + 1000);
        } catch (const db::HeldSlipError& e) {
            refused = true;
            EXPECT_EQ(e.cardInvoiceKey(), 900);
            EXPECT_EQ(e.cardWrite(), db::CardWrite::Enter);
        }
        tr->rollback();
        EXPECT_EQ(refused, counts(s, 1));
    }
}

// What a program of the previous release shows of these refusals is the
// database's own text, since the exception is not the one it reads an
// invoiced slip from: it says what is refused of which card payment, and
// never that an invoice was issued on the slip. This release names the
// invoice, in the words of the write.
TEST_F(CardPayments, TheRefusalAnEarlierReleaseShowsIsTrueOfTheCardPayment) {
    const int card = addMonth(1) + 5;
    const SavedInvoice saved =
        savePaperSalesInvoice(c(), paperFrom(consolidated(c(), 1, false), 1));
    ASSERT_EQ(saved.status, SavedInvoice::Status::Saved) << saved.message.toStdString();
    const QString held = QStringLiteral(
        "[세금계산서 카드결제 전표] 전표번호 %1의 카드결제는 카드수금액을 빼고 발행한 "
        "세금계산서(작성일자 2024-05-31)의 거래처와 기간의 것이라, 그 계산서가 있는 동안 %2 수 "
        "없습니다.");
    const struct {
        const char* name;
        QString sql;
        int key;
        const char* refused;  // what the database's text says is refused
        const char* ours;     // what this release says
    } writes[] = {
        {"삭제", QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = %1").arg(card),
         card, "전표를 삭제할", "전표를 삭제하지 않았습니다"},
        {"카드결제 변경",
         QStringLiteral("UPDATE PANMAETOP SET NCACHE = 3000 WHERE PANMAE_TOP_COUNT = %1").arg(card),
         card, "전표의 거래처, 날짜와 카드결제 금액을 바꿀", "바꾸거나 지우지 않았습니다"},
        {"새 카드결제",
         QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                        "PANMAEDATE, NCACHE) VALUES (19, 1, 3, '2024-05-21', 1000)"),
         19, "그 기간에 카드결제를 넣을", "이 카드결제는 저장하지 않았습니다"},
    };
    auto earlier = h.t.secondConnection();
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        auto tr = earlier->begin();
        try {
            earlier->execute(w.sql, {}, tr.get());
            ADD_FAILURE() << "written";
        } catch (const db::HeldSlipError& e) {
            const QStringList lines = e.engineText().split(QLatin1Char('\n'));
            EXPECT_TRUE(lines.contains(QStringLiteral("-INVOICE_CARD_SLIP")))
                << e.engineText().toStdString();
            EXPECT_FALSE(lines.contains(QStringLiteral("-INVOICE_HELD_SLIP")));
            EXPECT_TRUE(e.engineText().contains(held.arg(w.key).arg(QString::fromUtf8(w.refused))))
                << e.engineText().toStdString();
            EXPECT_FALSE(e.engineText().contains(QStringLiteral("세금계산서가 발행된")));
            EXPECT_EQ(e.slipKey(), w.key);
            EXPECT_EQ(e.cardInvoiceKey(), saved.key);
            EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("[ 세금계산서 카드결제 전표 ]")));
            EXPECT_TRUE(e.userMessage().contains(QString::fromUtf8(w.ours)))
                << e.userMessage().toStdString();
        }
        tr->rollback();
    }
}

// Every change of the card payments a released invoice took off, made while
// it was released: the late "0000", or the take-back of the invoice that
// covered its slips again meanwhile, gives it back its slips only while the
// same sum gives what it took off; otherwise it covers none and the box names
// the card payment and what became of it, once, counting only the slips it
// covered as its slips. Still so, the card collection is held again by the
// accepted invoice.
TEST_F(CardPayments, ALateAcceptanceAndATakeBacksReturnCompareTheCardsTakenOff) {
    enum class Change { None, Amount, Deleted, Moved, Added, OnASale };
    const struct {
        const char* name;
        Change change;
        const char* why;    // what the box names; empty: the slips go back
        const char* cause;  // how it counts them
    } changes[] = {
        {"그대로", Change::None, "", ""},
        {"카드결제 금액", Change::Amount, "카드결제 변경", "뺀 카드결제가 그 사이 달라져(1건)"},
        {"카드수금 삭제", Change::Deleted, "카드결제 전표 삭제됨",
         "뺀 카드결제가 그 사이 달라져(1건)"},
        {"다른 달로", Change::Moved, "카드결제 전표 날짜 변경",
         "뺀 카드결제가 그 사이 달라져(1건)"},
        {"새 카드결제", Change::Added, "카드결제 추가", "뺀 카드결제가 그 사이 달라져(1건)"},
        {"판매 전표의 카드결제", Change::OnASale, "카드결제 변경",
         "그 계산서의 전표 1건은 그 사이 바뀌었거나"},
    };
    int customer = 0;
    for (const bool takeBack : {false, true})
        for (const auto& k : changes) {
            SCOPED_TRACE(std::string(takeBack ? "반환: " : "늦은 0000: ") + k.name);
            const int first = addMonth(++customer), card = first + 5;
            // A sale of its own paid partly by card.
            const bool onASale = k.change == Change::OnASale;
            if (onASale)
                c().execute(QStringLiteral("UPDATE PANMAETOP SET NCACHE = 2000 WHERE "
                                           "PANMAE_TOP_COUNT = ?"),
                            {first});
            const IssueResult e1 = released(customer, onASale ? 7000 : 5000);
            ASSERT_EQ(e1.marked, 2);
            // While free.
            switch (k.change) {
                case Change::None:
                    break;
                case Change::OnASale:
                    ASSERT_TRUE(
                        changeSaid(c(), first, {{QStringLiteral("NCACHE"), 1000}}).isEmpty());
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
                EXPECT_TRUE(said.contains(QString::fromUtf8(k.cause))) << said.toStdString();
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

// A clean-up that takes a card-excluded invoice takes the record of the card
// payments it took off with it, whichever clean-up: the bulk delete of a
// customer's period, the data reset of the transactions through a day and of
// everything. No record is left of an invoice or a slip that went; an
// invoice that stays keeps its record.
TEST_F(CardPayments, ACleanUpTakesTheRecordOfTheCardPaymentsOfEveryInvoiceItTakes) {
    const auto issue = [&](int customer) {
        addMonth(customer);
        const SavedInvoice saved =
            savePaperSalesInvoice(c(), paperFrom(consolidated(c(), customer, false), customer));
        EXPECT_EQ(saved.status, SavedInvoice::Status::Saved) << saved.message.toStdString();
    };
    const auto count = [&](const char* sql) { return scalarInt(c(), QString::fromLatin1(sql)); };
    const auto left = [&] {
        return count(
                   "SELECT COUNT(*) FROM TOP_SG_CARD_SLIP C WHERE NOT EXISTS (SELECT 1 FROM "
                   "PANMAETOP T WHERE T.PANMAE_TOP_COUNT = C.SG_INVOICE) OR NOT EXISTS (SELECT "
                   "1 FROM PANMAETOP T WHERE T.PANMAE_TOP_COUNT = C.SG_SLIP)") +
               count(
                   "SELECT COUNT(*) FROM TOP_SG_CARDS_OFF C WHERE NOT EXISTS (SELECT 1 FROM "
                   "PANMAETOP T WHERE T.PANMAE_TOP_COUNT = C.SG_INVOICE)");
    };
    const struct {
        const char* name;
        std::function<void()> cleanUp;
        int recordsAfter;  // of the invoices that stay
    } ways[] = {
        {"전표 기간 일괄삭제", [&] { sales::deleteSlipsThrough(c(), 1, kTo); }, 1},
        {"거래내역 기간내 자료삭제",
         [&] { signin::resetData(c(), signin::ResetItem::Transactions, kTo, true); }, 0},
        {"전체 모든 자료 초기화",
         [&] { signin::resetData(c(), signin::ResetItem::Everything, kTo, true); }, 0},
    };
    // Another customer's, which the bulk delete of the first leaves.
    issue(9);
    int customer = 0;
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        issue(++customer);
        w.cleanUp();
        EXPECT_EQ(left(), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM TOP_SG_CARDS_OFF"), w.recordsAfter);
        EXPECT_EQ(count("SELECT COUNT(*) FROM TOP_SG_CARD_SLIP"), w.recordsAfter);
    }
}
