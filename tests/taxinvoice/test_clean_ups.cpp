// The administrator's clean-ups ("전표 기간 일괄삭제", "자료 초기화") delete an
// invoice whole with every slip it covers, or nothing: a head office's
// consolidated invoice over a branch's slip, an invoice dated on the other
// side of the cut, and a send not settled are refused, naming the invoice;
// the refusal leaves every row as it was. Run beside a send under way on
// another PC, both clean-ups refuse and the service's acceptance is recorded.
#include <gtest/gtest.h>

#include <QProcess>
#include <QThread>
#include <functional>

#include "claim_fixture.h"
#include "core/session.h"
#include "core/slips/invoicecleanup.h"
#include "core/slips/releasedrecord.h"
#include "customers/test_hub_fixture.h"
#include "sales/bulkdelete.h"
#include "signin/datareset.h"
#include "support/childpc.h"
#include "taxinvoice/claimsettle.h"
#include "taxinvoice/issueclaim.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using namespace vimbo::test::claims;
using vimbo::test::EdiStandIn;

namespace {

constexpr int kHeadOffice = 1, kBranch = 2;
// The head office's sales of May 2nd and 20th, the branch's of May 10th.
constexpr int kEarly = 10, kLate = 11, kBranchSale = 20;

// A head office with a branch, and their three sales of May.
void addShop(db::Connection& c) {
    keysFrom(c);
    for (const auto& [key, name, n] : {std::tuple{kHeadOffice, QStringLiteral("본사상사"), 1},
                                       std::tuple{kBranch, QStringLiteral("지사상사"), 2}})
        test::insertCustomer(c, key, name,
                             {{"GG_SG_GG_N", n},
                              {"GG_SG_M_GOGAEKCOUNT", kHeadOffice},
                              {"SAUPNO", QStringLiteral("123-45-67890")},
                              {"NAME2", QStringLiteral("buyer@example.com")}});
    addSale(c, kEarly, kHeadOffice, kHeadOffice, QDate(2024, 5, 2));
    addSale(c, kLate, kHeadOffice, kHeadOffice, QDate(2024, 5, 20));
    addSale(c, kBranchSale, kBranch, kHeadOffice, QDate(2024, 5, 10));
}

// What a clean-up says, empty when it went through; the refusal is a
// CleanUpRefused and nothing else.
QString cleanUp(const std::function<void()>& run) {
    try {
        run();
    } catch (const slips::CleanUpRefused& e) {
        return e.userMessage();
    }
    return {};
}

std::function<void()> bulkDelete(db::Connection& c, int customer, const QDate& through) {
    return [&c, customer, through] { sales::deleteSlipsThrough(c, customer, through); };
}
std::function<void()> reset(db::Connection& c, signin::ResetItem item, const QDate& through) {
    return [&c, item, through] { signin::resetData(c, item, through, true); };
}

class CleanUps : public ::testing::Test {
  protected:
    void SetUp() override {
        addShop(c());
        session().workingDate = QStringLiteral("2024-05-31");
    }
    db::Connection& c() { return h.conn(); }
    QStringList everything() {
        return h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")) +
               h.dump(QStringLiteral("PANMAE"), QStringLiteral("PANMAE_COUNT")) +
               h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT"));
    }
    bool there(int key) {
        return scalarInt(c(),
                         QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE "
                                        "PANMAE_TOP_COUNT = ?"),
                         {key}) == 1;
    }
    // Refused, naming what is expected, and nothing changed.
    void expectRefused(const std::function<void()>& run, const QStringList& named) {
        const QStringList before = everything();
        const QString said = cleanUp(run);
        ASSERT_FALSE(said.isEmpty());
        EXPECT_TRUE(said.startsWith(QStringLiteral("[ 삭제불가 ]"))) << said.toStdString();
        for (const QString& n : named) EXPECT_TRUE(said.contains(n)) << said.toStdString();
        EXPECT_EQ(everything(), before);
    }

    // Every clean-up that would take the head office's sale of the 20th is
    // refused, naming what is expected; a cut that leaves it alone goes on.
    void expectRefusedTakingTheLateSale(const QStringList& named) {
        expectRefused(bulkDelete(c(), kHeadOffice, QDate(2024, 5, 31)), named);
        expectRefused(reset(c(), signin::ResetItem::Transactions, QDate(2024, 5, 31)), named);
        expectRefused(reset(c(), signin::ResetItem::Everything, QDate(2024, 5, 31)), named);
        EXPECT_TRUE(cleanUp(bulkDelete(c(), kHeadOffice, QDate(2024, 5, 10))).isEmpty());
        EXPECT_FALSE(there(kEarly));
        EXPECT_TRUE(there(kLate));
    }

    test::HubDb h;
    test::MessageRecorder rec;
};

// The head office's accepted electronic consolidation covers the branch's
// sale: neither customer's bulk delete nor a reset that cuts the month can
// take the invoice or its slips apart; a reset of the whole month takes all
// of it, and the serial the service holds stays known.
TEST_F(CleanUps, AConsolidatedInvoiceOverABranchGoesWholeOrNotAtAll) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    const ConsolidationResult r = consolidated(c(), kHeadOffice, true);
    ASSERT_EQ(r.keys.size(), 3u);
    ElectronicInvoice in = electronicFrom(r, kHeadOffice);
    const IssueResult issued = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
    ASSERT_EQ(issued.status, IssueResult::Status::Accepted) << issued.message.toStdString();
    const QString invoice = QStringLiteral(
                                "전자세금계산서(작성일자 2024-05-31, 일련번호 %1, 거래처 "
                                "본사상사)")
                                .arg(issued.serial);
    const QString takeBack = QStringLiteral("전자세금계산관리 → 자료삭제로");

    SCOPED_TRACE("the head office's period: the branch's sale would stay");
    expectRefused(bulkDelete(c(), kHeadOffice, QDate(2024, 5, 31)),
                  {invoice, QStringLiteral("지우지 않는 전표 1건"),
                   QStringLiteral("거래처 지사상사, 전표일자 2024-05-10"), takeBack});
    SCOPED_TRACE("the branch's period: the invoice would stay");
    expectRefused(bulkDelete(c(), kBranch, QDate(2024, 5, 31)),
                  {QStringLiteral("지울 전표 1건이 지우지 않는 ") + invoice,
                   QStringLiteral("거래처 지사상사, 전표일자 2024-05-10"), takeBack});
    SCOPED_TRACE("a reset through the middle of the month: the invoice of the 31st would stay");
    expectRefused(reset(c(), signin::ResetItem::Transactions, QDate(2024, 5, 15)),
                  {QStringLiteral("지울 전표 2건이 지우지 않는 ") + invoice});

    // The whole month: the invoice goes with every slip it covers.
    EXPECT_TRUE(cleanUp(reset(c(), signin::ResetItem::Transactions, QDate(2024, 5, 31))).isEmpty());
    for (const int key : {issued.key, kEarly, kLate, kBranchSale}) EXPECT_FALSE(there(key)) << key;
    EXPECT_EQ(scalarInt(c(),
                        QStringLiteral("SELECT SG_ACCEPTED FROM TOP_SG_SERIAL WHERE "
                                       "SG_SERIALNUM = ?"),
                        {issued.serial}),
              1);
}

// A paper invoice dated inside the cut over slips dated after it: the cut
// would leave those slips under an invoice that is gone. Taken with all its
// slips it goes.
TEST_F(CleanUps, APaperInvoiceOverTheCutStopsItUntilItsSlipsGoWithIt) {
    PaperSalesInvoice in = paperFrom(consolidated(c(), kHeadOffice, false), kHeadOffice);
    in.date = QDate(2024, 5, 15);
    const SavedInvoice saved = savePaperSalesInvoice(c(), in);
    ASSERT_EQ(saved.status, SavedInvoice::Status::Saved) << saved.message.toStdString();
    ASSERT_EQ(saved.marked, 3);
    const QString invoice =
        QStringLiteral("지울 일괄 세금계산서(작성일자 2024-05-15, 거래처 본사상사)에 지우지 않는 ");
    const QString takeBack = QStringLiteral("먼저 세금계산관리의 삭제로 그 계산서를");
    // The head office's first half: its sale of the 20th and the branch's stay.
    expectRefused(bulkDelete(c(), kHeadOffice, QDate(2024, 5, 15)),
                  {invoice + QStringLiteral("전표 2건"),
                   QStringLiteral("(거래처 지사상사, 전표일자 2024-05-10 외)"), takeBack});
    // Every customer's first half: the sale of the 20th stays.
    expectRefused(reset(c(), signin::ResetItem::Transactions, QDate(2024, 5, 15)),
                  {invoice + QStringLiteral("전표 1건"),
                   QStringLiteral("(거래처 본사상사, 전표일자 2024-05-20)"), takeBack});

    EXPECT_TRUE(cleanUp(reset(c(), signin::ResetItem::Transactions, QDate(2024, 5, 20))).isEmpty());
    for (const int key : {saved.key, kEarly, kLate, kBranchSale}) EXPECT_FALSE(there(key)) << key;
}

// A send whose answer is not known ("전송확인 필요") stops every clean-up that
// would take its row, whichever way it would go.
TEST_F(CleanUps, ASendNotSettledStopsEveryCleanUpThatWouldTakeIt) {
    IssueResult r;
    {
        EdiStandIn unclear({{"falseAfterAccept", true}});
        ASSERT_TRUE(unclear.started());
        ElectronicInvoice in = filledFrom(c(), electronic(kHeadOffice, false, kLate));
        r = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
        ASSERT_EQ(r.status, IssueResult::Status::Unsettled) << r.message.toStdString();
    }
    // Until when: the administrator may release it ten minutes after its ceiling.
    const QDateTime ceiling =
        c().scalar(QStringLiteral("SELECT S.SG_CEILING FROM TOP_SG_SERIAL S JOIN PANMAETOP T ON "
                                  "T.TOP_SG_SERIALNUM = S.SG_SERIALNUM WHERE "
                                  "T.PANMAE_TOP_COUNT = ?"),
                   {kLate})
            .toDateTime();
    ASSERT_TRUE(ceiling.isValid());
    const QStringList named{
        QStringLiteral("전송 결과를 아직 모르는 전자세금계산서"),
        QStringLiteral("전자세금계산서(작성일자 2024-05-20, 일련번호 V"),
        QStringLiteral("거래처 본사상사, 전송확인 필요)"),
        QStringLiteral("전자세금계산관리에서 [전송확인]"),
        QStringLiteral("관리자가 %1 이후 전자세금계산관리에서 그 계산서의 [자료삭제]로")
            .arg(ceiling.addSecs(600).toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
        QStringLiteral("그 뒤에는 이 계산서를 기다리지 않습니다")};
    expectRefusedTakingTheLateSale(named);

    // As it says: once the administrator has undone it, nothing waits for it,
    // neither clean-up.
    session().administrator = true;
    releaseUnknownClaim(c(), r);
    {
        // The whole reset's check, left undone.
        db::Transaction tr(c(), db::TxOptions{});
        EXPECT_NO_THROW(slips::refuseCuttingInvoices(c(), tr, {}));
    }
    EXPECT_TRUE(cleanUp(bulkDelete(c(), kHeadOffice, QDate(2024, 5, 31))).isEmpty());
    EXPECT_FALSE(there(kLate));
}

// An invoice the settles released without proof, while they still ask about
// it, stops every clean-up that would take its slip or the month it would
// stand again in, naming it and the day from which it is asked no more: a
// month after its release, whatever the service answers meanwhile. The
// service's later acceptance would put it back into what was cleaned up. A
// cut before it goes on; from that day the clean-ups go on too, whether or
// not a settle has run since.
TEST_F(CleanUps, AReleasedInvoiceStillAskedAboutStopsEveryCleanUpThatWouldTakeIt) {
    session().administrator = true;
    const IssueResult r = unclearIssue(c(), filledFrom(c(), electronic(kHeadOffice, false, kLate)));
    c().execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_CEILING = SG_CEILING - 0.0077 WHERE "
                               "SG_SERIALNUM = ?"),
                {r.serial});
    std::optional<OpenClaim> claim;
    for (const OpenClaim& o : openClaims(c(), 0))
        if (o.serial == r.serial) claim = o;
    ASSERT_TRUE(claim);
    ASSERT_EQ(recordState(c(), *claim, QStringLiteral("E404"), 0), Settled::Open);
    ASSERT_EQ(recordState(c(), *claim, QStringLiteral("E404"), 0), Settled::Released);
    ASSERT_EQ(column(c(), kLate, "SAEGUM_PRINT").toString(), "0");
    const auto askedUntil = [&] {
        const std::vector<slips::PendingRecord> records = slips::pendingRecords(c());
        return records.empty() ? QString()
                               : records[0].askedUntil.toString(QStringLiteral("yyyy-MM-dd"));
    };
    const QString until = askedUntil();
    ASSERT_FALSE(until.isEmpty());
    const QStringList named{
        QStringLiteral("서비스가 받았는지 아직 모르는 전자세금계산서"),
        QStringLiteral("일련번호 %1, 거래처 본사상사, 발행 요청 취소)").arg(r.serial),
        QStringLiteral("[전송확인]"), QStringLiteral("%1부터의 [전송확인]에서는").arg(until),
        QStringLiteral("[취소요청 내역]에서 이 계산서의 확인을 끝낼 수")};
    expectRefusedTakingTheLateSale(named);

    // An answer that tells nothing does not move the day.
    for (const OpenClaim& o : releasedClaimsToAsk(c()))
        EXPECT_EQ(recordState(c(), o, QStringLiteral("E500")), Settled::Open);
    EXPECT_EQ(askedUntil(), until);
    EXPECT_TRUE(cleanUp(bulkDelete(c(), kHeadOffice, QDate(2024, 5, 31)))
                    .contains(QStringLiteral("%1부터의").arg(until)));

    // That day come, with no settle since, nothing waits for it.
    c().execute(QStringLiteral("UPDATE TOP_SG_RELEASED SET SG_RELEASED_AT = SG_RELEASED_AT - "
                               "32, SG_UNKNOWN_FROM = SG_UNKNOWN_FROM - 32 WHERE SG_SERIALNUM = ?"),
                {r.serial});
    EXPECT_TRUE(cleanUp(bulkDelete(c(), kHeadOffice, QDate(2024, 5, 31))).isEmpty());
    EXPECT_FALSE(there(kLate));
}

// ---- two PCs: a clean-up beside a send under way on the other PC ------------------------

constexpr char kPrefix[] = "VIMBO_CLEANUP_CHILD";

TEST(CleanUpsChild, Issue) {
    test::hubApp();
    test::ChildPc child(kPrefix);
    if (!child.started()) GTEST_SKIP() << "started only by CleanUpsOnTwoPcs";
    session().userName = QStringLiteral("PC2");
    session().workingDate = QStringLiteral("2024-05-31");
    platform::setTaxInvoiceAgent(
        std::make_unique<platform::LoopbackTaxAgent>(quint16(child.value("PORT").toUInt())));
    ElectronicInvoice in = filledFrom(child.conn(), electronic(kHeadOffice, false, kLate));
    const IssueResult r =
        issueElectronicInvoice(child.conn(), shopAccount(), in, platform::quietWait);
    EXPECT_EQ(r.status, IssueResult::Status::Accepted) << r.message.toStdString();
    platform::setTaxInvoiceAgent(nullptr);
}

TEST(CleanUpsOnTwoPcs, ASendUnderWayOnTheOtherPcStopsBothCleanUps) {
    test::hubApp();
    test::ParentPc pc1(QStringLiteral("CLEANUPS.FDB"));
    ASSERT_TRUE(pc1.started()) << pc1.error().toStdString();
    db::Connection& c = pc1.conn();
    addShop(c);
    session().workingDate = QStringLiteral("2024-05-31");
    session().userName = QStringLiteral("관리자");
    session().administrator = true;
    // The service holds its answer a while: the claim stands "SENDING" meanwhile.
    EdiStandIn service({{"holdAfterSendMs", 6000}});
    ASSERT_TRUE(service.started());
    auto child = test::startChildPc(QStringLiteral("CleanUpsChild.Issue"), kPrefix, pc1.database(),
                                    pc1.password(), {{"PORT", QString::number(service.port())}});
    ASSERT_TRUE(child);
    const QString state = QStringLiteral(
        "SELECT COALESCE(TOP_SG_SEND_STATE, '') FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 11");
    QDeadlineTimer limit(60000);
    while (c.scalar(state).toString() != SendState::Sending && !limit.hasExpired())
        QThread::msleep(20);
    ASSERT_EQ(c.scalar(state).toString(), SendState::Sending);

    const int slips = scalarInt(c, QStringLiteral("SELECT COUNT(*) FROM PANMAETOP"));
    for (const auto& [name, run] :
         {std::pair{"the bulk delete", bulkDelete(c, kHeadOffice, QDate(2024, 5, 31))},
          std::pair{"the reset", reset(c, signin::ResetItem::Transactions, QDate(2024, 5, 31))}}) {
        SCOPED_TRACE(name);
        const QString said = cleanUp(run);
        EXPECT_TRUE(said.contains(QStringLiteral("거래처 본사상사, 전송중)")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("지금 전송하고 있는 계산서")));
        EXPECT_EQ(scalarInt(c, QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")), slips);
    }
    std::vector<std::unique_ptr<QProcess>> children;
    children.push_back(std::move(child));
    test::expectChildPcsSucceed(children);
    // The service took it, and the books say so.
    ASSERT_EQ(service.accepted().size(), 1);
    expectEachRecordedAccepted(c, service.accepted());
    EXPECT_EQ(column(c, kLate, "TOP_SG_SEND_STATE").toString(), SendState::Accepted);
}

}  // namespace
