// The password verifier, the maintenance code, saved-login tokens and the
// address rules of the network modes, on a real database.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/inifile.h"
#include "core/programfolder.h"
#include "signin/login.h"
#include "signin/password.h"
#include "signin/savedlogin.h"
#include "support/testdb.h"

using namespace vimbo;
using namespace vimbo::signin;

namespace {
void addUser(db::Connection& c, int id, const QString& login, const QVariant& pass) {
    c.execute(
        "INSERT INTO ID_PASS (ID_COUNT, ID, PASS, ID_NAME, CON_NAME) VALUES (?, ?, ?, ?, "
        "'입력자용')",
        {id, login, pass, login + "님"});
}
QString storedPass(db::Connection& c, int id) {
    return c.scalar("SELECT PASS FROM ID_PASS WHERE ID_COUNT = ?", {id}).toString();
}
}  // namespace

TEST(Password, HashesAreSaltedFitTheColumnAndVerify) {
    const QString a = hashPassword("s3cret");
    const QString b = hashPassword("s3cret");
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_TRUE(isPasswordHash(a));
    EXPECT_LE(a.toUtf8().size(), 128);  // PASS is VARCHAR(128)
    EXPECT_FALSE(a.contains("s3cret"));
    EXPECT_TRUE(passwordMatches(a, "s3cret"));
    EXPECT_TRUE(passwordMatches(a, "  s3cret "));  // the typed password is trimmed
    EXPECT_FALSE(passwordMatches(a, "s3cret2"));
    EXPECT_FALSE(passwordMatches(a, "S3CRET"));
    // A tampered hash or a clear value that looks like one never matches by accident.
    QString tampered = a;
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(passwordMatches(tampered, "s3cret"));
    EXPECT_FALSE(passwordMatches("PBKDF2$SHA256$x$y$z", "s3cret"));
    // An old clear password is compared as stored; an empty one matches nothing,
    // so a user without a password cannot sign in by typing blanks.
    EXPECT_TRUE(passwordMatches("7305", " 7305"));
    EXPECT_FALSE(passwordMatches("7305 ", "7305"));
    EXPECT_FALSE(passwordMatches("", "   "));
    EXPECT_FALSE(passwordMatches("", ""));
}

TEST(Password, ClearRowIsUpgradedOnceAndMaintenanceCodeIsASetting) {
    test::TestDb t;
    addUser(t.conn(), 1, "boss", "abc123");
    addUser(t.conn(), 2, "kim", QVariant());

    EXPECT_EQ(checkUserPassword(t.conn(), 1, "wrong"), PasswordCheck::Wrong);
    EXPECT_EQ(storedPass(t.conn(), 1), "abc123");  // a failed check rewrites nothing
    EXPECT_EQ(checkUserPassword(t.conn(), 1, "abc123"), PasswordCheck::Matched);
    const QString upgraded = storedPass(t.conn(), 1);
    EXPECT_TRUE(isPasswordHash(upgraded));
    EXPECT_EQ(checkUserPassword(t.conn(), 1, "abc123"), PasswordCheck::Matched);
    EXPECT_EQ(storedPass(t.conn(), 1), upgraded);                          // not rewritten again
    EXPECT_EQ(checkUserPassword(t.conn(), 2, " "), PasswordCheck::Wrong);  // no password set
    EXPECT_EQ(checkUserPassword(t.conn(), 99, "abc123"), PasswordCheck::Wrong);

    // The maintenance code opens every account, unless its setting is emptied.
    EXPECT_EQ(checkUserPassword(t.conn(), 2, "52149016"), PasswordCheck::Maintenance);
    EXPECT_FALSE(isMaintenanceCode("5214901"));
    IniFile config(ProgramFolder::path() + "VOSK_CONFIG.INI");
    config.writeString("DATABASE", "MAINTENANCE_CODE", "");
    EXPECT_FALSE(isMaintenanceCode("52149016"));
    EXPECT_EQ(checkUserPassword(t.conn(), 2, "52149016"), PasswordCheck::Wrong);
    config.writeString("DATABASE", "MAINTENANCE_CODE", "x-77");
    EXPECT_EQ(checkUserPassword(t.conn(), 2, "x-77"), PasswordCheck::Maintenance);

    setUserPassword(t.conn(), 2, "newpw");
    EXPECT_EQ(checkUserPassword(t.conn(), 2, "newpw"), PasswordCheck::Matched);
    setUserPassword(t.conn(), 2, "  ");
    EXPECT_EQ(storedPass(t.conn(), 2), "");
}

TEST(SavedLogin, TokenIsBoundToUserAndMachine) {
    test::TestDb t;
    const QString code = Get_PC_Code();
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{12}$").match(code).hasMatch()) << code.toStdString();
    EXPECT_EQ(Get_PC_Code(), code);  // stable

    const QString token = issueSavedLogin(t.conn(), 1, code);
    EXPECT_GE(token.size(), 40);
    EXPECT_TRUE(checkSavedLogin(t.conn(), 1, code, token));
    EXPECT_FALSE(checkSavedLogin(t.conn(), 2, code, token));            // another user
    EXPECT_FALSE(checkSavedLogin(t.conn(), 1, "0123456789AB", token));  // another PC
    EXPECT_FALSE(checkSavedLogin(t.conn(), 1, code, token + "x"));
    EXPECT_FALSE(checkSavedLogin(t.conn(), 1, code, ""));
    // Only the hash is in the database.
    EXPECT_NE(t.conn().scalar("SELECT TOKEN_HASH FROM LOGIN_TOKEN").toString(), token);

    // Two PCs keep a token each; a new one replaces the PC's old one.
    const QString other = issueSavedLogin(t.conn(), 1, "0123456789AB");
    EXPECT_TRUE(checkSavedLogin(t.conn(), 1, "0123456789AB", other));
    EXPECT_TRUE(checkSavedLogin(t.conn(), 1, code, token));
    const QString renewed = issueSavedLogin(t.conn(), 1, code);
    EXPECT_FALSE(checkSavedLogin(t.conn(), 1, code, token));
    EXPECT_TRUE(checkSavedLogin(t.conn(), 1, code, renewed));
    clearSavedLogin(t.conn(), 1, code);
    EXPECT_FALSE(checkSavedLogin(t.conn(), 1, code, renewed));
    EXPECT_TRUE(checkSavedLogin(t.conn(), 1, "0123456789AB", other));
}

TEST(NetworkAddress, PrivateRangeIsTheFirstThreeCharacters) {
    const struct {
        const char* address;
        bool accepted;
    } cases[] = {
        {"192.168.0.10", true}, {"172.16.5.4", true},  {"169.254.1.1", true}, {"10.0.0.7", true},
        {"10.1", true},         {"100.64.0.1", false}, {"101.2.3.4", false},  {"127.0.0.1", false},
        {"8.8.8.8", false},     {"", false},           {"1", false},          {"172.217.1.1", true},
        {"1921.0.0.1", true},   {"localhost", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPrivateNetworkAddress(c.address), c.accepted) << c.address;
}

TEST(NetworkAddress, DatabaseOfEachMode) {
    const QString folder = "/srv/vimbo/";
    const QString file = "/srv/vimbo/Data/V_22_DATA.FDB";
    const struct {
        Mode mode;
        const char* server;
        const char* own;
        QString expected;
    } cases[] = {
        {Mode::Single, "192.168.0.9", "192.168.0.5", file},
        {Mode::Network, "192.168.0.9", "192.168.0.5", "192.168.0.9:" + file},
        {Mode::Network, "192.168.0.9/3051", "192.168.0.5", "192.168.0.9/3051:" + file},
        // This PC is the server: through the server on the loopback address.
        {Mode::Network, "192.168.0.5", "192.168.0.5", "127.0.0.1:" + file},
        {Mode::Network, "", "192.168.0.5", "127.0.0.1:" + file},
        {Mode::Internet, "db.example.com", "10.0.0.3", "db.example.com:" + file},
        {Mode::Internet, "", "10.0.0.3", "127.0.0.1:" + file},
    };
    for (const auto& c : cases)
        EXPECT_EQ(businessDatabase(c.mode, c.server, c.own, folder), c.expected) << c.server;
    EXPECT_EQ(modeFromWord("네트웍"), Mode::Network);
    EXPECT_EQ(modeFromWord("엉뚱함"), Mode::Single);
    EXPECT_EQ(modeCaption(Mode::Hosted), "서버 제품");
}
