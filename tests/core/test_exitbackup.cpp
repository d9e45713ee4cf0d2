// Closing the main window: placement, the exit window and the day's backup.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkInterface>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstdio>

#include "core/backup/exitbackup.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/mainform/endform.h"
#include "core/mainform/mainform.h"
#include "core/programfolder.h"
#include "support/fbserver.h"
#include "support/testdb.h"
#include "support/widgetdrive.h"

using namespace vimbo;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

QApplication& app() { return test::ensureApp("test_exitbackup"); }

// Runs fn on the exit window once it shows modally; counts how often it did.
int g_exitWindows = 0;
void whenExitWindow(std::function<void(TEnd_Form*)> fn) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, fn] {
        if (auto* w = qobject_cast<TEnd_Form*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            ++g_exitWindows;
            fn(w);
        }
    });
    poll->start();
}

int countRows(const QString& database, const QString& table) {
    db::Connection c(QStringLiteral("check"), 1);
    db::ConnectOptions o;
    o.database = database;
    o.password = TDM1::databasePassword();
    c.attach(o);
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

QString gfixReport(const QString& file) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("gfix"), {"-v", "-full", "-user", "SYSDBA", file});
    p.waitForFinished(60000);
    return QString::number(p.exitCode()) + QString::fromLocal8Bit(p.readAll()).trimmed();
}

QStringList temporaries(const QString& folder) {
    return QDir(folder).entryList({"*.tmp-*"}, QDir::Files | QDir::Hidden);
}

// A business database made on the private server by a process of its own.
bool createOn(const test::PrivateServer& server, const QString& db) {
    QProcess create;
    create.start(VIMBO_DBPROBE, {db, server.password(), "create"});
    return create.waitForFinished(120000) && create.exitCode() == 0;
}

void addCustomers(db::Connection& c, int first, int count) {
    for (int k = first; k < first + count; ++k)
        c.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, ?)",
                  {k, QStringLiteral("똠햏 %1").arg(k)});
}

}  // namespace

TEST(ExitBackup, PlacementAtClose) {
    app();
    test::TestDb t;
    struct Case {
        int width, height;
        bool maximised;
        QString state, storedWidth, storedHeight;
    } cases[] = {
        {1000, 700, false, "", "1024", "728"},
        {1400, 750, false, "", "1400", "728"},  // 729..767 shrinks to 728
        {1400, 768, false, "", "1400", "768"},
        {1500, 900, true, "wsMaximized", "keep", "keep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        IniFile ini(ProgramFolder::path() + "VOSK_CONFIG.INI");
        ini.writeString("프로그램정보", "메인화면_가로", "keep");
        ini.writeString("프로그램정보", "메인화면_세로", "keep");
        TMain_Form main;  // not signed in: no exit window
        main.setMinimumSize(1, 1);
        main.resize(c.width, c.height);
        if (c.maximised) main.setWindowState(Qt::WindowMaximized);
        EXPECT_TRUE(main.FormCloseQuery());
        IniFile after(ProgramFolder::path() + "VOSK_CONFIG.INI");
        EXPECT_EQ(after.readString("프로그램정보", "메인화면_설정"), c.state);
        EXPECT_EQ(after.readString("프로그램정보", "메인화면_가로"), c.storedWidth);
        EXPECT_EQ(after.readString("프로그램정보", "메인화면_세로"), c.storedHeight);
    }
}

TEST(ExitBackup, ConfirmedExitWritesABackupThatOpensAsItIs) {
    app();
    test::TestDb t;
    test::MessageRecorder msgs;
    addCustomers(t.conn(), 1, 5);
    const QString date = "2024-12-20";
    const QString expected = ProgramFolder::path() + "Backup/F_20241220_V11_DATA.FDB";

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        if (round == 2) {
            t.dm().connectBusiness(t.dataFile());
            addCustomers(t.conn(), 100, 3);  // the second exit that day replaces the first backup
        }
        const int rows = t.conn().scalar("SELECT COUNT(*) FROM GOGAEK").toInt();
        ASSERT_GE(rows, round == 1 ? 5 : 8);
        TMain_Form main;
        main.setWorkingDate(date);
        QString label;
        bool onBackupPage = false;
        whenExitWindow([&](TEnd_Form* end) {
            EXPECT_EQ(end->ui->backup_label->text(), expected);
            end->ui->RzBitBtn6->click();
            label = end->ui->backup_label->text();
            onBackupPage = end->ui->RzPageControl1->currentWidget() == end->ui->TabSheet3;
        });
        main.show();
        main.close();
        EXPECT_FALSE(main.isVisible());
        EXPECT_EQ(main.windowTitle(), "종료");
        EXPECT_FALSE(t.conn().connected());
        EXPECT_EQ(label, expected);
        EXPECT_TRUE(onBackupPage);
        EXPECT_TRUE(msgs.messages.isEmpty()) << msgs.messages.join('\n').toStdString();
        ASSERT_TRUE(QFileInfo::exists(expected));
        EXPECT_EQ(countRows(expected, "GOGAEK"), rows);
        EXPECT_EQ(gfixReport(expected), "0");
        EXPECT_TRUE(temporaries(ProgramFolder::path() + "Backup").isEmpty());
        EXPECT_EQ(IniFile(ProgramFolder::path() + "VOSK_CONFIG.INI")
                      .readString("프로그램정보", "백업_드라이브"),
                  "0");
    }
}

TEST(ExitBackup, CancelKeepsTheMainWindowAndNoExitWindowWithoutOne) {
    app();
    test::TestDb t;
    test::MessageRecorder msgs;
    TMain_Form main;
    main.setWorkingDate("2024-12-20");
    main.show();
    // "취   소" keeps the main window; the next exit window opens on the backup page again.
    // Esc cancels as well: a key that ends the program with a backup would be a trap.
    for (const char* button : {"RzBitBtn1", "RzBitBtn5", "Esc"}) {
        whenExitWindow([&](TEnd_Form* end) {
            EXPECT_EQ(end->ui->RzPageControl1->currentWidget(), end->ui->TabSheet1);
            EXPECT_FALSE(end->ui->RzPageControl1->tabBar()->isVisible());
            if (std::string(button) == "Esc") {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(end, &esc);
            } else {
                end->findChild<QPushButton*>(button)->click();
            }
        });
        main.close();
        EXPECT_TRUE(main.isVisible()) << button;
        EXPECT_TRUE(t.conn().connected());
    }
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder::path() + "Backup/F_20241220_V11_DATA.FDB"));

    // Hosted mode, a start without login and a close by signal: no exit window.
    const int before = g_exitWindows;
    {
        TMain_Form hosted;
        hosted.setWorkingDate("2024-12-20");
        hosted.setModeCaption("서버 제품");
        hosted.show();
        EXPECT_TRUE(hosted.close());
    }
    {
        TMain_Form noLogin;
        noLogin.show();
        EXPECT_TRUE(noLogin.close());
    }
    {
        TMain_Form bySignal;
        bySignal.setWorkingDate("2024-12-20");
        bySignal.resize(1000, 700);
        bySignal.show();
        bySignal.closeForSignal();
        EXPECT_FALSE(bySignal.isVisible());
        EXPECT_EQ(IniFile(ProgramFolder::path() + "VOSK_CONFIG.INI")
                      .readString("프로그램정보", "메인화면_세로"),
                  "728");
    }
    EXPECT_EQ(g_exitWindows, before);
    main.hide();
}

TEST(ExitBackup, AFailedBackupIsReportedAndKeepsTheEarlierOne) {
    app();
    test::TestDb t;
    test::MessageRecorder msgs;
    const QString folder = ProgramFolder::path() + "Backup/";
    const QString target = folder + "F_20241220_V11_DATA.FDB";
    {
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier backup");
    }
    // The restore cannot write its file (a folder stands in its way); the
    // program runs as root here, so permissions would not stop it.
    const QString blocker =
        target + QStringLiteral(".tmp-%1.FDB").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QDir().mkpath(blocker));

    TMain_Form main;
    main.setWorkingDate("2024-12-20");
    whenExitWindow([&](TEnd_Form* end) { end->ui->RzBitBtn6->click(); });
    main.show();
    main.close();
    EXPECT_FALSE(main.isVisible());  // the end follows the message
    ASSERT_EQ(msgs.messages.size(), 1);
    EXPECT_TRUE(msgs.messages[0].startsWith("[백업 실패] 자료 백업을 하지 못했습니다."));
    EXPECT_TRUE(msgs.messages[0].contains(target));
    QFile earlier(target);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier backup");
    QDir().rmdir(blocker);
    EXPECT_TRUE(temporaries(folder).isEmpty());
}

TEST(ExitBackup, DatabasesOnThisPc) {
    struct Case {
        const char* database;
        bool onThisPc;
    } cases[] = {
        {"/home/shop/Data/V_22_DATA.FDB", true},
        {"Data/V_22_DATA.FDB", true},
        {"C:\\Morvane\\Vimbo_22\\DATA\\V_22_DATA.FDB", true},
        {"d:\\Shop\\DATA\\V_22_DATA.FDB", true},
        {"127.0.0.1:/srv/V_22_DATA.FDB", true},
        {"127.0.0.1/3051:/srv/V_22_DATA.FDB", true},
        {"localhost:C:\\Shop\\DATA\\V_22_DATA.FDB", true},
        {"LOCALHOST/3050:/srv/x.fdb", true},
        {"192.168.0.10:/srv/V_22_DATA.FDB", false},
        {"192.168.0.10/3050:C:\\Shop\\V_22_DATA.FDB", false},
        {"shopserver:/srv/V_22_DATA.FDB", false},
        {"127.0.0.2:/srv/x.fdb", false},
        {"\\\\shopserver\\share\\V_22_DATA.FDB", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(backup::databaseOnThisPc(c.database), c.onThisPc) << c.database;

    // The server PC's settings may name it by its own name or address.
    QStringList own{QHostInfo::localHostName() + QStringLiteral(":/srv/V_22_DATA.FDB")};
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (!a.scopeId().isEmpty()) continue;
        own << (a.protocol() == QAbstractSocket::IPv6Protocol
                    ? QStringLiteral("[%1]/3050:/srv/V_22_DATA.FDB").arg(a.toString())
                    : a.toString() + QStringLiteral("/3050:/srv/V_22_DATA.FDB"));
    }
    for (const QString& d : own) EXPECT_TRUE(backup::databaseOnThisPc(d)) << d.toStdString();
}

TEST(ExitBackup, BackupFromAServerWhileAnotherPcWrites) {
    app();
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString db = server.address("V_22_DATA.FDB");
    ASSERT_TRUE(createOn(server, db));

    QProcess writer;  // another PC, connected and writing throughout
    writer.start(VIMBO_DBPROBE, {db, server.password(), "keep-writing", "1"});
    auto lastKey = [&] {
        int key = 0;
        for (const QByteArray& line : writer.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty()) key = line.trimmed().toInt();
        return key;
    };
    int committed = 0;
    for (int i = 0; i < 200 && committed < 20; ++i) {
        writer.waitForReadyRead(500);
        committed = qMax(committed, lastKey());
    }
    ASSERT_GE(committed, 20);

    QTemporaryDir out;
    const QString target = out.path() + "/F_20241220_V11_DATA.FDB";
    const backup::Outcome r = backup::backupDatabase(db, server.password(), target);
    writer.kill();
    writer.waitForFinished(10000);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.path, target);
    // Every row committed before the backup began is in it; the file opens as it is.
    EXPECT_GE(countRows(target, "GOGAEK"), committed);
    EXPECT_EQ(gfixReport(target), "0");
    EXPECT_EQ(QFileInfo(target).ownerId(), ::getuid());
    EXPECT_TRUE(temporaries(out.path()).isEmpty());
}

TEST(ExitBackup, DriveChooserAndFolders) {
    app();
    test::TestDb t;
    const QString own = ProgramFolder::path();
    const QStringList volumes = backup::backupVolumes(own);
    ASSERT_FALSE(volumes.isEmpty());
    EXPECT_EQ(backup::backupFolder(volumes[0], own), own + "Backup/");
    EXPECT_EQ(backup::backupFolder("/mnt/d/", "/home/shop/"),
              "/mnt/d/" + backup::backupFolder("/", "/home/shop/").mid(1));
    EXPECT_EQ(backup::backupFileName("2024-12-20"), "F_20241220_V11_DATA.FDB");

    // A stored index that is not a number or out of range selects the program's own volume.
    for (const char* stored : {"abc", "-1", "999", ""}) {
        IniFile(own + "VOSK_CONFIG.INI").writeString("프로그램정보", "백업_드라이브", stored);
        TMain_Form main;
        main.setWorkingDate("2024-12-20");
        TEnd_Form end(&main);
        EXPECT_EQ(end.ui->RzDriveCB->currentIndex(), 0) << stored;
        EXPECT_EQ(end.ui->backup_label->text(), own + "Backup/F_20241220_V11_DATA.FDB");
        end.setWindowTitle("취소");
    }
}

// A started copy ends the program without the exit window; a re-download
// that fetched nothing says why and leaves the program running, its exit
// window and backup still to come.
TEST(ExitBackup, ReDownloadEndsOnlyWhenACopyStarted) {
    app();
    struct Case {
        UpdateOutcome outcome;
        QString shown;  // part of the message; empty: none
    } cases[] = {
        {{true, {}, {}}, {}},
        {{false, "https://example.invalid/Down/V_22/Vimbo_22.inf", "서버에 연결할 수 없습니다"},
         "https://example.invalid/Down/V_22/Vimbo_22.inf\r사유: 서버에 연결할 수 없습니다"},
        {{false, {}, "업데이트 기능이 설치되어 있지 않습니다."}, "주소: -\r사유: 업데이트"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        test::TestDb t;
        test::MessageRecorder msgs;
        // The program folder's Temp/, not the executable's.
        const QString temp = ProgramFolder::sub("Temp");
        QDir().mkpath(temp);
        for (const char* name : {"Vimbo_22", "Vimbo_22.zip"}) {
            QFile f(temp + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("left over");
        }
        const auto saved = mainFormServices().selfUpdateCheck;
        QStringList asked;
        bool tempClearedFirst = false;
        mainFormServices().selfUpdateCheck = [&](const QString& version, const QString& path) {
            asked << version << path;
            tempClearedFirst =
                !QFileInfo::exists(temp + "Vimbo_22") && !QFileInfo::exists(temp + "Vimbo_22.zip");
            return c.outcome;
        };
        const int before = g_exitWindows;
        TMain_Form main;
        main.setWorkingDate("2024-12-20");
        main.show();
        QAction* item = main.actionNamed("UpDate1");
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        EXPECT_EQ(item->text(), "프로그램 다시 다운받기 (UpDate)");
        item->trigger();
        test::settle();
        EXPECT_EQ(asked, (QStringList{"0", "/Down/V_22/"}));
        EXPECT_TRUE(tempClearedFirst);
        EXPECT_EQ(g_exitWindows, before);
        mainFormServices().selfUpdateCheck = saved;
        if (c.shown.isEmpty()) {
            EXPECT_FALSE(main.isVisible());
            EXPECT_TRUE(msgs.messages.isEmpty()) << msgs.messages.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(msgs.messages.size(), 1);
        EXPECT_TRUE(msgs.messages[0].contains(c.shown)) << msgs.messages[0].toStdString();
        EXPECT_FALSE(msgs.messages[0].contains("종료")) << msgs.messages[0].toStdString();
        // Still running, the database attached and the settings rows open.
        EXPECT_TRUE(main.isVisible());
        EXPECT_TRUE(t.conn().connected());
        ASSERT_TRUE(DM1);
        for (const char* shared : {"CONFIG1_Query1", "CON_2_Q"})
            EXPECT_TRUE(DM1->dataset(shared)->isOpen()) << shared;
        // The exit later is the ordinary one, with its window and backup.
        const QString backup = ProgramFolder::path() + "Backup/F_20241220_V11_DATA.FDB";
        QFile::remove(backup);
        whenExitWindow([](TEnd_Form* end) { end->ui->RzBitBtn6->click(); });
        main.close();
        EXPECT_FALSE(main.isVisible());
        EXPECT_EQ(g_exitWindows, before + 1);
        EXPECT_TRUE(QFileInfo::exists(backup));
    }
}

namespace {

// Processes whose command line names text (gbak of one backup).
QList<qint64> processesNaming(const QString& text) {
    QList<qint64> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number) continue;
        QFile f("/proc/" + entry + "/cmdline");
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text.toUtf8())) found << pid;
    }
    return found;
}

// A pid that surely runs no process now: a child that has ended.
qint64 endedPid() {
    QProcess p;
    p.start("true", {});
    p.waitForFinished(10000);
    return p.processId() ? p.processId() : qint64(999999);
}

}  // namespace

// Left-overs of a backup whose process died go at the next backup; those of a
// running process stay. The copies on the way are the user's only, the
// finished one the user's and group's.
TEST(ExitBackup, LeftOversOfDeadBackupsGoAndTheCopiesArePrivate) {
    app();
    // Started before the database is open: a child would inherit its file lock.
    QProcess sleeper;  // a backup of another running program
    sleeper.start("sleep", {"30"});
    ASSERT_TRUE(sleeper.waitForStarted());
    const qint64 dead = endedPid();
    test::TestDb t;
    const QString folder = ProgramFolder::path() + "Backup/";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + "F_20241220_V11_DATA.FDB";
    const QStringList stale = {QStringLiteral("F_20241219_V11_DATA.FDB.tmp-%1.fbk").arg(dead),
                               QStringLiteral("F_20241220_V11_DATA.FDB.tmp-%1.FDB").arg(dead)};
    const QStringList running = {
        QStringLiteral("F_20241220_V11_DATA.FDB.tmp-%1.fbk").arg(sleeper.processId())};
    for (const QString& name : stale + running + QStringList{"F_x.FDB.tmp-notapid.fbk"}) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("part of a backup");
    }

    t.conn().detach();  // the embedded engine lets one process hold the file
    QMap<QString, QFile::Permissions> seen;  // the copies on the way, as the tools ran
    const backup::Outcome r =
        backup::backupDatabase(t.dataFile(), TDM1::databasePassword(), target, [&] {
            const QString stem = target + QStringLiteral(".tmp-%1").arg(QCoreApplication::applicationPid());
            for (const QString& f : {stem + ".fbk", stem + ".FDB"})
                if (QFileInfo::exists(f)) seen[QFileInfo(f).suffix()] = QFileInfo(f).permissions();
        });
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    sleeper.kill();
    sleeper.waitForFinished();

    QStringList left = temporaries(folder);
    left.sort();
    QStringList expected = running + QStringList{"F_x.FDB.tmp-notapid.fbk"};
    expected.sort();
    EXPECT_EQ(left, expected);
    // Owner, group and others; the "user" bits say what this process may.
    const int mask = 0x7077;
    const int own = QFile::ReadOwner | QFile::WriteOwner;
    // The engine gives a database file it creates 0660 whatever the umask: the
    // restored copy is as private as the database itself, the .fbk more so.
    ASSERT_TRUE(seen.contains("fbk"));
    EXPECT_EQ(int(seen["fbk"]) & mask, own);
    if (seen.contains("FDB")) {
        EXPECT_EQ(int(seen["FDB"]) & mask, own | QFile::ReadGroup | QFile::WriteGroup);
    }
    EXPECT_EQ(int(QFileInfo(target).permissions()) & mask,
              own | QFile::ReadGroup | QFile::WriteGroup);
    EXPECT_EQ(countRows(target, "GOGAEK"), countRows(t.dataFile(), "GOGAEK"));
}

TEST(ExitBackupChild, BackUpAStoppedServer) {
    const QString db = qEnvironmentVariable("VIMBO_BACKUP_CHILD_DB");
    if (db.isEmpty()) GTEST_SKIP() << "started only by ExitBackup.GbakEndsWithTheProgram";
    app();
    bool told = false;
    backup::backupDatabase(db, qEnvironmentVariable("VIMBO_BACKUP_CHILD_PASSWORD"),
                           qEnvironmentVariable("VIMBO_BACKUP_CHILD_TARGET"), [&] {
                               if (told) return;
                               told = true;
                               std::printf("STARTED\n");
                               std::fflush(stdout);
                           });
}

// A program killed while gbak works takes gbak with it.
TEST(ExitBackup, GbakEndsWithTheProgram) {
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString db = server.address("V_22_DATA.FDB");
    ASSERT_TRUE(createOn(server, db));
    // A server that does not answer holds gbak for as long as the test needs.
    ::kill(pid_t(server.pid()), SIGSTOP);

    QTemporaryDir out;
    const QString target = out.path() + "/F_20241221_V11_DATA.FDB";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VIMBO_BACKUP_CHILD_DB", db);
    env.insert("VIMBO_BACKUP_CHILD_PASSWORD", server.password());
    env.insert("VIMBO_BACKUP_CHILD_TARGET", target);
    child.setProcessEnvironment(env);
    child.start("/proc/self/exe", {"--gtest_filter=ExitBackupChild.BackUpAStoppedServer"});
    ASSERT_TRUE(child.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    while (!child.readAllStandardOutput().contains("STARTED") && clock.elapsed() < 30000)
        child.waitForReadyRead(100);
    const QString marker = QFileInfo(target).fileName();
    clock.restart();
    while (processesNaming(marker).size() < 1 && clock.elapsed() < 60000) QThread::msleep(50);
    const QList<qint64> gbak = processesNaming(marker);
    EXPECT_FALSE(gbak.isEmpty()) << "gbak did not start";

    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(10000);
    clock.restart();
    while (!processesNaming(marker).isEmpty() && clock.elapsed() < 60000) QThread::msleep(50);
    EXPECT_TRUE(processesNaming(marker).isEmpty()) << "gbak outlived its program";
    ::kill(pid_t(server.pid()), SIGCONT);
}
