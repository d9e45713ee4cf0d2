// What an invoice covers is one rule: a consolidated invoice is taken back
// whole, its take-back frees exactly the slips it still covers (never one
// that has an invoice of its own since, as an earlier release's one-slip
// cancel left them), and every list and summary counts the invoices that
// stand, however a cancel left a slip's serial.
#include <gtest/gtest.h>

#include <functional>

#include "claim_fixture.h"
#include "core/db/txrunner.h"
#include "core/error.h"
#include "core/session.h"
#include "core/slips/invoiceguard.h"
#include "core/slips/invoicenotice.h"
#include "core/slips/slipdelete.h"
#include "customers/slipsearch.h"
#include "customers/test_hub_fixture.h"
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

class InvoiceCover : public ::testing::Test {
  protected:
    void SetUp() override {
        keysFrom(c());
        session().workingDate = QStringLiteral("2024-05-31");
        session().userName = QStringLiteral("관리자");
        session().administrator = true;
    }
    db::Connection& c() { return h.conn(); }

    // The marks a slip carries: mark, covering key, serial ("-" for NULL).
    QString marks(int key) {
        QStringList out;
        for (const char* name : {"SAEGUM_PRINT", "SAEGUM_PRINT_INT", "TOP_SG_SERIALNUM"}) {
            const QVariant v = column(c(), key, name);
            out << (v.isNull() ? QStringLiteral("-") : v.toString());
        }
        return out.join(QLatin1Char('|'));
    }

    // What an earlier release's one-slip cancel left: the slip out of its
    // consolidated invoice with that invoice's key still on it and an empty
    // serial.
    void cancelledTheOldWay(int slip, const QString& mark) {
        db::runInTransaction(c(), [&](db::Transaction& tr) {
            const slips::InvoicePath path(c(), tr);
            c().execute(QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = ?, TOP_SG_SERIALNUM = "
                                       "'' WHERE PANMAE_TOP_COUNT = ?"),
                        {mark, slip}, &tr);
        });
    }

    test::HubDb h;
    test::MessageRecorder rec;
};

// "발행취소" and "세금일괄발행 취소" of one slip of a consolidated paper
// invoice are refused before any question, naming the invoice and its
// take-back; the slip stays covered. A slip's own paper invoice still cancels.
TEST_F(InvoiceCover, OneSlipOfAConsolidatedPaperInvoiceIsNotCancelledAlone) {
    addGroup(c(), 1, 11);
    addGroup(c(), 2, 21);
    const SavedInvoice paper =
        savePaperSalesInvoice(c(), paperConsolidation(c(), 1, {11, 12}, "사과"));
    ASSERT_EQ(paper.status, SavedInvoice::Status::Saved) << paper.message.toStdString();
    const QString covered = marks(11);

    const std::optional<QString> before = paperReleaseRefusal(c(), 11);
    ASSERT_TRUE(before);
    for (const QString& part :
         {QStringLiteral("[ 발행취소 불가 ]"),
          QStringLiteral("일괄 세금계산서(작성일자 2024-05-31"),
          QStringLiteral("세금계산관리에서 그 계산서를 삭제"), QStringLiteral("일괄집계")})
        EXPECT_TRUE(before->contains(part)) << before->toStdString();
    EXPECT_EQ(refusalOf([&] { sales::releaseInvoiceMark(c(), 11); }), *before);
    EXPECT_EQ(refusalOf([&] { customers::hub::cancelBatchInvoiceMarks(c(), 11); }), *before);
    EXPECT_EQ(marks(11), covered);
    EXPECT_EQ(scalarInt(c(),
                        QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE "
                                       "SAEGUM_PRINT_INT = ? AND SAEGUM_PRINT IS NULL"),
                        {paper.key}),
              2);

    // Its own paper invoice: cancelled as before, the serial left NULL.
    ASSERT_TRUE(markSlipAsPaperInvoice(c(), 21, 0).marked);
    EXPECT_FALSE(paperReleaseRefusal(c(), 21));
    EXPECT_TRUE(sales::releaseInvoiceMark(c(), 21));
    EXPECT_EQ(marks(21), QStringLiteral("False|-|-"));
    ASSERT_TRUE(markSlipAsPaperInvoice(c(), 22, 0).marked);
    EXPECT_TRUE(customers::hub::cancelBatchInvoiceMarks(c(), 22));
    EXPECT_EQ(marks(22), QStringLiteral("0|-|-"));
}

// A slip an earlier release's cancel took out of a consolidated paper
// invoice, then issued as its own (paper or an accepted electronic
// invoice): every take-back of the consolidated one frees only the slip it
// still covers. The slip keeps its own invoice, stays in the lists and out
// of the next consolidation.
TEST_F(InvoiceCover, TheTakeBackOfAConsolidatedInvoiceFreesOnlyWhatItStillCovers) {
    EdiStandIn standIn;
    ASSERT_TRUE(standIn.started());
    enum class Own { Paper, Electronic };
    enum class TakeBack { PaperWindow, SlipDelete, PaperPage };
    int n = 0;
    for (const Own own : {Own::Paper, Own::Electronic}) {
        for (const TakeBack way :
             {TakeBack::PaperWindow, TakeBack::SlipDelete, TakeBack::PaperPage}) {
            ++n;
            SCOPED_TRACE(n);
            const int customer = n, first = 10 * n + 100;
            addGroup(c(), customer, first);
            const SavedInvoice paper = savePaperSalesInvoice(
                c(), paperConsolidation(c(), customer, {first, first + 1}, "사과"));
            ASSERT_EQ(paper.status, SavedInvoice::Status::Saved) << paper.message.toStdString();
            cancelledTheOldWay(first, n % 2 ? QStringLiteral("False") : QStringLiteral("0"));
            QString serial;
            if (own == Own::Paper) {
                ASSERT_TRUE(markSlipAsPaperInvoice(c(), first, 0).marked);
            } else {
                ElectronicInvoice in = filledFrom(c(), electronic(customer, false, first));
                in.doc.supply = 10000;
                in.doc.vat = 1000;
                in.total = 11000;
                const IssueResult r =
                    issueElectronicInvoice(c(), shopAccount(), in, platform::quietWait);
                ASSERT_EQ(r.status, IssueResult::Status::Accepted) << r.message.toStdString();
                serial = r.serial;
            }
            const QString ownMarks = marks(first);
            // Its own invoice holds it now, not the consolidated one.
            {
                auto tr = c().begin();
                const std::optional<InvoiceHold> hold = invoiceHoldOf(c(), *tr, first);
                tr->commit();
                ASSERT_TRUE(hold);
                EXPECT_TRUE(hold->own);
            }

            switch (way) {
                case TakeBack::PaperWindow:
                    EXPECT_EQ(takeBackInvoice(c(), paper.key, TakeBackButton::PaperWindow).freed,
                              1);
                    break;
                case TakeBack::SlipDelete:
                    EXPECT_EQ(slips::deleteSlip(c(), paper.key).invoiceSlips, 1);
                    break;
                case TakeBack::PaperPage:
                    EXPECT_EQ(takeBackInvoice(c(), paper.key, TakeBackButton::PaperPage).freed, 1);
                    break;
            }
            EXPECT_EQ(scalarInt(c(),
                                QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE "
                                               "PANMAE_TOP_COUNT = ?"),
                                {paper.key}),
                      0);
            EXPECT_EQ(marks(first), ownMarks);
            EXPECT_EQ(marks(first + 1), QStringLiteral("0|0|-"));
            // The next consolidation covers only the freed slip.
            EXPECT_EQ(consolidated(c(), customer, own == Own::Electronic).keys,
                      std::vector<int>{first + 1});
            // Its own invoice stays listed.
            ListFilter f;
            f.from = kFrom;
            f.to = kTo;
            f.name = QStringLiteral("거래처%1").arg(customer);
            if (own == Own::Paper) {
                const db::QueryResult list = paperInvoiceList(c(), kFrom, kTo);
                int listed = 0;
                for (const db::Row& r : list.rows)
                    if (r[size_t(list.indexOf(QStringLiteral("PANMAE_TOP_COUNT")))].toInt() ==
                        first)
                        ++listed;
                EXPECT_EQ(listed, 1);
            } else {
                const db::QueryResult sub = submissionList(c(), f);
                ASSERT_EQ(sub.rows.size(), 1u);
                EXPECT_EQ(submissionTotals(sub).salesSupply, 10000);
                EXPECT_TRUE(ownMarks.contains(serial));
            }
        }
    }
}

// The half-year summary counts every standing paper invoice the paper list
// shows, however a cancel left a slip's serial (empty or NULL), and no slip
// whose own invoice was cancelled.
TEST_F(InvoiceCover, TheHalfYearSummaryCountsWhatThePaperListShows) {
    addGroup(c(), 1, 11);
    addGroup(c(), 2, 21);
    const SavedInvoice paper =
        savePaperSalesInvoice(c(), paperConsolidation(c(), 1, {11, 12}, "사과"));
    ASSERT_EQ(paper.status, SavedInvoice::Status::Saved);
    // An earlier release's cancel of slip 11, then its own paper invoice.
    cancelledTheOldWay(11, QStringLiteral("False"));
    ASSERT_TRUE(markSlipAsPaperInvoice(c(), 11, 0).marked);
    EXPECT_EQ(column(c(), 11, "TOP_SG_SERIALNUM").toString(), QString());
    EXPECT_FALSE(column(c(), 11, "TOP_SG_SERIALNUM").isNull());
    // Customer 2: one own invoice standing, one cancelled.
    ASSERT_TRUE(markSlipAsPaperInvoice(c(), 21, 0).marked);
    ASSERT_TRUE(markSlipAsPaperInvoice(c(), 22, 0).marked);
    ASSERT_TRUE(sales::releaseInvoiceMark(c(), 22));

    const std::optional<HalfYearSummary> s =
        halfYearSummary(c(), QDate(2024, 1, 1), QDate(2024, 6, 30), false, false);
    ASSERT_TRUE(s);
    QStringList lines;
    for (const SummaryLine& l : s->lines)
        if (!l.blank)
            lines
                << QStringLiteral("%1 %2 %3 %4").arg(l.name).arg(l.count).arg(l.supply).arg(l.vat);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("거래처1 2 30000 3000"),
                                  QStringLiteral("거래처2 1 10000 1000")}));
    // The paper list shows the same three invoices.
    EXPECT_EQ(paperInvoiceList(c(), QDate(2024, 1, 1), QDate(2024, 6, 30)).rows.size(), 3u);
    InvoiceSearch all;
    EXPECT_EQ(searchPaperInvoices(c(), all).rows.size(), 3u);
}

}  // namespace
