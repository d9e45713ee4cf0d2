// The salesperson window as a user has it: opened from the main menu, the
// last salesperson's slips shown, row moves refreshing after the tick, the
// tabs and the sort list, the ledger and the carry-over prints with the
// shipped templates, Excel, the profit labels and a box the database refuses.
#include <gtest/gtest.h>

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/db/dataset.h"
#include "core/inifile.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/preview/printform.h"
#include "core/programfolder.h"
#include "core/preview/output.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/test_money_rows.h"
#include "core/ui/gridexcel.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/listcombo.h"
#include "core/ui/windowregistry.h"
#include "reports/windows/registerreports.h"
#include "reports/windows/salespersontotalsform.h"
#include "support/shippedtemplates.h"
#include "reports/totals_fixture.h"
#include "support/testdb.h"
#include "support/timing.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::reports;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

const QDate kDay(2024, 3, 10);
const QString kForm = QStringLiteral("Main_JibGae_DamDang_New_Form");

// Fixture with a small database of two customers, two salespersons and five slips. openWeek()
// gives a window already run for 4 to 10 March, which the tests then drive through its own
// buttons, tabs and boxes.
class SalespersonWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensureApp("salesperson_window");
        registerReportWindows();
        test::installShippedTemplates();
        test::MoneyRows rows(db);
        rows.customer(1, u("가나상사"), {{"DAMDANGNAME_S", u("김영업")}});
        rows.customer(2, u("다라상회"), {{"DAMDANGNAME_S", u("이영업")}});
        auto slip = [&](int key, int customer, int kind, const char* text, const QDate& d,
                        const char* person, const char* name, test::Cols c) {
            c.push_back({"JAEPUM_SAEBU_CHANGGO_INT", 1});
            c.push_back({"PANMAENAME", u("거래")});
            c.push_back({"TOP_DAMDANGNAME_S", u(person)});
            c.push_back({"TOP_GOGAEKNAME", u(name)});
            rows.slip(key, customer, kind, u(text), d, c);
        };
        // 김영업 has 12,000 sold and 5,000 collected in the week, 이영업 30,000 sold and 7,000 bought.
        // Slip 5, thirty days back, lies before the period and serves only as 김영업's opening 8,000.
        slip(1, 1, 5, "판 매", kDay.addDays(-1), "김영업", "가나상사",
             {{"TOP_PANMAE_PAY", 12000.0}, {"PANMAEPAY", 12000.0}, {"GITAPAY4", 3000.0}});
        slip(2, 1, 3, "수 금", kDay, "김영업", "가나상사", {{"IBGUM_PAY1", 5000.0}});
        slip(3, 2, 5, "판 매", kDay, "이영업", "다라상회",
             {{"TOP_PANMAE_PAY", 30000.0}, {"PANMAEPAY", 30000.0}});
        slip(4, 2, 6, "구 매", kDay, "이영업", "다라상회",
             {{"TOP_MAEIB_PAY", 7000.0}, {"PANMAEPAY", 7000.0}});
        slip(5, 1, 5, "판 매", kDay.addDays(-30), "김영업", "가나상사",
             {{"TOP_PANMAE_PAY", 8000.0}, {"PANMAEPAY", 8000.0}});
        rows.line(11, 1, 1, 3, 12000, {{"S_JAEPUM_NAME", u("사과")}, {"MAECHUL_GIBUN_SURANG", 3}});
        rows.line(31, 3, 1, 10, 30000, {{"S_JAEPUM_NAME", u("배")}, {"MAECHUL_GIBUN_SURANG", 10}});
        // A free item: its amount of 0 leaves the money alone, but its 5 pieces count in the lines
        // tab's quantity, 3 + 10 + 5 = 18.
        rows.line(32, 3, 2, 5, 0, {{"S_JAEPUM_NAME", u("덤")}, {"MAECHUL_GIBUN_SURANG", 5}});
        db.conn().execute(QStringLiteral("INSERT INTO JIKWON (JIKWON_COUNT, JIKWONNAME) VALUES (1, ?)"),
                          {u("김영업")});
        settings::setSysUser(QStringLiteral("USERSANGHO"), u("비모상사"));
    }
    void TearDown() override {
        // The probe a test installs holds a reference to its local counter. Clearing it here
        // covers a test that stops early on a failed ASSERT, where the call would otherwise reach
        // a dead variable.
        TotalsWindow::runProbe() = nullptr;
        unregisterWindow(kForm);
        unregisterWindow(QStringLiteral("Main_JibGae_Date_New_Form"));
        session().administrator = true;
    }

    // Opens the window through the registry, so SetUp must have registered it. The window has no
    // parent and the returned pointer owns it. Six days are taken off the working date for the
    // start, and the click on "확인" runs the query for the new period.
    std::unique_ptr<TMain_JibGae_DamDang_New_Form> openWeek() {
        std::unique_ptr<TMain_JibGae_DamDang_New_Form> w(
            dynamic_cast<TMain_JibGae_DamDang_New_Form*>(openWindow(
                kForm, nullptr, {{QStringLiteral("workingDate"), kDay.toString(Qt::ISODate)}})));
        w->PanMae_DateEdit1->setDate(kDay.addDays(-6));
        w->RzBitBtn89->click();
        return w;
    }
    // Needs pdftotext on the PATH; "-" sends the text to standard output. If the tool cannot
    // start, the result is empty and the callers' contains() checks fail.
    static QString text(const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    test::TestDb db;
    test::MessageRecorder rec;
};

TEST_F(SalespersonWindow, OpensFromItsMenuAndFollowsTheGroups) {
    TMain_Form mf;
    test::signInForTotals(mf, kDay);
    QAction* n1 = mf.actionNamed(QStringLiteral("N1"));
    ASSERT_TRUE(n1 && n1->isEnabled());
    n1->trigger();
    // A QPointer turns null if the form is deleted, so it does not dangle once the main window
    // closes its sub-screen.
    QPointer<TMain_JibGae_DamDang_New_Form> w =
        dynamic_cast<TMain_JibGae_DamDang_New_Form*>(mf.subScreen());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), u("지료집계 영업담당별"));
    EXPECT_LE(w->layout()->totalMinimumSize().width(), 1024);
    EXPECT_LE(w->layout()->totalMinimumSize().height(), 768);
    mf.SubForm_Close_Button1Click();

    auto win = openWeek();
    ASSERT_EQ(win->groups->rowCount(), 2);
    // The last group is current with its slips and the first slip's lines.
    EXPECT_EQ(win->groups->value(QStringLiteral("TOP_DAMDANGNAME_S")).toString(), u("이영업"));
    // 이영업's sale and purchase; the two lines below belong to the sale, the first of them.
    EXPECT_EQ(win->slips->rowCount(), 2);
    EXPECT_EQ(win->lines->rowCount(), 2);
    EXPECT_EQ(win->bound[QStringLiteral("RzDBLabel2")]->text(), u("30,000"));
    // A row move refreshes after the tick, the bound figures at once.
    win->groups->first();
    EXPECT_EQ(win->bound[QStringLiteral("RzDBLabel2")]->text(), u("12,000"));
    // The old group's slips are still there because Timer1 has not fired yet. Both groups have two
    // slips, so the customer name, not the row count, tells when the refresh came.
    EXPECT_EQ(win->slips->value(QStringLiteral("TOP_GOGAEKNAME")).toString(), u("다라상회"));
    ASSERT_TRUE(test::pumpUntil([&] { return !win->Timer1->isActive(); }));
    EXPECT_EQ(win->slips->rowCount(), 2);
    EXPECT_EQ(win->slips->value(QStringLiteral("TOP_GOGAEKNAME")).toString(), u("가나상사"));
    EXPECT_EQ(win->lines->value(QStringLiteral("S_JAEPUM_NAME")).toString(), u("사과"));

    // Tab 2 and its sort list; tab 3's footer; tab 4's carry-over. A tab or
    // sort change runs once; the box runs nothing until "확인".
    int runs = 0;
    TotalsWindow::runProbe() = [&runs] { ++runs; };
    win->RzPageControl1->setCurrentIndex(2);
    EXPECT_EQ(runs, 1);
    win->Go_JikWon_RzComboBox1->setEditText(u("김영업"));
    EXPECT_EQ(runs, 1);
    // Emptied again before the sort change, since that change runs the query and a name left in
    // the box could narrow the list.
    win->Go_JikWon_RzComboBox1->setEditText(QString());
    EXPECT_EQ(win->JibGae_Query1_3->rowCount(), 2);
    // 12,000 + 30,000; the 8,000 of slip 5 lie before the period.
    EXPECT_EQ(win->customerTotals[QStringLiteral("RzLabel55")]->text(), u(" 42,000 "));
    win->G_RzComboBox1->setCurrentIndex(3);
    EXPECT_EQ(runs, 2);
    TotalsWindow::runProbe() = nullptr;
    EXPECT_EQ(win->JibGae_Query1_3->value(QStringLiteral("GOGAEKNAME")).toString(), u("가나상사"));
    win->RzPageControl1->setCurrentIndex(3);
    EXPECT_EQ(win->footer[QStringLiteral("RzLabel45")]->text(), u("3 건"));
    EXPECT_EQ(win->footer[QStringLiteral("RzLabel49")]->text(), u(" 18 "));
    win->RzPageControl1->setCurrentIndex(4);
    EXPECT_EQ(win->Gib_kbmMemTable11->rowCount(), 2);
    EXPECT_EQ(win->carryTotals[QStringLiteral("RzLabel100")]->text(), u(" 8,000 "));

    // A box the database cannot take is refused with a message; the window stays.
    win->RzPageControl1->setCurrentIndex(0);
    win->Go_JikWon_RzComboBox1->setEditText(QStringLiteral("김영업😀"));
    rec.messages.clear();
    // The refused run must leave the two groups loaded earlier in place, which the row count after
    // it confirms.
    win->RzBitBtn89->click();
    EXPECT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(win->groups->rowCount(), 2);
    win->Go_JikWon_RzComboBox1->setEditText(u("김영업"));
    win->RzBitBtn89->click();
    EXPECT_EQ(win->groups->rowCount(), 1);
    EXPECT_EQ(win->Go_JikWon_RzComboBox1->lineEdit()->maxLength(), 28);
}

TEST_F(SalespersonWindow, LedgerAndCarryOverPrintsExcelAndProfit) {
    auto w = openWeek();
    w->groups->first();  // 김영업: 8,000 before the period
    ASSERT_TRUE(test::pumpUntil([&] { return !w->Timer1->isActive(); }));
    QTemporaryDir out;
    QString pdf;
    // Sends each print to a PDF file instead of a printer. pdf is captured by reference, so the
    // loop below chooses the target by assigning it before each print.
    preview::TMain_Print_Form::printFunction() = [&](const report::PreparedReport& r, bool,
                                                     QWidget*) { return report::exportPdf(r, pdf); };
    int printed = 0;
    // Runs while the print window is open: it checks that the template asked for nothing the
    // report could not answer, prints, then closes the window so that the menu call can return. A
    // failed ASSERT leaves only this lambda, which is why the loop checks printed as well.
    auto caught = [&](QWidget* m) {
        auto* p = qobject_cast<preview::TMain_Print_Form*>(m);
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->shownReport().unanswered.isEmpty())
            << p->shownReport().unanswered.join(',').toStdString();
        p->RzBitBtn1Click();
        ++printed;
        p->close();
    };
    const struct {
        int tag;
        const char* holds;
    } tags[] = {{7001, "이월"}, {7002, "이영업"}, {7003, "42,000"}, {7005, "다라상회"},
                {7006, "사과"}, {7010, "8,000"}};
    for (const auto& t : tags) {
        // Starts the carry-over print from the first tab, so that the check for tab 4 afterwards
        // shows the print itself moved there.
        if (t.tag == 7010) {
            w->RzPageControl1->setCurrentIndex(0);
        }
        pdf = out.filePath(QStringLiteral("%1.pdf").arg(t.tag));
        const int before = printed;
        // Has to exist before the menu call, which does not return until the modal print window is
        // closed.
        test::WhenModal print(caught);
        w->MenuItem1_1Click(t.tag);
        ASSERT_EQ(printed, before + 1) << t.tag;
        const QString s = text(pdf);
        EXPECT_TRUE(s.contains(u(t.holds))) << t.tag << s.toStdString();
        EXPECT_TRUE(s.contains(QStringLiteral("2024-03-04"))) << t.tag;
        if (t.tag == 7001) {
            EXPECT_TRUE(s.contains(u("가나상사"))) << s.toStdString();
            EXPECT_EQ(w->ILIL_Table1->rowCount(), 1 + 1 + 1);  // 이월, the sale's line, the collection
        }
        if (t.tag == 7010) {
            EXPECT_EQ(w->RzPageControl1->currentIndex(), 4);
        }
    }
    preview::TMain_Print_Form::printFunction() = nullptr;
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();

    // Excel: the carry-over grid reads back; an empty tab says so.
    QTemporaryDir xl;
    ui::setExcelFolder(xl.path());
    QStringList opened;
    mainFormServices().openFile = [&](const QString& p) {
        opened << p;
        return true;
    };
    // The last print left the carry-over tab current, so that is the grid exported here.
    w->RzBitBtn69->click();
    ASSERT_EQ(opened.size(), 1);
    QProcess dump;
    dump.start(QStringLiteral(VIMBO_XLSXDUMP), {opened.at(0)});
    dump.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(dump.readAllStandardOutput()).contains(u("기간까지미수")));
    w->RzPageControl1->setCurrentIndex(2);
    // No slip falls on this day, so the customers tab has no rows to export.
    w->PanMae_DateEdit1->setDate(QDate(2030, 1, 1));
    w->PanMae_DateEdit2->setDate(QDate(2030, 1, 1));
    w->RzBitBtn89->click();
    // Cleared after the run, so the comparison below sees only what the Excel button reports.
    rec.messages.clear();
    w->RzBitBtn69->click();
    EXPECT_EQ(rec.messages, QStringList{u("[ 자료없음 ] 자료가 없습니다...")});
    mainFormServices().openFile = nullptr;
    ui::setExcelFolder(QString());

    // A non-administrator sees none of the eight profit labels.
    session().administrator = false;
    TMain_JibGae_DamDang_New_Form plain;
    for (const char* name : {"RzLabel30", "RzDBLabel11", "RzLabel17", "RzPanel1_Top_11",
                             "RzLabel40", "RzPanel1_Top_11_a", "RzLabel47", "RzLabel67"}) {
        QWidget* l = plain.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(l) << name;
        // isHidden() is used because this form is never shown: isVisible() would be false for
        // every child, while isHidden() is true only for one hidden explicitly.
        EXPECT_TRUE(l->isHidden()) << name;
    }
}

}  // namespace
