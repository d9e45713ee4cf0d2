// Two PCs on one server, the stand-in agent answering: what one PC issued
// and the other took back, released or issued stays one record for both.
// The slips freed on the other PC take their customer's head office of today
// (a branch unlinked and a customer linked after their invoices), so this
// PC's consolidation and batch see only today's who and the next issue asks
// first; an invoice row the other PC issued is held against this PC's
// header post and slip delete; and a claim the other PC's settle refused for
// certain still reaches its slips when this PC learns later that the
// service accepted it.
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>

#include "claim_fixture.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/session.h"
#include "core/slips/slipdelete.h"
#include "customers/customerrecord.h"
#include "customers/hubqueries.h"
#include "customers/test_hub_fixture.h"
#include "platform/loopbackagent.h"
#include "standin_fixture.h"
#include "support/childpc.h"
#include "taxinvoice/claimsettle.h"
#include "taxinvoice/invoicelists.h"
#include "taxinvoice/issueclaim.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using vimbo::test::EdiStandIn;
using namespace vimbo::test::claims;

namespace {

constexpr char kPrefix[] = "VIMBO_ONE_RECORD_CHILD";
// A head office and its branch; an independent customer and the head office
// it is linked to; a customer whose invoice the other PC issues; one whose
// claim the other PC's settle refuses.
constexpr int kHead = 1, kBranch = 2, kAlone = 3, kNewHead = 4, kIssuedThere = 5, kRefused = 6;

void addSales(db::Connection& c, int customer, int headOffice, int mark, int first) {
    for (int s = first; s < first + 2; ++s) {
        c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                 "TOP_GG_SG_M_GOGAEKCOUNT, TOP_GG_SG_GG_N, JUNPU_GUBUN, "
                                 "JUNPU_GUBUN_S, PANMAEDATE, TOPGITAN2, TOPGITAN1, TOP_PANMAE_PAY, "
                                 "PANMAEPAY, TOPGITAS3, SAEGUM_PRINT, NCACHE, PANMAENAME, "
                                 "LOGIN_NAME) VALUES (?, ?, ?, ?, 5, '판 매', '2024-05-10', 10000, "
                                 "1000, 11000, 11000, '세별도', '0', 0, '사과', '관리자')"),
                  {s, customer, headOffice, mark});
        c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                                 "S_JAEPUM_NAME, PANMAEDATE, SAE_GO_COUNT, SB_GG_SG_M_GOGAEKCOUNT, "
                                 "SB_GG_SG_GG_N) VALUES (?, ?, 1, '사과', '2024-05-10', ?, ?, ?)"),
                  {s * 10, s, customer, headOffice, mark});
    }
}

// Each slip's head office, on its header and its line.
QString headOffices(db::Connection& c, const std::vector<int>& slips) {
    QStringList out;
    for (int slip : slips)
        out << QStringLiteral("%1 %2")
                   .arg(column(c, slip, "TOP_GG_SG_M_GOGAEKCOUNT").toInt())
                   .arg(c.scalar(QStringLiteral("SELECT MAX(SB_GG_SG_M_GOGAEKCOUNT) FROM PANMAE "
                                                "WHERE PANMAE_TOP_COUNT = ?"),
                                 {slip})
                            .toInt());
    return out.join(QLatin1Char(','));
}

std::vector<int> sorted(std::vector<int> keys) {
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<int> batchSlipsOf(db::Connection& c, int headOffice) {
    std::vector<int> out;
    if (const std::optional<BatchRow> r = batchRowOf(c, true, headOffice))
        for (const SummedSlip& s : r->slips) out.push_back(s.key);
    return sorted(out);
}

}  // namespace

// The other PC: takes back, deletes, issues and settles as the parent names.
TEST(OneRecordChild, Act) {
    test::hubApp();
    test::ChildPc child(kPrefix);
    if (!child.started()) GTEST_SKIP() << "started only by OneRecordOnTwoPcs";
    session().userName = QStringLiteral("관리자");
    session().administrator = true;
    session().workingDate = QStringLiteral("2024-05-31");
    db::Connection& c = child.conn();
    platform::setTaxInvoiceAgent(
        std::make_unique<platform::LoopbackTaxAgent>(quint16(child.value("PORT").toUInt())));
    for (const QString& step : child.value("STEPS").split(QLatin1Char(','))) {
        const QString what = step.section(QLatin1Char(':'), 0, 0);
        const int key = step.section(QLatin1Char(':'), 1, 1).toInt();
        SCOPED_TRACE(step.toStdString());
        if (what == QLatin1String("takeback")) {
            EXPECT_EQ(takeBackInvoice(c, key, TakeBackButton::ElectronicPage).freed, 2);
        } else if (what == QLatin1String("delete")) {
            EXPECT_EQ(slips::deleteSlip(c, key).invoiceSlips, 2);
        } else if (what == QLatin1String("issue")) {
            ElectronicInvoice in = electronicFrom(consolidated(c, key, true), key);
            const IssueResult r = issueElectronicInvoice(c, shopAccount(), in, platform::quietWait);
            EXPECT_EQ(r.status, IssueResult::Status::Accepted) << r.message.toStdString();
        } else if (what == QLatin1String("settle")) {
            // The service answers "refused" for the claim left unsettled here.
            EdiStandIn refusing({{"stateAnswer", "E001"}});
            ASSERT_TRUE(refusing.started());
            EXPECT_EQ(settleUnsettledInvoices(c, shopAccount(), platform::quietWait, 0).released,
                      1);
        }
    }
    platform::setTaxInvoiceAgent(nullptr);
}

TEST(OneRecordOnTwoPcs, WhatTheOtherPcFreedOrIssuedStaysOneRecordHere) {
    test::hubApp();
    test::ParentPc parent(QStringLiteral("ONERECORD.FDB"));
    ASSERT_TRUE(parent.started()) << parent.error().toStdString();
    db::Connection& c = parent.conn();
    test::MessageRecorder rec;
    session().userName = QStringLiteral("관리자");
    session().administrator = true;
    session().workingDate = QStringLiteral("2024-05-31");
    keysFrom(c);
    const QVariantMap number{{"SAUPNO", QStringLiteral("123-45-67890")}};
    auto customer = [&](int key, int level, int head) {
        QVariantMap columns = number;
        columns.insert(QStringLiteral("GG_SG_GG_N"), level);
        columns.insert(QStringLiteral("GG_SG_M_GOGAEKCOUNT"), head);
        test::insertCustomer(c, key, QStringLiteral("거래처%1").arg(key), columns);
    };
    customer(kHead, 1, kHead);
    customer(kBranch, 2, kHead);
    customer(kAlone, 0, kAlone);
    customer(kNewHead, 1, kNewHead);
    addSales(c, kBranch, kHead, 2, 21);
    addSales(c, kAlone, kAlone, 0, 31);
    addGroup(c, kIssuedThere, 51);
    addGroup(c, kRefused, 61);
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());

    // This PC: the head office's electronic consolidation over its branch's
    // sales, the independent customer's paper consolidation, and a send whose
    // answer never came, which this PC's settle reads as open.
    ElectronicInvoice headInvoice = electronicFrom(consolidated(c, kHead, true), kHead);
    ASSERT_EQ(sorted(headInvoice.coveredSlips), (std::vector<int>{21, 22}));
    const IssueResult covering =
        issueElectronicInvoice(c, shopAccount(), headInvoice, platform::quietWait);
    ASSERT_EQ(covering.status, IssueResult::Status::Accepted) << covering.message.toStdString();
    const SavedInvoice paper =
        savePaperSalesInvoice(c, paperFrom(consolidated(c, kAlone, false), kAlone));
    ASSERT_EQ(paper.status, SavedInvoice::Status::Saved) << paper.message.toStdString();
    IssueResult unsettled;
    {
        EdiStandIn unclear({{"falseAfterAccept", true}});
        ASSERT_TRUE(unclear.started());
        ElectronicInvoice in = electronicFrom(consolidated(c, kRefused, true), kRefused);
        unsettled = issueElectronicInvoice(c, shopAccount(), in, platform::quietWait);
        ASSERT_EQ(unsettled.status, IssueResult::Status::Unsettled)
            << unsettled.message.toStdString();
    }
    const std::vector<OpenClaim> readHere = openClaims(c, 0);
    ASSERT_EQ(readHere.size(), 1u);

    // The links change: the invoiced slips keep the head office they were issued under.
    EXPECT_EQ(customers::unlinkBranch(c, kBranch), 2);
    EXPECT_EQ(customers::linkBranch(c, kNewHead, number.value("SAUPNO").toString(), kAlone), 3);
    EXPECT_EQ(headOffices(c, {21, 22, 31, 32}), "1 1,1 1,3 3,3 3");

    // The other PC takes back the head office's invoice, deletes the paper
    // invoice's row from its customer window, issues one of its own and
    // settles the open claim, which the service refuses.
    std::vector<std::unique_ptr<QProcess>> other;
    other.push_back(test::startChildPc(
        QStringLiteral("OneRecordChild.Act"), kPrefix, parent.database(), parent.password(),
        {{"PORT", QString::number(standIn.port())},
         {"STEPS", QStringLiteral("takeback:%1,delete:%2,issue:%3,settle")
                       .arg(covering.key)
                       .arg(paper.key)
                       .arg(kIssuedThere)}}));
    ASSERT_TRUE(other.back());
    test::expectChildPcsSucceed(other);
    platform::setTaxInvoiceAgent(std::make_unique<platform::LoopbackTaxAgent>(standIn.port()));

    // Unlinked: the branch's slips are its own again, for its consolidation
    // and the batch, and their next issue asks first; the head office sees none.
    EXPECT_EQ(headOffices(c, {21, 22}), "2 2,2 2");
    EXPECT_TRUE(consolidated(c, kHead, true).keys.empty());
    EXPECT_TRUE(batchSlipsOf(c, kHead).empty());
    EXPECT_EQ(batchSlipsOf(c, kBranch), (std::vector<int>{21, 22}));
    ElectronicInvoice branchInvoice = electronicFrom(consolidated(c, kBranch, true), kBranch);
    EXPECT_EQ(sorted(branchInvoice.coveredSlips), (std::vector<int>{21, 22}));
    const IssueResult ask =
        issueElectronicInvoice(c, shopAccount(), branchInvoice, platform::quietWait);
    EXPECT_EQ(ask.status, IssueResult::Status::AskFirst) << ask.message.toStdString();
    EXPECT_TRUE(ask.message.contains(covering.serial)) << ask.message.toStdString();

    // Linked: the customer's slips go with its new head office.
    EXPECT_EQ(headOffices(c, {31, 32}), "4 4,4 4");
    EXPECT_TRUE(consolidated(c, kAlone, false).keys.empty());
    EXPECT_EQ(sorted(consolidated(c, kNewHead, false).keys), (std::vector<int>{31, 32}));
    EXPECT_EQ(batchSlipsOf(c, kNewHead), (std::vector<int>{31, 32}));

    // The invoice the other PC issued, in this PC's customer window: its
    // header post with another date and its delete are refused naming the
    // take-back; its memo is written.
    const int issuedThere = c.scalar(QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP "
                                                    "WHERE GOGAEKCOUNT = ? AND JUNPU_GUBUN = 18"),
                                     {kIssuedThere})
                                .toInt();
    ASSERT_NE(issuedThere, 0);
    db::Dataset& go = *parent.dm().dataset(QStringLiteral("Go_Query1"));
    go.setSelectSql(QStringLiteral("Select * From GoGaek Where GOGAEKCOUNT = :K"));
    go.setParam(QStringLiteral("K"), kIssuedThere);
    go.open();
    customers::hub::reloadSlipList(parent.dm(), false);
    db::Dataset& top = *parent.dm().dataset(QStringLiteral("PanTop_Query1"));
    ASSERT_TRUE(top.locate(QStringLiteral("PANMAE_TOP_COUNT"), issuedThere));
    const QVariant date = column(c, issuedThere, "PANMAEDATE");
    top.edit();
    top.setValue(QStringLiteral("PANMAEDATE"), QDateTime(QDate(2024, 6, 3), QTime()));
    try {
        top.post();
        ADD_FAILURE() << "posted";
    } catch (const Error& e) {
        EXPECT_TRUE(e.userMessage().startsWith(QStringLiteral("[ 세금계산서 발행전표 ]")))
            << e.userMessage().toStdString();
        EXPECT_TRUE(e.userMessage().contains(QStringLiteral("전자세금계산관리 → 자료삭제")));
    }
    top.cancel();
    EXPECT_EQ(column(c, issuedThere, "PANMAEDATE"), date);
    top.edit();
    top.setValue(QStringLiteral("GITANAME2"), QStringLiteral("메모"));
    EXPECT_NO_THROW(top.post());
    const std::optional<slips::SlipHeader> header = slips::readSlipHeader(c, issuedThere);
    ASSERT_TRUE(header);
    EXPECT_TRUE(slips::deleteRefusal(c, nullptr, *header, true)
                    .text.contains(QStringLiteral("전자세금계산관리 → 자료삭제")));
    EXPECT_THROW(slips::deleteSlip(c, issuedThere), Error);
    EXPECT_EQ(column(c, issuedThere, "PANMAEDATE"), date);

    // Refused for certain on the other PC: no row; the serial keeps its slips.
    expectReleasedRowGone(c, unsettled.key, unsettled.serial, {61, 62});
    // This PC's settle, read before, learns after all that the service took
    // it: recorded with the serial, and the slips' next issue asks naming it.
    EXPECT_EQ(recordState(c, readHere[0], QStringLiteral("0000")), Settled::LateAccepted);
    ElectronicInvoice again = electronicFrom(consolidated(c, kRefused, true), kRefused);
    EXPECT_EQ(sorted(again.coveredSlips), (std::vector<int>{61, 62}));
    const IssueResult late = issueElectronicInvoice(c, shopAccount(), again, platform::quietWait);
    EXPECT_EQ(late.status, IssueResult::Status::AskFirst) << late.message.toStdString();
    EXPECT_TRUE(late.message.startsWith(QStringLiteral("[재발행 확인]")));
    EXPECT_TRUE(late.message.contains(unsettled.serial)) << late.message.toStdString();
    platform::setTaxInvoiceAgent(nullptr);
}
