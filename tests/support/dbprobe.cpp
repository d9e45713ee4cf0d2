// A second process for tests: attaches to a database and runs one command.
//   vimbo_dbprobe <database> <password> write-customer <key> <name>
//   vimbo_dbprobe <database> <password> read-customer <key>
//   vimbo_dbprobe <database> <password> create
//   vimbo_dbprobe <database> <password> keep-writing <first key>
//     (stays connected and commits one customer after another, printing each
//     key once committed, until it is killed)
#include <QCoreApplication>
#include <cstdio>

#include "core/appenv.h"
#include "core/db/fbconnection.h"
#include "core/schema/freshdb.h"

using namespace vimbo;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList a = app.arguments();
    if (a.size() < 4) {
        std::fprintf(stderr, "usage: vimbo_dbprobe <database> <password> <command> [args]\n");
        return 2;
    }
    prepareFirebirdEnvironment();
    try {
        db::ConnectOptions o;
        o.database = a[1];
        o.password = a[2];
        const QString cmd = a[3];
        if (cmd == "create") {
            db::Connection c(QStringLiteral("probe"), 1);
            c.create(o, 8192);
            ensureSchema(c);
            return 0;
        }
        db::Connection c(QStringLiteral("probe"), 1);
        c.attach(o);
        if (cmd == "write-customer") {
            c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, ?)"),
                      {a[4].toInt(), a[5]});
            return 0;
        }
        if (cmd == "keep-writing") {
            for (int key = a[4].toInt();; ++key) {
                c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, ?)"),
                          {key, QStringLiteral("상사 %1").arg(key)});
                std::printf("%d\n", key);
                std::fflush(stdout);
            }
        }
        if (cmd == "read-customer") {
            QVariant v = c.scalar(QStringLiteral("SELECT GOGAEKNAME FROM GOGAEK WHERE GOGAEKCOUNT = ?"), {a[4].toInt()});
            std::printf("%s\n", v.toString().toUtf8().constData());
            return v.isNull() ? 1 : 0;
        }
        std::fprintf(stderr, "unknown command\n");
        return 2;
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}
