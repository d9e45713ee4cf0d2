// The purchase line save on a real database: the kind switch, the columns of
// a purchase line, positions, product matching, stock and the purchase price,
// the open layer, registration from a line, the one transaction, and two PCs
// saving purchase lines of one product through a server.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "core/appenv.h"
#include "core/dm1.h"
#include "core/schema/freshdb.h"
#include "core/programfolder.h"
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

constexpr int kSupplier = 1;
// Key of the slip that the fixture creates. Further slips count up from it: 101 in the positions
// test, and 100 to 102 for the three PCs of the server test.
constexpr int kHeader = 100;

// The warehouse on the slip decides which stock column its lines move: 2 is CHANGGO_02, 1 is
// SIL_HEUNJAEGO. The slip is "면세", so its total is the plain sum of the lines, and its name is a
// placeholder that a save replaces.
void addSlip(db::Connection& c, int key, int warehouse, int supplier = kSupplier) {
    insertRow(c, "PANMAETOP",
              {{"PANMAE_TOP_COUNT", key},
               {"GOGAEKCOUNT", supplier},
               {"JUNPU_GUBUN", 6},
               {"JUNPU_GUBUN_S", QStringLiteral("구 매")},
               {"PANMAENAME", QStringLiteral("전표작성중..")},
               {"PANMAEDATE", day(2024, 6, 1)},
               {"JAEPUM_SAEBU_CHANGGO_INT", warehouse},
               {"TOPGITAS3", QStringLiteral("면세")}});
}

LineInput row(const QString& name, double q, double p, const QString& spec = QString()) {
    LineInput in;
    in.name = name;
    in.spec = spec;
    in.quantity = q;
    in.price = p;
    // Computed from the quantity as typed, like the row on the screen: −3 at 1,000 gives −3,000.
    // Tests that need a typed-over amount set it afterwards.
    in.amount = q * p;
    in.kind = kPurchaseKind;
    return in;
}

// Saves the way the program does: the input goes through checkLineInput first, and the checked
// line, not the raw input, is what saveSaleLine gets. The check may have switched the kind and the
// signs. A delete has no input to check and needs only the line's key.
LineSaveResult saveOn(db::Connection& c, int header, LineAction action, const LineInput& in,
                      int lineKey = 0) {
    LineSave s;
    s.family = SlipFamily::Purchase;
    if (action != LineAction::Delete) {
        const LineCheck chk = checkLineInput(in, QStringLiteral("2"), SlipFamily::Purchase);
        EXPECT_EQ(chk.refusal, LineCheck::Refusal::None);
        s.line = chk.line;
    }
    s.action = action;
    s.headerKey = header;
    s.lineKey = lineKey;
    return saveSaleLine(c, s);
}

// Null reads as 0, so an expected 0 covers a column that was never written as well as one set to
// zero.
double lineNumber(db::Connection& c, int line, const char* column) {
    return value(c, "PANMAE", "PANMAE_COUNT", line, QString::fromLatin1(column)).toDouble();
}

QString lineText(db::Connection& c, int line, const char* column) {
    return value(c, "PANMAE", "PANMAE_COUNT", line, QString::fromLatin1(column)).toString();
}

class PurchaseLines : public ::testing::Test {
  protected:
    void SetUp() override {
        session().workingDate = QStringLiteral("2024-06-01");
        session().userName = QStringLiteral("관리자");
        // The baseline that tests depart from. P_JUNPU_JP_AUTO at "1" means that an unknown
        // product name is saved without registering a product; the tests about registration switch
        // it to "2".
        applySettings({{"P_GUGAEK5", "1"}, {"P_JUNPU_JP_AUTO", "1"}, {"P_PAN_HAP", "2"}});
        setFifo(0);
        insertRow(c(), "GOGAEK",
                  {{"GOGAEKCOUNT", kSupplier}, {"GOGAEKNAME", QStringLiteral("공급상사")}});
        // Warehouse 2, so the stock effects of this slip are read from CHANGGO_02.
        addSlip(c(), kHeader, 2);
    }
    db::Connection& c() { return db.conn(); }
    LineSaveResult save(LineAction action, const LineInput& in, int lineKey = 0) {
        return saveOn(c(), kHeader, action, in, lineKey);
    }
    double header(const char* column) {
        return value(c(), "PANMAETOP", "PANMAE_TOP_COUNT", kHeader, QString::fromLatin1(column))
            .toDouble();
    }
    // The positions in the order of the line keys, not sorted by position. After an insert the
    // newest line has the last key but a lower number, so the list is then no longer ascending.
    QList<int> numbers() {
        QList<int> out;
        for (const db::Row& r :
             c().select(QStringLiteral("SELECT PANMAE_NO FROM PANMAE WHERE PANMAE_TOP_COUNT = ? "
                                       "ORDER BY PANMAE_COUNT"),
                        {kHeader})
                 .rows)
            out << r[0].toInt();
        return out;
    }
    // Every row of a table as text, to compare before and after.
    QStringList dump(const char* table, const char* key) {
        // The table and key names are put into the SQL as they are, so only literals from the
        // tests may be passed.
        QStringList out;
        for (const db::Row& r : c().select(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                                               .arg(QLatin1String(table), QLatin1String(key)))
                                    .rows) {
            QStringList parts;
            for (const QVariant& v : r) parts << v.toString();
            out << parts.join('|');
        }
        return out;
    }
    // The test framework makes a new fixture object for each test, so every test starts on its own
    // database.
    test::TestDb db;
};

}  // namespace

TEST(PurchaseLineCheck, KindsMessagesAndTheAmountAsShown) {
    struct Case {
        const char* what;
        double quantity, price, amount;
        QString kind;
        // The expected refusal. For a refused case the stored values below are not compared.
        LineCheck::Refusal refusal;
        QString message, title, storedKind;
        double storedQuantity, storedAmount;
    };
    const QString toOut = QStringLiteral(
        "[자동 반출으로 변경] 매입상태에서 - (마이너스) 수량을 입력하시면 자동 반출으로 변경됩니다..");
    const QString toIn = QStringLiteral(
        "[자동 매입으로 변경] 반출상태에서 - (마이너스) 수량을 입력하시면 자동 매입으로 변경됩니다..");
    // A negative quantity switches between "매입" and "반출" in either direction, and the line then
    // holds positive figures: −3 and −3,000 become 3 and 3,000. An amount typed over is not
    // recomputed, so 2,500 stays 2,500 although the quantity turns from −3 to 3.
    const Case cases[] = {
        // The row computes the amount from the quantity as typed: −3 × 1,000.
        {"negative in 매입", -3, 1000, -3000, kPurchaseKind, LineCheck::Refusal::None, toOut,
         QStringLiteral("매입에서 반출으로 변경"), kPurchaseReturnKind, 3, 3000},
        {"negative in 반출", -3, 1000, -3000, kPurchaseReturnKind, LineCheck::Refusal::None, toIn,
         QStringLiteral("반출에서 매입으로 변경"), kPurchaseKind, 3, 3000},
        {"negative quantity, amount typed over", -3, 1000, 2500, kPurchaseKind,
         LineCheck::Refusal::None, toOut, QStringLiteral("매입에서 반출으로 변경"),
         kPurchaseReturnKind, 3, 2500},
        {"no kind counts as 매입", 2, 10, 20, QString(), LineCheck::Refusal::None, {}, {},
         kPurchaseKind, 2, 20},
        {"a typed amount stays", 3, 1000, 2500, kPurchaseKind, LineCheck::Refusal::None, {}, {},
         kPurchaseKind, 3, 2500},
        {"negative price refused", 1, -1, 0, kPurchaseKind, LineCheck::Refusal::NegativePrice,
         QStringLiteral("[단가 -(마이너스) 입력불가 ] 단가부분은 - (마이너스) 금액을 입력할수 "
                        "없습니다.. 다시확인 하시고 입력하시기 바랍니다."),
         QStringLiteral("- (마이너스) 입력불가"), kPurchaseKind, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        LineInput in = row(QStringLiteral("볼트"), k.quantity, k.price);
        // Replaces the amount that row() computed, so that a case can have one that differs from
        // quantity times price.
        in.amount = k.amount;
        in.kind = k.kind;
        const LineCheck chk = checkLineInput(in, QStringLiteral("1"), SlipFamily::Purchase);
        EXPECT_EQ(chk.refusal, k.refusal);
        EXPECT_EQ(chk.message, k.message);
        EXPECT_EQ(chk.title, k.title);
        if (k.refusal != LineCheck::Refusal::None) continue;
        EXPECT_EQ(chk.line.kind, k.storedKind);
        EXPECT_EQ(chk.line.quantity, k.storedQuantity);
        EXPECT_EQ(chk.line.amount, k.storedAmount);
        // An empty size is the save's to default, after its compare.
        EXPECT_TRUE(chk.line.spec.isEmpty());
    }
    // A name of nothing but a blank counts as empty.
    LineInput empty = row(QStringLiteral(" "), 1, 1);
    EXPECT_EQ(checkLineInput(empty, QStringLiteral("1"), SlipFamily::Purchase).refusal,
              LineCheck::Refusal::EmptyName);
}

TEST_F(PurchaseLines, ColumnsStockPositionsAndMatching) {
    // The sale and consumer prices differ from the purchase price used below, so a column filled
    // from the wrong one shows up. The size "." is what an empty size on a line is stored as,
    // which lets a line without a size find this product.
    insertProduct(c(), 1,
                  {{"JAEPUMNAME", QStringLiteral("볼트")},
                   {"GUGAEK", QStringLiteral(".")},
                   {"JAEPUMCODE", QStringLiteral("B-1")},
                   {"MAECHULDANGA", 1500.0},
                   {"SOBIJAGA", 1800.0},
                   {"BOXDANWI", 10.0}});
    insertProduct(c(), 2,
                  {{"JAEPUMNAME", QStringLiteral("중지품")}, {"JAE_STOP", QStringLiteral("중지")}});
    const QString longName = QString(25, QChar(0xAC00));  // 25 syllables: 50 bytes
    insertProduct(c(), 3, {{"JAEPUMNAME", longName}});

    // −3 at 1,000 in "매입", the amount as the row computed it (−3,000): a
    // "반출" line, its stock out of warehouse 2.
    LineInput back = row(QStringLiteral("볼트"), -3, 1000);
    ASSERT_EQ(back.amount, -3000);
    const LineSaveResult r = save(LineAction::Append, back);
    ASSERT_EQ(r.status, LineSaveResult::Status::Saved);
    EXPECT_EQ(r.productKey, 1);
    // The general columns SURANG and PANMAEPAY carry the sign, while the "반출" columns hold the
    // size without it and the "매입" columns stay 0. SB_JP_DANGA_DC is 500, the sale price 1,500
    // less the line's 1,000. A return opens no layer, so SB_SUN_INOUT_N is 0.
    const struct {
        const char* column;
        double value;
    } numbers_[] = {{"SURANG", -3},          {"MAEIB_BANCHUL_SURANG", 3}, {"MAEIB_GIBUN_SURANG", 0},
                    {"PANMAEPAY", -3000},    {"MAEIB_BANCHUL_PAY", 3000}, {"MAEIB_GIBUN_PAY", 0},
                    {"MAECHUL_GIBUN_SURANG", 0}, {"MAECHUL_GIBUN_PAY", 0}, {"SAE_GUBUN", 6},
                    {"SB_JP_DANGA_MC", 1500}, {"SB_JP_DANGA_SM", 1800}, {"SB_JP_DANGA_DC", 500},
                    {"MAECHUL_MAEIB_HAP", 3000}, {"MAECHUL_MAEIB_HAP_SURANG", 3},
                    {"SB_SUN_INOUT_N", 0}, {"JAE_JANGSO_NO", 2}, {"SAE_GO_COUNT", kSupplier}};
    for (const auto& n : numbers_) EXPECT_EQ(lineNumber(c(), r.lineKey, n.column), n.value) << n.column;
    EXPECT_EQ(lineText(c(), r.lineKey, "SAEBU_GIBUN_NAME"), kPurchaseReturnKind);
    EXPECT_EQ(lineText(c(), r.lineKey, "S_JAEPUMCODE"), QStringLiteral("B-1"));
    EXPECT_EQ(lineText(c(), r.lineKey, "S_GUGAEK"), QStringLiteral("."));
    // There was no stock to begin with, so the return takes the warehouse below zero; the save
    // does not refuse that.
    EXPECT_EQ(productNumber(c(), 1, "CHANGGO_02"), -3);
    // The header's name comes from the totals in the same save.
    EXPECT_EQ(value(c(), "PANMAETOP", "PANMAE_TOP_COUNT", kHeader, QStringLiteral("PANMAENAME"))
                  .toString(),
              QStringLiteral("볼트"));
    EXPECT_EQ(header("PANMAEPAY"), -3000);

    // Quantity 0 with a typed amount: the amount stays, no pay column.
    LineInput zero = row(QStringLiteral("볼트"), 0, 100);
    zero.amount = 700;
    const LineSaveResult z = save(LineAction::Append, zero);
    // Only the signed total column takes the 700. With quantity 0 the line counts as neither
    // bought nor returned, so both kind columns stay 0.
    EXPECT_EQ(lineNumber(c(), z.lineKey, "PANMAEPAY"), 700);
    EXPECT_EQ(lineNumber(c(), z.lineKey, "MAEIB_GIBUN_PAY"), 0);
    EXPECT_EQ(lineNumber(c(), z.lineKey, "MAEIB_BANCHUL_PAY"), 0);

    // A stopped product never matches; a 25-syllable name from a lookup does.
    EXPECT_EQ(save(LineAction::Append, row(QStringLiteral("중지품"), 1, 1)).productKey, -1);
    EXPECT_EQ(save(LineAction::Append, row(longName, 1, 1)).productKey, 3);

    // Five lines now; insert before line 3: new 3, old 3 → 4, old 4 → 5.
    const QList<int> keys = [&] {
        // Taken while the slip has four lines, in order of position, so keys[2] is the line at
        // position 3. The fifth line is appended only after this.
        QList<int> k;
        for (const db::Row& x : c().select(QStringLiteral("SELECT PANMAE_COUNT FROM PANMAE WHERE "
                                                          "PANMAE_TOP_COUNT = ? ORDER BY PANMAE_NO"),
                                           {kHeader})
                                    .rows)
            k << x[0].toInt();
        return k;
    }();
    save(LineAction::Append, row(QStringLiteral("볼트"), 1, 1));
    ASSERT_EQ(numbers(), (QList<int>{1, 2, 3, 4, 5}));
    // For an insert the key names the line that the new one goes in front of. That line and those
    // after it move down by one, which makes six lines.
    const LineSaveResult ins = save(LineAction::Insert, row(QStringLiteral("볼트"), 1, 1), keys[2]);
    EXPECT_EQ(lineNumber(c(), ins.lineKey, "PANMAE_NO"), 3);
    EXPECT_EQ(lineNumber(c(), keys[2], "PANMAE_NO"), 4);
    EXPECT_EQ(lineNumber(c(), keys[3], "PANMAE_NO"), 5);
    EXPECT_EQ(numbers().size(), 6);

    // Delete the second: the rest are 1 … 5 again.
    save(LineAction::Delete, {}, keys[1]);
    // In key order the numbers are now 1, 3, 4, 5, 2, because the inserted line has the newest key
    // but stands second. They are sorted first, since the point is only that no gap or duplicate
    // is left.
    QList<int> sorted = numbers();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (QList<int>{1, 2, 3, 4, 5}));

    // Modify the return to another product: the old stock comes back, the new is posted;
    // to an unregistered name: only back.
    insertProduct(c(), 4, {{"JAEPUMNAME", QStringLiteral("너트")}});
    // The line was a return of 3 bolts and becomes a purchase of 2 nuts. The save has to undo the
    // old effect with the old kind, adding 3 bolts back, before it posts 2 nuts.
    save(LineAction::Modify, row(QStringLiteral("너트"), 2, 500), r.lineKey);
    // Read between the two changes, so the second one can be shown to leave the bolt alone: only
    // the product the line held last is undone.
    const double boltAfter = productNumber(c(), 1, "CHANGGO_02");
    EXPECT_EQ(productNumber(c(), 4, "CHANGGO_02"), 2);
    save(LineAction::Modify, row(QStringLiteral("없는상품"), 2, 500), r.lineKey);
    EXPECT_EQ(productNumber(c(), 4, "CHANGGO_02"), 0);
    EXPECT_EQ(productNumber(c(), 1, "CHANGGO_02"), boltAfter);
    EXPECT_EQ(lineNumber(c(), r.lineKey, "JAEPUMCOUNT"), -1);
    // The product columns keep what the matched product wrote.
    EXPECT_EQ(lineNumber(c(), r.lineKey, "SB_JP_DANGA_MC"), 0);

    // Into an empty slip: number 1.
    addSlip(c(), kHeader + 1, 1);
    // There is no line to go in front of, hence key 0; the insert must still work and start the
    // numbering at 1.
    const LineSaveResult first =
        saveOn(c(), kHeader + 1, LineAction::Insert, row(QStringLiteral("볼트"), 1, 1), 0);
    EXPECT_EQ(lineNumber(c(), first.lineKey, "PANMAE_NO"), 1);
}

TEST_F(PurchaseLines, ThePurchasePriceFollowsTheSettingAndComesBack) {
    // A supplier with this name is treated differently: purchases from it leave the product's
    // purchase price alone, as the last case shows.
    insertRow(c(), "GOGAEK", {{"GOGAEKCOUNT", 2}, {"GOGAEKNAME", QStringLiteral("<<재고관리>>")}});
    struct Case {
        const char* choice;
        int supplier;
        double after;
    };
    // "1" takes the latest price, 1,200. "2" never changes it. "3" takes the average over the
    // stock: (10 × 1,000 + 10 × 1,200) / 20 = 1,100. With supplier 2 even "3" leaves 1,000.
    const Case cases[] = {{"1", kSupplier, 1200}, {"2", kSupplier, 1000}, {"3", kSupplier, 1100},
                          {"3", 2, 1000}};
    // Both are raised for each case, so no case sees the stock, price or lines of another. The
    // product number is also part of its name, which keeps the match by name unambiguous.
    int product = 10, slip = 200;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.choice) + " " + std::to_string(k.supplier));
        settings::setLanCon1(QStringLiteral("P_MAEIB_DANGA4"), QString::fromLatin1(k.choice));
        ++product;
        insertProduct(c(), product,
                      {{"JAEPUMNAME", QStringLiteral("자재%1").arg(product)}, {"MAEIBDANGA", 1000.0}});
        addSlip(c(), ++slip, 1, k.supplier);
        const QString name = QStringLiteral("자재%1").arg(product);
        // The first purchase is at the product's own price, so it moves the price under none of
        // the settings. Only the second, at 1,200, makes them differ.
        saveOn(c(), slip, LineAction::Append, row(name, 10, 1000));
        const LineSaveResult second = saveOn(c(), slip, LineAction::Append, row(name, 10, 1200));
        EXPECT_EQ(productNumber(c(), product, "MAEIBDANGA"), k.after);
        EXPECT_EQ(productNumber(c(), product, "SIL_HEUNJAEGO"), 20);
        EXPECT_EQ(lineNumber(c(), second.lineKey, "SB_SUN_INOUT_N"), 10);  // the open layer
        // Modify back to 1,000 and delete: the price and stock come back.
        saveOn(c(), slip, LineAction::Modify, row(name, 10, 1000), second.lineKey);
        EXPECT_EQ(productNumber(c(), product, "MAEIBDANGA"), 1000);
        // Takes away only the second purchase. The 10 from the first stay in stock, at the price
        // the product had before.
        saveOn(c(), slip, LineAction::Delete, {}, second.lineKey);
        EXPECT_EQ(productNumber(c(), product, "MAEIBDANGA"), 1000);
        EXPECT_EQ(productNumber(c(), product, "SIL_HEUNJAEGO"), 10);
    }
}

TEST_F(PurchaseLines, ARegisteredProductMovesTheSlipsWarehouseAndComesBackToZero) {
    // With "2" a name that matches no product in use is registered as a new product within the
    // save.
    settings::setLanCon1(QStringLiteral("P_JUNPU_JP_AUTO"), QStringLiteral("2"));
    // Same name but stopped, so it must be neither matched nor used as the source of the category.
    // Its "목재" would give away either mistake.
    insertProduct(c(), 9001,
                  {{"JAEPUMNAME", QStringLiteral("새자재")},
                   {"JAE_STOP", QStringLiteral("중지")},
                   {"JAEGUBUNK1_S", QStringLiteral("목재")}});
    // Another size of the name, in use: its category goes to the new product.
    insertProduct(c(), 9002,
                  {{"JAEPUMNAME", QStringLiteral("새자재")},
                   {"GUGAEK", QStringLiteral("대")},
                   {"JAEGUBUNK1_S", QStringLiteral("철물")},
                   {"JAEGUBUNK2_S", QStringLiteral("대한")}});
    // The stock of each warehouse and, at the end, the total. All of them are compared after the
    // delete, so stock returned to a wrong warehouse would be noticed.
    const char* stockColumns =
        "SIL_HEUNJAEGO, CHANGGO_02, CHANGGO_03, CHANGGO_04, CHANGGO_05, CHANGGO_06, CHANGGO_07, "
        "CHANGGO_08, CHANGGO_09, CHANGGO_10, HEUNJAEGO";
    for (const auto& kind : {kPurchaseReturnKind, kPurchaseKind}) {
        SCOPED_TRACE(kind.toStdString());
        // The two rounds use different names. With one name the second round would match the
        // product registered by the first and register nothing.
        LineInput in = row(kind == kPurchaseKind ? QStringLiteral("새자재") : QStringLiteral("반출품"),
                           3, 700);
        in.kind = kind;
        in.materialNo = QStringLiteral("M-7");
        const LineSaveResult r = save(LineAction::Append, in);
        ASSERT_TRUE(r.registered);
        const int p = r.productKey;
        EXPECT_NE(p, 9001);  // the stopped product of the same name is not taken
        EXPECT_EQ(lineNumber(c(), r.lineKey, "JAEPUMCOUNT"), p);
        EXPECT_TRUE(lineText(c(), r.lineKey, "S_JAEPUMCODE").isEmpty());
        // The movement is posted to the slip's warehouse 2, added for a purchase and taken off for
        // a return. Warehouse 1, read next, must stay at 0.
        EXPECT_EQ(productNumber(c(), p, "CHANGGO_02"), kind == kPurchaseKind ? 3 : -3);
        EXPECT_EQ(productNumber(c(), p, "SIL_HEUNJAEGO"), 0);
        // The new product takes the line's price as its purchase price, even when the line that
        // registered it is a return.
        EXPECT_EQ(productNumber(c(), p, "MAEIBDANGA"), 700);
        EXPECT_EQ(value(c(), "JAEPUM", "JAEPUMCOUNT", p, QStringLiteral("COLOR")).toString(),
                  QStringLiteral("M-7"));
        if (kind == kPurchaseKind) {
            EXPECT_EQ(value(c(), "JAEPUM", "JAEPUMCOUNT", p, QStringLiteral("JAEGUBUNK1_S")).toString(),
                      QStringLiteral("철물"));
            EXPECT_EQ(value(c(), "JAEPUM", "JAEPUMCOUNT", p, QStringLiteral("JAEGUBUNK2_S")).toString(),
                      QStringLiteral("대한"));
        }
        // Deleting the line undoes its stock but not the registration: the product row must still
        // be there for the query that follows, with zeros in every stock column.
        save(LineAction::Delete, {}, r.lineKey);
        const db::QueryResult after = c().select(
            QStringLiteral("SELECT %1 FROM JAEPUM WHERE JAEPUMCOUNT = ?").arg(QLatin1String(stockColumns)),
            {p});
        for (const QVariant& v : after.rows.at(0)) EXPECT_EQ(v.toDouble(), 0);
    }
}

TEST_F(PurchaseLines, AFailingHeaderUpdateLeavesEverythingAsItWas) {
    insertProduct(c(), 1,
                  {{"JAEPUMNAME", QStringLiteral("볼트")}, {"MAEIBDANGA", 1000.0}});
    const int first = save(LineAction::Append, row(QStringLiteral("볼트"), 5, 1000)).lineKey;
    // Stock and lines are joined in one list, so a single comparison covers a change in either.
    // The header needs none, since the trigger refuses every update of it.
    const QStringList before = dump("JAEPUM", "JAEPUMCOUNT") +
                               dump("PANMAE", "PANMAE_COUNT");
    // The trigger makes the update of the slip header fail in a save that also writes the line and
    // the stock. If those were committed on their own, they would stay behind and the comparison
    // would show them.
    c().executeDdl(QStringLiteral("CREATE EXCEPTION E_TEST_HEADER 'header refused'"));
    c().executeDdl(
        QStringLiteral("CREATE TRIGGER T_TEST_HEADER FOR PANMAETOP BEFORE UPDATE AS "
                       "BEGIN EXCEPTION E_TEST_HEADER; END"));
    // The saves above left statements prepared before the trigger existed. They are dropped so
    // that the next saves prepare theirs against the changed table.
    c().clearStatementCache();
    // With registration on, the unknown name in the loop brings a new product into the same
    // transaction, and that product must vanish with the rest.
    settings::setLanCon1(QStringLiteral("P_JUNPU_JP_AUTO"), QStringLiteral("2"));
    for (LineAction a : {LineAction::Append, LineAction::Modify, LineAction::Delete}) {
        SCOPED_TRACE(int(a));
        EXPECT_ANY_THROW(save(a, row(QStringLiteral("볼트"), 3, 1200), first));
        EXPECT_ANY_THROW(save(LineAction::Append, row(QStringLiteral("새것"), 3, 1200)));
        EXPECT_EQ(dump("JAEPUM", "JAEPUMCOUNT") +
                      dump("PANMAE", "PANMAE_COUNT"),
                  before);
    }
}

// ---- two PCs through a server ------------------------------------------------------

namespace {

// Each line is one piece, so the stock must equal the number of lines stored. The count also has
// to be large enough for the third PC to be killed well before it finishes.
constexpr int kLinesPerPc = 200;
constexpr int kProduct = 1;

// Each PC is a process of its own that runs the PurchaseChild.SaveLines test, with its number
// telling it which slip to use.
std::unique_ptr<QProcess> startPc(const QString& database, const QString& password, int pc) {
    return test::startChildPc(QStringLiteral("PurchaseChild.SaveLines"), "VIMBO_PURCHASE_CHILD",
                              database, password, {{"PC", QString::number(pc)}});
}

// Stock and open layers agree with the stored lines, read in one snapshot.
void expectConsistent(db::Connection& c) {
    // All the sums must come from one moment. Without the snapshot a save committed between two
    // queries would make stock and lines disagree although both are right.
    db::TxOptions o;
    o.readOnly = true;
    o.snapshot = true;
    auto tr = c.begin(o);
    auto number = [&](const char* sql, const db::Params& params = {}) {
        // Each query is handed this transaction; one that ran outside it would not see the
        // snapshot.
        return c.scalar(QString::fromUtf8(sql), params, tr.get()).toDouble();
    };
    const double bought = number("SELECT COALESCE(SUM(SURANG), 0) FROM PANMAE WHERE "
                                 "SAEBU_GIBUN_NAME = '매입' AND JAEPUMCOUNT = ?",
                                 {kProduct});
    EXPECT_EQ(number("SELECT CHANGGO_02 FROM JAEPUM WHERE JAEPUMCOUNT = ?", {kProduct}), bought);
    EXPECT_EQ(number("SELECT HEUNJAEGO FROM JAEPUM WHERE JAEPUMCOUNT = ?", {kProduct}), bought);
    // Nothing is sold or returned here, so every purchase layer is still fully open and the layers
    // add up to the quantity bought.
    EXPECT_EQ(number("SELECT COALESCE(SUM(SB_SUN_INOUT_N), 0) FROM PANMAE WHERE "
                     "SAEBU_GIBUN_NAME = '매입'"),
              bought);
    // The difference is 0 only if no two lines got the same key.
    EXPECT_EQ(number("SELECT COUNT(*) - COUNT(DISTINCT PANMAE_COUNT) FROM PANMAE"), 0);
    tr->commit();
}

}  // namespace

TEST(PurchaseChild, SaveLines) {
    test::ChildPc child("VIMBO_PURCHASE_CHILD");
    // This test is also found in a normal run, where no parent has prepared a database for it; it
    // then skips itself.
    if (!child.started()) GTEST_SKIP() << "started only by PurchaseLinesOnTwoPcs";
    db::Connection& c = child.conn();
    const int pc = child.value("PC").toInt();
    // The session belongs to the process, so nothing set in the parent reaches this one.
    session().userName = QStringLiteral("PC%1").arg(pc);
    session().workingDate = QStringLiteral("2024-06-01");
    for (int n = 0; n < kLinesPerPc; ++n) {
        // Each PC writes to its own slip but buys the same product, so the PCs meet at the
        // product's row and not at the header. An ASSERT that fails here ends the child's test as
        // failed, which the parent looks for.
        const LineSaveResult r =
            saveOn(c, kHeader + pc, LineAction::Append, row(QStringLiteral("볼트"), 1, 1000));
        ASSERT_EQ(r.status, LineSaveResult::Status::Saved);
        ASSERT_EQ(r.productKey, kProduct);
    }
}

TEST(PurchaseLinesOnTwoPcs, StockAndLayersAddUpAlsoAfterAKill) {
    test::PrivateServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString database = server.address("PURCHASE.FDB");
    prepareFirebirdEnvironment();
    QTemporaryDir home;
    ProgramFolder::setPath(home.path());
    TDM1 dm;
    DM1 = &dm;
    db::Connection& c = *dm.pFIBDatabase1;
    c.create(test::serverOptions(database, server.password()), 8192);
    ensureSchema(c);
    // The settings are written to the database, which the child processes share, and not to this
    // process alone. With "3" a purchase also works on the product's average price, so stock and
    // price both depend on what the other PC has just saved.
    c.execute("UPDATE LAN_CON1 SET P_NEW_6 = '2', P_GUGAEK5 = '1', P_JUNPU_JP_AUTO = '1', "
              "P_PAN_HAP = '2', P_MAEIB_DANGA4 = '3'");
    insertRow(c, "GOGAEK", {{"GOGAEKCOUNT", kSupplier}, {"GOGAEKNAME", QStringLiteral("공급상사")}});
    // Slips 100 and 101 are for the two PCs that finish, 102 for the one that is killed.
    for (int pc = 0; pc < 3; ++pc) addSlip(c, kHeader + pc, 2);
    insertProduct(c, kProduct, {{"JAEPUMNAME", QStringLiteral("볼트")}, {"MAEIBDANGA", 1000.0}});

    std::vector<std::unique_ptr<QProcess>> pcs;
    // Both are started before either is waited for, so that their saves overlap.
    for (int pc = 0; pc < 2; ++pc) {
        pcs.push_back(startPc(database, server.password(), pc));
        ASSERT_TRUE(pcs.back());
    }
    test::expectChildPcsSucceed(pcs);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE")).toInt(), 2 * kLinesPerPc);
    expectConsistent(c);

    // A third PC dies in the middle of its saves.
    auto killed = startPc(database, server.password(), 2);
    ASSERT_TRUE(killed);
    QElapsedTimer wait;
    wait.start();
    // Waits until 20 lines are committed, so the kill falls among the saves and not into the
    // start-up. After 60 seconds the loop gives up, and the check for at least 20 lines below
    // reports it.
    while (wait.elapsed() < 60000 &&
           c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
                    {kHeader + 2})
                   .toInt() < 20)
        QThread::msleep(20);
    // Read before the kill, because QProcess gives 0 once the process has ended, and the wait for
    // the server needs the number.
    const qint64 pid = killed->processId();
    ::kill(pid_t(pid), SIGKILL);
    killed->waitForFinished(30000);
    // A killed process closes nothing itself. The server has to notice the lost connection and
    // roll back the open save before the figures are read.
    test::waitForServerToDrop(c, pid);
    const int stored =
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"),
                 {kHeader + 2})
            .toInt();
    // At least 20 shows that saves had gone through, and fewer than 200 that the PC was stopped
    // before its last. The stored lines must then agree with stock and layers, so the interrupted
    // save left no part of itself.
    EXPECT_GE(stored, 20);
    EXPECT_LT(stored, kLinesPerPc);
    expectConsistent(c);
    // `dm` is a local and ends with this test, so the global pointer must not outlast it.
    DM1 = nullptr;
}
