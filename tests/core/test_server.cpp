// Several processes on one database through a private Firebird server.
#include <gtest/gtest.h>

#include <QProcess>

#include "core/db/fbconnection.h"
#include "support/fbserver.h"

using namespace vimbo;

namespace {
int probe(const QStringList& args, QString* out = nullptr) {
    QProcess p;
    p.start(VIMBO_DBPROBE, args);
    p.waitForFinished(120000);
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return p.exitCode();
}
}  // namespace

TEST(Server, TwoProcessesShareOneDatabaseOverTcp) {
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString db = server.address("V_22_DATA.FDB");
    ASSERT_EQ(probe({db, server.password(), "create"}), 0);
    ASSERT_EQ(probe({db, server.password(), "write-customer", "7", QStringLiteral("똠햏 상사")}), 0);
    QString read;
    ASSERT_EQ(probe({db, server.password(), "read-customer", "7"}, &read), 0);
    EXPECT_EQ(read, QStringLiteral("똠햏 상사"));

    // A wrong password is refused with a typed error, not a crash.
    db::Connection c("client", 1);
    db::ConnectOptions o;
    o.database = db;
    o.password = "wrong";
    EXPECT_THROW(c.attach(o), db::DbError);

    // The server going away mid-session is a lost connection, reported once.
    o.password = server.password();
    c.attach(o);
    int lost = 0;
    c.onConnectionLost = [&](db::Connection&) { ++lost; };
    server.stop();
    EXPECT_THROW(c.select("SELECT COUNT(*) FROM GOGAEK"), db::LostConnectionError);
    EXPECT_EQ(lost, 1);
}
