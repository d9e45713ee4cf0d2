// Quotation-family lines, titles and the close on a real database: the line
// save of the quotation family (columns, product match, registration, numbers,
// no stock or money), the title change over header and lines, the close, the
// one transaction of each, and a slip deleted on one PC while another adds.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "core/appenv.h"
#include "core/dm1.h"
#include "core/schema/freshdb.h"
#include "core/money/balance.h"
#include "core/programfolder.h"
#include "core/slips/slipdelete.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/test_stock_rows.h"
#include "purchases/quotationkinds.h"
#include "sales/linesave.h"
#include "sales/slipclose.h"
#include "support/childpc.h"
#include "support/fbserver.h"
#include "support/testdb.h"

using namespace vimbo;
using namespace vimbo::sales;
using namespace stocktest;

namespace {

// Database keys shared by the tests below. kHeader is also read in the child process of the two-PC
// test, so both processes must agree on it.
constexpr int kCustomer = 1;
constexpr int kHeader = 100;
constexpr int kSaleHeader = 200;

// Builds a typed line whose amount is quantity times price, so 6 at 1500 gives 9000. Unit,
// material number, remark and room name keep their defaults; a test sets them on the result.
LineInput row(const QString& name, double q, double p, const QString& spec = QString()) {
    LineInput in;
    in.name = name;
    in.spec = spec;
    in.quantity = q;
    in.price = p;
    in.amount = q * p;
    return in;
}

// Gives each test a database with one customer and one tax-free quotation that has no lines yet.
// The tests change it through save(), closing() or plain SQL and read the stored columns back, so
// what they check is the database and not a returned copy.
class QuotationLines : public ::testing::Test {
  protected:
    void SetUp() override {
        session().workingDate = QStringLiteral("2024-06-01");
        session().userName = QStringLiteral("관리자");
        // Starting values that some tests override. With P_JUNPU_JP_AUTO at 1 a name without a
        // product is stored with product -1 and nothing is registered; the registration test sets
        // 2. The product match test switches P_GUGAEK5 between 1 and 3.
        applySettings({{"P_GUGAEK5", "1"}, {"P_JUNPU_JP_AUTO", "1"}, {"P_PAN_HAP", "1"}});
        // The same two texts go into BIGO_1 and BIGO_2 of the header below. The title change
        // treats a remark equal to these settings as a default, so the two places must stay alike.
        settings::setSysUser(QStringLiteral("SYS_GITA_1"), QStringLiteral("입금계좌 국민"));
        settings::setSysUser(QStringLiteral("SYS_GITA_2"), QStringLiteral("유효기간 30일"));
        insertRow(c(), "GOGAEK",
                  {{"GOGAEKCOUNT", kCustomer}, {"GOGAEKNAME", QStringLiteral("가나상사")}});
        // The kind 9 and its text are the title that a save with item -1 falls back to. PANMAENAME
        // starts as a placeholder; the first saved line replaces it with its own name.
        insertRow(c(), "PANMAETOP",
                  {{"PANMAE_TOP_COUNT", kHeader},
                   {"GOGAEKCOUNT", kCustomer},
                   {"JUNPU_GUBUN", 9},
                   {"JUNPU_GUBUN_S", QStringLiteral("견적서")},
                   {"PANMAENAME", QStringLiteral("전표작성중..")},
                   {"PANMAEDATE", day(2024, 6, 1)},
                   {"TOPGITAS3", QStringLiteral("면세")},
                   {"BIGO_1", QStringLiteral("입금계좌 국민")},
                   {"BIGO_2", QStringLiteral("유효기간 30일")}});
    }
    db::Connection& c() { return db.conn(); }
    // The quotation's close as its editor runs it, with no edits of its own.
    SlipClose closing() {
        // Header and customer must be the ones SetUp inserted. A slip with lines survives this
        // close, and one without lines is deleted by it.
        SlipClose close;
        close.family = SlipFamily::Quotation;
        close.headerKey = kHeader;
        close.customerKey = kCustomer;
        return close;
    }

    // The meaning of lineKey depends on the action: the line to change for Modify, the line to
    // remove for Delete, the line to go in front of for Insert. Append leaves it 0. The item picks
    // the title by its place in the list, 0 being the quotation and -1 no choice.
    LineSaveResult save(LineAction action, const LineInput& in, int lineKey = 0, int item = 0,
                        int headerKey = kHeader) {
        LineSave s;
        s.family = SlipFamily::Quotation;
        s.action = action;
        s.headerKey = headerKey;
        s.lineKey = lineKey;
        s.titleItem = item;
        s.line = in;
        return saveSaleLine(c(), s);
    }
    QVariant line(int key, const char* column) {
        return value(c(), "PANMAE", "PANMAE_COUNT", key, QString::fromLatin1(column));
    }
    // Reads kHeader only; the sale header that one test adds is never seen through it.
    QVariant header(const char* column) {
        return value(c(), "PANMAETOP", "PANMAE_TOP_COUNT", kHeader, QString::fromLatin1(column));
    }
    // Names of the slip's lines in the order of their numbers, with the numbers.
    QStringList numbered() {
        QStringList out;
        // Sorting by key after the number gives lines with the same number a fixed order, so a
        // numbering mistake shows up as a stable difference in the list.
        for (const db::Row& r :
             c().select(QStringLiteral("SELECT PANMAE_NO, S_JAEPUM_NAME FROM PANMAE WHERE "
                                       "PANMAE_TOP_COUNT = ? ORDER BY PANMAE_NO, PANMAE_COUNT"),
                        {kHeader})
                 .rows)
            out << r[0].toString() + r[1].toString();
        return out;
    }
    // Returns the first column of the first row as an int, so it serves for MIN(...) as well as
    // for COUNT(*).
    int count(const QString& sql, const db::Params& p = {}) { return c().scalar(sql, p).toInt(); }
    test::TestDb db;
};

}  // namespace

// Needs no database: checkQuotationLine works on the typed line and the title text alone, and
// hands back the line as it is to be stored together with a refusal, if there is one.
TEST(QuotationCheck, NamesPricesAndTheOfficialLetter) {
    struct Case {
        const char* what;
        LineInput in;
        QString kindText;
        bool refused;
        double price, amount;
    };
    // 3 times 1500 would be 4500. The differing 4000 shows that the check keeps the typed amount
    // and does not multiply again.
    LineInput typed = row(QStringLiteral("사과"), 3, 1500);
    typed.amount = 4000;  // typed where the amount may be typed
    LineInput stockKeeping = typed;
    // With the price field disabled both price and amount must come out as 0, although 1500 and
    // 4000 are still in the input.
    stockKeeping.priceEnabled = false;
    // A name of one blank counts as empty. The title decides whether that matters: quotation and
    // purchase order refuse a nameless line, the official letter accepts it. A refused line keeps
    // its figures, here 10 and 10.
    const Case cases[] = {
        {"amount as the row shows it", typed, QStringLiteral("견적서"), false, 1500, 4000},
        {"disabled price", stockKeeping, QStringLiteral("견적서"), false, 0, 0},
        {"nameless quotation", row(QStringLiteral(" "), 1, 10), QStringLiteral("견적서"), true, 10,
         10},
        {"nameless purchase order", row(QString(), 1, 10), QStringLiteral("발주서"), true, 10, 10},
        {"nameless letter line", row(QString(), 0, 0), QStringLiteral("공문서"), false, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const LineCheck chk = checkQuotationLine(k.in, k.kindText);
        // Comparing the two booleans checks both directions: the refusal must appear where it is
        // expected and must be absent elsewhere.
        EXPECT_EQ(chk.refusal == LineCheck::Refusal::EmptyName, k.refused);
        if (k.refused) {
            EXPECT_EQ(chk.message, QStringLiteral("품명을 입력하세요."));
            EXPECT_EQ(chk.title, QStringLiteral("자료입력"));
        }
        EXPECT_EQ(chk.line.price, k.price);
        EXPECT_EQ(chk.line.amount, k.amount);
        EXPECT_EQ(chk.line.spec, k.in.spec);  // no "." for an empty size
    }
}

TEST_F(QuotationLines, ALineMovesNoStockAndNoMoney) {
    // The values are chosen so that their copies on the line can be told from typed ones: sale
    // price 2000 against the typed 1500, and a box of 3 so that 6 pieces make 2 boxes.
    insertProduct(c(), 1,
                  {{"JAEPUMNAME", QStringLiteral("사과")},
                   {"GUGAEK", QStringLiteral("대")},
                   {"HEUNJAEGO", 10.0},
                   {"CHANGGO_01", 10.0},
                   {"MAECHULDANGA", 2000.0},
                   {"SOBIJAGA", 2500.0},
                   {"BOXDANWI", 3.0},
                   {"JAEGUBUNK1_S", QStringLiteral("과일")}});
    // A sale of the customer gives it a receivable the quotation must not change.
    insertRow(c(), "PANMAETOP",
              {{"PANMAE_TOP_COUNT", kSaleHeader},
               {"GOGAEKCOUNT", kCustomer},
               {"JUNPU_GUBUN", 5},
               {"JUNPU_GUBUN_S", QStringLiteral("판 매")},
               {"PANMAENAME", QStringLiteral("판매")},
               {"PANMAEDATE", day(2024, 5, 1)},
               {"TOPGITAS3", QStringLiteral("면세")},
               {"PANMAEPAY", 7000.0},
               {"MISUPAY", 7000.0},
               {"TOP_PANMAE_PAY", 7000.0},
               {"TOP_PANMAE_MISU_PAY", 7000.0}});
    // The sale above was inserted directly, so the customer's balance must be worked out once
    // before it can serve as the reference.
    money::recomputeCustomerBalance(c(), kCustomer);
    const double receivable =
        value(c(), "GOGAEK", "GOGAEKCOUNT", kCustomer, QStringLiteral("TOTALMISUPAY")).toDouble();
    // With a reference of 0 the comparison at the end would also hold for a customer who never had
    // a balance, and would prove nothing.
    ASSERT_NE(receivable, 0);

    // Name and size both agree with product 1, so the save links the line to it and fills the
    // product columns from it.
    LineInput in = row(QStringLiteral("사과"), 6, 1500, QStringLiteral("대"));
    in.materialNo = QStringLiteral("M-1");
    in.remark = QStringLiteral("비고");
    const LineSaveResult r = save(LineAction::Append, in);
    ASSERT_EQ(r.status, LineSaveResult::Status::Saved);
    EXPECT_EQ(r.productKey, 1);
    EXPECT_EQ(line(r.lineKey, "SURANG").toDouble(), 6);
    // 6 times 1500.
    EXPECT_EQ(line(r.lineKey, "PANMAEPAY").toDouble(), 9000);
    EXPECT_EQ(line(r.lineKey, "SAE_GUBUN").toInt(), 9);
    EXPECT_EQ(line(r.lineKey, "SAEBU_GIBUN_NAME").toString(), QStringLiteral("견적"));
    // A quotation line names no storage place; the column stays NULL and not 0.
    EXPECT_TRUE(line(r.lineKey, "JAE_JANGSO_NO").isNull());
    // 6 pieces divided by the product's BOXDANWI of 3.
    EXPECT_EQ(line(r.lineKey, "BOX_JAEGO").toDouble(), 2);
    EXPECT_EQ(line(r.lineKey, "H_CODE").toString(), QStringLiteral("과일"));
    // The product's own prices are kept beside the typed one: 2000 and 2500 come from product 1,
    // not from the 1500 of the line.
    EXPECT_EQ(line(r.lineKey, "SB_JP_DANGA_MC").toDouble(), 2000);
    EXPECT_EQ(line(r.lineKey, "SB_JP_DANGA_SM").toDouble(), 2500);
    EXPECT_EQ(line(r.lineKey, "SB_JP_DANGA_DC").toDouble(), 500);
    // The typed material number is stored in S_COLOR, the line column that has no name in common
    // with it.
    EXPECT_EQ(line(r.lineKey, "S_COLOR").toString(), QStringLiteral("M-1"));
    EXPECT_EQ(line(r.lineKey, "SAE_GO_COUNT").toInt(), kCustomer);
    EXPECT_EQ(header("PANMAENAME").toString(), QStringLiteral("사과"));
    // The save also brings the header up to date. The slip is tax-free, so its total equals the
    // one line's 9000.
    EXPECT_EQ(header("PANMAEPAY").toDouble(), 9000);

    // Append, Modify and Delete are all run before the close, so that none of the three can move
    // stock or money unnoticed. What remains is one line of 2 times 1000, hence the header total
    // of 2000.
    const int second = save(LineAction::Append, row(QStringLiteral("배"), 1, 500)).lineKey;
    save(LineAction::Modify, row(QStringLiteral("사과"), 2, 1000, QStringLiteral("대")), r.lineKey);
    save(LineAction::Delete, {}, second);
    const SlipCloseResult closed = closeSaleSlip(c(), closing());
    // One line is left, so the close keeps the slip; its product is the one reported as first.
    EXPECT_FALSE(closed.deleted);
    EXPECT_EQ(closed.firstProduct, 1);
    EXPECT_EQ(header("PANMAEPAY").toDouble(), 2000);
    EXPECT_EQ(productNumber(c(), 1, QStringLiteral("HEUNJAEGO")), 10);
    EXPECT_EQ(productNumber(c(), 1, QStringLiteral("CHANGGO_01")), 10);
    // The sale was put in as a bare header without going through a save, so it adds no row here
    // either and the table must be empty.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SB_SUN_INOUT")), 0);
    EXPECT_EQ(
        value(c(), "GOGAEK", "GOGAEKCOUNT", kCustomer, QStringLiteral("TOTALMISUPAY")).toDouble(),
        receivable);
    EXPECT_EQ(line(r.lineKey, "J_MAEIB_DANGA_SUN").toDouble(), 0);
}

// Maps each title item to the kind number and the short text stored on the line. Items 0 to 6 give
// 9 to 15, item 7 jumps to 20000, and -1 takes the kind of the header.
TEST_F(QuotationLines, TitlesOfTheLines) {
    struct Case {
        int item;
        int kind;
        const char* text;
    } const cases[] = {{0, 9, "견적"},   {1, 10, "발주"}, {2, 11, "청구"}, {3, 12, "납품"},
                       {4, 13, "지시"},  {5, 14, "의뢰"}, {6, 15, "내역"}, {7, 20000, "공문"},
                       {-1, 9, "견적"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.item);
        // The cases add their lines to one slip. The last case still gets kind 9 through -1 after
        // seven other titles were used, which shows that saving a line does not retitle the
        // header.
        const int key = save(LineAction::Append, row(QStringLiteral("품목"), 1, 1), 0, k.item).lineKey;
        EXPECT_EQ(line(key, "SAE_GUBUN").toInt(), k.kind);
        EXPECT_EQ(line(key, "SAEBU_GIBUN_NAME").toString(), QString::fromUtf8(k.text));
    }
    // A letter opened under the standard list has no title chosen: its own kind.
    c().execute(QStringLiteral("UPDATE PANMAETOP SET JUNPU_GUBUN = 20000, JUNPU_GUBUN_S = '공문서'"));
    // An empty name passes here because the title is now the official letter; a quotation would
    // refuse it.
    const int key = save(LineAction::Append, row(QString(), 0, 0), 0, -1).lineKey;
    EXPECT_EQ(line(key, "SAE_GUBUN").toInt(), 20000);
    EXPECT_EQ(line(key, "SAEBU_GIBUN_NAME").toString(), QStringLiteral("공문"));
    // A changed line takes the title stored on the header, not the one a
    // window chose before another PC retitled the slip.
    const int first = count(QStringLiteral("SELECT MIN(PANMAE_COUNT) FROM PANMAE"));
    // Item 0 stands for kind 9, but the header now holds 20000, and the changed line must follow
    // the header.
    save(LineAction::Modify, row(QStringLiteral("품목"), 2, 1), first, 0);
    EXPECT_EQ(line(first, "SAE_GUBUN").toInt(), 20000);
    EXPECT_EQ(line(first, "SAEBU_GIBUN_NAME").toString(), QStringLiteral("공문"));
}

TEST_F(QuotationLines, ProductMatchAndRegistration) {
    const QString longName = QString(25, QChar(0xAC00));  // 25 syllables
    // Products 1 to 3 share a name and differ in size (W, X, Y). Products 2 and 3 also share the
    // unit EA, and only product 2 has a colour, so each rule of the match leads to a different
    // key.
    insertProduct(c(), 1, {{"JAEPUMNAME", QStringLiteral("A")}, {"GUGAEK", QStringLiteral("W")},
                           {"DANWI", QStringLiteral("BOX")}});
    insertProduct(c(), 2, {{"JAEPUMNAME", QStringLiteral("A")}, {"GUGAEK", QStringLiteral("X")},
                           {"DANWI", QStringLiteral("EA")}, {"COLOR", QStringLiteral("C1")}});
    insertProduct(c(), 3, {{"JAEPUMNAME", QStringLiteral("A")}, {"GUGAEK", QStringLiteral("Y")},
                           {"DANWI", QStringLiteral("EA")}});
    insertProduct(c(), 4, {{"JAEPUMNAME", QStringLiteral("정지품")},
                           {"JAE_STOP", QStringLiteral("중지")}});
    insertProduct(c(), 5, {{"JAEPUMNAME", longName}, {"GUGAEK", QStringLiteral("규")}});
    // 똠 is not among the 2,350 syllables of KS X 1001, so this name is found only if text passes
    // through the match without being narrowed to that set. The size is stored as x and typed as
    // X.
    insertProduct(c(), 6, {{"JAEPUMNAME", QStringLiteral("똠양꿍")}, {"GUGAEK", QStringLiteral("x")}});
    // Under "3", name A with unit EA and no size fits products 2 and 3, and size X sorts before Y,
    // so 2 wins. Once size X is typed too, the colour counts: left empty it does not fit C1 and
    // the result is -1, while c1 fits regardless of case.
    struct Case {
        const char* what;
        QString gugaek, name, spec, unit, material;
        int product;
    } const cases[] = {
        {"name only, first by size", "1", "a", "", "", "", 1},
        {"name and size", "1", "A", "y", "", "", 3},
        {"\"3\": name and unit", "3", "A", "", "EA", "", 2},
        {"\"3\": size and unit, no colour", "3", "A", "X", "EA", "", -1},
        {"\"3\": size, unit, colour", "3", "A", "X", "EA", "c1", 2},
        {"\"3\": name, unit and colour without size", "3", "A", "", "EA", "C1", 2},
        {"\"3\": colour only", "3", "A", "", "", "C1", 2},
        {"stopped", "1", "정지품", "", "", "", -1},
        {"25 syllables", "1", longName, "규", "", "", 5},
        {"extended syllable", "1", "똠양꿍", "X", "", "", 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The save reads the setting when it runs, so it has to be in place before each call.
        settings::setLanCon1(QStringLiteral("P_GUGAEK5"), k.gugaek);
        LineInput in = row(k.name, 1, 100, k.spec);
        in.unit = k.unit;
        in.materialNo = k.material;
        const LineSaveResult r = save(LineAction::Append, in);
        // The key returned to the caller and the key stored on the line must agree, also when
        // nothing matched and both are -1.
        EXPECT_EQ(r.productKey, k.product);
        EXPECT_EQ(line(r.lineKey, "JAEPUMCOUNT").toInt(), k.product);
    }
}

TEST_F(QuotationLines, RegisteredProductsTakeThePriceAndNoStock) {
    // From here on a name and size without a product creates one during the save.
    settings::setLanCon1(QStringLiteral("P_JUNPU_JP_AUTO"), QStringLiteral("2"));
    // Keys above the counter's: registration draws from it.
    insertProduct(c(), 9001, {{"JAEPUMNAME", QStringLiteral("볼트")},
                           {"GUGAEK", QStringLiteral("M8")},
                           {"JAEGUBUNK1_S", QStringLiteral("철물")},
                           {"JAEGUBUNK2_S", QStringLiteral("대한철강")}});
    // A stopped product is passed over by the match, so the save at the end of this test finds
    // nothing for this name.
    insertProduct(c(), 9002, {{"JAEPUMNAME", QStringLiteral("정지")},
                           {"JAE_STOP", QStringLiteral("중지")}});
    // Runs once as a quotation and once as a purchase order. The sizes become M10 and M11, neither
    // of which exists, so both rounds register a product; the typed 350 becomes its sale price
    // under both titles.
    for (int item : {0, 1}) {
        SCOPED_TRACE(item);
        const LineSaveResult r =
            save(LineAction::Append,
                 row(QStringLiteral("볼트"), 4, 350, QStringLiteral("M1%1").arg(item)), 0, item);
        // The checks below read the new product by its key, so the test stops here if none was
        // registered.
        ASSERT_TRUE(r.registered);
        EXPECT_EQ(line(r.lineKey, "JAEPUMCOUNT").toInt(), r.productKey);
        EXPECT_EQ(line(r.lineKey, "S_JAEPUMCODE").toString(), QString());
        EXPECT_EQ(productNumber(c(), r.productKey, QStringLiteral("MAECHULDANGA")), 350);
        // The line has quantity 4, yet the new product starts with no stock.
        EXPECT_EQ(productNumber(c(), r.productKey, QStringLiteral("HEUNJAEGO")), 0);
        // The groups come from product 9001, which has the same name in another size; the line
        // itself carries no group.
        EXPECT_EQ(value(c(), "JAEPUM", "JAEPUMCOUNT", r.productKey, QStringLiteral("JAEGUBUNK1_S")),
                  QStringLiteral("철물"));
        EXPECT_EQ(value(c(), "JAEPUM", "JAEPUMCOUNT", r.productKey, QStringLiteral("JAEGUBUNK2_S")),
                  QStringLiteral("대한철강"));
    }
    // A stopped product's name is registered once more.
    EXPECT_TRUE(save(LineAction::Append, row(QStringLiteral("정지"), 1, 1)).registered);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JAEPUM WHERE JAEPUMNAME = '정지'")), 2);
}

TEST_F(QuotationLines, ModifyKeepsNumberAndUnmatchedProductColumns) {
    insertProduct(c(), 1, {{"JAEPUMNAME", QStringLiteral("사과")}, {"MAECHULDANGA", 900.0},
                           {"JAEGUBUNK1_S", QStringLiteral("과일")}});
    // Takes number 1, so the line under test has number 2 and a modify that reset the number would
    // be noticed.
    save(LineAction::Append, row(QStringLiteral("배"), 1, 1));
    const int key = save(LineAction::Append, row(QStringLiteral("사과"), 1, 800)).lineKey;
    LineInput free = row(QStringLiteral("자유문구"), 2, 300);
    free.roomName = QStringLiteral("커튼");
    // No product is called 자유문구, so the match fails for a line that was linked to product 1
    // before.
    save(LineAction::Modify, free, key);
    EXPECT_EQ(line(key, "PANMAE_NO").toInt(), 2);
    // The link is dropped, but the columns copied from the earlier product (group and sale price
    // 900) stay as they were. The typed figures are replaced: 2 times 300 gives 600.
    EXPECT_EQ(line(key, "JAEPUMCOUNT").toInt(), -1);
    EXPECT_EQ(line(key, "H_CODE").toString(), QStringLiteral("과일"));
    EXPECT_EQ(line(key, "SB_JP_DANGA_MC").toDouble(), 900);
    // The room name has its place in S_BOX_DANWI.
    EXPECT_EQ(line(key, "S_BOX_DANWI").toString(), QStringLiteral("커튼"));
    EXPECT_EQ(line(key, "PANMAEPAY").toDouble(), 600);
}

TEST_F(QuotationLines, NumbersAfterInsertAndDelete) {
    QList<int> keys;
    for (const char* n : {"하나", "둘", "셋"})
        keys << save(LineAction::Append, row(QString::fromUtf8(n), 1, 1)).lineKey;
    // The new line takes number 2 from the line it is put in front of; that line and the one after
    // it move to 3 and 4.
    save(LineAction::Insert, row(QStringLiteral("새것"), 1, 1), keys[1]);
    EXPECT_EQ(numbered(), (QStringList{"1하나", "2새것", "3둘", "4셋"}));
    // Keys do not change when numbers do, so keys[1] still means 둘, now numbered 3. Deleting it
    // closes the gap and the last line moves from 4 to 3.
    save(LineAction::Delete, {}, keys[1]);
    EXPECT_EQ(numbered(), (QStringList{"1하나", "2새것", "3셋"}));
    // The header is named after the first line plus the count of the others: three lines give 2.
    EXPECT_EQ(header("PANMAENAME").toString(), QStringLiteral("하나 외 2건"));
}

TEST_F(QuotationLines, GoneSlipOrLineWritesNothing) {
    const int key = save(LineAction::Append, row(QStringLiteral("사과"), 1, 1)).lineKey;
    // A key no line has, as when another PC deleted the line. The save must report it and neither
    // change another line nor add a new one.
    EXPECT_EQ(save(LineAction::Modify, row(QStringLiteral("배"), 1, 1), key + 1000).status,
              LineSaveResult::Status::LineGone);
    EXPECT_EQ(line(key, "S_JAEPUM_NAME").toString(), QStringLiteral("사과"));
    c().execute(QStringLiteral("DELETE FROM PANMAE"));
    c().execute(QStringLiteral("DELETE FROM PANMAETOP"));
    EXPECT_EQ(save(LineAction::Append, row(QStringLiteral("배"), 1, 1)).status,
              LineSaveResult::Status::SlipGone);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAE")), 0);
    // The title change reports a missing slip in the same way, through its result and not by
    // throwing.
    EXPECT_TRUE(purchases::changeQuotationKind(c(), kHeader, 1).slipGone);
}

TEST_F(QuotationLines, TitleChangeRewritesHeaderLinesAndRemarks) {
    for (const char* n : {"가", "나", "다"})
        save(LineAction::Append, row(QString::fromUtf8(n), 1, 1000));
    // A refill happens only when both remarks are empty: the text in the second remark alone keeps
    // the first one empty for item 2. The letter, item 7, gets no refill. For the purchase order
    // both remarks must hold the defaults to be cleared; with the second one empty the first still
    // ends as the default.
    struct Case {
        int item;
        const char* bigo1Before;
        const char* bigo2Before;
        int kind;
        const char* kindText;
        const char* lineText;
        const char* bigo1;
        const char* bigo2;
    } const cases[] = {
        // Company defaults are cleared by the purchase order only.
        {1, "입금계좌 국민", "유효기간 30일", 10, "발주서", "발주", "", ""},
        // Both empty: only the first line is filled again.
        {0, "", "", 9, "견적서", "견적", "입금계좌 국민", ""},
        {1, "입금계좌 국민", "", 10, "발주서", "발주", "입금계좌 국민", ""},
        {3, "", "", 12, "납품서", "납품", "입금계좌 국민", ""},
        {2, "", "다른 문구", 11, "청구서", "청구", "", "다른 문구"},
        {4, "", "", 13, "지시서", "지시", "입금계좌 국민", ""},
        {5, "x", "", 14, "의뢰서", "의뢰", "x", ""},
        {6, "", "", 15, "내역서", "내역", "입금계좌 국민", ""},
        {7, "", "", 20000, "공문서", "공문", "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.item);
        // Sets only the remarks. The title stays from the case before, so each round changes from
        // one title to another on the same slip and lines.
        c().execute(QStringLiteral("UPDATE PANMAETOP SET BIGO_1 = ?, BIGO_2 = ?"),
                    {QString::fromUtf8(k.bigo1Before), QString::fromUtf8(k.bigo2Before)});
        const purchases::KindChangeResult r = purchases::changeQuotationKind(c(), kHeader, k.item);
        EXPECT_FALSE(r.slipGone);
        EXPECT_EQ(header("JUNPU_GUBUN").toInt(), k.kind);
        EXPECT_EQ(header("JUNPU_GUBUN_S").toString(), QString::fromUtf8(k.kindText));
        EXPECT_EQ(header("BIGO_1").toString(), QString::fromUtf8(k.bigo1));
        EXPECT_EQ(header("BIGO_2").toString(), QString::fromUtf8(k.bigo2));
        EXPECT_EQ(header("PANMAENAME").toString(), QStringLiteral("가 외 2건"));
        // The line carries the title twice, short in SAEBU_GIBUN_NAME (발주) and as on the header in
        // S_JUNPU_GUBUN_S (발주서). All three lines must have the kind and both texts, so a line left
        // behind lowers the count.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE SAE_GUBUN = ? AND "
                                       "SAEBU_GIBUN_NAME = ? AND S_JUNPU_GUBUN_S = ?"),
                        {k.kind, QString::fromUtf8(k.lineText), QString::fromUtf8(k.kindText)}),
                  3);
    }
    // No title: only the totals.
    c().execute(QStringLiteral("UPDATE PANMAETOP SET TOPGITAS3 = '세별도'"));
    purchases::changeQuotationKind(c(), kHeader, -1);
    // Still the letter from the last case: item -1 leaves the title alone while the total is
    // worked out anew.
    EXPECT_EQ(header("JUNPU_GUBUN").toInt(), 20000);
    EXPECT_EQ(header("PANMAEPAY").toDouble(), 3300);
}

TEST_F(QuotationLines, CloseDeletesAnEmptySlip) {
    // SetUp inserts only the header, so the close finds no lines and removes it.
    const SlipCloseResult r = closeSaleSlip(c(), closing());
    EXPECT_TRUE(r.deleted);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP")), 0);
}

TEST_F(QuotationLines, AFailingHeaderUpdateLeavesEverythingAsItWas) {
    // Saved before the trigger exists, since a line save also updates the header and would fail
    // afterwards.
    const int first = save(LineAction::Append, row(QStringLiteral("가"), 1, 1000)).lineKey;
    // The trigger names this exception, so it must be created first.
    c().executeDdl(QStringLiteral("CREATE EXCEPTION E_TEST_HEADER 'header refused'"));
    c().executeDdl(
        QStringLiteral("CREATE TRIGGER T_TEST_HEADER FOR PANMAETOP BEFORE UPDATE AS "
                       "BEGIN EXCEPTION E_TEST_HEADER; END"));
    // Drops statements prepared before the trigger existed, so that the next header update is
    // prepared with the trigger in place.
    c().clearStatementCache();
    // Header and lines change in one transaction: when the header update is refused, the line must
    // still have its old kind and text.
    EXPECT_ANY_THROW(purchases::changeQuotationKind(c(), kHeader, 1));
    EXPECT_EQ(line(first, "SAE_GUBUN").toInt(), 9);
    EXPECT_EQ(line(first, "SAEBU_GIBUN_NAME").toString(), QStringLiteral("견적"));
    // The same for a new line: its row may not stay behind when the totals cannot be written to
    // the header.
    EXPECT_ANY_THROW(save(LineAction::Append, row(QStringLiteral("나"), 1, 1000)));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PANMAE")), 1);
}

// ---- two PCs through a server ------------------------------------------------------

namespace {

// The adds must go on past the moment the other PC deletes the slip, because the test wants
// refused adds as well. Fifty rounds with a pause of 10 ms last at least half a second.
constexpr int kAdds = 50;

}  // namespace

// The other PC: deletes the slip once a few lines are there.
TEST(QuotationChild, DeletesTheSlip) {
    // Connects to the parent's database when the parent started this process; in an ordinary run
    // of the tests nothing is set up and the test skips itself.
    test::ChildPc child("VIMBO_QUOTATION_CHILD");
    if (!child.started()) GTEST_SKIP() << "started only by QuotationOnTwoPcs";
    db::Connection& c = child.conn();
    // The session belongs to the process, so the values set by the parent do not reach this one.
    session().userName = QStringLiteral("PC2");
    session().workingDate = QStringLiteral("2024-06-01");
    QElapsedTimer wait;
    wait.start();
    // Polls every 5 ms until ten lines are stored, so the delete falls into the middle of the
    // parent's adds. The limit of 60 seconds keeps the child from waiting forever if the parent
    // stops adding.
    while (wait.elapsed() < 60000 &&
           c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
                    {kHeader})
                   .toInt() < 10)
        QThread::msleep(5);
    // A failure here makes the child process fail, which the parent sees when it collects its
    // children.
    ASSERT_TRUE(slips::deleteSlip(c, kHeader).deleted);
}

TEST(QuotationOnTwoPcs, NoLineOutlivesItsSlip) {
    // Two processes work on one database at the same time, so both connect through a server of the
    // test's own.
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString database = server.address("QUOTE.FDB");
    prepareFirebirdEnvironment();
    QTemporaryDir home;
    ProgramFolder::setPath(home.path());
    TDM1 dm;
    // DM1 is a global pointer to the data module; it is set before the calls that follow and must
    // be cleared again before dm goes out of scope.
    DM1 = &dm;
    db::Connection& c = *dm.pFIBDatabase1;
    c.create(test::serverOptions(database, server.password()), 8192);
    ensureSchema(c);
    session().workingDate = QStringLiteral("2024-06-01");
    session().userName = QStringLiteral("PC1");
    insertRow(c, "GOGAEK", {{"GOGAEKCOUNT", kCustomer}, {"GOGAEKNAME", QStringLiteral("가나상사")}});
    insertRow(c, "PANMAETOP",
              {{"PANMAE_TOP_COUNT", kHeader},
               {"GOGAEKCOUNT", kCustomer},
               {"JUNPU_GUBUN", 9},
               {"JUNPU_GUBUN_S", QStringLiteral("견적서")},
               {"PANMAENAME", QStringLiteral("전표작성중..")},
               {"PANMAEDATE", day(2024, 6, 1)},
               {"TOPGITAS3", QStringLiteral("면세")}});

    // Started only now, because the child queries PANMAE at once and needs the schema, the
    // customer and the slip to be there.
    auto other = test::startChildPc(QStringLiteral("QuotationChild.DeletesTheSlip"),
                                    "VIMBO_QUOTATION_CHILD", database, server.password());
    ASSERT_TRUE(other);
    int saved = 0, gone = 0;
    for (int n = 0; n < kAdds; ++n) {
        // The action is left at its default, which appends: the totals below must grow by one line
        // with each save.
        LineSave s;
        s.family = SlipFamily::Quotation;
        s.headerKey = kHeader;
        s.line = row(QStringLiteral("품목"), 1, 100);
        const LineSaveResult r = saveSaleLine(c, s);
        if (r.status == LineSaveResult::Status::Saved) {
            // Stored with its totals, and never after the slip was gone.
            ASSERT_EQ(gone, 0);
            ++saved;
            // The totals come from the save itself and already include its line. A line of 100 on
            // a tax-free slip makes the total 100 times the number saved.
            EXPECT_EQ(r.totals.lines, saved);
            EXPECT_EQ(r.totals.total, 100.0 * saved);
        } else {
            // After the delete the only accepted outcome is SlipGone; another status or an
            // exception fails the test.
            ASSERT_EQ(r.status, LineSaveResult::Status::SlipGone);
            ++gone;
        }
        // Leaves the other PC time to get its delete in between two adds.
        QThread::msleep(10);
    }
    // The helper takes a list of processes, so ownership of the single child moves into it.
    std::vector<std::unique_ptr<QProcess>> pcs;
    pcs.push_back(std::move(other));
    test::expectChildPcsSucceed(pcs);
    // The child waits for ten lines before it deletes. At least one refused add proves that the
    // delete came while lines were still being added.
    EXPECT_GE(saved, 10);
    EXPECT_GT(gone, 0);
    // Counts lines whose header no longer exists. One would remain if an add slipped in between
    // the removal of the lines and that of the header.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE P WHERE NOT EXISTS (SELECT 1 "
                                      "FROM PANMAETOP T WHERE T.PANMAE_TOP_COUNT = "
                                      "P.PANMAE_TOP_COUNT)"))
                  .toInt(),
              0);
    DM1 = nullptr;
}
