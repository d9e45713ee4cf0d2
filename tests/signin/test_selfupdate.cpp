// The self-update against a stand-in download server, and the restart mode
// with its file actions and waits replaced.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include "signin/windows/selfupdate.h"
#include "support/httpstub.h"
#include "support/testdb.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::signin;

// GoogleTest finds PrintTo by argument-dependent lookup, so this overload has to stand in the
// namespace of QString itself. The macros open that namespace when Qt is built with one and expand
// to nothing otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

QApplication& app() { return test::ensureApp("test_selfupdate"); }

// A program that writes its arguments, one a line, beside itself.
const QByteArray kRecorder =
    "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$(dirname \"$0\")/args.tmp\"\n"
    "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.log\"\n";

// Polls every 50 ms until the file opens and gives up with an empty list after 60 s. kRecorder
// writes args.tmp and then renames it, so a file that can be opened here is already complete.
// Empty arguments are dropped by the split.
QStringList waitForLines(const QString& file) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        QThread::msleep(50);
    }
    return {};
}

// The folders are derived from dir, so dir must stay declared first. Both names contain a space,
// so a path split on its way to the started program would show up as extra argument lines.
struct Installation {
    QTemporaryDir dir;
    QString folder = dir.path() + "/My Shop/";
    QString home = dir.path() + "/home dir/";
    // Can be called repeatedly on one installation, since it rewrites the old program each time.
    // The local QFile closes on return, so the content is on disk before the update check runs.
    UpdateEnvironment env(const QString& server) {
        QDir().mkpath(folder);
        QDir().mkpath(home);
        QFile program(folder + "Vimbo_22");
        program.open(QIODevice::WriteOnly);
        program.write("old program");
        UpdateEnvironment e;
        e.programFile = folder + "Vimbo_22";
        e.programFolder = home;
        e.server = server;
        e.stallTimeoutMs = 2000;
        return e;
    }
};

}  // namespace

TEST(SelfUpdate, PublishedVersions) {
    app();
    test::MessageRecorder msgs;
    struct Case {
        const char* info;
        const char* current;
        bool update;
    } cases[] = {
        {"#version=2501151\n", "2412201", true},
        {"#version=2412201\n", "2412201", false},
        {"#version=24122019\n", "2412201", false},  // the first seven digits
        {"# version=2501151\n", "2412201", false},
        {"#version=24x2201\n", "2412201", false},  // not a whole number: passed over
        {"#version=24x2201\r\n#version=2501151\r\n", "2412201", true},
        {"nothing\n", "0", false},
        {"#version=2412201\n", "0", true},  // the forced re-download
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        // A fresh stub and installation for each case, so that a request or an args.log left by an
        // earlier row cannot satisfy a later one.
        test::HttpStub stub;
        stub.put("/Down/V_22/Vimbo_22.inf", c.info);
        stub.putWithSum("/Down/V_22/Vimbo_22", kRecorder);
        Installation inst;
        const UpdateCheck r = Check_And_Update(c.current, "/Down/V_22/", inst.env(stub.server()));
        EXPECT_TRUE(r.infoFetched);
        EXPECT_EQ(r.endNow, c.update);
        EXPECT_EQ(stub.requests().contains("/Down/V_22/Vimbo_22"), c.update);
        // The started program runs on its own and writes into inst.folder. Without this wait the
        // temporary folder could be removed under it at the end of the iteration.
        if (c.update) waitForLines(inst.folder + "Temp/args.log");
    }
    EXPECT_TRUE(msgs.messages.isEmpty());
}

TEST(SelfUpdate, NewerProgramLandsInTempAndStartsInRestartMode) {
    app();
    test::HttpStub stub;
    stub.put("/Down/V_22/Vimbo_22.inf", "; published\n#version=2501151\n");
    stub.putWithSum("/Down/V_22/Vimbo_22", kRecorder);
    Installation inst;
    const UpdateCheck r = Check_And_Update("2412201", "/Down/V_22/", inst.env(stub.server()));
    ASSERT_TRUE(r.endNow);
    // HTTP delivers only the bytes, so the execute permission has to be set after the download.
    EXPECT_TRUE(QFileInfo(inst.folder + "Temp/Vimbo_22").isExecutable());
    // The order matters to runRestartMode: the restart word first, then the folder to replace the
    // program in, then the arguments handed on to the restarted program.
    EXPECT_EQ(waitForLines(inst.folder + "Temp/args.log"),
              (QStringList{"재시작", inst.folder, "--home", inst.home}));
    // The running program is not touched by the download.
    QFile old(inst.folder + "Vimbo_22");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old program");
}

TEST(SelfUpdate, NothingHappensWithoutAServer) {
    app();
    // Port 0 lets the system pick a free port. It must be read before close(), because a server
    // that no longer listens reports 0; after closing, connections to it are refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const QString dead = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    Installation inst;
    // What was tried and why it failed, for the re-download's message.
    struct Case {
        QString server, tried, reason;
    } cases[] = {{dead, dead + "/Down/V_22/Vimbo_22.inf", "서버에 연결할 수 없습니다"},
                 {QString(), QString(), "DOWNLOAD_SERVER"}};
    for (const Case& c : cases) {
        // With "0" as the current version any published number would count as newer, so only the
        // failed fetch keeps endNow false.
        const UpdateCheck r = Check_And_Update("0", "/Down/V_22/", inst.env(c.server));
        EXPECT_FALSE(r.infoFetched);
        EXPECT_FALSE(r.endNow);
        EXPECT_EQ(r.tried, c.tried);
        EXPECT_TRUE(r.reason.contains(c.reason)) << r.reason.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(inst.folder + "Temp"));

    // A program refused by its hash list is neither kept nor started.
    test::HttpStub stub;
    stub.put("/Down/V_22/Vimbo_22.inf", "#version=2501151\n");
    stub.putWithSum("/Down/V_22/Vimbo_22", kRecorder, "another program");
    const UpdateCheck r = Check_And_Update("2412201", "/Down/V_22/", inst.env(stub.server()));
    // The version file did arrive; the failure belongs to the later program download, which is why
    // tried names the program and not the .inf.
    EXPECT_TRUE(r.infoFetched);
    EXPECT_FALSE(r.endNow);
    EXPECT_FALSE(QFileInfo::exists(inst.folder + "Temp/Vimbo_22"));
    EXPECT_TRUE(r.tried.endsWith("/Down/V_22/Vimbo_22")) << r.tried.toStdString();
    EXPECT_TRUE(r.reason.contains("SHA256SUMS")) << r.reason.toStdString();
}

namespace {
// Simulated time: only wait() advances seconds, so minutes of retrying take no real time.
// replace() fails until seconds reaches freeAfter, and replacedAt stays -1 if it never succeeds.
struct FakeActions : RestartActions {
    int seconds = 0;
    int freeAfter = 0;  // the old program lets go of its file after this many seconds
    int attempts = 0;
    int replacedAt = -1;
    int failures = 0;
    QString started;
    QStringList startArgs;
    bool replace(const QString&, const QString&) override {
        ++attempts;
        if (seconds < freeAfter) return false;
        replacedAt = seconds;
        return true;
    }
    void wait(int s) override { seconds += s; }
    bool start(const QString& program, const QStringList& args) override {
        started = program;
        startArgs = args;
        return true;
    }
    void showFailure() override { ++failures; }
};
}  // namespace

TEST(SelfUpdate, RestartModeWaitsForTheOldProgram) {
    app();
    QTemporaryDir dir;
    const QString folder = dir.path() + "/My Shop/";
    QDir().mkpath(folder);
    const QString running = dir.path() + "/My Shop/Temp/Vimbo_22";
    struct Case {
        const char* name;
        int freeAfter;
        int replacedAt, seconds, attempts, failures;
    } cases[] = {
        {"free at once", 0, 0, 0, 1, 0},
        {"free after 30 s: round 4", 30, 32, 32, 5, 0},
        {"never", 1000000, -1, 25 * 8 + 10 + 5, 28, 1},
    };
    // With freeAfter 30 the attempts at 0, 8, 16 and 24 s fail and the fifth, at 32 s, succeeds.
    // When the file is never freed, the waits add up to 200 + 10 + 5 = 215 s over 28 attempts,
    // followed by one message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeActions a;
        a.freeAfter = c.freeAfter;
        const int rc =
            runRestartMode({"Vimbo_22", "재시작", folder, "--home", "/srv/shop"}, running, a);
        EXPECT_EQ(a.replacedAt, c.replacedAt);
        EXPECT_EQ(a.seconds, c.seconds);
        EXPECT_EQ(a.attempts, c.attempts);
        EXPECT_EQ(a.failures, c.failures);
        EXPECT_EQ(rc, c.failures ? 1 : 0);
        // Expected in the "never" case too: after the failure message the program in the folder is
        // still started, although the return code is 1.
        EXPECT_EQ(a.started, QDir(folder).absolutePath() + "/Vimbo_22");
        // The restart word and the folder are stripped, otherwise the started program would enter
        // restart mode again.
        EXPECT_EQ(a.startArgs, (QStringList{"--home", "/srv/shop"}));
    }
    // No folder, or one that does not exist: the message, nothing replaced or started.
    for (const QStringList& args : {QStringList{"Vimbo_22", "재시작"},
                                    QStringList{"Vimbo_22", "재시작", dir.path() + "/missing/"}}) {
        FakeActions a;
        EXPECT_EQ(runRestartMode(args, running, a), 1);
        EXPECT_EQ(a.attempts, 0);
        EXPECT_EQ(a.failures, 1);
        EXPECT_TRUE(a.started.isEmpty());
    }
    EXPECT_TRUE(isRestartMode({"Vimbo_22", "재시작", folder}));
    // The word counts only directly after the program name, not further along.
    EXPECT_FALSE(isRestartMode({"Vimbo_22", "/x", "재시작"}));
    EXPECT_FALSE(isRestartMode({"Vimbo_22"}));
}

TEST(SelfUpdate, ReplacingPutsTheNewProgramInPlaceWhole) {
    QTemporaryDir dir;
    const QString source = dir.path() + "/new";
    const QString target = dir.path() + "/Vimbo_22";
    for (const auto& [path, body] : {std::pair{source, QByteArray("new program")},
                                     std::pair{target, QByteArray("old program")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    // The base class does the real file work that FakeActions overrides.
    RestartActions real;
    ASSERT_TRUE(real.replace(source, target));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "new program");
    EXPECT_TRUE(QFileInfo(target).isExecutable());
    // The two files are source and target, so replacing copies the source and does not use it up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);  // no copy left beside
    // A source that cannot be read leaves the old program.
    EXPECT_FALSE(real.replace(dir.path() + "/missing", target));
    // Reopened by path because a handle opened earlier may still refer to the file as it was
    // before a replacement. The content expected is what the first replacement put there.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "new program");
}
