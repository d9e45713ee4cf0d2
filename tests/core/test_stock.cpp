// Stock posting and reversal of slip lines on real products, and the
// routines as the entry windows call them on the data module's datasets.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <chrono>
#include <thread>

#include "core/dm1.h"
#include "core/session.h"
#include "core/stock/stockhandlers.h"
#include "core/stock/stockposting.h"
#include "support/testdb.h"
#include "test_stock_rows.h"

using namespace vimbo;
using namespace stocktest;

namespace {

enum class Op { Sale, SaleBack, Purchase, PurchaseBack };

// The rows of cases() fill these fields by position, which is why customer and date, the two with
// defaults, stand last and can be left out. A row checks just the columns it names in expected.
struct Case {
    const char* name;
    QVariantMap product;   // the product row before the line
    QVariantMap settings;  // over the base settings
    Op op;
    // A QVariant, so a case can pass a null for a slip header that names no warehouse.
    QVariant warehouse;
    double quantity, price, amount;
    QVariantMap expected;  // columns after the posting
    int customer = 7;
    QDateTime date = day(2024, 3, 1);
};

const QString kStockKeeper = QStringLiteral("<<재고관리>>");

// Copies the case into a StockLine and calls the one routine that op names. The ASSERT macros
// return from run() alone, so after a failed posting the caller still compares the columns and
// reports them under the same case name.
void run(db::Connection& c, const Case& k, int productKey) {
    stock::StockLine l;
    l.productKey = productKey;
    l.warehouse = k.warehouse;
    l.quantity = k.quantity;
    l.unitPrice = k.price;
    l.amount = k.amount;
    l.slipDate = k.date;
    l.customerKey = k.customer;
    l.customerName = k.customer == 0 ? kStockKeeper : QStringLiteral("대한상사");
    switch (k.op) {
        case Op::Sale:
            ASSERT_TRUE(stock::postSaleLine(c, l));
            break;
        case Op::SaleBack:
            ASSERT_TRUE(stock::takeBackSaleLine(c, l));
            break;
        case Op::Purchase:
            ASSERT_TRUE(stock::postPurchaseLine(c, l).posted);
            break;
        case Op::PurchaseBack:
            ASSERT_TRUE(stock::takeBackPurchaseLine(c, l));
            break;
    }
}

// Stock examples: warehouse 3 sells 4, so CHANGGO_03 goes from 10 to 6 and the total becomes 5 + 2
// + 6 = 13. Warehouse 11 has no column, so nothing moves, but the wrong total 99 becomes 5 + 1 =
// 6. With a safety stock of 10, selling 2 of 6 leaves 4 and a shortage of 10 - 4 = 6; with 15 left
// it is 0, not -5. Selling 5 of 30 leaves 25 units, which at 12 a box are 25 / 12 boxes.
const std::vector<Case>& cases() {
    // Price examples: 10 units at 1000 plus 10 for 12000 give 22000 / 20 = 1100, and the take-back
    // gives (22000 - 12000) / 10 = 1000. P_MAEIB_DANGA4 at 1 takes the line's unit price instead,
    // and at 2 leaves the price. A P_NEW_1 of 120 makes 1230 into 1476, cut up to 1500 or down to
    // 1400 by P_JAEPUM_GUBUN; an empty percentage leaves its price as it was.
    static const std::vector<Case> all = {
        {"warehouse 3 sells 4",
         {{"SIL_HEUNJAEGO", 5.0}, {"CHANGGO_02", 2.0}, {"CHANGGO_03", 10.0}, {"HEUNJAEGO", 17.0}},
         {},
         Op::Sale,
         3,
         4,
         0,
         0,
         {{"CHANGGO_03", 6.0}, {"SIL_HEUNJAEGO", 5.0}, {"CHANGGO_02", 2.0}, {"HEUNJAEGO", 13.0}}},
        {"a header without warehouse posts to warehouse 1",
         {{"SIL_HEUNJAEGO", 10.0}, {"CHANGGO_02", 1.0}, {"HEUNJAEGO", 11.0}},
         {},
         Op::Sale,
         QVariant(),
         3,
         0,
         0,
         {{"SIL_HEUNJAEGO", 7.0}, {"CHANGGO_02", 1.0}, {"HEUNJAEGO", 8.0}}},
        {"warehouse 11 moves no column but repairs the total",
         {{"SIL_HEUNJAEGO", 5.0}, {"CHANGGO_10", 1.0}, {"HEUNJAEGO", 99.0}},
         {},
         Op::Sale,
         11,
         4,
         0,
         0,
         {{"SIL_HEUNJAEGO", 5.0}, {"CHANGGO_10", 1.0}, {"HEUNJAEGO", 6.0}}},
        {"warehouse 0 moves no column",
         {{"SIL_HEUNJAEGO", 5.0}, {"HEUNJAEGO", 5.0}},
         {},
         Op::Sale,
         0,
         4,
         0,
         0,
         {{"SIL_HEUNJAEGO", 5.0}, {"HEUNJAEGO", 5.0}}},
        {"a return line (negative quantity) adds stock",
         {{"SIL_HEUNJAEGO", 5.0}, {"HEUNJAEGO", 5.0}},
         {},
         Op::Sale,
         1,
         -2,
         0,
         0,
         {{"SIL_HEUNJAEGO", 7.0}, {"HEUNJAEGO", 7.0}}},
        {"empty stock columns count as 0",
         {},
         {},
         Op::Sale,
         4,
         3,
         0,
         0,
         {{"CHANGGO_04", -3.0}, {"HEUNJAEGO", -3.0}, {"BUJOKJAEGO", 0.0}, {"JAEGOJASAN", 0.0}}},
        {"moving average: 10 at 1000 plus 10 for 12000",
         {{"SIL_HEUNJAEGO", 10.0}, {"HEUNJAEGO", 10.0}, {"MAEIBDANGA", 1000.0}},
         {},
         Op::Purchase,
         1,
         10,
         1200,
         12000,
         {{"SIL_HEUNJAEGO", 20.0},
          {"HEUNJAEGO", 20.0},
          {"MAEIBDANGA", 1100.0},
          {"JAEGOJASAN", 22000.0}}},
        {"moving average taken back: 20 at 1100 less 10 for 12000",
         {{"SIL_HEUNJAEGO", 20.0}, {"HEUNJAEGO", 20.0}, {"MAEIBDANGA", 1100.0}},
         {},
         Op::PurchaseBack,
         1,
         10,
         1200,
         12000,
         {{"SIL_HEUNJAEGO", 10.0},
          {"HEUNJAEGO", 10.0},
          {"MAEIBDANGA", 1000.0},
          {"JAEGOJASAN", 10000.0}}},
        {"stock -5 plus 3 keeps the price",
         {{"SIL_HEUNJAEGO", -5.0}, {"HEUNJAEGO", -5.0}, {"MAEIBDANGA", 1000.0}},
         {},
         Op::Purchase,
         1,
         3,
         1200,
         3600,
         {{"SIL_HEUNJAEGO", -2.0}, {"MAEIBDANGA", 1000.0}, {"JAEGOJASAN", -2000.0}}},
        {"last price rule takes the line's unit price",
         {{"SIL_HEUNJAEGO", 10.0}, {"HEUNJAEGO", 10.0}, {"MAEIBDANGA", 1000.0}},
         {{"P_MAEIB_DANGA4", "1"}},
         Op::Purchase,
         1,
         10,
         1300,
         13000,
         {{"MAEIBDANGA", 1300.0}, {"JAEGOJASAN", 26000.0}}},
        {"last price rule is not taken back",
         {{"SIL_HEUNJAEGO", 20.0}, {"HEUNJAEGO", 20.0}, {"MAEIBDANGA", 1300.0}},
         {{"P_MAEIB_DANGA4", "1"}},
         Op::PurchaseBack,
         1,
         10,
         1300,
         13000,
         {{"MAEIBDANGA", 1300.0}, {"HEUNJAEGO", 10.0}}},
        {"manual price rule keeps price and prices",
         {{"MAEIBDANGA", 1000.0}, {"MAECHULDANGA", 1234.0}},
         {{"P_MAEIB_DANGA4", "2"}, {"P_NEW_1", "120"}, {"P_JAEPUM_GUBUN", QStringLiteral("올림")}},
         Op::Purchase,
         1,
         10,
         1300,
         13000,
         {{"MAEIBDANGA", 1000.0}, {"MAECHULDANGA", 1234.0}, {"JAEGOJASAN", 10000.0}}},
        {"the stock-keeping customer keeps price and prices",
         {{"MAEIBDANGA", 1000.0}, {"MAECHULDANGA", 1234.0}},
         {{"P_MAEIB_DANGA4", "1"}, {"P_NEW_1", "120"}},
         Op::Purchase,
         1,
         5,
         0,
         0,
         {{"MAEIBDANGA", 1000.0}, {"MAECHULDANGA", 1234.0}, {"HEUNJAEGO", 5.0}},
         0},
        {"safety 10, stock 4: shortage 6",
         {{"ANJUNGJAEGO", 10.0}, {"SIL_HEUNJAEGO", 6.0}, {"HEUNJAEGO", 6.0}},
         {},
         Op::Sale,
         1,
         2,
         0,
         0,
         {{"BUJOKJAEGO", 6.0}}},
        {"safety 10, stock 15: no shortage",
         {{"ANJUNGJAEGO", 10.0}, {"SIL_HEUNJAEGO", 17.0}, {"HEUNJAEGO", 17.0}, {"BUJOKJAEGO", 3.0}},
         {},
         Op::Sale,
         1,
         2,
         0,
         0,
         {{"BUJOKJAEGO", 0.0}, {"HEUNJAEGO", 15.0}}},
        {"no safety stock: no shortage",
         {{"SIL_HEUNJAEGO", 1.0}, {"HEUNJAEGO", 1.0}},
         {},
         Op::Sale,
         1,
         6,
         0,
         0,
         {{"BUJOKJAEGO", 0.0}, {"HEUNJAEGO", -5.0}}},
        {"25 units at 12 a box",
         {{"BOXDANWI", 12.0}, {"SIL_HEUNJAEGO", 30.0}, {"HEUNJAEGO", 30.0}},
         {},
         Op::Sale,
         1,
         5,
         0,
         0,
         {{"BOXJAEGO", 25.0 / 12.0}}},
        {"no stock: no boxes",
         {{"BOXDANWI", 12.0}, {"SIL_HEUNJAEGO", 5.0}, {"HEUNJAEGO", 5.0}, {"BOXJAEGO", 0.41}},
         {},
         Op::Sale,
         1,
         5,
         0,
         0,
         {{"BOXJAEGO", 0.0}}},
        {"repricing 1230 x 120% cut up to 100",
         {{"SOBIJAGA", 1234.0}},
         {{"P_MAEIB_DANGA4", "1"}, {"P_NEW_1", "120"}, {"P_JAEPUM_GUBUN", QStringLiteral("올림")}},
         Op::Purchase,
         1,
         1,
         1230,
         1230,
         {{"MAEIBDANGA", 1230.0},
          {"MAECHULDANGA", 1500.0},
          {"SOBIJAGA", 1300.0},
          {"PANMAEPAY1", 0.0}}},
        {"repricing 1230 x 120% cut down to 100",
         {{"SOBIJAGA", 1234.0}},
         {{"P_MAEIB_DANGA4", "1"}, {"P_NEW_1", "120"}, {"P_JAEPUM_GUBUN", QStringLiteral("내림")}},
         Op::Purchase,
         1,
         1,
         1230,
         1230,
         {{"MAECHULDANGA", 1400.0}, {"SOBIJAGA", 1200.0}}},
        {"repricing 1230 x 120% uncut",
         {{"SOBIJAGA", 1234.0}},
         {{"P_MAEIB_DANGA4", "1"}, {"P_NEW_1", "120"}, {"P_NEW_3", "150"}},
         Op::Purchase,
         1,
         1,
         1230,
         1230,
         {{"MAECHULDANGA", 1476.0}, {"SOBIJAGA", 1234.0}, {"PANMAEPAY1", 1845.0}}},
        {"an empty percentage leaves its price alone",
         {{"MAECHULDANGA", 999.0}},
         {{"P_MAEIB_DANGA4", "1"}, {"P_NEW_1", ""}},
         Op::Purchase,
         1,
         1,
         1230,
         1230,
         {{"MAECHULDANGA", 999.0}}},
        {"a sale dated before the last sale keeps the date",
         {{"JAE_CHULGO_DATE", day(2024, 5, 1)}},
         {},
         Op::Sale,
         1,
         1,
         0,
         0,
         {{"JAE_CHULGO_DATE", day(2024, 5, 1)}}},
        {"an empty last-sale date is replaced",
         {},
         {},
         Op::Sale,
         1,
         1,
         0,
         0,
         {{"JAE_CHULGO_DATE", day(2024, 3, 1)}, {"JAE_IBGO_DATE", QVariant()}}},
        {"a later purchase raises the last purchase date",
         {{"JAE_IBGO_DATE", day(2024, 2, 1)}, {"JAE_CHULGO_DATE", day(2024, 1, 1)}},
         {},
         Op::Purchase,
         1,
         1,
         0,
         0,
         {{"JAE_IBGO_DATE", day(2024, 3, 1)}, {"JAE_CHULGO_DATE", day(2024, 1, 1)}}},
        {"take-backs leave the dates",
         {{"JAE_CHULGO_DATE", day(2024, 1, 1)}},
         {},
         Op::SaleBack,
         1,
         1,
         0,
         0,
         {{"JAE_CHULGO_DATE", day(2024, 1, 1)}, {"SIL_HEUNJAEGO", 1.0}}},
        {"one warehouse: warehouse 1 holds the total",
         {{"SIL_HEUNJAEGO", 5.0}, {"CHANGGO_02", 3.0}, {"HEUNJAEGO", 8.0}},
         {{"P_NEW_6", "1"}},
         Op::Sale,
         2,
         1,
         0,
         0,
         {{"CHANGGO_02", 2.0}, {"HEUNJAEGO", 7.0}, {"SIL_HEUNJAEGO", 7.0}}},
        {"several warehouses: warehouse 1 keeps its own",
         {{"SIL_HEUNJAEGO", 5.0}, {"CHANGGO_02", 3.0}, {"HEUNJAEGO", 8.0}},
         {},
         Op::Sale,
         2,
         1,
         0,
         0,
         {{"CHANGGO_02", 2.0}, {"HEUNJAEGO", 7.0}, {"SIL_HEUNJAEGO", 5.0}}},
        {"the product's save rules: category number and 규격",
         {{"GUGAEK", ""}, {"JAEGUBUNK1_S", QStringLiteral("없는분류")}, {"JAEGUBUNK1", 3}},
         {},
         Op::Sale,
         1,
         1,
         0,
         0,
         {{"GUGAEK", "."}, {"JAEGUBUNK1", 10000}}},
    };
    return all;
}

// Cuts a date and time down to its date, so a stored column compares equal to an expected day
// whatever time part it carries. Both sides of the comparison pass through here; other types are
// returned as they are.
QVariant normalized(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
    return v;
}

}  // namespace

// Runs the table on one database. Each case gets its own product, with keys from 1001 on, so stock
// and prices left by one case do not reach the next. After the case's own columns come rules that
// apply whatever the case: the total against the warehouses, the stock value, the shortage and the
// change stamps.
TEST(StockPosting, EdgeCasesOnRealProducts) {
    test::TestDb t;
    session().userName = QStringLiteral("재고담당");
    db::Connection& c = t.conn();
    int key = 1000;
    for (const Case& k : cases()) {
        SCOPED_TRACE(k.name);
        applySettings(k.settings);
        insertProduct(c, ++key, k.product);
        run(c, k, key);
        for (auto it = k.expected.begin(); it != k.expected.end(); ++it) {
            const QVariant got = value(c, "JAEPUM", "JAEPUMCOUNT", key, it.key());
            SCOPED_TRACE(it.key().toStdString());
            // The type of the expected value picks the comparison: a double such as 25.0 / 12.0
            // allows for rounding, while an integer category number, a text or a date has to match
            // exactly. A stock figure written as an integer in the table would lose the tolerance.
            if (it.value().metaType().id() == QMetaType::Double)
                EXPECT_NEAR(got.toDouble(), it.value().toDouble(), 1e-9);
            else
                EXPECT_EQ(normalized(got), normalized(it.value()));
        }
        // Whatever the case: the derived columns agree with the stock.
        const double total = productNumber(c, key, "HEUNJAEGO");
        // Warehouse 1 has no CHANGGO column; its stock is SIL_HEUNJAEGO. The loop adds CHANGGO_02
        // to CHANGGO_10, with the number padded to two digits.
        double sum = productNumber(c, key, "SIL_HEUNJAEGO");
        for (int n = 2; n <= 10; ++n)
            sum += productNumber(c, key, QStringLiteral("CHANGGO_%1").arg(n, 2, 10, QChar('0')));
        // With P_NEW_6 at 1, SIL_HEUNJAEGO holds the total, not the stock of one warehouse. In
        // that case both are 7 while CHANGGO_02 is 2, so the sum would be 9 and the equality
        // cannot hold.
        if (settings::lanCon1("P_NEW_6") != "1") {
            EXPECT_DOUBLE_EQ(total, sum);
        }
        EXPECT_DOUBLE_EQ(productNumber(c, key, "JAEGOJASAN"),
                         total * productNumber(c, key, "MAEIBDANGA"));
        EXPECT_GE(productNumber(c, key, "BUJOKJAEGO"), 0.0);
        // The product's stamps: a change by the signed-in user at the server's time.
        EXPECT_EQ(value(c, "JAEPUM", "JAEPUMCOUNT", key, "LOGIN_NAME").toString(),
                  QStringLiteral("재고담당"));
        EXPECT_EQ(value(c, "JAEPUM", "JAEPUMCOUNT", key, "DATA_EDIT_GUBUN").toString(),
                  QStringLiteral("수정"));
        EXPECT_FALSE(value(c, "JAEPUM", "JAEPUMCOUNT", key, "DATA_EDIT_DATE").isNull());
        EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$")
                        .match(value(c, "JAEPUM", "JAEPUMCOUNT", key, "DATA_EDIT_TIME").toString())
                        .hasMatch());
    }
}

// Covers the lookup that the table's unknown category misses: there the number falls back to
// 10000, here the stored 10000 is replaced by the number found under the name.
TEST(StockPosting, CategoryNumberComesFromTheCategoryTable) {
    test::TestDb t;
    applySettings({});
    db::Connection& c = t.conn();
    insertRow(c, "JAEPUM_BULU",
              {{"JAE_COUNT", 901}, {"BULU_NAME", QStringLiteral("문구")}, {"BULU_NO", 7}});
    // The same name twice. The 4 is expected to win over the 7; it is both the smaller number and
    // the later row.
    insertRow(c, "JAEPUM_BULU",
              {{"JAE_COUNT", 902}, {"BULU_NAME", QStringLiteral("문구")}, {"BULU_NO", 4}});
    insertProduct(c, 1,
                  {{"JAEGUBUNK1_S", QStringLiteral("문구")},
                   {"JAEGUBUNK1", 10000},
                   {"GUGAEK", QStringLiteral("A4")}});
    stock::StockLine l;
    l.productKey = 1;
    l.quantity = 1;
    ASSERT_TRUE(stock::postSaleLine(c, l));
    EXPECT_EQ(value(c, "JAEPUM", "JAEPUMCOUNT", 1, "JAEGUBUNK1").toInt(), 4);
    EXPECT_EQ(value(c, "JAEPUM", "JAEPUMCOUNT", 1, "GUGAEK").toString(), QStringLiteral("A4"));
    l.productKey = 2;  // no such product: nothing is written
    EXPECT_FALSE(stock::postSaleLine(c, l));
    EXPECT_FALSE(stock::postPurchaseLine(c, l).posted);
}

// A posting and its take-back leave the stock and every derived column as
// they were; the purchase side keeps its repriced prices and dates.
TEST(StockPosting, TakeBackRestoresStockAndDerivedColumns) {
    test::TestDb t;
    db::Connection& c = t.conn();
    // The price rule stays at its base value, the moving average, because a take-back undoes that
    // one. Under the last price rule MAEIBDANGA would not return to 1000 and the round trip would
    // fail.
    applySettings({{"P_NEW_1", "130"}, {"P_JAEPUM_GUBUN", QStringLiteral("올림")}});
    // MAECHULDANGA is not among these columns, since the repricing of a purchase is not undone.
    const QStringList columns = {"SIL_HEUNJAEGO", "CHANGGO_02", "CHANGGO_04",
                                 "CHANGGO_10",    "HEUNJAEGO",  "BUJOKJAEGO",
                                 "BOXJAEGO",      "JAEGOJASAN", "MAEIBDANGA"};
    // The start has to agree with itself, because a posting computes the derived columns afresh:
    // 40 + 7 + 13 + 0.5 = 60.5 in all, 70 - 60.5 = 9.5 short, 60.5 / 6 boxes and 60.5 x 1000 =
    // 60500 in value. With a start that does not add up, the take-back would return the corrected
    // figures instead of these.
    const QVariantMap start = {
        {"SIL_HEUNJAEGO", 40.0}, {"CHANGGO_02", 7.0},    {"CHANGGO_04", 13.0},
        {"CHANGGO_10", 0.5},     {"HEUNJAEGO", 60.5},    {"ANJUNGJAEGO", 70.0},
        {"BUJOKJAEGO", 9.5},     {"BOXDANWI", 6.0},      {"BOXJAEGO", 60.5 / 6.0},
        {"MAEIBDANGA", 1000.0},  {"JAEGOJASAN", 60500.0}};
    struct Round {
        const char* name;
        bool purchase;
        int warehouse;
        double quantity;
    };
    // Two rounds in numbers: 20 out of the 7 in warehouse 2 leaves -13 there with 40.5 in all, and
    // the return of 3 raises warehouse 10 from 0.5 to 3.5.
    const Round rounds[] = {{"sale from warehouse 4", false, 4, 7},
                            {"sale below zero in warehouse 2", false, 2, 20},
                            {"return line", false, 10, -3},
                            {"purchase into warehouse 4", true, 4, 25},
                            {"purchase into warehouse 1", true, 1, 4}};
    int key = 0;
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.name);
        insertProduct(c, ++key, start);
        stock::StockLine l;
        l.productKey = key;
        l.warehouse = r.warehouse;
        l.quantity = r.quantity;
        // Has to differ from the old price of 1000, or the average would not move. For 25 units
        // the amount is 30250, so the price becomes 90750 / 85.5, about 1061.40; the take-back
        // computes (90750 - 30250) / 60.5 = 1000.
        l.unitPrice = 1210;
        l.amount = r.quantity * 1210;
        l.slipDate = day(2024, 6, 1);
        l.customerKey = 7;
        l.customerName = QStringLiteral("대한상사");
        if (r.purchase) {
            ASSERT_TRUE(stock::postPurchaseLine(c, l).posted);
            // Shows that the posting did change the price; without this, two routines that do
            // nothing would pass the round trip.
            EXPECT_NE(productNumber(c, key, "MAEIBDANGA"), 1000.0);
            ASSERT_TRUE(stock::takeBackPurchaseLine(c, l));
        } else {
            ASSERT_TRUE(stock::postSaleLine(c, l));
            EXPECT_NE(productNumber(c, key, "HEUNJAEGO"), 60.5);
            ASSERT_TRUE(stock::takeBackSaleLine(c, l));
        }
        for (const QString& col : columns)
            EXPECT_NEAR(productNumber(c, key, col), start.value(col).toDouble(), 1e-6)
                << col.toStdString();
        if (r.purchase) {
            // The take-back leaves the repricing and the last purchase date.
            EXPECT_GT(productNumber(c, key, "MAECHULDANGA"), 0.0);
            EXPECT_EQ(value(c, "JAEPUM", "JAEPUMCOUNT", key, "JAE_IBGO_DATE").toDateTime().date(),
                      QDate(2024, 6, 1));
        } else {
            // The last sale date stays at the slip's day as well, although the sale was taken
            // back.
            EXPECT_EQ(value(c, "JAEPUM", "JAEPUMCOUNT", key, "JAE_CHULGO_DATE").toDateTime().date(),
                      QDate(2024, 6, 1));
        }
    }
}

// The entry windows' way: positioned datasets of the data module.
TEST(StockPosting, DataModuleRoutinesUseThePositionedDatasets) {
    test::TestDb t;
    TDM1& dm = t.dm();
    db::Connection& c = t.conn();
    applySettings({});
    insertProduct(c, 5, {{"SIL_HEUNJAEGO", 10.0}, {"HEUNJAEGO", 10.0}, {"MAEIBDANGA", 1000.0}});
    insertRow(c, "PANMAETOP",
              {{"PANMAE_TOP_COUNT", 300},
               {"GOGAEKCOUNT", 7},
               {"PANMAEDATE", day(2024, 4, 2)},
               {"JUNPU_GUBUN", 5}});
    insertLine(c, 3001, 5, QStringLiteral("매출"), 4, 1500, day(2024, 4, 2), 0, 300);

    // The routines called below get the data module alone. They take the header from
    // PanTop_Query1, the line from SaeBu_Query1, the product from Jae_Q1 and, for a purchase, the
    // customer from Go_Query1, so those datasets have to be open on the right rows before the
    // call.
    db::Dataset& top = *dm["PanTop_Query1"];
    dm.Open_Select(&top, "PANMAETOP", "*", "PANMAE_TOP_COUNT = :K", "", "", 0, {{"K", 300}});
    db::Dataset& line = *dm["SaeBu_Query1"];
    // SaeBu_Query1 is opened with its own query and needs the header key as parameter; the other
    // datasets get theirs through Open_Select.
    line.setParam("PANMAE_TOP_COUNT", 300);
    line.open();
    db::Dataset& jae = *dm["Jae_Q1"];
    dm.Open_Select(&jae, "JAEPUM", "*", "JAEPUMCOUNT = :K", "", "", 0, {{"K", 5}});
    ASSERT_EQ(jae.number("HEUNJAEGO"), 10.0);

    stock::postSaleLineOfDataModule(dm);
    // The header had no warehouse: it got 1, and warehouse 1 gave the 4.
    EXPECT_EQ(value(c, "PANMAETOP", "PANMAE_TOP_COUNT", 300, "JAEPUM_SAEBU_CHANGGO_INT").toInt(),
              1);
    EXPECT_EQ(productNumber(c, 5, "SIL_HEUNJAEGO"), 6.0);
    EXPECT_EQ(jae.number("HEUNJAEGO"), 6.0);  // read again for the stock warning
    EXPECT_EQ(jae.value("JAE_CHULGO_DATE").toDateTime().date(), QDate(2024, 4, 2));
    // Runs on the header that now names warehouse 1, so the 4 go back to where they came from: 6 +
    // 4 = 10.
    stock::takeBackSaleLineOfDataModule(dm);
    EXPECT_EQ(jae.number("HEUNJAEGO"), 10.0);

    // A purchase line still being written gets its layer before it is posted.
    insertRow(c, "GOGAEK", {{"GOGAEKCOUNT", 7}, {"GOGAEKNAME", QStringLiteral("대한상사")}});
    db::Dataset& go = *dm["Go_Query1"];
    dm.Open_Select(&go, "GOGAEK", "*", "GOGAEKCOUNT = :K", "", "", 0, {{"K", 7}});
    // The row is still being inserted when the purchase is posted, so it is not in the table yet.
    // The routine therefore puts the layer's 10 units into the dataset's field SB_SUN_INOUT_N, and
    // post() writes them along with the rest of the line.
    line.append();
    line.setValue("PANMAE_COUNT", 3002);
    line.setValue("PANMAE_TOP_COUNT", 300);
    line.setValue("JAEPUMCOUNT", 5);
    line.setValue("SAEBU_GIBUN_NAME", QStringLiteral("매입"));
    line.setValue("SURANG", 10.0);
    line.setValue("DANGA", 1200.0);
    line.setValue("PANMAEPAY", 12000.0);
    line.setValue("PANMAEDATE", day(2024, 4, 2));
    stock::postPurchaseLineOfDataModule(dm);
    EXPECT_EQ(line.number("SB_SUN_INOUT_N"), 10.0);
    // (10 x 1000 + 12000) / 20 = 1100, read through the product dataset, which the routine has
    // refreshed.
    EXPECT_EQ(jae.number("MAEIBDANGA"), 1100.0);
    line.post();
    EXPECT_EQ(openQuantity(c, 3002), 10.0);
    // Taken back: the layer closes in the database and in the dataset's row.
    ASSERT_TRUE(line.locate("PANMAE_COUNT", 3002));
    stock::takeBackPurchaseLineOfDataModule(dm);
    EXPECT_EQ(openQuantity(c, 3002), 0.0);
    EXPECT_EQ(line.number("SB_SUN_INOUT_N"), 0.0);
    EXPECT_EQ(jae.number("HEUNJAEGO"), 10.0);
    EXPECT_EQ(jae.number("MAEIBDANGA"), 1000.0);
}

// Another PC holds the product row with a change it has not committed yet:
// the posting waits, then works on that PC's committed stock instead of
// writing over it.
TEST(StockPosting, WaitsForAnotherPcsUncommittedChange) {
    test::TestDb t;
    db::Connection& c = t.conn();
    applySettings({});
    insertProduct(c, 1, {{"SIL_HEUNJAEGO", 50.0}, {"HEUNJAEGO", 50.0}, {"MAEIBDANGA", 10.0}});
    auto other = t.secondConnection();
    // The second connection plays the other PC. Its transaction stays open after the update, which
    // keeps the product row locked until the commit.
    auto held = other->begin();
    other->execute(
        "UPDATE JAEPUM SET SIL_HEUNJAEGO = SIL_HEUNJAEGO + 100, HEUNJAEGO = HEUNJAEGO + 100 "
        "WHERE JAEPUMCOUNT = 1",
        {}, held.get());
    // Has to start before the posting below, which blocks this thread: nothing else would commit
    // the held transaction. From here until the join, held is used by the new thread alone.
    std::thread commitLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        held->commit();
    });
    stock::StockLine l;
    l.productKey = 1;
    l.quantity = 8;
    ASSERT_TRUE(stock::postSaleLine(c, l));
    // The join comes before the checks and before held and other, which the thread depends on, go
    // out of scope.
    commitLater.join();
    // 50 + 100 - 8 = 142. A posting that had read the stock before the commit would have written
    // 50 - 8 = 42 and lost the other PC's 100.
    EXPECT_EQ(productNumber(c, 1, "SIL_HEUNJAEGO"), 142.0);
    EXPECT_EQ(productNumber(c, 1, "HEUNJAEGO"), 142.0);
    EXPECT_EQ(productNumber(c, 1, "JAEGOJASAN"), 1420.0);
}
