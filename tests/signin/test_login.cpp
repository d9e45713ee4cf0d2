// The login window on the single-PC database: the first administrator, the
// working date from the server, refusals, saved logins and the network page's
// address check.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "core/dm1.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/test_upgrade_olddb.h"
#include "core/upgrade/schemaupgrade.h"
#include "core/upgrade/steps.h"
#include "loginhelpers.h"
#include "platform/platform.h"
#include "signin/password.h"
#include "signin/savedlogin.h"
#include "support/testdb.h"

using namespace vimbo;
using namespace vimbo::signin;

namespace {

QString serverDate(db::Connection& c) {
    return c.scalar("SELECT CAST('NOW' AS DATE) FROM RDB$DATABASE")
        .toDateTime()
        .date()
        .toString("yyyy-MM-dd");
}

QString rightsOf(const TMain_Form& main) {
    QStringList r;
    for (int n = 1; n <= 9; ++n) r << main.right(n);
    return r.join(',');
}

}  // namespace

TEST(Login, FirstSignInCreatesHashedAdministratorAndFillsTheMainWindow) {
    test::app();
    test::PrivateConfigHome home;
    test::TestDb t;
    test::Messages msgs;
    TMain_Form main;
    main.RzBitBtn2Click();
    auto login = test::openLogin(main, {});

    // Only the single-PC page is left; its label tells the initial password.
    ASSERT_EQ(login->ui->RzPageControl1->count(), 1);
    EXPECT_EQ(login->ui->RzPageControl1->tabText(0), "단일 제품");
    EXPECT_EQ(login->ui->Label_Init_1->text(), "[처음 비밀번호] 7305");
    EXPECT_EQ(login->ui->Up_Ver->text(), "Ver24.1220.1");

    // An empty password is refused before anything else.
    test::pressLogin(*login, "");
    EXPECT_EQ(msgs.last(), "[비밀번호 입력요망] 비밀번호를 입력하십시요.");
    EXPECT_EQ(msgs.lastCaption(), "비밀번호 입력");
    EXPECT_FALSE(main.signedIn());

    test::pressLogin(*login, "7305");
    ASSERT_TRUE(login->succeeded()) << msgs.last().toStdString();
    EXPECT_EQ(login->windowTitle(), "사용자 로그인.");
    EXPECT_EQ(main.workingDate(), serverDate(t.conn()));
    EXPECT_EQ(main.labelNamed("RzGlyphStatus1")->text(), serverDate(t.conn()));
    EXPECT_EQ(main.labelNamed("RzPanel11")->text(), "관리자용");
    EXPECT_EQ(main.labelNamed("RzPanel16_Name")->text(), "관리자성명");
    EXPECT_EQ(main.labelNamed("RzGlyphStatus_JaePum")->text(), "단일 제품");
    EXPECT_EQ(main.labelNamed("NaeBu_ID_Label")->text(), "7305");
    EXPECT_EQ(rightsOf(main), "No,No,No,No,No,No,No,No,No");
    EXPECT_FALSE(main.actionNamed("N67")->isVisible());  // users window: not in the single-PC mode
    EXPECT_TRUE(main.actionNamed("N96")->isVisible());
    // The session mirrors the panes for code that has no window.
    EXPECT_EQ(session().workingDate, main.workingDate());
    EXPECT_TRUE(session().administrator);
    EXPECT_EQ(session().userName, "관리자성명");
    EXPECT_EQ(session().mode, "단일 제품");
    EXPECT_TRUE(QDir(ProgramFolder::path() + "CFG/7305").exists());
    EXPECT_EQ(main.Config_Ini().readString("프로그램정보", "제품정보"), "단일");

    // The administrator's password is stored hashed, with key 1.
    const db::QueryResult r = t.conn().select("SELECT ID_COUNT, ID, PASS, CON_NAME FROM ID_PASS");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].toInt(), 1);
    EXPECT_TRUE(isPasswordHash(r.rows[0][2].toString()));
    EXPECT_EQ(r.rows[0][3].toString(), "관리자용");
    // The data module keeps the signed-in user's row and the company row open.
    EXPECT_EQ(DM1->dataset("ID_Pass_Query1")->integer("ID_COUNT"), 1);
    EXPECT_TRUE(DM1->dataset("SYSUSER_Query1")->isOpen());
}

TEST(Login, WrongPasswordAndUnreachableDatabaseAreRefused) {
    test::app();
    test::PrivateConfigHome home;
    test::TestDb t;
    t.conn().execute(
        "INSERT INTO ID_PASS (ID_COUNT, ID, PASS, ID_NAME, CON_NAME) VALUES (1, 'boss', ?, '대표', "
        "'')",
        {hashPassword("right-one")});
    test::Messages msgs;
    TMain_Form main;
    main.RzBitBtn2Click();
    auto login = test::openLogin(main, {});

    // The single-PC mode ignores IDs: the administrator's password or nothing.
    test::pressLogin(*login, "7305");
    EXPECT_EQ(msgs.last(), "입력하신 비밀번호가 틀림니다...");
    EXPECT_EQ(msgs.lastCaption(), "다시입력");
    EXPECT_FALSE(login->succeeded());
    EXPECT_EQ(main.workingDate(), "서버날짜");
    EXPECT_TRUE(session().workingDate == "서버날짜");
    EXPECT_FALSE(session().administrator);

    test::pressLogin(*login, "right-one");
    ASSERT_TRUE(login->succeeded()) << msgs.last().toStdString();
    EXPECT_EQ(main.userName(), "대표");
    // An empty class of the administrator is completed.
    EXPECT_EQ(t.conn().scalar("SELECT CON_NAME FROM ID_PASS WHERE ID_COUNT = 1").toString(),
              "관리자용");

    // A database file that cannot be opened: the single-PC message, no sign-in.
    DM1->pFIBDatabase1->detach();
    QFile::remove(t.dataFile());
    QFile bad(t.dataFile());
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a database");
    bad.close();
    TMain_Form main2;
    main2.RzBitBtn2Click();
    auto login2 = test::openLogin(main2, {});
    test::pressLogin(*login2, "right-one");
    const QString unreachable =
        "자료서버에 접근할수 없습니다..다시한번 확인해보세요... \r\r[안내] 본 컴퓨터의 "
        "자료파일 있는지 확인하시기 바랍니다.";
    EXPECT_TRUE(msgs.last().startsWith(unreachable));
    // The cause follows: here a file the engine cannot read, later none at all.
    EXPECT_TRUE(msgs.last().contains("[원인] 자료파일을 열 수 없습니다.\r" + t.dataFile()))
        << msgs.last().toStdString();
    EXPECT_FALSE(login2->succeeded());
    EXPECT_EQ(main2.workingDate(), "서버날짜");
    QFile::remove(t.dataFile());
    test::pressLogin(*login2, "right-one");
    EXPECT_TRUE(msgs.last().startsWith(unreachable));
    EXPECT_TRUE(msgs.last().contains("[원인] 자료파일이 없습니다.\r" + t.dataFile()))
        << msgs.last().toStdString();
}

// A database a newer program brought up holds rules this one does not keep:
// the sign-in refuses it before anything is written, saying in Korean to
// update this PC's program and naming the data's version beside the one
// this program handles (both releases carry the same version text). At this
// program's own mark it signs in.
TEST(Login, ADatabaseANewerProgramUpdatedIsRefusedAndLeftAsItIs) {
    test::app();
    test::PrivateConfigHome home;
    test::TestDb t;
    // The refused sign-in leaves the program's own connection detached.
    const std::unique_ptr<db::Connection> other = t.secondConnection();
    const auto setMark = [&](int version) {
        other->execute(
            "UPDATE OR INSERT INTO MAX_TABLE_DB (TABLE_NAME, MAX_COUNT, YEAR_DATE) VALUES "
            "('UPGRADE_OWN_STEP', ?, '0') MATCHING (TABLE_NAME)",
            {version});
    };
    const auto mark = [&] {
        return other
            ->scalar("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'UPGRADE_OWN_STEP'")
            .toInt();
    };
    const int own = upgrade::detail::kOwnStepVersion;
    setMark(own + 1);
    test::Messages msgs;
    TMain_Form main;
    main.RzBitBtn2Click();
    auto login = test::openLogin(main, {});
    test::pressLogin(*login, "7305");
    EXPECT_FALSE(login->succeeded());
    EXPECT_FALSE(main.signedIn());
    EXPECT_TRUE(msgs.last().startsWith("[ 프로그램 업데이트 필요 ]")) << msgs.last().toStdString();
    EXPECT_TRUE(msgs.last().contains(
        QStringLiteral("(자료 버전 %1, 이 컴퓨터의 프로그램이 다루는 자료 버전 %2)")
            .arg(own + 1)
            .arg(own)))
        << msgs.last().toStdString();
    EXPECT_TRUE(msgs.last().contains(
        QStringLiteral("자료 버전 %1 이상을 다루는 프로그램으로 업데이트").arg(own + 1)));
    EXPECT_EQ(msgs.lastCaption(), upgrade::kNewerDatabaseCaption);
    EXPECT_EQ(main.workingDate(), "서버날짜");
    // Nothing was written: no first administrator, the mark as it was.
    EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM ID_PASS").toInt(), 0);
    EXPECT_EQ(mark(), own + 1);

    setMark(own);
    test::pressLogin(*login, "7305");
    EXPECT_TRUE(login->succeeded()) << msgs.last().toStdString();
}

// An update that cannot finish stops the sign-in with its box while the
// login window is still up: the main window never opens on it, and the
// program ends with the mark older programs refuse put back; the box says
// that part of the update is in already, so the earlier release signs in
// but finds the data not as before.
TEST(Login, AnUpdateThatCannotFinishStopsTheSignIn) {
    test::app();
    test::PrivateConfigHome home;
    test::TestDb t;
    const std::unique_ptr<db::Connection> other = t.secondConnection();
    const int own = upgrade::detail::kOwnStepVersion;
    // The update's very last write fails.
    other->executeDdl("CREATE EXCEPTION TEST_LAST_WRITE 'the from mark stays'");
    other->executeDdl(
        "CREATE TRIGGER TEST_LAST_WRITE_T FOR MAX_TABLE_DB BEFORE DELETE AS BEGIN IF "
        "(OLD.TABLE_NAME = 'UPGRADE_OWN_FROM') THEN EXCEPTION TEST_LAST_WRITE; END");
    other->execute(
        "UPDATE OR INSERT INTO MAX_TABLE_DB (TABLE_NAME, MAX_COUNT, YEAR_DATE) VALUES "
        "('UPGRADE_OWN_STEP', ?, '0') MATCHING (TABLE_NAME)",
        {own - 1});
    upgrade::setUnfinishedSlipCleanup([](db::Connection&) {});
    test::Messages msgs;
    TMain_Form main;
    main.RzBitBtn2Click();
    main.S_Timer->start();
    auto login = test::openLogin(main, {});
    login->show();
    test::pressLogin(*login, "7305");
    upgrade::setUnfinishedSlipCleanup({});
    EXPECT_FALSE(login->succeeded());
    EXPECT_FALSE(login->isVisible());
    EXPECT_TRUE(main.terminating());
    EXPECT_FALSE(main.S_Timer->isActive());
    EXPECT_EQ(main.workingDate(), "서버날짜");
    EXPECT_TRUE(msgs.last().startsWith("[자료구조 변경 오류]")) << msgs.last().toStdString();
    EXPECT_TRUE(msgs.last().contains("이전 버전의 프로그램으로도 로그인은 되지만"))
        << msgs.last().toStdString();
    EXPECT_FALSE(msgs.last().contains("계속 사용할 수 있습니다")) << msgs.last().toStdString();
    EXPECT_EQ(other
                  ->scalar("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = "
                           "'UPGRADE_OWN_STEP'")
                  .toInt(),
              own - 1);
}

TEST(Login, SavedLoginWorksOnlyOnThisMachine) {
    test::app();
    test::PrivateConfigHome home;
    test::TestDb t;
    t.conn().execute(
        "INSERT INTO ID_PASS (ID_COUNT, ID, PASS, ID_NAME, CON_NAME) VALUES (1, 'boss', ?, '대표', "
        "'관리자용')",
        {hashPassword("pw-9")});
    test::Messages msgs;
    const QString key = ProgramFolder::path() + "Pass";
    QString token;
    {
        TMain_Form main;
        main.RzBitBtn2Click();
        auto login = test::openLogin(main, {});
        EXPECT_FALSE(login->ui->check_Pass->isChecked());
        EXPECT_EQ(login->ui->check_Pass->text(), "암호저장");
        login->ui->RzEdit1->setText("pw-9");
        login->ui->check_Pass->click();  // ticking it tells the user; the token comes at sign-in
        EXPECT_EQ(msgs.lastCaption(), "비밀번호 저장완료");
        login->ui->bt_Login->click();
        ASSERT_TRUE(login->succeeded()) << msgs.last().toStdString();
        token = main.System_Ini().readString("Login", key);
    }
    // System.ini keeps a random token, never the password.
    ASSERT_FALSE(token.isEmpty());
    EXPECT_NE(token, "pw-9");
    QFile ini(platform::systemIniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray copy = ini.readAll();
    EXPECT_FALSE(copy.contains("pw-9"));
    ini.close();

    // The next start fills the field with the token, and it signs in.
    {
        TMain_Form main;
        main.RzBitBtn2Click();
        auto login = test::openLogin(main, {{"savedLogin", token}});
        EXPECT_TRUE(login->ui->check_Pass->isChecked());
        login->ui->bt_Login->click();
        ASSERT_TRUE(login->succeeded()) << msgs.last().toStdString();
        const QString renewed = main.System_Ini().readString("Login", key);
        EXPECT_FALSE(renewed.isEmpty());
        EXPECT_NE(renewed, token);  // renewed at every sign-in
        token = renewed;
    }

    // The same System.ini on another PC is refused.
    setPcCodeOverride("0123456789AB");
    {
        TMain_Form main;
        main.RzBitBtn2Click();
        auto login = test::openLogin(main, {{"savedLogin", token}});
        login->ui->bt_Login->click();
        EXPECT_FALSE(login->succeeded());
        EXPECT_EQ(msgs.last(), "입력하신 비밀번호가 틀림니다...");
    }
    setPcCodeOverride({});

    // Unticking and signing in forgets the token.
    {
        TMain_Form main;
        main.RzBitBtn2Click();
        auto login = test::openLogin(main, {{"savedLogin", token}});
        login->ui->check_Pass->click();
        EXPECT_EQ(main.System_Ini().readString("Login", key, "unset"), "");
        test::pressLogin(*login, "pw-9");
        ASSERT_TRUE(login->succeeded());
        EXPECT_EQ(main.System_Ini().readString("Login", key, "unset"), "");
        EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM LOGIN_TOKEN").toInt(), 0);
    }
    {
        TMain_Form main;
        main.RzBitBtn2Click();
        auto login = test::openLogin(main, {{"savedLogin", token}});
        login->ui->bt_Login->click();
        EXPECT_FALSE(login->succeeded());
    }

    // The maintenance code with the box ticked leaves System.ini as it is.
    {
        TMain_Form main;
        main.RzBitBtn2Click();
        main.System_Ini().writeString("Login", key, "kept");
        auto login = test::openLogin(main, {});
        login->ui->check_Pass->setChecked(true);
        test::pressLogin(*login, "52149016");
        ASSERT_TRUE(login->succeeded());
        EXPECT_TRUE(msgs.has("개발회사 : 개발자용"));
        EXPECT_EQ(main.developerMark(), "개발자용");
        EXPECT_EQ(main.System_Ini().readString("Login", key), "kept");
    }
}

TEST(Login, NetworkPageRefusesAddressesOutsideThePrivateRanges) {
    test::app();
    test::PrivateConfigHome home;
    test::TestDb t;
    test::Messages msgs;
    TMain_Form main;
    main.RzBitBtn2Click();
    auto login = test::openLogin(main, {{"mode", "네트웍"}, {"networkAddress", "127.0.0.1"}});
    ASSERT_EQ(login->ui->RzPageControl1->tabText(0), "네트웍 제품");

    // No user ID: asked for first.
    test::pressLogin(*login, "7305");
    EXPECT_EQ(msgs.last(), "[사용자 ID 입력요망] 사용자 ID를 입력하십시요.");
    EXPECT_EQ(msgs.lastCaption(), "사용자 ID 입력요망");

    // Loopback is not a private network address: refused, and the address dialog opens.
    login->ui->RzEdit7->setText("7305");
    bool dialogSeen = false;
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<TMainTop_Pass_IP_Form*>(QApplication::activeModalWidget())) {
            dialogSeen = true;
            EXPECT_EQ(d->RzPanel7->text(), "내부 [IP] 주소");
            EXPECT_EQ(d->RzEdit5->text(), "127.0.0.1");
            EXPECT_EQ(d->RzEdit6->text(), "192.168.77.5");
            d->RzEdit5->setText("192.168.77.20");
            d->close();  // closing keeps the address
        }
    });
    test::pressLogin(*login, "7305");
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(msgs.has("네트웍(사설) 내부IP가 아님니다.. 네트웍IP를 다시 확인하세요."));
    EXPECT_FALSE(login->succeeded());
    EXPECT_EQ(login->ui->RzEdit2->text(), "192.168.77.20");
    EXPECT_EQ(main.workingDate(), "서버날짜");
}

TEST(Login, ClosingWithoutSuccessEndsTheProgram) {
    test::app();
    test::PrivateConfigHome home;
    test::TestDb t;
    TMain_Form main;
    main.RzBitBtn2Click();
    main.S_Timer->start();
    auto login = test::openLogin(main, {});
    login->show();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(login.get(), &esc);
    EXPECT_FALSE(login->isVisible());
    EXPECT_TRUE(main.terminating());
    EXPECT_FALSE(main.S_Timer->isActive());
}

TEST(Login, NumLockHintAndButtonHover) {
    test::app();
    test::PrivateConfigHome home;
    test::TestDb t;
    TMain_Form main;
    auto login = test::openLogin(main, {});
    QLineEdit* password = login->ui->RzEdit1;
    struct Case {
        const char* name;
        std::optional<bool> numLock;
        QString hint;
    };
    const Case cases[] = {
        {"off", false, QStringLiteral("NumLock OFF 상태입니다.")},
        {"on", true, QString()},
        {"unknown to the platform", std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::setNumLockStateForTests(c.numLock);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(password, &enter);
        EXPECT_EQ(password->toolTip(), c.hint);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(password, &leave);
        EXPECT_TRUE(password->toolTip().isEmpty());
    }
    platform::setNumLockStateForTests(std::nullopt);

    // Every button: caption bold and blue under the pointer, plain after.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(login->ui->bt_Login),
                               static_cast<QAbstractButton*>(login->ui->RzBitBtn6),
                               static_cast<QAbstractButton*>(login->ui->RzMenuButton1)}) {
        SCOPED_TRACE(b->objectName().toStdString());
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(b, &enter);
        EXPECT_TRUE(b->font().bold());
        EXPECT_EQ(b->palette().color(QPalette::ButtonText), QColor(Qt::blue));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(b, &leave);
        EXPECT_FALSE(b->font().bold());
        EXPECT_NE(b->palette().color(QPalette::ButtonText), QColor(Qt::blue));
    }
}

// An older program's database keeps PASS as narrow as that program made it
// until the update at this sign-in widens it: the sign-in writes no hash the
// column cannot hold, and the next sign-in rewrites the clear password hashed.
TEST(Login, AnOlderProgramsDatabaseSignsInBeforeItsPasswordColumnHoldsAHash) {
    struct Case {
        const char* name;
        bool administratorRow;  // the older program's own administrator, or none yet
        const char* typed;
    };
    for (const Case& k : {Case{"no user yet", false, "7305"},
                          Case{"the older program's administrator", true, "abc"}}) {
        SCOPED_TRACE(k.name);
        test::app();
        test::PrivateConfigHome home;
        test::TestDb t;
        t.dm().leaveBusiness();
        QFile::remove(t.dataFile());
        test::upgrade::createOldDatabase(t.dataFile());
        auto look = [&] { return test::upgrade::attachTo(t.dataFile(), QStringLiteral("look")); };
        if (k.administratorRow)
            look()->execute(
                "INSERT INTO ID_PASS (ID_COUNT, ID, PASS, ID_NAME, CON_NAME) VALUES (1, '7305', "
                "'abc', '사장님', '관리자용')");
        t.dm().returnToBusiness();
        upgrade::setUnfinishedSlipCleanup([](db::Connection&) {});
        auto signIn = [&] {
            test::Messages msgs;
            TMain_Form main;
            main.RzBitBtn2Click();
            auto login = test::openLogin(main, {});
            test::pressLogin(*login, QString::fromUtf8(k.typed));
            for (const auto& s : msgs.shown)
                EXPECT_FALSE(s.text.startsWith("[ 로그인 실패 ]")) << s.text.toStdString();
            return login->succeeded();
        };
        signIn();  // the update asks for the program to be started again
        {
            auto c = look();
            EXPECT_EQ(c->scalar("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = "
                                "'UPGRADE_OWN_STEP'")
                          .toInt(),
                      upgrade::detail::kOwnStepVersion);
            EXPECT_EQ(c->scalar("SELECT PASS FROM ID_PASS WHERE ID_COUNT = 1").toString(),
                      QString::fromUtf8(k.typed));
        }
        EXPECT_TRUE(signIn());
        EXPECT_TRUE(isPasswordHash(
            look()->scalar("SELECT PASS FROM ID_PASS WHERE ID_COUNT = 1").toString()));
        upgrade::setUnfinishedSlipCleanup({});
    }
}
