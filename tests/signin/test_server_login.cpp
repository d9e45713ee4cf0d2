// The internet and hosted modes against a private Firebird server on
// 127.0.0.1: users, rights, password upgrade, binding to one PC, the
// maintenance code, an unreachable server, and the rights step of start-up.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

#include "core/appenv.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/schema/freshdb.h"
#include "core/session.h"
#include "core/ui/messagebox.h"
#include "core/upgrade/schemaupgrade.h"
#include "loginhelpers.h"
#include "signin/password.h"
#include "signin/savedlogin.h"
#include "support/childpc.h"
#include "support/fbserver.h"
#include "support/monthsumcheck.h"
#include "support/savingpc.h"

using namespace vimbo;
using namespace vimbo::signin;

namespace {

// A business database served by a private server, with a program folder
// inside the server's folder (the server only opens files below it).
class ServedDatabase {
  public:
    explicit ServedDatabase(test::PrivateServer& server) {
        prepareFirebirdEnvironment();
        ProgramFolder::setPath(server.folder() + "/prog");
        remote = QString("127.0.0.1/%1").arg(server.port());
        IniFile(ProgramFolder::path() + "VOSK_CONFIG.INI")
            .writeString("DATABASE", "DB_PASSWORD", server.password());
        setup.create({remote + ":" + ProgramFolder::path() + "Data/V_22_DATA.FDB", "SYSDBA",
                      server.password()});
        ensureSchema(setup);
        addUser(1, "boss", hashPassword("boss-pw"), "대표", "관리자용",
                "Yes,Yes,Yes,Yes,Yes,Yes,No,No,Yes", "No");
        addUser(2, "kim", "pw1", "김사원", "입력자용", "Yes,Yes,No,Yes,No,No,No,No,Yes", "No");
        addUser(3, "lee", hashPassword("pw3"), "이사원", "입력자용",
                "Yes,Yes,Yes,Yes,Yes,Yes,Yes,No,Yes", "No");
        dm = std::make_unique<TDM1>();
        DM1 = dm.get();
    }
    ~ServedDatabase() {
        DM1 = nullptr;
        dm.reset();
        setup.detach();
    }
    void addUser(int id, const QString& login, const QString& pass, const QString& name,
                 const QString& cls, const QString& rights, const QString& mem) {
        QVariantList v{id, login, pass, name, cls, mem};
        for (const QString& r : rights.split(',')) v << r;
        setup.execute(
            "INSERT INTO ID_PASS (ID_COUNT, ID, PASS, ID_NAME, CON_NAME, ID_MEM, CON_1, CON_2, "
            "CON_3, "
            "CON_4, CON_5, CON_6, CON_7, CON_8, CON_9) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?)",
            v);
    }
    QString database() const { return remote + ":" + ProgramFolder::path() + "Data/V_22_DATA.FDB"; }
    QString serverDate() {
        return setup.scalar("SELECT CAST('NOW' AS DATE) FROM RDB$DATABASE")
            .toDateTime()
            .date()
            .toString("yyyy-MM-dd");
    }
    QString remote;
    db::Connection setup{"setup", 1};
    std::unique_ptr<TDM1> dm;
};

// One press of the login button on a fresh internet-mode window.
struct Attempt {
    bool signedIn;
    QString message;
};

}  // namespace

TEST(ServerLogin, InternetModeChecksUsersRightsAndBinding) {
    test::app();
    test::PrivateConfigHome home;
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    ServedDatabase db(server);
    test::Messages msgs;

    auto attempt = [&](TMain_Form& main, const QString& id, const QString& password,
                       const QString& address = QString()) -> Attempt {
        main.RzBitBtn2Click();
        auto login = test::openLogin(
            main,
            {{"mode", "인터넷"}, {"internetAddress", address.isEmpty() ? db.remote : address}});
        login->ui->RzEdit8->setText(id);
        const size_t before = msgs.shown.size();
        test::pressLogin(*login, password);
        return {login->succeeded(), msgs.shown.size() > before ? msgs.last() : QString()};
    };

    {
        TMain_Form main;
        const Attempt a = attempt(main, "nobody", "pw1");
        EXPECT_FALSE(a.signedIn);
        EXPECT_EQ(a.message, "입력하신 사용자ID가 없습니다...");
        EXPECT_EQ(main.workingDate(), "서버날짜");
    }
    {
        TMain_Form main;
        const Attempt a = attempt(main, "kim", "pw2");
        EXPECT_FALSE(a.signedIn);
        EXPECT_EQ(a.message, "입력하신 비밀번호가 틀림니다...");
        EXPECT_EQ(db.setup.scalar("SELECT PASS FROM ID_PASS WHERE ID_COUNT = 2").toString(), "pw1");
    }
    {
        // A user with an old clear password: signed in, the password rewritten hashed.
        TMain_Form main;
        const Attempt a = attempt(main, "kim", "pw1");
        ASSERT_TRUE(a.signedIn) << a.message.toStdString();
        EXPECT_EQ(main.workingDate(), db.serverDate());
        EXPECT_EQ(main.modeCaption(), "인터넷 제품");
        EXPECT_EQ(main.labelNamed("RzPanel11")->text(), "사용자용");
        EXPECT_EQ(main.userName(), "김사원");
        EXPECT_EQ(main.loginId(), "kim");
        const char* expected[] = {"", "Yes", "Yes", "No", "Yes", "No", "No", "No", "No", "Yes"};
        for (int n = 1; n <= 9; ++n) {
            EXPECT_EQ(main.labelNamed(QString("Label_CON_%1").arg(n))->text(), expected[n]) << n;
            EXPECT_EQ(session().right(n), QString(expected[n]) == "Yes") << n;
        }
        EXPECT_FALSE(main.actionNamed("N67")->isVisible());
        const QString stored =
            db.setup.scalar("SELECT PASS FROM ID_PASS WHERE ID_COUNT = 2").toString();
        EXPECT_TRUE(isPasswordHash(stored));
        const QString folder = ProgramFolder::path();
        EXPECT_EQ(main.Config_Ini().readString("프로그램정보", "제품정보"), "인터넷");
        EXPECT_EQ(main.Config_Ini().readString("프로그램정보", "인터넷_IP" + folder), db.remote);
        EXPECT_EQ(main.Config_Ini().readString("프로그램정보", "인터넷_ID" + folder), "kim");
    }
    {
        TMain_Form main;
        EXPECT_TRUE(attempt(main, "kim", "pw1").signedIn);  // the hash verifies
    }
    {
        // The administrator (key 1) sees the users window in this mode.
        TMain_Form main;
        ASSERT_TRUE(attempt(main, "boss", "boss-pw").signedIn);
        EXPECT_TRUE(main.administrator());
        EXPECT_TRUE(main.actionNamed("N67")->isVisible());
        EXPECT_TRUE(main.actionNamed("N96")->isVisible());
    }
    {
        // A user bound to one PC: bound at the first sign-in, refused elsewhere.
        setPcCodeOverride("AAAAAAAAAAAA");
        TMain_Form main;
        ASSERT_TRUE(attempt(main, "lee", "pw3").signedIn);
        EXPECT_EQ(db.setup.scalar("SELECT H_CODE FROM ID_PASS WHERE ID_COUNT = 3").toString(),
                  "AAAAAAAAAAAA");
        setPcCodeOverride("BBBBBBBBBBBB");
        TMain_Form other;
        const Attempt a = attempt(other, "lee", "pw3");
        EXPECT_FALSE(a.signedIn);
        EXPECT_EQ(a.message,
                  "[관리자문의]\r본 ID는 지정컴퓨터에서만 사용할수있습니다.\r지정 컴퓨터에서 다시 "
                  "로고인 하시기 바랍니다.");
        EXPECT_EQ(msgs.lastCaption(), "관리자문의");
        EXPECT_EQ(other.workingDate(), "서버날짜");
        EXPECT_EQ(other.userName(), "");  // nothing of a refused user is shown
        setPcCodeOverride({});
    }
    {
        // The maintenance code with an unknown ID signs in as the first user.
        TMain_Form main;
        ASSERT_TRUE(attempt(main, "", "52149016").signedIn);
        EXPECT_EQ(main.loginId(), "boss");
        EXPECT_EQ(main.developerMark(), "개발자용");
    }
    {
        // A server that does not answer: told as such, under its own title
        // with a warning, on a login window that stays for another try.
        test::PrivateServer stopped;
        const QString deadAddress = QString("127.0.0.1/%1").arg(stopped.port());
        stopped.stop();
        TMain_Form main;
        main.RzBitBtn2Click();
        auto login = test::openLogin(main, {{"mode", "인터넷"}, {"internetAddress", deadAddress}});
        login->ui->RzEdit8->setText("kim");
        test::pressLogin(*login, "pw1");
        EXPECT_FALSE(login->succeeded());
        const QString message = msgs.last();
        EXPECT_TRUE(message.startsWith(" 자료서버에 접근할수 없습니다..다시한번 확인해보세요... "));
        EXPECT_EQ(msgs.lastCaption(), "자료서버 접속 실패");
        EXPECT_EQ(msgs.lastIcon(), ui::Icon::Warning);
        // Where it looked (address and file), why, what to check, and that
        // 로그인 tries again; nothing was connected, so nothing was lost.
        EXPECT_TRUE(message.contains("[접속 주소] " + deadAddress + ":" + ProgramFolder::path() +
                                     "Data/V_22_DATA.FDB"))
            << message.toStdString();
        EXPECT_TRUE(message.contains("[원인] 자료서버가 응답하지 않습니다."))
            << message.toStdString();
        EXPECT_TRUE(message.contains("DB_PASSWORD"));
        EXPECT_TRUE(message.contains("[로그인]을 다시 누르면 다시 접속합니다."));
        for (const char* word :
             {"서버 연결 끊김", "저장되지 않았습니다", "다시 시작", "std::exception"})
            EXPECT_FALSE(message.contains(word)) << word;
        EXPECT_EQ(main.workingDate(), "서버날짜");
        EXPECT_FALSE(DM1->pFIBDatabase1->connected());
        // The same window signs in once the address reaches a running server.
        login->ui->RzEdit5->setText(db.remote);
        test::pressLogin(*login, "pw1");
        EXPECT_TRUE(login->succeeded()) << msgs.last().toStdString();
        EXPECT_EQ(main.workingDate(), db.serverDate());
    }
}

TEST(ServerLogin, HostedModeLooksTheCompanyUp) {
    test::app();
    test::PrivateConfigHome home;
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    ServedDatabase db(server);
    test::Messages msgs;

    // The maker's directory: a dialect 3 database naming each company's database.
    const QString directory = db.remote + ":" + server.folder() + "/DIRECTORY.FDB";
    db::Connection dir("directory", 3);
    dir.create({directory, "SYSDBA", server.password()});
    dir.executeDdl(
        "CREATE TABLE SV_COMPANY (SANGHO VARCHAR(100), PRODUCT VARCHAR(20), DB_PATH VARCHAR(250))");
    dir.execute(
        "INSERT INTO SV_COMPANY (SANGHO, PRODUCT, DB_PATH) VALUES (?, ?, ?)",
        {"똠햏상사", "V_22", db.remote + ":" + ProgramFolder::path() + "Data/V_22_DATA.FDB"});
    dir.detach();
    IniFile(ProgramFolder::path() + "VOSK_CONFIG.INI")
        .writeString("DATABASE", "HOSTED_DIRECTORY", directory);

    auto openHosted = [&](TMain_Form& main, const QString& company) {
        main.RzBitBtn2Click();
        auto login = test::openLogin(main, {{"mode", "서버"}, {"hostedCompanyId", company}});
        login->ui->RzEdit1_ID->setText("kim");
        return login;
    };
    {
        TMain_Form main;
        auto login = openHosted(main, "");
        bool dialogSeen = false;
        test::whenModal<TMainTop_Pass_SV_Form>([&](TMainTop_Pass_SV_Form* d) {
            dialogSeen = true;
            d->eEdit_ID->setText("없는상사");
            d->RzBitBtn4Click();
        });
        test::pressLogin(*login, "pw1");
        EXPECT_TRUE(dialogSeen);
        EXPECT_TRUE(msgs.has("[서버 회사설정 ID 입력요망] 회사의 서버설정 ID를 입력하십시요."));
        EXPECT_EQ(login->ui->eSever_ID->text(), "없는상사");
        test::pressLogin(*login, "pw1");
        EXPECT_EQ(msgs.last(), "[회사상호 없음] 입력하신 회사설정ID가 없습니다.. ");
        EXPECT_FALSE(login->succeeded());
    }
    {
        TMain_Form main;
        auto login = openHosted(main, "똠햏상사");
        test::pressLogin(*login, "pw1");
        ASSERT_TRUE(login->succeeded()) << msgs.last().toStdString();
        EXPECT_EQ(main.modeCaption(), "서버 제품");
        EXPECT_EQ(main.hostedCompanyName(), "똠햏상사");
        EXPECT_EQ(main.userName(), "김사원");
        EXPECT_EQ(main.workingDate(), db.serverDate());
        EXPECT_TRUE(DM1->VOsk_Server_DB1->connected());
        const QString folder = ProgramFolder::path();
        EXPECT_EQ(main.Config_Ini().readString("프로그램정보", folder + "_회사설정_ID"),
                  "똠햏상사");
        EXPECT_EQ(main.Config_Ini().readString("프로그램정보", folder + "_사용자_ID"), "kim");
    }
}

TEST(ServerLogin, StartUpHidesWhatTheUserHasNoRightTo) {
    test::app();
    test::PrivateConfigHome home;
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    ServedDatabase db(server);
    db.addUser(4, "park", hashPassword("pw4"), "박과장", "입력자용",
               "Yes,Yes,No,No,Yes,No,No,No,No", "Yes");
    test::Messages msgs;
    const QString folder = ProgramFolder::path();
    IniFile config(folder + "VOSK_CONFIG.INI");
    config.writeString("프로그램정보", "제품정보", "인터넷");
    config.writeString("프로그램정보", "인터넷_IP" + folder, db.remote);
    config.writeString("프로그램정보", "인터넷_ID" + folder, "park");

    TMain_Form main;
    bool loginSeen = false;
    test::whenModal<TMainTop_Pass_Form>([&](TMainTop_Pass_Form* login) {
        loginSeen = true;
        EXPECT_EQ(login->ui->RzEdit8->text(), "park");
        EXPECT_EQ(login->ui->RzEdit5->text(), db.remote);
        test::pressLogin(*login, "pw4");
    });
    main.FormCreate({"Vimbo_22"});
    ASSERT_TRUE(loginSeen);
    ASSERT_TRUE(main.signedIn()) << msgs.last().toStdString();

    // Rights 1 and 5 kept; 3, 4, 6 and 9 take their button and menu group away.
    const struct {
        int right;
        const char* button;
        const char* menu;
        bool allowed;
    } gates[] = {{1, "A_RzBitBtn23", "N11", true}, {5, "RzBitBtn6", "N23", true},
                 {3, "RzBitBtn31", "N16", false},  {4, "RzBitBtn7", "N13", false},
                 {6, "RzBitBtn20", "N31", false},  {9, "RzBitBtn8", "", false}};
    for (const auto& g : gates) {
        // A button whose window is not built yet stays disabled whatever the right.
        if (!g.allowed) {
            EXPECT_FALSE(main.buttonNamed(g.button)->isEnabled()) << g.button;
        }
        if (*g.menu) {
            EXPECT_EQ(main.findChild<QMenu*>(g.menu)->menuAction()->isVisible(), g.allowed)
                << g.menu;
        }
        EXPECT_EQ(main.groupAllowed(g.right), g.allowed) << g.right;
    }
    for (const char* item : {"N87", "N35", "N96", "Pro1", "PlusData1"})
        EXPECT_FALSE(main.actionNamed(item)->isVisible()) << item;
    EXPECT_FALSE(main.maintenanceItemsAllowed());
    // The administration right gives the administrator class after the rights
    // step; what that step hid stays hidden and refused.
    EXPECT_TRUE(main.administrator());
    EXPECT_FALSE(main.groupAllowed(6));
    EXPECT_TRUE(main.S_Timer->isActive());
}

// The other PC of the test below: attached and saving from before the update.
TEST(ServerLoginChild, SavesFirstSlips) { test::saveFirstSlipsUntilStopped("VIMBO_LOGIN_SAVER"); }

namespace {

// Answers every box that names the other PCs before a schema change, with
// answer(box number, the box) giving the button's text to press.
class OthersAttachedBoxes {
  public:
    explicit OthersAttachedBoxes(std::function<QString(int, ui::MessageBox*)> answer)
        : answer_(std::move(answer)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<ui::MessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == last_ ||
                box->objectName() != QLatin1String("OthersAttachedBox"))
                return;
            last_ = box;
            texts << box->text();
            titles << box->windowTitle();
            QStringList buttons;
            for (QAbstractButton* b : box->buttonBox()->buttons()) buttons << b->text();
            buttons.sort();
            this->buttons = buttons;
            const QString press = answer_(int(texts.size()), box);
            for (QAbstractButton* b : box->buttonBox()->buttons())
                if (b->text() == press) b->click();
        });
        timer_.start();
    }
    QStringList texts, titles, buttons;

  private:
    std::function<QString(int, ui::MessageBox*)> answer_;
    QPointer<ui::MessageBox> last_;
    QTimer timer_;
};

// Stops the PC saving since before the update and waits until the server
// has let it go; how many it saved.
int stopSaving(test::SavingPc& pc, db::Connection& watcher) {
    const int saved = pc.stop();
    QElapsedTimer wait;
    wait.start();
    while (!upgrade::otherAttachments(watcher).isEmpty() && wait.elapsed() < 60000)
        QThread::msleep(20);
    return saved;
}

// The step made: the sums and their trigger, and every slip the PC saved
// before and beside it in the sums.
void expectTheStepWithTheSavesInTheSums(db::Connection& c, int saved) {
    EXPECT_GT(saved, 0);
    EXPECT_TRUE(schema::monthSumsReady(c));
    EXPECT_EQ(test::triggerCount(c, "PANMAETOP_MONTH_SUM"), 1);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT >= 100000").toInt(),
              saved);
    test::expectCustomerSums(c);
    test::expectProductSums(c);
}

// The internet-mode login window of main, pressed once with the user's password.
bool signInOnInternet(TMain_Form& main, const QString& remote, const QString& id = "boss",
                      const QString& password = "boss-pw") {
    main.RzBitBtn2Click();
    auto login = test::openLogin(main, {{"mode", "인터넷"}, {"internetAddress", remote}});
    login->ui->RzEdit8->setText(id);
    test::pressLogin(*login, password);
    return login->succeeded();
}

}  // namespace

// The first sign-in after an update whose step changes the schema, while a
// PC signed in before it keeps saving: the login names that PC and offers to
// try again or to end. Ending changes nothing and ends the program; trying
// again once that PC has ended signs in with the step made, and the slips it
// saved are in the month sums.
TEST(ServerLogin, AStepThatChangesTheSchemaWaitsForTheOtherPcs) {
    test::app();
    test::PrivateConfigHome home;
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    ServedDatabase db(server);
    test::Messages msgs;
    test::makeReleaseBeforeTheSums(db.setup);
    auto other =
        std::make_unique<test::SavingPc>("ServerLoginChild.SavesFirstSlips", "VIMBO_LOGIN_SAVER",
                                         db.database(), server.password(), 100000);
    ASSERT_TRUE(other->ready());

    auto attempt = [&](TMain_Form& main) { return signInOnInternet(main, db.remote); };
    {
        TMain_Form main;
        OthersAttachedBoxes boxes([](int, ui::MessageBox*) { return QStringLiteral("종료"); });
        EXPECT_FALSE(attempt(main));
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.titles[0], upgrade::kOthersAttachedCaption);
        EXPECT_EQ(boxes.buttons, QStringList({"다시 시도", "종료"}));  // sorted
        EXPECT_TRUE(boxes.texts[0].contains("(127.0.0.1)")) << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.texts[0].contains("아무것도 변경하지 않았습니다"));
        EXPECT_TRUE(main.terminating());
        EXPECT_EQ(main.workingDate(), "서버날짜");
    }
    EXPECT_FALSE(schema::monthSumsReady(db.setup));
    EXPECT_EQ(test::triggerCount(db.setup, "PANMAETOP_MONTH_SUM"), 0);

    int saved = 0;
    {
        TMain_Form main;
        OthersAttachedBoxes boxes([&](int n, ui::MessageBox*) {
            // The first "다시 시도" finds the PC still there; before the second it ends.
            if (n == 2) saved = stopSaving(*other, db.setup);
            return QStringLiteral("다시 시도");
        });
        ASSERT_TRUE(attempt(main)) << msgs.last().toStdString();
        EXPECT_EQ(boxes.texts.size(), 2);
        EXPECT_FALSE(main.terminating());
    }
    expectTheStepWithTheSavesInTheSums(db.setup, saved);
}

// Another PC signing in through its own login window, in a process of its
// own, answering as the parent tells it on its input. With MODE
// "wrong-first" it is refused once and waits at the login window first.
// It writes what it shows and whether it is attached meanwhile.
TEST(ServerLoginChild, SignsInThroughTheLoginWindow) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString remote = env.value("VIMBO_LOGIN_PC_REMOTE");
    if (remote.isEmpty()) GTEST_SKIP() << "started only by a test of the shared database";
    test::app();
    test::PrivateConfigHome home;
    prepareFirebirdEnvironment();
    ProgramFolder::setPath(env.value("VIMBO_LOGIN_PC_FOLDER"));
    TDM1 dm;
    DM1 = &dm;
    test::Messages msgs;
    auto say = [](const QString& line) {
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    };
    auto told = [] {
        std::string line;
        std::getline(std::cin, line);
        return QString::fromStdString(line);
    };
    {
        TMain_Form main;
        if (env.value("VIMBO_LOGIN_PC_MODE") == "wrong-first") {
            EXPECT_FALSE(signInOnInternet(main, remote, "kim", "not-kims"));
            say(QString("REFUSED ATTACHED=%1").arg(dm.pFIBDatabase1->connected()));
            told();
        }
        OthersAttachedBoxes boxes([&](int n, ui::MessageBox*) {
            say(QString("BOX %1 ATTACHED=%2").arg(n).arg(dm.pFIBDatabase1->connected()));
            return told() == "retry" ? QStringLiteral("다시 시도") : QStringLiteral("종료");
        });
        const bool signedIn = signInOnInternet(main, remote, "kim", "pw1");
        say(signedIn ? "SIGNEDIN" : "NOT SIGNED IN");
        EXPECT_TRUE(signedIn) << msgs.last().toStdString();
        // Works on, attached, until the parent is done.
        if (signedIn) told();
    }
    DM1 = nullptr;
}

namespace {

std::unique_ptr<QProcess> startLoginPc(test::PrivateServer& server, ServedDatabase& db,
                                       const QString& mode) {
    return test::startChildPc(
        "ServerLoginChild.SignsInThroughTheLoginWindow", "VIMBO_LOGIN_PC", db.database(),
        server.password(),
        {{"REMOTE", db.remote}, {"FOLDER", ProgramFolder::path()}, {"MODE", mode}});
}

void tell(QProcess& pc, const char* word) {
    pc.write(word);
    pc.write("\n");
    // Sent now: the caller may be inside a box's answer that runs no event loop.
    pc.waitForBytesWritten(30000);
}

// The line the PC wrote that begins with start; empty, with a failure that
// shows what it wrote, when it ended first or took as long as only a hang takes.
QString lineFrom(QProcess& pc, const QByteArray& start) {
    QByteArray seen;
    return test::lineOf(pc, seen, start);
}

// Attachments of a process, as the server has them now.
int attachmentsOf(db::Connection& c, qint64 pid) {
    db::TxOptions o;
    o.readOnly = true;
    auto tr = c.begin(o);
    const int n =
        c.scalar("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = ?", {pid}, tr.get())
            .toInt();
    tr->commit();
    return n;
}

}  // namespace

// Two PCs started after an update whose step changes the schema, while a
// third signed in before it still saves: both reach the box, and neither
// holds the database while it shows. Once the third has ended, the PC that
// answers "다시 시도" first makes the step and signs in; the other, still at
// its box meanwhile, then signs in beside it.
TEST(ServerLogin, TwoPcsAtTheUpdateBoxGoOnOneAfterTheOther) {
    test::app();
    test::PrivateConfigHome home;
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    ServedDatabase db(server);
    test::Messages msgs;
    test::makeReleaseBeforeTheSums(db.setup);
    auto third =
        std::make_unique<test::SavingPc>("ServerLoginChild.SavesFirstSlips", "VIMBO_LOGIN_SAVER",
                                         db.database(), server.password(), 100000);
    ASSERT_TRUE(third->ready());

    std::vector<std::unique_ptr<QProcess>> pcs;
    pcs.push_back(startLoginPc(server, db, "box"));
    ASSERT_TRUE(pcs[0]);
    QProcess& other = *pcs[0];
    EXPECT_EQ(lineFrom(other, "BOX 1").toStdString(), "BOX 1 ATTACHED=0");
    EXPECT_EQ(attachmentsOf(db.setup, other.processId()), 0);

    int saved = 0;
    bool awayAtTheBox = false, otherSignedIn = false;
    TMain_Form main;
    OthersAttachedBoxes boxes([&](int n, ui::MessageBox*) {
        if (n > 1) return QStringLiteral("종료");
        awayAtTheBox = !DM1->pFIBDatabase1->connected();
        saved = stopSaving(*third, db.setup);
        // This test's own connection is another PC to the other one.
        db.setup.detach();
        tell(other, "retry");
        otherSignedIn = !lineFrom(other, "SIGNEDIN").isEmpty();
        return QStringLiteral("다시 시도");
    });
    EXPECT_TRUE(signInOnInternet(main, db.remote)) << msgs.last().toStdString();
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(awayAtTheBox);
    EXPECT_TRUE(otherSignedIn);
    EXPECT_FALSE(main.terminating());
    // The box says that the other PC may be waiting at it too, and who goes first.
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts[0].contains("같은 메시지가 떠 있다면")) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains("먼저 [다시 시도]를 누르면 그 PC가 진행하고"));
    EXPECT_TRUE(boxes.texts[0].contains("누르십시오."));

    tell(other, "end");
    test::expectChildPcsSucceed(pcs);
    db.setup.attach(test::serverOptions(db.database(), server.password()));
    expectTheStepWithTheSavesInTheSums(db.setup, saved);
}

// A PC whose password was refused waits at its login window attached to
// nothing: another PC's first sign-in after the update makes its step
// without a box, and the waiting PC then signs in.
TEST(ServerLogin, APcLeftAtTheLoginWindowHoldsBackNoUpdate) {
    test::app();
    test::PrivateConfigHome home;
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    ServedDatabase db(server);
    test::Messages msgs;
    test::makeReleaseBeforeTheSums(db.setup);

    std::vector<std::unique_ptr<QProcess>> pcs;
    pcs.push_back(startLoginPc(server, db, "wrong-first"));
    ASSERT_TRUE(pcs[0]);
    QProcess& other = *pcs[0];
    EXPECT_EQ(lineFrom(other, "REFUSED").toStdString(), "REFUSED ATTACHED=0");
    EXPECT_EQ(attachmentsOf(db.setup, other.processId()), 0);
    {
        TMain_Form main;
        OthersAttachedBoxes boxes([](int, ui::MessageBox*) { return QStringLiteral("종료"); });
        EXPECT_TRUE(signInOnInternet(main, db.remote)) << msgs.last().toStdString();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("\n").toStdString();
    }
    EXPECT_TRUE(schema::monthSumsReady(db.setup));
    tell(other, "go");
    EXPECT_FALSE(lineFrom(other, "SIGNEDIN").isEmpty());
    tell(other, "end");
    test::expectChildPcsSucceed(pcs);
}
