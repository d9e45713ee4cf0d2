// Sale, purchase and quotation totals on real slips: every VAT mode and
// rounding setting, returns, discounts, profit rules, names, the lines'
// VAT columns and renumbering, stamps, and the unposted header values.
#include <gtest/gtest.h>

#include <cmath>

#include "core/db/codec.h"
#include "core/dm1.h"
#include "core/money/purchasetotals.h"
#include "core/money/rounding.h"
#include "core/money/saletotals.h"
#include "core/slips/slips.h"
#include "test_money_rows.h"

using namespace vimbo;
using namespace vimbo::money;
using test::Cols;
using test::shown;

namespace {

// One slip line of a table case. The optional members stand last, so a case can write just {1,
// 500} and get no profit and a stock name.
struct LineSpec {
    double quantity;
    // The amount of the whole line, not a unit price: {2, 10000} adds 10000 to the slip, not
    // 20000. Returns carry a negative quantity and a negative amount.
    double amount;
    // Stored in J_MAEIB_DANGA_SUN. The sale totals add it up over the lines and take the slip's
    // discount off: 700 + 800 - 500 gives a GITAPAY4 of 1000.
    double profit = 0;
    const char* name = "품목";
};

// One row of a table test: what is stored before the totals run and which header columns must hold
// what afterwards. Columns left out of expect are not checked.
struct Case {
    const char* what;
    Cols header;  // stored header columns besides key, customer, kind and date
    std::vector<LineSpec> lines;
    Cols options;  // LAN_CON1 options (P_GITA_13 "3" and P_SUN_CHECK "1" unless given)
    // The C++ type of a value picks the comparison: int and double compare as numbers, anything
    // else as text. Write 0.0 for an amount and kNull for a column that must stay empty.
    Cols expect;   // header columns afterwards
};

// Picks both the slip kind stored in the header and the totals function that is run on it, so the
// two switches in runCases must stay in step.
enum class Kind { Sale, Purchase, Quotation };

// Runs each case on its own slip of one database and compares the header.
void runCases(Kind kind, const std::vector<Case>& cases) {
    test::TestDb t;
    test::MoneyRows db(t);
    db.customer(1, QStringLiteral("가나상회"));
    int key = 100, lineKey = 1000;
    for (const Case& c : cases) {
        ++key;
        // Options outlive a case because the database is shared, so both are put back to their
        // defaults before the case's own options are applied. Without this, a case that sets
        // P_GITA_13 to "1" would change the rounding of the cases after it.
        db.setOption(QStringLiteral("P_GITA_13"), QStringLiteral("3"));
        db.setOption(QStringLiteral("P_SUN_CHECK"), QStringLiteral("1"));
        for (const auto& [col, v] : c.options) db.setOption(col, v.toString());
        // The kind first, then the case's header columns (which may change the kind text).
        switch (kind) {
            case Kind::Sale:
                db.slip(key, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 2));
                break;
            case Kind::Purchase:
                db.slip(key, 1, 6, QStringLiteral("구 매"), QDate(2024, 5, 2));
                break;
            case Kind::Quotation:
                db.slip(key, 1, 9, QStringLiteral("견적서"), QDate(2024, 5, 2));
                break;
        }
        // These go in by UPDATE rather than through the extra columns of slip(), because a case
        // may replace a column slip() already fills, as the interior quotation does with
        // JUNPU_GUBUN_S.
        for (const auto& [col, v] : c.header)
            db.conn().execute(
                QStringLiteral("UPDATE PANMAETOP SET %1 = ? WHERE PANMAE_TOP_COUNT = ?").arg(col),
                {v, key});
        // Restarts for each slip, so the first line has number 1 and product key 501. The case
        // with one named line relies on this when it expects 501 in JAEPUM_TOP_COUNT.
        int no = 0;
        for (const LineSpec& l : c.lines) {
            ++no;
            db.line(++lineKey, key, no, l.quantity, l.amount,
                    {{"J_MAEIB_DANGA_SUN", l.profit},
                     {"S_JAEPUM_NAME", QString::fromUtf8(l.name)},
                     {"JAEPUMCOUNT", 500 + no}});
        }
        TotalsResult r;
        switch (kind) {
            case Kind::Sale:
                r = computeSaleTotals(db.conn(), key);
                break;
            case Kind::Purchase:
                r = computePurchaseTotals(db.conn(), key);
                break;
            case Kind::Quotation:
                r = computeQuotationTotals(db.conn(), key);
                break;
        }
        // The figures are read back from the database, not from the returned result, so a value
        // that was computed but not stored fails here.
        for (const auto& [col, expected] : c.expect) {
            const QVariant actual = db.top(key, col);
            // Numbers get a tolerance because some expectations are fractions, such as 10005 / 11.
            // Text, dates and kNull go through shown() on both sides, which turns an invalid value
            // and a database null into the same word.
            if (expected.metaType().id() == QMetaType::Double ||
                expected.metaType().id() == QMetaType::Int)
                EXPECT_NEAR(actual.toDouble(), expected.toDouble(), 1e-9)
                    << c.what << ": " << col.toStdString() << " is " << shown(actual).toStdString();
            else
                EXPECT_EQ(shown(actual), shown(expected)) << c.what << ": " << col.toStdString();
        }
    }
}

// An invalid QVariant. Used as an expected value, it says the column must still be empty after the
// run.
const QVariant kNull;

}  // namespace

// TOPGITAS3 selects the VAT rule. With VAT added, 1001 bears 100.1: rounding up stores 101 and a
// total of 1102, while nearest and down store 100 and 1101. Up means the ceiling, so a return of
// -1001 gets -100, not -101. With VAT included, 10005 / 11 is 909.55, stored as 910, and the
// remaining 9095 is the net amount. An empty mode takes the sum without VAT, but an unknown mode
// text leaves total, net and VAT at 0.
TEST(MoneyTotals, SaleSlips) {
    // The mode in which VAT comes on top of the line amounts. It is the one where P_GITA_13
    // decides the rounding: "1" nearest, "2" down, and "3" or another value up.
    const Cols addedVat{{"TOPGITAS3", "세별도"}};
    // Receivable: 10000 - 3000 received - 500 in DCPAY_1 leaves 6500 in TOP_PANMAE_MISU_PAY; DCPAY
    // of 700 gives 6300 in MISUPAY; T28N1 adds the 6500 to the earlier 20000. The profit rate is
    // taken on the total less the profit: 1000 / (11000 - 1000) is 10 percent, and a loss of 300
    // on 1000 gives -300 / 1300. A total of 0 keeps the stored rate. Tax-free amounts are summed
    // before truncation, so 100.7 + 200.6 gives 301, not 300. Quantities round per line, halves to
    // even: 2 + 4 - 1 is 5, where rounding halves away from zero would give 6.
    runCases(Kind::Sale,
             {
                 {"VAT added, 1001, up",
                  addedVat,
                  {{1, 500}, {1, 501}},
                  {{"P_GITA_13", "3"}},
                  {{"PANMAEPAY", 1102.0},
                   {"TOPGITAN1", 101.0},
                   {"TOPGITAN2", 1001.0},
                   {"TOP_PANMAE_PAY", 1102.0}}},
                 {"VAT added, 1001, nearest",
                  addedVat,
                  {{1, 1001}},
                  {{"P_GITA_13", "1"}},
                  {{"PANMAEPAY", 1101.0}, {"TOPGITAN1", 100.0}, {"TOPGITAN2", 1001.0}}},
                 {"VAT added, 1001, down",
                  addedVat,
                  {{1, 1001}},
                  {{"P_GITA_13", "2"}},
                  {{"PANMAEPAY", 1101.0}, {"TOPGITAN1", 100.0}}},
                 {"VAT added, any other setting rounds up",
                  addedVat,
                  {{1, 1001}},
                  {{"P_GITA_13", ""}},
                  {{"PANMAEPAY", 1102.0}}},
                 {"VAT added, 1005, nearest rounds the half up",
                  addedVat,
                  {{1, 1005}},
                  {{"P_GITA_13", "1"}},
                  {{"PANMAEPAY", 1106.0}, {"TOPGITAN1", 101.0}}},
                 {"VAT added, a return rounds toward zero",
                  addedVat,
                  {{-1, -1001}},
                  {{"P_GITA_13", "3"}},
                  {{"PANMAEPAY", -1101.0}, {"TOPGITAN1", -100.0}, {"TOPGITAN2", -1001.0}}},
                 // 1000 x 1.1 must not come out as 1100.0000001 and round up to 1101.
                 {"VAT added, exact tenth",
                  addedVat,
                  {{1, 1000}},
                  {{"P_GITA_13", "3"}},
                  {{"PANMAEPAY", 1100.0}, {"TOPGITAN1", 100.0}}},
                 {"VAT added, large exact tenth",
                  addedVat,
                  {{3, 123456780}},
                  {{"P_GITA_13", "3"}},
                  {{"PANMAEPAY", 135802458.0}, {"TOPGITAN1", 12345678.0}}},
                 {"VAT included",
                  {{"TOPGITAS3", "세포함"}},
                  {{1, 5000}, {1, 5005}},
                  {},
                  {{"PANMAEPAY", 10005.0}, {"TOPGITAN1", 910.0}, {"TOPGITAN2", 9095.0}}},
                 {"VAT included, a return",
                  {{"TOPGITAS3", "세포함"}},
                  {{-1, -10005}},
                  {},
                  {{"PANMAEPAY", -10005.0}, {"TOPGITAN1", -910.0}, {"TOPGITAN2", -9095.0}}},
                 {"tax-free, the database sum truncated",
                  {{"TOPGITAS3", "면세"}},
                  {{1, 100.7}, {1, 200.6}},
                  {},
                  {{"PANMAEPAY", 301.0},
                   {"TOPGITAN2", 301.0},
                   {"TOPGITAN1", 0.0},
                   {"TITLE_HANGUL_PAY", "삼백일 원정"}}},
                 {"tax-free, a negative fraction truncates toward zero",
                  {{"TOPGITAS3", "면세"}},
                  {{-1, -100.7}},
                  {},
                  {{"PANMAEPAY", -100.0}}},
                 {"zero-rated",
                  {{"TOPGITAS3", "영세"}},
                  {{1, 7000}},
                  {},
                  {{"PANMAEPAY", 7000.0}, {"TOPGITAN1", 0.0}}},
                 {"no VAT mode",
                  {},
                  {{1, 7000}},
                  {},
                  {{"PANMAEPAY", 7000.0}, {"TOPGITAN2", 7000.0}, {"TOPGITAN1", 0.0}}},
                 {"unknown VAT mode",
                  {{"TOPGITAS3", "과세"}},
                  {{1, 7000}},
                  {},
                  {{"PANMAEPAY", 0.0}, {"TOPGITAN2", 0.0}, {"TOPGITAN1", 0.0}}},
                 {"received, discounts, balance before",
                  {{"TOPGITAS3", "면세"},
                   {"IBGUM_PAY1", 3000.0},
                   {"DCPAY_1", 500.0},
                   {"DCPAY", 700.0},
                   {"TOPGITAN3", 20000.0}},
                  {{2, 10000}},
                  {},
                  {{"TOP_PANMAE_MISU_PAY", 6500.0},
                   {"MISUPAY", 6300.0},
                   {"T28N1", 26500.0},
                   {"TOP_MAEIB_PAY", 0.0},
                   {"TOP_MAEIB_MISU_PAY", 0.0},
                   {"HAPPAY_1", 0.0},
                   {"DC_HAP", 0.0},
                   {"TOPGITAN3", 20000.0}}},
                 {"profit and rate",
                  {{"TOPGITAS3", "면세"}, {"DCPAY_1", 500.0}},
                  {{1, 5000, 700}, {1, 6000, 800}},
                  {},
                  {{"GITAPAY4", 1000.0}, {"TOP_GITAPAY4_PER", 10.0}}},
                 {"a loss shown as 0",
                  {{"TOPGITAS3", "면세"}, {"TOP_GITAPAY4_PER", 55.0}},
                  {{1, 1000, -300}},
                  {{"P_SUN_CHECK", "2"}},
                  {{"GITAPAY4", 0.0}, {"TOP_GITAPAY4_PER", 0.0}}},
                 {"a profit below one won shown as 0",
                  {{"TOPGITAS3", "면세"}},
                  {{1, 1000, 0.5}},
                  {{"P_SUN_CHECK", "2"}},
                  {{"GITAPAY4", 0.0}, {"TOP_GITAPAY4_PER", 0.0}}},
                 {"a loss kept",
                  {{"TOPGITAS3", "면세"}},
                  {{1, 1000, -300}},
                  {{"P_SUN_CHECK", "1"}},
                  {{"GITAPAY4", -300.0}, {"TOP_GITAPAY4_PER", -300.0 / 1300.0 * 100}}},
                 {"rate unchanged when the total is 0",
                  {{"TOPGITAS3", "면세"}, {"TOP_GITAPAY4_PER", 42.0}},
                  {{1, 500, 100}, {-1, -500}},
                  {},
                  {{"GITAPAY4", 100.0}, {"TOP_GITAPAY4_PER", 42.0}}},
                 {"rate 0 with no profit",
                  {{"TOPGITAS3", "면세"}, {"TOP_GITAPAY4_PER", 42.0}},
                  {{1, 500}},
                  {},
                  {{"TOP_GITAPAY4_PER", 0.0}}},
                 {"amount in words",
                  {{"TOPGITAS3", "면세"}},
                  {{1, 12345}},
                  {},
                  {{"TITLE_HANGUL_PAY", "일만이천삼백사십오 원정"}}},
                 {"amount in words of VAT added",
                  addedVat,
                  {{1, 1001}},
                  {},
                  {{"TITLE_HANGUL_PAY", "일천일백이 원정"}}},
                 {"one line names the slip",
                  {{"TOPGITAS3", "면세"}},
                  {{1, 100, 0, "사과"}},
                  {},
                  {{"PANMAENAME", "사과"}, {"JAEPUM_TOP_COUNT", 501}}},
                 {"three lines",
                  {{"TOPGITAS3", "면세"}},
                  {{1, 100, 0, "사과"}, {1, 100, 0, "배"}, {1, 100, 0, "감"}},
                  {},
                  {{"PANMAENAME", "사과 외 2건"}}},
                 {"the stock-keeping name stays",
                  {{"TOPGITAS3", "면세"}, {"PANMAENAME", "<<재고관리>>"}},
                  {{1, 100, 0, "사과"}, {1, 100, 0, "배"}},
                  {},
                  {{"PANMAENAME", "<<재고관리>>"}}},
                 {"no lines",
                  {{"TOPGITAS3", "세별도"}, {"PANMAENAME", "전표작성중.."}, {"TOPGITAN3", 5000.0}},
                  {},
                  {},
                  {{"PANMAENAME", "전표작성중.."},
                   {"PANMAEPAY", 0.0},
                   {"TOPGITAN1", 0.0},
                   {"DC_COUNT", 0.0},
                   {"JAEPUM_TOP_COUNT", 0},
                   {"T28N1", 5000.0},
                   {"TITLE_HANGUL_PAY", " 원정"}}},
                 {"quantities as whole numbers, halves to even",
                  {{"TOPGITAS3", "면세"}},
                  {{2.5, 100}, {3.5, 100}, {-1, -50}},
                  {},
                  {{"DC_COUNT", 5.0}}},
                 {"empty amount paid out becomes 0",
                  {{"TOPGITAS3", "면세"}},
                  {{1, 100}},
                  {},
                  {{"MAEIB_MISU_PAY", 0.0}}},
                 {"amount paid out kept",
                  {{"TOPGITAS3", "면세"}, {"MAEIB_MISU_PAY", 77.0}},
                  {{1, 100}},
                  {},
                  {{"MAEIB_MISU_PAY", 77.0}}},
                 {"stamped like a post of the header",
                  addedVat,
                  {{1, 1001}},
                  {},
                  {{"LOGIN_NAME", "홍길동"},
                   {"DATA_EDIT_GUBUN", "수정"},
                   {"PM_GONG", 1001.0},
                   {"PM_VAT", 101.0},
                   {"MI_GONG", 0.0},
                   {"MI_VAT", 0.0}}},
             });
}

// Purchases keep fractions that sales round away. For 10005 with VAT included, TOPGITAN1 holds
// 10005 / 11 as it is, while MI_VAT and MI_GONG get the whole figures 910 and 9095. A purchase
// fills the MI_ pair and sets PM_GONG to 0, the reverse of a sale.
TEST(MoneyTotals, PurchaseSlips) {
    // MI_VAT_OC is rounded only to decide whether there is a correction. A value of 0.4 rounds to
    // 0 and is ignored; 0.6 rounds to 1, and then 0.6 itself is added, giving 100.6 of VAT and a
    // total of 1100.6. The amount owed is 5000 - 2000 paid - 100 discount = 2900, stored as a
    // positive TOP_MAEIB_MISU_PAY and a negative MISUPAY. The earlier balance passes into T28N1
    // unchanged. Unlike a sale, a purchase also replaces the stock-keeping name.
    runCases(Kind::Purchase, {
                                 {"VAT included, unrounded",
                                  {{"TOPGITAS3", "세포함"}},
                                  {{1, 10005}},
                                  {},
                                  {{"PANMAEPAY", 10005.0},
                                   {"TOPGITAN1", 10005.0 / 11},
                                   {"TOPGITAN2", 10005.0 - 10005.0 / 11},
                                   {"TITLE_HANGUL_PAY", "일만오 원정"},
                                   {"MI_GONG", 9095.0},
                                   {"MI_VAT", 910.0},
                                   {"PM_GONG", 0.0}}},
                                 {"VAT correction",
                                  {{"TOPGITAS3", "세별도"}, {"MI_VAT_OC", -1.0}},
                                  {{1, 1000}},
                                  {},
                                  {{"TOPGITAN1", 99.0},
                                   {"PANMAEPAY", 1099.0},
                                   {"TOPGITAN2", 1000.0},
                                   {"TOP_MAEIB_PAY", 1099.0}}},
                                 {"VAT correction below half a won is none",
                                  {{"TOPGITAS3", "세별도"}, {"MI_VAT_OC", 0.4}},
                                  {{1, 1000}},
                                  {},
                                  {{"TOPGITAN1", 100.0}, {"PANMAEPAY", 1100.0}}},
                                 {"VAT correction read whole, added as it is",
                                  {{"TOPGITAS3", "세별도"}, {"MI_VAT_OC", 0.6}},
                                  {{1, 1000}},
                                  {},
                                  {{"TOPGITAN1", 100.6}, {"PANMAEPAY", 1100.6}}},
                                 {"settled and discounted",
                                  {{"TOPGITAS3", "면세"},
                                   {"MAEIB_MISU_PAY", 2000.0},
                                   {"DCPAY_2", 100.0},
                                   {"DCPAY", 100.0},
                                   {"TOPGITAN3", 7000.0}},
                                  {{5, 5000}},
                                  {},
                                  {{"TOP_MAEIB_MISU_PAY", 2900.0},
                                   {"MISUPAY", -2900.0},
                                   {"TOP_PANMAE_PAY", 0.0},
                                   {"TOP_PANMAE_MISU_PAY", 0.0},
                                   {"GITAPAY4", 0.0},
                                   {"T28N1", 7000.0},
                                   {"MAEIB_MISU_PAY", 2000.0}}},
                                 {"empty corrections become 0",
                                  {{"TOPGITAS3", "면세"}},
                                  {{1, 100}},
                                  {},
                                  {{"MI_VAT_OC", 0.0},
                                   {"MI_GONG_OC", 0.0},
                                   {"MAEIB_MISU_PAY", 0.0},
                                   {"MISUPAY", -100.0}}},
                                 {"profit rate kept",
                                  {{"TOPGITAS3", "면세"}, {"TOP_GITAPAY4_PER", 33.0}},
                                  {{1, 100, 40}},
                                  {},
                                  {{"GITAPAY4", 0.0}, {"TOP_GITAPAY4_PER", 33.0}}},
                                 {"always named after the first line",
                                  {{"TOPGITAS3", "면세"}, {"PANMAENAME", "<<재고관리>>"}},
                                  {{1, 100, 0, "나사"}, {1, 100, 0, "볼트"}},
                                  {},
                                  {{"PANMAENAME", "나사 외 1건"}}},
                                 {"VAT added follows the rounding setting",
                                  {{"TOPGITAS3", "세별도"}},
                                  {{1, 1001}},
                                  {{"P_GITA_13", "1"}},
                                  {{"PANMAEPAY", 1101.0}}},
                             });
}

// A quotation computes total, VAT, quantity and the amount in words as a sale does, but creates no
// debt. The balance, receivable and profit columns must therefore come out as they were stored.
TEST(MoneyTotals, QuotationSlips) {
    // Each column gets a different value, so both an unwanted write and a value landing in the
    // wrong column would show. TOPGITAN3 is filled as well: a balance worked out from it could not
    // equal the stored 222.
    const Cols untouched{{"MISUPAY", 111.0},        {"T28N1", 222.0},
                         {"TOP_PANMAE_PAY", 333.0}, {"TOP_PANMAE_MISU_PAY", 444.0},
                         {"GITAPAY4", 555.0},       {"TOPGITAN3", 666.0},
                         {"TOP_MAEIB_PAY", 777.0}};
    // Copied so that the shared base stays as it is for the second case, which starts from the
    // same columns.
    Cols interior = untouched;
    // Both the kind text and the slip name differ from the plain case. The kind text replaces the
    // one slip() wrote, while the numeric kind stays 9.
    interior.insert(
        interior.end(),
        {{"TOPGITAS3", "세포함"}, {"JUNPU_GUBUN_S", "견적2"}, {"PANMAENAME", "인테리어 견적"}});
    // Keeps the usual kind text, so the stored name is expected to give way to the first product's
    // name plus the count of further lines.
    Cols plain = untouched;
    plain.insert(plain.end(), {{"TOPGITAS3", "세포함"}, {"PANMAENAME", "아무 이름"}});
    // The lines add up to 10005, and the one with amount 0 still counts in DC_COUNT, which makes
    // 3. MAEIB_MISU_PAY and PM_GONG are expected to stay null; on a sale the first would become 0
    // and the second would take the net amount.
    runCases(Kind::Quotation, {
                                  {"interior quotation keeps its name",
                                   interior,
                                   {{1, 5000, 0, "타일"}, {1, 5005, 0, "벽지"}, {1, 0, 0, "본드"}},
                                   {},
                                   {{"PANMAENAME", "인테리어 견적"},
                                    {"PANMAEPAY", 10005.0},
                                    {"TOPGITAN1", 910.0},
                                    {"TOPGITAN2", 9095.0},
                                    {"DC_COUNT", 3.0},
                                    {"TITLE_HANGUL_PAY", "일만오 원정"},
                                    {"MISUPAY", 111.0},
                                    {"T28N1", 222.0},
                                    {"TOP_PANMAE_PAY", 333.0},
                                    {"TOP_PANMAE_MISU_PAY", 444.0},
                                    {"GITAPAY4", 555.0},
                                    {"TOP_MAEIB_PAY", 777.0},
                                    {"MAEIB_MISU_PAY", kNull},
                                    {"PM_GONG", kNull}}},
                                  {"other quotations are named after the first line",
                                   plain,
                                   {{1, 5000, 0, "타일"}, {1, 5005, 0, "벽지"}},
                                   {},
                                   {{"PANMAENAME", "타일 외 1건"},
                                    {"T28N1", 222.0},
                                    {"HAPPAY_1", 0.0},
                                    {"LOGIN_NAME", "홍길동"}}},
                              });
}

// The lines: VAT columns by mode, renumbering with the header's texts, and a
// second run over an unchanged slip writes no line.
TEST(MoneyTotals, LinesRewrittenOnlyWhenChanged) {
    // Declared before the row helper, which keeps a reference to its connection; destruction runs
    // in reverse order, so the helper goes first.
    test::TestDb t;
    test::MoneyRows db(t);
    db.customer(1, QStringLiteral("가나상회"));
    struct Case {
        const char* mode;
        double amount;
        QVariant gb, gong, vat, hap;  // invalid: the columns are left as stored
    };
    // The lines store a shorter mode text than the header for two modes: "별도" for "세별도" and "포함"
    // for "세포함". The three amounts belong together, net plus VAT equals the sum, as in 914 + 91 =
    // 1005. The last two rows have an empty and an unknown mode and expect the stored 1, 2 and 3
    // back.
    const Case cases[] = {
        {"면세", 1000, "면세", 1000.0, 0.0, 1000.0},
        {"영세", 1000, "영세", 1000.0, 0.0, 1000.0},
        {"세별도", 1000, "별도", 1000.0, 100.0, 1100.0},
        {"세별도", -1000, "별도", -1000.0, -100.0, -1100.0},
        {"세포함", 10005, "포함", 9095.0, 910.0, 10005.0},
        {"세포함", 1005, "포함", 914.0, 91.0, 1005.0},  // 91.36 rounds to 91
        {"세포함", 0, "포함", 0.0, 0.0, 0.0},
        {"", 1000, "옛값", 1.0, 2.0, 3.0},
        {"과세", 1000, "옛값", 1.0, 2.0, 3.0},
    };
    int key = 10, lineKey = 100;
    for (const Case& c : cases) {
        ++key;
        // The category and storage texts are set on the header only, so finding them on the first
        // line later shows that they were copied down.
        db.slip(key, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 2),
                {{"TOPGITAS3", QString::fromUtf8(c.mode)},
                 {"TOP_CHAMGO_GUBUN_S", "일반"},
                 {"JAEPUM_SAEBU_CHANGGO_INT_S", "본창고"}});
        // Stored out of order, with another date and category and old VAT columns.
        db.line(++lineKey, key, 7, 1, c.amount,
                {{"PANMAEDATE", QDate(2024, 4, 1)},
                 {"SB_VAT_GB_S", "옛값"},
                 {"SB_GONG_PAY", 1.0},
                 {"SB_VAT__PAY", 2.0},
                 {"SB_HAP__PAY", 3.0},
                 {"DATA_EDIT_GUBUN", "입력"}});
        // Kept by name because the first line's key is derived from it below. The two lines must
        // be numbered directly one after the other.
        const int second = ++lineKey;
        // Date and category already match the header here. The number 9 still has to become 2, so
        // this line counts as rewritten even in the modes that leave the VAT columns as they are.
        db.line(second, key, 9, 1, 0,
                {{"PANMAEDATE", QDate(2024, 5, 2)}, {"S_TOP_CHAMGO_GUBUN_S", "일반"}});
        const TotalsResult r = computeSaleTotals(db.conn(), key);
        EXPECT_EQ(r.lines, 2) << c.mode;
        // Both lines need writing whatever the mode, since their stored numbers 7 and 9 do not
        // match their places 1 and 2.
        EXPECT_EQ(r.linesRewritten, 2) << c.mode;
        const int first = second - 1;
        // For the last two cases the expected values equal the stored ones. The line itself is
        // still rewritten, so this checks that a rewrite for other reasons does not clear the VAT
        // columns.
        EXPECT_EQ(shown(db.ln(first, "SB_VAT_GB_S")), shown(c.gb)) << c.mode;
        EXPECT_EQ(shown(db.ln(first, "SB_GONG_PAY")), shown(c.gong)) << c.mode;
        EXPECT_EQ(shown(db.ln(first, "SB_VAT__PAY")), shown(c.vat)) << c.mode;
        EXPECT_EQ(shown(db.ln(first, "SB_HAP__PAY")), shown(c.hap)) << c.mode;
        // Renumbering closes the gaps and keeps the order: 7 becomes 1 and 9 becomes 2.
        EXPECT_EQ(db.ln(first, "PANMAE_NO").toInt(), 1);
        EXPECT_EQ(db.ln(second, "PANMAE_NO").toInt(), 2);
        EXPECT_EQ(shown(db.ln(first, "PANMAEDATE")), "2024-05-02");
        EXPECT_EQ(db.ln(first, "S_JUNPU_GUBUN_S").toString(), "판 매");
        EXPECT_EQ(db.ln(first, "S_TOP_CHAMGO_GUBUN_S").toString(), "일반");
        EXPECT_EQ(db.ln(first, "S_JAEPUM_SAEBU_CHANGGO_INT_S").toString(), "본창고");
        // The line was stored with the text for a new entry. A rewrite stamps it as changed,
        // together with the session's user.
        EXPECT_EQ(db.ln(first, "DATA_EDIT_GUBUN").toString(), "수정");
        EXPECT_EQ(db.ln(first, "LOGIN_NAME").toString(), "홍길동");
        // Nothing changed since: no line is written again.
        const QString stampTime = db.ln(first, "DATA_EDIT_TIME").toString();
        // Plants a time the totals did not write. Two runs close together could stamp the same
        // time, so comparing real stamps might miss a rewrite; with this value, any new stamp
        // stands out.
        db.conn().execute(
            QStringLiteral(
                "UPDATE PANMAE SET DATA_EDIT_TIME = '00:00:01' WHERE PANMAE_TOP_COUNT = ?"),
            {key});
        // The changed DATA_EDIT_TIME alone must not count as a difference, so zero rewritten lines
        // are expected.
        const TotalsResult again = computeSaleTotals(db.conn(), key);
        EXPECT_EQ(again.linesRewritten, 0) << c.mode;
        EXPECT_EQ(db.ln(first, "DATA_EDIT_TIME").toString(), "00:00:01")
            << c.mode << " " << stampTime.toStdString();
    }
}

// A quotation also rewrites a line whose kind text differs from the header's;
// a sale does not look at the kind text.
TEST(MoneyTotals, QuotationLinesTakeTheKindText) {
    test::TestDb t;
    test::MoneyRows db(t);
    db.customer(1, QStringLiteral("가나상회"));
    // Slip 1 is a quotation and slip 2 a sale; their lines get the keys 10 and 20. Apart from the
    // kind, both slips are set up alike, so a different outcome can only come from the totals
    // function.
    for (int key : {1, 2}) {
        db.slip(key, 1, key == 1 ? 9 : 5,
                key == 1 ? QStringLiteral("견적서") : QStringLiteral("판 매"), QDate(2024, 5, 2),
                {{"TOPGITAS3", "면세"}});
        // Number, date and VAT columns already hold what the totals would store for a tax-free
        // 100. Only the kind text is off, which makes it the sole possible reason for a rewrite.
        db.line(key * 10, key, 1, 1, 100,
                {{"PANMAEDATE", QDate(2024, 5, 2)},
                 {"S_JUNPU_GUBUN_S", "다른것"},
                 {"SB_VAT_GB_S", "면세"},
                 {"SB_GONG_PAY", 100.0},
                 {"SB_VAT__PAY", 0.0},
                 {"SB_HAP__PAY", 100.0}});
    }
    EXPECT_EQ(computeQuotationTotals(db.conn(), 1).linesRewritten, 1);
    EXPECT_EQ(db.ln(10, "S_JUNPU_GUBUN_S").toString(), "견적서");
    // With no other difference the sale leaves the line alone, and the wrong kind text stays in
    // the database.
    EXPECT_EQ(computeSaleTotals(db.conn(), 2).linesRewritten, 0);
    EXPECT_EQ(db.ln(20, "S_JUNPU_GUBUN_S").toString(), "다른것");
}

// The totals compute from the header as stored, never from a window's copy:
// a payment and a date another PC stored after the window read the slip are
// what the receivable and the lines take, and the header dataset, posted
// with the clerk's own edit, keeps them.
TEST(MoneyTotals, TheFiguresComeFromTheHeaderAsStored) {
    test::TestDb t;
    test::MoneyRows db(t);
    db.customer(1, QStringLiteral("가나상회"));
    // Payment, discount and earlier balance start at 0, so a result worked out from this first
    // state would differ clearly from one that uses the later values.
    db.slip(7, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 2),
            {{"TOPGITAS3", "세별도"},
             {"IBGUM_PAY1", 0.0},
             {"DCPAY", 0.0},
             {"TOPGITAN3", 0.0},
             {"GITANAME2", "옛 메모"}});
    db.line(70, 7, 1, 1, 10000, {{"PANMAEDATE", QDate(2024, 5, 2)}});
    // The customer dataset is opened and placed on the slip's owner before the slip dataset is
    // opened and searched.
    db::Dataset& go = *t.dm().dataset(QStringLiteral("Go_Query1"));
    go.open();
    ASSERT_TRUE(go.locate(QStringLiteral("GOGAEKCOUNT"), 1));
    db::Dataset& top = *t.dm().dataset(QStringLiteral("PanTop_Query1"));
    top.open();
    // Stops the test if the slip is not found, because the edit below works on the current record
    // and would otherwise touch the wrong one or none.
    ASSERT_TRUE(top.locate(QStringLiteral("PANMAE_TOP_COUNT"), 7));
    // From here the dataset holds a pending edit and a copy of the header from before the payment.
    // That copy still says nothing received and the second of May.
    top.edit();
    top.setValue(QStringLiteral("GITANAME2"), QStringLiteral("새 메모"));
    // Another PC collects on the slip and moves it a day on.
    db.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET IBGUM_PAY1 = 3000, DCPAY = 500, DCPAY_1 = 500, "
                       "TOPGITAN3 = 20000, PANMAEDATE = ? WHERE PANMAE_TOP_COUNT = 7"),
        {QDate(2024, 5, 3)});
    // Runs while the edit is still open. The stored header gives 11000 - 3000 - 500 = 7500 owed
    // and 20000 + 7500 = 27500 as the new balance; the dataset's old copy would give 11000 for
    // both.
    const TotalsResult r = computeSaleTotals(db.conn(), 7);
    EXPECT_EQ(r.total, 11000);
    EXPECT_EQ(db.top(7, "MISUPAY").toDouble(), 7500);
    EXPECT_EQ(db.top(7, "TOP_PANMAE_MISU_PAY").toDouble(), 7500);
    EXPECT_EQ(db.top(7, "T28N1").toDouble(), 27500);
    // The line was stored with the second of May, so it must have taken the date that was changed
    // behind the dataset's back.
    EXPECT_EQ(shown(db.ln(70, "PANMAEDATE")), "2024-05-03");
    // The dataset is in edit mode, so this call has to post the clerk's memo and bring in the new
    // totals. The checks after it cover both sides: the memo is saved, and the payment, receivable
    // and date stored meanwhile are not overwritten by the old copy.
    applyTotals(top, 7, r);
    EXPECT_FALSE(top.editing());
    EXPECT_EQ(top.number(QStringLiteral("PANMAEPAY")), 11000);
    EXPECT_EQ(db.top(7, "GITANAME2").toString(), "새 메모");
    EXPECT_EQ(db.top(7, "IBGUM_PAY1").toDouble(), 3000);
    EXPECT_EQ(db.top(7, "MISUPAY").toDouble(), 7500);
    EXPECT_EQ(shown(db.top(7, "PANMAEDATE")), "2024-05-03");
    // A browsing dataset is reread.
    db.line(71, 7, 2, 1, 1000);
    // The post above ended the edit, so this call takes the other path. The lines now sum to
    // 11000, VAT makes that 12100, and 12100 - 3000 - 500 leaves 8600.
    applyTotals(top, 7, computeSaleTotals(db.conn(), 7));
    EXPECT_EQ(top.number(QStringLiteral("PANMAEPAY")), 12100);
    EXPECT_EQ(top.number(QStringLiteral("MISUPAY")), 8600);
}

// An empty slip date becomes the working date, on the header and on the lines.
TEST(MoneyTotals, EmptyDateTakesTheWorkingDate) {
    test::TestDb t;
    test::MoneyRows db(t);
    db.customer(1, QStringLiteral("가나상회"));
    // The slip() helper wants a date, so the slip is stored with one and the column is emptied by
    // the UPDATE that follows.
    db.slip(3, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 2), {{"TOPGITAS3", "면세"}});
    db.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET PANMAEDATE = NULL WHERE PANMAE_TOP_COUNT = 3"));
    // A date unlike both the slip's first date and the working date, so the check at the end
    // cannot pass on a line that was left alone.
    db.line(30, 3, 1, 1, 100, {{"PANMAEDATE", QDate(2024, 1, 1)}});
    computeSaleTotals(db.conn(), 3);
    // The working date is the one the MoneyRows constructor puts into the session.
    EXPECT_EQ(shown(db.top(3, "PANMAEDATE")), "2024-05-10");
    EXPECT_EQ(shown(db.ln(30, "PANMAEDATE")), "2024-05-10");
}

// A first product name too long for the slip name is cut on a character
// boundary so that the count of further lines still fits.
TEST(MoneyTotals, LongNamesFitTheSlipName) {
    test::TestDb t;
    test::MoneyRows db(t);
    db.customer(1, QStringLiteral("가나상회"));
    db.slip(4, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 2), {{"TOPGITAS3", "면세"}});
    const QString longName = QString(75, QChar(0xAC00));  // 75 syllables, 150 bytes
    db.line(40, 4, 1, 1, 100, {{"S_JAEPUM_NAME", longName}});
    // Needs no name of its own; it is there to make the slip name end in a count of one further
    // line.
    db.line(41, 4, 2, 1, 100);
    computeSaleTotals(db.conn(), 4);
    const QString name = db.top(4, "PANMAENAME").toString();
    EXPECT_TRUE(name.endsWith(QStringLiteral(" 외 1건"))) << name.toStdString();
    // Hangul takes two bytes per syllable in this count. The ending needs 7 bytes, which leaves 93
    // of the 100 for the product name, so at most 46 whole syllables fit and the full name comes
    // to 99 bytes.
    EXPECT_LE(codec::byteLength(name), 100);
    // Guards against cutting far more than needed. Forty syllables is a lower bound below the 46
    // that fit, so the exact cut may move a little without breaking the test.
    EXPECT_TRUE(name.startsWith(QString(40, QChar(0xAC00))));
}

// A key without a header must raise MoneyError for sales and purchases alike, instead of returning
// zero totals that a caller could take for an empty slip.
TEST(MoneyTotals, MissingSlipIsAClearError) {
    test::TestDb t;
    test::MoneyRows db(t);
    EXPECT_THROW(computeSaleTotals(db.conn(), 999), MoneyError);
    EXPECT_THROW(computePurchaseTotals(db.conn(), 999), MoneyError);
}
