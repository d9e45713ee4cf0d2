// The purchase editor's remaining commands on a real database: the invoice
// flag and the VAT adjustment (engine and dialogs), the hand-off, the payment,
// the stock check, the print read back from its PDF, and the lines to Excel.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/money/shownfigures.h"
#include "core/numbers.h"
#include "core/preview/designer.h"
#include "core/preview/printform.h"
#include "core/programfolder.h"
#include "core/settings.h"
#include "core/ui/gridexcel.h"
#include "core/ui/radiogroup.h"
#include "customers/standins.h"
#include "purchase_fixture.h"
#include "support/printcheck.h"
#include "support/shippedtemplates.h"
#include "taxinvoice/purchaseslipinvoice.h"
#include "taxinvoice/windows/purchaseinvoicedialogs.h"
#include "taxinvoice/windows/registertaxinvoice.h"

using namespace vimbo;
using namespace vimbo::purchases;
using vimbo::test::EachModal;
using vimbo::test::MessageRecorder;
using vimbo::test::press;
namespace newslip = vimbo::customers::newslip;

namespace {

// Each test gets the purchase database of the base fixture plus the registered tax invoice
// windows. The helpers write slips straight into PANMAETOP and PANMAE and read header columns
// back, so what a test checks is the stored row and not only what a window shows.
class PurchaseInvoice : public test::PurchaseDb {
  protected:
    void SetUp() override {
        PurchaseDb::SetUp();
        taxinvoice::registerTaxInvoiceWindows();
    }
    void TearDown() override {
        unregisterWindow(newslip::kCollectionWindow);
        PurchaseDb::TearDown();
    }
    // A purchase slip of supplier 1 with one line of `amount`.
    void slip(int key, const QString& vat, double amount, double supply = -1) {
        h.addSlip(key, 1, 6, QStringLiteral("구 매"), QDate(2024, 5, 10));
        // Clears whatever lines the slip came with, so that the one added next is its only line
        // and the sum of the lines equals `amount`.
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {key});
        addPurchaseLine(key, 1, amount);
        // Written after the line, so the header holds exactly these values whatever adding the
        // line did to it. A negative `supply`, the default, stands for "same as the line amount".
        // VAT, adjustment and invoice flag start from zero, which lets a test see who changed
        // them.
        h.conn().execute(
            QStringLiteral("UPDATE PANMAETOP SET TOPGITAS3 = ?, TOPGITAN2 = ?, TOPGITAN1 = 0, "
                           "SAEGUM_PRINT = '0', MI_VAT_OC = 0 WHERE PANMAE_TOP_COUNT = ?"),
            {vat, supply < 0 ? amount : supply, key});
    }
    QString text(int key, const char* column) { return header(key, column).at(0).toString(); }
    // A null column also reads as 0 here, so a check against 0 does not tell a null from a stored
    // zero.
    double number(int key, const char* column) { return header(key, column).at(0).toDouble(); }
};

TEST_F(PurchaseInvoice, TheVatAdjustmentInWholeWon) {
    struct Case {
        const char* vat;
        // The sum of the lines, the supply amount stored in TOPGITAN2 before the call, and the
        // adjustment handed to it.
        double lines, supply, adjustment;
        double vatAfter, totalAfter;
    };
    // "세별도" takes a tenth of the lines and cuts it to whole won: 9,999.9 gives 999.99, so 999, and
    // a total of 10,998.9. "세포함" takes lines less supply: 10,000 − 9,091 = 909, plus 1 is 910.
    // "면세" and "영세" have no VAT of their own, so the adjustment alone becomes the VAT and keeps
    // its fraction, as 250.5 does.
    const Case cases[] = {
        {"세별도", 10000, 10000, 0, 1000, 11000},      {"세별도", 10000, 10000, -1, 999, 10999},
        {"세포함", 10000, 9091, 1, 910, 10001},        {"세별도", 9999.9, 9999.9, 0, 999, 10998.9},
        {"면세", 10000, 10000, 250.5, 250.5, 10250.5}, {"영세", 10000, 10000, -30, -30, 9970},
    };
    // Incremented before use, so the cases take slips 101 to 106 and the refusals below take 107.
    // Slip 200 stays clear of them, and 999 is a key that no slip here has.
    int key = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vat) + " " + std::to_string(c.adjustment));
        slip(++key, QString::fromUtf8(c.vat), c.lines, c.supply);
        const auto r = taxinvoice::adjustPurchaseVat(h.conn(), key, c.adjustment);
        ASSERT_TRUE(r);
        EXPECT_EQ(number(key, "TOPGITAN1"), c.vatAfter);
        // The totals with a fraction come from floating-point sums, so they are compared within a
        // few units in the last place. The VAT must match exactly.
        EXPECT_DOUBLE_EQ(number(key, "PANMAEPAY"), c.totalAfter);
        EXPECT_EQ(number(key, "MI_VAT_OC"), c.adjustment);
        // The supply amount is an input only: an adjustment moves the VAT and the total and leaves
        // this column alone.
        EXPECT_DOUBLE_EQ(number(key, "TOPGITAN2"), c.supply);
    }
    // Without lines T is 0; a slip another PC deleted writes nothing.
    h.addSlip(200, 1, 6, QStringLiteral("구 매"), QDate(2024, 5, 10));
    h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 200"));
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET TOPGITAS3 = '세별도', TOPGITAN2 = 0 "
                       "WHERE PANMAE_TOP_COUNT = 200"));
    // With no lines the tenth is 0, so the VAT is the adjustment itself, 0 + 5. An existing slip
    // gives a result even when it is empty; only the missing slip below gives none.
    EXPECT_EQ(taxinvoice::adjustPurchaseVat(h.conn(), 200, 5)->vat, 5);
    EXPECT_FALSE(taxinvoice::adjustPurchaseVat(h.conn(), 999, 5));

    // An adjustment past the range of amounts, or one that takes the slip's
    // total past it, is refused naming it; the slip stays as it was.
    slip(++key, QStringLiteral("세별도"), 10000, 10000);
    // The first adjustment is too large by itself. The second is within the range, and so is the
    // VAT it makes, but the total is not: 10,000 supply + 1,000 VAT + (largest − 10,000) is 1,000
    // past the largest amount. The message must therefore name the total and not the adjustment.
    const struct {
        double adjustment;
        const char* named;
    } refused[] = {{1e12, "'부가세 조정금액': 999,999,999,999원을 넘는"},
                   {vimbo::kLargestAmount - 10000, "'합계금액': 999,999,999,999원을 넘는"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.adjustment);
        try {
            taxinvoice::adjustPurchaseVat(h.conn(), key, r.adjustment);
            // Reached only when nothing was thrown. It marks the test as failed without leaving
            // it, so the checks on the stored columns below still run and show what was written.
            ADD_FAILURE() << "adjusted";
        } catch (const Error& e) {
            EXPECT_TRUE(e.userMessage().contains(QString::fromUtf8(r.named)))
                << e.userMessage().toStdString();
        }
        EXPECT_EQ(number(key, "MI_VAT_OC"), 0);
        EXPECT_EQ(number(key, "TOPGITAN1"), 0);
    }
}

TEST_F(PurchaseInvoice, TheFlagByModeVatAndClaim) {
    MessageRecorder rec;
    struct Case {
        bool electronic;
        const char* vat;
        int vatItem;
        const char* stored;  // HAISA_SANGHO_NAME before
        // `presetItem` is the choice the dialog must show when it opens, `chosen` the one the test
        // then picks. Items 0, 1 and 2 store "청구", "영수" and "****".
        int presetItem, chosen;
        QString banner, claim, serial, title;
        int code;
    };
    const QString paperBanner = QStringLiteral("매입 세금계산서 출력부분");
    // Paper keeps the slip's old serial and title and writes code 17; electronic overwrites both
    // and writes code 19. The electronic title and banner follow the VAT item: 3 gives "(영세)", 0
    // gives "(면세)", and 2 gives the plain title under the plain banner. On paper the banner stays
    // plain even for "면세".
    const Case cases[] = {
        {false, "세별도", 1, "****", 2, 2, paperBanner, QStringLiteral("****"),
         QStringLiteral("옛번호"), QStringLiteral("옛제목"), 17},
        {false, "면세", 0, "영수", 1, 0, paperBanner, QStringLiteral("청구"),
         QStringLiteral("옛번호"), QStringLiteral("옛제목"), 17},
        {true, "영세", 3, "", 0, 1, QStringLiteral("매입 세금계산서 출력부분 [영세]"),
         QStringLiteral("영수"), QStringLiteral("전자매입"), QStringLiteral("(영세)계 산 서"), 19},
        {true, "면세", 0, "****", 0, 0, QStringLiteral("매입 세금계산서 출력부분 [면세]"),
         QStringLiteral("청구"), QStringLiteral("전자매입"), QStringLiteral("(면세)계 산 서"), 19},
        {true, "세포함", 2, "청구", 0, 0, paperBanner, QStringLiteral("청구"),
         QStringLiteral("전자매입"), QStringLiteral("세 금 계 산 서"), 19},
    };
    // The cases use slips 301 to 305 and the deleted slip is 306. Slip 301 is used again at the
    // end for the bad input, so it must still exist then.
    int key = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.electronic ? "electronic " : "paper ") + c.vat);
        slip(++key, QString::fromUtf8(c.vat), 1000);
        // Old serial and title are planted so that the paper cases can prove they are kept and the
        // electronic ones that they are replaced.
        h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET HAISA_SANGHO_NAME = ?, "
                                        "TOP_SG_SERIALNUM = '옛번호', SS_GUBUN_S = '옛제목' "
                                        "WHERE PANMAE_TOP_COUNT = ?"),
                         {QString::fromUtf8(c.stored), key});
        // Turns the stored claim into the item index passed to the dialog; a text that is neither
        // "영수" nor "****" falls to 0.
        const int claimItem = QString::fromUtf8(c.stored) == QStringLiteral("영수")  ? 1
                              : QString::fromUtf8(c.stored) == QLatin1String("****") ? 2
                                                                                     : 0;
        taxinvoice::TMaeIB_IN_SaeGum_Form f(nullptr, {{newslip::kArgSlipKey, key},
                                                      {newslip::kArgElectronic, c.electronic},
                                                      {newslip::kArgVatItem, c.vatItem},
                                                      {newslip::kArgClaimItem, claimItem}});
        EXPECT_EQ(f.windowTitle(), c.electronic ? QStringLiteral("전자 매입세금계산 부분")
                                                : QStringLiteral("매입세금계산 부분"));
        EXPECT_EQ(f.ui->Label10->text(), c.banner);
        // The electronic form has no "****" item. A slip stored with "****" arrives with index 2,
        // which does not exist among two items, and the dialog must then open on item 0, as the
        // fourth case checks.
        EXPECT_EQ(f.ui->RzRadioGroup1->items().size(), c.electronic ? 2 : 3);
        EXPECT_EQ(f.ui->RzRadioGroup1->itemIndex(), c.presetItem);
        f.ui->RzRadioGroup1->setItemIndex(c.chosen);
        f.ui->RzBitBtn4->click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(rec.messages.last(),
                  QStringLiteral("[ 저장완료 ] 본 내용을 세금계산서관리에 저장완료 했습니다..."));
        EXPECT_EQ(text(key, "SAEGUM_PRINT"), QStringLiteral("1"));
        EXPECT_EQ(number(key, "SAEGUM_CODE_GUBUN"), c.code);
        EXPECT_EQ(text(key, "HAISA_SANGHO_NAME"), c.claim);
        EXPECT_EQ(text(key, "TOP_SG_SERIALNUM"), c.serial);
        EXPECT_EQ(text(key, "SS_GUBUN_S"), c.title);
    }
    // F12 and the close write nothing; a slip another PC deleted is never "saved".
    slip(++key, QStringLiteral("세별도"), 1000);
    // The whole header table is compared and not just this slip, so a write to a wrong row would
    // show as well.
    const QStringList before =
        h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
    {
        taxinvoice::TMaeIB_IN_SaeGum_Form f(nullptr, {{newslip::kArgSlipKey, key}});
        f.show();
        press(&f, Qt::Key_F12);
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), before);
    rec.messages.clear();
    // The delete goes through a second connection, as another PC would do it. The dialog is built
    // only afterwards and must still open without a message; the message is due when saving.
    h.t.secondConnection()->execute(
        QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {key});
    taxinvoice::TMaeIB_IN_SaeGum_Form gone(nullptr, {{newslip::kArgSlipKey, key}});
    gone.ui->RzBitBtn4->click();
    // The list was cleared before the dialog was made, so comparing all of it proves that neither
    // an extra message nor the "saved" one appeared.
    EXPECT_EQ(rec.messages, QStringList{customers::hub::kSlipGoneMessage});
    taxinvoice::TPan_VAT vat(nullptr, {{newslip::kArgSlipKey, key}});
    vat.ui->RzNumericEdit1->setText(QStringLiteral("5"));
    vat.ui->bt_Excel->click();
    EXPECT_EQ(rec.messages.size(), 2);
    EXPECT_NE(vat.result(), QDialog::Accepted);
    // Bad input is refused in Korean, nothing written.
    taxinvoice::TPan_VAT bad(nullptr, {{newslip::kArgSlipKey, 301}});
    // A plain text-to-double conversion can accept "nan" and "inf", and "1e400" is too large for a
    // double, so the dialog has to do more than parse. The same dialog is used for all four, so a
    // refusal must leave it usable.
    for (const char* t : {"nan", "inf", "1e400", "십"}) {
        bad.ui->RzNumericEdit1->setText(QString::fromUtf8(t));
        bad.ui->bt_Excel->click();
        EXPECT_EQ(rec.messages.last(), QStringLiteral("부가세 조정금액은 숫자로 입력하세요.")) << t;
    }
}

// Through the editor: the hand-off, the VAT button, the close afterwards.
TEST_F(PurchaseInvoice, TheEditorsHandOffAndVatButton) {
    MessageRecorder rec;
    // Under "1" the hand-off turns a tax-free slip into "세별도"; under "3", tried at the end of this
    // test, it leaves the slip tax-free.
    settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QStringLiteral("1"));
    slip(400, QStringLiteral("면세"), 10000);
    std::unique_ptr<TMaeIB_IN_Form> e;
    h.chooseCustomer(1);
    // The editor works on the current row of this query, so the slip has to be located before the
    // window is opened. The same order is repeated at each reopening below.
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 400));
    customers::hub::reloadLines(h.dm());
    e.reset(qobject_cast<TMaeIB_IN_Form*>(openWindow(newslip::kPurchaseEditor)));
    // The window is opened directly and not from the customer window, so the test itself sets the
    // VAT choice, the edit marker and the date. Item 0 is "면세" and item 1 "세별도", which the
    // hand-off must select.
    e->ui->RzComboBox1->setItemIndex(0);
    e->ui->lb_1->setText(newslip::kEditMarkerText);
    e->ui->JP_Date->setText(e->ui->RzDBDateTimeEdit1->text());
    // The handlers are called directly further down, and such a call runs even when the button is
    // disabled. The enabled state therefore needs its own check here.
    ASSERT_TRUE(e->ui->RzBitBtn10->isEnabled());
    ASSERT_TRUE(e->ui->RzBitBtn13->isEnabled());

    // "매입 세금 계산" on a "면세" slip without VAT: "세별도" at once, then the flag.
    {
        // This must exist before the command is called: the command does not return until its
        // modal dialog is closed, so only the callback can work the dialog. An ASSERT inside
        // leaves the callback, not the test.
        EachModal drive([&](QWidget* w) {
            auto* f = qobject_cast<taxinvoice::TMaeIB_IN_SaeGum_Form*>(w);
            ASSERT_TRUE(f);
            EXPECT_EQ(f->windowTitle(), QStringLiteral("매입세금계산 부분"));
            f->ui->RzRadioGroup1->setItemIndex(1);
            f->ui->RzBitBtn4->click();
        });
        e->RzBitBtn10Click();
        EXPECT_EQ(drive.shown, 1);
    }
    EXPECT_EQ(text(400, "TOPGITAS3"), QStringLiteral("세별도"));
    // A tenth of the one line of 10,000, stored by the hand-off although the slip started with VAT
    // 0.
    EXPECT_EQ(number(400, "TOPGITAN1"), 1000);
    EXPECT_EQ(e->ui->RzComboBox1->itemIndex(), 1);
    EXPECT_EQ(e->ui->lb_1->text(), TMaeIB_IN_Form::kEdited);
    EXPECT_EQ(text(400, "HAISA_SANGHO_NAME"), QStringLiteral("영수"));
    // The header reread: the editor's row holds the marks the dialog wrote.
    EXPECT_EQ(h.ds("PanTop_Query1").text(QStringLiteral("SAEGUM_PRINT")), QStringLiteral("1"));

    // "부가세": +1 applied, the labels at once, the close recomputes with it.
    {
        EachModal drive([&](QWidget* w) {
            auto* d = qobject_cast<taxinvoice::TPan_VAT*>(w);
            ASSERT_TRUE(d);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("세액조정"));
            EXPECT_EQ(d->ui->RzNumericEdit1->text(), QStringLiteral("0"));
            d->ui->RzNumericEdit1->setText(QStringLiteral("1"));
            d->ui->bt_Excel->click();
        });
        e->RzBitBtn13Click();
    }
    // 1,000 from the hand-off plus the adjustment of 1, shown before the editor is closed. The
    // close then has to total 10,000 + 1,001 = 11,001 instead of computing the VAT afresh without
    // the adjustment.
    EXPECT_EQ(e->ui->RzDBEdit6->text(), QStringLiteral("1,001"));
    EXPECT_EQ(e->ui->MI_VAT_OC->text(), QStringLiteral("1"));
    EXPECT_EQ(e->ui->lb_1->text(), TMaeIB_IN_Form::kEdited);
    e->close();
    EXPECT_EQ(number(400, "PANMAEPAY"), 11001);
    // What is owed to a supplier is stored negative. This slip is all that supplier 1 has open, so
    // the balance in GOGAEK is the same figure.
    EXPECT_EQ(number(400, "MISUPAY"), -11001);
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 1"))
                  .toDouble(),
              -11001);
    // Reopened from the customer window, the flagged slip is locked.
    auto* hub = openHub(1);
    hub->RzBitBtn22_1_JCHEClick();
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 400));
    hub->btSaeBeClick();
    // Starts false, so the check also fails if no editor opens at all. The callback closes the
    // editor, which lets the customer window's click return.
    bool locked = false;
    {
        EachModal open([&](QWidget* w) {
            auto* ed = qobject_cast<TMaeIB_IN_Form*>(w);
            ASSERT_TRUE(ed);
            locked = !ed->ui->pn_ILForm->isHidden() && !ed->ui->RzPanel11->isEnabled();
            ed->close();
        });
        hub->RzBitBtn34Click();
    }
    EXPECT_TRUE(locked);
    delete hub;

    // Without lines: the hand-off's message; under "3" a tax-free slip stays tax-free.
    e.reset();
    h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 400"));
    h.chooseCustomer(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 400));
    e.reset(qobject_cast<TMaeIB_IN_Form*>(openWindow(newslip::kPurchaseEditor)));
    // The slip is flagged by now, and this panel is what marks a locked slip. It is hidden to keep
    // the lock out of this step, which is about the missing lines.
    e->ui->pn_ILForm->hide();
    e->RzBitBtn10Click();
    EXPECT_EQ(rec.messages.last(),
              QStringLiteral("자료가 없는 상태에서는 매입세금계산서를 입력할수 없습니다."));
    e.reset();
    slip(401, QStringLiteral("면세"), 10000);
    settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QStringLiteral("3"));
    h.chooseCustomer(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 401));
    e.reset(qobject_cast<TMaeIB_IN_Form*>(openWindow(newslip::kPurchaseEditor)));
    // Leaves the invoice dialog without saving. The VAT kind read afterwards is therefore what the
    // hand-off alone made of it.
    EachModal closeIt([](QWidget* w) { press(w, Qt::Key_F12); });
    e->RzBitBtn10Click();
    EXPECT_EQ(text(401, "TOPGITAS3"), QStringLiteral("면세"));
}

TEST_F(PurchaseInvoice, PaymentStockCheckPrintAndExcel) {
    MessageRecorder rec;
    // Payment: no lines; a stored account not in the list; F5 on a locked slip.
    int payments = 0;
    QString title, account;
    bool accountEditable = false;
    QStringList labels;
    bool groupEnabled = true;
    // Builds the controls that are looked up by name in the collection window: the notice labels
    // and the widgets that a locked slip disables.
    auto controls = [](test::StandIn& w) {
        test::collectionControls(w);
        for (const QString& n : newslip::kNoticeLabels) w.add<QLabel>(n);
        for (const QString& n : newslip::kCollectionLocked) w.add<QWidget>(n);
    };
    // Runs when the editor opens the payment window and copies its state at that moment, since the
    // window may be gone by the time of the checks. Controls are looked up with a null test, so a
    // missing one ends in a failed expectation and not in a crash.
    test::standIn(newslip::kCollectionWindow, controls, [&](test::StandIn& w) {
        ++payments;
        title = w.windowTitle();
        auto* combo = w.findChild<QComboBox*>(newslip::kAccountCombo);
        account = combo ? combo->currentText() : QString();
        accountEditable = combo && combo->isEditable();
        labels.clear();
        for (const QString& n : newslip::kNoticeLabels)
            if (auto* l = w.findChild<QLabel*>(n)) labels << l->text();
        if (auto* g = w.findChild<QWidget*>(QStringLiteral("RzGroupBox4")))
            groupEnabled = g->isEnabled();
    });
    slip(500, QStringLiteral("세별도"), 10000);
    // An account name the list does not hold can only be shown if the combo box is made editable,
    // which is checked together with the text.
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET BANK_NAME_S1 = '옛통장' WHERE "
                       "PANMAE_TOP_COUNT = 500"));
    h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 500"));
    h.chooseCustomer(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 500));
    customers::hub::reloadLines(h.dm());
    std::unique_ptr<TMaeIB_IN_Form> e(
        qobject_cast<TMaeIB_IN_Form*>(openWindow(newslip::kPurchaseEditor)));
    press(e->ui->RzEdit2, Qt::Key_F5);
    EXPECT_EQ(payments, 0);
    EXPECT_EQ(rec.messages.last(),
              QStringLiteral("자료가 없는 상태에서는 지급결제를 입력할수 없습니다."));
    addPurchaseLine(500, 1, 10000);
    e->RzBitBtn22Click();
    e->ui->pn_ILForm->show();
    e->ui->RzBitBtn12->setEnabled(false);  // as the opener leaves a locked slip
    press(e->ui->RzEdit2, Qt::Key_F5);
    // A locked slip may still open the payment window, but only to look: the notice labels carry
    // the view-only texts and the group box is disabled.
    EXPECT_EQ(payments, 1);
    EXPECT_EQ(title, QStringLiteral("구매/지불 부분"));
    EXPECT_EQ(account, QStringLiteral("옛통장"));
    EXPECT_TRUE(accountEditable);
    EXPECT_EQ(labels, newslip::kViewOnlyTexts);
    EXPECT_FALSE(groupEnabled);
    // The totals and the supplier's balance are right at once.
    EXPECT_EQ(number(500, "PANMAEPAY"), 11000);
    // 10,000 plus a tenth is 11,000, owed to the supplier and so negative. The slip was created
    // with VAT 0 and the editor is still open, so these figures do not wait for its close.
    EXPECT_EQ(money::shownReceivable(h.conn(), 1), -11000);
    e->ui->pn_ILForm->hide();

    // Stock check on the standard layout: 12 against lines of 10.
    h.conn().execute(
        QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, HEUNJAEGO, "
                       "SIL_HEUNJAEGO, CHANGGO_02) "
                       "VALUES (70, '자재', '.', 12, 10, 2)"));
    // The line starts without a product, -1, but with the product's size ".". The stock check
    // therefore has two things to do: set the stock from 12 to the 10 on the line, and tie the
    // line to product 70.
    h.conn().execute(
        QStringLiteral("UPDATE PANMAE SET S_GUGAEK = '.', SURANG = 10, "
                       "MAEIB_GIBUN_SURANG = 10, JAEPUMCOUNT = -1 WHERE PANMAE_TOP_COUNT = 500"));
    h.ds("Jae_Q1").close();
    e->RzBitBtn14Click();  // no product current: nothing
    DM1->Open_Select(&h.ds("Jae_Q1"), QStringLiteral("JaePum"), QStringLiteral("*"),
                     QStringLiteral("JAEPUMCOUNT = 70"), QString(), QString(), 0, {});
    // The recorder answers questions with yes from here on, so the stock check goes through when
    // it asks for confirmation.
    rec.answer = true;
    EXPECT_FALSE(e->variantLayout());
    e->ui->RzBitBtn14->click();
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT HEUNJAEGO FROM JAEPUM WHERE JAEPUMCOUNT = 70"))
                  .toDouble(),
              10);
    // The minimum is 70 only if no line is left at -1.
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral(
                      "SELECT MIN(JAEPUMCOUNT) FROM PANMAE WHERE PANMAE_TOP_COUNT = 500"))
                  .toInt(),
              70);
    // The open product query must show the new stock as well, not just the table.
    EXPECT_EQ(h.ds("Jae_Q1").number(QStringLiteral("HEUNJAEGO")), 10);

    // Print: the preview of the shipped template, its PDF; the designer when ticked.
    test::installShippedTemplates();
    h.conn().execute(
        QStringLiteral("UPDATE GOGAEK SET TEL1 = '02-555-1234' WHERE GOGAEKCOUNT = 1"));
    // The customer row was read before the telephone number was written, so it is read again for
    // the print to carry the number.
    h.ds("Go_Query1").refreshRow();
    QString pdf;
    bool designer = false;
    const QTemporaryDir dir;
    // One callback serves the preview and the designer, and closes whatever opens so that the
    // print command can return. It stays in force to the end of the test.
    EachModal drive([&](QWidget* w) {
        if (auto* p = qobject_cast<preview::TMain_Print_Form*>(w)) {
            const QString path = dir.filePath(QStringLiteral("purchase.pdf"));
            pdf = test::pdfText(p->shownReport(), path);
            // The temporary folder is deleted with `dir`, so a copy goes to the system's temp
            // folder, where it can be looked at after the test.
            QFile::copy(path, QDir::temp().filePath(QStringLiteral("purchase_slip.pdf")));
        } else if (qobject_cast<preview::TReportDesigner*>(w)) {
            designer = true;
        }
        w->close();
    });
    press(e->ui->RzEdit2, Qt::Key_F9);
    // From here on this local hides the fixture's text() method, so a header column can no longer
    // be read through it in this test.
    const QString text = test::squeezed(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("구매전표"))) << pdf.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("가나상사")));
    EXPECT_TRUE(text.contains(QStringLiteral("02-555-1234")));
    EXPECT_TRUE(text.contains(QStringLiteral("자재")));
    EXPECT_TRUE(text.contains(QStringLiteral("11,000")));
    e->ui->Print_RzCheckBox1->setChecked(true);
    e->RzBitBtn9Click();
    EXPECT_TRUE(designer);

    // Excel: the grid's titled columns, numbers as numbers, Korean intact.
    QTemporaryDir out;
    ui::setExcelFolder(out.path());
    QStringList opened;
    // Records the path and reports success instead of opening the file. It captures a local by
    // reference, so it is taken out again below, before that local ends.
    mainFormServices().openFile = [&](const QString& p) {
        opened << p;
        return true;
    };
    e->bt_ExcelClick();
    ASSERT_EQ(opened.size(), 1);
    QProcess dump;
    // A separate program reads the workbook back, so the check does not depend on the code that
    // wrote it. It gets 60 seconds.
    dump.start(QStringLiteral(VIMBO_XLSXDUMP), {opened[0]});
    ASSERT_TRUE(dump.waitForFinished(60000));
    const QString cells = QString::fromUtf8(dump.readAllStandardOutput());
    EXPECT_TRUE(cells.contains(QStringLiteral("\t품명"))) << cells.left(400).toStdString();
    EXPECT_TRUE(cells.contains(QStringLiteral("\t자재")));
    // G2 is in the first row below the titles. The type "n" has to be there: an amount written as
    // text would look the same in the sheet but would not match, and could not be summed.
    EXPECT_TRUE(
        cells.contains(QRegularExpression(QStringLiteral("cell\\tG2\\tn\\t[^\\n]*\\t10000"))))
        << cells.toStdString();
    mainFormServices().openFile = nullptr;
    // The line is deleted past the editor. Both the export and the print must notice that there is
    // nothing left and say so.
    h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 500"));
    e->bt_ExcelClick();
    EXPECT_EQ(rec.messages.last(), QStringLiteral("[ 자료없음 ] 자료가 없습니다..."));
    e->RzBitBtn9Click();
    EXPECT_EQ(rec.messages.last(), QStringLiteral("자료가 없어 인쇄할수 없습니다."));
}

}  // namespace
