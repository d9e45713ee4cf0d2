// The data layer against a real database file: datasets, errors, NULLs, cp949.
#include <gtest/gtest.h>

#include "core/codec.h"
#include "core/dm1.h"
#include "support/testdb.h"

using namespace vimbo;
using vimbo::db::Dataset;

namespace {
// Needs an open dataset. The posted row stays current afterwards, so a test can read or edit it
// without a locate.
void addCustomer(Dataset& ds, int key, const QString& name) {
    ds.append();
    ds.setValue("GOGAEKCOUNT", key);
    ds.setValue("GOGAEKNAME", name);
    ds.post();
}
}  // namespace

TEST(DataLayer, Cp949RoundTripThroughARealTableAndRefusals) {
    test::TestDb t;
    Dataset& go = *t.dm()["Go_Query1"];
    go.open();
    // 똠, 햏 and 뷁 lie outside the 2,350 syllables of KS X 1001 and exist only in the cp949
    // extension, so a plain EUC-KR conversion would fail here.
    addCustomer(go, 101, QStringLiteral("똠햏뷁 상회"));
    // Stored as cp949 bytes: 3 syllables x 2 + space + 2 syllables x 2.
    EXPECT_EQ(t.conn().scalar("SELECT OCTET_LENGTH(GOGAEKNAME) FROM GOGAEK WHERE GOGAEKCOUNT = 101").toInt(), 11);
    // A second connection sees only committed rows, so this read also proves that post() commits
    // and that the bytes decode without help from the first connection.
    auto other = t.secondConnection();
    EXPECT_EQ(other->scalar("SELECT GOGAEKNAME FROM GOGAEK WHERE GOGAEKCOUNT = ?", {101}).toString(),
              QStringLiteral("똠햏뷁 상회"));
    // Search on the stored bytes with a bound parameter.
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKNAME LIKE ?", {QStringLiteral("%햏뷁%")}).toInt(), 1);

    const int before = t.conn().scalar("SELECT COUNT(*) FROM GOGAEK").toInt();
    go.append();
    go.setValue("GOGAEKCOUNT", 102);
    // Both refusals come from setValue(), not from post(): the emoji has no cp949 form, and 51
    // times U+AC00 (가) makes 102 bytes.
    EXPECT_THROW(go.setValue("GOGAEKNAME", QStringLiteral("웃는 얼굴 😀")), codec::EncodingError);
    EXPECT_THROW(go.setValue("SAUP_GOGAEKNAME", QString(51, QChar(0xAC00))), codec::TooLongError);
    // The pending row still holds key 102; cancel() drops it, so the count must equal the one
    // taken before append().
    go.cancel();
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM GOGAEK").toInt(), before);
    // Bound directly, the same text is refused before anything reaches the engine.
    EXPECT_THROW(t.conn().execute("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (103, ?)", {QStringLiteral("😀")}),
                 codec::EncodingError);
    EXPECT_EQ(t.conn().scalar("SELECT COUNT(*) FROM GOGAEK").toInt(), before);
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
    // NULL and a stored zero are separate states, so the null flag is checked as well as the
    // number.
    EXPECT_FALSE(go.isNull("TOTALMISUPAY"));
    EXPECT_EQ(go.number("TOTALMISUPAY"), 0.0);

    // Another PC changes the row; a refresh of the current row shows it.
    auto other = t.secondConnection();
    other->execute("UPDATE GOGAEK SET TEL1 = ? WHERE GOGAEKCOUNT = 201", {QStringLiteral("02-123-4567")});
    // refreshRow() and remove() act on the current row, so the cursor is put on 201 first.
    ASSERT_TRUE(go.locate("GOGAEKCOUNT", 201));
    go.refreshRow();
    EXPECT_EQ(go.text("TEL1"), "02-123-4567");
    EXPECT_EQ(go.text("GOGAEKNAME"), QStringLiteral("가나상사(주)"));

    go.remove();
    // scalar() gives null when no row matches. The name was filled in above, so null here means
    // the row is gone, and remove() needed no post().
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
    // A try block instead of EXPECT_THROW lets the test read the error's fields. -803 is the
    // engine's SQLCODE for a duplicate key value.
    try {
        go.post();
        FAIL() << "duplicate key posted";
    } catch (const db::UniqueKeyError& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::UniqueKey);
        EXPECT_EQ(e.sqlcode(), -803);
    }
    // The failed post() keeps the insert pending with its typed values, so changing only the key
    // from 301 to 302 is enough to post again.
    EXPECT_EQ(go.state(), Dataset::State::Insert);
    EXPECT_EQ(go.text("GOGAEKNAME"), QStringLiteral("둘째"));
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
    // Customer 1 gets sales 10, 11 and 12, customer 2 only 13. Sales 11 and 12 share a date on
    // purpose, so the second sort key has to decide between them.
    c.execute(ins, {10, 1, QDate(2026, 12, 1), "a"});
    c.execute(ins, {11, 1, QDate(2026, 12, 3), "b"});
    c.execute(ins, {12, 1, QDate(2026, 12, 3), "c"});
    c.execute(ins, {13, 2, QDate(2026, 12, 2), "d"});

    Dataset& go = *t.dm()["Go_Query1"];
    Dataset& top = *t.dm()["PanTop_Query1"];
    // Ordering by GOGAEKCOUNT puts customer 1 first, which the detail counts below depend on.
    t.dm().Open_Select(&go, "GOGAEK", "*", "GOGAEKCOUNT > 0", "", "GOGAEKCOUNT", 0);
    top.open();
    EXPECT_EQ(top.rowCount(), 3);
    // Moving the master to customer 2 is enough: the detail goes from three rows to one without
    // being reopened.
    go.next();
    EXPECT_EQ(top.rowCount(), 1);
    EXPECT_EQ(top.integer("PANMAE_TOP_COUNT"), 13);

    Dataset& jo = *t.dm()["Jo_Query1"];
    // Empty arguments leave no clause and no blank line in the text.
    EXPECT_EQ(TDM1::composeSelect("PANMAETOP", "*", "", "", "PanMaeDate Desc,PANMAE_TOP_COUNT Desc", 1),
              "Select * From PANMAETOP\nOrder By PanMaeDate Desc,PANMAE_TOP_COUNT Desc\nRows 1");
    // G is bound to 1. The latest date, 3 December, belongs to 11 and 12; the descending number
    // puts 12 first and the limit of one row keeps it.
    t.dm().Open_Select(&jo, "PANMAETOP", "*", "GOGAEKCOUNT = :G", "", "PanMaeDate Desc,PANMAE_TOP_COUNT Desc", 1,
                       {{"G", 1}});
    ASSERT_EQ(jo.rowCount(), 1);
    EXPECT_EQ(jo.integer("PANMAE_TOP_COUNT"), 12);

    // A failing select shows the server message and leaves the dataset closed.
    test::MessageRecorder rec;
    // jo is still open from the select above, so finding it closed shows that the failed call
    // closed it. The error arrives as a message, not as an exception.
    t.dm().Open_Select(&jo, "NO_SUCH_TABLE", "*", "", "", "", 0);
    EXPECT_FALSE(jo.isOpen());
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages[0], QStringLiteral("[서버장애] 자료 접근에 문제가 있습니다..."));
}

TEST(DataLayer, CloseSharedDatasetsKeepsTheTaggedOnes) {
    test::TestDb t;
    t.dm()["CONFIG1_Query1"]->open();
    t.dm()["SYSUSER_Query1"]->open();
    t.dm()["Go_Query1"]->open();
    // All three datasets are open at this point, so the checks below tell the ones kept from the
    // one closed.
    t.dm().Close_Shared_Datasets();
    EXPECT_TRUE(t.dm()["CONFIG1_Query1"]->isOpen());
    EXPECT_TRUE(t.dm()["SYSUSER_Query1"]->isOpen());
    EXPECT_FALSE(t.dm()["Go_Query1"]->isOpen());
    TDM1::ExeIni_Write(QStringLiteral("미리보기"), QStringLiteral("출력일자인쇄"), "OK");
    EXPECT_EQ(TDM1::ExeIni_Read(QStringLiteral("미리보기"), QStringLiteral("출력일자인쇄")), "OK");
    // Only the file name is compared, since the folder depends on where the test runs.
    EXPECT_TRUE(TDM1::exeIniPath().endsWith("/Vimbo_22.INI"));
}
