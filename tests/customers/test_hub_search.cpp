// The customer search of the customer window reads GOGAEK_SEARCH, which
// GOGAEK's triggers keep: it finds what the search over GOGAEK itself found,
// in the same order, and follows every write of the customers.
#include <gtest/gtest.h>

#include "core/db/codec.h"
#include "core/money/balance.h"
#include "customers/hubqueries.h"
#include "test_hub_fixture.h"

using namespace vimbo;
using namespace vimbo::customers;
using vimbo::test::HubDb;

namespace {

// The search as it read GOGAEK's own rows before the search table, with the
// key added to the order (the former statement left equal names to the engine).
QList<int> formerSearch(db::Connection& conn, const QString& typed, const hub::SearchColumns& c,
                        bool limit25) {
    const QString s = typed.trimmed();
    const QString wrapped = QStringLiteral("%") + s + QStringLiteral("%");
    db::Dataset ds(&conn, QStringLiteral("former"));
    QStringList sql{
        QStringLiteral("Select * From GoGaek"),
        QStringLiteral("Where ( (Upper(GoGaekName) like Upper(Cast(:SJuso1 As VarChar(250))) ) ")};
    ds.setParam(QStringLiteral("SJuso1"),
                codec::byteLength(typed) < hub::kWholeMatchBytes ? wrapped : s);
    const struct {
        bool on;
        const char* text;
        const char* param;
    } lines[] = {
        {c.code, "OR (SAUP_GOGAEKNAME like Cast(:SJuso2 As VarChar(250))) ", "SJuso2"},
        {c.remarks, "OR (Gita1 like Cast(:SJuso3 As VarChar(250))) ", "SJuso3"},
        {c.representative, "OR (SAUPNAME like Cast(:SJuso4 As VarChar(250))) ", "SJuso4"},
        {c.tel, "OR ( Tel1 like Cast(:SJuso5 As VarChar(250))) ", "SJuso5"},
        {c.fax, "OR ( FAX like Cast(:SJuso8 As VarChar(250))) ", "SJuso8"},
        {c.mobile, "OR ( HandPhon like Cast(:SJuso6 As VarChar(250))) ", "SJuso6"},
        {c.memo, "OR (MEMOTOP like Cast(:SJuso7 As VarChar(250))) ", "SJuso7"},
    };
    for (const auto& l : lines) {
        if (!l.on) continue;
        sql << QString::fromLatin1(l.text);
        ds.setParam(QString::fromLatin1(l.param), wrapped);
    }
    sql << QStringLiteral(" ) ") << QStringLiteral("Order By GoGaekName, GOGAEKCOUNT");
    if (limit25) sql << QStringLiteral("Rows 25");
    ds.setSelectSql(sql.join('\n'));
    ds.open();
    return HubDb::keys(ds, "GOGAEKCOUNT");
}

class HubSearch : public ::testing::Test {
  protected:
    db::Dataset& go() { return h.ds("Go_Query1"); }
    QList<int> search(const QString& typed, const hub::SearchColumns& c = {}, bool limit25 = true) {
        hub::searchCustomers(go(), typed, c, limit25);
        return HubDb::keys(go(), "GOGAEKCOUNT");
    }
    // The version of the customer's search row: a write of the row makes a new one.
    QVariant searchRowVersion(int key) {
        return h.conn().scalar(
            QStringLiteral("SELECT RDB$RECORD_VERSION FROM GOGAEK_SEARCH WHERE GOGAEKCOUNT = ?"),
            {key});
    }
    HubDb h;
};

TEST_F(HubSearch, FindsWhatTheSearchOverTheCustomersFoundInTheSameOrder) {
    const QString name48 = QString(24, QChar(0xAC00));  // 24 syllables, 48 bytes
    h.addCustomer(1, QStringLiteral("가나상사"), {{"TEL1", "02-111-2222"}});
    h.addCustomer(2, QStringLiteral("abc Trading"), {{"MEMOTOP", "가나 메모"}});
    h.addCustomer(3, QStringLiteral("똠방상회"));
    h.addCustomer(4, QStringLiteral("ABC 마트"), {{"FAX", "031-777-8888"}});
    h.addCustomer(5, QStringLiteral("다라무역"),
                  {{"HANDPHON", "010-5555-6666"},
                   {"SAUP_GOGAEKNAME", "C-77"},
                   {"GITA1", "비고 가나"},
                   {"SAUPNAME", "홍길동"}});
    h.addCustomer(6, name48 + QStringLiteral("X"));
    h.conn().execute(QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, TEL1) VALUES (7, '099-1')"));
    h.addCustomer(8, QString(),
                  {{"TEL1", ""}, {"FAX", ""}, {"HANDPHON", ""}, {"GITA1", ""}, {"MEMOTOP", ""}});
    // Equal names, the higher key first in the table.
    h.addCustomer(21, QStringLiteral("동명상사"));
    h.addCustomer(20, QStringLiteral("동명상사"));
    // 30 matches of one text and exactly 25 of another: the list's worth and beyond.
    for (int k = 100; k < 130; ++k) h.addCustomer(k, QStringLiteral("동일상호%1").arg(229 - k));
    for (int k = 200; k < 225; ++k) h.addCustomer(k, QStringLiteral("스물다섯%1").arg(k % 7));

    hub::SearchColumns all;
    hub::SearchColumns memo;
    memo.memo = true;
    hub::SearchColumns nameOnly;
    nameOnly.code = nameOnly.remarks = nameOnly.representative = nameOnly.tel = nameOnly.fax =
        nameOnly.mobile = false;
    const struct {
        QString typed;
        hub::SearchColumns columns;
        bool limit25;
        int count;
    } cases[] = {
        {QStringLiteral("가나"), all, true, 2},   // name and remarks
        {QStringLiteral("가나"), memo, true, 3},  // and the memo when ticked
        {QStringLiteral("가나"), nameOnly, true, 1},
        {QStringLiteral("ABC"), all, true, 2},  // the name ignores letter case
        {QStringLiteral("abc t"), all, true, 1},
        {QStringLiteral("똠방"), all, true, 1},  // an extended syllable folded on both sides
        {QStringLiteral("  방상 "), all, true, 1},
        {QStringLiteral("02-111"), all, true, 1},  // telephone
        {QStringLiteral("02-111"), nameOnly, true, 0},
        {QStringLiteral("777-8"), all, true, 1},       // fax
        {QStringLiteral("5555-66"), all, true, 1},     // mobile
        {QStringLiteral("C-77"), all, true, 1},        // code
        {QStringLiteral("홍길동"), all, true, 1},      // representative
        {QStringLiteral("099-1"), all, true, 1},       // a customer without a name
        {name48, all, true, 1},                        // 48 bytes: anywhere in the name
        {name48 + QStringLiteral("X"), all, true, 1},  // 49: the whole name
        {name48 + QStringLiteral("Y"), all, true, 0},
        {QStringLiteral("동명"), all, true, 2},  // equal names by key
        {QStringLiteral("동일"), all, true, 25},
        {QStringLiteral("동일"), all, false, 30},
        {QStringLiteral("스물다섯"), all, true, 25},
        {QStringLiteral("스물다섯"), all, false, 25},
        {QStringLiteral("상"), all, true, 25},  // many, across the tables' cases
        {QStringLiteral("없는 거래처"), all, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + (c.limit25 ? " (25)" : ""));
        const QList<int> found = search(c.typed, c.columns, c.limit25);
        EXPECT_EQ(found, formerSearch(h.conn(), c.typed, c.columns, c.limit25));
        EXPECT_EQ(found.size(), c.count);
        EXPECT_EQ(go().rowCount(), c.count);
    }
    EXPECT_EQ(search(QStringLiteral("동명")), (QList<int>{20, 21}));
}

// The rows shown are GOGAEK's own, all of its columns in its order, and they
// edit and post as the customer list's rows do.
TEST_F(HubSearch, FoundRowsAreTheCustomersRowsAndPost) {
    h.addCustomer(1, QStringLiteral("가나상사"), {{"TOTALMISUPAY", 5000.0}});
    for (int k = 10; k < 40; ++k) h.addCustomer(k, QStringLiteral("가나상회%1").arg(k));
    QStringList columns;
    for (const auto& c :
         h.conn().select(QStringLiteral("SELECT * FROM GOGAEK WHERE 1 = 0")).columns)
        columns << c.name;
    // One match (read by key) and many (the name walk).
    for (const QString& typed : {QStringLiteral("가나상사"), QStringLiteral("가나상")}) {
        SCOPED_TRACE(typed.toStdString());
        hub::searchCustomers(go(), typed, {}, true);
        EXPECT_EQ(go().fieldNames(), columns);
        // Customers without a total are given 0 and posted.
        const hub::ListTotals t = hub::listedCustomerTotals(go(), true);
        EXPECT_EQ(t.receivable, 5000.0);
        ASSERT_TRUE(go().locate(QStringLiteral("GOGAEKCOUNT"), 1));
        go().edit();
        go().setValue(QStringLiteral("ADDR1"), QStringLiteral("서울시 ") + typed);
        go().post();
        go().refreshRow();
        EXPECT_EQ(go().text(QStringLiteral("ADDR1")), QStringLiteral("서울시 ") + typed);
    }
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT ADDR1 FROM GOGAEK WHERE GOGAEKCOUNT = 1")),
              QStringLiteral("서울시 가나상"));
    // The 24 others shown beside customer 1 were given 0, the 6 not shown kept none.
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM GOGAEK WHERE TOTALMISUPAY IS NULL "
                                         "AND GOGAEKCOUNT BETWEEN 10 AND 39"))
                  .toInt(),
              6);
}

TEST_F(HubSearch, FollowsEveryWriteOfTheCustomers) {
    h.addCustomer(1, QStringLiteral("가나상사"), {{"TEL1", "02-111-2222"}});
    db::Connection& c = h.conn();
    // Plain statements, as an import or another program writes.
    c.execute(
        QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (50, '새거래처')"));
    EXPECT_EQ(search(QStringLiteral("새거래")), QList<int>{50});
    c.execute(QStringLiteral("UPDATE GOGAEK SET GOGAEKNAME = '바뀐상호' WHERE GOGAEKCOUNT = 50"));
    EXPECT_TRUE(search(QStringLiteral("새거래")).isEmpty());
    EXPECT_EQ(search(QStringLiteral("바뀐상")), QList<int>{50});
    c.execute(QStringLiteral("UPDATE GOGAEK SET TEL1 = '031-999-0000' WHERE GOGAEKCOUNT = 1"));
    EXPECT_TRUE(search(QStringLiteral("02-111")).isEmpty());
    EXPECT_EQ(search(QStringLiteral("999-00")), QList<int>{1});
    c.execute(QStringLiteral("UPDATE GOGAEK SET GOGAEKCOUNT = 51 WHERE GOGAEKCOUNT = 50"));
    EXPECT_EQ(search(QStringLiteral("바뀐상")), QList<int>{51});
    c.execute(QStringLiteral("DELETE FROM GOGAEK WHERE GOGAEKCOUNT = 51"));
    EXPECT_TRUE(search(QStringLiteral("바뀐상")).isEmpty());
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM GOGAEK_SEARCH")),
              c.scalar(QStringLiteral("SELECT COUNT(*) FROM GOGAEK")));

    // The customer window's save: a new row, then a changed phone.
    search(QStringLiteral("가나"));
    go().insert();
    const int key = go().integer(QStringLiteral("GOGAEKCOUNT"));
    go().setValue(QStringLiteral("GOGAEKNAME"), QStringLiteral("저장한거래처"));
    go().post();
    EXPECT_EQ(search(QStringLiteral("저장한")), QList<int>{key});
    go().edit();
    go().setValue(QStringLiteral("HANDPHON"), QStringLiteral("010-4321-8765"));
    go().post();
    EXPECT_EQ(search(QStringLiteral("4321-87")), QList<int>{key});

    // Writes that change no searched column write no search row: the
    // balance, a full-row post of another column.
    const QVariant version = searchRowVersion(1);
    ASSERT_FALSE(version.isNull());
    c.execute(QStringLiteral("UPDATE GOGAEK SET TOTALMISUPAY = 700 WHERE GOGAEKCOUNT = 1"));
    h.addSlip(10, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 1));
    money::recomputeCustomerBalance(c, 1);
    search(QStringLiteral("가나상"));
    go().edit();
    go().setValue(QStringLiteral("ADDR2"), QStringLiteral("2층"));
    go().post();
    EXPECT_EQ(searchRowVersion(1), version);
    EXPECT_NE(c.scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 1"))
                  .toDouble(),
              700.0);
}

// The customer form re-opens the list with the same statement after some
// changes: a customer added since the search is found as the former statement
// found it.
TEST_F(HubSearch, AReopenedListFindsCustomersAddedSinceTheSearch) {
    h.addCustomer(1, QStringLiteral("가나상사"));
    h.addCustomer(2, QStringLiteral("다라상사"));
    for (const QString& typed : {QStringLiteral("가나"), QStringLiteral("없는")}) {
        SCOPED_TRACE(typed.toStdString());
        search(typed);
        const int key = h.conn().scalar(QStringLiteral("SELECT MAX(GOGAEKCOUNT) FROM GOGAEK")).toInt() + 1;
        h.addCustomer(key, typed + QStringLiteral("마트"));
        h.addCustomer(key + 1, QStringLiteral("마바상사"));
        go().close();
        go().open();
        EXPECT_EQ(HubDb::keys(go(), "GOGAEKCOUNT"), formerSearch(h.conn(), typed, {}, true));
        EXPECT_TRUE(HubDb::keys(go(), "GOGAEKCOUNT").contains(key));
    }
}

TEST_F(HubSearch, ACustomerSavedOnAnotherPcIsFoundAfterItsCommit) {
    h.addCustomer(1, QStringLiteral("가나상사"));
    auto other = h.t.secondConnection();
    auto tr = other->begin();
    other->execute(
        QStringLiteral("INSERT INTO GOGAEK (GOGAEKCOUNT, GOGAEKNAME) VALUES (60, '다른PC거래처')"),
        {}, tr.get());
    EXPECT_TRUE(search(QStringLiteral("다른PC")).isEmpty());
    tr->commit();
    EXPECT_EQ(search(QStringLiteral("다른PC")), QList<int>{60});
    other->execute(
        QStringLiteral("UPDATE GOGAEK SET GOGAEKNAME = '가나다른' WHERE GOGAEKCOUNT = 60"));
    EXPECT_EQ(search(QStringLiteral("가나")), (QList<int>{60, 1}));
}

}  // namespace
