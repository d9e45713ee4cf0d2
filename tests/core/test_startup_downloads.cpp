// The start-up downloads on a temporary program folder against a stand-in
// download server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include "core/download/startupdownloads.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "support/httpstub.h"
#include "support/testdb.h"
#include "support/widgetdrive.h"
#include "support/zipwrite.h"

using namespace vimbo;
using namespace vimbo::startup;
using vimbo::test::makeZip;

namespace {

QApplication& app() { return test::ensureApp("test_startup_downloads"); }

// Creates the missing parent folders first, because QFile::open does not make them. An existing
// file is truncated, and f closes on leaving the function.
void touch(const QString& path, const QByteArray& body = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(body);
}

// Every file the start-up may ask for, served with its hash.
void serveEverything(test::HttpStub& stub) {
    stub.putWithSum("/Down/Vimbo_Down_22/Vimbo_Down_V_22.INI", "[marker]\n");
    stub.putWithSum("/Down/Vimbo_Down_22/Vimbo_Down", "#!/bin/sh\n");
    for (const TemplateGroup& g : templateGroups())
        for (const QString& f : g.files)
            stub.putWithSum("/Down/V_22/Down__fr3/" + f, "<fr3 " + f.toUtf8() + ">");
    stub.putWithSum("/Down/V_22/Imege/1_01.png", "png1");
    stub.putWithSum("/Down/V_22/Imege/1_02.png", "png2");
    stub.putWithSum("/Down/V_Ulm/V_JG_GG_TT_GB_2b.fr3", "<ledger>");
}

// The file requests, without the hash lists.
QStringList fileRequests(const test::HttpStub& stub) {
    QStringList r;
    for (const QString& p : stub.requests())
        if (!p.endsWith("/SHA256SUMS")) r << p;
    return r;
}

// Lists the paths in request order, and the cases cut it by position: mid(0, 2) is the marker and
// the downloader, mid(2) is the rest, and mid(5) also skips the first three templates. Reordering
// the list or resizing the first template group shifts those cuts.
QStringList everyFile() {
    QStringList all{"/Down/Vimbo_Down_22/Vimbo_Down_V_22.INI", "/Down/Vimbo_Down_22/Vimbo_Down"};
    for (const TemplateGroup& g : templateGroups())
        for (const QString& f : g.files) all << "/Down/V_22/Down__fr3/" + f;
    all << "/Down/V_22/Imege/1_01.png"
        << "/Down/V_22/Imege/1_02.png"
        << "/Down/V_Ulm/V_JG_GG_TT_GB_2b.fr3";
    return all;
}


}  // namespace

// Runs each case on its own stub and temporary folder: prepare fills the folder,
// runStartupDownloads works on it, then the requests, the fax step count and the files are
// compared. An ASSERT inside prepare or check leaves just that lambda, so the rest of the case
// still runs.
TEST(StartupDownloads, EdgeCasesOnAProgramFolder) {
    app();
    struct Case {
        const char* name;
        const char* subFolder;  // the program folder below the temporary one
        std::function<void(const QString&)> prepare;
        std::function<QStringList()> expectedRequests;
        std::function<void(const QString&)> check;
    };
    const Case cases[] = {
        {"a fresh folder gets the downloader, its marker, templates and pictures", "Shop",
         [](const QString&) {}, [] { return everyFile(); },
         [](const QString& f) {
             EXPECT_TRUE(QFileInfo(f + "Vimbo_Down").isExecutable());
             EXPECT_TRUE(QFileInfo::exists(f + "Vimbo_Down_V_22.INI"));
             EXPECT_FALSE(QFileInfo(f + "Vimbo_Down_V_22.INI").isExecutable());
             EXPECT_TRUE(QFileInfo(f + "Temp").isDir());
             EXPECT_TRUE(QFileInfo(f + "CFG").isDir());
             EXPECT_TRUE(QFileInfo::exists(f + "Report_V/V_WJ_Gong_1a2.fr3"));
             // The ledger is requested as V_JG_GG_TT_GB_2b.fr3 but expected on disk under this
             // Korean name, in the same Report_V folder as the templates.
             EXPECT_TRUE(QFileInfo::exists(f + "Report_V/V_집계_업체별_그룹원장_22b.fr3"));
             EXPECT_TRUE(QFileInfo::exists(f + "1_02.png"));
         }},
        {"a program in its Temp folder only fetches the downloader", "Shop/Temp",
         [](const QString&) {}, [] { return everyFile().mid(0, 2); },
         [](const QString& f) {
             // A start from Temp creates no working folders below itself; the two downloader files
             // are all it fetches.
             EXPECT_FALSE(QFileInfo::exists(f + "Temp"));
             EXPECT_FALSE(QFileInfo::exists(f + "CFG"));
             EXPECT_FALSE(QFileInfo::exists(f + "Report_V"));
         }},
        {"a group whose tested file is present is not fetched", "Shop",
         [](const QString& f) {
             touch(f + "Vimbo_Down");
             touch(f + "R_MaeIB_SB_PRT_2.fr3");  // beside, not in Report_V: does not count
             touch(f + "Report_V/R_MaeIB_SB_PRT_2.fr3");
             // This picture stands for both: with 1_01.png present, 1_02.png is not requested
             // either, though it is missing.
             touch(f + "1_01.png");
         },
         [] {
             // Drops the two downloader entries and the first three templates, which form the
             // group of R_MaeIB_SB_PRT_2.fr3. The other groups are still fetched.
             QStringList r = everyFile().mid(5);
             r.removeAll("/Down/V_22/Imege/1_01.png");
             r.removeAll("/Down/V_22/Imege/1_02.png");
             return r;
         },
         [](const QString& f) {
             EXPECT_FALSE(QFileInfo::exists(f + "Report_V/V_PM_A4_Hap_2.fr3"));
             EXPECT_FALSE(QFileInfo::exists(f + "1_02.png"));
         }},
        {"the postal archive is unpacked only while its database is missing", "Shop",
         [](const QString& f) {
             touch(f + "Vimbo_Down");
             // Four kinds of entry: a plain file, one in nested folders, one that climbs out of
             // the folder and one with an absolute path. The first two are expected below the
             // program folder; the climbing one would land beside Shop.
             ASSERT_TRUE(makeZip(f + "vosk_Post.zip", {{"vosk_Post.mdb", "postal database"},
                                                       {"sub/dir/a.txt", "a"},
                                                       {"../escaped.txt", "bad"},
                                                       {"/tmp/absolute_i21.txt", "bad"}}));
         },
         [] { return everyFile().mid(2); },
         [](const QString& f) {
             QFile mdb(f + "vosk_Post.mdb");
             ASSERT_TRUE(mdb.open(QIODevice::ReadOnly));
             EXPECT_EQ(mdb.readAll(), "postal database");
             EXPECT_TRUE(QFileInfo::exists(f + "sub/dir/a.txt"));
             EXPECT_FALSE(QFileInfo::exists(f + "../escaped.txt"));
         }},
        {"a present postal database keeps the archive untouched", "Shop",
         [](const QString& f) {
             touch(f + "Vimbo_Down");
             touch(f + "vosk_Post.mdb", "mine");
             ASSERT_TRUE(makeZip(f + "vosk_Post.zip", {{"vosk_Post.mdb", "newer"}}));
         },
         [] { return everyFile().mid(2); },
         [](const QString& f) {
             QFile mdb(f + "vosk_Post.mdb");
             ASSERT_TRUE(mdb.open(QIODevice::ReadOnly));
             EXPECT_EQ(mdb.readAll(), "mine");
         }},
        {"an all-present folder makes no request", "Shop",
         [](const QString& f) {
             touch(f + "Vimbo_Down");
             for (const TemplateGroup& g : templateGroups()) touch(f + "Report_V/" + g.tested);
             touch(f + "1_01.png");
             touch(f + "Report_V/V_집계_업체별_그룹원장_22b.fr3");
         },
         [] { return QStringList(); }, [](const QString&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::HttpStub stub;
        serveEverything(stub);
        QTemporaryDir root;
        const QString folder = root.path() + "/" + c.subFolder + "/";
        QDir().mkpath(folder);
        c.prepare(folder);
        download::DownloadRun run(2000);
        int faxSteps = 0;
        runStartupDownloads(folder, {stub.server(), stub.server()}, run, [&] { ++faxSteps; });
        EXPECT_EQ(fileRequests(stub), c.expectedRequests());
        // The fax step runs once per start, except from a Temp folder, where it is left out.
        EXPECT_EQ(faxSteps, QString(c.subFolder).endsWith("Temp") ? 0 : 1);
        c.check(folder);
        EXPECT_FALSE(QFileInfo::exists(root.path() + "/Shop/../escaped.txt"));
    }
    EXPECT_FALSE(QFileInfo::exists("/tmp/absolute_i21.txt"));
}

TEST(StartupDownloads, ARefusingServerCostsOneFailure) {
    app();
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Closing the probe leaves that port without a
    // listener, so connections to it are refused instead of running into a timeout.
    probe.listen(QHostAddress::LocalHost, 0);
    const QString dead = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    QTemporaryDir root;
    const QString folder = root.path() + "/";
    download::DownloadRun run(2000);
    runStartupDownloads(folder, {dead, dead}, run, {});
    // The fresh folder lacks all the files, yet one refused request ends the asking; otherwise
    // each missing file could add its own failed attempt. The CFG folder is made all the same.
    EXPECT_EQ(run.requestCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder + "Vimbo_Down"));
    EXPECT_TRUE(QFileInfo(folder + "CFG").isDir());
}

// The length limit in numbers: 1 + 93 + 6 = 100 characters end exactly on "/Temp/", and a folder
// below it is cut back to the same text, so both count as Temp. With 94 letters the closing slash
// is character 101 and is cut off, so the answer is false.
TEST(StartupDownloads, TheTempTestReadsTheOldFiveCharacters) {
    struct Case {
        QString folder;
        bool temp;
    } cases[] = {
        {"/home/a/Shop/Temp/", true},
        {"/home/a/Shop/temp/", false},  // exact, case-sensitive
        {"/home/a/Shop/MyTemp/", false},
        {"/home/a/Shop/", false},
        {"/" + QString(93, 'a') + "/Temp/", true},  // 100 characters
        // Only the first 100 characters are read.
        {"/" + QString(93, 'a') + "/Temp/Sub/", true},
        {"/" + QString(94, 'a') + "/Temp/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(runsFromTemp(c.folder), c.temp) << c.folder.toStdString();
}

// The four blocks share the stub, the recorded messages, the opened list and the folders on disk,
// so their order matters: the second creates the install folders that the fourth relies on, and
// the third clears the messages and opened files that the fourth expects to be empty.
TEST(StartupDownloads, FaxProgramCheck) {
    app();
    test::HttpStub stub;
    stub.putWithSum("/Down/VIMBO_22_NET.exe", "installer 1");
    stub.putWithSum("/Down/VIMBO_22_NET_2.exe", "installer 2");
    stub.putWithSum("/Down/VIMBO_22_NET_3.exe", "installer 3");
    QTemporaryDir root;
    const QString folder = root.path() + "/Shop/";
    ProgramFolder::setPath(folder);
    // The click handler is given no server address; it comes from this entry in the program
    // folder, so the folder's path has to be set before the click.
    IniFile(folder + "VOSK_CONFIG.INI").writeString("DATABASE", "INSTALLER_SERVER", stub.server());
    const QString installs = root.path() + "/Morvane/";
    // A row counts when its first path, the install folder, exists; the second is the path on the
    // server and the third the file it is saved to.
    const QList<InstallerRow> table = {
        {installs + "Vimbo_22/", "/Down/VIMBO_22_NET.exe", installs + "VIMBO_22_NET.exe"},
        {installs + "Vimbo_22_2/", "/Down/VIMBO_22_NET_2.exe", installs + "VIMBO_22_NET_2.exe"},
        {installs + "Vimbo_22_3/", "/Down/VIMBO_22_NET_3.exe", installs + "VIMBO_22_NET_3.exe"},
    };
    QStringList opened;
    // Records the paths instead of starting the installers. The lambda refers to locals of this
    // test, which is why the hook is emptied at the end.
    mainFormServices().openFile = [&](const QString& p) {
        opened << p;
        return true;
    };
    test::MessageRecorder msgs;
    {
        // No install folder: no download, no message, the start goes on.
        TMain_Form main;
        main.bt_SMS_DownClick(table);
        EXPECT_TRUE(msgs.messages.isEmpty());
        EXPECT_FALSE(main.terminating());
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(fileRequests(stub).isEmpty());
        // The six standard folders never exist here.
        main.bt_SMS_DownClick(standardInstallers());
        EXPECT_FALSE(main.terminating());
    }
    {
        // Two install folders: two installers, the message, the end, two opens.
        QDir().mkpath(installs + "Vimbo_22");
        QDir().mkpath(installs + "Vimbo_22_2");
        TMain_Form main;
        main.bt_SMS_DownClick(table);
        EXPECT_EQ(
            msgs.messages,
            QStringList{"기존 Parvel 프로그램를 종료하시고 프로그램을 재설치해주시기 바랍니다."});
        EXPECT_TRUE(main.terminating());
        // The files are opened in table order. The third row has no install folder, so its
        // installer is neither fetched nor opened.
        EXPECT_EQ(opened,
                  (QStringList{installs + "VIMBO_22_NET.exe", installs + "VIMBO_22_NET_2.exe"}));
        EXPECT_TRUE(QFileInfo(installs + "VIMBO_22_NET.exe").isExecutable());
        EXPECT_FALSE(QFileInfo::exists(installs + "VIMBO_22_NET_3.exe"));
    }
    {
        // The fax program present: nothing at all.
        msgs.messages.clear();
        opened.clear();
        stub.clearRequests();
        touch(folder + "VU_VAD.exe");
        TMain_Form main;
        main.bt_SMS_DownClick(table);
        EXPECT_TRUE(msgs.messages.isEmpty());
        EXPECT_FALSE(main.terminating());
        EXPECT_TRUE(stub.requests().isEmpty());
    }
    {
        // An installer failing its hash is neither announced nor opened.
        QFile::remove(folder + "VU_VAD.exe");
        // The second block left these files behind; without removing them the last check would
        // find the old installer.
        QFile::remove(installs + "VIMBO_22_NET.exe");
        QFile::remove(installs + "VIMBO_22_NET_2.exe");
        // Starts a new hash list, so the sums of the good installers are gone before the two files
        // are put again with contents and sums that do not match.
        QFile::remove(stub.folder() + "/Down/SHA256SUMS");
        stub.putWithSum("/Down/VIMBO_22_NET.exe", "installer 1", "tampered");
        stub.putWithSum("/Down/VIMBO_22_NET_2.exe", "installer 2", "tampered");
        TMain_Form main;
        main.bt_SMS_DownClick(table);
        EXPECT_TRUE(msgs.messages.isEmpty());
        EXPECT_FALSE(main.terminating());
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(installs + "VIMBO_22_NET.exe"));
    }
    mainFormServices().openFile = nullptr;
}
