// The server going away under a signed-in program in network mode: the
// program, in a process of its own started as the program starts, shows the
// lost-connection box over every grid it has open and ends with status 0.
// The first sign-in of the first run meets a server that is not running yet:
// the login tells it as a server not answered and signs in once it runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/windows/registerall.h"
#include "core/appenv.h"
#include "core/db/fbconnection.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/schema/freshdb.h"
#include "core/ui/messagebox.h"
#include "core/ui/subscreen.h"
#include "core/ui/waitwindow.h"
#include "core/ui/windowshell.h"
#include "signin/loginhelpers.h"
#include "signin/windows/loginwindow.h"
#include "support/childpc.h"
#include "support/fbserver.h"
#include "support/selfchild.h"
#include "support/whenmodal.h"

using namespace vimbo;

namespace {

// This PC is the server: its own address is the server address, and the
// program reaches the server at 127.0.0.1 on the port of the client's
// configuration (the child's FIREBIRD folder).
const QString kOwnAddress = QStringLiteral("192.168.77.5");
const QString kLostTitle = QStringLiteral("[ 서버 연결 끊김 ]");

void say(const QString& line) {
    QString one = line;
    one.replace(QLatin1Char('\r'), QStringLiteral("\\r"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\r"));
    std::printf("%s\n", one.toUtf8().constData());
    std::fflush(stdout);
}

QString heard() {
    std::string line;
    std::getline(std::cin, line);
    return QString::fromStdString(line);
}

const char* iconName(ui::Icon icon) {
    switch (icon) {
        case ui::Icon::Information:
            return "information";
        case ui::Icon::Warning:
            return "warning";
        case ui::Icon::Error:
            return "error";
        case ui::Icon::Question:
            return "question";
        case ui::Icon::None:
            break;
    }
    return "none";
}

// The rows of a view now, as a paint would ask for them.
int shownRows(QWidget& root) {
    int rows = 0;
    for (QTableView* v : root.findChildren<QTableView*>())
        if (v->isVisible() && v->model()) rows += v->model()->rowCount();
    return rows;
}

// Answers the program's boxes as a clerk would: the sign-in's refusal is
// noted and closed; the lost-connection box first has every window on the
// screen paint itself whole (grids, headers, the box) and is then closed.
// Every box shown once the server is gone is counted as it shows: the
// lost-connection box once, and any other (a handler's word on the error told
// already, with its text or its own, a box under the lost-connection box)
// stays until the program's end closes it.
class Boxes : public QObject {
  public:
    Boxes() {
        qApp->installEventFilter(this);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<ui::MessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == last_) return;
            if (box->text().startsWith(kLostTitle)) {
                last_ = box;
                int painted = 0;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && !w->grab().isNull()) ++painted;
                ++lostBoxes;
                // The docked windows' grids show the rows of the lost connection no more.
                say(QStringLiteral("LOSTBOX %1|%2|%3 windows painted|main rows=%4")
                        .arg(QLatin1String(iconName(box->icon())), box->text().section(QLatin1Char('\n'), 0, 0))
                        .arg(painted)
                        .arg(Main_Form ? shownRows(*Main_Form) : -1));
                box->accept();
            } else if (box->windowTitle() == QStringLiteral("자료서버 접속 실패")) {
                last_ = box;
                say(QStringLiteral("UNREACHED %1|%2|%3")
                        .arg(box->windowTitle(), QLatin1String(iconName(box->icon())),
                             box->text()));
                box->accept();
            }
        });
        timer_.start();
    }
    int lostBoxes = 0;
    int lostShown = 0;   // boxes of the lost connection's text
    int otherBoxes = 0;  // every box shown after the first of those, and any other
    bool serverGone = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<ui::MessageBox*>(watched);
        if (!box || event->type() != QEvent::Show || !serverGone) return false;
        if (box->text().startsWith(kLostTitle) && ++lostShown == 1) return false;
        ++otherBoxes;
        say(QStringLiteral("OTHERBOX %1|%2").arg(box->windowTitle(), box->text()));
        return false;
    }

  private:
    QPointer<ui::MessageBox> last_;
    QTimer timer_;
};

}  // namespace

// The program as main() starts it, in network mode, signing in through its
// login window; CASE names the window left open over the customer window and
// how the loss is met: "editor-idle" (the sale editor, met by the main
// window's timer), "list-click" (the slip list, met by its 확인) or
// "collection-f12" (the collection dialog, met by its F12 save and close,
// whose handler catches the error after it was told).
TEST(LostServerChild, RunsTheProgram) {
    const QString folder = qEnvironmentVariable("VIMBO_LOST_FOLDER");
    if (folder.isEmpty()) GTEST_SKIP() << "started only by LostServer tests";
    const QString runCase = qEnvironmentVariable("VIMBO_LOST_CASE");
    static int argc = 1;
    static char name[] = "Vimbo_22";
    static char* argv[] = {name, nullptr};
    ui::useKoreanDates();
    ui::Application app(argc, argv);
    ProgramFolder::setPath(folder);
    prepareFirebirdEnvironment();
    ui::installQtKorean();
    ui::installMessageBoxes();
    ui::installSaveWaitWindow();
    QApplication::setApplicationName(QStringLiteral("Vimbo_22"));
    signin::installMainFormServices();
    registerAllWindows();
    mainFormServices().ownAddress = [] { return kOwnAddress; };

    TDM1 dm;
    DM1 = &dm;
    installLostConnectionEnd(dm);
    Boxes boxes;

    int rc = -1;
    {
        TMain_Form main;
        test::whenModal<signin::TMainTop_Pass_Form>([&](signin::TMainTop_Pass_Form* login) {
            login->ui->RzEdit1->setText(QStringLiteral("boss-pw"));
            login->ui->bt_Login->click();
            if (login->isVisible()) {
                // Refused: the window stays for another try.
                say(QStringLiteral("REFUSED"));
                if (heard() != QStringLiteral("again")) return;
                login->ui->RzEdit1->setText(QStringLiteral("boss-pw"));
                login->ui->bt_Login->click();
            }
        });
        main.FormCreate({QStringLiteral("Vimbo_22")});
        ASSERT_TRUE(main.signedIn());
        main.show();

        // The start screen docks the customer window in slip mode; the window
        // named by the case opens over it, and the parent is told.
        std::unique_ptr<test::WhenModal> over;
        QTimer open;
        open.setInterval(20);
        QObject::connect(&open, &QTimer::timeout, [&] {
            if (Sub_Screen_Name != QStringLiteral("Main_JunPu_Form") || !main.subScreen()) return;
            open.stop();
            say(QStringLiteral("DOCKED rows=%1").arg(shownRows(main)));
            const bool editor = runCase == QStringLiteral("editor-idle");
            const bool collection = runCase == QStringLiteral("collection-f12");
            over = std::make_unique<test::WhenModal>([&, editor, collection](QWidget* w) {
                say(QStringLiteral("OPEN %1 rows=%2").arg(w->objectName()).arg(shownRows(*w)));
                say(QStringLiteral("READY"));
                if (heard() != QStringLiteral("go")) return;
                boxes.serverGone = true;
                if (collection) {
                    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
                    QApplication::sendEvent(w, &f12);
                } else if (editor) {
                    // The main window's idle tick of the working date, due now.
                    main.S_Timer->setInterval(1);
                    main.bt_TimeClick();
                } else if (auto* find = w->findChild<QPushButton*>(QStringLiteral("RzBitBtn50"))) {
                    find->click();
                }
            });
            QWidget* docked = ui::movedPanel(main.subScreen());
            docked
                ->findChild<QPushButton*>(editor       ? QStringLiteral("RzBitBtn38")
                                          : collection ? QStringLiteral("RzBitBtn10")
                                                       : QStringLiteral("btTopList"))
                ->click();
        });
        open.start();
        rc = app.exec();
        main.finishSignalClose();
    }
    DM1 = nullptr;
    say(QStringLiteral("ENDED %1").arg(rc));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(boxes.lostBoxes, 1);
    EXPECT_EQ(boxes.otherBoxes, 0);
}

namespace {

// The served database of the runs: the program folder inside the server's
// folder (the server opens only files below it), a customer with slips of
// today, the administrator, and the network mode with this PC as the server.
class NetworkShop {
  public:
    explicit NetworkShop(test::PrivateServer& server) : server_(server) {
        prepareFirebirdEnvironment();
        folder = server.folder() + QStringLiteral("/prog/");
        QDir().mkpath(folder + QStringLiteral("Data"));
        db::Connection c(QStringLiteral("setup"), 1);
        c.create({server.address(QStringLiteral("prog/Data/V_22_DATA.FDB")),
                  QStringLiteral("SYSDBA"), server.password()});
        ensureSchema(c);
        c.execute(QStringLiteral(
            "INSERT INTO ID_PASS (ID_COUNT, ID, PASS, ID_NAME, CON_NAME, ID_MEM, CON_1, CON_2, "
            "CON_3, CON_4, CON_5, CON_6, CON_7, CON_8, CON_9) VALUES (1, 'boss', 'boss-pw', "
            "'대표', '관리자용', 'No', 'Yes', 'Yes', 'Yes', 'Yes', 'Yes', 'Yes', 'Yes', 'Yes', "
            "'Yes')"));
        c.execute(
            QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME, GG_SG_M_GOGAEKCOUNT, "
                           "GG_SG_GG_N, GG_SHARE_N) VALUES (1000, ?, 0, 0, 1)"),
            {QStringLiteral("가나상사")});
        for (int k = 0; k < 3; ++k)
            c.execute(
                QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, "
                               "JUNPU_GUBUN, JUNPU_GUBUN_S, PANMAEDATE, PANMAENAME, PANMAEPAY) "
                               "VALUES (?, 1000, 5, '판 매', 'TODAY', ?, ?)"),
                {5000 + k, QStringLiteral("거래 %1").arg(k + 1), 1000 * (k + 1)});
        c.detach();
        IniFile ini(folder + QStringLiteral("VOSK_CONFIG.INI"));
        ini.writeString(QStringLiteral("DATABASE"), QStringLiteral("DB_PASSWORD"),
                        server.password());
        ini.writeString(QStringLiteral("프로그램정보"), QStringLiteral("제품정보"),
                        QStringLiteral("네트웍"));
        ini.writeString(QStringLiteral("프로그램정보"), QStringLiteral("네트웍_IP") + folder,
                        kOwnAddress);
        ini.writeString(QStringLiteral("프로그램정보"), QStringLiteral("네트웍_ID") + folder,
                        QStringLiteral("boss"));
        // The client's own configuration: the server's port for "127.0.0.1:path".
        QDir().mkpath(client_.path());
        QFile conf(client_.path() + QStringLiteral("/firebird.conf"));
        conf.open(QIODevice::WriteOnly);
        conf.write(QStringLiteral("RemoteServicePort = %1\n").arg(server.port()).toUtf8());
    }

    // The program started on the shop with the case, its output merged.
    bool start(QProcess& program, const QString& runCase) {
        QTemporaryDir* home = new QTemporaryDir;  // System.ini of the run
        homes_.emplace_back(home);
        return test::startSelfChild(program, QStringLiteral("LostServerChild.RunsTheProgram"),
                                    {{QStringLiteral("VIMBO_LOST_FOLDER"), folder},
                                     {QStringLiteral("VIMBO_LOST_CASE"), runCase},
                                     {QStringLiteral("FIREBIRD"), client_.path()},
                                     {QStringLiteral("XDG_CONFIG_HOME"), home->path()}});
    }

    QString folder;

  private:
    test::PrivateServer& server_;
    QTemporaryDir client_;
    std::vector<std::unique_ptr<QTemporaryDir>> homes_;
};

void tell(QProcess& program, const char* word) {
    program.write(word);
    program.write("\n");
    program.waitForBytesWritten(30000);
}

}  // namespace

TEST(LostServer, ANetworkModeProgramShowsTheBoxOverItsGridsAndEndsWithStatusZero) {
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    NetworkShop shop(server);
    const QString database = QStringLiteral("127.0.0.1:") + shop.folder + "Data/V_22_DATA.FDB";

    struct Case {
        const char* name;
        bool serverFirstDown;  // the first sign-in meets no server
        bool kill;             // SIGKILL rather than SIGTERM
        const char* window;    // what stands open over the customer window
    };
    const Case cases[] = {{"editor-idle", true, false, "PanMae_IN_Form"},
                          {"list-click", false, true, "PanMae_TopList_Form"},
                          {"collection-f12", false, true, "PanMae_Hang_Form"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.serverFirstDown) server.stop();
        QProcess program;
        ASSERT_TRUE(shop.start(program, QString::fromLatin1(c.name)));
        QByteArray seen;
        if (c.serverFirstDown) {
            const QString refusal = test::lineOf(program, seen, "UNREACHED ");
            // Told as a server that did not answer, where it looked, what to
            // check and that 로그인 tries again; nothing was lost.
            EXPECT_TRUE(
                refusal.startsWith("UNREACHED 자료서버 접속 실패|warning|자료서버에 "
                                   "접근할수 없습니다"))
                << refusal.toStdString();
            EXPECT_TRUE(refusal.contains("[접속 주소] " + database)) << refusal.toStdString();
            EXPECT_TRUE(refusal.contains("[원인] 자료서버가 응답하지 않습니다."));
            EXPECT_TRUE(refusal.contains("[로그인]을 다시 누르면 다시 접속합니다."));
            EXPECT_FALSE(refusal.contains(kLostTitle));
            EXPECT_FALSE(refusal.contains("저장되지 않았습니다"));
            EXPECT_FALSE(test::lineOf(program, seen, "REFUSED").isEmpty());
            ASSERT_TRUE(server.restart()) << server.error().toStdString();
            tell(program, "again");
        }
        // Docked with the customer's slips, the window over it showing rows.
        const QString docked = test::lineOf(program, seen, "DOCKED ");
        EXPECT_NE(docked, "DOCKED rows=0");
        const QString opened = test::lineOf(program, seen, "OPEN ");
        EXPECT_TRUE(opened.startsWith(QStringLiteral("OPEN ") + c.window)) << opened.toStdString();
        ASSERT_FALSE(test::lineOf(program, seen, "READY").isEmpty());

        if (c.kill)
            server.kill();
        else
            server.stop();
        tell(program, "go");
        const QString box = test::lineOf(program, seen, "LOSTBOX ");
        EXPECT_TRUE(box.startsWith("LOSTBOX error|" + kLostTitle)) << box.toStdString();
        EXPECT_TRUE(box.endsWith("|main rows=0")) << box.toStdString();
        program.waitForFinished(120000);
        seen += program.readAll();
        ASSERT_EQ(program.state(), QProcess::NotRunning) << seen.toStdString();
        // Ended by itself: no crash (a signal), no hang.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << seen.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << seen.toStdString();
        EXPECT_TRUE(seen.contains("ENDED 0")) << seen.toStdString();
        // Told once: no handler showed the error again, no box went under it.
        EXPECT_FALSE(seen.contains("OTHERBOX")) << seen.toStdString();
        ASSERT_TRUE(server.restart()) << server.error().toStdString();
        if (::testing::Test::HasFailure()) std::cerr << seen.toStdString();
    }
}
