// Users and rights on a real database: adding with the duplicate rules,
// deleting, password changes, the administrator setting a user's password in
// the users window (never seeing one), and the openers' refusals.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/ui/gridlayout.h"
#include "core/ui/windowregistry.h"
#include "loginhelpers.h"
#include "signin/builtin.h"
#include "signin/login.h"
#include "signin/password.h"
#include "signin/savedlogin.h"
#include "signin/users/users.h"
#include "signin/windows/usersforms.h"
#include "support/testdb.h"

using namespace vimbo;
using namespace vimbo::signin;
using namespace vimbo::signin::users;

namespace {

QApplication& usersApp() {
    QApplication& a = test::app();
    static const bool registered = (registerUserWindows(), true);
    Q_UNUSED(registered);
    return a;
}

// Signs in on the single-PC database as the first administrator (created on
// the empty users table), as the program does.
void signInAsAdministrator(test::TestDb& t) {
    IniFile config(ProgramFolder::path() + "VOSK_CONFIG.INI");
    LoginRequest req;
    req.mode = Mode::Single;
    req.password = defaultAdminPassword();
    const LoginOutcome out = signIn(t.dm(), config, ProgramFolder::path(), req);
    ASSERT_EQ(out.result, LoginOutcome::Result::SignedIn) << out.message.toStdString();
    ASSERT_EQ(out.idCount, 1);
}

void insertUser(db::Connection& c, int key, const QString& id, const QString& name,
                const QString& mem = "No") {
    c.execute(
        "INSERT INTO ID_PASS (ID_COUNT, ID, PASS, ID_NAME, CON_NAME, ID_MEM) VALUES (?, ?, '', ?, "
        "'입력자용', ?)",
        {key, id, name, mem});
}

// Leaves ID_Pass_Query1 on another user's row, as a sign-in of that user would.
void actAs(test::TestDb& t, int key) {
    db::Dataset& me = *t.dm().dataset("ID_Pass_Query1");
    me.close();
    me.clearParams();
    me.setSelectSql("SELECT * FROM ID_PASS \nWhere ID_COUNT = :K");
    me.setParam("K", key);
    me.open();
}

int count(db::Connection& c, const QString& where, const QVariantList& p = {}) {
    return c.scalar("SELECT COUNT(*) FROM ID_PASS WHERE " + where, p).toInt();
}

void typeInto(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

void typeText(QWidget* w, const QString& text) {
    for (const QChar ch : text) typeInto(w, 0, QString(ch));
}

}  // namespace

TEST(Users, AdministratorIsKeyOneOrTheAdministrationRight) {
    struct Case {
        int key;
        const char* mem;
        bool admin;
    } cases[] = {{1, "No", true},  {1, "", true},  {2, "Yes", true},  {2, " Yes ", true},
                 {2, "No", false}, {3, "", false}, {5, "True", false}};
    for (const Case& c : cases)
        EXPECT_EQ(isAdministrator(c.key, c.mem), c.admin) << c.key << " " << c.mem;
}

TEST(Users, AddRefusesDuplicatesTakesHighestKeyAndDeleteForgetsSavedSignIns) {
    test::TestDb t;
    test::MessageRecorder rec;
    db::Connection& c = t.conn();
    insertUser(c, 1, "boss", "대표");
    insertUser(c, 2, "kim", "김사원");
    insertUser(c, 5, "lee", "이사원");

    // Nothing typed: nothing happens.
    EXPECT_EQ(addUser(t.dm(), "", "박사원").kind, AddResult::Kind::Incomplete);
    EXPECT_EQ(addUser(t.dm(), "park", "  ").kind, AddResult::Kind::Incomplete);

    // The ID alone or the name alone is enough to refuse, the administrator's too.
    const char* dups[][2] = {{"kim", "새이름"},  {"new1", "김사원"}, {"lee", "이사원"},
                             {"boss", "아무개"}, {"new2", "대표"},   {" kim ", "딴이름"}};
    for (const auto& d : dups) {
        const AddResult r = addUser(t.dm(), d[0], d[1]);
        EXPECT_EQ(r.kind, AddResult::Kind::Duplicate) << d[0];
        EXPECT_EQ(r.message.caption, "중복 ID/사용자명 입력불가");
    }
    EXPECT_EQ(count(c, "1 = 1"), 3);

    // With users 1, 2 and 5 the next gets 6, with the new-user defaults and no password.
    const AddResult added = addUser(t.dm(), "park", "박사원");
    ASSERT_EQ(added.kind, AddResult::Kind::Added);
    EXPECT_EQ(added.idCount, 6);
    const db::QueryResult row = c.select(
        "SELECT ID, ID_NAME, PASS, CON_1, CON_9, ID_MEM, CON_NAME FROM ID_PASS WHERE ID_COUNT = 6");
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(row.value(0, "ID").toString().trimmed(), "park");
    EXPECT_EQ(row.value(0, "ID_NAME").toString().trimmed(), "박사원");
    EXPECT_TRUE(row.value(0, "PASS").toString().isEmpty());
    EXPECT_EQ(row.value(0, "CON_1").toString().trimmed(), "No");
    EXPECT_EQ(row.value(0, "CON_9").toString().trimmed(), "No");
    EXPECT_EQ(row.value(0, "ID_MEM").toString().trimmed(), "No");
    EXPECT_EQ(row.value(0, "CON_NAME").toString().trimmed(), "입력자용");
    // A user without a password signs in with nothing.
    EXPECT_EQ(checkUserPassword(c, 6, ""), PasswordCheck::Wrong);
    EXPECT_EQ(checkUserPassword(c, 6, " "), PasswordCheck::Wrong);

    // The first user is never deleted.
    EXPECT_FALSE(deleteUser(c, 1));
    EXPECT_EQ(count(c, "ID_COUNT = 1"), 1);

    // park saved a sign-in on this PC, then is deleted; the next user gets the
    // same key and must not inherit that saved sign-in.
    const QString token = issueSavedLogin(c, 6, "AABBCCDDEEFF");
    ASSERT_TRUE(checkSavedLogin(c, 6, "AABBCCDDEEFF", token));
    EXPECT_TRUE(deleteUser(c, 6));
    EXPECT_EQ(count(c, "ID_COUNT = 6"), 0);
    const AddResult next = addUser(t.dm(), "choi", "최사원");
    ASSERT_EQ(next.kind, AddResult::Kind::Added);
    EXPECT_EQ(next.idCount, 6);
    EXPECT_FALSE(checkSavedLogin(c, 6, "AABBCCDDEEFF", token));
    EXPECT_FALSE(deleteUser(c, 99));
}

TEST(Users, PasswordChangeRules) {
    test::TestDb t;
    db::Connection& c = t.conn();
    insertUser(c, 1, "boss", "대표");
    insertUser(c, 2, "kim", "김사원");
    setUserPassword(c, 2, "Old1");

    struct Case {
        const char *oldPw, *newPw, *confirm, *caption;
    } refused[] = {
        {"", "New1", "New1", "기존비밀번호 입력요망"},
        {"Old1", "New1", "New2", "다시 신규비밀번호 입력요망"},
        {"Old1", "", "", "신규비밀번호 입력요망"},
        {"Old1", "", "New1", "신규비밀번호 입력요망"},
        {"Old1", "ab-12", "ab-12", "비밀번호 입력불가"},
        {"Old1", "비번12", "비번12", "비밀번호 입력불가"},
        {"Old1", "ab 12", "ab 12", "비밀번호 입력불가"},
        {"old1", "New1", "New1", "비밀번호 변경실패"},  // letters' case counts
        {"Wrong", "New1", "New1", "비밀번호 변경실패"},
    };
    for (const Case& k : refused) {
        const ChangeResult r = changePassword(c, 2, k.oldPw, k.newPw, k.confirm);
        EXPECT_FALSE(r.changed) << k.caption;
        EXPECT_EQ(r.message.caption, k.caption) << k.oldPw << "/" << k.newPw;
        EXPECT_EQ(checkUserPassword(c, 2, "Old1"), PasswordCheck::Matched) << k.caption;
    }

    ChangeResult ok = changePassword(c, 2, "Old1", "New1", "New1");
    EXPECT_TRUE(ok.changed);
    EXPECT_EQ(ok.message.text, "새로운 비밀번호로 변경 됐습니다.");
    EXPECT_EQ(ok.message.caption, "비밀번호 완료");
    EXPECT_EQ(checkUserPassword(c, 2, "New1"), PasswordCheck::Matched);
    EXPECT_EQ(checkUserPassword(c, 2, "Old1"), PasswordCheck::Wrong);
    EXPECT_TRUE(isPasswordHash(c.scalar("SELECT PASS FROM ID_PASS WHERE ID_COUNT = 2").toString()));

    // The maintenance code stands in for any user's old password.
    ok = changePassword(c, 2, "52149016", "Third3", "Third3");
    EXPECT_TRUE(ok.changed);
    EXPECT_EQ(checkUserPassword(c, 2, "Third3"), PasswordCheck::Matched);

    // The administrator sets passwords of users only, by the same rule.
    EXPECT_TRUE(setPasswordByAdministrator(c, 1, "Boss1").refused());
    EXPECT_TRUE(setPasswordByAdministrator(c, 42, "Any1").refused());
    EXPECT_TRUE(setPasswordByAdministrator(c, 2, "").refused());
    EXPECT_TRUE(setPasswordByAdministrator(c, 2, "a!b").refused());
    EXPECT_EQ(checkUserPassword(c, 2, "Third3"), PasswordCheck::Matched);
    EXPECT_FALSE(setPasswordByAdministrator(c, 2, "Set4").refused());
    EXPECT_EQ(checkUserPassword(c, 2, "Set4"), PasswordCheck::Matched);
}

TEST(UsersWindow, AdministratorManagesUsersWithoutSeeingPasswords) {
    usersApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    test::Messages msgs;
    signInAsAdministrator(t);
    db::Connection& c = t.conn();

    auto* w = qobject_cast<TPass_ToTal_2_Form*>(openWindow("TPass_ToTal_2_Form"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "비밀번호변경 및 사용자 권한설정");
    EXPECT_EQ(w->adminId->text(), defaultAdminId());
    EXPECT_EQ(w->model->rowCount(), 0);  // the administrator is not listed

    // Deleting in an empty list.
    w->findChild<QPushButton*>("RzBitBtn47")->click();
    EXPECT_EQ(msgs.last(), "삭제할 자료가 없습니다..");
    EXPECT_EQ(msgs.lastCaption(), "자료없음");

    // The add dialog: two users in a row, then a duplicate name is refused.
    {
        auto* in = qobject_cast<TPass_ToTal_2_IN_Form*>(openWindow("TPass_ToTal_2_IN_Form", w));
        ASSERT_NE(in, nullptr);
        in->ID_RzEdit1->setText("kim");
        in->ID_RzEdit2->setText("김사원");
        in->findChild<QPushButton*>("RzBitBtn5")->click();
        EXPECT_TRUE(in->ID_RzEdit1->text().isEmpty());
        in->ID_RzEdit1->setText("lee");
        in->ID_RzEdit2->setText("이사원");
        in->findChild<QPushButton*>("RzBitBtn5")->click();
        in->ID_RzEdit1->setText("park");
        in->ID_RzEdit2->setText("김사원");
        in->findChild<QPushButton*>("RzBitBtn5")->click();
        EXPECT_EQ(msgs.lastCaption(), "중복 ID/사용자명 입력불가");
        EXPECT_EQ(in->ID_RzEdit1->text(), "park");  // kept for correction
        // Closing with both fields filled adds once more.
        in->ID_RzEdit2->setText("박사원");
        in->close();
        delete in;  // the opener owns the window
    }
    EXPECT_EQ(count(c, "ID_COUNT > 1"), 3);
    ASSERT_EQ(w->model->rowCount(), 3);
    EXPECT_EQ(w->model->index(0, 0).data().toString(), "kim");
    EXPECT_EQ(w->model->index(2, 1).data().toString(), "박사원");

    // A new user has no password; the administrator sets one, and sees only a mask.
    const QModelIndex pass = w->model->index(0, 2);
    EXPECT_TRUE(pass.data().toString().isEmpty());
    EXPECT_FALSE(w->model->setData(pass, "kim-pw", Qt::EditRole));  // not alphanumeric
    EXPECT_EQ(msgs.lastCaption(), "비밀번호 입력불가");
    EXPECT_TRUE(w->model->setData(pass, "Kim2024", Qt::EditRole));
    EXPECT_EQ(w->model->index(0, 2).data().toString(), UsersModel::kMask);
    EXPECT_TRUE(w->model->index(0, 2).data(Qt::EditRole).toString().isEmpty());
    const int kimKey = c.scalar("SELECT ID_COUNT FROM ID_PASS WHERE ID = 'kim'").toInt();
    EXPECT_EQ(checkUserPassword(c, kimKey, "Kim2024"), PasswordCheck::Matched);

    // Rights as check boxes; a later edit of the row keeps the password.
    const int con1 = int(UsersModel::fields().indexOf("CON_1"));
    const int mem = int(UsersModel::fields().indexOf("ID_MEM"));
    EXPECT_TRUE(w->model->setData(w->model->index(0, con1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(w->model->setData(w->model->index(0, mem), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(w->model->setData(w->model->index(0, 1), "김대리", Qt::EditRole));
    w->findChild<QPushButton*>("RzBitBtn1")->click();  // save, which closes the window
    EXPECT_EQ(msgs.last(), "[저장완료] 사용자 정보를 정상적으로 저장했습니다....");
    const db::QueryResult kim =
        c.select("SELECT ID_NAME, CON_1, CON_2, ID_MEM FROM ID_PASS WHERE ID_COUNT = ?", {kimKey});
    EXPECT_EQ(kim.value(0, "ID_NAME").toString().trimmed(), "김대리");
    EXPECT_EQ(kim.value(0, "CON_1").toString().trimmed(), "Yes");
    EXPECT_EQ(kim.value(0, "CON_2").toString().trimmed(), "No");
    EXPECT_EQ(kim.value(0, "ID_MEM").toString().trimmed(), "Yes");
    EXPECT_EQ(checkUserPassword(c, kimKey, "Kim2024"), PasswordCheck::Matched);
    delete w;

    // Again: the administrator renames themself; delete the current (first) user.
    w = qobject_cast<TPass_ToTal_2_Form*>(openWindow("TPass_ToTal_2_Form"));
    ASSERT_NE(w, nullptr);
    w->adminName->setText("홍길동");
    w->findChild<QPushButton*>("RzBitBtn1")->click();
    EXPECT_EQ(msgs.last(), "[저장완료] 관리자 정보를 정상적으로 저장했습니다...");
    EXPECT_EQ(c.scalar("SELECT ID_NAME FROM ID_PASS WHERE ID_COUNT = 1").toString().trimmed(),
              "홍길동");
    EXPECT_EQ(checkUserPassword(c, 1, defaultAdminPassword()), PasswordCheck::Matched);
    w->DBGridEh1->setCurrentIndex(w->model->index(0, 0));
    w->findChild<QPushButton*>("RzBitBtn47")->click();
    EXPECT_EQ(count(c, "ID_COUNT = ?", {kimKey}), 0);
    EXPECT_EQ(w->model->rowCount(), 2);

    // The grid's column widths come back in the next window.
    const QString grid = ui::gridName(w->DBGridEh1);
    const QString section = w->objectName() + "_" + grid;
    const QString columnKey = grid + "." + ui::gridColumnField(w->DBGridEh1, 0);
    w->DBGridEh1->horizontalHeader()->resizeSection(0, 144);
    w->close();
    delete w;
    EXPECT_EQ(IniFile(ui::gridLayoutFile()).readString(section, columnKey).section(',', 1, 1),
              "144");
    w = qobject_cast<TPass_ToTal_2_Form*>(openWindow("TPass_ToTal_2_Form"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DBGridEh1->horizontalHeader()->sectionSize(0), 144);
    delete w;
}

TEST(UsersWindow, OpenersRefuseWhoMayNotUseThem) {
    usersApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    test::Messages msgs;
    // Nobody signed in.
    EXPECT_EQ(openWindow("TPass_ToTal_2_Form"), nullptr);
    EXPECT_EQ(openWindow("TPass_Form"), nullptr);

    signInAsAdministrator(t);
    insertUser(t.conn(), 2, "kim", "김사원");
    insertUser(t.conn(), 3, "lee", "이사원", "Yes");
    for (int key : {2, 3}) {
        actAs(t, key);
        msgs.shown.clear();
        EXPECT_EQ(openWindow("TPass_ToTal_2_Form"), nullptr) << key;
        EXPECT_EQ(openWindow("TPass_ToTal_2_IN_Form"), nullptr) << key;
        EXPECT_EQ(msgs.lastCaption(), "관리자 전용");
        QWidget* own = openWindow("TPass_Form");  // everyone changes their own password
        EXPECT_NE(own, nullptr);
        delete own;
    }
    // The row says key 1 but the database no longer holds that user.
    actAs(t, 1);
    t.conn().execute("UPDATE ID_PASS SET ID_COUNT = 9 WHERE ID_COUNT = 1");
    EXPECT_EQ(openWindow("TPass_ToTal_2_Form"), nullptr);
}

TEST(PasswordWindow, KeysAndRulesOfThePasswordChange) {
    usersApp();
    test::PrivateConfigHome home;
    test::TestDb t;
    test::Messages msgs;
    signInAsAdministrator(t);
    db::Connection& c = t.conn();
    insertUser(c, 2, "kim", "김사원");
    setUserPassword(c, 2, "Old1");
    actAs(t, 2);

    auto* w = qobject_cast<TPass_Form*>(openWindow("TPass_Form"));
    ASSERT_NE(w, nullptr);
    w->show();
    EXPECT_EQ(w->RzEdit1->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->RzEdit2->echoMode(), QLineEdit::Password);

    // Only digits and letters reach the new-password fields.
    typeText(w->RzEdit2, "Ab-1 가!2");
    EXPECT_EQ(w->RzEdit2->text(), "Ab12");
    // A paste passes the keys; the save still refuses it.
    w->RzEdit1->setText("Old1");
    w->RzEdit2->setText("Ab 12");
    w->RzEdit3->setText("Ab 12");
    typeInto(w->RzEdit1, Qt::Key_F5);
    EXPECT_EQ(msgs.lastCaption(), "비밀번호 입력불가");
    EXPECT_EQ(checkUserPassword(c, 2, "Old1"), PasswordCheck::Matched);

    // Empty new password refused.
    w->RzEdit2->clear();
    w->RzEdit3->clear();
    w->findChild<QPushButton*>("RzBitBtn4")->click();
    EXPECT_EQ(msgs.lastCaption(), "신규비밀번호 입력요망");

    // Enter in the confirmation saves.
    w->RzEdit2->setText("New22");
    w->RzEdit3->setText("");
    typeText(w->RzEdit3, "New22");
    typeInto(w->RzEdit3, Qt::Key_Return, "\r");
    EXPECT_EQ(msgs.last(), "새로운 비밀번호로 변경 됐습니다.");
    EXPECT_EQ(checkUserPassword(c, 2, "New22"), PasswordCheck::Matched);
    delete w;
}
