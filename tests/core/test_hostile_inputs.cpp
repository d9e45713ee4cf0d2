// What a hostile tester typed and caused, against a real database: numbers
// that are not finite are refused at every writing edge and never stored; the
// engine's own texts become Korean messages that name the field or the
// action, the engine's words kept for the log; a "contains" search finds a
// value of its column's full width; a client whose server stops gets the
// Korean message on every call and lets go of its handles without a crash.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <limits>

#include "core/db/codec.h"
#include "core/db/dberror.h"
#include "core/numbers.h"
#include "core/productsave.h"
#include "core/searchtext.h"
#include "core/session.h"
#include "core/db/txrunner.h"
#include "ledgers/moneybook.h"
#include "ledgers/sliplist.h"
#include "products/productbrowse.h"
#include "products/productpicks.h"
#include "sales/linesave.h"
#include "support/fbserver.h"
#include "support/childpc.h"
#include "support/testdb.h"

#include <ibase.h>

using namespace vimbo;

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

QString messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.userMessage();
    } catch (const std::exception& e) {
        return QStringLiteral("foreign: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("no error");
}

}  // namespace

TEST(FiniteNumbers, RefusedAtEveryWritingEdgeAndNeverStored) {
    test::TestDb t;
    db::Connection& c = t.conn();
    session().workingDate = QStringLiteral("2024-06-01");
    c.execute(QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, MAECHULDANGA, "
                             "HEUNJAEGO) VALUES (1, '사과', 1000, 10)"));
    sales::LineInput line;
    line.name = QStringLiteral("사과");
    line.quantity = 1;
    line.price = 1000;
    struct Case {
        const char* name;
        std::function<void()> write;
        const char* field;  // named in the message
    };
    const std::vector<Case> cases = {
        {"typed sale price",
         [&] { saveProductChanges(c, 1, {{QStringLiteral("MAECHULDANGA"), kNan}}); },
         "매출단가"},
        {"typed stock",
         [&] { saveProductChanges(c, 1, {{QStringLiteral("HEUNJAEGO"), -kInf}}); }, "현재재고"},
        {"transfer amount",
         [&] {
             ledgers::moneybook::transfer(c, QDate(2024, 6, 1), kInf, {QStringLiteral("현금"), {}},
                                          {QStringLiteral("국민"), QStringLiteral("1")});
         },
         "이체금액"},
        {"line quantity",
         [&] {
             sales::LineInput in = line;
             in.quantity = kInf;
             sales::checkLineInput(in, QStringLiteral("1"));
         },
         "수량"},
        {"line price",
         [&] {
             sales::LineInput in = line;
             in.price = kNan;
             sales::checkLineInput(in, QStringLiteral("1"));
         },
         "단가"},
        // Whatever an edge missed, the data layer refuses.
        {"any statement",
         [&] { c.execute(QStringLiteral("UPDATE JAEPUM SET MAECHULDANGA = ? WHERE JAEPUMCOUNT = 1"), {kNan}); },
         ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString m = messageOf(k.write);
        EXPECT_TRUE(m.startsWith(QStringLiteral("[ 입력값 오류 ]"))) << m.toStdString();
        EXPECT_TRUE(m.contains(QString::fromUtf8(k.field))) << m.toStdString();
    }
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM JAEPUM WHERE MAECHULDANGA = 1000 AND "
                                      "HEUNJAEGO = 10"))
                  .toInt(),
              1);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")).toInt(), 0);
    // Typed text: a finite number or nothing.
    const std::vector<std::pair<const char*, std::optional<double>>> typed = {
        {"1,234.5", 1234.5}, {" -7 ", -7.0}, {"nan", std::nullopt}, {"NaN", std::nullopt},
        {"inf", std::nullopt}, {"-inf", std::nullopt}, {"1e999", std::nullopt}, {"abc", std::nullopt}};
    for (const auto& [text, value] : typed) EXPECT_EQ(parseTypedNumber(QString::fromUtf8(text)), value) << text;
}

TEST(KoreanAtTheEdge, TheEnginesTextsBecomeKoreanAndNameTheFieldOrAction) {
    test::TestDb t;
    db::Connection& c = t.conn();
    c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (1, 'a')"));
    sales::LineInput line;
    line.name = QStringLiteral("사과");
    line.quantity = 1;
    struct Case {
        const char* name;
        std::function<void()> raise;
        QString shown;  // the start of, or a piece of, what the user reads
    };
    auto other = t.secondConnection();
    const std::vector<Case> cases = {
        {"another PC holds the row",
         [&] {
             auto held = other->begin();
             other->execute(QStringLiteral("UPDATE GOGAEK SET GOGAEKNAME = 'b' WHERE GOGAEKCOUNT = 1"),
                            {}, held.get());
             db::TxOptions nowait;
             nowait.wait = false;
             auto tr = c.begin(nowait);
             c.execute(QStringLiteral("UPDATE GOGAEK SET GOGAEKNAME = 'c' WHERE GOGAEKCOUNT = 1"), {},
                       tr.get());
         },
         db::kBusyElsewhereMessage},
        {"an invalid date",
         [&] {
             c.execute(QStringLiteral("UPDATE GOGAEK SET GOGAEKDATE = ? WHERE GOGAEKCOUNT = 1"),
                       {QStringLiteral("2024-13-45")});
         },
         QStringLiteral("[ 입력값 오류 ] 날짜나 숫자로 읽을 수 없는 값")},
        {"the same key twice",
         [&] { c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (1, 'd')")); },
         QStringLiteral("[저장실패] 같은 번호의 자료가 이미 있습니다.")},
        {"an emoji in the line's name",
         [&] {
             sales::LineInput in = line;
             in.name = QStringLiteral("사과 😀");
             sales::checkLineInput(in, QStringLiteral("1"));
         },
         QStringLiteral("[품명] 항목에 저장할 수 없는 문자")},
        {"a Hanja outside cp949 in the remark",
         [&] {
             sales::LineInput in = line;
             in.remark = QString(QChar(0x4E28));
             sales::checkLineInput(in, QStringLiteral("1"));
         },
         QStringLiteral("[비고] 항목에")},
        {"quantity inf", [&] {
             sales::LineInput in = line;
             in.quantity = kInf;
             sales::checkLineInput(in, QStringLiteral("1"));
         },
         QStringLiteral("[수량] 항목에는 숫자만")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString m = messageOf(k.raise);
        EXPECT_TRUE(m.contains(k.shown)) << m.toStdString();
        for (const char* english : {"deadlock", "conflict", "conversion", "violation", "Error"})
            EXPECT_FALSE(m.contains(QLatin1String(english))) << m.toStdString();
    }
    // The engine's words stay with the error for the log.
    try {
        c.execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (1, 'd')"));
        ADD_FAILURE();
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.engineText().contains(QLatin1String("violation"))) << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("violation")));
    }
    // A full disk or a read-only file, as the engine reports them.
    const long io[] = {isc_io_error, isc_io_write_err};
    EXPECT_TRUE(db::koreanDbMessage(db::ErrorKind::Other, -902, io, 2, QStringLiteral("I/O error"))
                    .startsWith(QStringLiteral("[저장실패] 자료파일에 쓰지 못했습니다.")));
    const long lost[] = {isc_network_error};
    EXPECT_EQ(db::koreanDbMessage(db::ErrorKind::LostConnection, -902, lost, 1, {}),
              db::kServerStoppedMessage);
}

// A name of the column's full width is found by a search that puts % around it.
TEST(ContainsSearch, AValueOfTheFullColumnWidthIsFound) {
    test::TestDb t;
    db::Connection& c = t.conn();
    const QString product = QString(75, QChar(0xAC00));  // 150 bytes
    const QString memo = QString(100, QChar(0xB098));    // 200 bytes
    c.execute(QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, JAE_STOP) VALUES (1, ?, '사용')"),
              {product});
    c.execute(QStringLiteral("INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, "
                             "PANMAENAME, PANMAEDATE, GITANAME2) VALUES (1, 1, 5, '거래', ?, ?)"),
              {QDateTime(QDate(2024, 6, 1), QTime(0, 0)), memo});
    db::Dataset& jae = *t.dm().dataset(QStringLiteral("Jae_Q1"));
    products::openProductQuery(
        c, jae, products::browse::searchQuery(products::browse::InUse::All, products::browse::Order::ByName, product, false));
    EXPECT_EQ(jae.rowCount(), 1);
    EXPECT_EQ(ledgers::sliplist::search(c, QDate(2024, 6, 1), QDate(2024, 6, 30), 0, memo).rows.size(),
              1u);
    // The parameter's own width: the column's and the two wildcards.
    EXPECT_EQ(containsParam(150), QStringLiteral("CAST(? AS VARCHAR(152))"));
    EXPECT_EQ(codec::byteLength(containsPattern(product + QStringLiteral("더"), 150)), 152);
}

// The server stops under a client: every call ends in the Korean message, and
// a transaction and cursor alive at the detach are given back before the
// attachment, so nothing is used after its release.
TEST(LostServer, EveryCallEndsInTheKoreanMessageAndNothingIsUsedAfterRelease) {
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    db::Connection c(QStringLiteral("client"), 1);
    c.create(test::serverOptions(server.address("LOST.FDB"), server.password()), 8192);
    c.executeDdl(QStringLiteral("CREATE TABLE T (K INTEGER)"));
    c.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
    int lostCalls = 0;
    c.onConnectionLost = [&](db::Connection&) { ++lostCalls; };
    auto tr = c.begin();
    c.execute(QStringLiteral("INSERT INTO T VALUES (2)"), {}, tr.get());
    auto cursor = c.openCursor(QStringLiteral("SELECT K FROM T"));
    server.stop();

    for (int i = 0; i < 3; ++i) {
        try {
            c.execute(QStringLiteral("INSERT INTO T VALUES (3)"), {}, tr.get());
            ADD_FAILURE() << "no error";
        } catch (const db::LostConnectionError& e) {
            EXPECT_EQ(e.userMessage(), db::kServerStoppedMessage);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    EXPECT_EQ(lostCalls, 1);
    c.detach();
    // The transaction was given up at the detach: its commit is no success.
    EXPECT_FALSE(tr->active());
    EXPECT_THROW(tr->commit(), db::LostConnectionError);
    db::Row row;
    EXPECT_FALSE(cursor->fetch(row));
    cursor.reset();
    tr.reset();
    EXPECT_THROW(c.select(QStringLiteral("SELECT K FROM T")), db::LostConnectionError);
}
