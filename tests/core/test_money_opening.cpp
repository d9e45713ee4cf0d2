// Opening receivables turned into carried-forward slips, and the two repair
// commands over all slips and lines.
#include <gtest/gtest.h>

#include "core/money/openingreceivable.h"
#include "test_money_rows.h"

using namespace vimbo;
using namespace vimbo::money;
using test::Cols;
using test::shown;

namespace {
// A default-constructed QVariant is null, so it stands for an expected SQL NULL in the slip tables
// below.
const QVariant kNull;
}

// Runs the conversion twice over four customers: the first run checks the slips it creates and the
// balances it recomputes, the second that nothing is converted again.
TEST(MoneyOpening, ConvertOpeningReceivables) {
    test::TestDb t;
    test::MoneyRows db(t);
    // The table is emptied first so that the two rows inserted next are its whole content; the
    // expected TOP_CHAMGO_GUBUN_S below comes from the row numbered 5, not the one numbered 9.
    db.conn().execute(QStringLiteral("DELETE FROM PANMAETOP_GUBUN2"));
    db.conn().execute(QStringLiteral(
        "INSERT INTO PANMAETOP_GUBUN2 (GUBUN_COUNT2, GUBUN2_NAME) VALUES (5, '일반')"));
    db.conn().execute(QStringLiteral(
        "INSERT INTO PANMAETOP_GUBUN2 (GUBUN_COUNT2, GUBUN2_NAME) VALUES (9, '특별')"));
    // One customer's input and expected result. With sale left at 0 no sale slip is created, so
    // total then rests on the opening amount alone.
    struct Case {
        int key;
        double opening;
        int slips;        // carried-forward slips afterwards
        double total;     // TOTALMISUPAY afterwards
        double sale = 0;  // a sale slip of the customer besides
    };
    // Customer 1 ends at 50000 + 10000 = 60000, and customer 2 shows that a negative opening
    // amount is converted too. Customer 4 holds a half: 1234.5 lies midway between 1234 and 1235
    // and goes to the even one.
    const Case cases[] = {
        {1, 50000, 1, 60000, 10000},
        {2, -3000, 1, -3000},
        {3, 0, 0, 2500, 2500},  // no slip, but the balance is recomputed
        {4, 1234.5, 1, 1234},   // the amount as it is, the balance in whole won
    };
    for (const Case& c : cases) {
        // TOTALMISUPAY starts at a stale 777 that fits no expected total. A conversion that added
        // to the stored balance instead of recomputing it from the slips would give 50777 or 60777
        // for customer 1, not 60000.
        db.customer(c.key, QStringLiteral("거래처%1").arg(c.key),
                    {{"GICHO_TOP_PAY", c.opening},
                     {"TOTALMISUPAY", 777.0},
                     {"GOGUBUN_S", "도매"},
                     {"DAMDANGNAME_S", "김영업"},
                     {"TEL1", "02-123-4567"},
                     {"GG_SG_GG_N", 2}});
        // The slip key is ten times the customer key, so customers 1 and 3 get sale slips 10 and
        // 30.
        if (c.sale != 0)
            db.slip(c.key * 10, c.key, 5, QStringLiteral("판 매"), QDate(2024, 3, 1),
                    {{"MISUPAY", c.sale}});
    }
    // Collects the first argument of each progress call; the check below requires the reporting to
    // start at 1, not 0.
    std::vector<int> values;
    ConversionResult r =
        convertOpeningReceivables(db.conn(), [&](int v, int) { values.push_back(v); });
    EXPECT_EQ(r.slips, 3);
    // The count covers recomputed customers, not converted ones: customer 3 is in it although it
    // gets no slip, giving 4 + 1 = 5 against 3 slips.
    EXPECT_EQ(r.customers, int(std::size(cases)) + 1);  // and the stock-keeping customer
    EXPECT_EQ(values.front(), 1);
    for (const Case& c : cases) {
        const QString what = QStringLiteral("customer %1").arg(c.key);
        // Filtering on the carried-forward name keeps the sale slips of customers 1 and 3 out of
        // the result, so the row count is the number of converted slips.
        db::QueryResult s = db.conn().select(
            QStringLiteral("SELECT * FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND PANMAENAME = ?"),
            {c.key, QStringLiteral("<<이월 미수금>>")});
        // ASSERT rather than EXPECT, because the checks below read row 0. A wrong count ends the
        // whole test here, not just this customer.
        ASSERT_EQ(int(s.rows.size()), c.slips) << what.toStdString();
        // The opening amount must be cleared once it lives on as a slip; otherwise it would count
        // twice, and the second run would convert it again.
        EXPECT_DOUBLE_EQ(db.go(c.key, "GICHO_TOP_PAY").toDouble(), 0) << what.toStdString();
        EXPECT_DOUBLE_EQ(db.go(c.key, "TOTALMISUPAY").toDouble(), c.total) << what.toStdString();
        // Customer 3 has no slip, so there is no row 0 to inspect.
        if (!c.slips) continue;
        auto v = [&](const char* col) { return shown(s.value(0, QString::fromLatin1(col))); };
        // The two expected forms of the amount: g keeps the fraction, while whole is rounded by
        // nearbyint, which in the default rounding mode takes halves to the even neighbour. For
        // customer 4 they are 1234.5 and 1234.
        const QString g = shown(c.opening), whole = shown(std::nearbyint(c.opening));
        // The fixed date puts the slip ahead of the 2024 sale slips, which the running balance
        // checked further down depends on.
        EXPECT_EQ(v("PANMAEDATE"), "2000-01-01");
        EXPECT_EQ(v("IBGUMPAY"), g);
        EXPECT_EQ(v("MISUPAY"), g);
        EXPECT_EQ(v("NMONEY"), g);
        EXPECT_EQ(v("MAEIB_MISU_PAY"), whole);
        // The sign is reversed and the fraction stays: 50000 gives -50000, -3000 gives 3000 and
        // 1234.5 gives -1234.5, unlike the rounded MAEIB_MISU_PAY above.
        EXPECT_EQ(v("TOP_MAEIB_MISU_PAY"), shown(-c.opening));
        EXPECT_EQ(v("JUNPU_GUBUN"), "4");
        EXPECT_EQ(v("JUNPU_GUBUN_S"), "지 불");
        EXPECT_EQ(v("SUIB_JICHUL_GUBUN"), "1");
        EXPECT_EQ(v("SUIB_JICHUL_GUBUN_S"), "지 출");
        EXPECT_EQ(v("PAY_GRUB_TOP_NAME"), "2");
        EXPECT_EQ(v("BANK_NAME_S1"), "*금고(현금)");
        EXPECT_EQ(v("BANK_NAME_S2"), "*사무실내 현금");
        EXPECT_EQ(v("PAY_T_NAME_S"), "*외상대 지불");
        EXPECT_EQ(v("PAY_GRUB_NAME_S"), "*외상대 지불");
        EXPECT_EQ(v("PAY_GRUB_CODE_NAME_S"), "*외상대 지불");
        // The new-header defaults and the insert stamps.
        EXPECT_EQ(v("TOP_GOGAEKNAME"), QStringLiteral("거래처%1").arg(c.key));
        EXPECT_EQ(v("TOP_GOGUBUN_S"), "도매");
        EXPECT_EQ(v("TOP_DAMDANGNAME_S"), "김영업");
        EXPECT_EQ(v("TOP_TEL1"), "02-123-4567");
        EXPECT_EQ(v("TOP_GG_SG_GG_N"), "2");
        EXPECT_EQ(v("TOP_CHAMGO_GUBUN_S"), "일반");
        EXPECT_EQ(v("TOP_PANMAEDATE_2"), "2024-05-10");
        EXPECT_EQ(v("JAEPUM_SAEBU_CHANGGO_INT"), "1");
        EXPECT_EQ(v("SAEGUM_PRINT"), "0");
        EXPECT_EQ(v("PANMAEPAY"), "0");
        EXPECT_EQ(v("LOGIN_NAME"), "홍길동");
        EXPECT_EQ(v("LOGIN_NAME_1"), "홍길동");
        EXPECT_EQ(v("DATA_EDIT_GUBUN"), "입력");
        EXPECT_NE(v("DATA_EDIT_TIME"), "null");
        // The balance walk counts it from the first slip on.
        EXPECT_EQ(v("TOPGITAN3"), "0");
        // The balance right after this slip, not the customer's final one: customer 1 shows 50000
        // here, while TOTALMISUPAY also includes the later sale and reads 60000.
        EXPECT_EQ(v("T28N1"), whole);
        EXPECT_GT(s.value(0, QStringLiteral("PANMAE_TOP_COUNT")).toInt(), 0);
    }
    // A second run finds no opening receivable left: nothing doubles.
    r = convertOpeningReceivables(db.conn());
    EXPECT_EQ(r.slips, 0);
    EXPECT_DOUBLE_EQ(db.go(1, "TOTALMISUPAY").toDouble(), 60000);
    EXPECT_EQ(db.conn()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAENAME = ?"),
                          {QStringLiteral("<<이월 미수금>>")})
                  .toInt(),
              3);
}

// Seeds slips and lines with old stamps and recognisable values, runs the repair once, then checks
// both which values changed and which rows were stamped anew.
TEST(MoneyOpening, DiscountSplitAndLineKinds) {
    test::TestDb t;
    test::MoneyRows db(t);
    db.customer(1, QStringLiteral("가"));
    // An earlier edit stamp put on all slips and lines of this test. A row that still carries it
    // afterwards was not posted by the repair.
    const Cols old{
        {"DATA_EDIT_GUBUN", "입력"}, {"DATA_EDIT_TIME", "01:02:03"}, {"LOGIN_NAME", "처음"}};
    struct Slip {
        int key, kind;
        const char* text;
        Cols cols;
        QVariant dc1, dc2;  // expected
        bool stamped;
    };
    // DCPAY moves into DCPAY_1 for kinds 3 and 1 and into DCPAY_2 for kinds 4 and 2, and the other
    // column becomes null, so the stray 5.0 in slips 1 and 2 must vanish. Slip 7 is of kind 3, but
    // its SUIB_JICHUL_GUBUN of 2 sends the 50 to DCPAY_2. Slips 5 and 6 differ in that a stored
    // DCPAY of 0 still gets the slip stamped, while a slip without DCPAY is left alone.
    const Slip slips[] = {
        {1, 3, "수 금", {{"DCPAY", 100.0}, {"DCPAY_2", 5.0}}, 100.0, kNull, true},
        {2, 4, "지 불", {{"DCPAY", 200.0}, {"DCPAY_1", 5.0}}, kNull, 200.0, true},
        {3, 1, "수 입", {{"DCPAY", 300.0}, {"SUIB_JICHUL_GUBUN", 1}}, 300.0, kNull, true},
        {4, 2, "지 출", {{"DCPAY", 400.0}, {"SUIB_JICHUL_GUBUN", 2}}, kNull, 400.0, true},
        {5, 5, "판 매", {{"DCPAY", 0.0}, {"DCPAY_1", 6.0}, {"DCPAY_2", 7.0}}, 6.0, 7.0, true},
        {6, 5, "판 매", {{"DCPAY_1", 8.0}, {"DCPAY_2", 9.0}}, 8.0, 9.0, false},  // no discount:
                                                                                 // kept, not posted
        {7,
         3,
         "수 금",
         {{"DCPAY", 50.0}, {"SUIB_JICHUL_GUBUN", 2}},
         kNull,
         50.0,
         true},  // the second rule wins
    };
    for (const Slip& s : slips) {
        Cols c = s.cols;
        c.insert(c.end(), old.begin(), old.end());
        db.slip(s.key, 1, s.kind, QString::fromUtf8(s.text), QDate(2024, 2, 1), c);
    }
    // The stamped post's copies go through whole numbers, halves to even.
    db.conn().execute(QStringLiteral(
        "UPDATE PANMAETOP SET TOPGITAN2 = 1000.5, TOPGITAN1 = -2.5 WHERE PANMAE_TOP_COUNT = 5"));
    struct Line {
        int key, kind;
        double quantity, amount;
        const char* name;  // stored name
        const char* expectedName;
        // Expected quantities in the order sold, returned in, bought, returned out, then the net
        // quantity and amount.
        double sold, returnedIn, bought, returnedOut, netQuantity, netAmount;
    };
    const Line lines[] = {
        {11, 5, 3, 4500, "", "매출", 3, 0, 0, 0, 3, 4500},
        {12, 5, -2, -3000, "", "반입", 0, 2, 0, 0, 2, 3000},
        {13, 6, 4, 800, "", "매입", 0, 0, 4, 0, 4, 800},
        {14, 6, -1, -200, "", "반출", 0, 0, 0, 1, 1, 200},
        {15, 9, 6, 600, "", "견적", 11, 12, 13, 14, 15, 16},
        {16, 10, 6, 600, "", "발주", 11, 12, 13, 14, 15, 16},
        {17, 14, 6, 600, "", "의뢰", 11, 12, 13, 14, 15, 16},
        {18, 15, 6, 600, "", "내역", 11, 12, 13, 14, 15, 16},
        {19, 15, 6, 600, "가공", "가공", 11, 12, 13, 14, 15,
         16},  // processing lines keep their way
        {20, 15, -6, -600, "가입", "가입", 11, 12, 13, 14, 15, 16},
        {21, 7, 6, 600, "메모줄", "메모줄", 11, 12, 13, 14, 15, 16},
    };
    for (const Line& l : lines) {
        // The six seeds are all different, so a column that was left alone, reset to zero or
        // swapped with another shows up in the checks.
        Cols c{{"SAE_GUBUN", l.kind},
               {"SAEBU_GIBUN_NAME", QString::fromUtf8(l.name)},
               {"MAECHUL_GIBUN_SURANG", 11.0},
               {"MAECHUL_BANIB_SURANG", 12.0},
               {"MAEIB_GIBUN_SURANG", 13.0},
               {"MAEIB_BANCHUL_SURANG", 14.0},
               {"MAECHUL_MAEIB_HAP_SURANG", 15.0},
               {"MAECHUL_MAEIB_HAP", 16.0}};
        c.insert(c.end(), old.begin(), old.end());
        db.line(l.key, 5, 1, l.quantity, l.amount, c);
    }
    const RepairResult r = repairDiscountsAndLineKinds(db.conn());
    // Slips 1 to 5 and 7; slip 6 has no DCPAY and is not counted.
    EXPECT_EQ(r.slips, 6);
    EXPECT_EQ(r.lines, int(std::size(lines)));
    for (const Slip& s : slips) {
        EXPECT_EQ(shown(db.top(s.key, "DCPAY_1")), shown(s.dc1)) << s.key;
        EXPECT_EQ(shown(db.top(s.key, "DCPAY_2")), shown(s.dc2)) << s.key;
        EXPECT_EQ(db.top(s.key, "DATA_EDIT_GUBUN").toString(), s.stamped ? "수정" : "입력")
            << s.key;
        EXPECT_EQ(db.top(s.key, "LOGIN_NAME").toString(), s.stamped ? "홍길동" : "처음") << s.key;
    }
    // Slip 5 had 1000.5 and -2.5 written to its source columns. Rounding halves away from zero
    // would give 1001 and -3 instead of 1000 and -2.
    EXPECT_EQ(shown(db.top(5, "PM_GONG")), "1000");
    EXPECT_EQ(shown(db.top(5, "PM_VAT")), "-2");
    EXPECT_EQ(shown(db.top(5, "MI_GONG")), "0");
    EXPECT_EQ(shown(db.top(1, "PM_GONG")), "null");  // a collection's copies stay
    for (const Line& l : lines) {
        EXPECT_EQ(db.ln(l.key, "SAEBU_GIBUN_NAME").toString(), QString::fromUtf8(l.expectedName))
            << l.key;
        EXPECT_DOUBLE_EQ(db.ln(l.key, "MAECHUL_GIBUN_SURANG").toDouble(), l.sold) << l.key;
        EXPECT_DOUBLE_EQ(db.ln(l.key, "MAECHUL_BANIB_SURANG").toDouble(), l.returnedIn) << l.key;
        EXPECT_DOUBLE_EQ(db.ln(l.key, "MAEIB_GIBUN_SURANG").toDouble(), l.bought) << l.key;
        EXPECT_DOUBLE_EQ(db.ln(l.key, "MAEIB_BANCHUL_SURANG").toDouble(), l.returnedOut) << l.key;
        EXPECT_DOUBLE_EQ(db.ln(l.key, "MAECHUL_MAEIB_HAP_SURANG").toDouble(), l.netQuantity)
            << l.key;
        EXPECT_DOUBLE_EQ(db.ln(l.key, "MAECHUL_MAEIB_HAP").toDouble(), l.netAmount) << l.key;
        EXPECT_EQ(db.ln(l.key, "DATA_EDIT_GUBUN").toString(), "수정") << l.key;
    }
}

// Covers the variant that, besides splitting the discount, fills the sales-side or purchase-side
// TOP_ amounts of a slip.
TEST(MoneyOpening, DiscountSplitAndSideAmounts) {
    test::TestDb t;
    test::MoneyRows db(t);
    db.customer(1, QStringLiteral("가"));
    struct Slip {
        int key, kind;
        const char* text;
        Cols cols;
        double panmaePay, panmaeMisu, maeibPay, maeibMisu;  // expected TOP_* columns
    };
    const Cols amounts{{"PANMAEPAY", 5000.0}, {"IBGUM_PAY1", 4000.0}, {"MAEIB_MISU_PAY", 3000.0}};
    // Takes the columns by value and appends the shared amounts, so each slip below starts from
    // the same 5000, 4000 and 3000.
    auto with = [&](Cols c) {
        c.insert(c.end(), amounts.begin(), amounts.end());
        return c;
    };
    // Kinds 3 and 1 fill the sales side with 5000 less 4000 less the discount: 900 for slip 1,
    // 1000 for slip 2. Kinds 4 and 2 fill the purchase side with 5000 less 3000 less the discount:
    // 1900 for slip 3, and 1950 for slip 4, whose 50 stands directly in DCPAY_2. The opposite side
    // becomes 0. Slip 5, a sale, keeps its seeded 1 to 4.
    const Slip slips[] = {
        {1, 3, "수 금", with({{"DCPAY", 100.0}}), 5000, 900, 0, 0},
        {2, 1, "수 입", with({}), 5000, 1000, 0, 0},
        {3, 4, "지 불", with({{"DCPAY", 100.0}}), 0, 0, 5000, 1900},
        {4, 2, "지 출", with({{"DCPAY_2", 50.0}}), 0, 0, 5000, 1950},
        {5, 5, "판 매",
         with({{"TOP_PANMAE_PAY", 1.0},
               {"TOP_PANMAE_MISU_PAY", 2.0},
               {"TOP_MAEIB_PAY", 3.0},
               {"TOP_MAEIB_MISU_PAY", 4.0}}),
         1, 2, 3, 4},
    };
    for (const Slip& s : slips)
        db.slip(s.key, 1, s.kind, QString::fromUtf8(s.text), QDate(2024, 2, 1), s.cols);
    const RepairResult r = repairDiscountsAndSideAmounts(db.conn());
    // Unlike the repair in the test before, slips without DCPAY, such as 2 and 4, are counted as
    // well.
    EXPECT_EQ(r.slips, int(std::size(slips)));
    for (const Slip& s : slips) {
        EXPECT_DOUBLE_EQ(db.top(s.key, "TOP_PANMAE_PAY").toDouble(), s.panmaePay) << s.key;
        EXPECT_DOUBLE_EQ(db.top(s.key, "TOP_PANMAE_MISU_PAY").toDouble(), s.panmaeMisu) << s.key;
        EXPECT_DOUBLE_EQ(db.top(s.key, "TOP_MAEIB_PAY").toDouble(), s.maeibPay) << s.key;
        EXPECT_DOUBLE_EQ(db.top(s.key, "TOP_MAEIB_MISU_PAY").toDouble(), s.maeibMisu) << s.key;
        EXPECT_EQ(db.top(s.key, "DATA_EDIT_GUBUN").toString(), "수정")
            << s.key;  // every slip is posted
    }
    // The discount split runs here too: the collection's 100 lands in DCPAY_1, the payment's in
    // DCPAY_2 with DCPAY_1 left null.
    EXPECT_EQ(shown(db.top(1, "DCPAY_1")), "100");
    EXPECT_EQ(shown(db.top(3, "DCPAY_2")), "100");
    EXPECT_EQ(shown(db.top(3, "DCPAY_1")), "null");
}
