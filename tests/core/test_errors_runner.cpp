// The program's one error base and the retrying transaction runner, against a
// real database file.
#include <gtest/gtest.h>

#include <functional>

#include "core/db/codec.h"
#include "core/db/dberror.h"
#include "core/error.h"
#include "core/db/keys.h"
#include "core/money/rounding.h"
#include "core/report/reportxml.h"
#include "core/db/txrunner.h"
#include "support/testdb.h"

using namespace vimbo;

namespace {

struct ErrorCase {
    const char* name;
    std::function<void()> raise;
    const char* what;     // what() as it was before the common base; empty: not checked
    QString messagePart;  // a piece of the Korean user message
    QString field;
};

int count(db::Connection& conn, int key) {
    return conn.scalar("SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKCOUNT = ?", {key}).toInt();
}

}  // namespace

TEST(ErrorBase, EveryErrorOfTheProgramIsCaughtAsOneTypeWithItsKoreanMessage) {
    test::TestDb t;
    t.conn().execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (1, 'a')");
    const std::vector<ErrorCase> cases = {
        {"unique key",
         [&] { t.conn().execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (1, 'b')"); },
         "",
         QStringLiteral("같은 번호의 자료가 이미 있습니다"),
         {}},
        {"no cp949 form",
         [] { codec::toCp949(QStringLiteral("웃음 😀"), QStringLiteral("거래처명")); },
         "text has no cp949 form", QStringLiteral("[거래처명] 항목에 저장할 수 없는 문자"),
         QStringLiteral("거래처명")},
        {"too long",
         [] { codec::checkLength(QString(51, QChar(0xAC00)), 100, QStringLiteral("상호")); },
         "text longer than its column", QStringLiteral("한글 50자(영문 100자)"),
         QStringLiteral("상호")},
        {"money",
         [] { Round_By_Unit(kRoundUp, 0, 1.0); },
         "",
         QStringLiteral("반올림 단위가 0 입니다"),
         {}},
        {"template",
         [] { report::loadReport(QStringLiteral("/nonexistent/x.fr3")); },
         "",
         QStringLiteral("출력물 양식 파일이 없습니다"),
         {}},
        {"key allocation",
         [] { throw KeyAllocationError(QStringLiteral("GOGAEK")); },
         "no key could be allocated",
         QStringLiteral("자료(Data)서버 연결"),
         {}},
        {"broken counter",
         [] { throw BrokenCounterError(QStringLiteral("GOGAEK")); },
         "key counter missing or broken",
         QStringLiteral("자료파일에 문제가 있습니다"),
         {}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool caught = false;
        try {
            c.raise();
        } catch (const Error& e) {
            caught = true;
            if (*c.what) {
                EXPECT_STREQ(e.what(), c.what);
            }
            EXPECT_TRUE(e.userMessage().contains(c.messagePart)) << e.userMessage().toStdString();
            EXPECT_EQ(e.field(), c.field);
        }
        EXPECT_TRUE(caught);
    }
}

TEST(TransactionRunner, CommitsReturnsAndRollsBackOnAnyError) {
    test::TestDb t;
    db::Connection& conn = t.conn();
    const int got = db::runInTransaction(conn, [&](db::Transaction& tr) {
        conn.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (11, 'a')", {}, &tr);
        return 42;
    });
    EXPECT_EQ(got, 42);
    EXPECT_EQ(count(*t.secondConnection(), 11), 1);

    // A database error, an error of the program and a foreign exception: each
    // leaves nothing behind and reaches the caller as it was thrown.
    const std::vector<std::pair<const char*, std::function<void()>>> failures = {
        {"unique key",
         [&] { conn.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (11, 'b')"); }},
        {"money", [] { Round_By_Unit(kRoundUp, 0, 1.0); }},
        {"other", [] { throw std::out_of_range("x"); }},
    };
    int key = 20;
    for (const auto& [name, fail] : failures) {
        SCOPED_TRACE(name);
        ++key;
        int runs = 0;
        auto work = [&](db::Transaction& tr) {
            ++runs;
            conn.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, 'c')", {key},
                         &tr);
            fail();
        };
        EXPECT_ANY_THROW(db::runInTransaction(conn, work));
        EXPECT_EQ(runs, 1);  // only conflicts run again
        EXPECT_EQ(count(conn, key), 0);
    }
    EXPECT_THROW(db::runInTransaction(conn, [](db::Transaction&) { throw std::out_of_range("x"); }),
                 std::out_of_range);
}

TEST(TransactionRunner, RunsTheWholeWorkAgainOnAConflictAndGivesUpWithinItsBound) {
    test::TestDb t;
    db::Connection& conn = t.conn();
    // A real conflict: another PC holds the row; this one waits no time.
    auto other = t.secondConnection();
    conn.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (31, 'a')");
    auto held = other->begin();
    other->execute("UPDATE GOGAEK SET GOGAEKNAME = 'held' WHERE GOGAEKCOUNT = 31", {}, held.get());
    db::TxOptions nowait;
    nowait.wait = false;
    int runs = 0;
    db::runInTransaction(
        conn,
        [&](db::Transaction& tr) {
            ++runs;
            conn.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (32, 'x')", {}, &tr);
            if (runs == 2) held->commit();  // the other PC lets go
            conn.execute("UPDATE GOGAEK SET GOGAEKNAME = GOGAEKNAME || '+' WHERE GOGAEKCOUNT = 31",
                         {}, &tr);
        },
        nowait);
    EXPECT_EQ(runs, 2);  // the conflict, then through on what the other PC committed
    EXPECT_EQ(conn.scalar("SELECT GOGAEKNAME FROM GOGAEK WHERE GOGAEKCOUNT = 31").toString(),
              QStringLiteral("held+"));
    EXPECT_EQ(count(conn, 32), 1);  // the reruns' inserts were rolled back each time

    // A conflict that never ends gives up after the bounded number of runs.
    runs = 0;
    EXPECT_THROW(db::runInTransaction(conn,
                                      [&](db::Transaction&) {
                                          ++runs;
                                          throw db::UpdateConflictError(-913, 335544336,
                                                                        QStringLiteral("deadlock"));
                                      }),
                 db::UpdateConflictError);
    EXPECT_EQ(runs, db::kConflictAttempts);
}
