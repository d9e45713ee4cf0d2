// The round trip over a served database: the administrator adds a user in the
// users window, the user cannot sign in until the administrator sets a
// password, then signs in with it and may not open the users window.
#include <gtest/gtest.h>

#include <QPushButton>

#include "core/appenv.h"
#include "core/dm1.h"
#include "core/schema/freshdb.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/ui/windowregistry.h"
#include "loginhelpers.h"
#include "signin/login.h"
#include "signin/password.h"
#include "signin/users/users.h"
#include "signin/windows/usersforms.h"
#include "support/fbserver.h"

using namespace vimbo;
using namespace vimbo::signin;
using namespace vimbo::signin::users;

// A single TDM1 and config serve the whole test, so each successful sign-in changes who the
// windows opened next act for. The steps therefore depend on their order: boss adds kim, kim is
// refused, boss sets a password, kim signs in and changes it.
TEST(UsersServer, AdministratorSetsANewUsersPasswordAndTheUserSignsIn) {
    test::app();
    registerUserWindows();
    test::PrivateConfigHome home;
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    test::Messages msgs;

    prepareFirebirdEnvironment();
    // Must come before config and setup.create, since both build their paths from
    // ProgramFolder::path().
    ProgramFolder::setPath(server.folder() + "/prog");
    const QString remote = QString("127.0.0.1/%1").arg(server.port());
    IniFile config(ProgramFolder::path() + "VOSK_CONFIG.INI");
    // The sign-in requests carry no database password, so the server's own goes into the config
    // that signIn receives.
    config.writeString("DATABASE", "DB_PASSWORD", server.password());
    db::Connection setup("setup", 1);
    setup.create(
        {remote + ":" + ProgramFolder::path() + "Data/V_22_DATA.FDB", "SYSDBA", server.password()});
    ensureSchema(setup);
    // boss gets key 1, which makes an administrator even with ID_MEM 'No', and a hashed password
    // because the sign-in below types "Boss1".
    setup.execute(
        "INSERT INTO ID_PASS (ID_COUNT, ID, PASS, ID_NAME, CON_NAME, ID_MEM) VALUES (1, 'boss', ?, "
        "'대표', '관리자용', 'No')",
        {hashPassword("Boss1")});
    auto dm = std::make_unique<TDM1>();
    DM1 = dm.get();

    auto signInAs = [&](const QString& id, const QString& password) {
        LoginRequest req;
        req.mode = Mode::Internet;
        req.userId = id;
        req.password = password;
        req.serverAddress = remote;
        req.ownAddress = "192.168.77.5";
        return signIn(*dm, config, ProgramFolder::path(), req);
    };

    ASSERT_EQ(signInAs("boss", "Boss1").result, LoginOutcome::Result::SignedIn);
    auto* w = qobject_cast<TPass_ToTal_2_Form*>(openWindow("TPass_ToTal_2_Form"));
    ASSERT_NE(w, nullptr);
    auto* in = qobject_cast<TPass_ToTal_2_IN_Form*>(openWindow("TPass_ToTal_2_IN_Form", w));
    ASSERT_NE(in, nullptr);
    in->ID_RzEdit1->setText("kim");
    in->ID_RzEdit2->setText("김사원");
    in->findChild<QPushButton*>("RzBitBtn5")->click();
    // The successful add emptied the ID field, so closing does not add a second user. The
    // administrator is not listed, which leaves kim as the single row.
    in->close();
    ASSERT_EQ(w->model->rowCount(), 1);
    w->close();
    // No event loop runs here, so deletions deferred by closing the windows are carried out by
    // hand before the next sign-in.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // No password yet: neither an empty one nor anything else signs in.
    for (const char* typed : {"", " ", "kim"}) {
        const LoginOutcome out = signInAs("kim", typed);
        EXPECT_EQ(out.result, LoginOutcome::Result::Refused) << typed;
    }

    ASSERT_EQ(signInAs("boss", "Boss1").result, LoginOutcome::Result::SignedIn);
    w = qobject_cast<TPass_ToTal_2_Form*>(openWindow("TPass_ToTal_2_Form"));
    ASSERT_NE(w, nullptr);
    // Row 0 is kim and column 2 the password. The edit reaches the database at once, so the window
    // can be closed without pressing its save button.
    ASSERT_TRUE(w->model->setData(w->model->index(0, 2), "Kim2024", Qt::EditRole));
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const LoginOutcome kim = signInAs("kim", "Kim2024");
    ASSERT_EQ(kim.result, LoginOutcome::Result::SignedIn) << kim.message.toStdString();
    // The highest key was boss's 1, so the new user got 1 + 1 = 2.
    EXPECT_EQ(kim.idCount, 2);
    EXPECT_FALSE(kim.administrator);
    EXPECT_FALSE(kim.showUsersMenu);
    EXPECT_EQ(kim.userName, "김사원");

    // Signed in as kim: the users window refuses, the password change opens.
    msgs.shown.clear();
    // The recorded messages were just cleared, so the caption checked next can only come from this
    // refusal.
    EXPECT_EQ(openWindow("TPass_ToTal_2_Form"), nullptr);
    EXPECT_EQ(msgs.lastCaption(), "관리자 전용");
    auto* own = qobject_cast<TPass_Form*>(openWindow("TPass_Form"));
    ASSERT_NE(own, nullptr);
    own->RzEdit1->setText("Kim2024");
    own->RzEdit2->setText("Kim2025");
    own->RzEdit3->setText("Kim2025");
    own->RzBitBtn4Click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(signInAs("kim", "Kim2024").result, LoginOutcome::Result::Refused);
    EXPECT_EQ(signInAs("kim", "Kim2025").result, LoginOutcome::Result::SignedIn);

    // DM1 is a bare pointer to the object dm owns, so it is cleared before that object goes. Both
    // connections end while the server still runs.
    DM1 = nullptr;
    dm.reset();
    setup.detach();
}
