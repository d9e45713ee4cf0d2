// Two PCs on one server: a sales editor and a money dialog opened before the
// other PC issued an invoice for their slip, used and closed after it, and a
// branch unlinked after its head office's consolidated invoice. The issue
// runs in a second process; what the first one's windows and routines then
// try is refused naming the invoice, and the slips stay as invoiced.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>

#include "claim_fixture.h"
#include "core/dm1.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/windowregistry.h"
#include "customers/customerrecord.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hub/registerhub.h"
#include "customers/hubqueries.h"
#include "ledgers/hang_ui.h"
#include "ledgers/windows/panmaehangform.h"
#include "ledgers/windows/registerledgers.h"
#include "sales/sale_fixture.h"
#include "sales/windows/panmaeinform.h"
#include "sales/windows/registersales.h"
#include "support/childpc.h"
#include "support/widgetdrive.h"
#include "taxinvoice/slipinvoice.h"
#include "taxinvoice/windows/registertaxinvoice.h"

using namespace vimbo;
namespace newslip = customers::newslip;

namespace {

// Plays two PCs against one database: the parent test opens windows while the slips are free, lets
// a child process issue an invoice, then drives those stale windows and compares the stored slip
// before and after. The child is the Issue test of the same program, and the WHAT value tells it
// which of three invoices to make. Three stages follow each other on shared data: the sales editor
// on slip 101, the money dialog on slip 102, and the branch link on slips 301 to 303. Each stage
// needs its window or slips in place before the child runs.
constexpr char kPrefix[] = "VIMBO_GUARD_CHILD";
constexpr int kCustomer = 1, kHeadOffice = 2, kBranch = 3;
// The child process uses these same keys to find the slips the parent created, so both sides must
// agree on them.
constexpr int kEditorSlip = 101, kDialogSlip = 102;

// Writes an unpaid, VAT-exempt sale of 1000 with no invoice mark, plus its one detail line (2 at
// 500). The head office is stored on both rows, because the unlink stage checks both tables. A
// branch's slip gets 2 in TOP_GG_SG_GG_N, any other customer's gets 0.
void addSale(db::Connection& c, int key, int customer, int headOffice) {
    c.execute(
        QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                       "TOP_GG_SG_M_GOGAEKCOUNT, TOP_GG_SG_GG_N, JUNPU_GUBUN, JUNPU_GUBUN_S, "
                       "PANMAEDATE, PANMAENAME, TOPGITAS3, TOPGITAN2, TOPGITAN1, "
                       "TOP_PANMAE_PAY, PANMAEPAY, MISUPAY, IBGUM_PAY1, NMONEY, NCACHE, "
                       "BANGK, DCPAY, SAEGUM_PRINT, SAEGUM_PRINT_INT, LOGIN_NAME) VALUES (?, "
                       "?, ?, ?, 5, '판 매', '2024-05-10', '사과', '면세', 1000, 0, 1000, 1000, "
                       "1000, 0, 0, 0, 0, 0, '0', 0, '관리자')"),
        {key, customer, headOffice, customer == kBranch ? 2 : 0});
    c.execute(
        QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, "
                       "S_JAEPUM_NAME, SURANG, DANGA, PANMAEPAY, PANMAEDATE, SAE_GUBUN, "
                       "SAEBU_GIBUN_NAME, SAE_GO_COUNT, SB_GG_SG_M_GOGAEKCOUNT) VALUES (?, ?, "
                       "1, '사과', 2, 500, 1000, '2024-05-10', 5, '매출', ?, ?)"),
        {key * 10, key, customer, headOffice});
}

// Joins the columns that the windows or an invoice might change into one string, so a single
// comparison shows that a refused action left the date, VAT mode, amounts, head office and marks
// alone. The slip must exist, since the first row is read without a check for an empty result.
QString stored(db::Connection& c, int key) {
    const db::QueryResult r = c.select(
        QStringLiteral("SELECT PANMAEDATE, TOPGITAS3, TOPGITAN1, PANMAEPAY, NMONEY, IBGUM_PAY1, "
                       "TOP_GG_SG_M_GOGAEKCOUNT, SAEGUM_PRINT, SAEGUM_PRINT_INT FROM PANMAETOP "
                       "WHERE PANMAE_TOP_COUNT = ?"),
        {key});
    QStringList out;
    // NULL is written as a dash to keep it apart from an empty string; a covered slip has a NULL
    // SAEGUM_PRINT, so the difference counts.
    for (const QVariant& v : r.rows.at(0)) out << (v.isNull() ? QStringLiteral("-") : v.toString());
    return out.join(QLatin1Char('|'));
}

// The other PC issues one invoice and ends.
void issueOnTheOtherPc(const test::ParentPc& parent, const QString& what) {
    // The text must stay equal to the suite and name of the child test below, and kPrefix must be
    // the one that test hands to ChildPc.
    auto child = test::startChildPc(QStringLiteral("InvoiceGuardChild.Issue"), kPrefix,
                                    parent.database(), parent.password(), {{"WHAT", what}});
    // A failed ASSERT leaves this helper but not the calling test, which runs on to its own
    // checks.
    ASSERT_TRUE(child);
    std::vector<std::unique_ptr<QProcess>> children;
    children.push_back(std::move(child));
    test::expectChildPcsSucceed(children);
}

}  // namespace

TEST(InvoiceGuardChild, Issue) {
    test::ChildPc child(kPrefix);
    // In an ordinary run of the whole program nobody has started this process as a child, so the
    // test skips instead of failing.
    if (!child.started()) GTEST_SKIP() << "started only by InvoiceGuardTwoPcs";
    db::Connection& c = child.conn();
    // The child is a separate process with its own session, so the user, rights and working date
    // set in the parent do not reach it.
    session().userName = QStringLiteral("관리자");
    session().administrator = true;
    session().workingDate = QStringLiteral("2024-05-31");
    const QString what = child.value("WHAT");
    // "own paper" marks slip 101 itself as invoiced, with no consolidated invoice row; the other
    // values save one invoice that covers a list of slips.
    if (what == QLatin1String("own paper")) {
        const taxinvoice::SlipMark m = taxinvoice::markSlipAsPaperInvoice(c, kEditorSlip, 0);
        ASSERT_TRUE(m.marked) << m.refusal.toStdString();
    } else {
        // "consolidation" bills customer 1 for slip 102. Any other value, in practice "head
        // office", bills the head office for the branch's slips 301 and 302.
        const int customer = what == QLatin1String("consolidation") ? kCustomer : kHeadOffice;
        const std::vector<int> slips = what == QLatin1String("consolidation")
                                           ? std::vector<int>{kDialogSlip}
                                           : std::vector<int>{301, 302};
        taxinvoice::PaperSalesInvoice in =
            test::claims::paperConsolidation(c, customer, slips, QStringLiteral("사과"));
        // Each slip made by addSale is worth 1000 without VAT, so the head office invoice comes to
        // 2000 and the other one to 1000.
        in.supply = 1000.0 * double(slips.size());
        in.vat = 0;
        in.total = in.supply;
        const taxinvoice::SavedInvoice saved = taxinvoice::savePaperSalesInvoice(c, in);
        ASSERT_EQ(saved.status, taxinvoice::SavedInvoice::Status::Saved)
            << saved.message.toStdString();
        // Every listed slip must have been taken by the invoice; otherwise the parent would be
        // testing a slip that is still free.
        ASSERT_EQ(saved.marked, int(slips.size()));
    }
}

TEST(InvoiceGuardTwoPcs, WhatWasOpenBeforeTheOtherPcsIssueChangesNothingAfterIt) {
    test::ensureApp("test_invoice_guard_two_pcs");
    test::ParentPc parent(QStringLiteral("GUARD.FDB"));
    ASSERT_TRUE(parent.started()) << parent.error().toStdString();
    db::Connection& c = parent.conn();
    test::MessageRecorder rec;
    customers::registerHubWindows();
    sales::registerSalesWindows();
    ledgers::registerLedgerWindows();
    taxinvoice::registerTaxInvoiceWindows();
    c.execute(
        QStringLiteral("INSERT INTO ID_PASS (ID_COUNT, ID, ID_NAME, ID_MEM, CON_NAME) VALUES "
                       "(1, 'admin', '관리자', 'Yes', '관리자용')"));
    session().workingDate = QStringLiteral("2024-05-31");
    session().administrator = true;
    session().userName = QStringLiteral("관리자");
    settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("1"));
    settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QStringLiteral("1"));
    // Puts the stored maxima far above the hand-picked slip keys, the highest of which is 303.
    c.execute(
        QStringLiteral("UPDATE MAX_TABLE_DB SET MAX_COUNT = 5000 WHERE TABLE_NAME IN "
                       "('PANMAETOP', 'TOP_SG_HISTORY')"));
    c.execute(
        QStringLiteral("INSERT INTO PAY_BANK (BANK_COUNT, PAY_BANK_NAME, BANK_GITA1, BANK_NO, "
                       "H_COUNT) VALUES (1, '*금고(현금)', '*사무실내 현금', 1, 1)"));
    test::insertCustomer(c, kCustomer, QStringLiteral("가나상사"),
                         {{"GG_SG_M_GOGAEKCOUNT", kCustomer},
                          {"JAMGO_1", "면세"},
                          {"SAUPNO", QStringLiteral("123-45-67890")}});
    test::insertCustomer(c, kHeadOffice, QStringLiteral("본사상사"),
                         {{"GG_SG_GG_N", 1},
                          {"GG_SG_M_GOGAEKCOUNT", kHeadOffice},
                          {"SAUPNO", QStringLiteral("222-22-22222")}});
    // The branch points at customer 2 as its head office, and the slips added for it below carry
    // the same link.
    test::insertCustomer(c, kBranch, QStringLiteral("지사상사"),
                         {{"GG_SG_GG_N", 2},
                          {"GG_SG_M_GOGAEKCOUNT", kHeadOffice},
                          {"SAUPNO", QStringLiteral("333-33-33333")}});
    addSale(c, kEditorSlip, kCustomer, kCustomer);
    addSale(c, kDialogSlip, kCustomer, kCustomer);
    addSale(c, 301, kBranch, kHeadOffice);
    addSale(c, 302, kBranch, kHeadOffice);

    db::Dataset& go = *parent.dm().dataset(QStringLiteral("Go_Query1"));
    go.setSelectSql(QStringLiteral("Select * From GoGaek Where GOGAEKCOUNT = :K"));
    go.setParam(QStringLiteral("K"), kCustomer);
    // The customer row has to be open before the slip list is loaded, and each stage then picks
    // its slip by moving PanTop_Query1 to it.
    go.open();
    customers::hub::reloadSlipList(parent.dm(), false);
    db::Dataset& top = *parent.dm().dataset(QStringLiteral("PanTop_Query1"));

    // The sales editor, free when it opened.
    {
        // The window is opened without a key, so the list must already stand on the slip.
        ASSERT_TRUE(top.locate(QStringLiteral("PANMAE_TOP_COUNT"), kEditorSlip));
        std::unique_ptr<sales::TPanMae_IN_Form> e(
            qobject_cast<sales::TPanMae_IN_Form*>(openWindow(newslip::kSaleEditor)));
        ASSERT_TRUE(e);
        e->show();
        ASSERT_TRUE(e->ui->RzComboBox1->isEnabled());
        const QString before = stored(c, kEditorSlip);
        issueOnTheOtherPc(parent, QStringLiteral("own paper"));
        const QString issued = stored(c, kEditorSlip);
        // Shows that the child's mark is visible on this connection. Without it the later
        // comparisons with the issued state could pass although no invoice was made.
        ASSERT_NE(issued, before);

        // The VAT mode box: refused, the box shows the stored mode again.
        rec.messages.clear();
        e->ui->RzComboBox1->items()[1]->click();
        ASSERT_EQ(rec.messages.size(), 1);
        EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("[ 세금계산서 발행전표 ]")))
            << rec.messages[0].toStdString();
        EXPECT_EQ(e->ui->RzComboBox1->itemIndex(), 0);
        EXPECT_EQ(stored(c, kEditorSlip), issued);

        // "수금 결제[F5]": refused before the dialog opens.
        rec.messages.clear();
        int dialogs = 0;
        {
            // Closes any dialog that does appear, so a missing refusal shows up as a count above
            // zero and not as a test waiting for input.
            test::EachModal count([&](QWidget* w) {
                ++dialogs;
                w->close();
            });
            e->RzBitBtn12Click();
        }
        EXPECT_EQ(dialogs, 0);
        ASSERT_EQ(rec.messages.size(), 1);
        EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("세금계산서")))
            << rec.messages[0].toStdString();
        EXPECT_EQ(stored(c, kEditorSlip), issued);

        // "세금 계산 인쇄": the VAT switch is not offered on an invoiced slip.
        rec.questionTitles.clear();
        ASSERT_TRUE(e->ui->RzBitBtn10->isEnabled());
        {
            test::EachModal closeInvoice([](QWidget* w) { w->close(); });
            e->RzBitBtn10Click();
        }
        EXPECT_FALSE(rec.questionTitles.contains(QStringLiteral("전표전환")));
        EXPECT_EQ(stored(c, kEditorSlip), issued);

        // The close with a new date: refused naming the invoice.
        rec.messages.clear();
        // The new date stays as an unposted edit in the shared dataset, and the label is set to
        // the edited state, so that closing the window has a change to save.
        top.edit();
        top.setValue(QStringLiteral("PANMAEDATE"), QDateTime(QDate(2024, 6, 3), QTime()));
        e->ui->lb_1->setText(sales::TPanMae_IN_Form::kEdited);
        e->close();
        QApplication::processEvents();
        ASSERT_FALSE(rec.messages.isEmpty());
        EXPECT_TRUE(rec.messages.last().startsWith(QStringLiteral("[ 세금계산서 발행전표 ]")));
        EXPECT_EQ(stored(c, kEditorSlip), issued);
        // Drops an edit the refused close may have left pending, because the next stage reloads
        // and moves this same dataset.
        if (top.editing()) top.cancel();
    }

    // The money dialog ("판매/수금 부분"), opened before the other PC's
    // consolidated invoice covered its sale, closed after it with cash.
    {
        customers::hub::reloadSlipList(parent.dm(), false);
        ASSERT_TRUE(top.locate(QStringLiteral("PANMAE_TOP_COUNT"), kDialogSlip));
        std::unique_ptr<QWidget> w(openWindow(newslip::kCollectionWindow));
        auto* d = qobject_cast<ledgers::TPanMae_Hang_Form*>(w.get());
        ASSERT_TRUE(d);
        d->setWindowTitle(QStringLiteral("판매/수금 부분"));
        d->show();
        issueOnTheOtherPc(parent, QStringLiteral("consolidation"));
        // A consolidated invoice leaves the slip's own SAEGUM_PRINT at NULL, unlike the slip's own
        // paper mark in the first stage. The refusal therefore has to find the covering invoice,
        // and its text names that invoice's date.
        const QString issued = stored(c, kDialogSlip);
        EXPECT_TRUE(c.scalar(QStringLiteral("SELECT SAEGUM_PRINT FROM PANMAETOP WHERE "
                                            "PANMAE_TOP_COUNT = ?"),
                             {kDialogSlip})
                        .isNull());
        rec.messages.clear();
        d->RzBitBtn8Click();  // the slip's total in cash
        d->ui()->RzDBDateTimeEdit1->setDate(QDate(2024, 6, 3));
        d->close();
        ASSERT_EQ(rec.messages.size(), 1);
        EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("일괄 세금계산서(작성일자 2024-05-31")))
            << rec.messages[0].toStdString();
        EXPECT_EQ(stored(c, kDialogSlip), issued);
    }

    // The branch link after the head office's consolidated invoice: the
    // covered slips keep their head office, a later slip goes with the branch.
    {
        issueOnTheOtherPc(parent, QStringLiteral("head office"));
        addSale(c, 303, kBranch, kHeadOffice);
        // Slip 303 was added after the invoice and is free to move. The 2 returned matches slips
        // 301 and 302, which the invoice covers.
        EXPECT_EQ(customers::unlinkBranch(c, kBranch), 2);
        for (const int key : {301, 302}) {
            EXPECT_EQ(c.scalar(QStringLiteral("SELECT TOP_GG_SG_M_GOGAEKCOUNT FROM PANMAETOP "
                                              "WHERE PANMAE_TOP_COUNT = ?"),
                               {key})
                          .toInt(),
                      kHeadOffice);
            EXPECT_EQ(c.scalar(QStringLiteral("SELECT SB_GG_SG_M_GOGAEKCOUNT FROM PANMAE WHERE "
                                              "PANMAE_TOP_COUNT = ?"),
                               {key})
                          .toInt(),
                      kHeadOffice);
        }
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT TOP_GG_SG_M_GOGAEKCOUNT FROM PANMAETOP WHERE "
                                          "PANMAE_TOP_COUNT = 303"))
                      .toInt(),
                  kBranch);
        // Linked again: the invoiced ones still stand as invoiced.
        EXPECT_EQ(customers::linkBranch(c, kHeadOffice, QStringLiteral("222-22-22222"), kBranch),
                  0);
    }
    // The window registry and the editor flag outlive this test's windows, so they are cleared for
    // whatever runs next in the process.
    unregisterWindow(newslip::kCollectionWindow);
    Slip_Editor_Flag.clear();
}
