// The main window at work: rights on menu items and their keys, sub-screens,
// the working-date timer, the start screen, the reminder list.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>

#include "core/inifile.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/mainform/messageform.h"
#include "core/mainform/waitforms.h"
#include "core/money/balance.h"
#include "core/money/duewriter.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/registerhub.h"
#include "customers/windows/registercustomers.h"
#include "support/testdb.h"
#include "support/widgetdrive.h"

using namespace vimbo;

namespace {

// The name passed on is this test program's own. Each test calls this before it builds a window,
// since Qt widgets need a running application object.
void ensureApp() { test::ensureApp("test_mainwindow"); }

// Tests that open the customer or slip window call this before building the main window; the
// others do without it.
void registerHub() {
    customers::registerCustomerWindows();
    customers::registerHubWindows();
}

// The date comes from the database and not from the PC's clock, in the text form the working date
// is kept in. RDB$DATABASE has exactly one row, so the query yields one value.
QString serverDate(db::Connection& c) {
    return c.scalar(QStringLiteral("SELECT CAST('NOW' AS DATE) FROM RDB$DATABASE"))
        .toDateTime()
        .date()
        .toString(QStringLiteral("yyyy-MM-dd"));
}

// Writes into the INI file of the current program folder. The file name is appended directly, so
// the folder path has to end with its separator.
void writeStartScreen(const QString& value) {
    IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
        .writeString(configkeys::kSection, QStringLiteral("프로그램시작화면"), value);
}

// What the login leaves: a user with the rights given (all but those listed
// as missing), then the start timer with no start screen.
void signIn(TMain_Form& mf, db::Connection& c, QList<int> missing = {},
            const QString& startScreen = QStringLiteral("2")) {
    mf.setWorkingDate(serverDate(c));
    mf.setUserName(QStringLiteral("직원"));
    mf.setAdministrator(false);
    // Rights are texts numbered 1 to 9. With missing = {1}, right 1 becomes "No" and rights 2 to 9
    // become "Yes".
    for (int n = 1; n <= 9; ++n)
        mf.setRight(n, missing.contains(n) ? QStringLiteral("No") : QStringLiteral("Yes"));
    mf.finishSignIn();
    writeStartScreen(startScreen);  // before the window reads its INI file
    // The handler is called directly, so the start screen is settled when signIn returns and no
    // test waits for the timer. The default "2" opens nothing.
    mf.Form_StartForm_Timer1Timer();
}

// A menu key: the action the key is bound to in the main window (the key works
// there while its group is hidden), or the window's own shortcut for a hidden item.
void pressKey(QWidget& w, int key) {
    const QKeySequence seq(key);
    // Only an enabled holder of the key counts, and the first match ends the search, so one press
    // runs one action.
    for (QAction* a : w.actions())
        if (a->shortcut() == seq && a->isEnabled()) {
            a->trigger();
            return;
        }
    // Reached when no enabled action has the key. The signal is emitted by hand, so the window
    // needs no keyboard focus.
    for (QShortcut* s : w.findChildren<QShortcut*>())
        if (s->key() == seq && s->isEnabled()) {
            emit s->activated();
            return;
        }
    // A key nobody holds fails the test but does not stop it. "The key does nothing" therefore
    // means a live key whose handler opens nothing, not a missing key.
    ADD_FAILURE() << "no key " << seq.toString().toStdString();
}

// Processing events lets the showing and the activation take effect before the test goes on to
// check visibility or send events.
void showActive(QWidget& w) {
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    QCoreApplication::processEvents();
}

// Counts the sub-screen panels docked in the main panel. Only direct children are taken, so a
// panel of the same name deeper inside a docked window does not count.
int embeddedPanels(TMain_Form& mf) {
    return int(
        mf.findChild<QWidget*>(QStringLiteral("Main_Panel1"))
            ->findChildren<QWidget*>(QStringLiteral("SUB_RzPanel1"), Qt::FindDirectChildrenOnly)
            .size());
}

}  // namespace

TEST(MainWindow, UserWithoutCustomersRightSeesNoCustomerItemsAndTheirKeysDoNothing) {
    ensureApp();
    registerHub();
    test::TestDb t;
    test::MessageRecorder messages;
    TMain_Form mf;
    // Right 1 is the one withheld here; the next test signs in with all nine and expects the
    // opposite results.
    signIn(mf, t.conn(), {1});
    showActive(mf);

    EXPECT_FALSE(mf.findChild<QMenu*>(QStringLiteral("N11"))->menuAction()->isVisible());
    EXPECT_FALSE(mf.buttonNamed(QStringLiteral("A_RzBitBtn23"))->isEnabled());
    // The shortcuts stay bound although the menu is hidden, so what stops the windows from opening
    // has to lie behind the keys.
    EXPECT_EQ(mf.actionNamed(QStringLiteral("N30"))->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(mf.actionNamed(QStringLiteral("N4"))->shortcut(), QKeySequence(Qt::Key_F3));
    pressKey(mf, Qt::Key_F2);
    pressKey(mf, Qt::Key_F3);
    mf.actionNamed(QStringLiteral("N18"))->trigger();
    // Both signs are checked: the global name of the open sub-screen and the docked widget itself.
    EXPECT_TRUE(Sub_Screen_Name.isEmpty());
    EXPECT_EQ(mf.subScreen(), nullptr);

    // The toolbar's slip button is tied to no right.
    EXPECT_TRUE(mf.buttonNamed(QStringLiteral("RzBitBtn19"))->isEnabled());
    mf.buttonNamed(QStringLiteral("RzBitBtn19"))->click();
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_JunPu_Form"));
    EXPECT_NE(mf.subScreen(), nullptr);
    // Sub_Screen_Name is a global that outlives this main window. Closing the sub-screen empties
    // it, so the next test does not start with a window seemingly open.
    mf.SubForm_Close_Button1Click();
}

TEST(MainWindow, CustomersRightLetsTheSameKeysOpenTheHub) {
    ensureApp();
    registerHub();
    test::TestDb t;
    test::MessageRecorder messages;
    TMain_Form mf;
    signIn(mf, t.conn());
    showActive(mf);
    EXPECT_TRUE(mf.findChild<QMenu*>(QStringLiteral("N11"))->menuAction()->isVisible());
    pressKey(mf, Qt::Key_F3);
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_JunPu_Form"));
    // F12 closes it although its item is never shown.
    pressKey(mf, Qt::Key_F12);
    EXPECT_TRUE(Sub_Screen_Name.isEmpty());
    // An empty name alone would not prove the closing; the docked panel has to be gone from the
    // main panel too.
    EXPECT_EQ(embeddedPanels(mf), 0);
}

TEST(MainWindow, OpeningTheHubTwiceKeepsOneSubScreen) {
    ensureApp();
    registerHub();
    test::TestDb t;
    test::MessageRecorder messages;
    TMain_Form mf;
    signIn(mf, t.conn());
    // The main window has to be on screen, because the picture's isVisible() further down is false
    // while its parent is hidden.
    mf.show();
    mf.buttonNamed(QStringLiteral("A_RzBitBtn23"))->click();
    // A QPointer turns null when its widget is destroyed, so the later check tells a deleted first
    // window from one merely hidden or left behind.
    QPointer<QWidget> first = mf.subScreen();
    mf.buttonNamed(QStringLiteral("A_RzBitBtn23"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_GoGaek_Form"));
    EXPECT_EQ(embeddedPanels(mf), 1);
    EXPECT_TRUE(first.isNull());
    // Changing to a different window has to replace the docked one just as reopening the same one
    // does: still one panel, under the new name.
    mf.buttonNamed(QStringLiteral("RzBitBtn19"))->click();
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_JunPu_Form"));
    EXPECT_EQ(embeddedPanels(mf), 1);
    // The background picture gives way to a docked window and comes back when it closes.
    EXPECT_FALSE(mf.labelNamed(QStringLiteral("Main_Image1"))->isVisible());
    mf.SubForm_Close_Button1Click();
    EXPECT_TRUE(mf.labelNamed(QStringLiteral("Main_Image1"))->isVisible());
}

TEST(MainWindow, CloseAllKeepsTheTagOneDatasetsOpen) {
    ensureApp();
    test::TestDb t;
    test::MessageRecorder messages;
    TMain_Form mf;
    signIn(mf, t.conn());
    const QStringList kept = {QStringLiteral("SYSUSER_Query1"), QStringLiteral("CONFIG1_Query1"),
                              QStringLiteral("ID_Pass_Query1"), QStringLiteral("ID_Pass_Query2")};
    // Each dataset has to be open beforehand, otherwise finding it closed afterwards would say
    // nothing about the closing.
    for (const QString& n : kept)
        if (!t.dm().dataset(n)->isOpen()) t.dm().dataset(n)->open();
    // The counterexample: an ordinary dataset opened the same way, which the closing has to shut.
    db::Dataset* go = t.dm().dataset(QStringLiteral("Go_Query1"));
    go->open();
    // No window is docked in this test. The name is set by hand so that the closing finds a
    // sub-screen marked as open.
    Sub_Screen_Name = QStringLiteral("Main_GoGaek_Form");

    mf.SubForm_Close_Button1Click();
    for (const QString& n : kept) EXPECT_TRUE(t.dm().dataset(n)->isOpen()) << n.toStdString();
    // The test does not open this one itself, so it has to be open from the set-up or the sign-in
    // and survive the closing.
    EXPECT_TRUE(t.dm().dataset(QStringLiteral("CON_2_Q"))->isOpen());
    EXPECT_FALSE(go->isOpen());
    EXPECT_TRUE(Sub_Screen_Name.isEmpty());
}

TEST(MainWindow, TimerTickPutsTheServerDateInThePane) {
    ensureApp();
    test::TestDb t;
    test::MessageRecorder messages;
    TMain_Form mf;
    signIn(mf, t.conn());
    // A date that cannot be today's, so the checks below pass only if the tick really replaced it.
    mf.setWorkingDate(QStringLiteral("1999-12-31"));
    EXPECT_EQ(mf.S_Timer->interval(), 10000);
    mf.S_TimerTimer();
    // One tick updates two places, the window's pane and the session's working date, and they have
    // to agree.
    EXPECT_EQ(mf.workingDate(), serverDate(t.conn()));
    EXPECT_EQ(session().workingDate, serverDate(t.conn()));
    EXPECT_TRUE(mf.S_Timer->isActive());
    // Stopped first, so that the timer running afterwards can only come from the click.
    mf.S_Timer->stop();
    mf.bt_TimeClick();
    EXPECT_TRUE(mf.S_Timer->isActive());
    EXPECT_TRUE(messages.messages.isEmpty());
}

TEST(MainWindow, TimerErrorShowsOnceAndTheTimerRunsOn) {
    ensureApp();
    test::TestDb t;
    test::MessageRecorder messages;
    TMain_Form mf;
    signIn(mf, t.conn());
    // The refresh reads SYSUSER; without it every tick fails.
    t.dm().Close_Shared_Datasets();
    for (const QString& n : t.dm().datasetNames()) t.dm().dataset(n)->close();
    try {
        t.conn().executeDdl(QStringLiteral("DROP TABLE SYSUSER"));
    } catch (const db::DbError& e) {
        FAIL() << e.message().toStdString();
    }
    // Three failing ticks in a row may give one message in total, and the timer has to be running
    // after each of them.
    for (int i = 0; i < 3; ++i) {
        mf.S_TimerTimer();
        EXPECT_TRUE(mf.S_Timer->isActive());
    }
    EXPECT_EQ(messages.messages.size(), 1);
}

TEST(MainWindow, StartScreenByStoredPosition) {
    // Positions 0 and 3 lead to the same button, and 2 means no start screen. Numbers outside the
    // list, text and an empty value also give no button, while a leading blank is accepted: " 4"
    // works as 4.
    const struct {
        const char* stored;
        const char* button;
    } cases[] = {{"0", "RzBitBtn19"},
                 {"1", "A_RzBitBtn23"},
                 {"2", ""},
                 {"3", "RzBitBtn19"},
                 {"4", "RzBitBtn7"},
                 {"5", "RzBitBtn6"},
                 {"6", "RzBitBtn8"},
                 {"7", ""},
                 {"-1", ""},
                 {"x", ""},
                 {"", ""},
                 {" 4", "RzBitBtn7"}};
    for (const auto& c : cases)
        EXPECT_EQ(TMain_Form::startScreenButton(QString::fromLatin1(c.stored)),
                  QString::fromLatin1(c.button))
            << c.stored;
}

TEST(MainWindow, StartTimerOpensTheChosenScreen) {
    ensureApp();
    registerHub();
    test::TestDb t;
    test::MessageRecorder messages;
    // The two rows with right 1 missing show the difference: position 0 still opens the slip
    // window, whose button is tied to no right, while position 1 opens nothing.
    const struct {
        const char* stored;
        const char* screen;
        QList<int> missing;
    } cases[] = {{"1", "Main_GoGaek_Form", {}},
                 {"3", "Main_JunPu_Form", {}},
                 {"0", "Main_JunPu_Form", {1}},
                 {"1", "", {1}},
                 {"2", "", {}},
                 {"abc", "", {}}};
    for (const auto& c : cases) {
        // A new main window for each case, so that the start screen value just written is the one
        // it reads.
        TMain_Form mf;
        signIn(mf, t.conn(), c.missing, QString::fromLatin1(c.stored));
        EXPECT_EQ(Sub_Screen_Name, QString::fromLatin1(c.screen)) << c.stored;
        // Also runs after the cases that opened nothing, so closing without a sub-screen has to be
        // harmless. It clears the global name for the next round.
        mf.SubForm_Close_Button1Click();
    }
}

TEST(MainWindow, OpenersWaitForTheStartTimer) {
    ensureApp();
    registerHub();
    test::TestDb t;
    test::MessageRecorder messages;
    TMain_Form mf;
    signIn(mf, t.conn());
    // signIn has already run the start timer, so the waiting state is put back by hand through the
    // button's wait cursor. The opener then has to return without opening anything.
    mf.buttonNamed(QStringLiteral("RzBitBtn19"))->setCursor(Qt::WaitCursor);
    mf.RzBitBtn19Click();
    EXPECT_TRUE(Sub_Screen_Name.isEmpty());
}

TEST(MainWindow, ItemsWithoutTheirWindowAreDisabledWithATooltip) {
    ensureApp();
    test::TestDb t;
    TMain_Form mf;
    signIn(mf, t.conn());
    mf.refreshAvailability();
    for (const char* name : {"N21", "N61", "N62", "MenuItem3"}) {
        QAction* a = mf.actionNamed(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        // The registry is shared by the whole process, so another test may already have registered
        // this window. The items are then rightly enabled and the check is skipped.
        if (windowRegistered(QStringLiteral("Main_JaePum_Form"))) continue;
        EXPECT_FALSE(a->isEnabled()) << name;
        EXPECT_EQ(a->toolTip(), TMain_Form::kNotAvailable) << name;
    }
    EXPECT_TRUE(mf.actionNamed(QStringLiteral("MenuItem14"))->isEnabled());
    EXPECT_TRUE(mf.actionNamed(QStringLiteral("N36"))->isEnabled());  // needs no window
    // A window registered later switches its item on.
    registerWindow(QStringLiteral("TJaePum_BuLu_Form"),
                   [](QWidget*, const QVariantMap&) -> QWidget* { return nullptr; });
    // Emitted by hand in place of opening the menu. It makes the menu look again at which windows
    // are registered.
    mf.findChild<QMenu*>(QStringLiteral("N13"))->aboutToShow();
    EXPECT_TRUE(mf.actionNamed(QStringLiteral("N56"))->isEnabled());
}

TEST(MainWindow, ReminderDatedTodayIsListed) {
    ensureApp();
    test::TestDb t;
    test::MessageRecorder messages;
    TMain_Form mf;
    signIn(mf, t.conn());
    // Taken from the working date and not the PC's clock, so the rows are dated relative to the
    // day the main window works with.
    const QDate today = QDate::fromString(mf.workingDate(), QStringLiteral("yyyy-MM-dd"));
    auto reminder = [&](int key, const QDate& d, const char* flag) {
        t.conn().execute(
            QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, PANMAEDATE, GOGAEKCOUNT, "
                           "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAENAME, TOP_GOGAEKNAME, "
                           "TOP_MAESAEGE_CHECK, SUB_MEMO) VALUES (?, ?, 1, 7, ?, ?, ?, ?, ?)"),
            {key, QDateTime(d, QTime()), QStringLiteral("메 모"), QStringLiteral("전화하기"),
             QStringLiteral("가나상사"), QString::fromLatin1(flag), QStringLiteral("오후 세시")});
    };
    // Only key 1 meets both conditions. Key 2 is dated yesterday, key 3 is of today but has its
    // flag off, and key 4 is three days ahead.
    reminder(1, today, "True");
    reminder(2, today.addDays(-1), "True");
    reminder(3, today, "False");
    reminder(4, today.addDays(3), "True");

    TMessage_Form f;
    ASSERT_EQ(f.rowCount(), 1);
    const QAbstractItemModel* m = f.TOP_dbgd->model();
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("거래처명"));
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("가나상사"));
    EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("전화하기"));
    // The second and third choices have to keep the list at the same single row, with no message.
    f.items[1]->click();
    EXPECT_EQ(f.rowCount(), 1);
    f.items[2]->click();
    EXPECT_EQ(f.rowCount(), 1);
    EXPECT_TRUE(messages.messages.isEmpty());
    // With the table emptied, choosing again has to read the database afresh: no row is left and
    // the first message appears.
    t.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
    f.items[0]->click();
    EXPECT_EQ(f.rowCount(), 0);
    EXPECT_EQ(messages.messages.size(), 1);

    // Opened with nothing to list: the window comes first, then the message
    // over it, not a message and then an empty window.
    messages.messages.clear();
    TMessage_Form empty;
    EXPECT_TRUE(messages.messages.isEmpty()) << "said before the window opened";
    empty.show();
    // The message arrives through the event loop after the window is shown. Up to five rounds are
    // allowed, ending at the first message.
    for (int i = 0; i < 5 && messages.messages.isEmpty(); ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(empty.isVisible());
    EXPECT_EQ(messages.messages,
              QStringList{QStringLiteral("[ 자료없음 ] 해당 메세지 자료가 없습니다..")});
}

TEST(MainWindow, WaitWindowsShowTheirTexts) {
    ensureApp();
    TMain_Temp_Bar_2_Form meter;
    meter.start(3);
    EXPECT_EQ(meter.windowTitle(), QStringLiteral("처리중..."));
    EXPECT_TRUE(meter.isVisible());
    meter.step();
    meter.step();
    // Two steps after start(3) have to read 3, not 2, so the meter is full before a third step.
    EXPECT_EQ(meter.RzMeter1->value(), 3);
    TMain_Temp_Bar_Form bar;
    EXPECT_EQ(bar.Label6->text(), QStringLiteral("자료를 불러오고있으니 잠시만 기다려주십시요."));
    TMain_Temp_Form plain;
    EXPECT_EQ(plain.windowTitle(), QStringLiteral("잠시만..."));
}

TEST(MainWindow, JumpToSlipPutsTheKeyIntoTheSlipSearch) {
    ensureApp();
    registerHub();
    test::TestDb t;
    test::MessageRecorder messages;
    TMain_Form mf;
    signIn(mf, t.conn());
    // The wanted slip number travels through this global; the timer's handler opens the slip
    // window and puts the number into its search field.
    Find_Slip_No = QStringLiteral("4711");
    EXPECT_EQ(mf.JP_Time->interval(), 1000);
    EXPECT_TRUE(mf.JP_Time->isSingleShot());
    // Called directly to spare the one-second wait that the two checks above have confirmed.
    mf.JP_TimeTimer();
    EXPECT_EQ(Sub_Screen_Name, QStringLiteral("Main_JunPu_Form"));
    ASSERT_NE(mf.subScreen(), nullptr);
    auto* edit = mf.findChild<QLineEdit*>(QStringLiteral("RzEdit2"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("4711"));
    mf.SubForm_Close_Button1Click();
}

// The outside program and the maker's pages: each that does not start is told,
// in Korean, naming what was tried.
TEST(MainWindow, OutsideProgramsAndPagesThatDoNotStartAreTold) {
    ensureApp();
    test::TestDb t;
    test::MessageRecorder messages;
    TMain_Form mf;
    signIn(mf, t.conn());
    QStringList started, opened;
    // The replaced services only note what they were asked to open and report failure, so no
    // outside program or browser starts.
    mainFormServices().openFile = [&](const QString& p) {
        started << p;
        return false;  // not there
    };
    mainFormServices().openUrl = [&](const QString& u) {
        opened << u;
        return false;  // no browser
    };
    struct Case {
        const char* control;
        const char* said;
        QString tried;
    } cases[] = {
        {"AS21", "원격접속 프로그램", TMain_Form::remoteSupportProgram(mf.programFolder())},
        {"N65", "홈페이지", QStringLiteral("https://vimbo.example.com/")},
        {"RzBitBtn4", "홈페이지", QStringLiteral("https://vimbo.example.com/")},
        {"AS11", "홈페이지", QStringLiteral("https://vimbo.example.com/remote/")},
        {"RzBitBtn5", "홈페이지", QStringLiteral("https://vimbo.example.com/remote/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        messages.messages.clear();
        // A control is either a menu action or a button. Actions are looked up first, and a name
        // found in neither stops the test.
        if (QAction* a = mf.actionNamed(QString::fromLatin1(c.control))) {
            EXPECT_TRUE(a->isEnabled());
            a->trigger();
        } else {
            QPushButton* b = mf.buttonNamed(QString::fromLatin1(c.control));
            ASSERT_TRUE(b);
            b->click();
        }
        ASSERT_EQ(messages.messages.size(), 1);
        EXPECT_TRUE(messages.messages[0].startsWith(QStringLiteral("[ 실행 실패 ]")));
        EXPECT_TRUE(messages.messages[0].contains(QString::fromUtf8(c.said)));
        EXPECT_TRUE(messages.messages[0].contains(c.tried)) << messages.messages[0].toStdString();
        // The message must not show a Windows drive path.
        EXPECT_FALSE(messages.messages[0].contains(QStringLiteral("C:\\")));
    }
    // The services are global and hold references to this test's local lists, so they have to be
    // cleared before those lists go away.
    mainFormServices().openFile = nullptr;
    mainFormServices().openUrl = nullptr;
    // value(0) gives an empty text when nothing was started, so the check fails instead of reading
    // past the end of the list.
    EXPECT_TRUE(started.value(0).endsWith(QStringLiteral("HelpU_원격접속.exe")));
    // Of the five controls one starts a program and four open a page.
    EXPECT_EQ(opened.size(), 4);
}

// A greyed toolbar button the pointer passes over keeps its disabled caption
// colour; a hovered live one goes back when a modal window blocks it.
TEST(MainWindow, HoverLeavesDisabledButtonsGreyAndEndsUnderAModalWindow) {
    ensureApp();
    test::TestDb t;
    TMain_Form mf;
    signIn(mf, t.conn());
    showActive(mf);
    // The event is sent straight to the widget, so the real pointer's position plays no part.
    auto hover = [](QWidget* w, QEvent::Type type) {
        QEvent e(type);
        QApplication::sendEvent(w, &e);
    };
    for (const char* name : {"RzBitBtn31", "RzBitBtn20"}) {
        SCOPED_TRACE(name);
        QPushButton* b = mf.buttonNamed(QString::fromLatin1(name));
        ASSERT_TRUE(b);
        b->setEnabled(false);  // as while its windows are not there
        // Read before the hover, as the colour to compare with afterwards.
        const QColor greyed = b->palette().color(QPalette::Disabled, QPalette::ButtonText);
        EXPECT_NE(greyed, QColor(Qt::black));
        hover(b, QEvent::Enter);
        // The hover may colour the active group even on a disabled button. Qt paints a disabled
        // widget from the Disabled group, so that group must keep its grey for the caption to stay
        // grey.
        EXPECT_EQ(b->palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::blue));
        EXPECT_EQ(b->palette().color(QPalette::Disabled, QPalette::ButtonText), greyed);
        hover(b, QEvent::Leave);
        EXPECT_EQ(b->palette().color(QPalette::Disabled, QPalette::ButtonText), greyed);
        b->setEnabled(true);
    }
    QPushButton* live = mf.buttonNamed(QStringLiteral("RzBitBtn6"));
    hover(live, QEvent::Enter);
    EXPECT_EQ(live->palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::blue));
    {
        QDialog modal(&mf);
        modal.setWindowModality(Qt::ApplicationModal);
        modal.show();
        QCoreApplication::processEvents();
        EXPECT_NE(live->palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::blue));
    }
}

// The information box: the program, the version, where to get help; F12 closes it.
TEST(MainWindow, InformationBoxShowsTheVersionAndTheSupport) {
    ensureApp();
    test::TestDb t;
    // Registers the core windows, after which the information item has a window to open and
    // becomes enabled.
    registerCoreWindows();
    TMain_Form mf;
    signIn(mf, t.conn());
    mf.refreshAvailability();
    QAction* n64 = mf.actionNamed(QStringLiteral("N64"));
    ASSERT_TRUE(n64);
    EXPECT_TRUE(n64->isEnabled());
    QStringList seen;
    // Scheduled before the trigger, because the trigger does not return while the modal box is
    // open. The timer fires inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        // A label that is missing is left out of the list, so the size check of 4 proves that all
        // were found and the positions below match this order.
        for (const char* name : {"RzLabel1", "L_Ver", "RzLabel3", "RzLabel4"})
            if (auto* l = box->findChild<QLabel*>(QString::fromLatin1(name))) seen << l->text();
        QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QApplication::sendEvent(box, &f12);
    });
    n64->trigger();
    ASSERT_EQ(seen.size(), 4);
    EXPECT_TRUE(seen[0].contains(QStringLiteral("Vimbo")));
    EXPECT_EQ(seen[1], QStringLiteral("버전 : ") + TMain_Form::kProgramVersion);
    EXPECT_TRUE(seen[2].contains(QStringLiteral("1588-0000")));
    EXPECT_TRUE(seen[3].contains(QStringLiteral("https://vimbo.example.com/")));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(MainWindow, AllCustomersBalanceRunEndsWithEveryCustomerListed) {
    ensureApp();
    registerHub();
    test::TestDb t;
    test::MessageRecorder messages;
    // Each customer starts with a balance of 99 but has no slips, so a true recalculation has to
    // bring it to 0.
    for (int k = 1; k <= 3; ++k)
        t.conn().execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, "
                                        "TOTALMISUPAY) VALUES (?, ?, 99)"),
                         {k, QStringLiteral("거래처%1").arg(k)});
    TMain_Form mf;
    signIn(mf, t.conn());
    mf.buttonNamed(QStringLiteral("A_RzBitBtn23"))->click();  // the customer window
    ASSERT_EQ(Sub_Screen_Name, QStringLiteral("Main_GoGaek_Form"));
    db::Dataset& go = *t.dm().dataset(QStringLiteral("Go_Query1"));
    go.close();
    go.clearParams();
    // The list is narrowed to one customer beforehand. The run must not leave it so: afterwards at
    // least the three customers inserted here have to be listed.
    go.setSelectSql(QStringLiteral("SELECT * FROM GOGAEK WHERE GOGAEKCOUNT = 2"));
    go.open();
    mf.RzBitBtn27_1Click();
    EXPECT_EQ(
        t.conn().scalar("SELECT SUM(TOTALMISUPAY) FROM GOGAEK WHERE GOGAEKCOUNT = 2").toDouble(),
        0.0);
    EXPECT_GE(go.rowCount(), 3);  // "전체보기" ran
    mf.SubForm_Close_Button1Click();
}

// The program's writer of what is due tells its backlog in the status bar
// as the program connects it: the customers left, then nothing once none is.
TEST(MainWindow, TheStatusBarShowsTheBacklogOfWhatIsDue) {
    ensureApp();
    test::TestDb t;
    TMain_Form mf;
    signIn(mf, t.conn());
    // Three customers with one unpaid slip of 1000 each, which gives the writer a backlog of
    // three.
    for (int c = 1; c <= 3; ++c) {
        t.conn().execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, ?)"),
                         {c, QStringLiteral("상회%1").arg(c)});
        t.conn().execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                                        "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, MISUPAY) VALUES "
                                        "(?, ?, 5, '판 매', '2024-05-20', 1000)"),
                         {100 + c, c});
    }
    EXPECT_TRUE(mf.dueBacklogText().isEmpty());
    money::DueWriter::start(t.conn().options());
    QStringList shown;
    QObject::connect(money::DueWriter::running(), &money::DueWriter::backlog, &mf,
                     &TMain_Form::showDueBacklog);
    // Connected after showDueBacklog on purpose: Qt calls slots in the order of connection, so the
    // text read here is already the updated one.
    QObject::connect(money::DueWriter::running(), &money::DueWriter::backlog, &mf,
                     [&] { shown << mf.dueBacklogText(); });
    QElapsedTimer waited;
    waited.start();
    // Waits for a first text and then for an empty one: no entry yet goes on, a last entry with
    // customers left goes on, an empty last entry ends it. After 60 seconds it gives up and the
    // checks below decide.
    while ((shown.isEmpty() || !shown.last().isEmpty()) && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Stopped before the checks, since a failing ASSERT leaves the test at once and would
    // otherwise leave the writer running while the lists and the window are destroyed.
    money::DueWriter::stop();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), QStringLiteral("미수금 정리중: 3곳"));
    EXPECT_TRUE(shown.last().isEmpty());
    // The empty status text is checked against the database as well: no customer may still be
    // marked as due.
    EXPECT_TRUE(money::customersDue(t.conn()).empty());
}
