// The running receivable: the standard, hosted and repair walks over real
// slips, what they change and what they leave alone, the customer row, and the
// all-customers run.
#include <gtest/gtest.h>

#include <map>

#include "core/dm1.h"
#include "core/inifile.h"
#include "core/money/balance.h"
#include "core/money/shownfigures.h"
#include "core/programfolder.h"
#include "core/slips/headersave.h"
#include "sales/linesave.h"
#include "support/balancerecount.h"
#include "test_money_rows.h"

using namespace vimbo;
using namespace vimbo::money;
using test::Cols;
using test::shown;

namespace {

const QVariant kNull;

struct SlipSpec {
    int key;
    int kind;
    const char* kindText;
    int day;  // of January 2024
    QVariant misu;
    Cols extra = {};
};

struct Expect {
    int key;
    QVariant before, after;  // TOPGITAN3, T28N1
};

struct WalkCase {
    const char* what;
    BalanceWalk walk;
    std::vector<SlipSpec> slips;
    std::vector<Expect> expect;
    double total;
    double opening = 0;
};

void addSlips(test::MoneyRows& db, int customer, const std::vector<SlipSpec>& slips) {
    for (const SlipSpec& s : slips) {
        Cols c{{"MISUPAY", s.misu}, {"TOPGITAN3", 0.0}, {"T28N1", 0.0}};
        for (const auto& e : s.extra) {
            bool replaced = false;
            for (auto& x : c)
                if (x.first == e.first) x.second = e.second, replaced = true;
            if (!replaced) c.push_back(e);
        }
        db.slip(s.key, customer, s.kind, QString::fromUtf8(s.kindText), QDate(2024, 1, s.day), c);
    }
}

}  // namespace

namespace {

const std::vector<WalkCase>& walkCases() {
    static const std::vector<WalkCase> cases = {
        {"sale, collection, memo",
         BalanceWalk::Standard,
         {{1, 5, "판 매", 1, 10000.0},
          {2, 3, "수 금", 2, -4000.0},
          {3, 7, "메 모", 3, 0.0, {{"T28N1", 5.0}, {"TOPGITAN3", 4.0}}}},
         {{1, 0.0, 10000.0}, {2, 10000.0, 6000.0}, {3, 4.0, 5.0}},
         6000},
        {"the hosted walk empties the memo",
         BalanceWalk::Hosted,
         {{1, 5, "판 매", 1, 10000.0},
          {2, 3, "수 금", 2, -4000.0},
          {3, 7, "메 모", 3, 0.0, {{"T28N1", 5.0}, {"TOPGITAN3", 4.0}}}},
         {{1, 0.0, 10000.0}, {2, 10000.0, 6000.0}, {3, kNull, kNull}},
         6000},
        {"an unpaid purchase lowers the balance",
         BalanceWalk::Standard,
         {{1, 5, "판 매", 1, 10000.0}, {2, 6, "구 매", 2, -5000.0}},
         {{1, 0.0, 10000.0}, {2, 10000.0, 5000.0}},
         5000},
        {"slips of one day in key order",
         BalanceWalk::Standard,
         {{31, 5, "판 매", 4, 100.0}, {30, 5, "판 매", 4, 200.0}, {29, 5, "판 매", 5, 1.0}},
         {{30, 0.0, 200.0}, {31, 200.0, 300.0}, {29, 300.0, 301.0}},
         301},
        {"fractions truncated on the slips, kept in the running sum",
         BalanceWalk::Standard,
         {{1, 5, "판 매", 1, 100.6}, {2, 5, "판 매", 2, 0.5}},
         {{1, 0.0, 100.0}, {2, 100.0, 101.0}},
         101},
        {"fractions kept by the hosted walk",
         BalanceWalk::Hosted,
         {{1, 5, "판 매", 1, 100.6}, {2, 5, "판 매", 2, 0.5}},
         {{1, 0.0, 100.6}, {2, 100.6, 101.1}},
         101.1},
        {"fractions rounded into the repair walk's balance",
         BalanceWalk::Repair,
         {{1, 5, "판 매", 1, 100.6}, {2, 5, "판 매", 2, 0.5}},
         {{1, 0.0, 100.6}, {2, 101.0, 101.5}},
         101},
        {"a negative balance truncates toward zero",
         BalanceWalk::Standard,
         {{1, 6, "구 매", 1, -100.6}, {2, 3, "수 금", 2, 0.0}},
         {{1, 0.0, -100.0}, {2, -100.0, -100.0}},
         -100},
        {"a sale text with another kind number is emptied",
         BalanceWalk::Standard,
         {{1, 5, "판 매", 1, 700.0},
          {2, 7, "판 매", 2, 300.0, {{"TOPGITAN3", 1.0}, {"T28N1", 2.0}}}},
         {{1, 0.0, 700.0}, {2, kNull, kNull}},
         700},
        {"an empty balance after becomes 0, an empty balance before stays empty at 0",
         BalanceWalk::Standard,
         {{1, 5, "판 매", 1, 0.0, {{"TOPGITAN3", kNull}, {"T28N1", kNull}}}},
         {{1, kNull, 0.0}},
         0},
        {"repair from the opening receivable, no slips", BalanceWalk::Repair, {}, {}, 50000, 50000},
        {"standard walk ignores the opening receivable", BalanceWalk::Standard, {}, {}, 0, 50000},
        {"no slips", BalanceWalk::Hosted, {}, {}, 0},
    };
    return cases;
}

}  // namespace

TEST(MoneyBalance, WalkCases) {
    const std::vector<WalkCase>& cases = walkCases();
    test::TestDb t;
    test::MoneyRows db(t);
    int customer = 10;
    for (const WalkCase& c : cases) {
        ++customer;
        db.customer(customer, QStringLiteral("거래처%1").arg(customer),
                    {{"GICHO_TOP_PAY", c.opening}, {"TOTALMISUPAY", 12345.0}});
        std::vector<SlipSpec> slips = c.slips;
        for (SlipSpec& s : slips) s.key += customer * 100;
        addSlips(db, customer, slips);
        const BalanceResult r = walkCustomerBalance(db.conn(), customer, c.walk);
        EXPECT_DOUBLE_EQ(r.total, c.total) << c.what;
        EXPECT_DOUBLE_EQ(db.go(customer, "TOTALMISUPAY").toDouble(), c.total) << c.what;
        for (const Expect& e : c.expect) {
            const int key = e.key + customer * 100;
            EXPECT_EQ(shown(db.top(key, "TOPGITAN3")), shown(e.before))
                << c.what << ", slip " << e.key;
            EXPECT_EQ(shown(db.top(key, "T28N1")), shown(e.after)) << c.what << ", slip " << e.key;
        }
        // Nothing changed since: only the customer row is written.
        EXPECT_EQ(walkCustomerBalance(db.conn(), customer, c.walk).slipsWritten, 0) << c.what;
    }
}

// What a statement shows of a customer's slips before they are walked is
// what the walk then writes, to the won, for every case of the walk: the
// customer's total, and each slip's balances by the statement over many
// customers' slips and by the customer's own slip list.
TEST(MoneyBalance, TheFiguresShownBeforeAWalkAreTheWalksFigures) {
    test::TestDb t;
    test::MoneyRows db(t);
    int customer = 10;
    for (const WalkCase& c : walkCases()) {
        ++customer;
        if (c.walk == BalanceWalk::Repair || c.slips.empty()) continue;
        SCOPED_TRACE(c.what);
        session().mode = c.walk == BalanceWalk::Hosted ? QStringLiteral("서버 제품")
                                                       : QStringLiteral("단일 제품");
        db.customer(customer, QStringLiteral("거래처%1").arg(customer),
                    {{"GICHO_TOP_PAY", c.opening}, {"TOTALMISUPAY", 12345.0}});
        std::vector<SlipSpec> slips = c.slips;
        for (SlipSpec& s : slips) s.key += customer * 100;
        addSlips(db, customer, slips);
        ASSERT_TRUE(balanceDue(db.conn(), customer));
        EXPECT_DOUBLE_EQ(shownReceivable(db.conn(), customer), c.total);
        // The customer's own slip list, every slip from the first.
        const CustomerSlipsSql list =
            customerSlipsSql(db.conn(), QStringLiteral("T"), QStringLiteral("?"));
        const db::QueryResult listed =
            db.conn().select(QStringLiteral("SELECT T.PANMAE_TOP_COUNT, %1, %2 FROM %3")
                                 .arg(list.column(QStringLiteral("TOPGITAN3")),
                                      list.column(QStringLiteral("T28N1")), list.from),
                             {customer, customer, customer});
        std::map<int, std::pair<QString, QString>> byList;
        for (const db::Row& r : listed.rows) byList[r[0].toInt()] = {shown(r[1]), shown(r[2])};
        for (const Expect& e : c.expect) {
            const int key = e.key + customer * 100;
            SCOPED_TRACE(e.key);
            EXPECT_EQ(shown(shownSlipFigure(db.conn(), key, SlipFigure::Before)), shown(e.before));
            EXPECT_EQ(shown(shownSlipFigure(db.conn(), key, SlipFigure::After)), shown(e.after));
            EXPECT_EQ(byList[key], std::make_pair(shown(e.before), shown(e.after)));
        }
        const BalanceResult r = walkCustomerBalance(db.conn(), customer, c.walk);
        EXPECT_DOUBLE_EQ(r.total, c.total);
    }
    session().mode = QStringLiteral("단일 제품");
}

// One customer with a slip of every kind, walked three ways, with the values
// worked out by hand: what each walk writes and what it leaves alone.
TEST(MoneyBalance, EveryKindOfSlip) {
    const Cols stamp{
        {"DATA_EDIT_TIME", "01:02:03"}, {"DATA_EDIT_GUBUN", "입력"}, {"LOGIN_NAME", "처음"}};
    auto with = [&](Cols c) {
        c.insert(c.end(), stamp.begin(), stamp.end());
        return c;
    };
    const std::vector<SlipSpec> slips = {
        {1, 5, "판 매", 5, 10000.0,
         with({{"TOP_N_3", 2.0}, {"TOPGITAN3", kNull}, {"T28N1", kNull}})},
        {2, 6, "구 매", 6, -5000.0,
         with({{"TOP_N_3", -1.0},
               {"TOP_MAEIB_PAY", 5000.0},
               {"MAEIB_MISU_PAY", 1000.0},
               {"DCPAY", 200.0},
               {"DCPAY_2", 300.0},
               {"NCACHE", 7.0}})},
        {3, 3, "수 금", 7, -3000.0, with({{"PAY_GRUB_TOP_NAME", "1"}})},
        {4, 4, "지 불", 8, 2000.0,
         with({{"NMONEY", 1500.0},
               {"NCACHE", 300.0},
               {"BANGK", 200.0},
               {"DCPAY", 0.0},
               {"DCPAY_1", 9.0}})},
        {5, 7, "메 모", 9, 0.0, with({{"T28N1", 999.0}, {"TOPGITAN3", 888.0}})},
        {6, 9, "견적서", 10, 12345.0, with({{"T28N1", 777.0}, {"TOPGITAN3", 666.0}})},
        {7, 5, "판 매", 11, 0.0, with({{"PANMAENAME", "전표작성중.."}})},
        {8, 5, "판 매", 12, 1500.0, with({{"TOP_N_3", 2.5}})},
    };
    struct Row {
        int key;
        QVariant before, after, pallets, ncache;
    };
    struct Run {
        BalanceWalk walk;
        double total;
        std::vector<Row> rows;
    };
    const Run runs[] = {
        {BalanceWalk::Standard,
         5500,
         {{1, kNull, 10000.0, 2.0, 0.0},
          {2, 10000.0, 5000.0, 1.0, 7.0},
          {3, 5000.0, 2000.0, 1.0, 0.0},
          {4, 2000.0, 4000.0, 1.0, 300.0},
          {5, 888.0, 999.0, kNull, kNull},
          {6, 666.0, 777.0, kNull, kNull},
          {7, 4000.0, 4000.0, 1.0, 0.0},
          {8, 4000.0, 5500.0, 3.0, 0.0}}},
        {BalanceWalk::Hosted,
         5500,
         {{1, kNull, 10000.0, 2.0, 0.0},
          {2, 10000.0, 5000.0, 1.0, 7.0},
          {3, 5000.0, 2000.0, 1.0, 0.0},
          {4, 2000.0, 4000.0, 1.0, 300.0},
          {5, kNull, kNull, 1.0, 0.0},
          {6, kNull, kNull, 1.0, 0.0},
          {7, 4000.0, 4000.0, 1.0, 0.0},
          {8, 4000.0, 5500.0, 3.0, 0.0}}},
        // From the opening receivable 1000; the purchase and the payment
        // get their own columns rebuilt first; pallets and card amounts stay.
        {BalanceWalk::Repair,
         7700,
         {{1, 1000.0, 11000.0, kNull, kNull},
          {2, 11000.0, 7200.0, kNull, 7.0},
          {3, 7200.0, 4200.0, kNull, kNull},
          {4, 4200.0, 6200.0, kNull, 300.0},
          {5, kNull, kNull, kNull, kNull},
          {6, kNull, kNull, kNull, kNull},
          {7, 6200.0, 6200.0, kNull, kNull},
          {8, 6200.0, 7700.0, kNull, kNull}}},
    };
    for (const Run& run : runs) {
        test::TestDb t;
        test::MoneyRows db(t);
        db.customer(1, QStringLiteral("모든전표상회"), {{"GICHO_TOP_PAY", 1000.0}});
        addSlips(db, 1, slips);
        const BalanceResult r = walkCustomerBalance(db.conn(), 1, run.walk);
        const int walk = int(run.walk);
        EXPECT_DOUBLE_EQ(r.total, run.total) << walk;
        for (const Row& row : run.rows) {
            EXPECT_EQ(shown(db.top(row.key, "TOPGITAN3")), shown(row.before))
                << walk << " slip " << row.key;
            EXPECT_EQ(shown(db.top(row.key, "T28N1")), shown(row.after))
                << walk << " slip " << row.key;
            EXPECT_EQ(shown(db.top(row.key, "TOP_N_PALLET")), shown(row.pallets))
                << walk << " slip " << row.key;
            EXPECT_EQ(shown(db.top(row.key, "NCACHE")), shown(row.ncache))
                << walk << " slip " << row.key;
            // The slips' stamps stay: the walk posts them unstamped.
            EXPECT_EQ(db.top(row.key, "DATA_EDIT_TIME").toString(), "01:02:03")
                << walk << " slip " << row.key;
            EXPECT_EQ(db.top(row.key, "LOGIN_NAME").toString(), "처음")
                << walk << " slip " << row.key;
        }
        EXPECT_EQ(db.top(7, "PANMAENAME").toString(), "전표작성중..");
        if (run.walk == BalanceWalk::Repair) {
            EXPECT_EQ(shown(db.top(1, "DCPAY_1")), "0");
            EXPECT_EQ(shown(db.top(2, "DCPAY_2")),
                      "300");  // a slip with a discount keeps its split
            EXPECT_EQ(shown(db.top(2, "TOP_MAEIB_MISU_PAY")), "3700");
            EXPECT_EQ(shown(db.top(2, "MISUPAY")), "-3800");
            EXPECT_EQ(shown(db.top(3, "SUIB_JICHUL_GUBUN")), "1");
            EXPECT_EQ(shown(db.top(1, "SUIB_JICHUL_GUBUN")), "null");
            EXPECT_EQ(shown(db.top(4, "TOP_MAEIB_MISU_PAY")), "-2000");
            EXPECT_EQ(shown(db.top(4, "DCPAY_1")), "0");
            EXPECT_EQ(shown(db.top(5, "DCPAY_1")), "0");
            EXPECT_EQ(shown(db.top(6, "MISUPAY")), "12345");
        } else {
            EXPECT_EQ(shown(db.top(2, "MISUPAY")), "-5000");
            EXPECT_EQ(shown(db.top(4, "DCPAY_1")), "9");
        }
        // The customer row as a stamped post of the customer dataset.
        EXPECT_DOUBLE_EQ(db.go(1, "TOTALMISUPAY").toDouble(), run.total);
        EXPECT_EQ(db.go(1, "DATA_EDIT_GUBUN").toString(), "수정");
        EXPECT_EQ(db.go(1, "LOGIN_NAME").toString(), "홍길동");
        EXPECT_EQ(db.go(1, "GG_SG_M_GOGAEKCOUNT").toInt(), 1);
        EXPECT_FALSE(db.go(1, "DATA_EDIT_DATE").isNull());
        EXPECT_DOUBLE_EQ(db.go(1, "GICHO_TOP_PAY").toDouble(), 1000);
    }
}

// The entry point follows the deployment mode, and Go_Query1 shows the new total.
TEST(MoneyBalance, ModeAndCustomerDataset) {
    test::TestDb t;
    test::MoneyRows db(t);
    db.customer(1, QStringLiteral("가"));
    addSlips(db, 1, {{1, 5, "판 매", 1, 100.6}, {2, 7, "메 모", 2, 0.0, {{"T28N1", 3.0}}}});
    db::Dataset& go = *t.dm().dataset(QStringLiteral("Go_Query1"));
    go.open();
    ASSERT_TRUE(go.locate(QStringLiteral("GOGAEKCOUNT"), 1));
    EXPECT_DOUBLE_EQ(recomputeCustomerBalance(db.conn(), 1).total, 100);
    EXPECT_DOUBLE_EQ(go.number(QStringLiteral("TOTALMISUPAY")), 100);
    EXPECT_EQ(shown(db.top(2, "T28N1")), "3");
    EXPECT_FALSE(t.dm().busy());
    session().mode = QStringLiteral("서버 제품");
    EXPECT_DOUBLE_EQ(recomputeCustomerBalance(db.conn(), 1).total, 100.6);
    EXPECT_DOUBLE_EQ(go.number(QStringLiteral("TOTALMISUPAY")), 100.6);
    EXPECT_EQ(shown(db.top(2, "T28N1")), "null");
    session().mode = QStringLiteral("단일 제품");
}

// The all-customers run gives every customer what its own walk gives, and
// reports progress one customer at a time.
TEST(MoneyBalance, AllCustomers) {
    test::TestDb t;
    test::MoneyRows db(t);
    const int customers = 230;  // more than one chunk
    db.beginBatch();
    for (int c = 1; c <= customers; ++c) {
        db.customer(c, QStringLiteral("거래처%1").arg(c), {{"TOTALMISUPAY", 99.0}});
        for (int s = 0; s < c % 4; ++s)
            db.slip(c * 10 + s, c, s % 2 ? 3 : 5,
                    s % 2 ? QStringLiteral("수 금") : QStringLiteral("판 매"),
                    QDate(2024, 1, 1 + s), {{"MISUPAY", s % 2 ? -100.0 * c : 1000.0 * c}});
    }
    db.commitBatch();
    std::vector<int> keys = allCustomerKeys(db.conn());
    ASSERT_EQ(int(keys.size()), customers + 1);  // and the stock-keeping customer 0
    std::vector<std::pair<int, int>> progress;
    EXPECT_EQ(recomputeAllCustomerBalances(db.conn(), keys,
                                           [&](int v, int m) { progress.emplace_back(v, m); }),
              customers + 1);
    // The slips went by blocks of updates, a statement not kept prepared:
    // kept, it makes every later line save of the attachment write more pages.
    EXPECT_FALSE(db.conn().preparedStatements().join('\n').contains("EXECUTE BLOCK"));
    ASSERT_EQ(int(progress.size()), customers + 2);
    EXPECT_EQ(progress.front(), std::make_pair(1, customers + 1));
    EXPECT_EQ(progress[1], std::make_pair(2, customers + 1));
    EXPECT_EQ(progress.back(), std::make_pair(customers + 1, customers + 1));
    for (int c = 1; c <= customers; ++c) {
        double expected = 0;
        for (int s = 0; s < c % 4; ++s) expected += s % 2 ? -100.0 * c : 1000.0 * c;
        ASSERT_DOUBLE_EQ(db.go(c, "TOTALMISUPAY").toDouble(), expected) << c;
    }
    EXPECT_EQ(shown(db.top(3 * 10 + 1, "TOPGITAN3")), "3000");
    EXPECT_EQ(shown(db.top(3 * 10 + 2, "TOPGITAN3")), "2700");
    EXPECT_EQ(shown(db.top(3 * 10 + 2, "T28N1")), "5700");
    // A short list walks only its customers.
    db.conn().execute(QStringLiteral("UPDATE GOGAEK SET TOTALMISUPAY = 5"));
    recomputeAllCustomerBalances(db.conn(), {7, 3});
    EXPECT_DOUBLE_EQ(db.go(3, "TOTALMISUPAY").toDouble(), 5700);
    EXPECT_DOUBLE_EQ(db.go(7, "TOTALMISUPAY").toDouble(), 13300);
    EXPECT_DOUBLE_EQ(db.go(5, "TOTALMISUPAY").toDouble(), 5);
}

// The walk from a changed slip on leaves every slip and the customer as the
// whole walk would: after it, a whole walk finds nothing to write. Forty
// slips of a customer over forty days, pallets on some; one slip changed.
// The walk reads the slips from the changed one on and starts from the
// balance the last walk kept on the slip before it, fraction and all.
TEST(MoneyBalance, WalkFromAChangedSlipAgreesWithTheWholeWalk) {
    struct Case {
        const char* what;
        BalanceWalk walk;
        int slip;                 // the slip changed
        const char* set;          // its columns set (SQL), or "" when deleted
        const char* before = "";  // set (SQL, with its WHERE) before the first whole walk
        int walkedBefore = -1;    // slips the walk leaves out before it (-1: some, or none
                                  // for the first slip)
        bool pallets = false;     // the installation keeps pallet counts
    };
    const Case cases[] = {
        {"amount of a middle slip", BalanceWalk::Standard, 120, "MISUPAY = 777"},
        {"moved later", BalanceWalk::Standard, 110, "PANMAEDATE = '2024-02-05', MISUPAY = 5"},
        {"moved earlier", BalanceWalk::Standard, 130, "PANMAEDATE = '2024-01-02'"},
        {"deleted", BalanceWalk::Standard, 125, ""},
        {"pallets", BalanceWalk::Standard, 121, "TOP_N_3 = 4"},
        {"the first slip", BalanceWalk::Standard, 100, "MISUPAY = -3"},
        // The newest walked slip: nothing before it is read again (31 sales,
        // purchases, collections and payments stand before it; memos are not
        // walked).
        {"the last slip", BalanceWalk::Standard, 138, "MISUPAY = 9", "", 31},
        {"hosted", BalanceWalk::Hosted, 120, "MISUPAY = 12.5"},
        {"hosted, a fraction before", BalanceWalk::Hosted, 135, "MISUPAY = 1",
         "UPDATE PANMAETOP SET MISUPAY = 100.25 WHERE PANMAE_TOP_COUNT = 102", 35},
        // From the changed slip on, whatever fractions lie before: the slip
        // before it keeps the balance with its fraction.
        {"a fraction before", BalanceWalk::Standard, 135, "MISUPAY = 1",
         "UPDATE PANMAETOP SET MISUPAY = 100.25 WHERE PANMAE_TOP_COUNT = 102", 28},
        {"fractions before and after", BalanceWalk::Standard, 120, "MISUPAY = 7",
         "UPDATE PANMAETOP SET MISUPAY = MISUPAY + 0.5 WHERE PANMAE_TOP_COUNT IN (111, 131)", 16},
        {"a fraction after", BalanceWalk::Standard, 112, "MISUPAY = 8",
         "UPDATE PANMAETOP SET MISUPAY = 0.75 WHERE PANMAE_TOP_COUNT = 130"},
        {"the changed slip's own fraction", BalanceWalk::Standard, 120, "MISUPAY = 55.5"},
        {"a negative fraction before", BalanceWalk::Standard, 130, "MISUPAY = 2",
         "UPDATE PANMAETOP SET MISUPAY = -0.25 WHERE PANMAE_TOP_COUNT = 116", 24},
        // A memo's fraction is no amount of the balance.
        {"a memo's fraction", BalanceWalk::Standard, 130, "MISUPAY = 2",
         "UPDATE PANMAETOP SET MISUPAY = 0.5 WHERE PANMAE_TOP_COUNT = 104", 24},
        // The slip before the change carries no balance: the one before it does.
        {"a sale text of another kind before", BalanceWalk::Standard, 121, "MISUPAY = 3",
         "UPDATE PANMAETOP SET JUNPU_GUBUN = 7, JUNPU_GUBUN_S = '판 매' WHERE "
         "PANMAE_TOP_COUNT = 120"},
        // Slips without a date stand before every dated one.
        {"undated slips first", BalanceWalk::Standard, 100, "MISUPAY = 4",
         "UPDATE PANMAETOP SET PANMAEDATE = NULL WHERE PANMAE_TOP_COUNT IN (131, 133)", 2},
        {"pallet slips kept", BalanceWalk::Standard, 122, "TOP_N_3 = -1",
         "UPDATE PANMAETOP SET JUNPU_GUBUN = 21, JUNPU_GUBUN_S = '출고파렛', TOP_N_3 = 3 WHERE "
         "PANMAE_TOP_COUNT IN (114, 121)",
         -1, true},
    };
    auto keepPallets = [](bool on) {
        IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
            .writeString(QStringLiteral("DATABASE"), QStringLiteral("INSTALL_PALLETS"),
                         on ? QStringLiteral("1") : QStringLiteral("0"));
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::TestDb t;
        test::MoneyRows db(t);
        session().mode = k.walk == BalanceWalk::Hosted ? QStringLiteral("서버 제품")
                                                       : QStringLiteral("단일 제품");
        keepPallets(k.pallets);
        db.customer(1, QStringLiteral("가나상사"));
        db.beginBatch();
        for (int i = 0; i < 40; ++i) {
            const struct {
                int kind;
                const char* text;
            } kinds[] = {{5, "판 매"}, {3, "수 금"}, {6, "구 매"}, {4, "지 불"}, {7, "메 모"}};
            const auto& kind = kinds[i % 5];
            db.slip(100 + i, 1, kind.kind, QString::fromUtf8(kind.text),
                    QDate(2024, 1, 1).addDays(i / 2),
                    {{"MISUPAY", (i % 3 ? 1000.0 : -300.0) + i}, {"TOP_N_3", i % 4 ? 0.0 : 2.0}});
        }
        db.commitBatch();
        if (*k.before) db.conn().execute(QString::fromUtf8(k.before));
        walkCustomerBalance(db.conn(), 1, k.walk);

        const QDateTime before = db.top(k.slip, QStringLiteral("PANMAEDATE")).toDateTime();
        if (*k.set)
            db.conn().execute(QStringLiteral("UPDATE PANMAETOP SET %1 WHERE PANMAE_TOP_COUNT = ?")
                                  .arg(QString::fromUtf8(k.set)),
                              {k.slip});
        else
            db.conn().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                              {k.slip});
        QDateTime start = before;
        if (*k.set)
            start = std::min(start, db.top(k.slip, QStringLiteral("PANMAEDATE")).toDateTime());
        BalanceResult partial;
        {
            auto tr = db.conn().begin();
            partial = recomputeCustomerBalanceFrom(db.conn(), *tr, 1, {start, k.slip});
            tr->commit();
        }
        const BalanceResult whole = walkCustomerBalance(db.conn(), 1, k.walk);
        if (k.walkedBefore >= 0)
            EXPECT_EQ(whole.slips - partial.slips, k.walkedBefore);
        else
            EXPECT_EQ(partial.slips == whole.slips, k.slip == 100)
                << partial.slips << " of " << whole.slips;
        EXPECT_EQ(whole.slipsWritten, 0);
        EXPECT_EQ(whole.total, partial.total);
        EXPECT_EQ(db.go(1, QStringLiteral("TOTALMISUPAY")).toDouble(), whole.total);
        keepPallets(false);
    }
}

// Without the index of the slips due for a walk (a database the sign-in
// could not give it yet) the walk from a slip walks the customer whole.
TEST(MoneyBalance, WalkFromASlipWithoutTheDueIndexWalksWhole) {
    test::TestDb t;
    test::MoneyRows db(t);
    db.customer(1, QStringLiteral("가나상사"));
    for (int i = 0; i < 6; ++i)
        db.slip(100 + i, 1, 5, QStringLiteral("판 매"), QDate(2024, 1, 1).addDays(i),
                {{"MISUPAY", i == 1 ? 10.5 : 1000.0}});
    walkCustomerBalance(db.conn(), 1);
    db.conn().executeDdl(QStringLiteral("ALTER INDEX IDX_PANMAETOP_WALK_DUE INACTIVE"));
    db.conn().clearStatementCache();
    db.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET MISUPAY = 3 WHERE PANMAE_TOP_COUNT = 105"));
    auto tr = db.conn().begin();
    const BalanceResult r = recomputeCustomerBalanceFrom(
        db.conn(), *tr, 1, {QDateTime(QDate(2024, 1, 6), QTime()), 105});
    tr->commit();
    EXPECT_EQ(r.slips, 6);
    EXPECT_EQ(r.total, 4013);
    EXPECT_EQ(walkCustomerBalance(db.conn(), 1).slipsWritten, 0);
}

// A slip its walk has yet to pass (TOP_WALK_DUE) that then moves later, to
// another customer or kind, or goes, leaves its old place for the next walk
// whatever it holds: the slips after that place were walked with what it
// held before. Here its amount (and pallets) went to 0 without a walk, by
// the editor's line delete (the editor then killed before its close) or by
// plain SQL, and the move is another PC's header post or plain SQL. After the
// next settle of each customer every stored balance and pallet count is the
// recount's, and a whole walk finds nothing to write.
TEST(MoneyBalance, ADueSlipThatMovesOrGoesLeavesItsPlaceWhateverItHolds) {
    enum class Zero { LineDelete, Sql, SqlWithPallets, PalletSlip };
    enum class Move { Later, OtherCustomer, OtherKind, Deleted };
    const struct {
        Zero zero;
        const char* what;
    } zeros[] = {{Zero::LineDelete, "the amount by the line delete"},
                 {Zero::Sql, "the amount by SQL"},
                 {Zero::SqlWithPallets, "the amount and pallets by SQL"},
                 {Zero::PalletSlip, "a pallet slip's pallets by SQL"}};
    const struct {
        Move move;
        const char* what;
    } moves[] = {{Move::Later, "40 days later"},
                 {Move::OtherCustomer, "to another customer"},
                 {Move::OtherKind, "to another kind"},
                 {Move::Deleted, "deleted"}};
    for (const bool pallets : {false, true}) {
        SCOPED_TRACE(pallets ? "pallet counts kept" : "no pallet counts");
        test::TestDb t;
        test::MoneyRows db(t);
        db::Connection& c = db.conn();
        IniFile(ProgramFolder::path() + QStringLiteral("VOSK_CONFIG.INI"))
            .writeString(QStringLiteral("DATABASE"), QStringLiteral("INSTALL_PALLETS"),
                         pallets ? QStringLiteral("1") : QStringLiteral("0"));
        // Each case on customers of its own: group g has customers 10g+1 and
        // 10g+2, slips 100g+1.. and its moving slip 100g+50.
        struct Group {
            Zero zero;
            Move move;
            QString what;
            int a, b, slip;
        };
        std::vector<Group> groups;
        for (const auto& z : zeros)
            for (const auto& m : moves) {
                // A pallet slip is read only where pallet counts are kept.
                if (z.zero == Zero::PalletSlip && !pallets) continue;
                const int g = int(groups.size()) + 1;
                groups.push_back(
                    {z.zero, m.move,
                     QStringLiteral("%1, %2").arg(QLatin1String(z.what), QLatin1String(m.what)),
                     10 * g + 1, 10 * g + 2, 100 * g + 50});
            }
        db.beginBatch();
        for (const Group& g : groups) {
            db.customer(g.a, QStringLiteral("가나상사"));
            db.customer(g.b, QStringLiteral("다라상회"));
            const int first = g.slip - 49;
            for (int i = 0; i < 8; ++i)
                db.slip(first + i, g.a, i % 3 == 2 ? 3 : 5,
                        i % 3 == 2 ? QStringLiteral("수 금") : QStringLiteral("판 매"),
                        QDate(2024, 1, 1).addDays(10 * i),
                        {{"MISUPAY", i % 3 == 2 ? -2500.0 : 1000.0 * (i + 1)},
                         {"TOP_N_3", i % 4 == 1 ? 1.0 : 0.0}});
            db.slip(first + 20, g.b, 5, QStringLiteral("판 매"), QDate(2024, 1, 15),
                    {{"MISUPAY", 700.0}, {"TOP_N_3", 2.0}});
            db.slip(first + 21, g.b, 5, QStringLiteral("판 매"), QDate(2024, 3, 20),
                    {{"MISUPAY", 300.0}});
            // The slip that goes to 0: a sale of one line of 8,000 won on
            // 2024-01-12, between the second and the third of customer a.
            if (g.zero == Zero::PalletSlip)
                db.slip(g.slip, g.a, 21, QStringLiteral("출고파렛"), QDate(2024, 1, 12),
                        {{"TOP_N_3", 3.0}});
            else
                db.slip(g.slip, g.a, 5, QStringLiteral("판 매"), QDate(2024, 1, 12),
                        {{"MISUPAY", 8000.0},
                         {"PANMAEPAY", 8000.0},
                         {"TOPGITAS3", QStringLiteral("면세")},
                         {"TOP_N_3", g.zero == Zero::SqlWithPallets ? 2.0 : 0.0}});
            if (g.zero != Zero::PalletSlip)
                db.line(g.slip, g.slip, 1, 1, 8000,
                        {{"DANGA", 8000.0},
                         {"S_JAEPUM_NAME", QStringLiteral("사과")},
                         {"SAE_GUBUN", 5},
                         {"SAEBU_GIBUN_NAME", QStringLiteral("매출")},
                         {"SAE_GO_COUNT", g.a}});
        }
        db.commitBatch();
        for (const Group& g : groups)
            for (int customer : {g.a, g.b}) walkCustomerBalance(c, customer);

        for (const Group& g : groups) {
            SCOPED_TRACE(g.what.toStdString());
            switch (g.zero) {
                case Zero::LineDelete: {
                    sales::LineSave s;
                    s.action = sales::LineAction::Delete;
                    s.headerKey = g.slip;
                    s.lineKey = g.slip;
                    ASSERT_EQ(sales::saveSaleLine(c, s).status,
                              sales::LineSaveResult::Status::Saved);
                    break;
                }
                case Zero::Sql:
                    c.execute(QStringLiteral(
                                  "UPDATE PANMAETOP SET MISUPAY = 0 WHERE PANMAE_TOP_COUNT = ?"),
                              {g.slip});
                    break;
                case Zero::SqlWithPallets:
                    c.execute(QStringLiteral("UPDATE PANMAETOP SET MISUPAY = 0, TOP_N_3 = 0 "
                                             "WHERE PANMAE_TOP_COUNT = ?"),
                              {g.slip});
                    break;
                case Zero::PalletSlip:
                    c.execute(QStringLiteral(
                                  "UPDATE PANMAETOP SET TOP_N_3 = 0 WHERE PANMAE_TOP_COUNT = ?"),
                              {g.slip});
                    break;
            }
            ASSERT_EQ(db.top(g.slip, QStringLiteral("MISUPAY")).toDouble(), 0);
            ASSERT_EQ(db.top(g.slip, QStringLiteral("TOP_WALK_DUE")).toInt(), g.a);
            // The editor's line delete is followed by another PC's header
            // post; the hand's SQL by more of it.
            const bool program = g.zero == Zero::LineDelete;
            slips::HeaderChanges post;
            QString set;
            switch (g.move) {
                case Move::Later:
                    post = {{QStringLiteral("PANMAEDATE"), QDate(2024, 2, 21)}};
                    set = QStringLiteral("PANMAEDATE = '2024-02-21'");
                    break;
                case Move::OtherCustomer:
                    post = {{QStringLiteral("GOGAEKCOUNT"), g.b}};
                    set = QStringLiteral("GOGAEKCOUNT = %1").arg(g.b);
                    break;
                case Move::OtherKind:
                    post = {{QStringLiteral("JUNPU_GUBUN"), 7},
                            {QStringLiteral("JUNPU_GUBUN_S"), QStringLiteral("메 모")}};
                    set = QStringLiteral("JUNPU_GUBUN = 7, JUNPU_GUBUN_S = '메 모'");
                    break;
                case Move::Deleted:
                    break;
            }
            if (g.move == Move::Deleted)
                c.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                          {g.slip});
            else if (program)
                ASSERT_TRUE(slips::saveSlipHeaderChanges(c, g.slip, post, g.slip));
            else
                c.execute(
                    QStringLiteral("UPDATE PANMAETOP SET %1 WHERE PANMAE_TOP_COUNT = ?").arg(set),
                    {g.slip});
            for (int customer : {g.a, g.b}) {
                SCOPED_TRACE(testing::Message() << "customer " << customer);
                settleCustomerBalance(c, customer);
                test::expectRecount(c, customer, pallets);
                EXPECT_EQ(walkCustomerBalance(c, customer).slipsWritten, 0);
            }
        }
    }
}
