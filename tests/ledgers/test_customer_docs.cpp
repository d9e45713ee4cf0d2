// The customer's slip export and the demand letter: numbering, the windows
// opened from the customer window, the letter's slip, its reprint and print.
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>

#include "core/mainform/mainform.h"
#include "core/preview/output.h"
#include "core/preview/printform.h"
#include "core/ui/gridexcel.h"
#include "ledgers/customerdocs.h"
#include "ledgers/windows/currencyedit.h"
#include "ledgers/windows/customerdocforms.h"
#include "ledgers/windows/registerledgers.h"
#include "sales/sale_fixture.h"

namespace vimbo::test {
namespace {

namespace cd = ledgers::customerdocs;

// The working day is fixed at 2025-03-05, so the expected letter numbers, letter date and default
// export period hold whatever day the tests run. Customer 3 is added beside the base fixture's
// own, to show that one customer's slips and letters do not leak into another's.
class CustomerDocs : public SalesDb {
  protected:
    void SetUp() override {
        SalesDb::SetUp();
        ledgers::registerLedgerWindows();
        session().workingDate = QStringLiteral("2025-03-05");
        h.addCustomer(3, QStringLiteral("다라상회"));
    }
    // The print function, the file opener and the Excel folder outlive a single test, and the
    // tests fill the first two with lambdas that capture locals by reference. Left in place, a
    // later test would call into variables that no longer exist.
    void TearDown() override {
        preview::TMain_Print_Form::printFunction() = nullptr;
        mainFormServices().openFile = nullptr;
        ui::setExcelFolder(QString());
        SalesDb::TearDown();
    }
    // Writes a letter slip of kind 100 without going through the letter window, so numbering can
    // be tested on its own.
    void letter(int key, int customer, const QDate& date) {
        h.addSlip(key, customer, 100, QStringLiteral("내용증명"), date);
    }
    // Counts by kind code alone, over every customer and year, so a letter written for the wrong
    // customer would show too.
    int letters() {
        return h.conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE JUNPU_GUBUN = 100"))
            .toInt();
    }
    // The template goes into the test's own folder rather than being read from the source tree.
    // QFile::copy does not overwrite, so a template already there stays as it is.
    void installTemplate(const QString& file) {
        QDir().mkpath(h.t.folder() + QStringLiteral("/Report_V"));
        QFile::copy(QStringLiteral(VIMBO_SOURCE_DIR "/Report_V/") + file,
                    h.t.folder() + QStringLiteral("/Report_V/") + file);
    }
    // The final "-" sends the text to standard output, where it is read back, and -layout keeps
    // the columns in place. If the tool cannot run, the result is empty and the text checks of the
    // caller fail.
    static QString pdfText(const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    MessageRecorder messages;
};

// A number is the two-digit year followed by one more than the count of that customer's letters in
// that year, padded to four digits: nine letters in 2025 give 25 and 0010.
TEST_F(CustomerDocs, LetterNumbersCountThisCustomersLettersOfTheYear) {
    const QDate day(2025, 3, 5);
    EXPECT_EQ(cd::letterNumber(h.conn(), 1, day), QStringLiteral("내용증명 No.250001"));
    for (int i = 0; i < 9; ++i) letter(100 + i, 1, QDate(2025, 1, 2).addDays(i));
    letter(120, 3, day);                  // another customer's
    letter(121, 1, QDate(2024, 12, 31));  // last year's
    // An ordinary sale of the same customer and year must not move the number on.
    h.addSlip(122, 1, 5, QStringLiteral("판 매"), day);
    EXPECT_EQ(cd::letterNumber(h.conn(), 1, day), QStringLiteral("내용증명 No.250010"));
    // Customer 3 has the single letter 120, so its next one is 0002; customer 1's nine do not
    // count. In 2026 nobody has a letter yet and the count starts again at 0001.
    EXPECT_EQ(cd::letterNumber(h.conn(), 3, day), QStringLiteral("내용증명 No.250002"));
    EXPECT_EQ(cd::letterNumber(h.conn(), 1, QDate(2026, 1, 1)),
              QStringLiteral("내용증명 No.260001"));
    EXPECT_EQ(cd::letterDate(day), QStringLiteral("2025년 03월 05일"));
}

// Follows one letter from the refused attempts through writing and printing to a reprint from the
// slip list, counting prints and kind 100 slips on the way.
TEST_F(CustomerDocs, ALetterIsWrittenOncePrintedAndReprintedWithoutANewSlip) {
    auto* hub = openHub(1);
    auto* menu = hub->findChild<QMenu*>(QStringLiteral("PopupMenu_SaeGum"));
    ASSERT_TRUE(menu);
    auto* item = menu->findChild<QAction*>(QStringLiteral("N_Name_PRT"));
    ASSERT_TRUE(item && item->isEnabled());
    EXPECT_EQ(item->text(), QStringLiteral("내용증명서"));
    item->trigger();  // the customer has no slip yet
    EXPECT_EQ(messages.messages.value(0), QStringLiteral("[ 자료없음 ] 자료가 없습니다..."));

    h.addSlip(10, 1, 5, QStringLiteral("판 매"), QDate(2025, 3, 1));
    h.chooseCustomer(1);
    // 1,500,000 owed by the sale, which is not walked yet: the letter shows it.
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET MISUPAY = 1500000 WHERE PANMAE_TOP_COUNT = 10"));
    installTemplate(cd::kLetterTemplate);
    const QString pdf = h.t.folder() + QStringLiteral("/letter.pdf");
    int printed = 0;
    // Stands in for the printer: each print is counted and written to a PDF, whose text is checked
    // later.
    preview::TMain_Print_Form::printFunction() = [&](const report::PreparedReport& r, bool,
                                                     QWidget*) {
        ++printed;
        return report::exportPdf(r, pdf);
    };
    QString number, title, refusal;
    // Starts as true so that the check after the run also fails if the driver never reached the
    // letter window.
    bool wroteOnRefusal = true;
    {
        // Handles both windows that come up, the letter and the preview it opens. The enclosing
        // block ends this driver before the reprint sets up its own, otherwise two drivers would
        // click in the same windows.
        EachModal drive([&](QWidget* m) {
            if (auto* p = qobject_cast<preview::TMain_Print_Form*>(m)) {
                p->RzBitBtn1Click();
                p->close();
                return;
            }
            auto* w = qobject_cast<ledgers::TPanMae_Name_PRT_fm*>(m);
            ASSERT_TRUE(w);
            number = w->Edit1->text();
            title = w->Edit2->text();
            // With the amount still empty the window has to refuse with a message and write
            // nothing; the slip count is taken at once, before the second click writes the letter.
            w->RzBitBtn2Click();  // no amount yet
            refusal = messages.messages.last();
            wroteOnRefusal = letters() != 0;
            w->RzBitBtn1Click();  // <== 미수금
            // The preview is a modal of its own: click from outside this driver's tick.
            QTimer::singleShot(0, w, [w] { w->RzBitBtn2Click(); });
        });
        item->trigger();
    }
    EXPECT_EQ(number, QStringLiteral("내용증명 No.250001"));
    EXPECT_EQ(title, QStringLiteral("물품 대금 상환건"));
    EXPECT_EQ(refusal, QStringLiteral("금액부분을 입력해 주세요"));
    EXPECT_FALSE(wroteOnRefusal);
    ASSERT_EQ(letters(), 1);
    const db::QueryResult r = h.conn().select(QStringLiteral(
        "SELECT GOGAEKCOUNT, PANMAEDATE, PANMAENAME, JUNPU_GUBUN_S, NABPUM_YESNO, PANMAEPAY, "
        "LOGIN_NAME, PANMAE_TOP_COUNT FROM PANMAETOP WHERE JUNPU_GUBUN = 100"));
    EXPECT_EQ(r.value(0, QStringLiteral("GOGAEKCOUNT")).toInt(), 1);
    EXPECT_EQ(r.value(0, QStringLiteral("PANMAEDATE")).toDate(), QDate(2025, 3, 5));
    // The slip keeps the letter's number as its name, the title in NABPUM_YESNO and the amount in
    // PANMAEPAY, which is what the reprint has to show again.
    EXPECT_EQ(r.value(0, QStringLiteral("PANMAENAME")).toString(), number);
    EXPECT_EQ(r.value(0, QStringLiteral("JUNPU_GUBUN_S")).toString(), QStringLiteral("내용증명"));
    EXPECT_EQ(r.value(0, QStringLiteral("NABPUM_YESNO")).toString(), title);
    EXPECT_EQ(r.value(0, QStringLiteral("PANMAEPAY")).toDouble(), 1500000);
    EXPECT_EQ(r.value(0, QStringLiteral("LOGIN_NAME")).toString(), QStringLiteral("관리자"));
    EXPECT_EQ(printed, 1);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("2025년 03월 05일"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1,500,000")));
    EXPECT_TRUE(text.contains(QStringLiteral("가나상사")));

    // Opened from the slip list: the same letter, locked, printed again only.
    const int key = r.value(0, QStringLiteral("PANMAE_TOP_COUNT")).toInt();
    h.chooseCustomer(1);
    // The letter has to be the current row of the slip list, because the button clicked on the
    // customer window opens whichever slip is current.
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), key));
    bool locked = false;
    QString button, shownNumber;
    double amount = 0;
    EachModal reprint([&](QWidget* m) {
        if (auto* p = qobject_cast<preview::TMain_Print_Form*>(m)) {
            p->RzBitBtn1Click();
            p->close();
            return;
        }
        auto* w = qobject_cast<ledgers::TPanMae_Name_PRT_fm*>(m);
        ASSERT_TRUE(w);
        locked = !w->DateEdit1->isEnabled() && !w->Edit1->isEnabled() && !w->Edit2->isEnabled() &&
                 !w->CurrencyEdit1->isEnabled() && !w->RzBitBtn1->isEnabled();
        button = w->RzBitBtn2->text();
        shownNumber = w->Edit1->text();
        amount = w->CurrencyEdit1->value();
        QTimer::singleShot(0, w, [w] { w->RzBitBtn2Click(); });
    });
    hub->RzBitBtn34Click();
    // The two messages are the customer without slips and the missing amount; the reprint must add
    // none.
    EXPECT_EQ(messages.messages.size(), 2) << messages.messages.join('|').toStdString();
    EXPECT_TRUE(locked);
    EXPECT_EQ(button, QStringLiteral("인쇄하기"));
    EXPECT_EQ(shownNumber, number);
    EXPECT_EQ(amount, 1500000);
    EXPECT_EQ(printed, 2);
    EXPECT_EQ(letters(), 1);
}

TEST_F(CustomerDocs, TheExportHoldsEveryKindOfTheMonthAndRefusesAnEmptyOne) {
    QTemporaryDir out;
    ui::setExcelFolder(out.path());
    QStringList opened;
    // Records the path instead of starting a program, so the number of workbooks made can be
    // counted.
    mainFormServices().openFile = [&](const QString& p) {
        opened << p;
        return true;
    };
    // Only slips 10, 11 and 12 belong to customer 1 in March. Slip 13 falls in February and slip
    // 14 is customer 3's.
    h.addSlip(10, 1, 5, QStringLiteral("판 매"), QDate(2025, 3, 2));
    h.addSlip(11, 1, 5, QStringLiteral("판 매"), QDate(2025, 3, 3), QStringLiteral("전표작성중.."));
    h.addSlip(12, 1, 3, QStringLiteral("수 금"), QDate(2025, 3, 4));
    h.addSlip(13, 1, 5, QStringLiteral("판 매"), QDate(2025, 2, 10));
    h.addSlip(14, 3, 5, QStringLiteral("판 매"), QDate(2025, 3, 4));
    auto* hub = openHub(1);
    h.chooseCustomer(1);
    QDate from, to, prevFrom, prevTo;
    QString emptyMessage;
    EachModal drive([&](QWidget* m) {
        auto* w = qobject_cast<ledgers::TPanMae_Excel_Fm*>(m);
        ASSERT_TRUE(w);
        from = w->DateEdit1->date();
        to = w->DateEdit2->date();
        w->RzBitBtn3Click();  // this month
        w->RzBitBtn2Click();  // last month: dates only
        prevFrom = w->DateEdit1->date();
        prevTo = w->DateEdit2->date();
        w->DateEdit1->setDate(QDate(2025, 1, 1));
        w->DateEdit2->setDate(QDate(2025, 1, 31));
        w->RzBitBtn3Click();  // nothing then
        // No earlier step gives a message, so the first one recorded must be the refusal of the
        // empty January.
        emptyMessage = messages.messages.value(0);
        QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QApplication::sendEvent(w, &f12);
    });
    hub->RzBitBtn14Click();
    EXPECT_EQ(from, QDate(2025, 3, 1));
    // The proposed period runs from the first of the month to the working day, not to the month's
    // end, whereas last month is taken whole, up to 28 February.
    EXPECT_EQ(to, QDate(2025, 3, 5));
    EXPECT_EQ(prevFrom, QDate(2025, 2, 1));
    EXPECT_EQ(prevTo, QDate(2025, 2, 28));
    EXPECT_EQ(emptyMessage, QStringLiteral("[ 자료없음 ] 자료가 없습니다..."));
    ASSERT_EQ(opened.size(), 1);  // one workbook: the empty month made none

    QProcess dump;
    dump.start(QStringLiteral(VIMBO_XLSXDUMP), {opened[0]});
    ASSERT_TRUE(dump.waitForFinished(30000));
    QHash<QString, QString> cells;
    // The dump has one tab-separated line for each cell, with the address in the second field and
    // the value in the fifth. Other lines are passed over.
    for (const QString& line : QString::fromUtf8(dump.readAllStandardOutput()).split('\n')) {
        const QStringList f = line.split('\t');
        if (f.size() >= 5 && f[0] == QLatin1String("cell")) cells.insert(f[1], f[4]);
    }
    QStringList titles;
    for (int c = 0; c < 43; ++c) {
        // Columns past Z need two letters: index 26 gives AA, and the last one, 42, gives 42 / 26
        // = 1 for A and 42 % 26 = 16 for Q, so AQ.
        QString col = c < 26 ? QString(QChar('A' + c))
                             : QString(QChar('A' + c / 26 - 1)) + QChar('A' + c % 26);
        titles << cells.value(col + QStringLiteral("1"));
    }
    EXPECT_EQ(titles, cd::exportTitles());
    EXPECT_EQ(cells.value(QStringLiteral("C3")),
              QStringLiteral("전표작성중.."));  // the unfinished slip
    // Row 1 holds the titles and the slips follow by date, so slip 12, the receipt, is in row 4
    // and row 5 must not exist.
    EXPECT_EQ(cells.value(QStringLiteral("B4")), QStringLiteral("수 금"));
    EXPECT_FALSE(cells.contains(QStringLiteral("A5")));  // February's and customer 3's left out
}

}  // namespace
}  // namespace vimbo::test
