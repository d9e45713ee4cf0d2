// The sales line save on a real database: the input checks, the columns of a
// line, product matching, stock, first-in-first-out cost, registration from a
// line, renumbering, the one transaction (a failing header update leaves
// nothing), and two PCs saving lines on one product through a server.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>

#include "core/appenv.h"
#include "core/changes.h"
#include "core/dm1.h"
#include "core/programfolder.h"
#include "core/schema/freshdb.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/test_stock_rows.h"
#include "sales/linesave.h"
#include "support/childpc.h"
#include "support/fbserver.h"
#include "support/testdb.h"

using namespace vimbo;
using namespace vimbo::sales;
using namespace stocktest;

namespace {

// Fixed keys let the tests name the customer and the slip directly. The two-PC test counts up from
// kHeader, so its slips are 100, 101 and 102.
constexpr int kCustomer = 1;
constexpr int kHeader = 100;

// Inserts a bare slip header for the lines to hang on. Its warehouse decides which stock column a
// line moves: with 2, the lines carry JAE_JANGSO_NO 2 and the stock checks look at CHANGGO_02.
void addSlip(db::Connection& c, int key, int warehouse) {
    insertRow(c, "PANMAETOP",
              {{"PANMAE_TOP_COUNT", key},
               {"GOGAEKCOUNT", kCustomer},
               {"JUNPU_GUBUN", 5},
               {"JUNPU_GUBUN_S", QStringLiteral("판 매")},
               {"PANMAENAME", QStringLiteral("전표작성중..")},
               {"PANMAEDATE", day(2024, 6, 1)},
               {"JAEPUM_SAEBU_CHANGGO_INT", warehouse},
               {"TOPGITAS3", QStringLiteral("면세")}});
}

// One customer and one slip on warehouse 2 are enough for the fixture's tests. The two-PC test
// inserts its own rows, because it needs three slips.
void prepareDatabase(db::Connection& c) {
    insertRow(c, "GOGAEK",
              {{"GOGAEKCOUNT", kCustomer}, {"GOGAEKNAME", QStringLiteral("가나상사")}});
    addSlip(c, kHeader, 2);
}

// Fills a sale row as typed, before any check: a negative quantity stays negative here and is
// turned into a return later by checkLineInput. Amount, unit and material keep their defaults, so
// tests that need them set them on the returned copy.
LineInput row(const QString& name, double q, double p, const QString& spec = QString()) {
    LineInput in;
    in.name = name;
    in.spec = spec;
    in.quantity = q;
    in.price = p;
    in.kind = kSaleKind;
    return in;
}

// Goes the way of a real press: the input check first, then the save with the line the check
// returned. So a quantity of -3 reaches saveSaleLine as a return of 3. No as-read line is
// attached, so a Modify through this helper has nothing to compare with; the tests of other PCs'
// changes build their LineSave by hand.
LineSaveResult saveOn(db::Connection& c, int header, LineAction action, const LineInput& in,
                      int lineKey = 0) {
    LineSave s;
    // A delete needs only its keys. Its callers pass an empty row, which the check would refuse
    // for the missing name.
    if (action != LineAction::Delete) {
        const LineCheck chk = checkLineInput(in, settings::option(QStringLiteral("P_PAN_HAP")));
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns a result.
        EXPECT_EQ(chk.refusal, LineCheck::Refusal::None);
        s.line = chk.line;
    }
    s.action = action;
    s.headerKey = header;
    s.lineKey = lineKey;
    return saveSaleLine(c, s);
}

// Reads one column of a stored line as a number. A NULL comes out as 0, so an expected 0 does not
// tell an empty column from a stored zero.
double lineNumber(db::Connection& c, int line, const char* column) {
    return value(c, "PANMAE", "PANMAE_COUNT", line, QString::fromLatin1(column)).toDouble();
}

// The text twin of lineNumber. A NULL reads as an empty string, which is how the line without a
// kind is compared further down.
QString lineText(db::Connection& c, int line, const char* column) {
    return value(c, "PANMAE", "PANMAE_COUNT", line, QString::fromLatin1(column)).toString();
}

// gtest builds a new fixture for each test, so each one gets a TestDb of its own and the fixed
// keys never meet rows of an earlier test.
class LineSaveTest : public ::testing::Test {
  protected:
    // Session and settings live outside the fixture, so they are set again here; a test that
    // changes a choice leaves nothing for the next. The choices given are the plain ones: match by
    // name and size, no registration of unknown products, amount worked out as quantity × price.
    void SetUp() override {
        session().workingDate = QStringLiteral("2024-06-01");
        session().userName = QStringLiteral("관리자");
        applySettings({{"P_GUGAEK5", "1"},
                       {"P_SUN_CHECK", "1"},
                       {"P_JUNPU_JP_AUTO", "1"},
                       {"P_PAN_HAP", "1"}});
        // Cost starts from the product's own purchase price. The tests about purchase layers
        // switch first-in-first-out on themselves.
        setFifo(0);
        prepareDatabase(c());
    }
    db::Connection& c() { return db.conn(); }
    LineSaveResult save(LineAction action, const LineInput& in, int lineKey = 0) {
        return saveOn(c(), kHeader, action, in, lineKey);
    }
    // Reads the slip's stored total, which the save has to keep in step with its lines.
    double header(const char* column) {
        return value(c(), "PANMAETOP", "PANMAE_TOP_COUNT", kHeader, QString::fromLatin1(column))
            .toDouble();
    }
    test::TestDb db;
};

}  // namespace

// Runs the check alone, without a database. A refusal ends it; a negative quantity does not, but
// flips the kind and drops the sign, so -3 × 1,000 in a sale becomes a return of 3 for 3,000, and
// the same in a return becomes a sale.
TEST(LineCheckTest, RefusalsKindSwitchAndAmount) {
    struct Case {
        const char* what;
        LineInput in;
        QString amountChoice;
        LineCheck::Refusal refusal;
        bool switched;
        QString kind;
        double quantity, price, amount;
        QString spec;  // an empty size is the save's to default, after its compare
    };
    LineInput base = row(QStringLiteral("사과"), 2, 500);
    LineInput negPrice = base;
    negPrice.price = -1;
    LineInput negSale = row(QStringLiteral("사과"), -3, 1000);
    LineInput negReturn = negSale;
    negReturn.kind = kReturnKind;
    // Two blanks, not an empty string: a name made of spaces counts as no name.
    LineInput noName = row(QStringLiteral("  "), 1, 10);
    LineInput disabled = base;
    // With the price box disabled the typed 500 is not used: price and amount are both expected as
    // 0.
    disabled.priceEnabled = false;
    LineInput typed = base;
    // 777 differs from 2 × 500 on purpose. With choice "2" the typed amount must survive, where
    // "1" would give 1,000.
    typed.amount = 777;
    const Case cases[] = {
        {"plain", base, "1", LineCheck::Refusal::None, false, kSaleKind, 2, 500, 1000, ""},
        {"negative price", negPrice, "1", LineCheck::Refusal::NegativePrice, false, kSaleKind, 2,
         -1, 0, ""},
        {"minus in a sale", negSale, "1", LineCheck::Refusal::None, true, kReturnKind, 3, 1000,
         3000, ""},
        {"minus in a return", negReturn, "1", LineCheck::Refusal::None, true, kSaleKind, 3, 1000,
         3000, ""},
        {"empty name", noName, "1", LineCheck::Refusal::EmptyName, false, kSaleKind, 1, 10, 0, ""},
        {"price disabled", disabled, "1", LineCheck::Refusal::None, false, kSaleKind, 2, 0, 0, ""},
        {"amount as typed", typed, "2", LineCheck::Refusal::None, false, kSaleKind, 2, 500, 777,
         ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const LineCheck chk = checkLineInput(k.in, k.amountChoice);
        EXPECT_EQ(chk.refusal, k.refusal);
        // A refused check is held to having a message and nothing more, so the figures in the
        // refused rows of the table are never compared.
        if (chk.refusal != LineCheck::Refusal::None) {
            EXPECT_FALSE(chk.message.isEmpty());
            continue;
        }
        EXPECT_EQ(chk.kindSwitched, k.switched);
        EXPECT_EQ(chk.line.kind, k.kind);
        EXPECT_DOUBLE_EQ(chk.line.quantity, k.quantity);
        EXPECT_DOUBLE_EQ(chk.line.price, k.price);
        EXPECT_DOUBLE_EQ(chk.line.amount, k.amount);
        EXPECT_EQ(chk.line.spec, k.spec);
    }
    // The title is set for a switched kind as well, though the refusal there is None: the caller
    // has something to show while the save goes on.
    EXPECT_EQ(checkLineInput(negSale, "1").title, QStringLiteral("매출에서 반입으로 변경"));
    EXPECT_EQ(checkLineInput(negPrice, "1").title, QStringLiteral("- (마이너스) 입력불가"));
    EXPECT_EQ(checkLineInput(noName, "1").message, QStringLiteral("품명을 입력하세요."));
}

// The arguments are the receivable, the limit and the new amount. 900,000 + 200,000 = 1,100,000 is
// over 1,000,000 and warns; the message writes the limit with thousands separators.
TEST(LineCheckTest, CreditLimitWarning) {
    EXPECT_EQ(creditLimitWarning(900000, 1000000, 200000),
              QStringLiteral("거래처 여신한도(1,000,000원)을(를) 초과했습니다."));
    EXPECT_TRUE(creditLimitWarning(900000, 1000000, 100000).isEmpty());  // exactly at the limit
    // The 5,000 alone is over the limit of 1,000, yet without an existing receivable there is no
    // warning.
    EXPECT_TRUE(creditLimitWarning(0, 1000, 5000).isEmpty());            // no receivable
    EXPECT_TRUE(creditLimitWarning(900000, 0, 200000).isEmpty());        // no limit
}

// Follows a typed -3 through to the stored columns. The signed columns SURANG and PANMAEPAY hold
// -3 and -3,000, while the return's own columns and MAECHUL_MAEIB_HAP hold the same figures
// without a sign. A reader of the table has to know which sort it has.
TEST_F(LineSaveTest, ReturnLineFromANegativeQuantity) {
    insertProduct(c(), 1, {{"JAEPUMNAME", QStringLiteral("사과")}, {"MAEIBDANGA", 600.0}});
    const LineCheck chk = checkLineInput(row(QStringLiteral("사과"), -3, 1000), "1");
    ASSERT_TRUE(chk.kindSwitched);
    // The action is left at its default, which appends, and the line is the check's, already
    // switched to a return of 3.
    LineSave s;
    s.headerKey = kHeader;
    s.line = chk.line;
    const LineSaveResult r = saveSaleLine(c(), s);
    ASSERT_EQ(r.status, LineSaveResult::Status::Saved);
    EXPECT_EQ(r.productKey, 1);
    EXPECT_EQ(lineText(c(), r.lineKey, "SAEBU_GIBUN_NAME"), kReturnKind);
    EXPECT_EQ(lineNumber(c(), r.lineKey, "SURANG"), -3);
    EXPECT_EQ(lineNumber(c(), r.lineKey, "MAECHUL_BANIB_SURANG"), 3);
    EXPECT_EQ(lineNumber(c(), r.lineKey, "MAECHUL_GIBUN_SURANG"), 0);
    EXPECT_EQ(lineNumber(c(), r.lineKey, "PANMAEPAY"), -3000);
    EXPECT_EQ(lineNumber(c(), r.lineKey, "MAECHUL_MAEIB_HAP"), 3000);
    EXPECT_EQ(lineNumber(c(), r.lineKey, "MAECHUL_BANIB_PAY"), 3000);
    EXPECT_EQ(lineNumber(c(), r.lineKey, "J_MAEIB_DANGA_SUN"), -1200);  // −(1,000 − 600) × 3
    // A return brings goods in: the product starts without stock and ends with 3, in the slip's
    // warehouse and in the total alike.
    EXPECT_EQ(productNumber(c(), 1, "CHANGGO_02"), 3);
    EXPECT_EQ(productNumber(c(), 1, "HEUNJAEGO"), 3);
    EXPECT_EQ(header("PANMAEPAY"), -3000);
    // The row had no size. The check passes it on empty, and the save stores it as "." on an
    // appended line.
    EXPECT_EQ(lineText(c(), r.lineKey, "S_GUGAEK"), QStringLiteral("."));
    EXPECT_EQ(lineNumber(c(), r.lineKey, "PANMAE_NO"), 1);
    EXPECT_EQ(lineNumber(c(), r.lineKey, "JAE_JANGSO_NO"), 2);
}

// P_SUN_CHECK decides what goods given away cost. With "1" the line books the full cost as a loss,
// (0 − 500) × 2 = -1,000; with "2" a price of 0 gives a profit of 0.
TEST_F(LineSaveTest, ProfitOfALineSoldAtPriceZero) {
    insertProduct(c(), 1, {{"JAEPUMNAME", QStringLiteral("사과")}, {"MAEIBDANGA", 500.0}});
    for (const auto& [choice, profit] :
         std::vector<std::pair<QString, double>>{{"1", -1000}, {"2", 0}}) {
        SCOPED_TRACE(choice.toStdString());
        settings::setLanCon1(QStringLiteral("P_SUN_CHECK"), choice);
        const LineSaveResult r = save(LineAction::Append, row(QStringLiteral("사과"), 2, 0));
        EXPECT_EQ(lineNumber(c(), r.lineKey, "J_MAEIB_DANGA_SUN"), profit);
    }
}

// Each case appends a line and looks at the product it found. The choice in P_GUGAEK5 sets what is
// compared: "1" takes name and size, "3" also looks at unit and material number, the latter
// against the product's COLOR.
TEST_F(LineSaveTest, ProductMatching) {
    insertProduct(c(), 1,
                  {{"JAEPUMNAME", QStringLiteral("볼트")}, {"GUGAEK", QStringLiteral("M8")}});
    // The same name as product 1 under the size ".", so the name alone cannot decide between the
    // two and an empty size has to land here.
    insertProduct(c(), 2,
                  {{"JAEPUMNAME", QStringLiteral("볼트")}, {"GUGAEK", QStringLiteral(".")}});
    insertProduct(c(), 3,
                  {{"JAEPUMNAME", QStringLiteral("Nut")},
                   {"GUGAEK", QStringLiteral(".")},
                   {"DANWI", QStringLiteral("EA")},
                   {"COLOR", QStringLiteral("K-1")}});
    // Name and size fit the stopped product exactly; its JAE_STOP alone keeps the line from
    // matching it.
    insertProduct(c(), 4,
                  {{"JAEPUMNAME", QStringLiteral("중지품")},
                   {"GUGAEK", QStringLiteral(".")},
                   {"JAE_STOP", QStringLiteral("중지")}});
    // Takes the row by value, so the caller's row stays as it was.
    auto withUnit = [](LineInput in, const QString& unit, const QString& material) {
        in.unit = unit;
        in.materialNo = material;
        return in;
    };
    struct Case {
        const char* what;
        QString choice;
        LineInput in;
        int product;
    };
    // Under "3" the two extra items do not behave alike. An empty unit is no hindrance: material
    // K-1 finds product 3 although that has the unit EA. An empty material with a unit given is
    // one: it asks for a product without a colour, so product 3 with K-1 is passed over.
    const Case cases[] = {
        {"empty size matches '.'", "1", row(QStringLiteral("볼트"), 1, 1), 2},
        {"size", "1", row(QStringLiteral("볼트"), 1, 1, QStringLiteral("M8")), 1},
        {"lower case finds upper case", "1", row(QStringLiteral("nut"), 1, 1), 3},
        {"stopped never matches", "1", row(QStringLiteral("중지품"), 1, 1), -1},
        {"3: unit without material needs no colour", "3",
         withUnit(row(QStringLiteral("Nut"), 1, 1), QStringLiteral("EA"), QString()), -1},
        {"3: unit and material", "3",
         withUnit(row(QStringLiteral("Nut"), 1, 1), QStringLiteral("ea"), QStringLiteral("k-1")),
         3},
        {"3: material only", "3",
         withUnit(row(QStringLiteral("Nut"), 1, 1), QString(), QStringLiteral("K-1")), 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        settings::setLanCon1(QStringLiteral("P_GUGAEK5"), k.choice);
        const LineSaveResult r = save(LineAction::Append, k.in);
        EXPECT_EQ(r.productKey, k.product);
        // A line without a product is saved all the same and stores -1 as its product key.
        EXPECT_EQ(lineNumber(c(), r.lineKey, "JAEPUMCOUNT"), k.product);
        // The line keeps the size as typed, or "." for an empty one, whichever product was found.
        EXPECT_EQ(lineText(c(), r.lineKey, "S_GUGAEK"), k.in.spec.isEmpty() ? "." : k.in.spec);
    }
    // A product without colour then matches the unit-only line.
    insertProduct(c(), 5, {{"JAEPUMNAME", QStringLiteral("Nut")}, {"DANWI", QStringLiteral("EA")}});
    // The same row that gave -1 above now finds product 5, so it was the colour that stood in the
    // way and not the unit.
    settings::setLanCon1(QStringLiteral("P_GUGAEK5"), QStringLiteral("3"));
    EXPECT_EQ(save(LineAction::Append,
                   withUnit(row(QStringLiteral("Nut"), 1, 1), QStringLiteral("EA"), QString()))
                  .productKey,
              5);
}

// The match compares upper-cased names; with thousands of products it must be
// served by the index on UPPER(JAEPUMNAME), not a scan of every product, and
// still find names whose bytes the fold changes (똠 in cp949) and other cases.
TEST_F(LineSaveTest, TheProductMatchReadsThroughTheUpperCaseNameIndex) {
    // Fills the table inside the server in one statement instead of 3,000 round trips. Keys are
    // the item number plus 1,000, so item2999 has the key 3999, and the size is "." so that the
    // rows below can match it.
    c().execute(QStringLiteral(
                    "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3000) DO BEGIN "
                    "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK) "
                    "VALUES (:I + 1000, 'item' || :I, '.'); I = I + 1; END END"));
    insertProduct(c(), 1,
                  {{"JAEPUMNAME", QStringLiteral("똠양꿍")}, {"GUGAEK", QStringLiteral(".")}});
    insertProduct(c(), 2,
                  {{"JAEPUMNAME", QStringLiteral("Nut")}, {"GUGAEK", QStringLiteral(".")}});
    // Reads how many records this connection has read by sequential scan so far. The counter only
    // grows, so the caller takes a difference. Firebird keeps its monitoring tables fixed within a
    // transaction, which is why every reading begins a new one.
    auto sequentialReads = [this] {
        db::TxOptions o;
        o.readOnly = true;
        auto tr = c().begin(o);
        const qint64 n =
            c().scalar(QStringLiteral("SELECT R.MON$RECORD_SEQ_READS FROM MON$ATTACHMENTS A "
                                      "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = A.MON$STAT_ID "
                                      "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
                       {}, tr.get())
                .toLongLong();
        tr->commit();
        return n;
    };
    // The names are typed in another case than stored where they have one: NUT for Nut, ITEM2999
    // for item2999. The last name exists nowhere, so the search must come back empty without
    // having gone through the table.
    const struct {
        QString name;
        int product;
    } cases[] = {{QStringLiteral("똠양꿍"), 1},
                 {QStringLiteral("NUT"), 2},
                 {QStringLiteral("ITEM2999"), 3999},
                 {QStringLiteral("없는품목"), 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name.toStdString());
        const qint64 before = sequentialReads();
        // Called directly, matchLineProduct answers 0 for no match; it is the saved line and its
        // result that carry -1.
        EXPECT_EQ(matchLineProduct(c(), nullptr, row(k.name, 1, 1, QStringLiteral(".")),
                                   QStringLiteral("1")),
                  k.product);
        // A scan of the table would read over 3,000 records. The allowance of 500 leaves room for
        // whatever the measuring itself and small tables read.
        EXPECT_LT(sequentialReads() - before, 500);
    }
}

// One slip taken through appends, a change, a delete and rows that vanish. After each step stock,
// line numbers and slip total must all fit the lines that remain.
TEST_F(LineSaveTest, DeleteRenumbersAndModifyGivesTheOldStockBack) {
    insertProduct(
        c(), 1,
        {{"JAEPUMNAME", QStringLiteral("사과")}, {"CHANGGO_02", 10.0}, {"HEUNJAEGO", 10.0}});
    insertProduct(c(), 2, {{"JAEPUMNAME", QStringLiteral("배")}});
    // Three lines on warehouse 2: apples 1 and 2, pears 3. The apples' stock goes 10 − 1 − 2 = 7,
    // and the slip total is 100 + 200 + 300 = 600.
    const int a = save(LineAction::Append, row(QStringLiteral("사과"), 1, 100)).lineKey;
    const int b = save(LineAction::Append, row(QStringLiteral("사과"), 2, 100)).lineKey;
    const int d = save(LineAction::Append, row(QStringLiteral("배"), 3, 100)).lineKey;
    EXPECT_EQ(productNumber(c(), 1, "CHANGGO_02"), 7);
    EXPECT_EQ(header("PANMAEPAY"), 600);

    // Modify line b from 2 to 5 apples: the 2 come back, 5 go out.
    const LineSaveResult m = save(LineAction::Modify, row(QStringLiteral("사과"), 5, 100), b);
    EXPECT_EQ(m.lineKey, b);
    // 7 + 2 − 5 = 4. Taking the new quantity without giving back the old would leave 2.
    EXPECT_EQ(productNumber(c(), 1, "CHANGGO_02"), 4);
    // A change keeps the line's key and its place on the slip; only a delete moves numbers.
    EXPECT_EQ(lineNumber(c(), b, "PANMAE_NO"), 2);
    EXPECT_EQ(lineText(c(), b, "DATA_EDIT_GUBUN"), QStringLiteral("수정"));
    EXPECT_EQ(header("PANMAEPAY"), 900);

    // Delete line 1 of three: the others become 1 and 2, its stock comes back.
    EXPECT_EQ(save(LineAction::Delete, {}, a).status, LineSaveResult::Status::Saved);
    // The deleted line held 1 apple, so 4 becomes 5, and the total falls by its 100 to 800.
    EXPECT_EQ(productNumber(c(), 1, "CHANGGO_02"), 5);
    EXPECT_EQ(lineNumber(c(), b, "PANMAE_NO"), 1);
    EXPECT_EQ(lineNumber(c(), d, "PANMAE_NO"), 2);
    EXPECT_EQ(header("PANMAEPAY"), 800);

    // The pear was deleted meanwhile: its line changes to apples without any give-back.
    c().execute(QStringLiteral("DELETE FROM JAEPUM WHERE JAEPUMCOUNT = 2"));
    save(LineAction::Modify, row(QStringLiteral("사과"), 1, 100), d);
    // Only the new apple counts here, 5 − 1 = 4. The 3 pears have no product left to go back to,
    // and that must not make the save fail.
    EXPECT_EQ(productNumber(c(), 1, "CHANGGO_02"), 4);
    EXPECT_EQ(lineNumber(c(), d, "JAEPUMCOUNT"), 1);

    // A line another PC deleted: nothing written.
    c().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_COUNT = ?"), {d});
    // The row asks for 9 apples, so a save that took stock before noticing the missing line would
    // show up in the stock check below, which still expects 4.
    EXPECT_EQ(save(LineAction::Modify, row(QStringLiteral("사과"), 9, 100), d).status,
              LineSaveResult::Status::LineGone);
    EXPECT_EQ(save(LineAction::Delete, {}, d).status, LineSaveResult::Status::LineGone);
    EXPECT_EQ(productNumber(c(), 1, "CHANGGO_02"), 4);
    // The same for a missing header: the append reports SlipGone, and the stock stays at 4.
    c().execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {kHeader});
    EXPECT_EQ(save(LineAction::Append, row(QStringLiteral("사과"), 1, 100)).status,
              LineSaveResult::Status::SlipGone);
    EXPECT_EQ(productNumber(c(), 1, "CHANGGO_02"), 4);
}

// With P_JUNPU_JP_AUTO at "2" an unknown name is registered as a product during the save. The new
// product starts from nothing, takes the line's price as its selling price and gets the 3 returned
// goods in the slip's warehouse, not in SIL_HEUNJAEGO.
TEST_F(LineSaveTest, ARegisteredReturnMovesTheSlipsWarehouseAndComesBackToZero) {
    settings::setLanCon1(QStringLiteral("P_JUNPU_JP_AUTO"), QStringLiteral("2"));
    LineInput in = row(QStringLiteral("새상품"), -3, 1000);
    const LineSaveResult r = save(LineAction::Append, in);
    // ASSERT, because all that follows reads the product by the key the registration gave.
    ASSERT_TRUE(r.registered);
    const int p = r.productKey;
    EXPECT_GT(p, 0);
    EXPECT_EQ(lineNumber(c(), r.lineKey, "JAEPUMCOUNT"), p);
    EXPECT_EQ(productNumber(c(), p, "CHANGGO_02"), 3);
    EXPECT_EQ(productNumber(c(), p, "SIL_HEUNJAEGO"), 0);
    EXPECT_EQ(productNumber(c(), p, "HEUNJAEGO"), 3);
    EXPECT_EQ(productNumber(c(), p, "MAECHULDANGA"), 1000);
    EXPECT_EQ(value(c(), "JAEPUM", "JAEPUMCOUNT", p, QStringLiteral("GUGAEK")).toString(),
              QStringLiteral("."));
    EXPECT_EQ(value(c(), "JAEPUM", "JAEPUMCOUNT", p, QStringLiteral("JAE_STOP")).toString(),
              QStringLiteral("사용"));
    // Deleting the line takes the 3 back out but leaves the product registered, so its row can
    // still be read below. All warehouse columns are checked, which would show goods that came
    // into one and left from another.
    save(LineAction::Delete, {}, r.lineKey);
    const db::QueryResult stockCols = c().select(
        QStringLiteral("SELECT SIL_HEUNJAEGO, CHANGGO_02, CHANGGO_03, CHANGGO_04, CHANGGO_05, "
                       "CHANGGO_06, CHANGGO_07, CHANGGO_08, CHANGGO_09, CHANGGO_10, HEUNJAEGO "
                       "FROM JAEPUM WHERE JAEPUMCOUNT = ?"),
        {p});
    for (const QVariant& v : stockCols.rows.at(0)) EXPECT_EQ(v.toDouble(), 0);
}

// A return is costed at the product's purchase price, not at a layer's: −(1,000 − 600) × 2 = -800
// with either setting. Taken from the layer at 550 it would be -900. It also neither links to a
// layer nor changes what is open.
TEST_F(LineSaveTest, AReturnCostsTheSameWithFifoOnAndOff) {
    insertProduct(c(), 1, {{"JAEPUMNAME", QStringLiteral("사과")}, {"MAEIBDANGA", 600.0}});
    // The layer: a purchase of 6 at 550, all 6 still open.
    insertLine(c(), 9000, 1, QStringLiteral("매입"), 6, 550, day(2024, 2, 1), 6);
    std::vector<double> profits;
    for (int fifo : {0, 1}) {
        setFifo(fifo);
        const LineSaveResult r = save(LineAction::Append, row(QStringLiteral("사과"), -2, 1000));
        profits.push_back(lineNumber(c(), r.lineKey, "J_MAEIB_DANGA_SUN"));
        EXPECT_TRUE(links(c(), r.lineKey).empty());
    }
    EXPECT_EQ(profits[0], -800);
    EXPECT_EQ(profits[1], profits[0]);
    EXPECT_EQ(openQuantity(c(), 9000), 6);
    // A sale then takes from the layer; its modify to a return gives it all back.
    const LineSaveResult sale = save(LineAction::Append, row(QStringLiteral("사과"), 4, 1000));
    EXPECT_EQ(lineNumber(c(), sale.lineKey, "J_MAEIB_DANGA_SUN"), 4 * 450);
    EXPECT_EQ(openQuantity(c(), 9000), 2);
    LineInput back = row(QStringLiteral("사과"), 4, 1000);
    // The kind is set by hand with a positive quantity, so the check switches nothing and the
    // Modify itself turns the sale into a return.
    back.kind = kReturnKind;
    save(LineAction::Modify, back, sale.lineKey);
    EXPECT_EQ(openQuantity(c(), 9000), 6);
    EXPECT_TRUE(links(c(), sale.lineKey).empty());
    // Back to the product's own price: −(1,000 − 600) × 4 = -1,600.
    EXPECT_EQ(lineNumber(c(), sale.lineKey, "J_MAEIB_DANGA_SUN"), -1600);
    // No purchase may have more open than was bought. Giving the same links back twice would break
    // this.
    const double over =
        c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE SAEBU_GIBUN_NAME = '매입' AND "
                                       "SB_SUN_INOUT_N > SURANG"))
            .toDouble();
    EXPECT_EQ(over, 0);
}

// The header is refused after one good save, so anything a later save had already written must be
// rolled back. The state to hold is stock 10 − 1 = 9, open layer 6 − 1 = 5, one link and one line.
TEST_F(LineSaveTest, AFailingHeaderUpdateLeavesEverythingAsItWas) {
    setFifo(1);
    insertProduct(c(), 1,
                  {{"JAEPUMNAME", QStringLiteral("사과")},
                   {"CHANGGO_02", 10.0},
                   {"HEUNJAEGO", 10.0},
                   {"MAEIBDANGA", 600.0}});
    insertLine(c(), 9000, 1, QStringLiteral("매입"), 6, 550, day(2024, 2, 1), 6);
    const int first = save(LineAction::Append, row(QStringLiteral("사과"), 1, 1000)).lineKey;
    const double total = header("PANMAEPAY");
    c().executeDdl(QStringLiteral("CREATE EXCEPTION E_TEST_HEADER 'header refused'"));
    c().executeDdl(
        QStringLiteral("CREATE TRIGGER T_TEST_HEADER FOR PANMAETOP BEFORE UPDATE AS "
                       "BEGIN EXCEPTION E_TEST_HEADER; END"));
    // Drops the statements prepared before the trigger existed, so that the saves below prepare
    // theirs with it in place.
    c().clearStatementCache();
    // Each action would leave its own trace if half of it stayed. An append of 3 gives stock 6 and
    // 2 open, a change from 1 to 3 gives 7 and 3, a delete gives 10 and 6. The append and the
    // delete make no use of the argument the others need.
    for (LineAction a : {LineAction::Append, LineAction::Modify, LineAction::Delete}) {
        SCOPED_TRACE(int(a));
        EXPECT_ANY_THROW(save(a, row(QStringLiteral("사과"), 3, 1000), first));
        EXPECT_EQ(productNumber(c(), 1, "CHANGGO_02"), 9);
        EXPECT_EQ(openQuantity(c(), 9000), 5);
        EXPECT_EQ(links(c(), first).size(), 1u);
        EXPECT_EQ(lineNumber(c(), first, "SURANG"), 1);
        EXPECT_EQ(
            c().scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
                       {kHeader})
                .toInt(),
            1);
        EXPECT_EQ(header("PANMAEPAY"), total);
    }
}

// A save draws its line's and its links' keys in one commit before its own
// transaction: the same transactions whatever the number of layers it takes,
// and a modify draws again for the links it remakes. Keys a counter hands out stay
// above every key stored.
TEST_F(LineSaveTest, ASaveIsOneKeyCommitAndOneWritingTransaction) {
    // Without first-in-first-out no links are made and there would be no link keys to draw.
    setFifo(1);
    insertProduct(c(), 1, {{"JAEPUMNAME", QStringLiteral("사과")}, {"MAEIBDANGA", 600.0}});
    // Three layers of 2, so a sale can be made to need one, two or three of them by its quantity.
    insertLine(c(), 9000, 1, QStringLiteral("매입"), 2, 500, day(2024, 2, 1), 2);
    insertLine(c(), 9001, 1, QStringLiteral("매입"), 2, 520, day(2024, 2, 2), 2);
    insertLine(c(), 9002, 1, QStringLiteral("매입"), 2, 540, day(2024, 2, 3), 2);
    // The number of the next transaction, from Firebird's monitoring table. Reading it takes a
    // transaction too, but the same for each case, so it drops out when cases are compared.
    auto started = [&] {
        db::TxOptions o;
        o.readOnly = true;
        auto tr = c().begin(o);
        const qint64 n =
            c().scalar(QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE"), {}, tr.get())
                .toLongLong();
        tr->commit();
        return n;
    };
    // The counter row from which a table's keys are drawn; it holds the last key handed out.
    auto counter = [&](const char* name) {
        return c()
            .scalar(QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = ?"),
                    {QString::fromLatin1(name)})
            .toInt();
    };
    // A line's link keys in ascending order, so that they can be compared one by one with the
    // block drawn for them.
    auto linkKeys = [&](int line) {
        QList<int> keys;
        for (const db::Row& r :
             c().select(QStringLiteral("SELECT SB_SUN_INOUT_COUNT FROM SB_SUN_INOUT WHERE "
                                       "SB_SUN_OUT_PANMAE_COUNT = ? ORDER BY 1"),
                        {line})
                 .rows)
            keys << r[0].toInt();
        return keys;
    };
    // The pears have no purchase line, so their sale finds no layer and sets the number of
    // transactions the other cases must meet.
    insertProduct(c(), 2, {{"JAEPUMNAME", QStringLiteral("배")}, {"MAEIBDANGA", 600.0}});
    // The cases build on one another and must stay in this order. One apple leaves 1 open in the
    // first layer; five then take 1 + 2 + 2 from three layers. The change to three gives those
    // back and takes 1 + 2 from two.
    const struct {
        const char* what;
        const char* product;
        LineAction action;
        double quantity;
        int links;
    } cases[] = {{"no layer", "배", LineAction::Append, 2, 0},
                 {"one layer", "사과", LineAction::Append, 1, 1},
                 {"three layers", "사과", LineAction::Append, 5, 3},
                 {"modified to two layers", "사과", LineAction::Modify, 3, 2}};
    int line = 0;
    qint64 noLayer = -1;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Read before the count of transactions starts, so that this query cannot add to it. The
        // link keys are likewise read after the count is closed.
        const int linksBefore = counter("SB_SUN_INOUT");
        const qint64 before = started();
        const LineSaveResult r =
            save(k.action, row(QString::fromUtf8(k.product), k.quantity, 1000), line);
        ASSERT_EQ(r.status, LineSaveResult::Status::Saved);
        // Carried to the next round, where Modify changes the line that took three layers. The
        // appends are handed a key as well and still make a new line.
        line = r.lineKey;
        // As many transactions as a save that takes no layer.
        const qint64 transactions = started() - before;
        // The first case sets the measure for the rest.
        if (noLayer < 0) noLayer = transactions;
        EXPECT_EQ(transactions, noLayer);
        const QList<int> keys = linkKeys(line);
        ASSERT_EQ(keys.size(), k.links);
        // The keys follow on directly from the counter as it stood before the save. For the change
        // this means new keys, not those of the links it removed.
        for (int i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], linksBefore + 1 + i);
        // At least, not exactly: a save may draw more keys than it ends up using, and the unused
        // ones are left as gaps.
        EXPECT_GE(counter("SB_SUN_INOUT"), linksBefore + k.links);
        EXPECT_GE(counter("PANMAE"), line);
    }
    // Of 6 apples 1 and 3 are sold in the end, so 2 stay open.
    EXPECT_EQ(openQuantity(c(), 9000) + openQuantity(c(), 9001) + openQuantity(c(), 9002), 2);
}

// ---- two PCs through a server ------------------------------------------------------

namespace {

// Two PCs sell 2 × 200 = 400 against layers of 300, so the layers run out on the way and both ways
// of costing occur.
constexpr int kLinesPerPc = 200;
constexpr int kProduct = 1;

// Starts another process that runs the SaleChild.SaveLines test against the same database. The
// test name and the prefix have to agree with that test, and the PC number tells it which slip to
// use.
std::unique_ptr<QProcess> startPc(const QString& database, const QString& password, int pc) {
    return test::startChildPc(QStringLiteral("SaleChild.SaveLines"), "VIMBO_SALE_CHILD", database,
                              password, {{"PC", QString::number(pc)}});
}

// Stock, links, open layers and profits agree with the stored lines, all read
// in one snapshot so no commit can land between two of the reads.
void expectConsistent(db::Connection& c, double start, double layers) {
    db::TxOptions o;
    o.readOnly = true;
    o.snapshot = true;
    auto tr = c.begin(o);
    // Passes the shared transaction to each query; a query run without it would see another moment
    // of the database.
    auto number = [&](const char* sql, const db::Params& params = {}) {
        return c.scalar(QString::fromUtf8(sql), params, tr.get()).toDouble();
    };
    // Counts what is sold from the lines themselves, so the checks hold for any number of saves,
    // also when a PC was killed at an unknown point.
    const double sold = number("SELECT COALESCE(SUM(SURANG), 0) FROM PANMAE WHERE "
                               "SAEBU_GIBUN_NAME = '매출' AND JAEPUMCOUNT = ?",
                               {kProduct});
    // Two PCs that both read the old stock and wrote back their own result would leave it too high
    // here.
    EXPECT_EQ(number("SELECT CHANGGO_02 FROM JAEPUM WHERE JAEPUMCOUNT = ?", {kProduct}),
              start - sold);
    EXPECT_EQ(number("SELECT HEUNJAEGO FROM JAEPUM WHERE JAEPUMCOUNT = ?", {kProduct}),
              start - sold);
    const double linked = number("SELECT COALESCE(SUM(SB_SUN_SB_SUN_INOUT_N), 0) FROM SB_SUN_INOUT");
    const double open = number("SELECT COALESCE(SUM(SB_SUN_INOUT_N), 0) FROM PANMAE WHERE "
                               "SAEBU_GIBUN_NAME = '매입'");
    // A unit of a layer is either linked to a sale or still open. A lost give-back or a layer
    // taken twice changes the sum.
    EXPECT_EQ(linked + open, layers);
    // Sales use up the layers before they fall back on the product's price: 400 sold against 300
    // gives 300 linked and 0 open.
    EXPECT_EQ(linked, std::min(sold, layers));
    // No link without its line, no line linked twice over its quantity.
    EXPECT_EQ(number("SELECT COUNT(*) FROM SB_SUN_INOUT L WHERE NOT EXISTS "
                     "(SELECT 1 FROM PANMAE P WHERE P.PANMAE_COUNT = L.SB_SUN_OUT_PANMAE_COUNT)"),
              0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM PANMAE P WHERE P.SAEBU_GIBUN_NAME = '매출' AND "
                     "(SELECT COALESCE(SUM(L.SB_SUN_SB_SUN_INOUT_N), 0) FROM SB_SUN_INOUT L "
                     "WHERE L.SB_SUN_OUT_PANMAE_COUNT = P.PANMAE_COUNT) > P.SURANG"),
              0);
    // Each line's profit: 1 × (1,000 − 650) from the layer, else 1,000 − 700.
    const double profit = number("SELECT COALESCE(SUM(J_MAEIB_DANGA_SUN), 0) FROM "
                                 "PANMAE WHERE SAEBU_GIBUN_NAME = '매출'");
    // With 400 sold this is 300 × 350 + 100 × 300 = 135,000. It can be split this way because each
    // line sells a single unit, so no line is costed partly from the layer and partly from the
    // product.
    EXPECT_EQ(profit, linked * 350 + (sold - linked) * 300);
    tr->commit();
}

}  // namespace

// One PC: saves its lines one by one on a slip of its own.
TEST(SaleChild, SaveLines) {
    test::ChildPc child("VIMBO_SALE_CHILD");
    // In an ordinary run of the tests there is no parent that prepared a database, so the test
    // skips itself.
    if (!child.started()) GTEST_SKIP() << "started only by SaleLinesOnTwoPcs";
    db::Connection& c = child.conn();
    const int pc = child.value("PC").toInt();
    session().userName = QStringLiteral("PC%1").arg(pc);
    session().workingDate = QStringLiteral("2024-06-01");
    for (int n = 0; n < kLinesPerPc; ++n) {
        // With a slip of its own a PC never waits for another's header. What the PCs share is the
        // product, its layers and the key counters, which is where they should collide.
        const LineSaveResult r =
            saveOn(c, kHeader + pc, LineAction::Append, row(QStringLiteral("사과"), 1, 1000));
        // ASSERT ends the child at the first failed save, and the parent learns of it when it
        // checks its children. A collision with the other PC must therefore be settled inside the
        // save and never come out as a failure.
        ASSERT_EQ(r.status, LineSaveResult::Status::Saved);
        ASSERT_EQ(r.productKey, kProduct);
    }
}

// Runs against a server, since the sales come from separate processes. Two PCs sell at the same
// time and must finish; a third is killed on the way. The same consistency check follows both
// times.
TEST(SaleLinesOnTwoPcs, StockLinksAndProfitsAddUpAlsoAfterAKill) {
    test::ParentPc pc1(QStringLiteral("SALE.FDB"));
    ASSERT_TRUE(pc1.started()) << pc1.error().toStdString();
    db::Connection& c = pc1.conn();
    // Written to the tables and not through applySettings and setFifo, because the processes that
    // do the selling share nothing with this one but the database.
    c.execute(
        "UPDATE LAN_CON1 SET P_NEW_6 = '2', P_GUGAEK5 = '1', P_SUN_CHECK = '1', "
        "P_JUNPU_JP_AUTO = '1', P_PAN_HAP = '1'");
    c.execute("UPDATE CON_2 SET CON_2_SUN_INOUT_N = 1, CON_2_SUN_INOUT_DATE = '2024-01-01'");
    insertRow(c, "GOGAEK",
              {{"GOGAEKCOUNT", kCustomer}, {"GOGAEKNAME", QStringLiteral("가나상사")}});
    // Slips 100 and 101 are for the two PCs that finish, 102 for the one that is killed.
    for (int pc = 0; pc < 3; ++pc) addSlip(c, kHeader + pc, 2);
    // The stock is far above the 600 units three PCs could sell. The layers are fewer than the 400
    // the first two will.
    const double start = 10000, layers = 300;
    insertProduct(c, kProduct,
                  {{"JAEPUMNAME", QStringLiteral("사과")},
                   {"CHANGGO_02", start},
                   {"HEUNJAEGO", start},
                   {"MAEIBDANGA", 700.0}});
    // The layer costs 650 and the product 700, so the profit of a line, 350 or 300, shows which of
    // them it was costed from.
    insertLine(c, 9000, kProduct, QStringLiteral("매입"), layers, 650, day(2024, 2, 1), layers);

    // Both are started before either is waited for; otherwise they would sell one after the other
    // and never meet.
    std::vector<std::unique_ptr<QProcess>> pcs;
    for (int pc = 0; pc < 2; ++pc) {
        pcs.push_back(startPc(pc1.database(), pc1.password(), pc));
        ASSERT_TRUE(pcs.back());
    }
    test::expectChildPcsSucceed(pcs);
    EXPECT_EQ(
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE SAEBU_GIBUN_NAME = '매출'"))
            .toInt(),
        2 * kLinesPerPc);
    // All line keys differ: the 400 sales and the one purchase line.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(DISTINCT PANMAE_COUNT) FROM PANMAE")).toInt(),
              2 * kLinesPerPc + 1);
    // Each PC's links took keys of its own blocks.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(DISTINCT SB_SUN_INOUT_COUNT) FROM SB_SUN_INOUT"))
                  .toInt(),
              int(layers));
    // A counter below the highest stored key would hand out a key already in use to a later save.
    EXPECT_GE(c.scalar(QStringLiteral("SELECT MAX_COUNT FROM MAX_TABLE_DB WHERE TABLE_NAME = "
                                      "'SB_SUN_INOUT'"))
                  .toInt(),
              c.scalar(QStringLiteral("SELECT MAX(SB_SUN_INOUT_COUNT) FROM SB_SUN_INOUT")).toInt());
    expectConsistent(c, start, layers);

    // A third PC dies in the middle of its saves.
    auto killed = startPc(pc1.database(), pc1.password(), 2);
    ASSERT_TRUE(killed);
    QElapsedTimer wait;
    wait.start();
    // Waits until the third PC has 20 lines committed, so the kill falls between the first save
    // and the last of 200. The limit of 60 seconds keeps a child that never gets going from
    // hanging the test.
    while (wait.elapsed() < 60000 &&
           c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
                    {kHeader + 2})
                   .toInt() < 20)
        QThread::msleep(20);
    // Kept in a variable because QProcess gives no process id once the process has ended, and the
    // wait for the server still needs it.
    const qint64 pid = killed->processId();
    ::kill(pid_t(pid), SIGKILL);
    killed->waitForFinished(30000);
    // SIGKILL gives the child no chance to roll back. Its open transaction lasts until the server
    // notices the lost connection, and until then it could still be in the way of the checks.
    test::waitForServerToDrop(c, pid);
    const int stored =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
                 {kHeader + 2})
            .toInt();
    // Proves that the kill struck in the middle. At 200 lines the PC would have finished and
    // nothing would have been tested.
    EXPECT_GE(stored, 20);
    EXPECT_LT(stored, kLinesPerPc);
    // The layers were used up by the first two PCs, so linked stays 300 while sold is now 400 plus
    // the stored lines, the rest costed at 700.
    expectConsistent(c, start, layers);
}

// The lists that show a product hear of every line that moved its stock, once
// the save committed; a save that wrote nothing tells nobody.
TEST_F(LineSaveTest, TheLinesProductsAreToldAfterTheCommit) {
    insertProduct(c(), 1, {{"JAEPUMNAME", QStringLiteral("사과")}, {"CHANGGO_02", 10.0}});
    insertProduct(c(), 2, {{"JAEPUMNAME", QStringLiteral("배")}});
    // Declared before the receiver, so it outlives it: the receiver goes first and takes the
    // connection with it, and nothing can append to a list that is gone.
    QList<int> told;
    QObject receiver;
    QObject::connect(&changes(), &ChangeNotifier::productChanged, &receiver,
                     [&told](int key) { told.append(key); });
    const int line = save(LineAction::Append, row(QStringLiteral("사과"), 1, 100)).lineKey;
    EXPECT_EQ(told, QList<int>{1});
    told.clear();
    save(LineAction::Modify, row(QStringLiteral("배"), 1, 100), line);
    // The line moves from apples to pears, and both products changed stock: the new one is told
    // first, then the one that got its goods back.
    EXPECT_EQ(told, (QList<int>{2, 1}));
    told.clear();
    save(LineAction::Delete, {}, line);
    EXPECT_EQ(told, QList<int>{2});
    told.clear();
    // The line is already gone, so no stock moves and the list must stay empty.
    EXPECT_EQ(save(LineAction::Delete, {}, line).status, LineSaveResult::Status::LineGone);
    EXPECT_TRUE(told.isEmpty());
}

// A line's change compared with the line as it was brought into the row:
// only the items the row holds otherwise than it showed them are written,
// over the line as stored now, and one that another PC changed since is
// refused by its caption with nothing written. A change of a figure
// (quantity, price, amount, kind) compares every figure in every column
// that stores it, so the amount stored is always one the clerk saw. What the
// clerk left alone stays as stored: the weight and the room name, which the
// sales row does not show, an empty size (never written as "." or refused
// for another PC's) and a missing kind (never turned into a return).
TEST_F(LineSaveTest, AChangeWritesTheClerksItemsOverTheLineAsStored) {
    // The cases all sell from this product and leave their lines behind, so its stock differs from
    // case to case and is compared with a reading taken just before the save.
    insertProduct(c(), 1,
                  {{"JAEPUMNAME", QStringLiteral("사과")},
                   {"CHANGGO_02", 20.0},
                   {"HEUNJAEGO", 20.0},
                   {"MAEIBDANGA", 60.0}});
    struct Case {
        const char* what;
        const char* before;  // the line as stored when it is brought into the row
        std::function<void(LineInput&)> clerk;
        const char* other;    // another PC's change, committed before the press
        const char* refused;  // the captions the refusal names; null: saved
        double quantity, price, amount;
        const char* remark;
        const char* spec;
        const char* kind;
    };
    // The clerk's part of a case: one item changed on the row as it was shown, the rest left as it
    // is.
    const auto quantity3 = [](LineInput& r) { r.quantity = 3; };
    const auto price150 = [](LineInput& r) { r.price = 150; };
    // In a refused case the expected figures are those the other PC left. In the first, the
    // clerk's 3 is not written and the line stays at 2 × 120 = 240. In a saved one they combine
    // both: price 150 gives 2 × 150 = 300 while the other PC's remark stays.
    const Case cases[] = {
        {"another PC's price under the clerk's quantity", nullptr, quantity3,
         "DANGA = 120, MAECHUL_MAEIB_HAP = 240, PANMAEPAY = 240", "단가, 금액", 2, 120, 240, "처음",
         ".", "매출"},
        {"another PC's signed quantity alone, under the clerk's price", nullptr, price150,
         "SURANG = 4", "수량", 4, 100, 200, "처음", ".", "매출"},
        {"another PC's sold quantity alone", nullptr, price150, "MAECHUL_GIBUN_SURANG = 5", "수량",
         2, 100, 200, "처음", ".", "매출"},
        {"another PC's signed amount alone, under the clerk's quantity", nullptr, quantity3,
         "PANMAEPAY = 250", "금액", 2, 100, 250, "처음", ".", "매출"},
        {"another PC's kind under the clerk's price", nullptr, price150,
         "SAEBU_GIBUN_NAME = '반입'", "구분", 2, 100, 200, "처음", ".", "반입"},
        {"the same item", nullptr, [](LineInput& r) { r.remark = QStringLiteral("이 PC"); },
         "S_BIGO = '다른 PC'", "비고", 2, 100, 200, "다른 PC", ".", "매출"},
        {"an item the clerk left alone", nullptr, price150, "S_BIGO = '다른 PC'", nullptr, 2, 150,
         300, "다른 PC", ".", "매출"},
        {"an empty size stays empty", "S_GUGAEK = ''", quantity3, nullptr, nullptr, 3, 100, 300,
         "처음", "", "매출"},
        {"another PC's size over an empty one", "S_GUGAEK = ''", quantity3, "S_GUGAEK = '대'",
         nullptr, 3, 100, 300, "처음", "대", "매출"},
        {"a size typed over an empty one another PC filled", "S_GUGAEK = ''",
         [](LineInput& r) { r.spec = QStringLiteral("소"); }, "S_GUGAEK = '대'", "규격", 2, 100,
         200, "처음", "대", "매출"},
        {"a line without a kind stays a sale", "SAEBU_GIBUN_NAME = NULL", price150, nullptr,
         nullptr, 2, 150, 300, "처음", ".", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        LineInput first = row(QStringLiteral("사과"), 2, 100);
        first.remark = QStringLiteral("처음");
        // Stored with the line, then hidden from the row further down, to show that what the row
        // cannot display is not wiped out. They are read back from PANMAE_SURANG_2 and
        // S_BOX_DANWI.
        first.weight = 5;
        first.roomName = QStringLiteral("101호");
        const int line = save(LineAction::Append, first).lineKey;
        // Changes the line by plain SQL, past the save, as far as the named columns go. Product
        // stock and slip total are not touched by it.
        const auto update = [&](const char* set) {
            c().execute(QStringLiteral("UPDATE PANMAE SET %1 WHERE PANMAE_COUNT = ?")
                            .arg(QString::fromUtf8(set)),
                        {line});
        };
        // The order is the point of the test: this change comes before the row is read, the other
        // PC's after it. Swapped, the other PC's values would count as seen by the clerk.
        if (k.before) update(k.before);
        const db::QueryResult read =
            c().select(QStringLiteral("SELECT * FROM PANMAE WHERE PANMAE_COUNT = ?"), {line});
        // Answers from the result already fetched, so the other PC's later update does not show
        // through in what counts as read.
        const LineColumn column = [&read](const QString& name) { return read.value(0, name); };
        // Holds the line twice: as the row showed it, to find what the clerk changed, and column
        // by column, to find what another PC changed since.
        LineAsRead asRead{lineAsRow(SlipFamily::Sale, column),
                          lineColumnsAsRead(SlipFamily::Sale, column)};
        // The sales row has no boxes of its own for these.
        asRead.shown.weight = 0;
        asRead.shown.roomName.clear();
        if (k.other) update(k.other);
        // Taken after the other PC's update, together with the quantity as it now stands on the
        // line: that quantity, not the one the clerk saw, is what a save gives back.
        const double stockBefore = productNumber(c(), 1, "CHANGGO_02");
        const double movedBefore = lineNumber(c(), line, "SURANG");

        // Starts from the shown row, so the 0 weight and the empty room name are the same on both
        // sides and do not count as changes.
        LineInput typed = asRead.shown;
        k.clerk(typed);
        LineSave s;
        s.action = LineAction::Modify;
        s.headerKey = kHeader;
        s.lineKey = line;
        // The check works the amount out again, so quantity 3 at 100 also brings a changed amount
        // of 300 to the save.
        s.line = checkLineInput(typed, QStringLiteral("1")).line;
        s.asRead = asRead;
        if (k.refused) {
            // Caught by hand, because the error's content matters as well: which line it is about
            // and which captions its message names.
            try {
                saveSaleLine(c(), s);
                ADD_FAILURE() << "saved over the other PC's change";
            } catch (const db::ChangedSinceReadError& e) {
                EXPECT_TRUE(e.isAbout(QStringLiteral("PANMAE"), line));
                // The slip (no number yet: its date and kind) and the line,
                // with the particle its name takes.
                EXPECT_TRUE(e.userMessage().contains(QStringLiteral("이 창에서 2024-06-01 판매")))
                    << e.userMessage().toStdString();
                EXPECT_TRUE(e.userMessage().contains(QStringLiteral("세부자료(사과)를 고치는")))
                    << e.userMessage().toStdString();
                EXPECT_TRUE(e.userMessage().contains(
                    QStringLiteral("같은 항목(%1)").arg(QString::fromUtf8(k.refused))))
                    << e.userMessage().toStdString();
            }
            EXPECT_EQ(productNumber(c(), 1, "CHANGGO_02"), stockBefore) << "written half";
        } else {
            EXPECT_EQ(saveSaleLine(c(), s).status, LineSaveResult::Status::Saved);
            // The line's stock given back and taken again as it now stands
            // (another PC's size takes it off the product).
            const bool onProduct = lineNumber(c(), line, "JAEPUMCOUNT") == 1;
            // For quantity 3 this is stock + 2 − 3. With the other PC's size the product no longer
            // matches, so the 2 come back and nothing goes out.
            EXPECT_EQ(
                productNumber(c(), 1, "CHANGGO_02"),
                stockBefore + movedBefore - (onProduct ? lineNumber(c(), line, "SURANG") : 0));
        }
        // Checked after a refusal as well as after a save: the table gives what must be stored in
        // either case.
        EXPECT_EQ(lineNumber(c(), line, "SURANG"), k.quantity);
        EXPECT_EQ(lineNumber(c(), line, "DANGA"), k.price);
        EXPECT_EQ(lineNumber(c(), line, "PANMAEPAY"), k.amount);
        EXPECT_EQ(lineText(c(), line, "S_BIGO"), QString::fromUtf8(k.remark));
        EXPECT_EQ(lineText(c(), line, "S_GUGAEK"), QString::fromUtf8(k.spec));
        EXPECT_EQ(lineText(c(), line, "SAEBU_GIBUN_NAME"), QString::fromUtf8(k.kind));
        EXPECT_EQ(lineNumber(c(), line, "PANMAE_SURANG_2"), 5);
        EXPECT_EQ(lineText(c(), line, "S_BOX_DANWI"), QStringLiteral("101호"));
    }
}

// A change of texts alone writes no figure and moves no stock, whatever
// another PC left in the figures' columns (here the signed quantity and
// amount alone, its stock moved with them). Where the name now names another
// product, the line moves over to it as stored: the quantity the one product
// gets back is the one the other gives, the profit follows the new product's
// cost over the price as stored, and both products' lists are told.
TEST_F(LineSaveTest, ATextChangeMovesNothingOrTheLineAsStored) {
    // The products differ in purchase price, 60 and 70, so the profit shows which of them the line
    // was costed from.
    insertProduct(c(), 1,
                  {{"JAEPUMNAME", QStringLiteral("사과")},
                   {"CHANGGO_02", 20.0},
                   {"HEUNJAEGO", 20.0},
                   {"MAEIBDANGA", 60.0}});
    insertProduct(c(), 2,
                  {{"JAEPUMNAME", QStringLiteral("배")},
                   {"CHANGGO_02", 20.0},
                   {"HEUNJAEGO", 20.0},
                   {"MAEIBDANGA", 70.0}});
    struct Case {
        const char* what;
        std::function<void(LineInput&)> clerk;
        int product;  // the line's afterwards
        double stock1, stock2;
        double profit;
        QList<int> told;
    };
    // Before the change the line holds 4 and apples stand at 20 − 2 − 2 = 16. The remark leaves
    // that and the profit of (100 − 60) × 2 = 80 alone. The new name gives 4 back to the apples,
    // 20, takes 4 pears, 16, and makes the profit (100 − 70) × 4 = 120.
    const Case cases[] = {
        {"the remark", [](LineInput& r) { r.remark = QStringLiteral("이 PC"); }, 1, 16, 20, 80, {}},
        {"the name, of another product",
         [](LineInput& r) { r.name = QStringLiteral("배"); },
         2,
         20,
         16,
         120,
         {2, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each round starts from the same stock, so the table can give plain numbers.
        for (int product : {1, 2})
            c().execute(QStringLiteral("UPDATE JAEPUM SET CHANGGO_02 = 20, HEUNJAEGO = 20 WHERE "
                                       "JAEPUMCOUNT = ?"),
                        {product});
        const int line = save(LineAction::Append, row(QStringLiteral("사과"), 2, 100)).lineKey;
        const db::QueryResult read =
            c().select(QStringLiteral("SELECT * FROM PANMAE WHERE PANMAE_COUNT = ?"), {line});
        const LineColumn column = [&read](const QString& name) { return read.value(0, name); };
        const LineAsRead asRead{lineAsRow(SlipFamily::Sale, column),
                                lineColumnsAsRead(SlipFamily::Sale, column)};
        // Leaves the line at odds with itself: the signed quantity is 4, while
        // MAECHUL_GIBUN_SURANG still says 2. This shows which of them the stock follows.
        c().execute(QStringLiteral("UPDATE PANMAE SET SURANG = 4, PANMAEPAY = 500 WHERE "
                                   "PANMAE_COUNT = ?"),
                    {line});
        c().execute(
            QStringLiteral("UPDATE JAEPUM SET CHANGGO_02 = CHANGGO_02 - 2, HEUNJAEGO = "
                           "HEUNJAEGO - 2 WHERE JAEPUMCOUNT = 1"));

        // Connected after the append, whose own notice for the apples would otherwise be in the
        // list.
        QList<int> told;
        QObject receiver;
        QObject::connect(&changes(), &ChangeNotifier::productChanged, &receiver,
                         [&told](int key) { told.append(key); });
        LineInput typed = asRead.shown;
        k.clerk(typed);
        LineSave s;
        s.action = LineAction::Modify;
        s.headerKey = kHeader;
        s.lineKey = line;
        s.line = checkLineInput(typed, QStringLiteral("1")).line;
        s.asRead = asRead;
        ASSERT_EQ(saveSaleLine(c(), s).status, LineSaveResult::Status::Saved);
        EXPECT_EQ(told, k.told);
        EXPECT_EQ(lineNumber(c(), line, "JAEPUMCOUNT"), k.product);
        // All but the profit are the same in both cases: the columns the other PC changed keep 4
        // and 500, the others what the append wrote. A save that worked the figures out again
        // would bring them into line with each other.
        const std::pair<const char*, double> figures[] = {{"SURANG", 4},
                                                          {"PANMAEPAY", 500},
                                                          {"MAECHUL_GIBUN_SURANG", 2},
                                                          {"DANGA", 100},
                                                          {"MAECHUL_MAEIB_HAP", 200},
                                                          {"MAECHUL_MAEIB_HAP_SURANG", 2},
                                                          {"MAECHUL_GIBUN_PAY", 200},
                                                          {"J_MAEIB_DANGA_SUN", k.profit}};
        for (const auto& [name, expected] : figures)
            EXPECT_EQ(lineNumber(c(), line, name), expected) << name;
        EXPECT_EQ(productNumber(c(), 1, "CHANGGO_02"), k.stock1);
        EXPECT_EQ(productNumber(c(), 2, "CHANGGO_02"), k.stock2);
        EXPECT_EQ(productNumber(c(), 1, "HEUNJAEGO"), k.stock1);
        EXPECT_EQ(productNumber(c(), 2, "HEUNJAEGO"), k.stock2);
        // The other PC's 500 went into the line past the header. The two agree again only if the
        // save adds up the lines as stored, instead of adjusting the old total by a difference.
        EXPECT_EQ(header("PANMAEPAY"),
                  c().scalar(QStringLiteral("SELECT SUM(PANMAEPAY) FROM PANMAE WHERE "
                                            "PANMAE_TOP_COUNT = ?"),
                             {kHeader})
                      .toDouble());
        // Empties the slip, so that the next round's total is again that of a single line.
        save(LineAction::Delete, {}, line);
    }
}
