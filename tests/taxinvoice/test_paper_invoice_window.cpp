// The paper sales tax invoice window driven as a clerk does: from the
// customer window, the dispatcher and the print preview, typed amounts, the
// save, the exempt layout and the keys.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "claim_fixture.h"
#include "core/mainform/mainform.h"
#include "core/ui/datebox.h"
#include "core/ui/radiogroup.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hub/registerhub.h"
#include "customers/test_hub_fixture.h"
#include "customers/windows/registercustomers.h"
#include "invoice_forms.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"
#include "taxinvoice/windows/amountedit.h"
#include "taxinvoice/windows/registertaxinvoice.h"
#include "taxinvoice/windows/saegumgibgaeform.h"
#include "taxinvoice/windows/saegummiforma.h"

using namespace vimbo;
using namespace vimbo::customers;
using namespace vimbo::taxinvoice;
using vimbo::test::WhenModal;

namespace {

// Checks the window TSaeGumMiFormA over one test database, one settings store and one recorder of
// messages. Some tests go through the hub window, whose click handlers open the form modally; a
// WhenModal callback armed before the click then drives the form and closes it. The others build
// the form directly on the chosen customer with a map of values keyed by widget name. What the
// form did is read back from three places: its widgets, the messages recorded, and the PANMAETOP
// rows or settings it wrote. Customer and settings must be in place before a form is built,
// because its title, layout and amounts are settled on opening.
class PaperInvoiceWindow : public ::testing::Test {
  protected:
    // The windows are registered first because openHub asks for its window by name. Customer 1 and
    // the settings below are the starting point of each test; a test that needs other values
    // overwrites them before it builds a form.
    void SetUp() override {
        registerCustomerWindows();
        registerHubWindows();
        registerTaxInvoiceWindows();
        settings::setSysUser(QStringLiteral("JJ_YESNO"), QStringLiteral("0"));
        settings::setSysUser(QStringLiteral("USERSANGHO"), QStringLiteral("(주)한빛상사"));
        settings::setSysUser(QStringLiteral("SAUPNO"), QStringLiteral("214-86-12345"));
        settings::setSysUser(QStringLiteral("SYS_GITA_1"), QStringLiteral("감사합니다"));
        settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QStringLiteral("1"));
        // "PRT_1" opens the form with RadioGroup1_7 at index 0; closing writes the setting back
        // from that index, so index 1 becomes "PRT_2".
        settings::setLanCon1(QStringLiteral("P_GURAE_FORM6"), QStringLiteral("PRT_1"));
        h.addCustomer(1, QStringLiteral("가나상사"),
                      {{"SAUPNO", QStringLiteral("123-45-67890")},
                       {"SAEGUM_BU_NO", QStringLiteral("0002")},
                       {"JAMGO_1", QStringLiteral("세별도")},
                       {"DATE_PRINT", QStringLiteral("True")}});
        h.conn().execute(QStringLiteral(
            "UPDATE MAX_TABLE_DB SET MAX_COUNT = 1000 WHERE TABLE_NAME = 'PANMAETOP'"));
    }
    // Runs before the fixture's members are destroyed, so the hub goes while its database still
    // exists. Deleting a null pointer does nothing, which lets tests that open no hub share it.
    void TearDown() override { delete Main_GoGaek_Form; }

    // Opens the hub and puts the customer dataset on customer 1. The checks are EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    TMain_GoGaek_Form* openHub() {
        auto* w = qobject_cast<TMain_GoGaek_Form*>(
            openWindow(QStringLiteral("Main_GoGaek_Form"), nullptr,
                       {{QStringLiteral("mode"), QStringLiteral("Main_JunPu_Form")}}));
        EXPECT_TRUE(w);
        EXPECT_TRUE(h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 1));
        return w;
    }

    // Focus, select all and type, as a user's keys.
    static void type(QLineEdit* e, const QString& text) {
        // The focus matters beyond receiving the keys: the form computes from an amount being
        // typed, while the same amount set by code without focus leaves the total at 0.
        e->setFocus();
        e->selectAll();
        // One key event per character, as the form recalculates while typing. Hangul has no key
        // code of its own here, so it goes as Key_unknown and the character travels in the event's
        // text.
        for (QChar c : text) {
            const Qt::Key k = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue())
                              : c == u'.' ? Qt::Key_Period
                              : c == u'-' ? Qt::Key_Minus
                                          : Qt::Key_unknown;
            test::key(e, k, QString(c));
        }
    }

    // Counts the rows of the kind this window saves, so a test can tell a new row (the count
    // rises) from one saved in place (it stays).
    int invoices() {
        return h.conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 16"))
            .toInt();
    }

    test::HubDb h;
    // Collects the messages the program shows. It accumulates through a test, so tests clear it
    // before a step whose messages they check by position.
    test::MessageRecorder rec;
};

TEST_F(PaperInvoiceWindow, FromTheCustomerWindowTypedSavedAndReopened) {
    TMain_GoGaek_Form* hub = openHub();
    // Filled inside the callback and compared after it, since the form is closed by the time the
    // click handler returns.
    QString cells, blank, supplier, buyer, remark;
    {
        // Must exist before RzBitBtn43Click: that call does not return until the modal form
        // closes, so the callback is the one place where the open form can be driven.
        WhenModal fill([&](QWidget* m) {
            auto* f = qobject_cast<TSaeGumMiFormA*>(m);
            ASSERT_TRUE(f);
            // Qt gives keyboard focus to a widget of the active window, and the typing below
            // depends on focus.
            QApplication::setActiveWindow(m);
            EXPECT_EQ(f->ui->RzBitBtn1->text(), QStringLiteral("인쇄 저장"));
            EXPECT_EQ(f->ui->DateEdit1->date(), QDate(2024, 5, 20));
            EXPECT_EQ(f->ui->RadioGroup1_7->itemIndex(), 0);
            type(f->ui->Edit1, QStringLiteral("사무용품"));
            type(f->ui->CurrencyEdit3, QStringLiteral("3"));
            type(f->ui->CurrencyEdit4, QStringLiteral("333.5"));
            // 3 × 333.5 = 1000.5, rounded to 1001. The VAT is a tenth, rounded to 100, and the
            // total is 1001 + 100 = 1101.
            EXPECT_EQ(f->ui->CurrencyEdit1->value(), 1001);
            EXPECT_EQ(f->ui->CurrencyEdit2->value(), 100);
            EXPECT_EQ(f->ui->RxCalcEdit1->value(), 1101);
            // Typing the supply amount directly replaces the product of quantity and price, and
            // the VAT follows: 123456.7 rounds to 123457.
            type(f->ui->CurrencyEdit1, QStringLiteral("1234567"));
            EXPECT_EQ(f->ui->CurrencyEdit2->value(), 123457);
            blank = f->ui->Label87->text();
            // The ten cells hold one digit each, aligned to the right: 1234567 leaves Label88 to
            // Label90 empty and puts 1 in Label91 and 7 in Label97. The '|' after each cell keeps
            // empty ones countable.
            for (int i = 88; i <= 97; ++i)
                cells += f->findChild<QLabel*>(QStringLiteral("Label%1").arg(i))->text() + '|';
            supplier = f->ui->DBText_UserSangHo->text();
            buyer = f->ui->DBText_Go_SAEGUM_BU_NO->text();
            remark = f->ui->eBigo1->text();
            f->ui->RzBitBtn4->click();
            // A form still open after the save would keep the modal loop, and with it the test,
            // from ending.
            if (m->isVisible()) m->close();
        });
        hub->RzBitBtn43Click();
        // Without this, a click that opened no form would skip the expectations inside the
        // callback unnoticed.
        EXPECT_TRUE(fill.fired);
    }
    EXPECT_EQ(blank, "4");
    EXPECT_EQ(cells, "|||1|2|3|4|5|6|7|");
    EXPECT_EQ(supplier, "(주)한빛상사");
    EXPECT_EQ(buyer, "0002");
    EXPECT_EQ(remark, "감사합니다");
    EXPECT_EQ(rec.messages,
              QStringList{"[ 저장완료 ] 본 내용을 세금계산서관리에 저장완료 했습니다..."});
    // Stops the test unless exactly one row exists, because rows[0] is read below.
    ASSERT_EQ(invoices(), 1);
    const db::QueryResult row = h.conn().select(QStringLiteral(
        "SELECT PANMAE_TOP_COUNT, PANMAENAME, TOPGITAN2, TOPGITAN1, PANMAEPAY, TOP_SG_SURANG FROM "
        "PANMAETOP WHERE JUNPU_GUBUN = 16"));
    const int key = row.rows[0][0].toInt();
    EXPECT_EQ(row.rows[0][1].toString(), "사무용품");
    EXPECT_EQ(row.rows[0][2].toDouble(), 1234567);
    EXPECT_EQ(row.rows[0][3].toDouble(), 123457);
    // The stored total is supply plus VAT: 1234567 + 123457 = 1358024.
    EXPECT_EQ(row.rows[0][4].toDouble(), 1358024);
    // The list stands on the invoice; closing kept the paper's layout family.
    EXPECT_EQ(h.ds("PanTop_Query1").integer(QStringLiteral("PANMAE_TOP_COUNT")), key);
    EXPECT_EQ(settings::lanCon1(QStringLiteral("P_GURAE_FORM6")), "PRT_1");

    // Reopened through "전표수정": an exempt invoice (VAT 0) in the exempt layout,
    // its amounts as stored, saved in place.
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET TOPGITAN1 = 0, PANMAEPAY = TOPGITAN2, SS_GUBUN_S = ? "
                       "WHERE PANMAE_TOP_COUNT = ?"),
        {QStringLiteral("(면세)계 산 서"), key});
    // The row was changed by SQL behind the dataset's back, so this comes before the locate;
    // RzBitBtn34Click then opens the invoice the list stands on.
    hub->RzBitBtn22_1Click();
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), key));
    rec.messages.clear();
    QString vatHead;
    // Starts as the opposite of what is expected, so a callback that did not run cannot satisfy
    // the check below.
    bool vatShown = true;
    double supply = 0, total = 0;
    {
        WhenModal change([&](QWidget* m) {
            auto* f = qobject_cast<TSaeGumMiFormA*>(m);
            ASSERT_TRUE(f);
            EXPECT_EQ(f->ui->RzBitBtn1->text(), QStringLiteral("수정 저장"));
            vatHead = f->ui->Label65->text();
            // Read while the form is open: once it is closed, isVisible() is false for its
            // children whatever the layout.
            vatShown = f->ui->CurrencyEdit2->isVisible();
            supply = f->ui->CurrencyEdit1->value();
            total = f->ui->RxCalcEdit1->value();
            EXPECT_EQ(f->ui->cb->currentIndex(), 1);
            f->ui->RzBitBtn4->click();
            if (m->isVisible()) m->close();
        });
        hub->RzBitBtn34Click();
        EXPECT_TRUE(change.fired);
    }
    // In the exempt layout the VAT column's heading gives way to one for remarks.
    EXPECT_EQ(vatHead, "                    비        고");
    EXPECT_FALSE(vatShown);
    EXPECT_EQ(supply, 1234567);
    EXPECT_EQ(total, 1234567);
    // Still one row: the reopened invoice was updated, not saved as a second one.
    EXPECT_EQ(invoices(), 1);
    EXPECT_EQ(rec.messages.value(0),
              "[ 저장완료 ] 본 내용을 세금계산서관리에 저장완료 했습니다...");
}

// "수정 저장" of a consolidated paper invoice reopened through "전표수정": a
// new date is refused naming its take-back, the window stays and nothing is
// written; the remarks and the item text still save, and the invoice keeps
// its slips and its date.
TEST_F(PaperInvoiceWindow, ARevisedConsolidatedInvoiceKeepsItsDateAndItsSlips) {
    test::claims::keysFrom(h.conn());
    // Gives customer 2 the two slips 21 and 22, which the paper invoice below consolidates under
    // one key.
    test::claims::addGroup(h.conn(), 2, 21);
    const SavedInvoice paper = savePaperSalesInvoice(
        h.conn(), test::claims::paperConsolidation(h.conn(), 2, {21, 22}, QStringLiteral("사과")));
    ASSERT_EQ(paper.status, SavedInvoice::Status::Saved) << paper.message.toStdString();
    TMain_GoGaek_Form* hub = openHub();
    // openHub left the dataset on customer 1; the invoice belongs to customer 2.
    ASSERT_TRUE(h.ds("Go_Query1").locate(QStringLiteral("GOGAEKCOUNT"), 2));
    hub->RzBitBtn22_1Click();
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), paper.key));
    // As stored once choosing the customer walked its receivable.
    const QString stored = h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"))
                               .filter(QString::number(paper.key) + QLatin1Char('|'))
                               .value(0);
    rec.messages.clear();
    bool stayed = false;
    QString afterRefusal;
    {
        WhenModal change([&](QWidget* m) {
            auto* f = qobject_cast<TSaeGumMiFormA*>(m);
            ASSERT_TRUE(f);
            EXPECT_EQ(f->ui->RzBitBtn1->text(), QStringLiteral("수정 저장"));
            EXPECT_EQ(f->ui->DateEdit1->date(), QDate(2024, 5, 31));
            f->ui->DateEdit1->setDate(QDate(2024, 6, 3));
            f->ui->RzBitBtn4->click();
            // Taken between the two saves. The second save is meant to succeed and change the row,
            // so neither this nor the dump below could be read after it.
            stayed = m->isVisible();
            afterRefusal = h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"))
                               .filter(QString::number(paper.key) + QLatin1Char('|'))
                               .value(0);
            // The stored date has to be back before the second save, or that one would be refused
            // like the first.
            f->ui->DateEdit1->setDate(QDate(2024, 5, 31));
            f->ui->eBigo1->setText(QStringLiteral("6월 입금 예정"));
            f->ui->Edit1->setText(QStringLiteral("사과 외 1건 (5월분)"));
            f->ui->RzBitBtn4->click();
            if (m->isVisible()) m->close();
        });
        hub->RzBitBtn34Click();
        EXPECT_TRUE(change.fired);
    }
    EXPECT_TRUE(stayed);
    EXPECT_EQ(afterRefusal, stored);
    // One message per save, the refusal first; the size is asserted because both are indexed
    // below.
    ASSERT_EQ(rec.messages.size(), 2) << rec.messages.join(QLatin1Char('/')).toStdString();
    const QString refusal = rec.messages[0];
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("[ 세금계산서 발행전표 ]")))
        << refusal.toStdString();
    for (const QString& part :
         {QStringLiteral("일괄 세금계산서(작성일자 2024-05-31, 전표 2건 포함)"),
          QStringLiteral("세금계산관리의 삭제(발행취소)"), QStringLiteral("새로 발행"),
          QStringLiteral("비고와 품목 내용은 그대로 고쳐서 저장할 수 있습니다")})
        EXPECT_TRUE(refusal.contains(part)) << part.toStdString();
    EXPECT_EQ(rec.messages[1], kSavedMessage);
    const db::QueryResult r = h.conn().select(
        QStringLiteral("SELECT PANMAEDATE, TOP_SG_BIGO_1, PANMAENAME FROM PANMAETOP WHERE "
                       "PANMAE_TOP_COUNT = ?"),
        {paper.key});
    EXPECT_EQ(r.rows[0][0].toDateTime().date(), QDate(2024, 5, 31));
    EXPECT_EQ(r.rows[0][1].toString(), QStringLiteral("6월 입금 예정"));
    EXPECT_EQ(r.rows[0][2].toString(), QStringLiteral("사과 외 1건 (5월분)"));
    // Each slip points at its invoice through SAEGUM_PRINT_INT; both must still hold the key they
    // got when the consolidation was saved.
    for (int slip : {21, 22})
        EXPECT_EQ(test::claims::column(h.conn(), slip, "SAEGUM_PRINT_INT").toInt(), paper.key);
}

TEST_F(PaperInvoiceWindow, OpeningTitleCellsAndKeys) {
    h.chooseCustomer(1);
    // The automatic exempt title: three conditions.
    struct Case {
        const char* choice;
        const char* vatMode;
        bool exempt;
    };
    // The first case meets the conditions; each of the other two changes one value, the setting or
    // the customer's VAT mode, and that is enough for the tax title.
    const Case cases[] = {{"2", "면세", true}, {"1", "면세", false}, {"2", "세별도", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + c.vatMode);
        settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QString::fromLatin1(c.choice));
        h.conn().execute(QStringLiteral("UPDATE GOGAEK SET JAMGO_1 = ? WHERE GOGAEKCOUNT = 1"),
                         {QString::fromUtf8(c.vatMode)});
        // The UPDATE goes past the open dataset. Without rereading the row, the form would open on
        // the VAT mode of the case before.
        h.ds("Go_Query1").refreshRow();
        TSaeGumMiFormA f(nullptr, {});
        EXPECT_EQ(f.ui->cb->currentIndex(), c.exempt ? 1 : 0);
        // isHidden() rather than isVisible(): this form is not shown, so isVisible() would be
        // false for every child in either layout.
        EXPECT_EQ(f.ui->CurrencyEdit2->isHidden(), c.exempt);
    }

    // "2": the VAT cells stay empty, whatever the VAT.
    settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QStringLiteral("2"));
    h.conn().execute(QStringLiteral("UPDATE GOGAEK SET JAMGO_1 = '세별도' WHERE GOGAEKCOUNT = 1"));
    h.ds("Go_Query1").refreshRow();
    {
        TSaeGumMiFormA f(nullptr, {{QStringLiteral("CurrencyEdit1"), QStringLiteral("10000")},
                                   {QStringLiteral("CurrencyEdit2"), QStringLiteral("1000")}});
        // Fills the digit cells from the amounts. 10000 ends in Label97 with "0", while Label98 to
        // Label106 stay empty although a VAT of 1000 was given.
        f.Button1Click();
        EXPECT_EQ(f.ui->Label97->text(), "0");
        for (int i = 98; i <= 106; ++i)
            EXPECT_TRUE(f.findChild<QLabel*>(QStringLiteral("Label%1").arg(i))->text().isEmpty());
        // Set by code without focus, the tax title computes nothing.
        EXPECT_EQ(f.ui->RxCalcEdit1->value(), 0);
    }

    // From the preview: its amounts by name, no consolidation panel.
    {
        TSaeGumMiFormA f(nullptr, {{QStringLiteral("DateEdit1"), QStringLiteral("2024-05-03")},
                                   {QStringLiteral("Edit1"), QStringLiteral("사과 외 2건")},
                                   {QStringLiteral("CurrencyEdit1"), QStringLiteral("20000")},
                                   {QStringLiteral("CurrencyEdit2"), QStringLiteral("2000")},
                                   {QStringLiteral("RxCalcEdit1"), QStringLiteral("22000")},
                                   {QStringLiteral("eDate_11"), QDate(2024, 5, 1)},
                                   {QStringLiteral("fromPreview"), true}});
        EXPECT_EQ(f.ui->DateEdit1->date(), QDate(2024, 5, 3));
        EXPECT_EQ(f.ui->CurrencyEdit1->value(), 20000);
        EXPECT_EQ(f.ui->CurrencyEdit2->value(), 2000);
        EXPECT_EQ(f.ui->RzBitBtn1->text(), "인쇄 저장");
        EXPECT_TRUE(f.ui->pn_ILForm->isHidden());
        EXPECT_EQ(f.ui->Label88->text(), "");
        // 20000 has five digits, so aligned to Label97 its 2 lands in Label93 and Label88 stays
        // empty.
        EXPECT_EQ(f.ui->Label93->text(), "2");
    }

    // F12 closes, and closing writes the paper in its layout family.
    settings::setLanCon1(QStringLiteral("P_GURAE_FORM6"), QStringLiteral("PRT_1"));
    TSaeGumMiFormA f(nullptr, {});
    f.show();
    // Moves away from the index that "PRT_1" gave, so the "PRT_2" read below can come only from
    // this form's closing.
    f.ui->RadioGroup1_7->setItemIndex(1);
    test::key(&f, Qt::Key_F12);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(settings::lanCon1(QStringLiteral("P_GURAE_FORM6")), "PRT_2");
}

TEST_F(PaperInvoiceWindow, ACheckRefusesAndTheWindowStays) {
    h.chooseCustomer(1);
    // No "Edit1" is passed, so the item text is empty, and that is what the save refuses.
    TSaeGumMiFormA f(nullptr, {{QStringLiteral("DateEdit1"), QStringLiteral("2024-05-20")},
                               {QStringLiteral("RzBitBtn1"), QStringLiteral("인쇄 저장")}});
    f.ui->RzBitBtn1->setText(QStringLiteral("인쇄 저장"));
    f.show();
    f.ui->RzBitBtn4->click();
    EXPECT_EQ(rec.messages, QStringList{"품목부분이 내용을 입력하시기 바랍니다."});
    EXPECT_TRUE(f.isVisible());
    // The refusal comes before anything is written.
    EXPECT_EQ(invoices(), 0);
    // Printing and the consolidation are offered.
    for (QPushButton* b : {f.ui->RzBitBtn1, f.ui->RzBitBtn3, f.ui->RzBitBtn5})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

// "작성일자" typed as a clerk does: a click near the month and "14" give the
// 14th of the month shown, never another month; a day that does not exist is
// refused with a word and the date stays; the word never shows over the
// consolidation dialog opened after it.
TEST_F(PaperInvoiceWindow, TheWritingDateTakesTheDayTypedAfterAClickOnTheMonth) {
    h.chooseCustomer(1);
    TSaeGumMiFormA f(nullptr, {{QStringLiteral("DateEdit1"), QStringLiteral("2026-12-15")}});
    f.show();
    auto* box = qobject_cast<ui::DateBox*>(f.ui->DateEdit1);
    ASSERT_TRUE(box);
    ASSERT_EQ(box->date(), QDate(2026, 12, 15));
    box->setFocus();
    QLineEdit* text = box->findChild<QLineEdit*>();
    // The cursor is placed here just to learn where that position lies in pixels; its rectangle
    // gives the point to click.
    text->setCursorPosition(6);  // 2026-1|2-15
    const QPoint month = text->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    // Back to the start, so that it is the click, not the earlier placement, that brings the
    // cursor to the month.
    text->setCursorPosition(0);
    test::clickAt(text, month);
    test::typeKeys(box, QStringLiteral("14"));
    test::key(box, Qt::Key_Return);
    EXPECT_EQ(box->date(), QDate(2026, 12, 14));
    test::key(box, Qt::Key_Home);
    // Typed from the start of the box, the four digits are taken as month and day: February 30th,
    // which does not exist.
    test::typeKeys(box, QStringLiteral("0230"));
    test::key(box, Qt::Key_Return);
    EXPECT_EQ(box->date(), QDate(2026, 12, 14));
    EXPECT_EQ(box->text(), QStringLiteral("2026-12-14"));
    EXPECT_TRUE(box->hintShown().startsWith(QStringLiteral("날짜가 올바르지 않습니다")));
    EXPECT_TRUE(f.isVisible());
    // The refusal is a hint at the box; no message is shown, and Return has not closed the form.
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
    // A year too far refused, then "일괄집계": the word stays with the form,
    // under the dialog, never over its "세금계산서 적용".
    test::typeKeys(box, QStringLiteral("400101"));
    test::key(box, Qt::Key_Return);
    EXPECT_TRUE(box->hintShown().startsWith(QStringLiteral("날짜가 올바르지 않습니다")));
    // A value that differs from an empty hint, so the check fails if the consolidation dialog did
    // not open.
    QString overTheDialog = QStringLiteral("no dialog");
    {
        WhenModal look([&](QWidget* m) {
            // The hint has to be read while the dialog is up. Closing whatever modal window came
            // lets the click below return.
            if (qobject_cast<TSaeGum_GibGae_Form*>(m)) overTheDialog = box->hintShown();
            m->close();
        });
        f.ui->RzBitBtn5->click();
    }
    EXPECT_EQ(overTheDialog, QString());
    EXPECT_EQ(box->date(), QDate(2026, 12, 14));
}

}  // namespace

namespace {

// At 1024×768 the whole form and its buttons are on screen; with
// VIMBO_SCREENSHOT_DIR set the filled form is written there as a picture.
TEST_F(PaperInvoiceWindow, FitsTheSmallScreen) {
    h.chooseCustomer(1);
    TSaeGumMiFormA f(nullptr, {{QStringLiteral("DateEdit1"), QStringLiteral("2024-05-20")},
                               {QStringLiteral("Edit1"), QStringLiteral("사무용품 외 3건")},
                               {QStringLiteral("Edit2"), QStringLiteral("A4")},
                               {QStringLiteral("CurrencyEdit1"), QStringLiteral("1234567")},
                               {QStringLiteral("CurrencyEdit2"), QStringLiteral("123457")},
                               {QStringLiteral("RxCalcEdit1"), QStringLiteral("1358024")},
                               {QStringLiteral("fromPreview"), true}});
    f.show();
    const QSize hint = f.sizeHint();
    EXPECT_LE(hint.width(), 1024);
    // Leaves 28 of the screen's 768 pixels free in height.
    EXPECT_LE(hint.height(), 740);
    // The buttons are then checked at the size the form asks for itself, not at the size it
    // happened to be shown in.
    f.resize(hint);
    for (QPushButton* b : {f.ui->RzBitBtn1, f.ui->RzBitBtn4, f.ui->RzBitBtn7}) {
        // mapTo gives the button's place in the form's own coordinates, however deeply it is
        // nested; its whole rectangle must lie inside the form.
        const QRect r(b->mapTo(&f, QPoint(0, 0)), b->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), f.size()).contains(r)) << b->objectName().toStdString();
    }
    // Empty when the variable is not set, and then no picture is written.
    const QString dir = qEnvironmentVariable("VIMBO_SCREENSHOT_DIR");
    if (!dir.isEmpty()) f.grab().save(dir + QStringLiteral("/TSaeGumMiFormA.png"));
}

}  // namespace
