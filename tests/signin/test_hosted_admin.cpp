// The hosted administrator window against two private servers on 127.0.0.1:
// one holds two companies' databases, the other the company directory (so
// the directory can stop while the companies stay reachable).
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

#include "core/appenv.h"
#include "core/dm1.h"
#include "core/schema/freshdb.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/ui/gridlayout.h"
#include "core/ui/windowregistry.h"
#include "hostedui.h"
#include "loginhelpers.h"
#include "signin/password.h"
#include "signin/windows/hostedadminform.h"
#include "signin/windows/usersforms.h"
#include "support/fbserver.h"

using namespace vimbo;
using namespace vimbo::signin;
using namespace vimbo::signin::users;

namespace {

// Compared whole with the last message, so the spaces at both ends count. The stopped-directory
// test expects it twice, on closing the window and on opening it.
const QString kUnreachable = " 자료서버에 접근할수 없습니다..다시한번 확인해보세요... ";

// Two companies, each with its own database and users, and a directory made
// the way the first hosted sign-in build made it: SANGHO, PRODUCT, DB_PATH only.
class HostedCompanies {
  public:
    // Sets up both sides in order: the program folder and its ini file first, then the databases
    // through the fixture's own connections, and the data module last, when the settings and the
    // databases it may need are in place.
    HostedCompanies(test::PrivateServer& business, test::PrivateServer& directoryServer) {
        prepareFirebirdEnvironment();
        // The ini path below is built from ProgramFolder::path(), so the folder has to be set
        // before IniFile is made.
        ProgramFolder::setPath(business.folder() + "/prog");
        const QString remote = QString("127.0.0.1/%1").arg(business.port());
        directory = QString("127.0.0.1/%1:%2/DIRECTORY.FDB")
                        .arg(directoryServer.port())
                        .arg(directoryServer.folder());
        IniFile ini(ProgramFolder::path() + "VOSK_CONFIG.INI");
        ini.writeString("DATABASE", "DB_PASSWORD", business.password());
        ini.writeString("DATABASE", "HOSTED_DIRECTORY", directory);
        ini.writeString("DATABASE", "HOSTED_PASSWORD", directoryServer.password());

        const QString pathA = remote + ":" + business.folder() + "/A.FDB";
        const QString pathB = remote + ":" + business.folder() + "/B.FDB";
        a.create({pathA, "SYSDBA", business.password()});
        ensureSchema(a);
        addUser(a, 1, "boss", hashPassword("Boss1"), "대표");
        addUser(a, 2, "kim", hashPassword("pw1"), "김사원");
        // An empty PASS means a user without a password yet. The password test relies on such a
        // row to see a blank cell and then a first hash.
        addUser(a, 3, "lee", "", "이사원");
        b.create({pathB, "SYSDBA", business.password()});
        ensureSchema(b);
        addUser(b, 1, "other", hashPassword("Other1"), "타사대표");
        addUser(b, 2, "park", hashPassword("pw2"), "박사원");

        dir.create({directory, "SYSDBA", directoryServer.password()});
        // The registration fields are left out on purpose: the first test checks that TRADE_NAME
        // is missing before the window saves and present afterwards.
        dir.executeDdl(
            "CREATE TABLE SV_COMPANY (SANGHO VARCHAR(100), PRODUCT VARCHAR(20), DB_PATH "
            "VARCHAR(250))");
        dir.execute("INSERT INTO SV_COMPANY (SANGHO, PRODUCT, DB_PATH) VALUES (?, 'V_22', ?)",
                    {"똠햏상사", pathA});
        dir.execute("INSERT INTO SV_COMPANY (SANGHO, PRODUCT, DB_PATH) VALUES (?, 'V_22', ?)",
                    {"다른상사", pathB});

        // dm owns the module and the global DM1 merely points at it, so the destructor has to
        // clear the pointer again.
        dm = std::make_unique<TDM1>();
        DM1 = dm.get();
    }
    // DM1 is cleared before the module is destroyed, so the global never points at a dead object.
    // The fixture's own connections are detached after that.
    ~HostedCompanies() {
        DM1 = nullptr;
        dm.reset();
        a.detach();
        b.detach();
        dir.detach();
    }
    // Inserts one ID_PASS row. The password is stored exactly as given, so callers hash it
    // themselves or pass an empty string. Key 1 gets the administrator's class and other keys the
    // ordinary one; the nine CON_ values are the same whatever the key.
    static void addUser(db::Connection& c, int key, const QString& id, const QString& pass,
                        const QString& name) {
        c.execute(
            "INSERT INTO ID_PASS (ID_COUNT, ID, PASS, ID_NAME, CON_NAME, ID_MEM, CON_1, CON_2, "
            "CON_3, CON_4, CON_5, CON_6, CON_7, CON_8, CON_9) VALUES (?, ?, ?, ?, ?, 'No', 'Yes', "
            "'Yes', 'Yes', 'Yes', 'Yes', 'Yes', 'No', 'No', 'Yes')",
            {key, id, pass, name, key == 1 ? "관리자용" : "입력자용"});
    }
    QString name(db::Connection& c, int key) {
        return c.scalar("SELECT ID_NAME FROM ID_PASS WHERE ID_COUNT = ?", {key}).toString();
    }
    QStringList directoryColumns() {
        // The table gains columns while this connection stays open, so cached statements are
        // dropped before the column names are asked for again.
        dir.clearStatementCache();
        return dir.columnNames("SV_COMPANY");
    }

    QString directory;
    // These three connections are the test's own view of the data: they fill the databases and
    // later read back what the windows stored, without going through the data module.
    db::Connection a{"companyA", 1};
    db::Connection b{"companyB", 1};
    db::Connection dir{"directory", 3};
    std::unique_ptr<TDM1> dm;
};

// Signs in through the login window of the hosted page.
bool signInHosted(TMain_Form& main, const QString& company, const QString& id,
                  const QString& password) {
    // The login window is gone when this returns. What the tests look at afterwards, such as the
    // user and company names, lives in main.
    auto login = test::openLogin(main, {{"mode", "서버"}, {"hostedCompanyId", company}});
    login->ui->RzEdit1_ID->setText(id);
    test::pressLogin(*login, password);
    return login->succeeded();
}

// Types into a grid cell through its editor, as a user does, and presses Enter.
void typeIntoCell(QTableView* grid, int row, int column, const QString& text) {
    const QModelIndex index = grid->model()->index(row, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    const auto editors = grid->viewport()->findChildren<QLineEdit*>();
    // ASSERT leaves this helper alone, not the calling test. If no editor opened, the test goes on
    // and fails later on the unchanged value.
    ASSERT_FALSE(editors.isEmpty());
    QLineEdit* editor = editors.last();  // the newest one
    editor->setText(text);
    // The key goes straight to the editor, so the view need not have the keyboard focus.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    // The view commits and closes the editor after the key.
    QApplication::sendPostedEvents();
    // A plain sendPostedEvents() can leave objects waiting in deleteLater(). Asking for
    // DeferredDelete removes the closed editor now, so the next call does not find it among the
    // children.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Reads column 1, the user name, in row order. The administrator with key 1 is not in the grid, so
// row 0 is the user with key 2 in these tests.
QStringList shownNames(TPass_ToTal_Form* w) {
    QStringList names;
    for (int r = 0; r < w->model->rowCount(); ++r) names << w->model->index(r, 1).data().toString();
    return names;
}

// Closes the window by its button, its F12 key, Esc or the close box.
void closeBy(TPass_ToTal_Form* w, int how) {
    // The numbers follow the order of the How enum in the closing test: Button is 0, F12 is 1, Esc
    // is 2, and CloseBox, 3, falls to the default.
    switch (how) {
        case 0:
            w->ui->RzBitBtn6->click();
            break;
        case 1:
            // A key event sent directly to a widget bypasses Qt's shortcut handling, so the
            // matching shortcut's signal is emitted instead.
            for (QShortcut* s : w->findChildren<QShortcut*>())
                if (s->key() == QKeySequence(Qt::Key_F12)) emit s->activated();
            break;
        case 2: {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(w, &esc);
            break;
        }
        default:
            w->close();
    }
}

// Opens the window without the menu and without a modal loop, so the test can work on it step by
// step. The caller owns the result, which is null when openWindow refuses; callers check for that
// before use.
std::unique_ptr<TPass_ToTal_Form> openDirect(TMain_Form& main) {
    auto* w = qobject_cast<TPass_ToTal_Form*>(openWindow("TPass_ToTal_Form", &main));
    if (w) w->show();
    return std::unique_ptr<TPass_ToTal_Form>(w);
}

// Two servers, the companies and the directory, and the messages shown.
class HostedAdmin : public ::testing::Test {
  protected:
    // A failed ASSERT here keeps the test body from running, so no test works with a server that
    // did not start.
    void SetUp() override {
        test::app();
        registerUserWindows();
        ASSERT_TRUE(business.started()) << business.error().toStdString();
        ASSERT_TRUE(directoryServer.started()) << directoryServer.error().toStdString();
        companies = std::make_unique<HostedCompanies>(business, directoryServer);
    }
    // Releases the connections and the data module while the server members still exist; they are
    // destroyed later, with the fixture.
    void TearDown() override { companies.reset(); }

    test::PrivateConfigHome home;
    test::PrivateServer business, directoryServer;
    std::unique_ptr<HostedCompanies> companies;
    test::Messages msgs;
};

}  // namespace

TEST_F(HostedAdmin, AdministratorEditsTheCompanyThroughN5) {
    ASSERT_FALSE(companies->directoryColumns().contains("TRADE_NAME"));

    TMain_Form main;
    ASSERT_TRUE(signInHosted(main, "똠햏상사", "boss", "Boss1")) << msgs.last().toStdString();
    QAction* n5 = main.actionNamed("N5");
    main.refreshAvailability();
    EXPECT_NE(n5->toolTip(), TMain_Form::kNotAvailable);

    // The checks sit in a callback. Without this flag the test would skip them silently if the
    // window never opened.
    bool seen = false;
    // Registered before the trigger because the modal window holds up n5->trigger() until it
    // closes. The callback therefore has to end by closing it.
    test::whenModal<TPass_ToTal_Form>([&](TPass_ToTal_Form* w) {
        seen = true;
        EXPECT_EQ(w->windowTitle(), "서버 관리자정보/권한설정");
        EXPECT_EQ(w->ui->RzGroupBox1->title(), "[고객 등록 정보]");
        EXPECT_EQ(w->ui->DBEdit1->text(), "boss");
        EXPECT_TRUE(w->ui->DBEdit1->isReadOnly());
        // A company registered before the registration fields starts from what is known.
        EXPECT_EQ(w->ui->DBEdit2->text(), "똠햏상사");
        EXPECT_EQ(w->ui->DBEdit3->text(), "대표");
        EXPECT_EQ(shownNames(w), QStringList({"김사원", "이사원"}));

        w->ui->DBEdit2->setText("똠햏상사(주)");
        w->ui->DBEdit3->setText("새대표");
        w->ui->DBEdit4->setText("123-45-67890");
        w->ui->DBEdit5->setText("010-1234-5678");
        // Row 0, column 1 is the name of the user with key 2, which is read back from company A
        // below.
        typeIntoCell(w->ui->DBGridEh1, 0, 1, "김대리");
        w->ui->RzBitBtn6->click();
    });
    n5->trigger();
    ASSERT_TRUE(seen);

    // The directory gained the fields and holds the registration; the other company's is untouched.
    EXPECT_TRUE(companies->directoryColumns().contains("TRADE_NAME"));
    // Both paths share a folder, so ordering by DB_PATH puts A.FDB in row 0 and B.FDB in row 1.
    // Company B's TRADE_NAME must still be null, which shows as an invalid value.
    const db::QueryResult r = companies->dir.select(
        "SELECT SANGHO, TRADE_NAME, ADMIN_NAME, BUSINESS_NO, EMERGENCY_TEL FROM SV_COMPANY "
        "ORDER BY DB_PATH");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][1].toString(), "똠햏상사(주)");
    EXPECT_EQ(r.rows[0][2].toString(), "새대표");
    EXPECT_EQ(r.rows[0][3].toString(), "123-45-67890");
    EXPECT_EQ(r.rows[0][4].toString(), "010-1234-5678");
    EXPECT_FALSE(r.rows[1][1].isValid());
    // The administrator's name is kept in two places, ADMIN_NAME in the directory and ID_NAME of
    // key 1 in the company's database. One save has to change both, and the open main window too.
    EXPECT_EQ(companies->name(companies->a, 1), "새대표");
    EXPECT_EQ(companies->name(companies->a, 2), "김대리");
    EXPECT_EQ(companies->name(companies->b, 2), "박사원");
    EXPECT_EQ(main.userName(), "새대표");
    EXPECT_EQ(main.hostedCompanyName(), "똠햏상사(주)");

    // The next hosted sign-in shows the same company and name.
    TMain_Form next;
    // The sign-in still uses the old company name: SANGHO identifies the company and stays as it
    // was, while the new name went into TRADE_NAME.
    ASSERT_TRUE(signInHosted(next, "똠햏상사", "boss", "Boss1")) << msgs.last().toStdString();
    EXPECT_EQ(next.hostedCompanyName(), "똠햏상사(주)");
    EXPECT_EQ(next.userName(), "새대표");

    // Another company's administrator sees only that company.
    TMain_Form other;
    ASSERT_TRUE(signInHosted(other, "다른상사", "other", "Other1"));
    auto w = openDirect(other);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ui->DBEdit1->text(), "other");
    EXPECT_EQ(w->ui->DBEdit2->text(), "다른상사");
    EXPECT_EQ(shownNames(w.get()), QStringList({"박사원"}));

    // The grid's column widths come back in the next window.
    QTableView* view = w->ui->DBGridEh1;
    // Section and key are taken from the live window and grid, since both are gone after the reset
    // below.
    const QString section = w->objectName() + "_" + ui::gridName(view);
    const QString columnKey = ui::gridName(view) + "." + ui::gridColumnField(view, 0);
    view->horizontalHeader()->resizeSection(0, 144);
    w.reset();
    // The stored value is a comma-separated list whose second item is the width, so section(',',
    // 1, 1) picks 144.
    EXPECT_EQ(IniFile(ui::gridLayoutFile()).readString(section, columnKey).section(',', 1, 1),
              "144");
    w = openDirect(other);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ui->DBGridEh1->horizontalHeader()->sectionSize(0), 144);
}

TEST_F(HostedAdmin, ClosingChecksNeighbouringNamesAndPasswordsStayHashed) {
    TMain_Form main;
    ASSERT_TRUE(signInHosted(main, "똠햏상사", "boss", "Boss1")) << msgs.last().toStdString();

    const QString sameName =
        "[사용자명 동명불가] 사용자명이 중복으로 있습니다...중복있을시 자료입력자를 구분할수 "
        "없습니다.";
    // Each way of closing takes the same path.
    enum How { Button, F12, Esc, CloseBox };
    // Only equal names in adjacent rows block closing: A, B, A closes although A occurs twice,
    // while A, B, B does not. An empty list closes as well.
    const struct {
        QStringList names;
        bool closes;
        How how;
    } cases[] = {
        {{"A", "B", "A"}, true, F12}, {{"A", "A"}, false, Button},   {{"A", "B", "B"}, false, Esc},
        {{}, true, CloseBox},         {{"A", "A"}, false, CloseBox}, {{"B", "A", "B"}, true, Esc},
        {{"C", "D"}, true, Button},
    };
    for (const auto& c : cases) {
        // Leaves the administrator, key 1, so main's sign-in still has its row. The case's names
        // then get keys from 2 upwards.
        companies->a.execute("DELETE FROM ID_PASS WHERE ID_COUNT > 1");
        for (int i = 0; i < c.names.size(); ++i)
            HostedCompanies::addUser(companies->a, i + 2, QString("u%1").arg(i), "", c.names[i]);
        msgs.shown.clear();
        auto w = openDirect(main);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(shownNames(w.get()), c.names);
        closeBy(w.get(), c.how);
        // A refused close leaves the window on the screen with the message shown; an accepted one
        // hides it without any message.
        EXPECT_EQ(w->isVisible(), !c.closes) << c.names.join(',').toStdString() << " " << c.how;
        if (c.closes) {
            EXPECT_TRUE(msgs.shown.empty()) << msgs.last().toStdString();
        } else {
            EXPECT_EQ(msgs.last(), sameName);
            EXPECT_EQ(msgs.lastCaption(), "사용자 동명불가");
        }
    }

    // Passwords: never shown; a typed one is stored hashed and signs the user in.
    companies->a.execute("DELETE FROM ID_PASS WHERE ID_COUNT > 1");
    HostedCompanies::addUser(companies->a, 2, "kim", hashPassword("pw1"), "김사원");
    HostedCompanies::addUser(companies->a, 3, "lee", "", "이사원");
    {
        auto w = openDirect(main);
        ASSERT_NE(w, nullptr);
        // The mask tells that a password exists, and a user without one shows a blank cell. The
        // edit role is empty in either case, so the editor never receives the stored hash.
        EXPECT_EQ(w->model->index(0, 2).data().toString(), UsersModel::kMask);
        EXPECT_EQ(w->model->index(1, 2).data().toString(), "");
        EXPECT_EQ(w->model->index(0, 2).data(Qt::EditRole).toString(), "");
        typeIntoCell(w->ui->DBGridEh1, 1, 2, "Lee2025");
        EXPECT_EQ(w->model->index(1, 2).data().toString(), UsersModel::kMask);
        w->ui->RzBitBtn6->click();
        EXPECT_FALSE(w->isVisible());
    }
    const QString stored =
        companies->a.scalar("SELECT PASS FROM ID_PASS WHERE ID_COUNT = 3").toString();
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_FALSE(stored.contains("Lee2025"));
    TMain_Form lee;
    // Signing in with the typed text proves that the stored hash belongs to it, not merely that it
    // looks like a hash.
    EXPECT_TRUE(signInHosted(lee, "똠햏상사", "lee", "Lee2025")) << msgs.last().toStdString();
    EXPECT_EQ(lee.userName(), "이사원");
}

TEST_F(HostedAdmin, OnlyTheAdministratorOpensAndAStoppedDirectoryWritesNothing) {
    {
        TMain_Form main;
        ASSERT_TRUE(signInHosted(main, "똠햏상사", "kim", "pw1")) << msgs.last().toStdString();
        msgs.shown.clear();
        main.actionNamed("N5")->trigger();
        EXPECT_EQ(msgs.last(), "관리자만 사용할수 있습니다.");
        EXPECT_EQ(msgs.lastCaption(), "관리자 전용");
        // The refusal also holds when the window is asked for directly, past the menu item.
        EXPECT_EQ(openWindow("TPass_ToTal_Form", &main), nullptr);
    }

    TMain_Form main;
    ASSERT_TRUE(signInHosted(main, "똠햏상사", "boss", "Boss1")) << msgs.last().toStdString();
    auto w = openDirect(main);
    ASSERT_NE(w, nullptr);
    w->ui->DBEdit3->setText("바뀐대표");
    // Together with the name field above, this leaves two edits waiting when the directory stops:
    // one for the administrator and one for a listed user.
    ASSERT_TRUE(w->model->setData(w->model->index(0, 1), "김대리", Qt::EditRole));
    // Company A's server keeps running, so its names can still be read. Unchanged names then show
    // that the failed save left nothing half-written, even where writing was possible.
    directoryServer.stop();
    msgs.shown.clear();
    w->ui->RzBitBtn6->click();
    // Unlike the duplicate-name refusal, an unreachable directory does not keep the window open:
    // it closes and the edits are dropped.
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(msgs.last(), kUnreachable);
    EXPECT_EQ(companies->name(companies->a, 1), "대표");
    EXPECT_EQ(companies->name(companies->a, 2), "김사원");
    EXPECT_EQ(main.userName(), "대표");
    w.reset();

    msgs.shown.clear();
    // With the directory still stopped, even the administrator gets no window, just the same
    // message.
    EXPECT_EQ(openWindow("TPass_ToTal_Form", &main), nullptr);
    EXPECT_EQ(msgs.last(), kUnreachable);
}
