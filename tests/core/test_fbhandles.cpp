// Every Firebird handle the data layer takes is released on the error paths
// too: many failing statements and blob writes leave the process's memory and
// the server's statement count where they were.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "core/codec.h"
#include "core/dberror.h"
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
    const QString memo = QString(3000, QChar(0xAC00));  // a blob of 6,000 bytes
    const QString unencodable = QStringLiteral("메모 😀");

    struct Case {
        const char* name;
        std::function<void(int)> fail;  // one failing statement
    };
    const std::vector<Case> cases = {
        {"unique key",
         [&](int i) {
             EXPECT_THROW(conn.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, ?)",
                                       {1, QStringLiteral("b%1").arg(i)}),
                          db::UniqueKeyError);
         }},
        {"blob written, then the row refused",
         [&](int) {
             EXPECT_THROW(
                 conn.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, MEMOTOP) VALUES (?, ?)", {1, memo}),
                 db::UniqueKeyError);
         }},
        {"blob that has no cp949 form",
         [&](int) {
             EXPECT_THROW(conn.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, MEMOTOP) VALUES (?, ?)",
                                       {2, unencodable}),
                          codec::EncodingError);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 500; ++i) c.fail(i);  // caches and pools reach their size
        const long before = residentKb();
        const int statementsBefore = serverStatements(conn);
        for (int i = 0; i < 10000; ++i) c.fail(i);
        const long grown = residentKb() - before;
        EXPECT_LT(grown, 1024) << grown << " kB more after 10,000 failures";
        EXPECT_EQ(serverStatements(conn), statementsBefore);
    }
    EXPECT_EQ(conn.scalar("SELECT COUNT(*) FROM GOGAEK").toInt(), 1);
}
