// Every Firebird handle the data layer takes is released on the error paths
// too: many failing statements and blob writes leave the process's memory and
// the server's statement count where they were.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "core/db/codec.h"
#include "core/db/dberror.h"
#include "support/testdb.h"

using namespace vimbo;

namespace {

// Resident memory of this process in kB.
long residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// Statements the server holds for this attachment, read in a fresh
// transaction (the monitoring tables are a snapshot per transaction).
int serverStatements(db::Connection& conn) {
    auto tr = conn.begin();
    return conn
        .scalar("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION",
                {}, tr.get())
        .toInt();
}

}  // namespace

TEST(FirebirdHandles, TenThousandFailuresLeaveMemoryAndServerStatementsFlat) {
    test::TestDb t;
    db::Connection& conn = t.conn();
    conn.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (1, 'a')");
    const int rows = conn.scalar("SELECT COUNT(*) FROM GOGAEK").toInt();
    const QString memo = QString(3000, QChar(0xAC00));  // a blob of 6,000 bytes
    const QString unencodable = QStringLiteral("메모 😀");
    // One transaction takes the failures, as a user's edit session would; a
    // failed statement leaves it usable.
    auto tr = conn.begin();

    struct Case {
        const char* name;
        std::function<bool()> fails;  // one statement; true when it failed as expected
    };
    const std::vector<Case> cases = {
        {"unique key",
         [&] {
             try {
                 conn.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (1, 'b')", {},
                              tr.get());
             } catch (const db::UniqueKeyError&) {
                 return true;
             }
             return false;
         }},
        {"blob written, then the row refused",
         [&] {
             try {
                 conn.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, MEMOTOP) VALUES (1, ?)", {memo},
                              tr.get());
             } catch (const db::UniqueKeyError&) {
                 return true;
             }
             return false;
         }},
        {"blob that has no cp949 form",
         [&] {
             try {
                 conn.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, MEMOTOP) VALUES (1, ?)",
                              {unencodable}, tr.get());
             } catch (const codec::EncodingError&) {
                 return true;
             }
             return false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int unexpected = 0;
        for (int i = 0; i < 200; ++i) unexpected += !c.fails();  // caches and pools fill up
        const long before = residentKb();
        const int statementsBefore = serverStatements(conn);
        for (int i = 0; i < 10000; ++i) unexpected += !c.fails();
        const long grown = residentKb() - before;
        EXPECT_EQ(unexpected, 0);
        EXPECT_LT(grown, 1024) << grown << " kB more after 10,000 failures";
        EXPECT_EQ(serverStatements(conn), statementsBefore);
    }
    EXPECT_EQ(conn.scalar("SELECT COUNT(*) FROM GOGAEK", {}, tr.get()).toInt(), rows);
}
