// What every window shares at its edges: one owner (opened and closed every
// way through the main window, nothing freed twice), the common look, titled
// questions and Qt's own texts in Korean.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "core/inifile.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/mainform/messageform.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/ui/messagebox.h"
#include "core/ui/screenfit.h"
#include "core/ui/theme.h"
#include "core/ui/windowshell.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/registerhub.h"
#include "customers/windows/registercustomers.h"
#include "signin/windows/loginwindow.h"
#include "signin/windows/usersforms.h"
#include "support/testdb.h"
#include "support/whenmodal.h"
#include "support/widgetdrive.h"

using namespace vimbo;

namespace {

QApplication& app() { return test::ensureApp("window_shell"); }

// Window lookup by name and the main window's menu items both rely on this registration, so a test
// calls it before opening a window either way. It runs again in every such test of the same
// process.
void registerAll() {
    registerCoreWindows();
    signin::registerSigninWindows();
    customers::registerCustomerWindows();
    customers::registerHubWindows();
    signin::users::registerUserWindows();
}

// The administrator signed in, as the login leaves it.
void signInAdministrator(test::TestDb& t, TMain_Form& mf) {
    // The row goes in first because the query below looks for ID_COUNT = 1; without it the dataset
    // would open empty and no user would stand behind the names set on the main window.
    t.conn().execute(
        QStringLiteral("INSERT INTO ID_PASS (ID_COUNT, ID, ID_NAME, ID_MEM, CON_NAME) VALUES "
                       "(1, 'admin', '관리자', 'Yes', '관리자용')"));
    db::Dataset& me = *t.dm().dataset(QStringLiteral("ID_Pass_Query1"));
    // Closed and cleared before the new text goes in, since this SELECT has no placeholder and a
    // parameter left from an earlier query would have nothing to bind to.
    me.close();
    me.clearParams();
    me.setSelectSql(QStringLiteral("SELECT * FROM ID_PASS WHERE ID_COUNT = 1"));
    me.open();
    mf.setWorkingDate(QStringLiteral("2024-05-20"));
    mf.setUserName(QStringLiteral("관리자"));
    mf.setLoginId(QStringLiteral("admin"));
    mf.setAdministrator(true);
    for (int n = 1; n <= 9; ++n) mf.setRight(n, QStringLiteral("Yes"));
    mf.setUsersMenuVisible(true);
    mf.finishSignIn();
    // The start timer with no start screen readies the toolbar.
    IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
        .writeString(configkeys::kSection, QStringLiteral("프로그램시작화면"), QStringLiteral("2"));
    // Called directly, after the setting is written, so the toolbar is ready when this helper
    // returns and no test has to wait for a timer.
    mf.Form_StartForm_Timer1Timer();
}

// Takes the shortcut mark off a button or menu text. The bracketed form is tried first and goes
// whole: "예(&Y)" becomes "예", where removing just the "&" would leave "예(Y)". A bare mark is the
// other case: "&Yes" becomes "Yes".
QString plain(QString text) {
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)|&"));
    return text.remove(mnemonic).trimmed();
}

// Top-level windows of a form still alive (deferred deletions done).
int alive(const QString& objectName) {
    // A window closed with deleteLater() still exists until its deletion event is handled.
    // Handling those events first keeps a window that is already on its way out from being counted
    // as a leak.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int n = 0;
    // allWidgets() also returns hidden widgets, so a window that was closed but not freed still
    // counts.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == objectName && w->isWindow()) ++n;
    return n;
}

enum class Way { Close, Escape, Button };

// The window is read again after the key or the click, so closing may hide it or post its deletion
// but must not free it at once.
void closeBy(QWidget* w, Way way) {
    switch (way) {
        case Way::Close:
            w->close();
            break;
        case Way::Escape: {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(w, &esc);
            if (w->isVisible()) w->close();  // a window without an Esc key
            break;
        }
        case Way::Button: {
            // Matches part of the text, so a label such as "닫기(&C)" also counts. Hidden buttons
            // are passed over because a user could not press them, and the loop ends at the first
            // click because the window may be closing by then.
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->isVisible() && b->text().contains(QStringLiteral("닫기"))) {
                    b->click();
                    break;
                }
            if (w->isVisible()) w->close();  // a window without a close button
            break;
        }
    }
}

}  // namespace

TEST(WindowShell, QtOwnTextsAreKorean) {
    app();
    ASSERT_TRUE(ui::installQtKorean()) << "qtbase_ko.qm is not installed";
    // Built after the translator is installed, since the standard buttons take their texts when
    // they are made.
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("x"),
                    QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(plain(box.button(QMessageBox::Ok)->text()), QStringLiteral("확인"));
    EXPECT_EQ(plain(box.button(QMessageBox::Yes)->text()), QStringLiteral("예"));
    EXPECT_EQ(plain(box.button(QMessageBox::No)->text()), QStringLiteral("아니요"));
    // The edit menu of every text box.
    QLineEdit edit;
    // The caller owns the menu that createStandardContextMenu() returns, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) texts << plain(a->text());
    ASSERT_FALSE(texts.isEmpty());
    // The pattern is anchored to the start, so a Korean label followed by a key such as "Ctrl+C"
    // passes, while a label that begins in English fails.
    for (const QString& t : texts)
        EXPECT_FALSE(t.contains(QRegularExpression(QStringLiteral("^[A-Za-z ]+"))))
            << t.toStdString();
}

// Started by FileDialogDatesAreKorean as a program of its own: the date
// convention is taken when the application starts.
TEST(WindowShellChild, FileListDatesAreKorean) {
    if (qEnvironmentVariableIsEmpty("VIMBO_DATES_CHILD")) GTEST_SKIP() << "started by its parent";
    ui::useKoreanDates();
    app();
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("주문.xlsx")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // The time is set on a file opened again for reading, with nothing left to write. Set on the
    // first handle, it could be overwritten when the pending "x" is flushed at close.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 12, 14), QTime(10, 30)),
                              QFileDevice::FileModificationTime));
    f.close();
    // The list the file dialogs show.
    QFileSystemModel model;
    const QModelIndex root = model.setRootPath(dir.path());
    QElapsedTimer clock;
    clock.start();
    // The model reads the folder in the background and reports rows through the event loop, so
    // events are handled until the one file appears or a minute has passed.
    while (model.rowCount(root) == 0 && clock.elapsed() < 60000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    ASSERT_EQ(model.rowCount(root), 1);
    // Column 3 of QFileSystemModel is the modification date. The month is December so that an
    // English format gives itself away with "Dec".
    const QString date = model.index(0, 3, root).data().toString();
    EXPECT_TRUE(date.startsWith(QStringLiteral("24. 12. 14."))) << date.toStdString();
    EXPECT_FALSE(date.contains(QStringLiteral("Dec"))) << date.toStdString();
}

TEST(WindowShell, FileDialogDatesAreKorean) {
    app();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_TIME take precedence over LANG, so they are removed for LANG=C to count. The
    // child then starts with no Korean setting around it, and Korean dates can come just from
    // useKoreanDates().
    for (const char* v : {"LC_ALL", "LC_TIME", "LANGUAGE"}) env.remove(QString::fromLatin1(v));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    env.insert(QStringLiteral("VIMBO_DATES_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter picks the single child test, which also keeps this test from starting itself
    // again in the new process.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=WindowShellChild.FileListDatesAreKorean")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // The exit code is not enough: a skipped test also ends with 0. A skip reports 0 tests passed,
    // so this line proves that the child really ran its checks.
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

TEST(WindowShell, QuestionsShowTheirTitleAndIcon) {
    app();
    struct Case {
        QString title;
        ui::Icon icon;
    };
    const Case cases[] = {
        {QStringLiteral("저장확인"), ui::Icon::Warning},
        {QStringLiteral("삭제확인"), ui::Icon::Question},
        {QString(), ui::Icon::Question},
    };
    for (const Case& c : cases) {
        // The box is built but never shown, so its properties can be read without a modal loop.
        // The "\r" in the text must come out as "\n", and the "[삭제]" prefix must stay in the text,
        // not move to the title.
        std::unique_ptr<ui::MessageBox> box(
            ui::makeQuestionBox(QStringLiteral("[삭제] 지울까요?\r예"), c.title, int(c.icon)));
        EXPECT_EQ(box->windowTitle(), c.title.isEmpty() ? QStringLiteral("확인") : c.title);
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->text(), QStringLiteral("[삭제] 지울까요?\n예"));
        EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Yes | QDialogButtonBox::No);
    }
    // askYesNo hands the title and icon to the installed question box.
    QString title;
    // Starts as an icon that no check below expects, so a handler that is not called cannot pass
    // by chance.
    ui::Icon icon = ui::Icon::Information;
    ui::setQuestionHandler([&](const QString&, const QString& t, ui::Icon i) {
        title = t;
        icon = i;
        return true;
    });
    EXPECT_TRUE(ui::askYesNo(QStringLiteral("저장?"), QStringLiteral("저장확인"), ui::Icon::Warning));
    EXPECT_EQ(title, QStringLiteral("저장확인"));
    EXPECT_EQ(icon, ui::Icon::Warning);
    ui::askYesNo(QStringLiteral("그냥?"));
    EXPECT_EQ(title, QStringLiteral("확인"));
    // The handler holds references to locals of this test, so it has to be removed before they go
    // out of scope.
    ui::setQuestionHandler({});
}

TEST(WindowShell, EveryRegisteredWindowCarriesTheSchemeColours) {
    app();
    registerAll();
    // Declared before the main window because locals are destroyed in reverse order: the window
    // goes first, while its database still exists.
    test::TestDb t;
    test::MessageRecorder messages;
    TMain_Form mf;
    signInAdministrator(t, mf);
    // Both schemes run on the same main window, so the colour has to be read when a window opens,
    // not kept from the first pass.
    for (int scheme : {3, 2}) {
        mf.Color_Scheme = scheme;
        const QColor expected = ui::themeWindowColour(scheme);
        int opened = 0;
        for (const QString& name : registeredWindows()) {
            QPointer<QWidget> w = openWindow(name, &mf, {});
            if (!w) continue;
            ++opened;
            EXPECT_EQ(w->palette().color(QPalette::Window), expected) << name.toStdString();
            delete w.data();
        }
        // Names for which openWindow() gives nothing are skipped above; this lower bound keeps the
        // test from passing with hardly a window checked.
        EXPECT_GE(opened, 12);
    }
}

TEST(WindowShell, ModalWindowsOfTheMainMenuCloseEveryWayWithoutCrash) {
    app();
    registerAll();
    test::TestDb t;
    test::MessageRecorder messages;
    messages.answer = false;  // questions on closing keep nothing
    TMain_Form mf;
    signInAdministrator(t, mf);
    mf.show();
    // Menu item → the form it opens.
    const std::pair<const char*, const char*> items[] = {
        {"N86", "TPass_Form"},          {"N67", "TPass_ToTal_2_Form"},
        {"N18", "TGoGuBun_Form"},       {"N54", "TGO_JIYEG_GUBUN_Form"},
        {"N53", "TJikWon_Form"},        {"N37", "TGoGaek_ADD_JR_Form"},
    };
    for (const auto& [item, form] : items) {
        QAction* action = mf.actionNamed(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        ASSERT_TRUE(action->isEnabled()) << item;
        for (Way way : {Way::Close, Way::Escape, Way::Button}) {
            QString shown;
            // Set up before the trigger, because trigger() does not return until the modal window
            // has closed. The name is copied while the window lives, as it is needed after the
            // window is gone.
            test::WhenModal closer([&](QWidget* w) {
                shown = w->objectName();
                closeBy(w, way);
            });
            action->trigger();
            EXPECT_TRUE(closer.fired) << item << " " << int(way);
            EXPECT_FALSE(shown.isEmpty());
            // Checked after every way of closing, so a window left over from one round cannot be
            // mistaken for the one opened in the next.
            EXPECT_EQ(alive(shown), 0) << item << " " << int(way);
        }
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A window manager cuts a title its window is too narrow for ("비밀번호 변경...
// imbo_22"): the windows of the main menu show theirs whole, a window retitled
// while shown widens, and none grows past its screen.
TEST(WindowShell, WindowsAreWideEnoughForTheirTitleBar) {
    app();
    registerAll();
    test::TestDb t;
    test::MessageRecorder messages;
    TMain_Form mf;
    signInAdministrator(t, mf);
    mf.show();
    for (const char* item : {"N86", "N18", "N54", "N53"}) {
        QAction* action = mf.actionNamed(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        int width = 0, needed = 0;
        test::WhenModal closer([&](QWidget* w) {
            // Both widths are measured inside the callback, while the window is on screen; after
            // the trigger returns there is no window to ask.
            width = w->width();
            needed = ui::titleBarWidth(w);
            w->close();
        });
        action->trigger();
        ASSERT_TRUE(closer.fired) << item;
        EXPECT_GE(width, needed) << item;
    }

    QDialog small;
    ui::prepareWindow(&small);
    small.setWindowTitle(QStringLiteral("비밀번호 변경"));
    small.resize(120, 80);
    small.show();
    EXPECT_GE(small.width(), ui::titleBarWidth(&small));
    small.setWindowTitle(QStringLiteral("비밀번호 변경 - 관리자 전용 (다른 PC에서 접속중)"));
    EXPECT_GE(small.width(), ui::titleBarWidth(&small));
    // 400 wide characters need more than a screen offers, so the width must stop at the room
    // available. The check against 600 shows that the window did grow, and was not simply left at
    // its earlier size.
    small.setWindowTitle(QString(400, QChar(u'가')));
    EXPECT_LE(small.width(), ui::screenRoom(&small).width());
    EXPECT_GT(small.width(), 600);

    // Retitled before it shows: the showing still gives it its own height.
    QDialog laidOut;
    auto* column = new QVBoxLayout(&laidOut);
    column->addWidget(new QLabel(QStringLiteral("안내"), &laidOut));
    ui::prepareWindow(&laidOut);
    laidOut.setWindowTitle(QString(40, QChar(u'가')));
    laidOut.show();
    // Qt skips the size hint at the first show once a window has been resized by hand, so widening
    // it early with a plain resize would cost it the height its layout asks for.
    EXPECT_EQ(laidOut.height(), laidOut.sizeHint().height());
    EXPECT_GE(laidOut.width(), ui::titleBarWidth(&laidOut));
}

// The message list opens empty with its "[ 자료없음 ]" box over it: the first
// Esc closes the box, the next the list, each key going where a user's goes
// (the focus of the active window).
TEST(WindowShell, OneEscClosesTheBoxOnTopAndTheNextTheList) {
    app();
    registerAll();
    test::TestDb t;
    TMain_Form mf;
    signInAdministrator(t, mf);
    mf.show();
    ui::installMessageBoxes();
    // Restores the three handlers even when an ASSERT leaves the test early, so later tests do not
    // meet real boxes that wait for a user.
    const auto restore = qScopeGuard([] {
        ui::setMessageHandler({});
        ui::setQuestionHandler({});
        ui::setCaptionedMessageHandler({});
    });
    // Has to exist before execModal(), which blocks until the list closes.
    test::EscPresser esc;
    ui::execModal(openWindow(QStringLiteral("TMessage_Form"), &mf));
    // Exactly two presses: one taken by the box and one by the list. A single press would mean
    // both closed together, a third that one press had no effect.
    ASSERT_EQ(esc.pressed.size(), 2) << esc.pressed.join(u' ').toStdString();
    EXPECT_EQ(esc.pressed.at(1), QStringLiteral("Message_Form"));
    EXPECT_TRUE(esc.stuck.isEmpty()) << esc.stuck.join(u' ').toStdString();
    EXPECT_EQ(alive(QStringLiteral("Message_Form")), 0);
}

TEST(WindowShell, CustomerWindowClosesEveryWayOnce) {
    app();
    registerAll();
    test::TestDb t;
    test::MessageRecorder messages;
    const QString hub = QStringLiteral("Main_GoGaek_Form");
    {
        TMain_Form mf;
        signInAdministrator(t, mf);
        mf.show();
        QWidget* main = mf.findChild<QWidget*>(QStringLiteral("Main_Panel1"));
        // Opens the customer window through one of two main window buttons. The panel count must
        // be 1 each time: 0 would mean it was not placed in the main window, 2 that the panel of
        // the previous opening is still there.
        auto openHub = [&](bool slips) {
            mf.buttonNamed(QString::fromLatin1(slips ? "RzBitBtn19" : "A_RzBitBtn23"))->click();
            QCoreApplication::processEvents();
            EXPECT_NE(customers::Main_GoGaek_Form, nullptr);
            EXPECT_EQ(main->findChildren<QWidget*>(QStringLiteral("SUB_RzPanel1")).size(), 1);
        };
        // F12 of the main window (its sub-screen close).
        openHub(false);
        mf.actionNamed(QStringLiteral("N44"))->trigger();
        EXPECT_EQ(alive(hub), 0);
        EXPECT_EQ(customers::Main_GoGaek_Form, nullptr);
        // The window's own close button and its F12.
        openHub(true);
        customers::Main_GoGaek_Form->RzBitBtn3->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(alive(hub), 0);
        // The main window must forget the screen as well, or it would keep a pointer to a freed
        // window.
        EXPECT_EQ(mf.subScreen(), nullptr);
        openHub(false);
        EXPECT_TRUE(customers::Main_GoGaek_Form->FormKeyDown(Qt::Key_F12, Qt::NoModifier));
        QCoreApplication::processEvents();
        EXPECT_EQ(alive(hub), 0);
        // Another sub-screen replaces it; the main window closes with it open.
        openHub(false);
        // Opened while the first is still up, so the old window must be freed by the replacement
        // and exactly one remain.
        openHub(true);
        EXPECT_EQ(alive(hub), 1);
    }
    // The block above has ended, so the main window was destroyed with the customer window open.
    // That window must be gone with it and the global pointer reset.
    EXPECT_EQ(alive(hub), 0);
    EXPECT_EQ(customers::Main_GoGaek_Form, nullptr);
}
