// The date window as a user has it: opened from the main window's menu and
// toolbar, the last date current with its slips, a row move refreshing the
// slips, money rows and cash, card and bill, tab 2's lines following the slip,
// each Excel button read back, and every print to PDF with the shipped
// templates.
#include <gtest/gtest.h>

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "core/configkeys.h"
#include "core/db/dataset.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/preview/output.h"
#include "core/preview/printform.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/test_money_rows.h"
#include "core/ui/gridexcel.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/listcombo.h"
#include "core/ui/windowregistry.h"
#include "reports/totals_fixture.h"
#include "reports/windows/datetotalsform.h"
#include "reports/windows/registerreports.h"
#include "support/shippedtemplates.h"
#include "support/testdb.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::reports;

namespace {

// The literals here are UTF-8 Korean, so they are decoded explicitly before being compared with
// widget text or stored in rows.
QString u(const char* s) { return QString::fromUtf8(s); }

// Every expected figure hangs on this day: slips are dated here or two days earlier, and the week
// under test runs from six days before, 2024-03-04, which the print test looks for as text.
const QDate kDay(2024, 3, 10);
const QString kForm = QStringLiteral("Main_JibGae_Date_New_Form");

class DateWindow : public ::testing::Test {
  protected:
    // Runs before each test against that test's own database. The application object has to exist
    // before any widget is built, and the report windows must be registered before openWindow can
    // find kForm.
    void SetUp() override {
        test::ensureApp("date_totals_window");
        registerReportWindows();
        test::installShippedTemplates();
        test::MoneyRows rows(db);
        rows.customer(1, u("가나상사"));
        rows.customer(2, u("다라상회"));
        const QDate d1 = kDay.addDays(-2), d2 = kDay;
        // Adds the warehouse and a slip name to every trade slip. The column list is taken by
        // value, so the additions stay out of the caller's list.
        auto slip = [&](int key, int customer, int kind, const char* text, const QDate& d,
                        test::Cols c) {
            c.push_back({"JAEPUM_SAEBU_CHANGGO_INT", 1});
            c.push_back({"PANMAENAME", u("거래")});
            rows.slip(key, customer, kind, u(text), d, c);
        };
        slip(1, 1, 5, "판 매", d1, {{"TOP_PANMAE_PAY", 12000.0}, {"NMONEY", 12000.0}});
        // On the last day NCACHE stands at 30,000 here and at 4,000 on slip 4, yet the day's card
        // panel is expected to read 30,000, so the receipt must stay out of it.
        slip(2, 2, 5, "판 매", d2, {{"TOP_PANMAE_PAY", 30000.0}, {"NCACHE", 30000.0},
                                   {"GITAPAY4", 5000.0}});
        // The purchase's BANGK amount is expected back with its sign turned, as -7,000 on the
        // day's bill panel.
        slip(3, 1, 6, "구 매", d2, {{"TOP_MAEIB_PAY", 7000.0}, {"BANGK", 7000.0}});
        slip(4, 2, 3, "수 금", d2, {{"IBGUM_PAY1", 4000.0}, {"NCACHE", 4000.0}});
        // One line each for slips 1 to 3 and none for slip 4. The tests rely on that gap, on the
        // distinct product names, and on the quantities: 3 + 10 sold against 7 bought.
        rows.line(11, 1, 1, 3, 12000, {{"S_JAEPUM_NAME", u("사과")}, {"MAECHUL_GIBUN_SURANG", 3}});
        rows.line(21, 2, 1, 10, 30000, {{"S_JAEPUM_NAME", u("배")}, {"MAECHUL_GIBUN_SURANG", 10}});
        rows.line(31, 3, 1, 7, 7000, {{"S_JAEPUM_NAME", u("상자")}, {"MAEIB_GIBUN_SURANG", 7}});
        // Income and expense rows skip the lambda, so they carry no slip name or warehouse. They
        // belong to the money list: one falls on each date, and neither is counted among the four
        // slips of the period.
        rows.slip(9, 0, 1, u("수 입"), d2,
                  {{"IBGUM_PAY1", 2500.0}, {"SUIB_JICHUL_GUBUN_S", u("수 입")}});
        rows.slip(10, 0, 2, u("지 출"), d1,
                  {{"MAEIB_MISU_PAY", 800.0}, {"SUIB_JICHUL_GUBUN_S", u("지 출")}});
        settings::setSysUser(QStringLiteral("USERSANGHO"), u("비모상사"));
    }
    // The session outlives a single test, and one test clears the administrator flag, so it is set
    // again here for whichever test runs next.
    void TearDown() override {
        unregisterWindow(kForm);
        session().administrator = true;
    }

    void signIn(TMain_Form& mf) { test::signInForTotals(mf, kDay); }

    // Opens the window on the working day, moves only the start of the period back to 4 March and
    // presses the query button, since the figures must be those of the widened period. The end
    // stays at 10 March, so both slip dates are inside. The window has no parent; the caller owns
    // it through the returned pointer.
    std::unique_ptr<TMain_JibGae_Date_New_Form> openWeek() {
        std::unique_ptr<TMain_JibGae_Date_New_Form> w(dynamic_cast<TMain_JibGae_Date_New_Form*>(
            openWindow(kForm, nullptr, {{QStringLiteral("workingDate"), kDay.toString(Qt::ISODate)}})));
        w->PanMae_DateEdit1->setDate(kDay.addDays(-6));
        w->RzBitBtn89->click();
        return w;
    }

    // Returns the label's text untrimmed. Some panels pad their figures with a space on both sides
    // and others do not, so " 30,000 " and "30,000" are different expectations.
    static QString figure(const FigurePanel& p, const char* name) {
        return p[QString::fromLatin1(name)]->text();
    }

    test::TestDb db;
    // Collects the messages the program would show, so a test can require that there were none or
    // compare the exact text.
    test::MessageRecorder rec;
};

TEST_F(DateWindow, OpensFromTheMenuAndTheToolbarWithTheLastDateAndItsSlips) {
    TMain_Form mf;
    signIn(mf);
    mf.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mf));
    EXPECT_TRUE(mf.buttonNamed(QStringLiteral("RzBitBtn20"))->isEnabled());
    QAction* n32 = mf.actionNamed(QStringLiteral("N32"));
    ASSERT_TRUE(n32->isEnabled());
    n32->trigger();
    // QPointer turns null when the window is destroyed, which is how the check after the close
    // button tells a deleted window from one that is merely hidden.
    QPointer<TMain_JibGae_Date_New_Form> w =
        dynamic_cast<TMain_JibGae_Date_New_Form*>(mf.subScreen());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), u("자료집계 날짜별"));
    // The layout's minimum must fit a 1024 by 768 screen; a wider Korean caption or an extra panel
    // can break this without touching any data.
    EXPECT_LE(w->layout()->totalMinimumSize().width(), 1024);
    EXPECT_LE(w->layout()->totalMinimumSize().height(), 768);
    EXPECT_EQ(Sub_Screen_Name, kForm);
    // One day: its row and its slips.
    EXPECT_EQ(w->JibGae_Query1_1->rowCount(), 1);
    // Slips 2, 3 and 4 are dated on the working day; slip 1 is two days older and outside the
    // one-day period.
    EXPECT_EQ(w->JibGae_Query1_2->rowCount(), 3);
    w->RzBitBtn65->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isNull());
    // The toolbar's pop-up holds the same item.
    QAction* item = mf.actionNamed(QStringLiteral("MenuItem3"));
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    EXPECT_TRUE(dynamic_cast<TMain_JibGae_Date_New_Form*>(mf.subScreen()));
    mf.SubForm_Close_Button1Click();
}

TEST_F(DateWindow, RowMovesTabsAndExcel) {
    auto w = openWeek();
    ASSERT_EQ(w->JibGae_Query1_1->rowCount(), 2);
    // The last date is current: its slips, money rows and cash, card, bill.
    EXPECT_EQ(w->JibGae_Query1_1->recNo(), 1);
    // recNo counts from 0, so 1 is the second of two dates, 10 March, with slips 2, 3 and 4.
    EXPECT_EQ(w->JibGae_Query1_2->rowCount(), 3);
    EXPECT_EQ(w->JibGae_Query1_3->rowCount(), 1);
    EXPECT_EQ(figure(w->dayPanel, "RzPanel_Card"), u(" 30,000 "));
    EXPECT_EQ(figure(w->dayPanel, "RzPanel_Bill"), u(" -7,000 "));
    EXPECT_EQ(figure(w->dayPanel, "RzDBLabel_D_Sales"), u("30,000"));
    EXPECT_EQ(figure(w->moneyPanel, "RzPanel_Income"), u(" 2,500 "));
    EXPECT_EQ(w->RzPanel1_Top[0][0]->text(), u("2 건"));
    // The period's sales, 12,000 + 30,000, whichever date is current.
    EXPECT_EQ(w->RzPanel1_Top[0][2]->text(), u(" 42,000 "));
    // A move to the first date refreshes at once.
    w->JibGae_Query1_1->first();
    EXPECT_EQ(w->JibGae_Query1_2->rowCount(), 1);
    EXPECT_EQ(w->JibGae_Query1_3->rowCount(), 1);
    EXPECT_EQ(figure(w->dayPanel, "RzPanel_Cash"), u(" 12,000 "));
    EXPECT_EQ(figure(w->dayPanel, "RzPanel_Card"), u(" 0 "));
    EXPECT_EQ(figure(w->moneyPanel, "RzPanel_Expense"), u(" 800 "));
    // The sort list runs the details.
    w->cbJun->setCurrentIndex(2);
    // Still one slip: re-sorting reloads the details for the current first date and must not jump
    // to another date or widen to the period.
    EXPECT_EQ(w->JibGae_Query1_2->rowCount(), 1);

    // Tab 2: the period's slips, the lines follow the slip.
    w->RzPageControl1->setCurrentIndex(2);
    EXPECT_EQ(w->JibGae_Query1_2->rowCount(), 4);
    EXPECT_EQ(figure(w->periodPanel, "RzPanel_P_Count"), u("4 건"));
    EXPECT_EQ(figure(w->periodPanel, "RzPanel_P_Sales"), u("42,000"));
    EXPECT_EQ(w->JibGae_Query1_4->value(QStringLiteral("S_JAEPUM_NAME")).toString(), u("사과"));
    // Moving the slip cursor alone must reload the lines, from slip 1's product to slip 2's;
    // nothing is clicked in between.
    ASSERT_TRUE(w->JibGae_Query1_2->locate(QStringLiteral("PANMAE_TOP_COUNT"), 2));
    EXPECT_EQ(w->JibGae_Query1_4->value(QStringLiteral("S_JAEPUM_NAME")).toString(), u("배"));
    // Tab 3: every line; back on tab 0 the list follows the date again.
    w->RzPageControl1->setCurrentIndex(3);
    EXPECT_EQ(w->JibGae_Query1_5->rowCount(), 3);
    // 3 + 10 from the sales lines; the 7 bought on slip 3 are listed but not added.
    EXPECT_EQ(figure(w->linePanel, "RzPanel_L_Sold"), u(" 13 "));
    w->RzPageControl1->setCurrentIndex(0);
    // The first date was current before the tabs changed, yet three slips are expected: coming
    // back to tab 0 puts the last date in front again. The move to the first date then shows that
    // rows still drive the list.
    EXPECT_EQ(w->JibGae_Query1_2->rowCount(), 3);
    w->JibGae_Query1_1->first();
    EXPECT_EQ(w->JibGae_Query1_2->rowCount(), 1);

    // Excel: each button reads back with its titles.
    QTemporaryDir out;
    ui::setExcelFolder(out.path());
    QStringList opened;
    // Stands in for opening the finished workbook: it notes the path and reports success, so no
    // spreadsheet program is started and the file can be read back.
    mainFormServices().openFile = [&](const QString& p) {
        opened << p;
        return true;
    };
    // Dumps the workbook through a separate program and returns its output, so the check reads the
    // saved file and not the grid it came from.
    auto sheet = [&](const QString& path) {
        QProcess dump;
        dump.start(QStringLiteral(VIMBO_XLSXDUMP), {path});
        dump.waitForFinished(30000);
        return QString::fromUtf8(dump.readAllStandardOutput());
    };
    // RzBitBtn69 appears once per tab because it exports whatever the current tab shows; the
    // title, found on that tab's grid, proves the right one was written.
    const struct {
        int tab;
        QPushButton* button;
        const char* title;
    } exports[] = {{0, w->RzBitBtn69, "기간미수잔액"}, {0, w->Ex_RzBitBtn_1, "거래처명"},
                   {0, w->Ex_RzBitBtn_2, "계정과목"},   {1, w->RzBitBtn69, "판매-구매"},
                   {2, w->RzBitBtn69, "거 래 내 역"},   {2, w->RzBitBtn1, "반출수량"},
                   {3, w->RzBitBtn69, "품명-바코드"}};
    for (const auto& e : exports) {
        w->RzPageControl1->setCurrentIndex(e.tab);
        const qsizetype before = opened.size();
        // The export of the list leaves it on its last slip, which has no lines.
        if (e.button == w->RzBitBtn1) {
            ASSERT_TRUE(w->JibGae_Query1_2->locate(QStringLiteral("PANMAE_TOP_COUNT"), 2));
        }
        e.button->click();
        // Exactly one file per click. A failure prints the recorded messages, which may say why
        // nothing was exported.
        ASSERT_EQ(opened.size(), before + 1) << e.title << rec.messages.join('|').toStdString();
        EXPECT_TRUE(sheet(opened.last()).contains(u(e.title))) << e.title;
    }
    // The hook refers to the local list of paths, so it must not stay installed after this test.
    mainFormServices().openFile = nullptr;
    ui::setExcelFolder(QString());

    // A non-administrator sees no profit on any panel.
    session().administrator = false;
    // Built after the flag is cleared, so the form is created for a non-administrator. The window
    // is not shown, hence isHidden, which reports an explicit hide; isVisible would be false for
    // an administrator as well.
    TMain_JibGae_Date_New_Form plain;
    for (const char* name : {"RzPanel1_Top_11", "RzDBLabel_D_Profit", "RzPanel_P_Profit",
                             "RzPanel_L_Profit"})
        EXPECT_TRUE(plain.findChild<QLabel*>(QString::fromLatin1(name))->isHidden()) << name;
}

// "이전미수집계" of slips of a few cents before the period, in each part of
// the carry-over (a customer's months before, a slip without a customer's
// sums, the period's month): tab 0 shows their exact sum as its panel
// rounds, tab 2 each part cut to whole won, never a won below.
TEST_F(DateWindow, TheCarryOverIsTheSlipsExactSumAsEachTabRoundsIt) {
    test::MoneyRows rows(db);
    const QDate start = kDay.addDays(-6);
    // Clears the previous case's slips, which all have keys above 40, and leaves the fixture's own
    // in place. The third slip falls on 2 March: in the period's month but before its first day.
    auto write = [&](double a, double b, double c) {
        db.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT > 40"));
        rows.slip(41, 1, 5, u("판 매"), QDate(2024, 1, 15), {{"TOP_PANMAE_MISU_PAY", a}});
        rows.slip(42, -1, 3, u("수 금"), QDate(2024, 2, 20), {{"TOP_PANMAE_MISU_PAY", b}});
        rows.slip(43, 2, 5, u("판 매"), start.addDays(-2), {{"TOP_PANMAE_MISU_PAY", c}});
    };
    const struct {
        double a, b, c;
        const char *tab0, *tab2;
    } cases[] = {{0.7, 0.6, 0.2, " 2 ", " 1 "}, {0.2, 0.7, 0.1, " 1 ", " 1 "}};
    auto w = openWeek();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.tab0);
        write(k.a, k.b, k.c);
        w->RzPageControl1->setCurrentIndex(0);
        // The slips were changed directly in the database, so the query has to run again before
        // the panel can show them.
        w->RzBitBtn89->click();
        // Against the slips' own sum, counted here in cents.
        const double exact =
            double(std::llround(k.a * 100) + std::llround(k.b * 100) + std::llround(k.c * 100)) /
            100;
        EXPECT_EQ(w->RzPanel1_Top[0][1]->text(), amountText(exact));
        EXPECT_EQ(w->RzPanel1_Top[0][1]->text(), u(k.tab0));
        w->RzPageControl1->setCurrentIndex(2);
        EXPECT_EQ(figure(w->periodPanel, "RzPanel_P_Carried"), amountText(std::trunc(exact)));
        EXPECT_EQ(figure(w->periodPanel, "RzPanel_P_Carried"), u(k.tab2));
    }
}

TEST_F(DateWindow, EveryPrintWithTheShippedTemplates) {
    auto w = openWeek();
    QTemporaryDir out;
    int printed = 0;
    QString pdf;
    // Replaces the printer with a PDF export. The target path is captured by reference, so each
    // pass of the loop sets it before printing.
    preview::TMain_Print_Form::printFunction() = [&](const report::PreparedReport& r, bool,
                                                     QWidget*) { return report::exportPdf(r, pdf); };
    report::PreparedReport shown;
    // Runs while the preview is open: keeps the report for later checks, requires that the
    // template left nothing unanswered, prints, and closes the preview so that the menu call can
    // return.
    auto caught = [&](QWidget* m) {
        auto* p = qobject_cast<preview::TMain_Print_Form*>(m);
        ASSERT_TRUE(p);
        shown = p->shownReport();
        EXPECT_TRUE(p->shownReport().unanswered.isEmpty())
            << p->shownReport().unanswered.join(',').toStdString();
        p->RzBitBtn1Click();
        ++printed;
        p->close();
    };
    // Reads a PDF through the command-line tools: its text by default, or its list of images.
    auto text = [](const QString& file, bool images = false) {
        QProcess p;
        p.start(images ? QStringLiteral("pdfimages") : QStringLiteral("pdftotext"),
                images ? QStringList{QStringLiteral("-list"), file}
                       : QStringList{file, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const struct {
        int tag;
        const char* sum;  // a figure the print holds
    } tags[] = {{7001, "30,000"}, {7009, "42,000"}, {7002, "42,000"}, {7003, "42,000"},
                {7004, "기본창고"}, {7007, "30,000"}, {7005, "13"}};
    for (const auto& t : tags) {
        pdf = out.filePath(QStringLiteral("%1.pdf").arg(t.tag));
        const int before = printed;
        // Must be armed before the menu call, because the preview is handled inside that call and
        // the count is checked as soon as it returns.
        test::WhenModal print(caught);
        w->MenuItem1_1Click(t.tag);
        ASSERT_EQ(printed, before + 1) << t.tag;
        const QString s = text(pdf);
        EXPECT_TRUE(s.contains(QStringLiteral("2024-03-04"))) << t.tag << s.toStdString();
        EXPECT_TRUE(s.contains(u("비모상사"))) << t.tag;
        EXPECT_TRUE(s.contains(QString::fromUtf8(t.sum))) << t.tag << s.toStdString();
        if (t.tag == 7003) {
            // pdfimages prints two heading lines before its entries, so three line ends mean at
            // least one image in the print.
            EXPECT_GE(text(pdf, true).count(QLatin1Char('\n')), 3);
        }
        if (t.tag == 7005) {
            // The footer adds sales and purchases apart: 3 + 10 sold for
            // 42,000, 7 bought for 7,000; never 20 for 49,000 together.
            QMap<QString, QString> footer;
            // Collects the footer items by name from every page; if a name comes up again, the
            // later page's text stands.
            for (const report::PreparedPage& page : shown.pages)
                for (const report::PreparedItem& it : page.items)
                    if (it.name.startsWith(QLatin1String("MasterData1S")))
                        footer[it.name] = it.text.trimmed();
            EXPECT_EQ(footer.value(QStringLiteral("MasterData1SideSold")), u("매 출"));
            EXPECT_EQ(footer.value(QStringLiteral("MasterData1SideBought")), u("매 입"));
            EXPECT_EQ(footer.value(QStringLiteral("MasterData1S6")), QStringLiteral("13"));
            EXPECT_EQ(footer.value(QStringLiteral("MasterData1S6B")), QStringLiteral("7"));
            EXPECT_EQ(footer.value(QStringLiteral("MasterData1S8")), QStringLiteral("42,000"));
            EXPECT_EQ(footer.value(QStringLiteral("MasterData1S8B")), QStringLiteral("7,000"));
            EXPECT_FALSE(s.contains(QStringLiteral("49,000"))) << s.toStdString();
        }
    }
    // Checked before the empty period, whose single message is then compared with the whole
    // recorded list.
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
    preview::TMain_Print_Form::printFunction() = nullptr;

    // An empty period: "자료없음".
    w->RzPageControl1->setCurrentIndex(0);
    w->PanMae_DateEdit1->setDate(QDate(2030, 1, 1));
    w->PanMae_DateEdit2->setDate(QDate(2030, 1, 1));
    w->RzBitBtn89->click();
    // No handler is armed this time: with no rows in the period, the message is expected in place
    // of a preview.
    w->MenuItem1_1Click(7001);
    EXPECT_EQ(rec.messages, QStringList{u("[ 자료없음 ] 출력하고자 하는 자료가 없습니다..")});
}

}  // namespace
