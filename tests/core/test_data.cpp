// The data layer against a real database file: datasets, errors, NULLs, cp949.
#include <gtest/gtest.h>

#include "core/db/codec.h"
#include "core/db/rowsort.h"
#include "core/dm1.h"
#include "core/shownnames.h"
#include "support/testdb.h"

using namespace vimbo;
using vimbo::db::Dataset;

namespace {
void addCustomer(Dataset& ds, int key, const QString& name) {
    ds.append();
    ds.setValue("GOGAEKCOUNT", key);
    ds.setValue("GOGAEKNAME", name);
    ds.post();
}
// Reads by row number instead of moving the dataset, so the current row stays where the test left
// it.
QList<int> slipKeys(Dataset& ds) {
    QList<int> keys;
    const int c = ds.fieldIndex("PANMAE_TOP_COUNT");
    for (int r = 0; r < ds.rowCount(); ++r) keys << ds.valueAt(r, c).toInt();
    return keys;
}
}  // namespace

TEST(DataLayer, Cp949RoundTripThroughARealTableAndRefusals) {
    test::TestDb t;
    Dataset& go = *t.dm()["Go_Query1"];
    go.open();
    // 똠, 햏 and 뷁 lie outside the 2,350 syllables of KS X 1001. cp949 has them, plain EUC-KR does
    // not, so a wrong codec fails here first.
    addCustomer(go, 101, QStringLiteral("똠햏뷁 상회"));
    // Stored as cp949 bytes: 3 syllables x 2 + space + 2 syllables x 2.
    EXPECT_EQ(t.conn().scalar("SELECT OCTET_LENGTH(GOGAEKNAME) FROM GOGAEK WHERE GOGAEKCOUNT = 101").toInt(), 11);
    // A second connection sees committed data only, so this shows that post committed, and that
    // the text was decoded from the table and not taken from the dataset's memory.
    auto other = t.secondConnection();
    EXPECT_EQ(other->scalar("SELECT GOGAEKNAME FROM GOGAEK WHERE GOGAEKCOUNT = ?", {101}).toString(),
              QStringLiteral("똠햏뷁 상회"));
    // Search on the stored bytes with a bound parameter.
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKNAME LIKE ?", {QStringLiteral("%햏뷁%")}).toInt(), 1);

    const int before = t.conn().scalar("SELECT COUNT(*) FROM GOGAEK").toInt();
    go.append();
    go.setValue("GOGAEKCOUNT", 102);
    EXPECT_THROW(go.setValue("GOGAEKNAME", QStringLiteral("웃는 얼굴 😀")), codec::EncodingError);
    // 51 syllables are 102 bytes in cp949. The width counts in bytes, and the text is refused when
    // it is set, before any post.
    EXPECT_THROW(go.setValue("SAUP_GOGAEKNAME", QString(51, QChar(0xAC00))), codec::TooLongError);
    go.cancel();
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM GOGAEK").toInt(), before);
    // Bound directly, the same text is refused before anything reaches the engine.
    EXPECT_THROW(t.conn().execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (103, ?)", {QStringLiteral("😀")}),
                 codec::EncodingError);
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM GOGAEK").toInt(), before);
}

TEST(DataLayer, LongTextIsRefusedWholeAndLongBlobsRoundTrip) {
    test::TestDb t;
    db::Connection& c = t.conn();
    c.execute("CREATE TABLE LONG_TEXT (K INTEGER, V VARCHAR(100), W VARCHAR(32000), "
              "B BLOB SUB_TYPE 1)");
    // Each column is tried at its width, one byte over it, and at 65537 bytes. That last length is
    // 65536 + 1: kept in 16 bits it would wrap to 1 and seem to fit.
    const struct {
        const char* column;
        int bytes;
        bool stored;
    } cases[] = {
        {"V", 100, true},      {"V", 101, false},    {"V", 65537, false},
        {"W", 32000, true},    {"W", 32001, false},  {"W", 65537, false},
    };
    int key = 0;
    for (const auto& cs : cases) {
        const QByteArray value(cs.bytes, 'a');
        const QString sql = QStringLiteral("INSERT INTO LONG_TEXT (K, %1) VALUES (?, ?)")
                                .arg(QLatin1String(cs.column));
        ++key;
        if (cs.stored) {
            c.execute(sql, {key, value});
            EXPECT_EQ(c.scalar(QStringLiteral("SELECT OCTET_LENGTH(%1) FROM LONG_TEXT WHERE K = ?")
                                   .arg(QLatin1String(cs.column)),
                               {key})
                          .toInt(),
                      cs.bytes);
        } else {
            EXPECT_THROW(c.execute(sql, {key, value}), codec::TooLongError)
                << cs.column << " " << cs.bytes;
            EXPECT_THROW(c.execute(sql, {key, QString::fromLatin1(value)}), codec::TooLongError);
            EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM LONG_TEXT WHERE K = ?", {key}).toInt(), 0);
        }
    }
    // A text compared with a column is held to the column too, never cut to match.
    c.execute("INSERT INTO LONG_TEXT (K, V) VALUES (100, ?)", {QByteArray(100, 'b')});
    // Cut to 100 bytes, this value would equal the row just stored and give a false match.
    EXPECT_THROW(c.scalar("SELECT COUNT(*) FROM LONG_TEXT WHERE V = ?", {QByteArray(101, 'b')}),
                 codec::TooLongError);

    // A text blob of 100,000 bytes, Hangul included, comes back byte for byte.
    QString text;
    while (codec::byteLength(text) < 100000) text += QStringLiteral("가나다 abc 똠햏\n");
    // One piece is 6 + 1 + 3 + 1 + 4 + 1 = 16 bytes, and 6,250 pieces make exactly 100,000, so the
    // cut takes nothing off here. With another piece it could, and the assert below would stop the
    // test if the cut met the middle of a two-byte syllable and came out short.
    text = codec::cutToBytes(text, 100000);
    ASSERT_EQ(codec::byteLength(text), 100000);
    // 100,000 bytes are more than one blob segment can hold (65,535), so writing and reading must
    // both go on past the first segment.
    c.execute("INSERT INTO LONG_TEXT (K, B) VALUES (200, ?)", {text});
    EXPECT_EQ(c.scalar("SELECT OCTET_LENGTH(B) FROM LONG_TEXT WHERE K = 200").toInt(), 100000);
    EXPECT_EQ(c.scalar("SELECT B FROM LONG_TEXT WHERE K = 200").toString(), text);
}

TEST(DataLayer, InsertEditRefreshDeleteAndNullStaysNull) {
    test::TestDb t;
    Dataset& go = *t.dm()["Go_Query1"];
    go.open();
    addCustomer(go, 201, QStringLiteral("가나상사"));
    EXPECT_TRUE(go.isNull("TOTALMISUPAY"));  // never written: NULL, not 0
    go.edit();
    go.setValue("TOTALMISUPAY", 0.0);
    go.setValue("GOGAEKNAME", QStringLiteral("가나상사(주)"));
    go.post();
    EXPECT_FALSE(go.isNull("TOTALMISUPAY"));
    EXPECT_EQ(go.number("TOTALMISUPAY"), 0.0);

    // Another PC changes the row; a refresh of the current row shows it.
    auto other = t.secondConnection();
    other->execute("UPDATE GOGAEK SET TEL1 = ? WHERE GOGAEKCOUNT = 201", {QStringLiteral("02-123-4567")});
    ASSERT_TRUE(go.locate("GOGAEKCOUNT", 201));
    // The dataset still holds the row as it read it; only this reread brings in the other
    // connection's value.
    go.refreshRow();
    EXPECT_EQ(go.text("TEL1"), "02-123-4567");
    EXPECT_EQ(go.text("GOGAEKNAME"), QStringLiteral("가나상사(주)"));

    go.remove();
    // The name was never NULL, so a null result can only mean that the row is gone for the other
    // connection too.
    EXPECT_TRUE(other->scalar("SELECT GOGAEKNAME FROM GOGAEK WHERE GOGAEKCOUNT = 201").isNull());
}

TEST(DataLayer, UniqueKeyViolationIsTypedAndTheRowStaysInEdit) {
    test::TestDb t;
    Dataset& go = *t.dm()["Go_Query1"];
    go.open();
    addCustomer(go, 301, QStringLiteral("첫째"));
    go.append();
    go.setValue("GOGAEKCOUNT", 301);
    go.setValue("GOGAEKNAME", QStringLiteral("둘째"));
    // Only the typed error is caught: any other exception would leave the test and fail it. -803
    // is Firebird's SQLCODE for a duplicate key.
    try {
        go.post();
        FAIL() << "duplicate key posted";
    } catch (const db::UniqueKeyError& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::UniqueKey);
        EXPECT_EQ(e.sqlcode(), -803);
    }
    EXPECT_EQ(go.state(), Dataset::State::Insert);
    EXPECT_EQ(go.text("GOGAEKNAME"), QStringLiteral("둘째"));
    // The refused row is still being inserted with its values, so correcting the key alone is
    // enough for a second post.
    go.setValue("GOGAEKCOUNT", 302);
    go.post();
    EXPECT_EQ(t.conn().scalar("SELECT GOGAEKNAME FROM GOGAEK WHERE GOGAEKCOUNT = 302").toString(), QStringLiteral("둘째"));
}

TEST(DataLayer, MasterDetailFollowsTheMasterAndOpenSelectComposes) {
    test::TestDb t;
    auto& c = t.conn();
    c.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (1, ?)", {QStringLiteral("가")});
    c.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (2, ?)", {QStringLiteral("나")});
    const char* ins = "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAEDATE, PANMAENAME) VALUES (?, ?, ?, ?)";
    c.execute(ins, {10, 1, QDate(2026, 12, 1), "a"});
    c.execute(ins, {11, 1, QDate(2026, 12, 3), "b"});
    c.execute(ins, {12, 1, QDate(2026, 12, 3), "c"});
    c.execute(ins, {13, 2, QDate(2026, 12, 2), "d"});

    Dataset& go = *t.dm()["Go_Query1"];
    Dataset& top = *t.dm()["PanTop_Query1"];
    // The condition leaves out customer 0, which a fresh database already holds, so the first row
    // is customer 1 with its three slips.
    t.dm().Open_Select(&go, "GOGAEK", "*", "GOGAEKCOUNT > 0", "", "GOGAEKCOUNT", 0);
    top.open();
    EXPECT_EQ(top.rowCount(), 3);
    // Moving the master is all it takes: the open detail rereads itself for customer 2, who has
    // slip 13 alone.
    go.next();
    EXPECT_EQ(top.rowCount(), 1);
    EXPECT_EQ(top.integer("PANMAE_TOP_COUNT"), 13);

    Dataset& jo = *t.dm()["Jo_Query1"];
    // The two empty arguments leave no line in the text, and the final 1 becomes Rows 1.
    EXPECT_EQ(TDM1::composeSelect("PANMAETOP", "*", "", "", "PanMaeDate Desc,PANMAE_TOP_COUNT Desc", 1),
              "Select * From PANMAETOP\nOrder By PanMaeDate Desc,PANMAE_TOP_COUNT Desc\nRows 1");
    // Slips 11 and 12 share the latest date, 3 December. The second sort key, descending, decides
    // for 12.
    t.dm().Open_Select(&jo, "PANMAETOP", "*", "GOGAEKCOUNT = :G", "", "PanMaeDate Desc,PANMAE_TOP_COUNT Desc", 1,
                       {{"G", 1}});
    ASSERT_EQ(jo.rowCount(), 1);
    EXPECT_EQ(jo.integer("PANMAE_TOP_COUNT"), 12);

    // A failing select shows the server message and leaves the dataset closed.
    test::MessageRecorder rec;
    // Open_Select does not throw on a failed select. It reports by a message, so a caller learns
    // of the failure from isOpen.
    t.dm().Open_Select(&jo, "NO_SUCH_TABLE", "*", "", "", "", 0);
    EXPECT_FALSE(jo.isOpen());
    ASSERT_EQ(rec.messages.size(), 1);
    // The system's message, then the cause in Korean; the engine's English stays in the log.
    EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("[서버장애] 자료 접근에 문제가 있습니다...")));
    EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("(오류번호 -204)")))
        << rec.messages[0].toStdString();
    EXPECT_FALSE(rec.messages[0].contains(QStringLiteral("NO_SUCH_TABLE")));
}

TEST(DataLayer, AHeldDetailIsReadOnceWhenTheHoldEnds) {
    test::TestDb t;
    auto& c = t.conn();
    for (int k : {1, 2, 3})
        c.execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (?, ?)", {k, QStringLiteral("가")});
    const char* ins = "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, PANMAENAME) VALUES (?, ?, 'a')";
    for (int k : {10, 11, 12}) c.execute(ins, {k, 1});
    c.execute(ins, {20, 2});
    Dataset& go = *t.dm()["Go_Query1"];
    Dataset& top = *t.dm()["PanTop_Query1"];
    int reads = 0;
    // Runs before each read of the detail, which makes reads the number of times it went to the
    // database.
    top.setBeforeOpen([&](Dataset&) { ++reads; });
    t.dm().Open_Select(&go, "GOGAEK", "*", "GOGAEKCOUNT > 0", "", "GOGAEKCOUNT", 0);
    top.open();
    reads = 0;
    {
        // Moves of the master while held: nothing read until the end, then once.
        Dataset::Hold hold(top);
        // The master goes from customer 1 to 2, 3 and back to 2. The detail keeps customer 1's
        // three slips meanwhile and is read once at the end, for customer 2, whose only slip is
        // 20.
        go.next();
        go.next();
        go.prior();
        EXPECT_EQ(reads, 0);
        EXPECT_EQ(top.rowCount(), 3);
    }
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(slipKeys(top), QList<int>{20});
    {
        // The holder's own open reads fresh: nothing is left for the end.
        Dataset::Hold hold(top);
        go.prior();
        // The move to customer 1 left a read waiting for the end of the hold. Opening here does
        // that read and clears it, so reads goes from 1 to 2 and not to 3.
        top.open();
        EXPECT_EQ(slipKeys(top), (QList<int>{10, 11, 12}));
    }
    EXPECT_EQ(reads, 2);
    // A change notice: at once without a hold, once at the end with one, on
    // the same row.
    top.locate("PANMAE_TOP_COUNT", 11);
    top.reopenAfterChange();
    EXPECT_EQ(reads, 3);
    {
        Dataset::Hold outer(top);
        {
            // Holds nest. The end of the inner one reads nothing, and the two notices become one
            // read when the outer one ends, taking reads from 3 to 4.
            Dataset::Hold inner(top);
            top.reopenAfterChange();
            top.reopenAfterChange();
        }
        EXPECT_EQ(reads, 3);
    }
    EXPECT_EQ(reads, 4);
    EXPECT_EQ(top.integer("PANMAE_TOP_COUNT"), 11);
    // A read that fails at the end closes the list rather than leave another
    // customer's rows shown.
    {
        Dataset::Hold hold(top);
        // The pending read fails while the hold is being destroyed, where an exception would end
        // the program. The failure therefore shows only in the dataset being closed.
        top.setSelectSql("Select * From NO_SUCH_TABLE Where GOGAEKCOUNT = :GOGAEKCOUNT");
        go.next();
    }
    EXPECT_FALSE(top.isOpen());
}

TEST(DataLayer, CloseSharedDatasetsKeepsTheTaggedOnes) {
    test::TestDb t;
    t.dm()["CONFIG1_Query1"]->open();
    t.dm()["SYSUSER_Query1"]->open();
    t.dm()["Go_Query1"]->open();
    t.dm().Close_Shared_Datasets();
    EXPECT_TRUE(t.dm()["CONFIG1_Query1"]->isOpen());
    EXPECT_TRUE(t.dm()["SYSUSER_Query1"]->isOpen());
    EXPECT_FALSE(t.dm()["Go_Query1"]->isOpen());
    TDM1::ExeIni_Write(QStringLiteral("미리보기"), QStringLiteral("출력일자인쇄"), "OK");
    EXPECT_EQ(TDM1::ExeIni_Read(QStringLiteral("미리보기"), QStringLiteral("출력일자인쇄")), "OK");
    EXPECT_TRUE(TDM1::exeIniPath().endsWith("/Vimbo_22.INI"));
}

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "core/dm1.h"
#include "core/db/rowsort.h"
#include "core/schema/freshdb.h"
#include "core/schema/schema.h"
#include "support/testdb.h"

using namespace vimbo;

TEST(FreshDatabase, OpensInIsqlAndHoldsEveryTable) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/V_22_DATA.FDB";
    createFreshDatabase(path, TDM1::databasePassword());
    QProcess isql;
    // isql is a separate process with its own connection, so the file is proved readable without
    // this program's database code.
    isql.start("isql-fb", {"-q", "-user", "SYSDBA", "-password", TDM1::databasePassword(), path});
    isql.write("show tables; select VER_N from LAN_CON1; quit;");
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(60000));
    const QString out = QString::fromUtf8(isql.readAllStandardOutput());
    ASSERT_FALSE(out.isEmpty()) << isql.readAllStandardError().toStdString();
    for (const schema::Table& t : schema::allTables()) EXPECT_TRUE(out.contains(QString::fromLatin1(t.name))) << t.name;
    EXPECT_TRUE(out.contains("241102"));
}

TEST(FreshDatabase, PassesTheSignInColumnCountChecksAndHasItsDefaultRows) {
    test::TestDb t;
    auto count = [&](const char* table) { return int(t.conn().columnNames(QString::fromLatin1(table)).size()); };
    const int lan = count("LAN_CON1");
    // Taken together the terms mean 49 columns or more: 48 fails the last one, and any count above
    // it passes them all.
    EXPECT_TRUE(lan != 24 && lan != 38 && (lan < 44 || lan > 47) && lan > 48) << lan;
    EXPECT_GE(count("SYSUSER"), 40);
    EXPECT_GE(count("PANMAETOP"), 101);
    EXPECT_NE(count("PANMAETOP"), 104);
    EXPECT_NE(count("GOGAEK"), 65);
    EXPECT_GE(count("JAEPUM_BULU"), 5);
    EXPECT_GE(count("PAY_BANK"), 6);

    EXPECT_EQ(t.conn().scalar("SELECT VER_N FROM LAN_CON1").toInt(), schema::kNewestVersion);
    // This also passes when a counter has no row at all, so the loop below asks for six by name: a
    // missing row reads as 0 there and fails.
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM MAX_TABLE_DB WHERE MAX_COUNT IS NULL OR MAX_COUNT <= 0").toInt(), 0);
    for (const char* counter : {"PANMAETOP", "PANMAE", "GOGAEK", "JAEPUM", "TOP_SG_HISTORY", "SB_SUN_INOUT"})
        EXPECT_GT(t.conn().scalar("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = ?", {counter}).toInt(), 0)
            << counter;
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM JAE_CHANG_NAME WHERE JAE_N_COUNT BETWEEN 1 AND 10").toInt(), 10);
    EXPECT_EQ(t.conn().scalar("SELECT GOGAEKNAME FROM GOGAEK WHERE GOGAEKCOUNT = 0").toString(),
              QStringLiteral("<<재고관리>>"));
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM SYSUSER").toInt(), 1);
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM CON_2").toInt(), 1);
}

TEST(FreshDatabase, ColumnsHaveTheirDeclaredWidthsAndCreationIsIdempotent) {
    test::TestDb t;
    for (const schema::Table& tab : schema::allTables()) {
        // The names in the system tables are padded with blanks, hence the TRIM. RDB$FIELD_LENGTH
        // is the width in bytes.
        db::QueryResult r = t.conn().select(
            "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_LENGTH, F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS RF "
            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = ?",
            {QString::fromLatin1(tab.name)});
        // Equal counts rule out extra columns in the database; the search by name below finds
        // varchar columns that are missing.
        ASSERT_EQ(r.rows.size(), tab.columns.size()) << tab.name;
        for (const schema::Column& c : tab.columns) {
            // 0 stands for a type without a varchar width, which has nothing to compare.
            int width = schema::varcharWidth(c.type);
            if (!width) continue;
            bool found = false;
            for (const db::Row& row : r.rows)
                if (row[0].toString() == QString::fromLatin1(c.name)) {
                    found = true;
                    EXPECT_EQ(row[1].toInt(), width) << tab.name << "." << c.name;
                }
            EXPECT_TRUE(found) << tab.name << "." << c.name;
        }
    }
    const int customers = t.conn().scalar("SELECT COUNT(*) FROM GOGAEK").toInt();
    // The schema is complete already, so a second run must add no default rows again.
    ensureSchema(t.conn());
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM GOGAEK").toInt(), customers);
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM JAE_CHANG_NAME").toInt(), 10);
}

TEST(DataLayer, RowsOrderedInMemoryComeInTheEnginesOrder) {
    test::TestDb t;
    db::Connection& c = t.conn();
    c.executeDdl("CREATE TABLE ORDER_ROWS (K INTEGER NOT NULL, D DATE, N VARCHAR(20), "
                 "C CHAR(6), X DOUBLE PRECISION)");
    // Extended syllables (똠) sort before the common ones in bytes, not in
    // Unicode; blanks pad; a control character sorts below a blank; NULLs first.
    const QVariant null;
    const QDateTime day(QDate(2024, 3, 5), QTime(0, 0)), later(QDate(2024, 3, 5), QTime(9, 30));
    const struct {
        int k;
        QVariant d, n, x;
    } rows[] = {
        {1, day, QStringLiteral("가나"), 2.5},    {2, later, QStringLiteral("똠"), -1.0},
        {3, day, QStringLiteral("똠"), null},     {4, day, QStringLiteral("ab"), 7.0},
        {5, day, QStringLiteral("ab "), 7.0},     {6, day, QString("ab\x01"), 1e9},
        {7, null, QStringLiteral("z"), 0.0},      {8, day, null, 0.5},
        {9, later, QStringLiteral("Zebra"), 3.0}, {10, day, QStringLiteral("가나"), -2.0},
        {11, QDateTime(QDate(2023, 12, 31), QTime(23, 59)), QStringLiteral("햏"), 2.5},
    };
    for (const auto& r : rows)
        c.execute("INSERT INTO ORDER_ROWS (K, D, N, C, X) VALUES (?, ?, ?, ?, ?)",
                  {r.k, r.d, r.n, r.n, r.x});
    // Each order ends in K, so ties have one right answer. By N, row 6 (ab and a control
    // character) comes before rows 4 and 5, whose ab and ab with a blank compare equal; K then
    // puts 4 before 5.
    const char* const orders[] = {"D, N, K", "N, K", "C, K", "X, D, K", "D, X, K"};
    for (const char* order : orders) {
        const QString sql = "SELECT K, D, N, C, X FROM ORDER_ROWS";
        // The engine's own order is the reference; the rows sorted in memory are read without
        // ORDER BY.
        const db::QueryResult engine = c.select(sql + " ORDER BY " + order);
        db::QueryResult mine = c.select(sql);
        std::vector<int> columns;
        for (const QString& name : QString::fromLatin1(order).split(", "))
            columns.push_back(mine.indexOf(name));
        ASSERT_TRUE(db::orderRows(mine, columns)) << order;
        std::vector<int> a, b;
        for (const db::Row& r : engine.rows) a.push_back(r[0].toInt());
        for (const db::Row& r : mine.rows) b.push_back(r[0].toInt());
        EXPECT_EQ(b, a) << order;
    }
    // A text read from invalid bytes has no exact order here: the rows stay.
    c.execute("UPDATE ORDER_ROWS SET N = ? WHERE K = 1", {QByteArray("\xFF\x41")});
    db::QueryResult r = c.select("SELECT K, N FROM ORDER_ROWS");
    const db::QueryResult before = r;
    // The columns are given by index, N and then K. False tells the caller that nothing was
    // sorted.
    EXPECT_FALSE(db::orderRows(r, {1, 0}));
    EXPECT_EQ(r.rows, before.rows);
}

// A raw read hands each field as the engine sent it: a CHAR with its blanks,
// a VARCHAR's bytes, numbers with their scale, a yes/no, NULLs flagged. A
// callback that throws leaves the statement usable for the next read.
TEST(DataLayer, RawReadGivesEveryFieldUndecoded) {
    test::TestDb t;
    db::Connection& c = t.conn();
    c.executeDdl("CREATE TABLE RAW_ROWS (K INTEGER NOT NULL, C CHAR(6), V VARCHAR(20), "
                 "S SMALLINT, N NUMERIC(4, 2), D DOUBLE PRECISION)");
    // 가 is 2 bytes, so CHAR(6) comes back with 4 blanks added, while the VARCHAR keeps just the
    // one blank it was given.
    c.execute("INSERT INTO RAW_ROWS VALUES (1, ?, ?, -7, 12.34, 0.1)",
              {QStringLiteral("가"), QStringLiteral("나 ")});
    c.execute("INSERT INTO RAW_ROWS (K) VALUES (2)");
    // The parameter only feeds the last column: bound to 1 it is true for row 1 and false for row
    // 2, and it filters nothing.
    const QString sql = "SELECT K, C, V, S, N, D, (K = ?) FROM RAW_ROWS ORDER BY K";
    auto tr = c.begin();
    std::vector<std::string> seen;
    c.forEachRaw(sql, {1}, *tr, [&](const db::RawRow& r) {
        std::string line = std::to_string(r.integer(0));
        for (size_t i = 1; i <= 2; ++i)
            line += r.isNull(i) ? "|NULL" : "|" + std::string(r.bytes(i));
        for (size_t i = 3; i <= 5; ++i)
            line += r.isNull(i) ? "|NULL" : "|" + QString::number(r.number(i)).toStdString();
        line += r.truth(6) ? "|yes" : "|no";
        seen.push_back(line);
    });
    const std::string ga = codec::toCp949(QStringLiteral("가")).toStdString(),
                      na = codec::toCp949(QStringLiteral("나 ")).toStdString();
    EXPECT_EQ(seen, (std::vector<std::string>{"1|" + ga + "    |" + na + "|-7|12.34|0.1|yes",
                                              "2|NULL|NULL|NULL|NULL|NULL|no"}));

    // A local type that nothing else can throw, so the check shows that the callback's own
    // exception comes through unchanged.
    struct Stop {};
    EXPECT_THROW(c.forEachRaw(sql, {1}, *tr, [](const db::RawRow&) { throw Stop{}; }), Stop);
    int rows = 0;
    // The same statement in the same transaction must run again, so the read cut short cannot have
    // left its cursor open. Both rows are expected.
    c.forEachRaw(sql, {2}, *tr, [&](const db::RawRow&) { ++rows; });
    EXPECT_EQ(rows, 2);
}

// A text refused at a write names the item by the caption windows give its
// column, whichever writer composed the statement: the column a "?" is set
// to or compared with, or its place in INSERT's list; a plain word where the
// statement says nothing of it.
TEST(DataLayer, ARefusedParameterIsNamedByItsCaption) {
    test::TestDb t;
    installRecordNaming();
    db::Connection& c = t.conn();
    // 100 syllables are 200 bytes, too long for the column; the text with the emoji is short but
    // has no cp949 form. The two cover both kinds of refusal.
    const QString tooLong(100, QChar(0xAC00));
    const QString noForm = QStringLiteral("메모 \U0001F600");
    // The name must follow the position of the refused value. In the second case the first value
    // is fine and GITANAME1 is named; in the fourth the ? belongs to GITA1 and not to MEMOTOP,
    // which is set to a literal. In the last the ? stands inside UPPER(), next to no column, so
    // the plain word is used.
    const struct {
        const char* sql;
        db::Params params;
        const char* named;
    } cases[] = {
        {"UPDATE PANMAETOP SET GITANAME1 = ? WHERE PANMAE_TOP_COUNT = ?", {tooLong, 1}, "참고사항"},
        {"UPDATE PANMAETOP SET GITANAME2 = ?, GITANAME1 = ? WHERE PANMAE_TOP_COUNT = 1",
         {QStringLiteral("짧은 메모"), noForm},
         "참고사항"},
        {"INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GITANAME2) VALUES (?, ?)",
         {7, noForm},
         "전표메모"},
        {"UPDATE GOGAEK SET MEMOTOP = 'x' WHERE GITA1 = ?", {noForm}, "참고사항"},
        {"SELECT COUNT(*) FROM PANMAETOP WHERE UPPER(GITANAME1) = UPPER(?)", {noForm}, "입력값"},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.sql);
        try {
            c.execute(QString::fromLatin1(cs.sql), cs.params);
            ADD_FAILURE() << "not refused";
        } catch (const Error& e) {
            // The common base is caught because the cases raise two types; this check turns down
            // any other Error.
            EXPECT_TRUE(dynamic_cast<const codec::TooLongError*>(&e) ||
                        dynamic_cast<const codec::EncodingError*>(&e));
            EXPECT_EQ(e.field(), QString::fromUtf8(cs.named));
            EXPECT_TRUE(e.userMessage().contains(QStringLiteral("[%1]").arg(e.field())))
                << e.userMessage().toStdString();
        }
    }
    // A dataset's item is named by its caption too, not by its column.
    Dataset& top = *t.dm().dataset(QStringLiteral("PanTop_Query1"));
    // The dataset normally follows the customer in Go_Query1. A select without that parameter lets
    // it open alone.
    top.setSelectSql(QStringLiteral("SELECT * FROM PANMAETOP"));
    top.open();
    top.append();
    try {
        top.setValue(QStringLiteral("GITANAME1"), tooLong);
        ADD_FAILURE() << "not refused";
    } catch (const codec::TooLongError& e) {
        EXPECT_EQ(e.field(), QStringLiteral("참고사항"));
    }
    top.cancel();
}
