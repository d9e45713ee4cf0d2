// A stop signal (SIGTERM, SIGINT, SIGHUP) once the user is signed in: the
// start screen docked, the date totals docked in the main window or shown as
// a window of their own over the start screen, a customer's change window open
// with a change not saved.
// Each case runs the program's windows in a process of its own and the signal
// comes from outside while the program waits for the user. The process ends
// within seconds with status 0, and the database it leaves opens again with
// its committed rows and without the edit that was not saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "core/appenv.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/mainform/messageform.h"
#include "core/session.h"
#include "core/stopsignals.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/registerhub.h"
#include "customers/windows/registercustomers.h"
#include "reports/windows/registerreports.h"
#include "sales/windows/registersales.h"
#include "support/selfchild.h"
#include "support/testdb.h"
#include "support/widgetdrive.h"

using namespace vimbo;

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

const QString kUnsavedName = QStringLiteral("쓰다 만 업체");

// Whether the process's main thread sleeps in poll(), as an idle event loop does.
bool waitingInPoll(pid_t pid) {
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
    return wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains("poll");
}

}  // namespace

// The program in one process as main() runs it after the login: the start
// screen, then what the case names; DATA and READY once it waits for the
// user; the loop runs until the signal, then the close path runs.
TEST(StopChild, RunTheSignedInProgramUntilASignal) {
    const QString scene = qEnvironmentVariable("VIMBO_STOP_SCENE");
    if (scene.isEmpty()) GTEST_SKIP() << "started only by StopSignalSignedIn";
    test::ensureApp("stop_signal_views");
    installStopSignals([] {
        if (Main_Form)
            Main_Form->closeOnSignal();
        else
            QCoreApplication::exit(0);
    });
    // Never freed: the close path detaches it, and its folder stays for the parent.
    auto* t = new test::TestDb;
    db::Connection& c = t->conn();
    session().workingDate = QStringLiteral("2024-05-20");
    session().administrator = true;
    session().userName = QStringLiteral("관리자");
    c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (1, ?)"),
              {QStringLiteral("가나상사")});
    c.execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, S_JAEPUM_NAME, "
                             "SURANG) VALUES (77, 7, ?, 3)"),
              {QStringLiteral("저장된 줄")});
    registerCoreWindows();
    customers::registerCustomerWindows();
    customers::registerHubWindows();
    sales::registerSalesWindows();
    reports::registerReportWindows();
    say(QStringLiteral("DATA ") + t->dataFile());

    int rc = -1;
    {
        TMain_Form main;
        main.setWorkingDate(QStringLiteral("2024-05-20"));
        main.setUserName(QStringLiteral("관리자"));
        main.setAdministrator(true);
        for (int n = 1; n <= 9; ++n) main.setRight(n, QStringLiteral("Yes"));
        main.finishSignIn();
        // The start screen the login leaves by default: the slip hub, docked.
        main.Form_StartForm_Timer1Timer();
        main.show();
        ASSERT_TRUE(main.subScreen());

        bool ready = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (ready) return;
            QWidget* modal = QApplication::activeModalWidget();
            if (scene == QLatin1String("hub"))
                ready = main.subScreen() != nullptr;
            else if (scene == QLatin1String("date-docked"))
                ready = main.subScreen() &&
                        Sub_Screen_Name == QLatin1String("Main_JibGae_Date_New_Form");
            else if (scene == QLatin1String("date-window"))
                ready = modal && modal->isVisible() && modal != &main;
            else if (scene == QLatin1String("customer-edit") && modal && modal->isVisible()) {
                db::Dataset& go = *DM1->dataset(QStringLiteral("Go_Query1"));
                ready = go.editing();
                if (ready) go.setValue(QStringLiteral("GOGAEKNAME"), kUnsavedName);
            }
            if (!ready) return;
            // From here the program only waits for the user.
            poll.stop();
            say(QStringLiteral("READY"));
        });
        poll.start();
        QTimer::singleShot(0, &main, [&main, scene] {
            // A program used before: its placement and the date view's grid
            // layouts are stored already, so the close writes no file (the
            // engine's spin at the detach showed only then).
            main.savePlacement();
            main.SubForm_Close_Button1Click();
            main.MenuItem3Click();  // the date view, docked
            main.SubForm_Close_Button1Click();
            if (scene == QLatin1String("date-docked")) {
                main.MenuItem3Click();
                return;
            }
            main.RzBitBtn19Click();  // the hub again
            if (scene == QLatin1String("date-window")) {
                main.MenuItem3Click();  // over the hub: a window of its own, modal
            } else if (scene == QLatin1String("customer-edit")) {
                // The customer found, as a search in the hub leaves it, and its change window.
                db::Dataset& go = *DM1->dataset(QStringLiteral("Go_Query1"));
                go.close();
                go.setSelectSql(QStringLiteral("Select * From GoGaek Where GOGAEKCOUNT = :K"));
                go.setParam(QStringLiteral("K"), 1);
                go.open();
                ASSERT_TRUE(customers::Main_GoGaek_Form);
                customers::Main_GoGaek_Form->RzBitBtn17Click();
            }
        });
        rc = QApplication::exec();
        main.finishSignalClose();
        EXPECT_TRUE(main.closingOnSignal());
        EXPECT_FALSE(DM1->pFIBDatabase1->connected());
    }
    EXPECT_EQ(rc, 0);
    say(QStringLiteral("CLOSED"));
}

TEST(StopSignalSignedIn, EndsWithinSecondsAndLeavesTheDatabaseWhole) {
    struct Case {
        const char* scene;
        int signal;
    };
    const Case cases[] = {
        {"hub", SIGTERM},          {"hub", SIGHUP},
        {"date-docked", SIGTERM},  {"date-docked", SIGINT},
        {"date-docked", SIGHUP},   {"date-window", SIGTERM},
        {"date-window", SIGHUP},   {"customer-edit", SIGTERM},
        {"customer-edit", SIGINT},
    };
    prepareFirebirdEnvironment();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + strsignal(c.signal));
        QProcess child;
        ASSERT_TRUE(test::startSelfChild(
            child, QStringLiteral("StopChild.RunTheSignedInProgramUntilASignal"),
            {{QStringLiteral("VIMBO_STOP_SCENE"), QString::fromLatin1(c.scene)}}));
        QByteArray out = test::readUntil(child, "READY");
        const QString dataFile = test::dataFileIn(out);
        auto removeFolder = qScopeGuard([&] { test::removeProgramFolderOf(dataFile); });
        if (!out.contains("READY")) {
            child.kill();
            child.waitForFinished(10000);
            FAIL() << out.toStdString();
        }

        // The signal comes while the program sleeps in its event loop, as it
        // does while it waits for the user.
        const pid_t pid = pid_t(child.processId());
        QElapsedTimer idle;
        idle.start();
        while (!waitingInPoll(pid) && idle.elapsed() < 20000) QThread::msleep(20);
        ::kill(pid, c.signal);
        const bool ended = child.waitForFinished(30000);
        if (!ended) {
            child.kill();
            child.waitForFinished(10000);
        }
        out += child.readAll();
        EXPECT_TRUE(ended) << "still running 30 s after the signal\n" << out.toStdString();
        if (!ended) continue;
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("CLOSED")) << out.toStdString();

        // What the next start finds.
        db::Connection check(QStringLiteral("check"), 1);
        db::ConnectOptions o;
        o.database = dataFile;
        o.password = TDM1::databasePassword();
        ASSERT_NO_THROW(check.attach(o));
        EXPECT_EQ(
            check.scalar(QStringLiteral("SELECT GOGAEKNAME FROM GOGAEK WHERE GOGAEKCOUNT = 1"))
                .toString(),
            QStringLiteral("가나상사"));
        EXPECT_EQ(check.scalar(QStringLiteral("SELECT SURANG FROM PANMAE WHERE PANMAE_COUNT = 77"))
                      .toDouble(),
                  3.0);
        EXPECT_EQ(check
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKNAME = ?"),
                              {kUnsavedName})
                      .toInt(),
                  0);
        check.detach();
        EXPECT_EQ(test::gfixCheck(dataFile), QStringLiteral("0"));
    }
}
