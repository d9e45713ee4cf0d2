// The customer window's lists against a real database: customer filters and
// orders, the newest-100 slip cut, the customer search and the customers
// traded in a period.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QSet>

#include "core/slips/slips.h"
#include "customers/hub/tradedform.h"
#include "customers/hubqueries.h"
#include "support/handsetbalances.h"
#include "test_hub_fixture.h"

using namespace vimbo;
using namespace vimbo::customers;
using vimbo::test::HubDb;

namespace {

// Three customers whose key order matches their name order, while the SAUP_GOGAEKNAME values C3,
// C1, C2 put them as 2, 3, 1. An order that sorts by the wrong column thus shows up in the
// expected keys. Every test gets its own fixture object, and with it its own HubDb.
class HubLists : public ::testing::Test {
  protected:
    void SetUp() override {
        h.addCustomer(1, QStringLiteral("가나상사"),
                      {{"GOGUBUN_S", "도매"},
                       {"DAMDANGNAME_S", "김영업"},
                       {"GO_JIYEG_S", "서울"},
                       {"SAUP_GOGAEKNAME", "C3"},
                       {"TOTALMISUPAY", 5000.0}});
        // The negative total gives the payable side of the totals something to add up.
        h.addCustomer(2, QStringLiteral("다라무역"),
                      {{"GOGUBUN_S", "소매"},
                       {"DAMDANGNAME_S", "이영업"},
                       {"GO_JIYEG_S", "부산"},
                       {"SAUP_GOGAEKNAME", "C1"},
                       {"TOTALMISUPAY", -2000.0}});
        // No total is passed for this customer; the totals test checks what is stored for it
        // afterwards.
        h.addCustomer(3, QStringLiteral("마바유통"),
                      {{"GOGUBUN_S", "도매"},
                       {"DAMDANGNAME_S", "김영업"},
                       {"GO_JIYEG_S", "서울"},
                       {"SAUP_GOGAEKNAME", "C2"}});
    }
    HubDb h;
};

// The first two rows show that both kAllRows and an empty value mean no filter, which also brings
// in key 0. Orders 0 and 1 are descending and ascending key; order 3 puts customer 3 (C2) before
// customer 1 (C3).
TEST_F(HubLists, FiltersAndOrdersAsTheSettingsSay) {
    struct Case {
        hub::FilterKind kind;
        QString value;
        int order;
        QList<int> keys;
    };
    const Case cases[] = {
        {hub::FilterKind::Category, hub::kAllRows, 0, {3, 2, 1, 0}},
        {hub::FilterKind::Category, QString(), 1, {0, 1, 2, 3}},
        {hub::FilterKind::Category, QStringLiteral("도매"), 0, {3, 1}},
        {hub::FilterKind::Category, QStringLiteral("도매"), 2, {1, 3}},
        {hub::FilterKind::Category, QStringLiteral("도매"), 3, {3, 1}},
        {hub::FilterKind::Salesperson, QStringLiteral("이영업"), 0, {2}},
        {hub::FilterKind::Region, QStringLiteral("서울"), 1, {1, 3}},
        {hub::FilterKind::Region, QStringLiteral("서울"), 7, {3, 1}},  // unknown order reads as 0
    };
    for (const Case& c : cases) {
        hub::openCustomerList(h.dm(), c.kind, c.value, c.order);
        EXPECT_EQ(HubDb::keys(h.ds("Go_Query1"), "GOGAEKCOUNT"), c.keys)
            << c.value.toStdString() << " " << c.order;
    }
    // 전체보기 by P_GuRae_Print9, and the openers' limits.
    // Key 0 is the stock-keeping customer "<<재고관리>>" of every database.
    const QList<int> all[] = {{3, 2, 1, 0}, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 2, 3, 1}};
    // Setting s gives the same order as list order s - 1 above: setting 1 is descending key, and
    // setting 4 lists C1, C2, C3 as keys 2, 3, 1 behind key 0.
    for (int s = 1; s <= 4; ++s) {
        hub::openAllCustomers(h.dm(), s);
        EXPECT_EQ(HubDb::keys(h.ds("Go_Query1"), "GOGAEKCOUNT"), all[s - 1]) << s;
    }
    EXPECT_EQ(hub::openerCustomerList(1).rows, 50);
    EXPECT_EQ(hub::openerCustomerList(3).order, QStringLiteral("GoGaekName"));
    EXPECT_EQ(hub::openerCustomerList(3).rows, 1500);
    EXPECT_TRUE(hub::openerCustomerList(5).order.isEmpty());
    EXPECT_EQ(hub::openerCustomerList(5).rows, 0);
    // The entry for all rows leads the filter values, ahead of the categories found in the
    // database.
    EXPECT_EQ(hub::filterValues(h.conn(), hub::FilterKind::Category).first(), hub::kAllRows);
}

// Positive and negative totals are summed apart and the payable sum keeps its sign: 5000 and -2000
// rather than a net 3000. The count of 4 includes key 0.
TEST_F(HubLists, TotalsOfTheListedCustomersGiveAnEmptyTotalZero) {
    hub::openCustomerList(h.dm(), hub::FilterKind::Category, {}, 1);
    const hub::ListTotals t = hub::listedCustomerTotals(h.ds("Go_Query1"), true);
    EXPECT_EQ(t.count, 4);
    EXPECT_DOUBLE_EQ(t.receivable, 5000);
    EXPECT_DOUBLE_EQ(t.payable, -2000);
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 3"))
                  .toDouble(),
              0);
    EXPECT_FALSE(
        h.conn()
            .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 3"))
            .isNull());
    EXPECT_EQ(hub::countAllCustomers(h.conn()), 4);
    EXPECT_EQ(hub::countText(1234), QStringLiteral(" 1,234 건"));

    // Another PC's walk stored a total after the list was read: it stays.
    h.conn().execute(QStringLiteral("UPDATE GOGAEK SET TOTALMISUPAY = NULL WHERE GOGAEKCOUNT = 3"));
    // The order of these steps is the point: the list is read while the total is NULL, then the
    // second connection stores 777, then the totals run on the outdated row. An update that
    // trusted the row in memory would overwrite 777 with 0.
    hub::openCustomerList(h.dm(), hub::FilterKind::Category, {}, 1);
    h.t.secondConnection()->execute(
        QStringLiteral("UPDATE GOGAEK SET TOTALMISUPAY = 777 WHERE GOGAEKCOUNT = 3"));
    hub::listedCustomerTotals(h.ds("Go_Query1"), true);
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 3"))
                  .toDouble(),
              777);
}

// Adds one slip history per customer, each hitting the cut at the hundredth slip differently: all
// on one date, the hundredth inside a busy day, and just under a hundred. The base SetUp runs
// first because the slips refer to its customers.
class HubSlips : public HubLists {
  protected:
    void SetUp() override {
        HubLists::SetUp();
        // One counter runs through all histories, so slip keys are unique across customers and
        // grow in the order of insertion: 1 to 150, 151 to 250, then customer 3 from 251.
        int key = 1;
        // Customer 1: 150 slips on one date.
        for (int i = 0; i < 150; ++i)
            h.addSlip(key++, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 1));
        // Customer 2: 30 slips on 04-01 and 70 over the seven days after.
        for (int i = 0; i < 30; ++i)
            h.addSlip(key++, 2, 5, QStringLiteral("판 매"), QDate(2024, 4, 1));
        // Ten slips a day from 04-02 to 04-08 make 70, so the hundredth newest falls among the 30
        // of 04-01.
        for (int d = 0; d < 7; ++d)
            for (int i = 0; i < 10; ++i)
                h.addSlip(key++, 2, 6, QStringLiteral("구 매"), QDate(2024, 4, 2 + d));
        // Customer 3: 99 slips, plus ones a list never shows or never counts.
        for (int i = 0; i < 99; ++i)
            h.addSlip(key++, 3, 3, QStringLiteral("수 금"), QDate(2024, 1, 1).addDays(i));
        // The keys of the three special slips are kept, so that tests can ask for each by key
        // instead of inferring it from a row count.
        writing = key;
        h.addSlip(key++, 3, 5, QStringLiteral("판 매"), QDate(2024, 6, 1), Slip_Writing_Mark);
        income = key;
        h.addSlip(key++, 3, 1, QStringLiteral("수 입"), QDate(2024, 6, 2));
        // The empty QVariant stores a NULL name. In SQL a NULL compared with <> is not true, so a
        // condition on the writing mark alone would drop this memo.
        unnamed = key;
        h.addSlip(key++, 3, 7, QStringLiteral("메 모"), QDate(2024, 6, 3), QVariant());
        hub::openCustomerList(h.dm(), hub::FilterKind::Category, {}, 1);  // customers 0, 1, 2, 3
    }
    db::Dataset& top() { return h.ds("PanTop_Query1"); }
    db::Dataset& go() { return h.ds("Go_Query1"); }
    // As a set, the dates show which days survived the cut, whatever the order or number of rows.
    QSet<QDate> dates() {
        QSet<QDate> out;
        const int c = top().fieldIndex(QStringLiteral("PANMAEDATE"));
        for (int r = 0; r < top().rowCount(); ++r) out << top().valueAt(r, c).toDate();
        return out;
    }
    int writing = 0, income = 0, unnamed = 0;
};

TEST_F(HubSlips, NewestHundredCutByWholeDays) {
    // Both directions run on the same data, because the cut must not depend on how the list is
    // sorted.
    for (bool oldestFirst : {false, true}) {
        SCOPED_TRACE(oldestFirst ? "oldest first" : "newest first");
        // The reload works for the current row of the customer list, so the customer has to be
        // located first.
        go().locate(QStringLiteral("GOGAEKCOUNT"), 2);
        hub::reloadSlipList(h.dm(), oldestFirst);
        // The 100th newest slip is dated 04-01: that whole day is cut.
        EXPECT_EQ(top().rowCount(), 70);
        EXPECT_FALSE(dates().contains(QDate(2024, 4, 1)));

        // All newest 100 share one date: those slips are shown, not none.
        go().locate(QStringLiteral("GOGAEKCOUNT"), 1);
        hub::reloadSlipList(h.dm(), oldestFirst);
        // Keeping the shared date lets through all 150 slips. Newest first then stops at 100 rows,
        // while oldest first has no such limit, as it would cut off the newest.
        EXPECT_EQ(top().rowCount(), oldestFirst ? 150 : 100);
        EXPECT_EQ(dates(), QSet<QDate>{QDate(2024, 5, 1)});
        // recNo counts from 0. Oldest first ends on the last row, so the newest slip is the
        // current one in either direction.
        if (oldestFirst) {
            EXPECT_EQ(top().recNo(), top().rowCount() - 1);
        }

        // Another customer gets its own cut when the list moves (no stale date).
        go().locate(QStringLiteral("GOGAEKCOUNT"), 2);
        EXPECT_EQ(top().rowCount(), 70);

        // 99 counted slips: no cut; the slip being written and income never
        // show, a memo without a name does.
        go().locate(QStringLiteral("GOGAEKCOUNT"), 3);
        // The 100 rows are the 99 receipts and the nameless memo. The memo is shown but not
        // counted towards the cut, so there is no hundredth slip and nothing is cut off.
        const QList<int> keys = HubDb::keys(top(), "PANMAE_TOP_COUNT");
        EXPECT_EQ(keys.size(), 100);
        EXPECT_FALSE(keys.contains(writing));
        EXPECT_FALSE(keys.contains(income));
        EXPECT_TRUE(keys.contains(unnamed));
        if (!oldestFirst) {
            EXPECT_EQ(keys.first(), unnamed);  // newest first
        }
    }
    // The full list has no cut.
    go().locate(QStringLiteral("GOGAEKCOUNT"), 2);
    hub::reloadAllSlips(h.dm(), true);
    // The 30 slips of 04-01 that the cut removed are back: 30 + 70.
    EXPECT_EQ(top().rowCount(), 100);
    EXPECT_EQ(top().recNo(), 99);
    // No customer listed: an empty slip list, and lines by the key -123.
    hub::openCustomerList(h.dm(), hub::FilterKind::Category, QStringLiteral("없는분류"), 0);
    hub::reloadSlipList(h.dm(), false);
    // Having no customer must leave an open, empty list and not the rows of the customer before.
    EXPECT_TRUE(top().isOpen());
    EXPECT_TRUE(top().isEmpty());
    hub::reloadLines(h.dm());
    EXPECT_TRUE(h.ds("SaeBu_Query1").isOpen());
    EXPECT_TRUE(h.ds("SaeBu_Query1").isEmpty());
}

// Covers the cut when what it counts and what the list shows differ, and when slips have no date
// to compare with it.
TEST_F(HubSlips, NewestHundredCutKeepingNoneOrUndatedSlips) {
    h.addCustomer(4, QStringLiteral("다라상사"));
    h.addCustomer(5, QStringLiteral("마바상사"));
    // Starts well above the keys used in SetUp, which end at 352.
    int key = 1000;
    // Customer 4: the newest 100 counted slips are of a kind no list shows, the
    // shown ones are older than the cut: nothing is kept.
    for (int i = 0; i < 100; ++i)
        h.addSlip(key++, 4, 2, QStringLiteral("구 매"), QDate(2024, 3, 1).addDays(i));
    for (int i = 0; i < 5; ++i) h.addSlip(key++, 4, 5, QStringLiteral("판 매"), QDate(2024, 1, 1));
    // Customer 5: fewer than 100, two of them undated: every slip, undated last.
    const int undated = key;
    for (int i = 0; i < 2; ++i) h.addSlip(key++, 5, 5, QStringLiteral("판 매"), QDate(2024, 1, 1));
    // addSlip is given a real date first and the date is emptied afterwards, for the first two
    // slips of customer 5.
    h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET PANMAEDATE = NULL WHERE PANMAE_TOP_COUNT IN (?, ?)"),
                     {undated, undated + 1});
    for (int i = 0; i < 3; ++i) h.addSlip(key++, 5, 5, QStringLiteral("판 매"), QDate(2024, 2, 1 + i));
    hub::openCustomerList(h.dm(), hub::FilterKind::Category, {}, 1);
    go().locate(QStringLiteral("GOGAEKCOUNT"), 4);
    hub::reloadSlipList(h.dm(), false);
    EXPECT_TRUE(top().isOpen());
    EXPECT_EQ(top().rowCount(), 0);
    go().locate(QStringLiteral("GOGAEKCOUNT"), 5);
    const QList<int> keys = HubDb::keys(top(), "PANMAE_TOP_COUNT");
    // With keys 1105 to 1109 the order is 1109, 1108, 1107 by date, then the undated 1106 and
    // 1105, again with the higher key first.
    EXPECT_EQ(keys, (QList<int>{key - 1, key - 2, key - 3, undated + 1, undated}));
}

// The cut read once and passed as a value lists exactly what the statement
// with the cut worked out inside it listed (kept here as it was), for every
// customer, in both orders, also when the list follows the customer list.
TEST_F(HubSlips, NewestHundredAsTheStatementWithTheCutInsideGaveThem) {
    h.addCustomer(4, QStringLiteral("다라상사"));
    int key = 2000;
    // Customer 4: 120 slips, the 100th newest one of three on its day, two
    // undated, a nameless one and one being written among the newest.
    for (int i = 0; i < 120; ++i)
        h.addSlip(key++, 4, i % 3 ? 5 : 3,
                  i % 3 ? QStringLiteral("판 매") : QStringLiteral("수 금"),
                  QDate(2023, 1, 1).addDays(i - i % 3));
    h.addSlip(key++, 4, 7, QStringLiteral("메 모"), QDate(2023, 6, 1), QVariant());
    h.addSlip(key++, 4, 5, QStringLiteral("판 매"), QDate(2023, 6, 2), Slip_Writing_Mark);
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET PANMAEDATE = NULL WHERE PANMAE_TOP_COUNT "
                       "IN (2003, 2050)"));
    hub::openCustomerList(h.dm(), hub::FilterKind::Category, {}, 1);
    // Builds a subselect for the date of the slip at one position, counted from the newest. It
    // yields NULL if the customer has fewer slips than that, or if the slip there has no date.
    auto cut = [](int row) {
        return QStringLiteral(
                   "(Select PANMAEDATE From PanMaeTop Where (GoGaekCount = ?) And (PanMaeName <> "
                   "'전표작성중..') And (JunPU_GuBun_S <> '지 출') And (JunPU_GuBun_S <> '수 입') "
                   "Order By PanMaeDate Desc,PANMAE_TOP_COUNT Desc Rows %1 To %1)")
            .arg(row);
    };
    for (bool oldestFirst : {false, true}) {
        // Customer 0 has no slips here, so it covers the empty result in both directions.
        for (int customer : {1, 2, 3, 4, 0}) {
            SCOPED_TRACE(QStringLiteral("customer %1%2")
                             .arg(customer)
                             .arg(oldestFirst ? ", oldest first" : "")
                             .toStdString());
            // A slip is kept in one of three cases: there is no cut date, it is later than the
            // cut, or the newest and the hundredth share one date. For customer 1 both subselects
            // give 05-01, so the last case applies.
            const QString kept = QStringLiteral(
                                     "(%1 is Null or PANMAEDATE > %1 or (PANMAEDATE >= "
                                     "%1 and %2 = %1))")
                                     .arg(cut(100), cut(1));
            // The cut condition repeats the customer placeholder five times. Writing the number
            // into a copy of it leaves one placeholder in the statement, matching the single bound
            // value.
            const db::QueryResult old = h.conn().select(
                QStringLiteral("Select PANMAE_TOP_COUNT From PanMaeTop Where (GoGaekCount = ?) And "
                               "(PanMaeName <> '전표작성중..' or PanMaeName is Null) And "
                               "(JUNPU_GUBUN > 2) And ") +
                    QString(kept).replace(QStringLiteral("?"), QString::number(customer)) +
                    (oldestFirst ? QStringLiteral(" Order By PanMaeDate, PANMAE_TOP_COUNT")
                                 : QStringLiteral(" Order By PanMaeDate Desc, PANMAE_TOP_COUNT "
                                                  "Desc Rows 100")),
                {customer});
            QList<int> expected;
            for (const db::Row& r : old.rows) expected << r[0].toInt();
            // An assertion that ends the test: on the wrong customer, the comparisons after it
            // would mean nothing.
            ASSERT_TRUE(go().locate(QStringLiteral("GOGAEKCOUNT"), customer));
            hub::reloadSlipList(h.dm(), oldestFirst);
            EXPECT_EQ(HubDb::keys(top(), "PANMAE_TOP_COUNT"), expected);
            // Followed from another customer's list.
            go().locate(QStringLiteral("GOGAEKCOUNT"), customer == 1 ? 2 : 1);
            go().locate(QStringLiteral("GOGAEKCOUNT"), customer);
            EXPECT_EQ(HubDb::keys(top(), "PANMAE_TOP_COUNT"), expected);
        }
    }
}

TEST_F(HubSlips, LinesOfTheCurrentSlipInTheirOrder) {
    go().locate(QStringLiteral("GOGAEKCOUNT"), 2);
    hub::reloadSlipList(h.dm(), false);
    const int slip = top().integer(QStringLiteral("PANMAE_TOP_COUNT"));
    hub::reloadLines(h.dm());
    EXPECT_EQ(HubDb::keys(h.ds("SaeBu_Query1"), "PANMAE_COUNT"),
              (QList<int>{slip * 10 + 1, slip * 10 + 2}));
}

TEST_F(HubLists, SearchMatchesNamesAndChosenColumns) {
    h.addCustomer(4, QStringLiteral("똠방상회"), {{"TEL1", "02-555-1234"}});
    h.addCustomer(5, QStringLiteral("abc Trading"), {{"MEMOTOP", "가나 메모"}});
    db::Dataset& go = h.ds("Go_Query1");
    // One object serves all searches. The loop sets just the memo flag, so the other columns keep
    // their defaults.
    hub::SearchColumns cols;
    struct Case {
        QString typed;
        bool memo;
        QList<int> keys;
    };
    // Several hits come with the highest key first, which is why customer 5, found by its memo,
    // stands before customer 1.
    const Case cases[] = {
        {QStringLiteral("가나"), false, {1}},
        {QStringLiteral("가나"), true, {5, 1}},   // the memo is searched only when ticked
        {QStringLiteral("  방상 "), false, {4}},  // blanks never reach the pattern
        {QStringLiteral("똠방"), false, {4}},     // an extended syllable is folded on both sides
        {QStringLiteral("ABC t"), false, {5}},    // the name ignores letter case
        {QStringLiteral("555-12"), false, {4}},   // telephone
    };
    for (const Case& c : cases) {
        cols.memo = c.memo;
        hub::searchCustomers(go, c.typed, cols, false);
        EXPECT_EQ(HubDb::keys(go, "GOGAEKCOUNT"), c.keys) << c.typed.toStdString();
    }
    // 49 bytes or more are matched whole; 48 are wrapped in wildcards.
    const QString name48 = QString(24, QChar(0xAC00));  // 24 syllables, 48 bytes
    // The added X makes this name 49 bytes, one more than the 48 that still get wildcards. The
    // search for the 24 syllables alone must therefore find it as a partial match.
    h.addCustomer(6, name48 + QStringLiteral("X"));
    hub::searchCustomers(go, name48, cols, false);
    EXPECT_EQ(HubDb::keys(go, "GOGAEKCOUNT"), QList<int>{6});
    // At 49 bytes the text is compared as it stands. The Y matches no name, while the same length
    // ending in X below equals the stored name.
    hub::searchCustomers(go, name48 + QStringLiteral("Y"), cols, false);
    EXPECT_TRUE(go.isEmpty());
    hub::searchCustomers(go, name48 + QStringLiteral("X"), cols, false);
    EXPECT_EQ(HubDb::keys(go, "GOGAEKCOUNT"), QList<int>{6});
    // At most 25 rows when searching as typed.
    for (int k = 10; k < 40; ++k) h.addCustomer(k, QStringLiteral("동일상호%1").arg(k));
    EXPECT_EQ(hub::searchCustomers(go, QStringLiteral("동일"), cols, true), 25);
    EXPECT_EQ(hub::searchCustomers(go, QStringLiteral("동일"), cols, false), 30);
    // One syllable or three Latin letters are too short, two syllables or four letters are enough.
    // This fits a minimum of four bytes at two bytes a syllable.
    EXPECT_FALSE(hub::typeAheadQualifies(QStringLiteral("가")));
    EXPECT_FALSE(hub::typeAheadQualifies(QStringLiteral("abc")));
    EXPECT_TRUE(hub::typeAheadQualifies(QStringLiteral("가나")));
    EXPECT_TRUE(hub::typeAheadQualifies(QStringLiteral("abcd")));
}

// The five slips sit on and around the limits of May: the day before, the first day, the last day,
// an unfinished one in the middle and the day after. Each belongs to another customer, so the
// listed keys tell which slips counted.
TEST_F(HubLists, TradedInPeriodIsRightAndWritesNothing) {
    h.addCustomer(4, QStringLiteral("사아상회"));
    h.addCustomer(5, QStringLiteral("자차상회"));
    h.addSlip(1, 1, 5, QStringLiteral("판 매"), QDate(2024, 4, 30), QStringLiteral("거래"),
              QStringLiteral("도매"));
    h.addSlip(2, 2, 5, QStringLiteral("판 매"), QDate(2024, 5, 1), QStringLiteral("거래"),
              QStringLiteral("도매"));
    h.addSlip(3, 3, 7, QStringLiteral("메 모"), QDate(2024, 5, 31), QStringLiteral("메모"),
              QStringLiteral("소매"));
    h.addSlip(4, 4, 5, QStringLiteral("판 매"), QDate(2024, 5, 15), Slip_Writing_Mark,
              QStringLiteral("소매"));
    h.addSlip(5, 5, 5, QStringLiteral("판 매"), QDate(2024, 6, 1), QStringLiteral("거래"),
              QStringLiteral("도매"));
    // Gives the table dump a value in this column that would show up as changed if opening a list
    // wrote to it.
    h.conn().execute(QStringLiteral("UPDATE GOGAEK SET GU_GOGAEKCOUNT = 1 WHERE GOGAEKCOUNT = 5"));
    // Has to come before the dumps, so that whatever it stores is part of the state compared at
    // the end.
    test::standAsWalked(h.conn());
    const QStringList customersBefore =
        h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT"));
    const QStringList slipsBefore =
        h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));

    db::Dataset& go = h.ds("Go_Query1");
    const QDate from(2024, 5, 1), to(2024, 5, 31);
    EXPECT_EQ(hub::openTradedCustomers(go, from, to, {}, 1), 3);
    EXPECT_EQ(HubDb::keys(go, "GOGAEKCOUNT"),
              (QList<int>{2, 3, 4}));  // both ends, memos, unfinished
    hub::openTradedCustomers(go, from, to, {}, 0);
    EXPECT_EQ(HubDb::keys(go, "GOGAEKCOUNT"), (QList<int>{4, 3, 2}));
    // The category is that of the slip, not of the customer: customer 2 is stored as 소매 but its
    // slip says 도매, and it is found. Customer 3 is the reverse and is left out.
    hub::openTradedCustomers(go, from, to, QStringLiteral("도매"), 2);
    EXPECT_EQ(HubDb::keys(go, "GOGAEKCOUNT"), QList<int>{2});
    EXPECT_TRUE(hub::anyTradedCustomer(h.conn(), from, to, {}));
    EXPECT_FALSE(hub::anyTradedCustomer(h.conn(), from, to, QStringLiteral("없는분류")));

    // The window: no trade gives the message and leaves the list alone.
    test::MessageRecorder messages;
    // The form's period buttons work from the session's working date, so it is set before the form
    // is made. A day in January makes the previous month fall in another year.
    session().workingDate = QStringLiteral("2024-01-15");
    TGo_GR_SH_Form form;
    form.RzBitBtn3Click();
    // The whole previous month, with the year going back as well: from 2024-01-15 to December
    // 2023.
    EXPECT_EQ(form.DateEdit3->date(), QDate(2023, 12, 1));
    EXPECT_EQ(form.DateEdit4->date(), QDate(2023, 12, 31));
    form.RzBitBtn4Click();
    // The current month runs up to the working date, not to the end of the month.
    EXPECT_EQ(form.DateEdit3->date(), QDate(2024, 1, 1));
    EXPECT_EQ(form.DateEdit4->date(), QDate(2024, 1, 15));
    // No slip is dated from 1 to 15 January, so the click returns false. The single key 2 below is
    // still the result of the 도매 search above, which shows the list was not reopened.
    EXPECT_FALSE(form.RzBitBtn1Click());
    EXPECT_EQ(messages.messages, QStringList{QStringLiteral("기간내의 거래한 거래처가 없습니다.")});
    EXPECT_EQ(HubDb::keys(go, "GOGAEKCOUNT"), QList<int>{2});
    form.DateEdit3->setDate(from);
    form.DateEdit4->setDate(to);
    // With May typed in, the window finds the same three customers as the direct call did.
    EXPECT_TRUE(form.RzBitBtn1Click());
    EXPECT_EQ(go.rowCount(), 3);

    // Compared last, so the dumps cover the direct calls as well as the clicks in the window.
    EXPECT_EQ(h.dump(QStringLiteral("GOGAEK"), QStringLiteral("GOGAEKCOUNT")), customersBefore);
    EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), slipsBefore);
}

}  // namespace
