// A stop signal (a desktop logout, a service manager) ends the program through
// the main window's close path: no question, open edits given up, connections
// closed, exit status 0, and a database that checks clean.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/stopsignals.h"
#include "support/testdb.h"
#include "support/widgetdrive.h"

using namespace vimbo;

namespace {

QApplication& app() { return test::ensureApp("stop_signal"); }

// gfix's full validation of a database file: its output (empty when clean).
QString validate(const QString& file) {
    QProcess gfix;
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"),
                                        QStringLiteral("-user"), QStringLiteral("SYSDBA"), file});
    if (!gfix.waitForFinished(60000)) return QStringLiteral("gfix did not finish");
    return QString::fromLocal8Bit(gfix.readAllStandardOutput() + gfix.readAllStandardError())
        .trimmed();
}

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
    EXPECT_EQ(validate(data), QString());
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
    EXPECT_EQ(validate(t.dataFile()), QString());
}
