// A slip that an invoice holds (issued as its own, or covered by a
// consolidated invoice, paper or electronic, in any send state) is changed
// only through that invoice's take-back: the line saves, the header post of
// a list read before the issue, the editor's close and its removal of a slip
// without lines refuse, name the invoice and write nothing. The cancels that
// free a slip ("발행취소", "세금일괄발행 취소") free it from paper only; a
// slip freed any way asks before it is issued electronically again, naming
// every invoice the service accepted for it, the newest first.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "claim_fixture.h"
#include "core/db/dataset.h"
#include "core/error.h"
#include "core/session.h"
#include "customers/slipsearch.h"
#include "customers/test_hub_fixture.h"
#include "sales/linesave.h"
#include "sales/slipclose.h"
#include "standin_fixture.h"
#include "taxinvoice/invoicelists.h"
#include "taxinvoice/issueclaim.h"
#include "taxinvoice/papersalesinvoice.h"
#include "taxinvoice/slipinvoice.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using vimbo::test::EdiStandIn;
using namespace vimbo::test::claims;

namespace {

class InvoicedSlip : public ::testing::Test {
  protected:
    void SetUp() override {
        keysFrom(c());
        session().userName = QStringLiteral("관리자");
        session().administrator = true;
        session().workingDate = QStringLiteral("2024-05-31");
    }
    db::Connection& c() { return h.conn(); }

    // The slip as the form is filled from it.
    ElectronicInvoice slipBound(int customer, int slip) {
        ElectronicInvoice in = electronic(customer, false, slip);
        in.doc.item = QStringLiteral("사과");
        in.doc.supply = 10000;
        in.doc.vat = 1000;
        in.total = 11000;
        in.slipAsFilled = readSlipIdentity(c(), slip);
        return in;
    }

    // What an edit must leave as it was: the header's who, when, what and
    // marks, and its lines.
    QString slipState(int slip) {
        const db::QueryResult r = c().select(
            QStringLiteral("SELECT GOGAEKCOUNT, PANMAEDATE, TOPGITAN2, TOPGITAN1, TOP_PANMAE_PAY, "
                           "SAEGUM_PRINT, SAEGUM_PRINT_INT, TOP_SG_SERIALNUM, TOPGITAS3, "
                           "(SELECT COUNT(*) FROM PANMAE L WHERE L.PANMAE_TOP_COUNT = "
                           "T.PANMAE_TOP_COUNT), (SELECT SUM(L.SURANG) FROM PANMAE L WHERE "
                           "L.PANMAE_TOP_COUNT = T.PANMAE_TOP_COUNT) FROM PANMAETOP T WHERE "
                           "T.PANMAE_TOP_COUNT = ?"),
            {slip});
        if (r.rows.empty()) return QStringLiteral("gone");
        QStringList out;
        for (const QVariant& v : r.rows[0])
            out << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        return out.join(QLatin1Char('|'));
    }

    test::HubDb h;
    test::MessageRecorder rec;
};

// The user message of what f throws; empty when it throws nothing.
template <typename F>
QString refusalOf(F&& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.userMessage();
    }
    return {};
}

sales::LineSave lineSave(int slip, sales::LineAction action) {
    sales::LineSave s;
    s.action = action;
    s.headerKey = slip;
    s.lineKey = slip * 10;
    s.line.name = QStringLiteral("사과");
    s.line.quantity = 3;
    s.line.price = 1000;
    s.line.amount = 3000;
    return s;
}

sales::SlipClose closeOf(int slip, int customer, sales::ColumnValues edits) {
    sales::SlipClose close;
    close.headerKey = slip;
    close.customerKey = customer;
    close.headerEdits = std::move(edits);
    return close;
}

TEST_F(InvoicedSlip, EveryEditOfASlipAnInvoiceHoldsIsRefusedNamingTheInvoice) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    // 11: issued as its own electronic invoice; 21, 22: covered by an
    // electronic consolidation; 31: by one whose send is not settled; 41: by
    // a paper consolidation; 51: printed as its own paper invoice.
    for (int customer = 1; customer <= 5; ++customer) addGroup(c(), customer, customer * 10 + 1);
    ElectronicInvoice own = slipBound(1, 11);
    const IssueResult bound = issueElectronicInvoice(c(), shopAccount(), own, platform::quietWait);
    ASSERT_EQ(bound.status, IssueResult::Status::Accepted) << bound.message.toStdString();
    QString serials[4];
    int invoices[5] = {};
    for (int customer : {2, 3}) {
        ElectronicInvoice in = electronicFrom(consolidated(c(), customer, true), customer);
        const IssueResult r = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
        ASSERT_EQ(r.status, IssueResult::Status::Accepted) << r.message.toStdString();
        serials[customer] = r.serial;
        invoices[customer] = r.key;
    }
    test::executeAsInvoicePath(
        c(),
        QStringLiteral(
            "UPDATE PANMAETOP SET TOP_SG_SEND_STATE = 'CHECK' WHERE PANMAE_TOP_COUNT = ?"),
        {invoices[3]});
    const SavedInvoice paper =
        savePaperSalesInvoice(c(), paperFrom(consolidated(c(), 4, false), 4));
    ASSERT_EQ(paper.status, SavedInvoice::Status::Saved) << paper.message.toStdString();
    ASSERT_TRUE(markSlipAsPaperInvoice(c(), 51, 0).marked);

    const struct {
        int customer, slip;
        QString names;  // what the refusal names
        QString where;  // where it sends the user
    } holds[] = {
        {1, 11, bound.serial, QStringLiteral("전자세금계산관리")},
        {2, 21, serials[2], QStringLiteral("전자세금계산관리")},
        {3, 31, QStringLiteral("전송확인 필요"), QStringLiteral("전자세금계산관리")},
        {4, 41, QStringLiteral("작성일자 2024-05-31"),
         QStringLiteral("세금계산관리의 삭제로 그 일괄 세금계산서를 취소")},
        {5, 51, QStringLiteral("세금계산서"), QStringLiteral("발행취소")},
    };
    for (const auto& hold : holds) {
        SCOPED_TRACE(hold.slip);
        const QString before = slipState(hold.slip);
        const struct {
            const char* what;
            std::function<void()> edit;
        } edits[] = {
            {"line changed",
             [&] { sales::saveSaleLine(c(), lineSave(hold.slip, sales::LineAction::Modify)); }},
            {"line deleted",
             [&] { sales::saveSaleLine(c(), lineSave(hold.slip, sales::LineAction::Delete)); }},
            {"line added",
             [&] { sales::saveSaleLine(c(), lineSave(hold.slip, sales::LineAction::Append)); }},
            {"date changed on close",
             [&] {
                 sales::closeSaleSlip(c(), closeOf(hold.slip, hold.customer,
                                                   {{QStringLiteral("PANMAEDATE"),
                                                     QDateTime(QDate(2024, 6, 3), QTime())}}));
             }},
            {"VAT mode changed on close",
             [&] {
                 sales::closeSaleSlip(
                     c(), closeOf(hold.slip, hold.customer,
                                  {{QStringLiteral("TOPGITAS3"), QStringLiteral("면세")}}));
             }},
            {"serial emptied on close",
             [&] {
                 sales::closeSaleSlip(c(),
                                      closeOf(hold.slip, hold.customer,
                                              {{QStringLiteral("TOP_SG_SERIALNUM"), QString()}}));
             }},
        };
        // A slip without a serial of its own: emptying it changes nothing (an
        // empty text is no other value than NULL), and nothing is refused.
        const bool ownSerial =
            !c().scalar(QStringLiteral("SELECT TOP_SG_SERIALNUM FROM PANMAETOP WHERE "
                                       "PANMAE_TOP_COUNT = ?"),
                        {hold.slip})
                 .toString()
                 .isEmpty();
        for (const auto& e : edits) {
            SCOPED_TRACE(e.what);
            if (!ownSerial && QLatin1String(e.what) == QLatin1String("serial emptied on close"))
                continue;
            const QString refusal = refusalOf(e.edit);
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("[ 세금계산서 발행전표 ]")))
                << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(hold.names)) << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(hold.where)) << refusal.toStdString();
            EXPECT_EQ(slipState(hold.slip), before);
        }
        // A close that changes nothing of the slip goes through, its memo written.
        EXPECT_EQ(refusalOf([&] {
                      sales::closeSaleSlip(
                          c(), closeOf(hold.slip, hold.customer,
                                       {{QStringLiteral("GITANAME2"), QStringLiteral("메모")}}));
                  }),
                  QString());
        EXPECT_EQ(column(c(), hold.slip, "GITANAME2").toString(), QStringLiteral("메모"));
        EXPECT_EQ(slipState(hold.slip), before);
    }

    // A slip left without lines (by a program before the guard) is not removed by the close.
    test::executeAsInvoicePath(c(),
                               QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 22"));
    const QString refusal = refusalOf([&] { sales::closeSaleSlip(c(), closeOf(22, 2, {})); });
    EXPECT_TRUE(refusal.contains(serials[2])) << refusal.toStdString();
    EXPECT_NE(slipState(22), QStringLiteral("gone"));

    // A slip no invoice holds is edited as ever.
    addGroup(c(), 6, 61);
    EXPECT_EQ(refusalOf([&] { sales::saveSaleLine(c(), lineSave(61, sales::LineAction::Modify)); }),
              QString());
}

// The customer window's and the editors' header post writes what was edited,
// under the header's lock: a list read before the issue neither moves the
// slip nor writes its old marks back; a free slip's edit is written alone.
TEST_F(InvoicedSlip, AHeaderPostOfAListReadBeforeTheIssueChangesNothingOfTheInvoicedSlip) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    addGroup(c(), 1, 11);
    addGroup(c(), 2, 21);
    db::Dataset& go = h.ds("Go_Query1");
    go.close();
    go.open();
    ASSERT_TRUE(go.locate(QStringLiteral("GOGAEKCOUNT"), 1));
    db::Dataset& top = h.ds("PanTop_Query1");
    top.close();
    top.open();
    ASSERT_TRUE(top.locate(QStringLiteral("PANMAE_TOP_COUNT"), 11));

    // Another PC covers the customer's slips by a consolidated invoice.
    ElectronicInvoice in = electronicFrom(consolidated(c(), 1, true), 1);
    const IssueResult r = issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
    ASSERT_EQ(r.status, IssueResult::Status::Accepted) << r.message.toStdString();
    const QString before = slipState(11);

    for (const auto& [column, value] : std::vector<std::pair<QString, QVariant>>{
             {QStringLiteral("GOGAEKCOUNT"), 2},
             {QStringLiteral("PANMAEDATE"), QDateTime(QDate(2024, 6, 3), QTime())}}) {
        SCOPED_TRACE(column.toStdString());
        top.edit();
        top.setValue(column, value);
        const QString refusal = refusalOf([&] { top.post(); });
        top.cancel();
        EXPECT_TRUE(refusal.contains(r.serial)) << refusal.toStdString();
        EXPECT_EQ(slipState(11), before);
    }
    // A column no invoice reads is written, and only it: the marks the list
    // read before the issue stay as the claim wrote them.
    top.edit();
    top.setValue(QStringLiteral("GITANAME2"), QStringLiteral("나중 메모"));
    top.post();
    EXPECT_EQ(column(c(), 11, "GITANAME2").toString(), QStringLiteral("나중 메모"));
    EXPECT_EQ(slipState(11), before);
    EXPECT_TRUE(column(c(), 11, "SAEGUM_PRINT").isNull());
}

// "발행취소" and "세금일괄발행 취소" free a slip from its own paper invoice
// only; a slip an electronic invoice holds, in any send state, stays as it is
// and the refusal points to the management window's take-back.
TEST_F(InvoicedSlip, TheCancelsFreeASlipFromPaperOnly) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    for (int customer = 1; customer <= 4; ++customer) addGroup(c(), customer, customer * 10 + 1);
    ElectronicInvoice own = slipBound(1, 11);
    ASSERT_EQ(issueElectronicInvoice(c(), shopAccount(), own, platform::quietWait).status,
              IssueResult::Status::Accepted);
    ElectronicInvoice batch = electronicFrom(consolidated(c(), 2, true), 2);
    const IssueResult covered =
        issueElectronicInvoice(c(), shopAccount(), batch, platform::quietWait);
    ASSERT_EQ(covered.status, IssueResult::Status::Accepted);
    ASSERT_TRUE(markSlipAsPaperInvoice(c(), 31, 0).marked);
    ASSERT_TRUE(markSlipAsPaperInvoice(c(), 41, 0).marked);

    const struct {
        const char* what;
        std::function<bool(int)> cancel;
        QString freedMark;
    } cancels[] = {
        {"발행취소", [&](int slip) { return sales::releaseInvoiceMark(c(), slip); },
         QStringLiteral("False")},
        {"세금일괄발행 취소",
         [&](int slip) { return customers::hub::cancelBatchInvoiceMarks(c(), slip); },
         QStringLiteral("0")},
    };
    int paperSlip = 31;
    for (const auto& k : cancels) {
        SCOPED_TRACE(k.what);
        for (int slip : {11, 21, covered.key}) {
            const QString before = slipState(slip);
            const QString refusal = refusalOf([&] { k.cancel(slip); });
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("[ 발행취소 불가 ]")))
                << refusal.toStdString();
            EXPECT_TRUE(
                refusal.contains(QStringLiteral("전자세금계산관리에서 그 계산서를 자료삭제")))
                << refusal.toStdString();
            EXPECT_EQ(slipState(slip), before);
        }
        ASSERT_TRUE(k.cancel(paperSlip));
        EXPECT_EQ(column(c(), paperSlip, "SAEGUM_PRINT").toString(), k.freedMark);
        paperSlip += 10;
    }
}

// However a slip became free, its next electronic issue asks first and names
// every invoice the service accepted for it, the newest first, whether that
// invoice was taken back or still stands; a taken-back row is no duplicate.
TEST_F(InvoicedSlip, AReissueAsksNamingEveryAcceptedInvoiceNewestFirst) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    addGroup(c(), 1, 11);
    ElectronicInvoice first = electronicFrom(consolidated(c(), 1, true), 1);
    const IssueResult older =
        issueElectronicInvoice(c(), shopAccount(), first, platform::quietWait);
    ASSERT_EQ(older.status, IssueResult::Status::Accepted);
    ASSERT_TRUE(takeBackInvoice(c(), older.key, TakeBackButton::ElectronicPage).done);
    // The taken-back row does not count as a duplicate of the same invoice.
    EXPECT_FALSE(electronicDuplicateExists(c(), first));

    ElectronicInvoice second = electronicFrom(consolidated(c(), 1, true), 1);
    second.doc.writeDate = QStringLiteral("2024-06-01");
    IssueResult newer = issueElectronicInvoice(c(), shopAccount(), second, platform::quietWait);
    ASSERT_EQ(newer.status, IssueResult::Status::AskFirst);
    EXPECT_TRUE(newer.message.contains(older.serial));
    newer = issueElectronicInvoice(c(), shopAccount(), second, platform::quietWait, true);
    ASSERT_EQ(newer.status, IssueResult::Status::Accepted) << newer.message.toStdString();

    // Slip 11 freed while the newer invoice stands (a cancel of an earlier
    // version wrote "False" on it): issued on its own, it asks, naming both
    // invoices, the newer first.
    test::executeAsInvoicePath(
        c(), QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = 'False', SAEGUM_PRINT_INT = 0 "
                            "WHERE PANMAE_TOP_COUNT = 11"));
    ElectronicInvoice own = slipBound(1, 11);
    const int sent = int(standIn.ops().count(QStringLiteral("SmSendTax")));
    const IssueResult ask = issueElectronicInvoice(c(), shopAccount(), own, platform::quietWait);
    EXPECT_EQ(ask.status, IssueResult::Status::AskFirst);
    EXPECT_TRUE(ask.message.startsWith(QStringLiteral("[재발행 확인]")));
    EXPECT_TRUE(ask.message.contains(QStringLiteral("전자세금계산서 2장으로 발행된 적이")))
        << ask.message.toStdString();
    const qsizetype newest = ask.message.indexOf(
                        QStringLiteral("- 일련번호 %1, 작성일자 2024-06-01").arg(newer.serial)),
                    oldest = ask.message.indexOf(
                        QStringLiteral("- 일련번호 %1, 작성일자 2024-05-31").arg(older.serial));
    EXPECT_GE(newest, 0) << ask.message.toStdString();
    EXPECT_GT(oldest, newest) << ask.message.toStdString();
    EXPECT_EQ(int(standIn.ops().count(QStringLiteral("SmSendTax"))), sent);
}

// Two PCs at once: a slip moved by another PC whose save is still open when
// the claim comes is waited for, then found moved, and nothing is issued; a
// line save waiting on another PC's claim finds the slip covered and writes
// nothing.
TEST_F(InvoicedSlip, WhatAnotherPcHasInFlightIsWaitedForAndThenChecked) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    addGroup(c(), 1, 11);
    addGroup(c(), 2, 21);
    addGroup(c(), 99, 991);
    auto other = h.t.secondConnection();
    {
        const ConsolidationResult r = consolidated(c(), 1, true);
        auto held = other->begin();
        other->execute(QStringLiteral("UPDATE PANMAETOP SET GOGAEKCOUNT = 99, "
                                      "TOP_GG_SG_M_GOGAEKCOUNT = 99 WHERE PANMAE_TOP_COUNT = 12"),
                       {}, held.get());
        std::thread commitLater([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            held->commit();
        });
        ElectronicInvoice in = electronicFrom(r, 1);
        const IssueResult issued =
            issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
        commitLater.join();
        EXPECT_EQ(issued.status, IssueResult::Status::Refused);
        EXPECT_EQ(issued.message, kConsolidationChanged);
        EXPECT_EQ(column(c(), 12, "SAEGUM_PRINT").toString(), "0");
        EXPECT_EQ(historyRows(c(), 12), 0);
    }
    {
        // The other PC's claim covers slip 21 and has not committed yet.
        auto held = other->begin();
        other->execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                      "JUNPU_GUBUN, JUNPU_GUBUN_S, SAEGUM_CODE_GUBUN, PANMAEDATE, "
                                      "SAEGUM_PRINT, SAEGUM_PRINT_INT) VALUES (9001, 2, 16, "
                                      "'매출세금', 16, '2024-05-31', '1', 9001)"),
                       {}, held.get());
        other->execute(QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = NULL, SAEGUM_PRINT_INT "
                                      "= 9001 WHERE PANMAE_TOP_COUNT IN (21, 22)"),
                       {}, held.get());
        std::thread commitLater([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            held->commit();
        });
        const QString refusal =
            refusalOf([&] { sales::saveSaleLine(c(), lineSave(21, sales::LineAction::Modify)); });
        commitLater.join();
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("[ 세금계산서 발행전표 ]")))
            << refusal.toStdString();
        EXPECT_EQ(column(c(), 21, "SAEGUM_PRINT_INT").toInt(), 9001);
        EXPECT_EQ(column(c(), 21, "TOPGITAN2").toDouble(), 10000);
    }
}

}  // namespace
