// The data reset on a real database: who may run it, the carried receivables
// of the transactions reset, the other three resets, and all or nothing when a
// statement fails.
#include <gtest/gtest.h>

#include "core/inifile.h"
#include "core/money/balance.h"
#include "core/programfolder.h"
#include "core/test_money_rows.h"
#include "signin/datareset.h"
#include "signin/password.h"
#include "support/balancerecount.h"
#include "support/testdb.h"

using namespace vimbo;
using namespace vimbo::signin;

namespace {

const QString kCarried = QStringLiteral("<<이월 미수금>>");

void addUser(db::Connection& c, int key, const QString& id, const QString& password) {
    c.execute(
        "INSERT INTO ID_PASS (ID_COUNT, ID, PASS, ID_NAME, ID_MEM) VALUES (?, ?, '', ?, 'No')",
        {key, id, id});
    setUserPassword(c, key, password);
}

int count(db::Connection& c, const QString& sql, const db::Params& p = {}) {
    return c.scalar(sql, p).toInt();
}

struct CarriedSlip {
    int key = 0;
    QDate date;
    double misu = 0, t28 = 0, maeibMisu = 0, topMaeib = 0, ibgum = 0, nmoney = 0;
};

std::vector<CarriedSlip> carriedSlips(db::Connection& c, int customer) {
    std::vector<CarriedSlip> out;
    for (const db::Row& r :
         c.select("SELECT PANMAE_TOP_COUNT, PANMAEDATE, MISUPAY, T28N1, MAEIB_MISU_PAY, "
                  "TOP_MAEIB_MISU_PAY, IBGUMPAY, NMONEY FROM PANMAETOP WHERE GOGAEKCOUNT = ? "
                  "AND PANMAENAME = ? ORDER BY PANMAE_TOP_COUNT",
                  {customer, kCarried})
             .rows)
        out.push_back({r[0].toInt(), r[1].toDate(), r[2].toDouble(), r[3].toDouble(),
                       r[4].toDouble(), r[5].toDouble(), r[6].toDouble(), r[7].toDouble()});
    return out;
}

}  // namespace

TEST(DataReset, RightsComeBeforeAnyChange) {
    test::TestDb t;
    test::MoneyRows rows(t);
    db::Connection& c = t.conn();
    addUser(c, 1, "boss", "bosspw");
    addUser(c, 2, "kim", "kimpw");
    using K = ResetRefusal::Kind;
    struct Case {
        ResetItem item;
        int user;
        const char* typed;
        K kind;
        const char* caption;
    } cases[] = {
        {ResetItem::None, 1, "bosspw", K::NothingChosen, "선택요구"},
        {ResetItem::Products, 1, "bosspw", K::None, ""},
        {ResetItem::Products, 1, "", K::EmptyPassword, "비밀번호 입력"},
        {ResetItem::Products, 1, "   ", K::EmptyPassword, "비밀번호 입력"},
        {ResetItem::Products, 1, "kimpw", K::WrongPassword, "비밀번호 오류"},
        {ResetItem::Products, 1, "52149016", K::None, ""},
        // Another user, even with the own password, has no right ...
        {ResetItem::Products, 2, "kimpw", K::NoRight, "권한없음"},
        {ResetItem::Products, 2, "bosspw", K::NoRight, "권한없음"},
        {ResetItem::Products, 0, "", K::NoRight, "권한없음"},
        // ... unless the maintenance code is typed.
        {ResetItem::Everything, 2, "52149016", K::None, ""},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(std::string(cs.typed) + " user " + std::to_string(cs.user));
        const ResetRefusal r = checkResetRights(c, cs.item, cs.user, cs.typed);
        EXPECT_EQ(r.kind, cs.kind);
        EXPECT_EQ(r.caption, QString::fromUtf8(cs.caption));
    }
    // The maintenance code switched off by its setting opens nothing.
    IniFile(ProgramFolder::path() + "VOSK_CONFIG.INI")
        .writeString("DATABASE", "MAINTENANCE_CODE", "");
    EXPECT_EQ(checkResetRights(c, ResetItem::Products, 2, "52149016").kind, K::NoRight);
    EXPECT_EQ(checkResetRights(c, ResetItem::Products, 1, "52149016").kind, K::WrongPassword);
}

// Customer 1: last sale 2024-11-05 left 150,000; a later slip stays.
// Customer 2: no slips up to D, opening receivable 30,000.4 (rounded on the slip).
// Customer 3: nothing owed.
// Customer 4: a collection up to D that leaves the running receivable at 0.
TEST(DataReset, TransactionsCarryEachReceivableIntoOneSlip) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "receivables kept" : "not kept");
        test::TestDb t;
        test::MoneyRows rows(t);
        db::Connection& c = t.conn();
        rows.customer(1, "가나상사");
        rows.customer(2, "다라상회", {{"GICHO_TOP_PAY", 30000.4}});
        rows.customer(3, "마바");
        rows.customer(4, "사아", {{"GICHO_TOP_PAY", 500.0}});
        rows.slip(10, 1, 5, "판 매", QDate(2024, 3, 1),
                  {{"T28N1", 90000.0}, {"PANMAEPAY", 90000.0}, {"MISUPAY", 90000.0}});
        rows.slip(11, 1, 5, "판 매", QDate(2024, 11, 5),
                  {{"T28N1", 150000.0}, {"PANMAEPAY", 60000.0}, {"MISUPAY", 60000.0}});
        rows.slip(12, 1, 7, "메 모", QDate(2024, 12, 20));  // a memo is no receivable slip
        rows.slip(13, 1, 5, "판 매", QDate(2025, 1, 1),
                  {{"T28N1", 170000.0}, {"PANMAEPAY", 20000.0}, {"MISUPAY", 20000.0}});
        rows.slip(14, 4, 3, "수 금", QDate(2024, 12, 31), {{"T28N1", 0.0}});
        rows.line(100, 10, 1, 3, 90000.0);
        rows.line(101, 11, 1, 2, 60000.0);
        rows.line(102, 13, 1, 1, 20000.0);

        const ResetResult r = resetData(c, ResetItem::Transactions, QDate(2024, 12, 31), keep);

        // Slips from 2025-01-01 and their lines are untouched.
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 13"), 1);
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM PANMAE"), 1);
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM PANMAE WHERE PANMAE_COUNT = 102"), 1);
        if (!keep) {
            EXPECT_EQ(r.carriedSlips, 0);
            EXPECT_EQ(count(c, "SELECT COUNT(*) FROM PANMAETOP"), 1);
            EXPECT_DOUBLE_EQ(rows.value("GOGAEK", "GOGAEKCOUNT", 2, "GICHO_TOP_PAY").toDouble(),
                             30000.4);
            continue;
        }
        EXPECT_EQ(r.carriedSlips, 2);
        const auto one = carriedSlips(c, 1);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].date, QDate(2024, 12, 31));
        for (double v : {one[0].misu, one[0].t28, one[0].maeibMisu, one[0].ibgum, one[0].nmoney})
            EXPECT_DOUBLE_EQ(v, 150000.0);
        EXPECT_DOUBLE_EQ(one[0].topMaeib, -150000.0);
        // The customer's only slip up to D is the carried one.
        EXPECT_EQ(
            count(c, "SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = 1 AND PANMAEDATE < ?",
                  {QDateTime(QDate(2025, 1, 1), QTime(0, 0))}),
            1);
        const auto two = carriedSlips(c, 2);
        ASSERT_EQ(two.size(), 1u);
        EXPECT_DOUBLE_EQ(two[0].misu, 30000.4);
        EXPECT_DOUBLE_EQ(two[0].t28, 30000.0);
        EXPECT_DOUBLE_EQ(two[0].maeibMisu, 30000.0);
        EXPECT_TRUE(carriedSlips(c, 3).empty());
        EXPECT_TRUE(carriedSlips(c, 4).empty());  // its collection left 0
        EXPECT_EQ(count(c, "SELECT COUNT(*) FROM GOGAEK WHERE GICHO_TOP_PAY <> 0"), 0);
        // The slips' keys came from the counter, which moved past them.
        const int counter =
            c.scalar("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = 'PANMAETOP'").toInt();
        EXPECT_GE(counter, std::max(one[0].key, two[0].key));
    }
}

// What is carried is the whole walk's balance at the day, whatever the
// stored balances say: an amount changed without a walk, a customer never
// walked since the update. The slips after the day then agree with the walk
// from the carried slip on.
TEST(DataReset, TransactionsCarryTheWholeWalksBalance) {
    test::TestDb t;
    test::MoneyRows rows(t);
    db::Connection& c = t.conn();
    rows.customer(1, "가나상사");
    rows.customer(2, "다라상회");
    rows.slip(10, 1, 5, "판 매", QDate(2024, 11, 5), {{"MISUPAY", 30000.0}});
    rows.slip(11, 1, 5, "판 매", QDate(2025, 1, 3), {{"MISUPAY", 1000.0}});
    rows.slip(20, 2, 5, "판 매", QDate(2024, 10, 1), {{"MISUPAY", 5000.0}});
    rows.slip(21, 2, 3, "수 금", QDate(2024, 12, 2), {{"MISUPAY", -2000.0}});
    money::walkCustomerBalance(c, 1);
    ASSERT_DOUBLE_EQ(rows.top(10, "T28N1").toDouble(), 30000);
    // Changed by a writer that walks nothing.
    c.execute("UPDATE PANMAETOP SET MISUPAY = 35000 WHERE PANMAE_TOP_COUNT = 10");
    // Customer 2 was never walked: its stored balances are a writer's own.
    c.execute("UPDATE PANMAETOP SET T28N1 = 99 WHERE GOGAEKCOUNT = 2");

    resetData(c, ResetItem::Transactions, QDate(2024, 12, 31), true);
    ASSERT_EQ(carriedSlips(c, 1).size(), 1u);
    EXPECT_DOUBLE_EQ(carriedSlips(c, 1)[0].misu, 35000);
    ASSERT_EQ(carriedSlips(c, 2).size(), 1u);
    EXPECT_DOUBLE_EQ(carriedSlips(c, 2)[0].misu, 3000);
    for (int customer : {1, 2}) {
        SCOPED_TRACE(customer);
        money::settleCustomerBalance(c, customer);
        test::expectRecount(c, customer, false);
        EXPECT_EQ(money::walkCustomerBalance(c, customer).slipsWritten, 0);
    }
    EXPECT_DOUBLE_EQ(rows.go(1, "TOTALMISUPAY").toDouble(), 36000);
}

// A slip whose amount went to 0 without a walk and that then moved past the
// day, to another customer or kind, or went, left its place: the receivable
// carried is the whole walk's, not the one the slips after it were last
// walked with.
TEST(DataReset, TransactionsCarryTheWholeWalksBalanceAfterADueSlipLeftHoldingNothing) {
    test::TestDb t;
    test::MoneyRows rows(t);
    db::Connection& c = t.conn();
    const struct {
        const char* what;
        const char* change;  // of the slip 100g + 2, after its amount went to 0
    } cases[] = {{"moved past the day",
                  "UPDATE PANMAETOP SET PANMAEDATE = '2025-01-10' WHERE "
                  "PANMAE_TOP_COUNT = ?"},
                 {"moved to another customer",
                  "UPDATE PANMAETOP SET GOGAEKCOUNT = GOGAEKCOUNT + 1 WHERE PANMAE_TOP_COUNT = ?"},
                 {"turned into a memo",
                  "UPDATE PANMAETOP SET JUNPU_GUBUN = 7, JUNPU_GUBUN_S = "
                  "'메 모' WHERE PANMAE_TOP_COUNT = ?"},
                 {"deleted", "DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"}};
    // Group g: customer 10g with 10,000, 8,000 (the slip), -3,000 before the
    // day and 500 after it; customer 10g + 1 with 700 before it.
    int g = 0;
    for (const auto& k : cases) {
        ++g;
        rows.customer(10 * g, "가나상사");
        rows.customer(10 * g + 1, "다라상회");
        rows.slip(100 * g + 1, 10 * g, 5, "판 매", QDate(2024, 11, 1), {{"MISUPAY", 10000.0}});
        rows.slip(100 * g + 2, 10 * g, 5, "판 매", QDate(2024, 11, 10), {{"MISUPAY", 8000.0}});
        rows.slip(100 * g + 3, 10 * g, 3, "수 금", QDate(2024, 12, 2), {{"MISUPAY", -3000.0}});
        rows.slip(100 * g + 4, 10 * g, 5, "판 매", QDate(2025, 1, 5), {{"MISUPAY", 500.0}});
        rows.slip(100 * g + 5, 10 * g + 1, 5, "판 매", QDate(2024, 10, 1), {{"MISUPAY", 700.0}});
        for (int customer : {10 * g, 10 * g + 1}) money::walkCustomerBalance(c, customer);
        c.execute("UPDATE PANMAETOP SET MISUPAY = 0 WHERE PANMAE_TOP_COUNT = ?", {100 * g + 2});
        c.execute(QString::fromUtf8(k.change), {100 * g + 2});
    }

    resetData(c, ResetItem::Transactions, QDate(2024, 12, 31), true);
    g = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ++g;
        ASSERT_EQ(carriedSlips(c, 10 * g).size(), 1u);
        EXPECT_DOUBLE_EQ(carriedSlips(c, 10 * g)[0].misu, 7000);
        ASSERT_EQ(carriedSlips(c, 10 * g + 1).size(), 1u);
        EXPECT_DOUBLE_EQ(carriedSlips(c, 10 * g + 1)[0].misu, 700);
        for (int customer : {10 * g, 10 * g + 1}) {
            SCOPED_TRACE(customer);
            money::settleCustomerBalance(c, customer);
            test::expectRecount(c, customer, false);
            EXPECT_EQ(money::walkCustomerBalance(c, customer).slipsWritten, 0);
        }
        EXPECT_DOUBLE_EQ(rows.go(10 * g, "TOTALMISUPAY").toDouble(), 7500);
    }
}

TEST(DataReset, SecondResetWithTheSameDayReplacesTheCarriedSlip) {
    test::TestDb t;
    test::MoneyRows rows(t);
    db::Connection& c = t.conn();
    rows.customer(1, "가나상사");
    rows.customer(2, "다라상회");
    rows.slip(10, 1, 5, "판 매", QDate(2024, 11, 5), {{"T28N1", 150000.0}, {"MISUPAY", 150000.0}});
    rows.slip(20, 2, 5, "판 매", QDate(2024, 11, 6), {{"T28N1", 80000.0}, {"MISUPAY", 80000.0}});
    const QDate d(2024, 12, 31);
    resetData(c, ResetItem::Transactions, d, true);
    ASSERT_EQ(carriedSlips(c, 1).size(), 1u);
    ASSERT_EQ(carriedSlips(c, 2).size(), 1u);

    // Run again: one carried slip each, same amount.
    resetData(c, ResetItem::Transactions, d, true);
    ASSERT_EQ(carriedSlips(c, 1).size(), 1u);
    EXPECT_DOUBLE_EQ(carriedSlips(c, 1)[0].t28, 150000.0);

    // Customer 2 paid everything on D after the first reset: the receivable
    // is 0, and the old carried slip must not make it owe 80,000 again.
    rows.slip(30, 2, 3, "수 금", d, {{"T28N1", 0.0}, {"MISUPAY", -80000.0}});
    resetData(c, ResetItem::Transactions, d, true);
    EXPECT_TRUE(carriedSlips(c, 2).empty());
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = 2"), 0);
    ASSERT_EQ(carriedSlips(c, 1).size(), 1u);

    // A later reset with a later day drops the earlier carried slip.
    resetData(c, ResetItem::Transactions, QDate(2025, 6, 30), true);
    const auto one = carriedSlips(c, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].date, QDate(2025, 6, 30));
    EXPECT_DOUBLE_EQ(one[0].t28, 150000.0);
}

TEST(DataReset, EverythingCashBookAndProducts) {
    test::TestDb t;
    test::MoneyRows rows(t);
    db::Connection& c = t.conn();
    c.execute("DELETE FROM GOGAEK");
    rows.customer(0, "<<재고관리>>");
    rows.customer(1, "가나상사");
    rows.slip(10, 1, 5, "판 매", QDate(2024, 3, 1));
    rows.line(100, 10, 1, 1, 1000.0, {{"JAEPUMCOUNT", 7}});
    c.execute("UPDATE MAX_TABLE_DB SET MAX_COUNT = 40 WHERE TABLE_NAME = 'JAEPUM'");
    for (int k : {7, 8})
        c.execute("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME) VALUES (?, ?)", {k, "품목"});
    // Cash-book rows: income, expense, transfer and one of kind NULL before D go;
    // a row naming a customer, a row after D and a collection stay.
    auto cash = [&](int key, const QVariant& kind, const char* text, const QDate& d,
                    const QVariant& name = {}) {
        c.execute(
            "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, JUNPU_GUBUN, SUIB_JICHUL_GUBUN_S, "
            "PANMAEDATE, TOP_GOGAEKNAME) VALUES (?, ?, ?, ?, ?)",
            {key, kind, text, QDateTime(d, QTime(0, 0)), name});
    };
    cash(50, 1, "수 입", QDate(2024, 5, 1));
    cash(51, 2, "지 출", QDate(2024, 5, 31));
    cash(52, 0, "이 체", QDate(2024, 5, 2));
    cash(53, QVariant(), "지 출", QDate(2024, 5, 3));
    cash(54, 2, "지 출", QDate(2024, 5, 4), "가나상사");
    cash(55, 1, "수 입", QDate(2024, 6, 1));
    cash(56, 3, "수 입", QDate(2024, 5, 5));

    resetData(c, ResetItem::CashBook, QDate(2024, 5, 31), true);
    QList<int> left;
    for (const db::Row& r : c.select("SELECT PANMAE_TOP_COUNT FROM PANMAETOP ORDER BY 1").rows)
        left << r[0].toInt();
    EXPECT_EQ(left, (QList<int>{10, 54, 55, 56}));

    // Products only: lines keep their copies and keys, the counter stays.
    resetData(c, ResetItem::Products, QDate(), false);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM JAEPUM"), 0);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM PANMAE WHERE JAEPUMCOUNT = 7"), 1);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM GOGAEK"), 2);
    db::Dataset& jae = *t.dm().dataset("Jae_Q1");
    jae.open();
    jae.insert();
    EXPECT_GT(jae.integer("JAEPUMCOUNT"), 8);
    jae.cancel();

    // Everything: customer 0 stays, slips, lines and products go.
    resetData(c, ResetItem::Everything, QDate(), false);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM GOGAEK"), 1);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM GOGAEK WHERE GOGAEKCOUNT = 0"), 1);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM PANMAETOP"), 0);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM PANMAE"), 0);
}

TEST(DataReset, AFailingLastStatementLeavesEverythingAsItWas) {
    test::TestDb t;
    test::MoneyRows rows(t);
    db::Connection& c = t.conn();
    rows.customer(1, "가나상사", {{"GICHO_TOP_PAY", 700.0}});
    rows.customer(2, "다라상회");
    rows.slip(10, 2, 5, "판 매", QDate(2024, 11, 5), {{"T28N1", 150000.0}});
    rows.line(100, 10, 1, 1, 150000.0);
    // An earlier reset's carried slip before D: its delete is the last statement.
    rows.slip(11, 2, 4, "지 불", QDate(2023, 12, 31), {{"PANMAENAME", kCarried}, {"T28N1", 1.0}});
    c.executeDdl("CREATE EXCEPTION TEST_STOP 'stopped by the test'");
    c.executeDdl(
        "CREATE TRIGGER TEST_STOP_DELETE FOR PANMAETOP BEFORE DELETE AS BEGIN "
        "IF (OLD.PANMAE_TOP_COUNT = 11) THEN EXCEPTION TEST_STOP; END");
    const int headers = count(c, "SELECT COUNT(*) FROM PANMAETOP");
    EXPECT_THROW(resetData(c, ResetItem::Transactions, QDate(2024, 12, 31), true), db::DbError);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM PANMAETOP"), headers);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM PANMAE"), 1);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM PANMAETOP WHERE PANMAENAME = ? AND PANMAEDATE > ?",
                    {kCarried, QDateTime(QDate(2024, 1, 1), QTime(0, 0))}),
              0);
    EXPECT_DOUBLE_EQ(rows.value("GOGAEK", "GOGAEKCOUNT", 1, "GICHO_TOP_PAY").toDouble(), 700.0);
}
