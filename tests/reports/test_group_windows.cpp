// The region, slip-category, warehouse and quotation windows as a user has
// them: opened from their menu items docked and modal, the last group's
// slips, the slips following a row move, every print to PDF with the shipped
// templates, Excel and the profit labels.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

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
#include "core/ui/windowregistry.h"
#include "customers/hub/registerhub.h"
#include "reports/windows/grouptotalsforms.h"
#include "reports/windows/quotationtotalsform.h"
#include "reports/windows/registerreports.h"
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

// Ties a menu action to the window it must open and the title that window must carry. The tests
// run through the table in order, and the form name also picks out the windows that behave
// differently.
struct Member {
    const char* action;
    const char* form;
    const char* caption;
};
const Member kMembers[] = {
    {"N14", "Main_JibGae_GO_JIYEG_New_Form", "지료집계 지역별"},
    {"N8", "Main_JibGae_GuBun_New_Form", "자료집계 판매분류별"},
    {"N3", "Main_JibGae_ChangGo_New_Form", "자료집계 제품창고별"},
    {"N299", "Main_JibGae_GeunJuk_New_Form", "자료집계 견적영업별"},
};

// Each test gets a new fixture, so the fixed slip and line keys below can be used again without
// clashing. Session, registry and templates lie outside the fixture, which is why TearDown puts
// some of them back.
class GroupWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensureApp("group_windows");
        registerReportWindows();
        test::installShippedTemplates();
        test::MoneyRows rows(db);
        rows.customer(1, u("가나상사"));
        rows.customer(2, u("다라상회"));
        // Takes the amounts by value so that it can append the columns that every slip needs.
        // Slips 1 and 4 share one region, category and warehouse, slips 2 and 3 the other, so a
        // slip's key shows which group is being displayed.
        auto slip = [&](int key, int customer, int kind, const char* text, const QDate& d,
                        const char* region, const char* category, int store, test::Cols c) {
            c.push_back({"JAEPUM_SAEBU_CHANGGO_INT", store});
            c.push_back({"PANMAENAME", u("거래")});
            c.push_back({"TOP_GO_JIYEG_S", u(region)});
            c.push_back({"TOP_CHAMGO_GUBUN_S", u(category)});
            c.push_back({"TOP_DAMDANGNAME_S", u("김영업")});
            c.push_back({"TOP_GOGAEKNAME", customer == 1 ? u("가나상사") : u("다라상회")});
            rows.slip(key, customer, kind, u(text), d, c);
        };
        slip(1, 1, 5, "판 매", kDay.addDays(-1), "서울", "일반", 1,
             {{"TOP_PANMAE_PAY", 12000.0}, {"PANMAEPAY", 12000.0}, {"GITAPAY4", 3000.0}});
        slip(2, 2, 5, "판 매", kDay, "부산", "특판", 2,
             {{"TOP_PANMAE_PAY", 30000.0}, {"PANMAEPAY", 30000.0}});
        slip(3, 2, 6, "구 매", kDay, "부산", "특판", 2,
             {{"TOP_MAEIB_PAY", 7000.0}, {"PANMAEPAY", 7000.0}});
        // A line's key is its slip's key times ten plus its place, so 22 is the second line of
        // slip 2. The amounts add up to the slip's: 30000 and 0 make the 30000 of slip 2.
        rows.line(11, 1, 1, 3, 12000, {{"S_JAEPUM_NAME", u("사과")}, {"MAECHUL_GIBUN_SURANG", 3}});
        rows.line(21, 2, 1, 10, 30000, {{"S_JAEPUM_NAME", u("배")}, {"MAECHUL_GIBUN_SURANG", 10}});
        rows.line(22, 2, 2, 5, 0, {{"S_JAEPUM_NAME", u("덤")}, {"MAECHUL_GIBUN_SURANG", 5}});
        rows.line(31, 3, 1, 7, 7000, {{"S_JAEPUM_NAME", u("상자")}, {"MAEIB_GIBUN_SURANG", 7}});
        slip(4, 1, 9, "견적서", kDay, "서울", "일반", 1,
             {{"PANMAEPAY", 5500.0}, {"TOPGITAN1", 500.0}, {"TOPGITAN2", 5000.0}});
        rows.line(41, 4, 1, 5, 5000, {{"S_JAEPUM_NAME", u("견적 품목")}});
        // Every PDF is later searched for this name, so it has to be set before a report is
        // prepared.
        settings::setSysUser(QStringLiteral("USERSANGHO"), u("비모상사"));
    }
    // Runs after a failed assertion too, so the next test finds these window names free and an
    // administrator signed in, even after the profit test has taken that right away.
    void TearDown() override {
        for (const Member& m : kMembers) unregisterWindow(QString::fromLatin1(m.form));
        for (const char* f : {"Main_JibGae_Date_New_Form", "Main_JibGae_DamDang_New_Form"})
            unregisterWindow(QString::fromLatin1(f));
        session().administrator = true;
    }

    void signIn(TMain_Form& mf) { test::signInForTotals(mf, kDay); }
    // Hands the window to the caller, who destroys it by letting the pointer go. The form has to
    // be registered and be a TotalsWindow, because the result of the cast is used straight away.
    std::unique_ptr<TotalsWindow> open(const Member& m) {
        std::unique_ptr<TotalsWindow> w(dynamic_cast<TotalsWindow*>(openWindow(
            QString::fromLatin1(m.form), nullptr,
            {{QStringLiteral("workingDate"), kDay.toString(Qt::ISODate)}})));
        // Six days before 2024-03-10 gives 2024-03-04, the date each PDF must contain. The slips
        // of March 9 and 10 lie after it. The date is set before the button is clicked, so the
        // click works with the new start.
        w->PanMae_DateEdit1->setDate(kDay.addDays(-6));
        w->RzBitBtn89->click();
        return w;
    }

    test::TestDb db;
    test::MessageRecorder rec;
};

TEST_F(GroupWindows, OpenDockedAndModalFromTheirMenuItems) {
    customers::registerHubWindows();
    TMain_Form mf;
    signIn(mf);
    mf.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mf));
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.form);
        QAction* a = mf.actionNamed(QString::fromLatin1(m.action));
        ASSERT_TRUE(a && a->isEnabled());
        a->trigger();
        // A QPointer turns null when its object is destroyed, which is how the loop can tell that
        // the close button really got rid of the window and did not merely hide it.
        QPointer<TotalsWindow> w = dynamic_cast<TotalsWindow*>(mf.subScreen());
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), u(m.caption));
        EXPECT_EQ(Sub_Screen_Name, QString::fromLatin1(m.form));
        w->RzBitBtn65->click();
        // Work posted by the close gets its turn here, before the pointer is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.isNull());
    }
    // Over the docked customer window: modal, the category window centred on
    // the screen, the warehouse window on the main window.
    mf.buttonNamed(QStringLiteral("A_RzBitBtn23"))->click();
    ASSERT_EQ(Sub_Screen_Name, QStringLiteral("Main_GoGaek_Form"));
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.form);
        // The expectations sit inside the handler, so if no modal window appeared they would be
        // skipped without a sound. This flag turns that case into a failure.
        bool seen = false;
        // Has to be in place before the action is triggered, since the trigger does not return
        // while the modal window is open. The handler closes the window itself to let the test go
        // on.
        test::WhenModal modal([&](QWidget* w) {
            seen = true;
            EXPECT_EQ(w->objectName(), QString::fromLatin1(m.form));
            // Fits a 1024 x 768 screen.
            EXPECT_LE(w->layout()->totalMinimumSize().width(), 1024);
            EXPECT_LE(w->layout()->totalMinimumSize().height(), 768);
            // The region and quotation windows get a null rectangle, which is not valid, so their
            // position is left unchecked.
            const QRect area = QString::fromLatin1(m.form) == QLatin1String("Main_JibGae_ChangGo_New_Form")
                                   ? mf.frameGeometry()
                                   : (QString::fromLatin1(m.form) == QLatin1String("Main_JibGae_GuBun_New_Form")
                                          ? w->screen()->availableGeometry()
                                          : QRect());
            if (area.isValid()) {
                // Centres are whole pixels, so odd and even sizes can differ by one each way:
                // (960, 540) against (961, 541) gives 2 and still passes.
                EXPECT_LE((w->frameGeometry().center() - area.center()).manhattanLength(), 2);
            }
            w->close();
        });
        mf.actionNamed(QString::fromLatin1(m.action))->trigger();
        EXPECT_TRUE(seen);
        // A modal window must leave the name of the docked one as it was.
        EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_GoGaek_Form"));
    }
    mf.SubForm_Close_Button1Click();
}

TEST_F(GroupWindows, SlipsFollowTheRowsAndEveryPrintReadsBack) {
    QTemporaryDir out;
    QString pdf;
    // Replaces printing with a PDF export for all windows. It holds the path by reference, so each
    // action below only has to change the variable. Since it refers to locals of this test, it is
    // cleared before the test ends.
    preview::TMain_Print_Form::printFunction() = [&](const report::PreparedReport& r, bool,
                                                     QWidget*) { return report::exportPdf(r, pdf); };
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.form);
        auto w = open(m);
        // Null for the quotation window, which has its own class and its own two queries. From
        // here on the pointer also serves as the test for which sort of window this is.
        auto* group = dynamic_cast<GroupTotalsWindow*>(w.get());
        db::Dataset* rows = group ? group->groups
                                  : dynamic_cast<TMain_JibGae_GeunJuk_New_Form*>(w.get())->JibGae_Query1_1;
        db::Dataset* slips = group ? group->slips
                                   : dynamic_cast<TMain_JibGae_GeunJuk_New_Form*>(w.get())->JibGae_Query1_2;
        ASSERT_FALSE(rows->isEmpty());
        EXPECT_EQ(rows->recNo(), rows->rowCount() - 1);  // the last group, with its slips
        EXPECT_FALSE(slips->isEmpty());
        // With a single group, moving to the first row would change nothing, so there would be no
        // difference to look for.
        if (group && rows->rowCount() > 1) {
            // The warehouse's slips follow a row move at once, the others after the tick.
            const int before = slips->integer(QStringLiteral("PANMAE_TOP_COUNT"));
            rows->first();
            const bool atOnce =
                QString::fromLatin1(m.form) == QLatin1String("Main_JibGae_ChangGo_New_Form");
            // Read right after the move, with no events run in between: the warehouse window must
            // show another slip already, the other two must still show the old one.
            EXPECT_EQ(slips->integer(QStringLiteral("PANMAE_TOP_COUNT")) != before, atOnce);
            if (!atOnce) {
                ASSERT_TRUE(test::pumpUntil([&] { return !group->Timer1->isActive(); }));
            }
            EXPECT_NE(slips->integer(QStringLiteral("PANMAE_TOP_COUNT")), before);
        }
        // Every print, with the shipped templates; 7001 shows the slips with their lines.
        for (QAction* a : w->PopupMenu5->actions()) {
            if (a->isSeparator()) continue;
            const int tag = a->data().toInt();
            pdf = out.filePath(QStringLiteral("%1_%2.pdf").arg(QString::fromLatin1(m.form)).arg(tag));
            bool printed = false;
            // An assertion that fails in here leaves only the handler, not the test. The flag then
            // stays false and the check after the trigger stops the test.
            test::WhenModal print([&](QWidget* p) {
                auto* form = qobject_cast<preview::TMain_Print_Form*>(p);
                ASSERT_TRUE(form);
                EXPECT_TRUE(form->shownReport().unanswered.isEmpty())
                    << tag << form->shownReport().unanswered.join(',').toStdString();
                // Writes the file through the function installed above, so it must come before the
                // text is extracted.
                form->RzBitBtn1Click();
                printed = true;
                form->close();
            });
            a->trigger();
            ASSERT_TRUE(printed) << tag;
            QProcess text;
            // The dash makes pdftotext write to standard output, so no text file is needed.
            text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
            text.waitForFinished(30000);
            const QString s = QString::fromUtf8(text.readAllStandardOutput());
            EXPECT_TRUE(s.contains(QStringLiteral("2024-03-04"))) << tag << s.toStdString();
            EXPECT_TRUE(s.contains(u("비모상사"))) << tag;
            if (tag == 7001) {
                // Every slip of the current group with its lines.
                const QStringList items{{}, u("사과"), u("배"), u("상자"), u("견적 품목")};
                for (int r = 0; r < slips->rowCount(); ++r) {
                    const int key = slips->valueAt(r, slips->fieldIndex(QStringLiteral("PANMAE_TOP_COUNT"))).toInt();
                    EXPECT_TRUE(s.contains(items.value(key))) << key << s.toStdString();
                }
            }
        }
        w->RzPageControl1->setCurrentIndex(0);
        // Excel of the first tab reads back.
        QTemporaryDir xl;
        ui::setExcelFolder(xl.path());
        QStringList opened;
        // Catches the path of the workbook instead of opening it. It refers to a list that lives
        // for one round of the loop, so it is cleared before the round ends.
        mainFormServices().openFile = [&](const QString& p) {
            opened << p;
            return true;
        };
        w->RzBitBtn69->click();
        ASSERT_EQ(opened.size(), 1);
        QProcess dump;
        dump.start(QStringLiteral(VIMBO_XLSXDUMP), {opened.at(0)});
        dump.waitForFinished(30000);
        // The heading is required of the quotation window only; for the others the pointer is set
        // and the check passes.
        EXPECT_TRUE(QString::fromUtf8(dump.readAllStandardOutput()).contains(u("합계금액")) || group);
        mainFormServices().openFile = nullptr;
        ui::setExcelFolder(QString());
    }
    preview::TMain_Print_Form::printFunction() = nullptr;
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('|').toStdString();
}

TEST_F(GroupWindows, ProfitIsTheAdministratorsAndTheQuotationWindowHasNone) {
    // Taken away before any window is opened, so each is built for a user without the right.
    session().administrator = false;
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.form);
        std::unique_ptr<QWidget> w(openWindow(QString::fromLatin1(m.form), nullptr, {}));
        const bool quotation = QString::fromLatin1(m.form) == QLatin1String("Main_JibGae_GeunJuk_New_Form");
        for (const char* name : {"RzLabel30", "RzDBLabel11", "RzLabel17", "RzPanel1_Top_11",
                                 "RzLabel40", "RzPanel1_Top_11_a", "RzLabel47", "RzLabel67"}) {
            QWidget* l = w->findChild<QWidget*>(QString::fromLatin1(name));
            if (quotation) {
                // Here the widgets must not exist at all, whereas the other windows must have them
                // and keep them hidden.
                EXPECT_FALSE(l) << name;
            } else {
                ASSERT_TRUE(l) << name;
                // The window is never shown, so isVisible would be false for every child. isHidden
                // tells the widgets that were hidden on purpose from those merely waiting for
                // their window.
                EXPECT_TRUE(l->isHidden()) << name;
            }
        }
    }
}

}  // namespace
