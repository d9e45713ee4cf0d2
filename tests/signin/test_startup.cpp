// The start-up sequence of the main window with the real login window on the
// single-PC database.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>

#include "core/dm1.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "loginhelpers.h"
#include "platform/platform.h"
#include "support/testdb.h"

using namespace vimbo;
using namespace vimbo::signin;

TEST(StartUp, SignsInAndRunsTheStepsAfterTheLogin) {
    test::app();
    test::PrivateConfigHome home;
    test::TestDb t;
    test::Messages msgs;
    // Two products with a price date scheduled for today: one in use, one stopped.
    for (int key : {1, 2})
        t.conn().execute(
            "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, JAE_STOP, JAEPUMDATE, JP_JAEPUM_DATE_2) "
            "VALUES (?, ?, ?, '2020-01-01', CAST('NOW' AS DATE))",
            {key, key == 1 ? "사과" : "배", key == 1 ? "사용" : "중지"});
    t.dm().pFIBDatabase1->detach();  // as the program leaves it before the main window

    TMain_Form main;
    bool loginSeen = false;
    test::whenModal<TMainTop_Pass_Form>([&](TMainTop_Pass_Form* login) {
        loginSeen = true;
        EXPECT_FALSE(login->ui->check_Pass->isChecked());
        EXPECT_EQ(login->ui->check_Pass->text(), "암호저장");
        test::pressLogin(*login, "7305");
    });
    main.FormCreate({"Vimbo_22"});
    ASSERT_TRUE(loginSeen);
    ASSERT_TRUE(main.signedIn()) << msgs.last().toStdString();
    EXPECT_FALSE(main.terminating());
    EXPECT_TRUE(main.administrator());
    EXPECT_TRUE(
        main.windowTitle().contains("내 컴퓨터 주소(MyIP) : " + platform::ownIPv4Address()));
    EXPECT_EQ(main.programFolder(), ProgramFolder::path());

    // The versions are recorded, the timers run, nothing is hidden from the administrator.
    EXPECT_EQ(main.Config_Ini().readString("프로그램정보", "업그레이드버전"), "2412201");
    EXPECT_EQ(main.Config_Ini().readString("프로그램정보", "주문형_업그레이드버전"), "410011");
    EXPECT_TRUE(main.S_Timer->isActive());
    for (int right : {1, 3, 4, 5, 6, 9}) EXPECT_TRUE(main.groupAllowed(right)) << right;
    EXPECT_TRUE(main.maintenanceItemsAllowed());
    EXPECT_TRUE(main.findChild<QMenu*>("N31")->menuAction()->isVisible());
    EXPECT_FALSE(main.actionNamed("N72")->isVisible());

    // Scheduled price dates: the product in use takes today's date, the stopped one keeps its own.
    const QString today = main.workingDate();
    EXPECT_EQ(t.conn()
                  .scalar("SELECT JAEPUMDATE FROM JAEPUM WHERE JAEPUMCOUNT = 1")
                  .toDateTime()
                  .date()
                  .toString("yyyy-MM-dd"),
              today);
    EXPECT_EQ(t.conn()
                  .scalar("SELECT JAEPUMDATE FROM JAEPUM WHERE JAEPUMCOUNT = 2")
                  .toDateTime()
                  .date()
                  .toString("yyyy-MM-dd"),
              "2020-01-01");

    // The working-date refresh reads the server again.
    main.setWorkingDate("2000-01-01");
    main.S_TimerTimer();
    EXPECT_EQ(main.workingDate(), today);
    EXPECT_EQ(session().workingDate, today);

    // The start-screen timer hands the main buttons over.
    QApplication::processEvents();
    EXPECT_EQ(main.buttonNamed("RzBitBtn19")->cursor().shape(), Qt::PointingHandCursor);
}

TEST(StartUp, ClosingTheLoginEndsTheProgram) {
    test::app();
    test::PrivateConfigHome home;
    test::TestDb t;
    t.dm().pFIBDatabase1->detach();  // as the program leaves it before the main window
    test::Messages msgs;
    TMain_Form main;
    test::whenModal<TMainTop_Pass_Form>([](TMainTop_Pass_Form* login) {
        QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QApplication::sendEvent(login, &f12);
    });
    main.FormCreate({"Vimbo_22"});
    EXPECT_FALSE(main.signedIn());
    EXPECT_TRUE(main.terminating());
    EXPECT_FALSE(main.S_Timer->isActive());
    EXPECT_FALSE(main.groupAllowed(1));
    // The versions are recorded only for a run that signed in.
    EXPECT_EQ(main.Config_Ini().readString("프로그램정보", "업그레이드버전", "unset"), "unset");
}

TEST(StartUp, UnsupportedWindowsVersionStopsBeforeTheLogin) {
    test::app();
    test::PrivateConfigHome home;
    test::TestDb t;
    t.dm().pFIBDatabase1->detach();  // as the program leaves it before the main window
    test::Messages msgs;
    platform::setReportedWindowsVersion(10, 0);
    bool loginShown = false;
    TMain_Form main;
    test::whenModal<QDialog>(
        [&](QDialog* d) {
            loginShown = true;
            d->close();
        },
        &main);
    main.FormCreate({"Vimbo_22"});
    platform::setReportedWindowsVersion(6, 2);
    EXPECT_FALSE(loginShown);
    EXPECT_FALSE(main.signedIn());
    ASSERT_FALSE(msgs.shown.empty());
    EXPECT_TRUE(msgs.shown.front().text.startsWith(
        "[프로그램 실행불가]\r 본 프로그램은 윈도우10까지만 지원하는 프로그램입니다..."));
    EXPECT_EQ(msgs.shown.front().caption, "프로그램 실행불가");
}

TEST(StartUp, RestartArgumentSkipsTheWindowPlacement) {
    test::app();
    test::PrivateConfigHome home;
    test::TestDb t;
    t.dm().pFIBDatabase1->detach();  // as the program leaves it before the main window
    test::Messages msgs;
    IniFile(ProgramFolder::path() + "VOSK_CONFIG.INI")
        .writeString("프로그램정보", "메인화면_설정", "wsMaximized");
    TMain_Form main;
    test::whenModal<TMainTop_Pass_Form>(
        [](TMainTop_Pass_Form* login) { test::pressLogin(*login, "7305"); });
    main.FormCreate({"Vimbo_22", "--home", ProgramFolder::path(), "재시작"});
    ASSERT_TRUE(main.signedIn());
    EXPECT_TRUE(main.restartMode());
    EXPECT_FALSE(main.windowState() & Qt::WindowMaximized);
    EXPECT_LE(main.width(), 10);
    EXPECT_LE(main.height(), 10);
}

TEST(StartUp, AStartedUpdateEndsTheStartWithoutLogin) {
    test::app();
    test::PrivateConfigHome home;
    test::TestDb t;
    t.dm().pFIBDatabase1->detach();
    test::Messages msgs;
    const auto saved = mainFormServices().selfUpdateCheck;
    QStringList asked;
    // A stand-in update service: a newer copy was started.
    mainFormServices().selfUpdateCheck = [&](const QString& version, const QString& path) {
        asked << version << path;
        return UpdateOutcome{true, {}, {}};
    };
    bool loginSeen = false;
    {
        TMain_Form main;
        test::whenModal<TMainTop_Pass_Form>(
            [&](TMainTop_Pass_Form* login) {
                loginSeen = true;
                login->close();
            },
            &main);
        main.FormCreate({"Vimbo_22"});
        EXPECT_EQ(asked, (QStringList{"2412201", "/Down/V_22/"}));
        EXPECT_TRUE(main.terminating());
        EXPECT_FALSE(main.signedIn());
    }
    QApplication::processEvents();
    EXPECT_FALSE(loginSeen);
    mainFormServices().selfUpdateCheck = saved;
}
