// Vimbo_Down as a process in a temporary folder against a stand-in server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include "core/inifile.h"
#include "support/httpstub.h"

using namespace vimbo;

namespace {

// Qt keeps referring to argc and argv for as long as the application object lives, so they are
// static. The object is built on the first call and returned again by later ones.
QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "test_downloader";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* a = new QCoreApplication(argc, argv);
    return *a;
}

// A program that records its name, current folder and argument count.
QByteArray recorder() {
    // The log goes beside the program, found through $0, and not into the current folder. That way
    // $PWD is free to differ and is itself recorded, as in "Vimbo_22|/tmp/x|0".
    return "#!/bin/sh\necho \"$(basename \"$0\")|$PWD|$#\" >> \"$(dirname \"$0\")/started.log\"\n";
}

// Opening for writing empties a file that already exists. The execute bit is added to the
// permissions the file already has.
void touch(const QString& path, const QByteArray& body = "x", bool executable = false) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(body);
    if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// The lines of started.log once `count` programs have written, sorted.
QStringList started(const QString& folder, int count) {
    QElapsedTimer t;
    t.start();
    QStringList lines;
    // The file is read whole again every 50 ms, because a started program may write its line only
    // after Vimbo_Down has ended. The wait gives up after 60 seconds and returns what was there,
    // so a missing start shows up as a failed comparison.
    do {
        QFile f(folder + "started.log");
        if (f.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        if (lines.size() >= count) break;
        QThread::msleep(50);
    } while (t.elapsed() < 60000);
    if (count == 0) QThread::msleep(300);  // give a wrongly started program the time to show
    // Two programs running at once can write in either order, so the lines are sorted before they
    // are compared.
    lines.sort();
    return lines;
}

}  // namespace

// Each case builds a fresh folder, runs the downloader there once, then checks three things: the
// requests in order, the programs started, and the files left behind.
TEST(Downloader, MarkerFilesInItsOwnFolder) {
    app();
    struct Case {
        const char* name;
        QStringList markers;
        QStringList present;  // programs already in the folder
        bool serverUp;
        bool tampered;
        QStringList expectedRequests;
        QStringList expectedStarts;  // program names
    };
    // expectedRequests is compared in order, while expectedStarts has to be listed in sorted order
    // to match started(). The case with two markers names the later one first and varies the
    // letter case, yet expects V_22 to be fetched before V_Ulm.
    const Case cases[] = {
        {"no marker", {}, {}, true, false, {}, {}},
        {"marker 1 written as the main program writes it, program present",
         {"Vimbo_Down_V_22.INI"},
         {"Vimbo_22"},
         true,
         false,
         {},
         {"Vimbo_22"}},
        {"marker 1, program missing",
         {"Vimbo_Down_V_22.INI"},
         {},
         true,
         false,
         {"/Down/V_22/SHA256SUMS", "/Down/V_22/Vimbo_22"},
         {"Vimbo_22"}},
        {"markers 1 and 3 in order",
         {"vimbo_down_v_ulm.ini", "Vimbo_Down_V_22.ini"},
         {},
         true,
         false,
         {"/Down/V_22/SHA256SUMS", "/Down/V_22/Vimbo_22", "/Down/V_Ulm/SHA256SUMS",
          "/Down/V_Ulm/Vimbo_Ulm"},
         {"Vimbo_22", "Vimbo_Ulm"}},
        {"server unreachable", {"Vimbo_Down_V_22.INI"}, {}, false, false, {}, {}},
        {"hash mismatch",
         {"Vimbo_Down_V_22.INI"},
         {},
         true,
         true,
         {"/Down/V_22/SHA256SUMS", "/Down/V_22/Vimbo_22"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stub for each case keeps requests of an earlier case out of the list.
        test::HttpStub stub;
        for (const char* p : {"/Down/V_22/Vimbo_22", "/Down/PV_22/Parvel_22",
                              "/Down/V_Ulm/Vimbo_Ulm", "/Down/PV_ULM/Parvel_ULM"})
            stub.putWithSum(p, recorder(), c.tampered ? QByteArray("other") : QByteArray());
        QString server = stub.server();
        // Listening on port 0 makes the system pick a free port. The probe closes at the end of
        // this block, so nothing listens there when the downloader connects, and the stub sees no
        // request.
        if (!c.serverUp) {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            server = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        }
        // The program lives in one folder and runs with the other as its current folder, so it
        // passes only if it looks for its markers and settings beside itself.
        QTemporaryDir dir, elsewhere;
        const QString folder = dir.path() + "/";
        QFile::copy(VIMBO_DOWNLOADER, folder + "Vimbo_Down");
        IniFile(folder + "VOSK_CONFIG.INI").writeString("DATABASE", "DOWNLOAD_SERVER", server);
        for (const QString& m : c.markers) touch(folder + m);
        for (const QString& p : c.present) touch(folder + p, recorder(), true);
        // Taken after the settings, markers and programs are in place. The markers are part of
        // this list, so they are expected to be still there after the run.
        const QStringList before = QDir(folder).entryList(QDir::Files);

        QProcess p;
        p.setWorkingDirectory(elsewhere.path());
        p.start(folder + "Vimbo_Down", {});
        // A timeout ends the whole test, so the cases after it do not run.
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(stub.requests().join(", ").toStdString(),
                  c.expectedRequests.join(", ").toStdString());

        QStringList expected;
        for (const QString& name : c.expectedStarts)
            expected << name + "|" + elsewhere.path() + "|0";
        // This wait comes before the folder is listed again, so that the started programs have had
        // time to write their log.
        EXPECT_EQ(started(folder, int(expected.size())).join(", ").toStdString(),
                  expected.join(", ").toStdString());
        // Nothing written but the fetched programs (and what they wrote themselves).
        QStringList after = QDir(folder).entryList(QDir::Files);
        after.removeAll("started.log");
        // A program that was already present is not added twice. After a hash mismatch nothing is
        // added, so a rejected download must not stay in the folder.
        QStringList written = before;
        for (const QString& name : c.expectedStarts)
            if (!written.contains(name)) written << name;
        written.sort();
        after.sort();
        EXPECT_EQ(after.join(", ").toStdString(), written.join(", ").toStdString());
    }
}
