// Paper tax invoices printed: from the invoice form ("인쇄만함", "인쇄 저장") and
// from the sales editor ("세금 계산 인쇄"), on form paper (straight to the
// printer) and plain paper (the preview), read back from the PDF's text; and
// the consolidation through the form's "일괄집계".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include "core/inifile.h"
#include "core/preview/designer.h"
#include "core/preview/printform.h"
#include "core/programfolder.h"
#include "core/preview/output.h"
#include "invoice_forms.h"
#include "sales/sale_fixture.h"
#include "sales/windows/panmaeinform.h"
#include "core/ui/radiogroup.h"
#include "support/shippedtemplates.h"
#include "taxinvoice/issueclaim.h"
#include "taxinvoice/windows/amountedit.h"
#include "taxinvoice/windows/panmaeoutsaegumform.h"
#include "taxinvoice/windows/registertaxinvoice.h"
#include "taxinvoice/windows/saegumgibgaeform.h"
#include "taxinvoice/windows/saegummiforma.h"

using namespace vimbo;
using namespace vimbo::taxinvoice;
using vimbo::test::EachModal;
namespace newslip = vimbo::customers::newslip;

namespace {

// Drops every whitespace character, because pdftotext's layout mode pads columns with blanks and
// breaks lines wherever the page does. Expected strings that may hold blanks must go through it
// too before a comparison: "105 81 12345" becomes "1058112345".
QString stripped(QString t) {
    t.remove(QRegularExpression(QStringLiteral("\\s")));
    return t;
}

// Runs the external pdftotext and reads the page text from its standard output, waiting up to 20
// seconds. Neither a missing tool nor a failed conversion is reported here. Both give an empty
// string, so a test that checks for absent text also needs a check that some text was there.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return stripped(QString::fromUtf8(p.readAllStandardOutput()));
}

// Form paper and plain paper reach the test by different ways: form paper calls the replaced print
// function, which raises printed_, while plain paper opens a modal preview that the test must
// drive. Both leave their result in pdf_, and printOf() also fills shown_ for both, so the content
// checks need not know which way was taken.
class InvoicePrint : public test::SalesDb {
  protected:
    void SetUp() override {
        test::SalesDb::SetUp();
        registerTaxInvoiceWindows();
        test::installShippedTemplates();
        settings::setSysUser(QStringLiteral("JJ_YESNO"), QStringLiteral("0"));
        // The supplier's own name and number, which the plain paper cases look for in the printed
        // text.
        settings::setSysUser(QStringLiteral("USERSANGHO"), QStringLiteral("(주)한빛상사"));
        settings::setSysUser(QStringLiteral("SAUPNO"), QStringLiteral("214-86-12345"));
        settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QStringLiteral("1"));
        h.conn().execute(
            QStringLiteral("UPDATE GOGAEK SET SAUPNO = '123-45-67890', "
                           "DATE_PRINT = 'True' WHERE GOGAEKCOUNT = 1"));
        // Puts both counters at 1000, far above the keys the tests insert by hand (50, 61, 62,
        // 77), so that numbers drawn from them stay clear of those rows.
        h.conn().execute(QStringLiteral(
            "UPDATE MAX_TABLE_DB SET MAX_COUNT = 1000 WHERE TABLE_NAME IN ('PANMAETOP', "
            "'TOP_SG_HISTORY')"));
        // One file for all prints of a test, each overwriting the last. Whoever reads it must
        // remove the old one before a press, or a press that printed nothing would show the
        // earlier text.
        pdf_ = h.t.folder() + QStringLiteral("/print.pdf");
        // A printer set up: the print function below stands in for it.
        report::defaultPrinterCheck() = [] { return true; };
        // Counts the call, keeps the pages and reports the PDF export's outcome as the printer's.
        // The function captures this fixture, so it must be taken out again before the fixture is
        // gone.
        preview::TMain_Print_Form::printFunction() = [this](const report::PreparedReport& r, bool,
                                                            QWidget*) {
            ++printed_;
            shown_ = r;
            return report::exportPdf(r, pdf_);
        };
    }
    // The two hooks are global and the template switch sits in an INI file, so none of them goes
    // away with the test's database. They are put back here, or the next test would inherit them.
    void TearDown() override {
        report::defaultPrinterCheck() = printerCheck_;
        preview::TMain_Print_Form::printFunction() = nullptr;
        IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
            .writeString(QStringLiteral("DATABASE"),
                         QStringLiteral("INSTALL_INVOICE_SINGLE_TEMPLATE"), QStringLiteral("0"));
        test::SalesDb::TearDown();
    }

    // The invoice form filled as a clerk leaves it; the list on slip `current`.
    std::unique_ptr<TSaeGumMiFormA> form(const QString& item = QStringLiteral("사무용품")) {
        h.chooseCustomer(1);
        // The amounts belong together: the tax is a tenth of 1,234,567 rounded to 123,457, and
        // both add up to 1,358,024. The tests search for these three figures, so a change to one
        // means changing the others and the expected strings.
        auto f = std::make_unique<TSaeGumMiFormA>(
            nullptr, QVariantMap{{QStringLiteral("DateEdit1"), QStringLiteral("2024-05-20")},
                                 {QStringLiteral("Edit1"), item},
                                 {QStringLiteral("CurrencyEdit1"), QStringLiteral("1234567")},
                                 {QStringLiteral("CurrencyEdit2"), QStringLiteral("123457")},
                                 {QStringLiteral("RxCalcEdit1"), QStringLiteral("1358024")},
                                 {QStringLiteral("eBigo1"), QStringLiteral("월말결제")}});
        f->ui->RzBitBtn1->setText(QStringLiteral("인쇄 저장"));
        return f;
    }

    // What the print showed: form paper from the print function, plain paper
    // from the preview (printed from there).
    QString printOf(const std::function<void()>& press, QString* caption = nullptr) {
        // Clears the previous print, so a press that prints nothing yields an empty string and an
        // empty page list rather than stale content.
        QFile::remove(pdf_);
        shown_ = {};
        // Must exist before the press, since a modal window keeps the press from returning. A
        // preview is copied to the PDF as the print function would do for form paper; any other
        // modal window is just closed.
        EachModal drive([&](QWidget* m) {
            if (auto* p = qobject_cast<preview::TMain_Print_Form*>(m)) {
                if (caption) *caption = p->windowTitle();
                shown_ = p->shownReport();
                report::exportPdf(shown_, pdf_);
            }
            m->close();
        });
        press();
        // VIMBO_REPORT_OUT keeps every print to look at.
        static int n = 0;
        // The counter is static and goes on across the tests of one run. QFile::copy does not
        // replace an existing file, so the folder has to be emptied before a new run for its
        // prints to be kept.
        const QString keep = qEnvironmentVariable("VIMBO_REPORT_OUT");
        if (!keep.isEmpty()) QFile::copy(pdf_, keep + QStringLiteral("/invoice%1.pdf").arg(++n));
        return QFileInfo::exists(pdf_) ? pdfText(pdf_) : QString();
    }

    // Invoices share PANMAETOP with the sales slips and differ by kind: 16 here, 5 for the sales
    // the tests insert. The count is therefore untouched by inserted sales.
    int invoices() {
        return h.conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 16"))
            .toInt();
    }

    test::MessageRecorder rec;
    QString pdf_;
    int printed_ = 0;
    report::PreparedReport shown_;  // the pages of the last print
    // Initialised when the fixture is constructed, which is before SetUp replaces the check, so it
    // holds the original for TearDown.
    const std::function<bool()> printerCheck_ = report::defaultPrinterCheck();
};

// Each case presses the print-only button on a fresh form and compares the text with what must and
// must not appear. Every case lists some text that must be shown, so an empty print cannot pass
// through its absent list alone.
TEST_F(InvoicePrint, TheFormPrintsOnItsPaperAndTitle) {
    struct Case {
        const char* name;
        bool form;
        int title;
        bool single;
        const char* kind;
        bool date;
        QStringList shown, absent;
        // True when the pages go straight to the print function, which must then be called exactly
        // once. False means the preview came up and the print function was not called.
        bool direct;
    };
    // Form paper gets the values without captions such as "공급가액", while plain paper also draws the
    // captions and both copies' titles. The fourth case turns the date on but expects no tax
    // amount, because the kind setting is "3".
    const Case cases[] = {
        {"form paper, tax",
         true,
         0,
         false,
         "1",
         true,
         {"사무용품", "2024-05-20", "1,234,567", "123,457", "1,358,024", "123-45-67890"},
         {"공급가액", "(공급자보관용)"},
         true},
        {"plain paper, tax",
         false,
         0,
         false,
         "1",
         true,
         {"세금계산서", "(공급자보관용)", "(공급받는자보관용)", "공급가액", "1,234,567", "123,457",
          "214-86-12345", "(주)한빛상사", "월말결제", "청구"},
         {},
         false},
        {"plain paper, exempt",
         false,
         1,
         false,
         "1",
         false,
         {"계산서", "1,234,567"},
         {"세액", "123,457", "2024-05-20"},
         false},
        {"VAT only for kind 1", false, 0, false, "3", true, {"1,234,567"}, {"123,457"}, false},
        {"the single template", true, 1, true, "1", true, {"사무용품", "1,234,567"}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The kind and the template switch are written before the form is built, so they hold
        // whether the form reads them when it opens or when it prints.
        settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QString::fromLatin1(c.kind));
        IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
            .writeString(QStringLiteral("DATABASE"),
                         QStringLiteral("INSTALL_INVOICE_SINGLE_TEMPLATE"),
                         c.single ? QStringLiteral("1") : QStringLiteral("0"));
        auto f = form();
        f->ui->RadioGroup1_7->setItemIndex(c.form ? 0 : 1);
        // Switches the form to the exempt title "계산서", whose plain print shows neither the "세액"
        // caption nor the tax amount.
        if (c.title == 1) f->RzBitBtn8Click();
        f->ui->RzDBCheckBox2->setChecked(c.date);
        printed_ = 0;
        const QString text = printOf([&] { f->ui->RzBitBtn3->click(); });
        EXPECT_EQ(printed_, c.direct ? 1 : 0);
        for (const QString& s : c.shown)
            EXPECT_TRUE(text.contains(stripped(s)))
                << s.toStdString() << " in " << text.toStdString();
        for (const QString& s : c.absent)
            EXPECT_FALSE(text.contains(stripped(s))) << s.toStdString();
        // The print-only button must not save, so no invoice row exists after any of the cases.
        EXPECT_EQ(invoices(), 0);
    }
}

// The item row carries the invoice's month and day, a claimed invoice owes its
// total, and business numbers stored as ten digits print 3-2-5: what each of
// the six templates shows in its two copies.
TEST_F(InvoicePrint, TheItemRowsDateTheClaimsOwedAndNumbersThreeTwoFive) {
    settings::setSysUser(QStringLiteral("SAUPNO"), QStringLiteral("2148612345"));
    h.conn().execute(
        QStringLiteral("UPDATE GOGAEK SET SAUPNO = '1234567890' WHERE GOGAEKCOUNT = 1"));
    struct Case {
        const char* name;
        bool form, single, exempt, date;
        int claim;  // 0 청구, 1 영수, 2 ****
        const char *month, *day, *owed;
    };
    // Month and day come from 2024-05-20 without leading zeros, so "5" and "20", and are blank
    // when the date box is off. The amount owed is the total for claim 0 only; claims 1 and 2
    // leave it blank.
    const Case cases[] = {
        {"form paper, claimed", true, false, false, true, 0, "5", "20", "1,358,024"},
        {"plain paper, claimed", false, false, false, true, 0, "5", "20", "1,358,024"},
        {"plain paper, received", false, false, false, true, 1, "5", "20", ""},
        {"exempt form, no date", true, false, true, false, 0, "", "", "1,358,024"},
        {"exempt plain, none", false, false, true, true, 2, "5", "20", ""},
        {"the single form", true, true, false, true, 0, "5", "20", "1,358,024"},
        {"the single plain", false, true, false, true, 0, "5", "20", "1,358,024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
            .writeString(QStringLiteral("DATABASE"),
                         QStringLiteral("INSTALL_INVOICE_SINGLE_TEMPLATE"),
                         c.single ? QStringLiteral("1") : QStringLiteral("0"));
        auto f = form();
        f->ui->RadioGroup1_7->setItemIndex(c.form ? 0 : 1);
        if (c.exempt) f->RzBitBtn8Click();
        f->ui->RzDBCheckBox2->setChecked(c.date);
        f->ui->RadioGroup1->setItemIndex(c.claim);
        const QString text = printOf([&] { f->ui->RzBitBtn3->click(); });
        // Without pages every lookup below would give an empty string, which would satisfy the
        // cases that expect blanks.
        ASSERT_FALSE(shown_.pages.empty());
        // Collects the texts of all pages under the item's name. A name that occurs twice keeps
        // both entries and is later joined as "5|5", which fails the comparison, so each copy's
        // item must appear just once.
        QMap<QString, QStringList> items;
        for (const report::PreparedPage& page : shown_.pages)
            for (const report::PreparedItem& it : page.items) items[it.name] << it.text.trimmed();
        // The two copies on the page use the same item names with the suffix A or B, so each copy
        // is checked separately.
        for (const char* copy : {"A", "B"}) {
            SCOPED_TRACE(copy);
            const QString k = QString::fromLatin1(copy);
            auto shownAs = [&](const char* name) {
                return items.value(QString::fromLatin1(name) + k).join(QLatin1Char('|'));
            };
            EXPECT_EQ(shownAs("ItemMonth"), QString::fromLatin1(c.month));
            EXPECT_EQ(shownAs("ItemDay"), QString::fromLatin1(c.day));
            EXPECT_EQ(shownAs("Owed"), QString::fromLatin1(c.owed));
        }
        // Twice means once in each copy. The supplier's own number is counted the same way, but
        // only on plain paper.
        EXPECT_EQ(text.count(QStringLiteral("123-45-67890")), 2) << text.toStdString();
        if (!c.form) {
            EXPECT_EQ(text.count(QStringLiteral("214-86-12345")), 2) << text.toStdString();
        }
        EXPECT_FALSE(text.contains(QStringLiteral("1234567890")));
    }
}

// A number carried over with blanks prints as it is stored, never as a valid
// 3-2-5 one; a resident number kept without its hyphen prints 6-7.
TEST_F(InvoicePrint, NumbersPrintAsStoredUnlessWellFormed) {
    // Kept by an earlier edition: the settings window refuses such a number now.
    h.conn().execute(QStringLiteral("UPDATE SYSUSER SET SAUPNO = '214 86 12345'"));
    // The row was changed by SQL behind the settings' back, so they must be read again before a
    // form uses the number.
    settings::reload();
    // "105 81 12345" has ten digits but also blanks, so it must not gain hyphens. As the text is
    // read with blanks removed, the test sees 1058112345 and cannot tell whether the blanks were
    // printed. The thirteen digits 8001011234567 are well formed and are split after the sixth.
    const struct {
        const char* stored;
        const char* printed;  // blanks taken out, as the text is read
        const char* never;
    } cases[] = {
        {"105 81 12345", "1058112345", "105-81-12345"},
        {"8001011234567", "800101-1234567", "8001011234567"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        h.conn().execute(QStringLiteral("UPDATE GOGAEK SET SAUPNO = ? WHERE GOGAEKCOUNT = 1"),
                         {QString::fromLatin1(c.stored)});
        auto f = form();
        f->ui->RadioGroup1_7->setItemIndex(1);
        const QString text = printOf([&] { f->ui->RzBitBtn3->click(); });
        ASSERT_FALSE(text.isEmpty());
        EXPECT_EQ(text.count(QString::fromLatin1(c.printed)), 2) << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromLatin1(c.never))) << text.toStdString();
        // The own number likewise.
        EXPECT_EQ(text.count(QStringLiteral("2148612345")), 2) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("214-86-12345")));
    }
}

// The steps share one database and one message recorder, so each step clears the messages or the
// print count before it presses. The template is removed last because every later print of that
// kind would miss it.
TEST_F(InvoicePrint, ChecksCutsAndTheSaveBeforeThePrint) {
    // The print asks for the item before the date.
    {
        // Both the item and the date are unfilled here, 1900-01-01 standing for no date. Either
        // check would fail, so the first message tells which one a button makes first.
        auto f = form(QString());
        f->ui->DateEdit1->setDate(QDate(1900, 1, 1));
        f->ui->RzBitBtn3->click();
        EXPECT_EQ(rec.messages.value(0), "품목부분이 내용을 입력하시기 바랍니다.");
        rec.messages.clear();
        f->ui->RzBitBtn1->click();  // the save's order: the date first
        EXPECT_EQ(rec.messages.value(0), "작성일자를 입력하세요..");
    }
    // A long item prints cut to the table's 30 characters; "****" prints "없음";
    // an unsaved invoice carries the list's current slip.
    rec.messages.clear();
    h.addSlip(77, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 2));
    const QString item =
        QStringLiteral("가나다라마바사아자차카타파하가나다라마바사아자차카타파하가나다");
    // The item must be one character longer than the limit of 30, or the cut below would prove
    // nothing.
    ASSERT_EQ(item.size(), 31);
    auto f = form(item);
    // The current row at the moment of the press is what counts for an unsaved invoice, so the
    // slip is selected after the form is built and before it prints.
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 77));
    f->ui->RadioGroup1->setItemIndex(2);
    printOf([&] { f->ui->RzBitBtn3->click(); });
    // The dataset the print fills with its single row. It is read directly because the PDF would
    // not show the slip key.
    db::Dataset& row = h.ds("kbmMemTable3");
    EXPECT_EQ(row.text(QStringLiteral("PANMAENAME")), item.left(30));
    EXPECT_EQ(row.text(QStringLiteral("Chung_GuBun_NAME")), "없음");
    EXPECT_EQ(row.integer(QStringLiteral("PANMAE_TOP_COUNT")), 77);
    EXPECT_EQ(row.text(QStringLiteral("GUBUN_NAME")), "판 매");

    // "인쇄 저장": saved without its message, then printed, then closed.
    f->show();
    printed_ = 0;
    // The same form goes on, still holding the 31 character item and set to form paper, so the
    // save is followed by one direct print and no preview.
    printOf([&] { f->ui->RzBitBtn1->click(); });
    EXPECT_EQ(printed_, 1);
    EXPECT_EQ(invoices(), 1);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    EXPECT_EQ(f->ui->RzBitBtn4->text(), "저장만함");
    EXPECT_FALSE(f->isVisible());
    // The print carried the saved invoice.
    EXPECT_EQ(h.ds("kbmMemTable3").text(QStringLiteral("GUBUN_NAME")), "매출세금");

    // "출력물편집": the designer, nothing printed.
    auto g = form();
    // With this box ticked the print button opens the designer instead of printing. Only the class
    // name of the window is noted, since it has to be closed for the press to return.
    g->ui->Print_RzCheckBox1->setChecked(true);
    printed_ = 0;
    QString opened;
    {
        EachModal close([&](QWidget* m) {
            opened = QString::fromLatin1(m->metaObject()->className());
            m->close();
        });
        g->ui->RzBitBtn3->click();
    }
    EXPECT_EQ(printed_, 0);
    EXPECT_TRUE(opened.contains(QStringLiteral("Designer"))) << opened.toStdString();

    // A missing template: the loader's message, nothing printed.
    QFile::remove(ProgramFolder::sub(QStringLiteral("Report_V")) + QStringLiteral("R_SG_21_1.fr3"));
    auto m = form();
    // Answers no to any question that the missing template raises, so the press ends without a
    // print. SetUp installs the templates anew for the next test.
    rec.answer = false;
    m->ui->RzBitBtn3->click();
    EXPECT_EQ(printed_, 0);
    EXPECT_TRUE(rec.messages.join('\n').contains(QStringLiteral("R_SG_21_1.fr3")))
        << rec.messages.join('\n').toStdString();
}

// A printer that cannot be had: none set up, or one that refuses the pages.
void printerFails(bool present) {
    // Takes the place of the hooks from SetUp, so printed_ no longer counts and no PDF is written
    // for form paper. TearDown removes both again.
    report::defaultPrinterCheck() = [present] { return present; };
    preview::TMain_Print_Form::printFunction() = [](const report::PreparedReport& r, bool dialog,
                                                    QWidget* parent) {
        // Without a printer the call goes on to the real print routine, so the message tested is
        // the program's own rather than one made up here.
        if (!dialog && !report::defaultPrinterCheck()())
            return report::printReport(r, false, parent);
        // Stands for a printer that is present but rejects the pages: it raises the failure note
        // and returns false, which the caller must treat as not printed.
        report::PrintFailureNote::showFailure(
            QStringLiteral("[ 인쇄 실패 ] 프린터로 보내지 못했습니다."), true);
        return false;
    };
}

// Ends in two carriage returns because a sentence on what was saved follows in the same box. Where
// the printer's message stands alone, the test cuts these two characters off with chopped(2).
const QString kNoPrinter =
    QStringLiteral("[ 프린터 없음 ] 기본 프린터가 설정되어 있지 않아 인쇄할 수 없습니다.\r\r");
const QString kPrintFailed = QStringLiteral("[ 인쇄 실패 ] 프린터로 보내지 못했습니다.\r\r");
const QString kNothingSaved = QStringLiteral("세금계산서를 저장하지 않았습니다.");
const QString kSavedOnly = QStringLiteral(
    "세금계산서는 저장했습니다. 다시 인쇄하시려면 \"인쇄만함\"을 이용하시기 바랍니다.");

// "인쇄 저장" on form paper: with no printer nothing is saved and one box says
// so; a printer that fails after the save says in its one box that the
// invoice stays saved, and the window closes so that no press saves it twice.
// "인쇄만함" shows the one box of the printer and saves nothing.
TEST_F(InvoicePrint, OnePressWithoutAPrinterShowsOneBoxThatSaysWhatWasSaved) {
    // The difference lies in when the failure is noticed. A missing printer is found before the
    // save, so nothing is stored; a refusing printer is found only after it, so one invoice
    // remains.
    const struct {
        const char* what;
        bool present;
        int saved;
        QString box;
    } cases[] = {
        {"no printer", false, 0, kNoPrinter + kNothingSaved},
        {"the printer refuses", true, 1, kPrintFailed + kSavedOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        printerFails(c.present);
        // Rows from earlier cases stay in the table, so each case compares with the count before
        // its own presses instead of with zero.
        const int before = invoices();
        auto f = form(QString::fromUtf8(c.what));
        f->show();
        rec.messages.clear();
        f->ui->RzBitBtn3->click();  // 인쇄만함
        ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join('|').toStdString();
        EXPECT_EQ(rec.messages[0], c.present ? kPrintFailed.chopped(2) : kNoPrinter.chopped(2));
        EXPECT_EQ(invoices(), before);
        rec.messages.clear();
        f->ui->RzBitBtn1->click();  // 인쇄 저장
        EXPECT_EQ(rec.messages, QStringList{c.box});
        EXPECT_EQ(invoices(), before + c.saved);
        // The window stays open only when nothing was saved. After a save it must close even
        // though the print failed, or a second press would store the invoice again.
        EXPECT_EQ(f->isVisible(), c.saved == 0);
        EXPECT_EQ(f->ui->RzBitBtn4->text(), "저장만함");
    }
    // Plain paper goes to the preview, printer or not: saved, no box.
    printerFails(false);
    // Plain paper needs no default printer, so the save must go through although the check now
    // answers no. printOf() closes the preview for the press to return.
    auto f = form(QStringLiteral("순백지"));
    f->ui->RadioGroup1_7->setItemIndex(1);
    f->show();
    rec.messages.clear();
    const int before = invoices();
    printOf([&] { f->ui->RzBitBtn1->click(); });
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
    EXPECT_EQ(invoices(), before + 1);
    EXPECT_FALSE(f->isVisible());
}

// ---- the sales editor's own invoice ---------------------------------------------------

class SlipInvoice : public InvoicePrint {
  protected:
    // Inserts slip 50 with one line (2 at 10,000 is 20,000, plus 2,000 tax gives 22,000) and opens
    // the editor on it. A null mark makes it a slip covered by consolidated invoice 900:
    // SAEGUM_PRINT is null and SAEGUM_PRINT_INT holds the invoice's key. The key is fixed, so an
    // earlier slip 50 must be deleted before a second call.
    std::unique_ptr<sales::TPanMae_IN_Form> editorOn(
        const QString& vatMode = QStringLiteral("세별도"),
        const QVariant& mark = QStringLiteral("0")) {
        h.conn().execute(
            QStringLiteral(
                "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
                "PANMAEDATE, PANMAENAME, TOPGITAS3, TOPGITAN2, TOPGITAN1, PANMAEPAY, "
                "SAEGUM_PRINT, SAEGUM_PRINT_INT, HAISA_SANGHO_NAME) VALUES "
                "(50, 1, 5, '판 매', '2024-05-10', '사과 외 1건', ?, 20000, 2000, 22000, ?, ?, ?)"),
            {vatMode, mark, mark.isNull() ? QVariant(900) : QVariant(0), QStringLiteral("영수")});
        h.conn().execute(QStringLiteral(
            "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, S_JAEPUM_NAME, "
            "SAEBU_GIBUN_NAME, SURANG, DANGA, PANMAEPAY) VALUES (501, 50, 1, '사과', '매출', 2, "
            "10000, 20000)"));
        // The order matters: the rows exist before the customer is chosen, slip 50 becomes current
        // in the list, its lines are loaded, and only then is the editor opened on that state.
        h.chooseCustomer(1);
        EXPECT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 50));
        customers::hub::reloadLines(h.dm());
        auto* w = qobject_cast<sales::TPanMae_IN_Form*>(openWindow(newslip::kSaleEditor));
        EXPECT_TRUE(w);
        // The caller owns the window from here on; it is destroyed with the returned pointer.
        return std::unique_ptr<sales::TPanMae_IN_Form>(w);
    }
    // Reads slip 50 from the database rather than from the editor's dataset, so it shows what was
    // really stored. The column name is pasted into the statement and must be a literal from the
    // test.
    QVariant slip(const char* column) {
        return h.conn().scalar(
            QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 50").arg(column));
    }
    // Presses the editor's invoice button and hands the dialog to f, which runs while the press is
    // still waiting. A preview opened from the dialog is exported to pdf_, but neither shown_ nor
    // printed_ changes for it.
    void pressInvoice(sales::TPanMae_IN_Form& e, std::function<void(TPanMae_Out_SaeGum_Form&)> f) {
        EachModal drive([&](QWidget* m) {
            if (auto* d = qobject_cast<TPanMae_Out_SaeGum_Form*>(m)) {
                f(*d);
                // Closes the dialog if f left it open, as the button press would otherwise never
                // return.
                if (d->isVisible()) d->close();
            } else if (auto* p = qobject_cast<preview::TMain_Print_Form*>(m)) {
                report::exportPdf(p->shownReport(), pdf_);
                p->close();
            } else {
                m->close();
            }
        });
        e.findChild<QPushButton*>(QStringLiteral("RzBitBtn10"))->click();
    }
};

TEST_F(SlipInvoice, MarksPrintsAndKeepsThePaperFamily) {
    settings::setLanCon1(QStringLiteral("P_GURAE_FORM6"), QStringLiteral("PRT_1"));
    auto e = editorOn();
    // "저장만함" with "영수": the three columns, nothing printed.
    int claim = -1;
    // The claim choice is expected at index 1 because editorOn() stores "영수" on the slip, and the
    // paper choice at 0 because of the setting PRT_1.
    pressInvoice(*e, [&](TPanMae_Out_SaeGum_Form& d) {
        claim = d.RzRadioGroup1->itemIndex();
        EXPECT_EQ(d.windowTitle(), "출력부분");
        EXPECT_EQ(d.RadioGroup1_7->itemIndex(), 0);
        d.RzBitBtn4->click();
    });
    // Starting from -1, this also fails when the dialog never appeared and f was not run.
    EXPECT_EQ(claim, 1);
    EXPECT_EQ(slip("SAEGUM_PRINT").toString(), "1");
    EXPECT_EQ(slip("SAEGUM_CODE_GUBUN").toInt(), 16);
    EXPECT_EQ(slip("HAISA_SANGHO_NAME").toString(), "영수");
    EXPECT_EQ(printed_, 0);
    EXPECT_EQ(rec.messages.value(0),
              "[ 저장완료 ] 본 내용을 세금계산서관리에 저장완료 했습니다...");
    // The editor's next post keeps the mark.
    e->close();
    EXPECT_EQ(slip("SAEGUM_PRINT").toString(), "1");
}

// A slip an earlier electronic invoice named (accepted, its row taken back
// since, as its serial keeps the slip) asks before "저장만함" marks it as its
// paper invoice: no leaves it unmarked with the form open, yes marks it.
TEST_F(SlipInvoice, ASlipAnEarlierInvoiceNamedAsksBeforeItsPaperMark) {
    // Serial V_EARLIER_50 names invoice 900, for which no row exists in PANMAETOP. The question
    // can therefore come only from the serial tables, and the next insert ties slip 50 to that
    // serial.
    h.conn().execute(QStringLiteral(
        "INSERT INTO TOP_SG_SERIAL (SG_SERIALNUM, SG_TOP_COUNT, SG_DATE, SG_ACCEPTED, SG_STATE) "
        "VALUES ('V_EARLIER_50', 900, '2024-04-30', 1, 'ACCEPTED')"));
    h.conn().execute(QStringLiteral(
        "INSERT INTO TOP_SG_SERIAL_SLIP (SG_SERIALNUM, SG_SLIP, SG_GOGAEKCOUNT, SG_HEAD) VALUES "
        "('V_EARLIER_50', 50, 1, 1)"));
    auto e = editorOn();
    rec.answer = false;
    bool stayed = false;
    pressInvoice(*e, [&](TPanMae_Out_SaeGum_Form& d) {
        d.RzBitBtn4->click();
        stayed = d.isVisible();
    });
    EXPECT_TRUE(stayed);
    ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join('|').toStdString();
    EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("[재발행 확인]")));
    EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("V_EARLIER_50")));
    EXPECT_TRUE(
        rec.messages[0].endsWith(QStringLiteral("그래도 새 세금계산서를 발행하시겠습니까?")));
    EXPECT_EQ(rec.questionTitles.value(0), kEarlierCaption);
    EXPECT_EQ(slip("SAEGUM_PRINT").toString(), "0");

    // Same editor, same slip, now answered with yes. The question is asked again and takes message
    // 0, so the saved message is expected at index 1.
    rec.messages.clear();
    rec.answer = true;
    pressInvoice(*e, [&](TPanMae_Out_SaeGum_Form& d) { d.RzBitBtn4->click(); });
    EXPECT_EQ(slip("SAEGUM_PRINT").toString(), "1");
    EXPECT_EQ(rec.messages.value(1),
              "[ 저장완료 ] 본 내용을 세금계산서관리에 저장완료 했습니다...");
    e->close();
}

TEST_F(SlipInvoice, PrintOnlyAndTheTemplateByInvoiceKind) {
    struct Case {
        const char* kind;
        const char* vatMode;
        bool exemptTemplate;
    };
    // Kind 3 follows the slip: exempt gives the exempt template, taxed the tax one. Kinds 2 and 1
    // override it: 2 uses the exempt template for a taxed slip, and 1 the tax template for an
    // exempt slip.
    const Case cases[] = {
        {"3", "면세", true}, {"3", "세별도", false}, {"2", "세별도", true}, {"1", "면세", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + c.vatMode);
        // editorOn() inserts key 50 again in every case, so the old rows go first, lines before
        // headers. Print-only never marks the slip, so plain deletes are enough here.
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE"));
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
        settings::setLanCon1(QStringLiteral("P_SAUPJA_GUBUN12"), QString::fromLatin1(c.kind));
        auto e = editorOn(QString::fromUtf8(c.vatMode));
        // pressInvoice() does not clear the file, so a stale PDF from the previous case has to be
        // removed for the text to be this case's.
        QFile::remove(pdf_);
        pressInvoice(*e, [&](TPanMae_Out_SaeGum_Form& d) {
            d.RzRadioGroup1->setItemIndex(2);
            d.RadioGroup1_7->setItemIndex(1);  // plain paper: the whole form, read back
            d.RzBitBtn2->click();              // twice: nothing changes
            d.RzBitBtn2->click();
        });
        const QString text = pdfText(pdf_);
        EXPECT_EQ(text.contains(QStringLiteral("세액")), !c.exemptTemplate) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("없음")));
        EXPECT_EQ(slip("SAEGUM_PRINT").toString(), "0");
        e->close();
    }
}

TEST_F(SlipInvoice, PlainPaperOverTheNewFormsAndAConsolidatedSlip) {
    settings::setLanCon1(QStringLiteral("P_GURAE_FORM6"), QStringLiteral("PRT_1"));
    {
        // The inner block ends the first editor before its slip is deleted and inserted again
        // under the same key.
        auto e = editorOn();
        pressInvoice(*e, [&](TPanMae_Out_SaeGum_Form& d) {
            d.RadioGroup1_7->setItemIndex(1);
            d.RzRadioGroup1->setItemIndex(2);
            d.RzBitBtn1->click();  // marks, previews, closes
        });
        // Choosing plain paper is remembered: the setting goes from PRT_1 to PRT_2.
        EXPECT_EQ(settings::lanCon1(QStringLiteral("P_GURAE_FORM6")), "PRT_2");
        // The third claim choice is stored as "****" but printed as "없음", so the column and the
        // paper are checked for different texts.
        EXPECT_EQ(slip("HAISA_SANGHO_NAME").toString(), "****");
        EXPECT_TRUE(pdfText(pdf_).contains(QStringLiteral("없음")));
        e->close();
    }
    // Cleared as the invoice's take-back would.
    test::executeAsInvoicePath(h.conn(), QStringLiteral("DELETE FROM PANMAE"));
    test::executeAsInvoicePath(h.conn(), QStringLiteral("DELETE FROM PANMAETOP"));
    // Under a consolidated invoice only "인쇄만함" is left.
    auto e = editorOn(QStringLiteral("세별도"), QVariant());
    // As the dispatcher opens a slip a consolidated invoice covers.
    e->findChild<QWidget*>(newslip::kNoticePanel)->show();
    QStringList enabled;
    pressInvoice(*e, [&](TPanMae_Out_SaeGum_Form& d) {
        // isVisibleTo() asks whether the control is shown within the dialog, regardless of the
        // dialog's own state. A control counts as left over only when it is both enabled and not
        // hidden.
        for (QWidget* w : std::initializer_list<QWidget*>{d.RzBitBtn1, d.RzBitBtn2, d.RzBitBtn4,
                                                          d.RzRadioGroup1})
            if (w->isEnabled() && w->isVisibleTo(&d)) enabled << w->objectName();
    });
    EXPECT_EQ(enabled, QStringList{"RzBitBtn2"});
}

TEST_F(SlipInvoice, ASlipDeletedByAnotherPcIsNotMarked) {
    auto e = editorOn();
    pressInvoice(*e, [&](TPanMae_Out_SaeGum_Form& d) {
        // The slip is deleted over a second connection while the dialog is already open, so the
        // editor still holds a row that the database no longer has. The button has to notice this
        // when it stores the mark.
        auto other = h.t.secondConnection();
        other->execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 50"));
        other->execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 50"));
        d.RzBitBtn1->click();
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_TRUE(
        rec.messages.contains(QStringLiteral("[ 자료없음 ] 다른 PC에서 삭제한 전표입니다.")));
    EXPECT_EQ(printed_, 0);
    // The mark must not bring the deleted slip back as a new row.
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toInt(), 0);
}

// The slip's "인쇄 저장" on form paper: no printer marks nothing; a printer
// that fails after the marking says the slip stays marked; one box each.
TEST_F(SlipInvoice, WithoutAPrinterOneBoxSaysWhetherTheSlipWasMarked) {
    // The case without a printer comes first and leaves the slip unmarked, so the plain deletes at
    // the top of the next round never meet a marked slip. A marked one is cleared through
    // executeAsInvoicePath in the test above.
    for (bool present : {false, true}) {
        SCOPED_TRACE(present);
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE"));
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
        printerFails(present);
        auto e = editorOn();
        rec.messages.clear();
        bool open = false;
        pressInvoice(*e, [&](TPanMae_Out_SaeGum_Form& d) {
            // Form paper is chosen explicitly, since plain paper would open the preview and never
            // need the printer.
            d.RadioGroup1_7->setItemIndex(0);
            d.RzBitBtn1->click();
            open = d.isVisible();
        });
        EXPECT_EQ(rec.messages,
                  QStringList{present ? kPrintFailed + kSavedOnly : kNoPrinter + kNothingSaved});
        EXPECT_EQ(slip("SAEGUM_PRINT").toString(), present ? "1" : "0");
        // As with the invoice form, the dialog stays open only if nothing was stored.
        EXPECT_EQ(open, !present);
        e->close();
    }
}

// ---- consolidation through the form ------------------------------------------------------

TEST_F(InvoicePrint, ConsolidatedThroughTheFormAndMarkedOnTheSave) {
    // Customer 5 becomes a branch of customer 1, which the next statement makes a head office of
    // its own. Consolidating for customer 1 must then take in the branch's sales too.
    h.addCustomer(5, QStringLiteral("지사상사"), {{"GG_SG_GG_N", 2}, {"GG_SG_M_GOGAEKCOUNT", 1}});
    h.conn().execute(
        QStringLiteral("UPDATE GOGAEK SET GG_SG_GG_N = 1, GG_SG_M_GOGAEKCOUNT = 1 "
                       "WHERE GOGAEKCOUNT = 1"));
    // Slip 61 belongs to the head office and 62 to the branch, both under head office 1. Each has
    // 5,000 plus 500 tax, so the sums expected below are 10,000, 1,000 and 11,000.
    for (int k : {61, 62})
        h.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                           "TOP_GG_SG_M_GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, "
                           "TOPGITAN2, TOPGITAN1, TOP_PANMAE_PAY, SAEGUM_PRINT) VALUES "
                           "(?, ?, 1, 5, '판 매', '2024-05-03', 5000, 500, 5500, '0')"),
            {k, k == 61 ? 1 : 5});
    auto f = form(QString());
    f->show();
    QString heading;
    bool headOffice = false;
    {
        EachModal drive([&](QWidget* m) {
            auto* d = qobject_cast<TSaeGum_GibGae_Form*>(m);
            ASSERT_TRUE(d);
            heading = d->lb_Heading->text();
            headOffice = d->L_GG_SG_GG_N->isVisible();
            EXPECT_EQ(d->DateEdit19->date(), QDate(2024, 5, 1));
            EXPECT_TRUE(d->cb_CARD_1->isChecked());
            d->suiButton7->click();
            // After a successful summing the dialog closes by itself; this is only for the case
            // where it did not, so that the press can return.
            if (d->isVisible()) d->close();
        });
        f->ui->RzBitBtn5->click();
    }
    EXPECT_EQ(heading, "세금계산서 일괄집계 기간설정");
    EXPECT_TRUE(headOffice);
    EXPECT_FALSE(f->ui->pn_ILForm->isHidden());
    // The form came prefilled with 1,234,567, so these values prove that the summing replaced the
    // boxes.
    EXPECT_EQ(f->ui->CurrencyEdit1->value(), 10000);
    EXPECT_EQ(f->ui->CurrencyEdit2->value(), 1000);
    EXPECT_EQ(f->ui->RxCalcEdit1->value(), 11000);
    EXPECT_EQ(rec.messages.value(0), "[ 집계완료 ] 기간내의 자료를 집계완료 했습니다..");
    rec.messages.clear();
    f->ui->Edit1->setText(QStringLiteral("사과 외 1건"));
    f->ui->RzBitBtn4->click();
    const QVariant invoice = h.conn().scalar(
        QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE JUNPU_GUBUN = 16"));
    // The key is used to look for the covered slips next, so a missing invoice must stop the test
    // here.
    ASSERT_FALSE(invoice.isNull());
    // Covered slips carry no mark of their own: SAEGUM_PRINT is null and SAEGUM_PRINT_INT points
    // to the invoice. Both slips must have changed, the branch's included, and each adds one
    // history row.
    EXPECT_EQ(
        h.conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE SAEGUM_PRINT IS NULL "
                                   "AND SAEGUM_PRINT_INT = ?"),
                    {invoice})
            .toInt(),
        2);
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT COUNT(*) FROM TOP_SG_HISTORY")).toInt(), 2);

    // Nothing left to sum: the dialog stays open and the boxes are reset.
    auto g = form();
    g->show();
    bool stayed = false;
    {
        EachModal drive([&](QWidget* m) {
            auto* d = qobject_cast<TSaeGum_GibGae_Form*>(m);
            ASSERT_TRUE(d);
            d->suiButton7->click();
            // Read before the close below, otherwise it would always be false.
            stayed = d->isVisible();
            d->close();
        });
        g->ui->RzBitBtn5->click();
    }
    EXPECT_TRUE(stayed);
    // form() filled this box with 1,358,024 and the item with a text, so zero and empty show a
    // real reset rather than boxes that were never filled.
    EXPECT_EQ(g->ui->RxCalcEdit1->value(), 0);
    EXPECT_TRUE(g->ui->Edit1->text().isEmpty());
    EXPECT_TRUE(g->ui->pn_ILForm->isHidden());
}

}  // namespace
