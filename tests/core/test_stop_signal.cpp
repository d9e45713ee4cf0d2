// A stop signal (a desktop logout, a service manager) ends the program through
// the main window's close path: no question, open edits given up, connections
// closed, exit status 0, and a database that checks clean. The detach at its
// end returns whatever state the signal left the connection in.
#include <gtest/gtest.h>
#include <ibase.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "core/appenv.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/stopsignals.h"
#include "support/selfchild.h"
#include "support/testdb.h"
#include "support/widgetdrive.h"

using namespace vimbo;

namespace {

QApplication& app() { return test::ensureApp("stop_signal"); }

// One value read by isql in a process of its own.
QString isqlValue(const QString& file, const QString& select) {
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                QStringLiteral("-password"), TDM1::databasePassword(), file});
    isql.write(("set heading off; " + select + "; quit;").toUtf8());
    isql.closeWriteChannel();
    if (!isql.waitForFinished(60000)) return QStringLiteral("isql did not finish");
    return QString::fromLocal8Bit(isql.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(StopSignal, TheProgramAtItsLoginEndsWithStatusZeroAndACleanDatabase) {
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VIMBO_PROGRAM), {QStringLiteral("--home"), home.path()});
    ASSERT_TRUE(program.waitForStarted(10000));
    // A fresh folder: the program makes its database, then waits at the login.
    const QString data = home.path() + QStringLiteral("/Data/V_22_DATA.FDB");
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(data) && clock.elapsed() < 60000) QThread::msleep(100);
    ASSERT_TRUE(QFileInfo::exists(data));
    QThread::msleep(3000);
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(60000)) << "still running 60 s after SIGTERM";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(test::gfixCheck(data), QStringLiteral("0"));
}

TEST(StopSignal, PostedRowsStayOpenEditsAreGivenUpAndTheConnectionsClose) {
    app();
    test::TestDb t;
    test::MessageRecorder messages;
    TMain_Form mf;
    int stops = 0;
    installStopSignals([&] {
        ++stops;
        mf.closeOnSignal();
    });
    mf.setWorkingDate(QStringLiteral("2024-05-20"));
    mf.show();

    // A slip line posted, and a customer in an edit not yet saved.
    t.conn().execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                                    "S_JAEPUM_NAME, SURANG) VALUES (77, 7, ?, 3)"),
                     {QStringLiteral("저장된 줄")});
    db::Dataset& go = *t.dm()["Go_Query1"];
    go.open();
    go.append();
    go.setValue(QStringLiteral("GOGAEKCOUNT"), 901);
    go.setValue(QStringLiteral("GOGAEKNAME"), QStringLiteral("쓰다 만 업체"));

    ::raise(SIGTERM);
    QElapsedTimer clock;
    clock.start();
    while (stops == 0 && clock.elapsed() < 60000) QCoreApplication::processEvents();
    ASSERT_EQ(stops, 1);
    EXPECT_TRUE(mf.closingOnSignal());
    EXPECT_TRUE(mf.terminating());
    EXPECT_FALSE(mf.isVisible());
    EXPECT_FALSE(go.editing());
    EXPECT_FALSE(t.dm().pFIBDatabase1->connected());
    ::raise(SIGTERM);  // a second signal changes nothing
    QCoreApplication::processEvents();
    EXPECT_EQ(stops, 1);

    // What a restart finds.
    EXPECT_EQ(isqlValue(t.dataFile(), QStringLiteral("SELECT SURANG FROM PANMAE WHERE "
                                                     "PANMAE_COUNT = 77"))
                  .toDouble(),
              3.0);
    EXPECT_EQ(isqlValue(t.dataFile(),
                        QStringLiteral("SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKCOUNT = 901")),
              QStringLiteral("0"));
    EXPECT_EQ(test::gfixCheck(t.dataFile()), QStringLiteral("0"));
}

// A child process leaves its connection in the state a stop signal can leave
// it in and detaches: after a signal interrupted a wait (errno still says so),
// and after the engine shut down on a signal while a transaction, a cursor and
// prepared statements were still open. Its database file stays for the parent.
TEST(StopSignalChild, DetachInTheStateASignalLeaves) {
    const QString state = qEnvironmentVariable("VIMBO_DETACH_STATE");
    if (state.isEmpty()) GTEST_SKIP() << "started only by StopSignal.DetachEnds...";
    app();
    int stops = 0;
    installStopSignals([&] { ++stops; });
    auto* t = new test::TestDb;  // never freed: the parent reads its file
    db::Connection& c = t->conn();
    std::printf("DATA %s\n", t->dataFile().toUtf8().constData());
    c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (1, ?)"),
              {QStringLiteral("가나상사")});
    auto tr = c.begin();
    c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (2, ?)"),
              {QStringLiteral("저장 안 된 업체")}, tr.get());
    auto cursor = c.openCursor(QStringLiteral("SELECT GOGAEKNAME FROM GOGAEK"));
    c.scalar(QStringLiteral("SELECT COUNT(*) FROM JAEPUM"));
    if (state == QLatin1String("engine-shut-down")) {
        ASSERT_EQ(fb_shutdown(0, fb_shutrsn_signal), 0);
        // The engine's report of it reaches the program as a stop signal does.
        QElapsedTimer clock;
        clock.start();
        while (stops == 0 && clock.elapsed() < 10000) QCoreApplication::processEvents();
        EXPECT_EQ(stops, 1);
    }
    std::fflush(stdout);
    errno = EINTR;
    c.detach();
    EXPECT_FALSE(c.connected());
    cursor.reset();
    tr.reset();
    std::printf("DETACHED\n");
    std::fflush(stdout);
}

TEST(StopSignal, DetachEndsAfterAnInterruptedWaitAndAfterTheEngineShutDown) {
    prepareFirebirdEnvironment();
    for (const char* state : {"interrupted", "engine-shut-down"}) {
        SCOPED_TRACE(state);
        QProcess child;
        ASSERT_TRUE(test::startSelfChild(
            child, QStringLiteral("StopSignalChild.DetachInTheStateASignalLeaves"),
            {{QStringLiteral("VIMBO_DETACH_STATE"), QString::fromLatin1(state)}}));
        const bool ended = child.waitForFinished(60000);
        if (!ended) {
            child.kill();
            child.waitForFinished(10000);
        }
        const QByteArray out = child.readAll();
        const QString dataFile = test::dataFileIn(out);
        auto removeFolder = qScopeGuard([&] { test::removeProgramFolderOf(dataFile); });
        ASSERT_TRUE(ended) << "the detach did not return\n" << out.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("DETACHED")) << out.toStdString();
        ASSERT_FALSE(dataFile.isEmpty()) << out.toStdString();

        // The committed row is there, the one of the open transaction is not.
        db::Connection check(QStringLiteral("check"), 1);
        db::ConnectOptions o;
        o.database = dataFile;
        o.password = TDM1::databasePassword();
        ASSERT_NO_THROW(check.attach(o));
        EXPECT_EQ(check
                      .scalar(QStringLiteral("SELECT LIST(GOGAEKCOUNT) FROM GOGAEK WHERE "
                                             "GOGAEKCOUNT IN (1, 2)"))
                      .toString(),
                  QStringLiteral("1"));
        check.detach();
        EXPECT_EQ(test::gfixCheck(dataFile), QStringLiteral("0"));
    }
}
