// Product and price choice for a sales line and the unit-price dialog on a
// real database: the searches (upper case on both sides, extended Hangul,
// the 300-row limit), the price rule by level, discount and previous sale,
// and the dialog's grades, rate and rounding, driven through its widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <tuple>

#include "core/db/dataset.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/test_stock_rows.h"
#include "core/ui/formkit.h"
#include "products/productpicks.h"
#include "sales/pricechoice.h"
#include "sales/windows/panmaeindangaform.h"
#include "support/figurecases.h"
#include "support/testdb.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::sales;
using namespace stocktest;

namespace {

// Key under which sold() and the purchase lines below are stored. A context with another key, such
// as 99 in PriceRule, finds no earlier sale.
constexpr int kCustomer = 1;

// The keys a product query selects, in its order.
std::vector<int> keysOf(db::Connection& c, const products::ProductQuery& q) {
    const db::NamedSql ns = db::parseNamedParams(products::productSelectSql(q));
    db::Params p;
    for (const QString& name : ns.names) {
        QVariant v;
        for (auto it = q.params.begin(); it != q.params.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) v = it.value();
        p << v;
    }
    std::vector<int> keys;
    const db::QueryResult r = c.select(ns.sql, p);
    const int k = r.indexOf(QStringLiteral("JAEPUMCOUNT"));
    for (const db::Row& row : r.rows) keys.push_back(row[size_t(k)].toInt());
    return keys;
}

// Loads a stored row into the map the price functions take, keyed by the column names the database
// returns. The key must exist, since row 0 is read without looking at the row count.
ProductValues productRow(db::Connection& c, int key) {
    const db::QueryResult r =
        c.select(QStringLiteral("SELECT * FROM JAEPUM WHERE JAEPUMCOUNT = ?"), {key});
    ProductValues v;
    for (size_t i = 0; i < r.columns.size(); ++i) v.insert(r.columns[i].name, r.rows.at(0)[i]);
    return v;
}

// Stores a sale line that identifies its product by name and size "." and sets no JAEPUMCOUNT, so
// a lookup of the previous price has to match on those texts. PriceRule passes the kind "반입" to
// add a return.
void sold(db::Connection& c, int key, const QString& name, const QDateTime& date, double price,
          const QString& kind = QStringLiteral("매출")) {
    insertRow(c, "PANMAE",
              {{"PANMAE_COUNT", key},
               {"SAE_GO_COUNT", kCustomer},
               {"SAE_GUBUN", 5},
               {"SAEBU_GIBUN_NAME", kind},
               {"S_JAEPUM_NAME", name},
               {"S_GUGAEK", QStringLiteral(".")},
               {"PANMAEDATE", date},
               {"DANGA", price}});
}

class PriceChoice : public ::testing::Test {
  protected:
    // gtest builds a new fixture object for each test, so the database starts afresh, while the
    // session and the settings outlive a test and are put back here. The working date lies after
    // the stored sales and purchases, the latest being 2024-05-01.
    void SetUp() override {
        session().workingDate = QStringLiteral("2024-06-01");
        applySettings({});
    }
    db::Connection& c() { return db.conn(); }
    test::TestDb db;
};

}  // namespace

TEST_F(PriceChoice, SearchesFoldCaseInSqlAndFindExtendedHangul) {
    insertProduct(c(), 1, {{"JAEPUMNAME", QStringLiteral("BOLT M8")}, {"JAE_STOP", QStringLiteral("사용")}});
    insertProduct(c(), 2,
                  {{"JAEPUMNAME", QStringLiteral("똠양꿍")},
                   {"JAEPUMCODE", QStringLiteral("x-100")},
                   {"JAE_STOP", QStringLiteral("사용")}});
    // A stopped product whose name also contains "bolt". If the search did not leave it out, the
    // next check would give 1 and 3.
    insertProduct(c(), 3, {{"JAEPUMNAME", QStringLiteral("bolt 중지")}, {"JAE_STOP", QStringLiteral("중지")}});
    EXPECT_EQ(keysOf(c(), productSearch(QStringLiteral("bolt"))), std::vector<int>{1});
    // 똠 is not among the 2,350 syllables of KS X 1001, so a path through plain EUC-KR would lose
    // it.
    EXPECT_EQ(keysOf(c(), productSearch(QStringLiteral("똠"))), std::vector<int>{2});
    EXPECT_EQ(keysOf(c(), productSearch(QStringLiteral(" 양꿍 "))), std::vector<int>{2});
    // The code is stored in lower case, so the column has to be folded as well as the typed text.
    // The beginning of a code is enough to match.
    EXPECT_EQ(keysOf(c(), productSearch(QStringLiteral("X-1"))), std::vector<int>{2});
    EXPECT_EQ(keysOf(c(), quantityProductSearch(QStringLiteral("m8"))), std::vector<int>{1});
    EXPECT_EQ(keysOf(c(), productOfRow({QStringLiteral("똠양꿍"), QStringLiteral("."), {}, {}},
                                       QStringLiteral("3"))),
              std::vector<int>{2});
    EXPECT_EQ(keysOf(c(), productForPriceDialog(QStringLiteral("bolt m8"), QString())),
              std::vector<int>{1});
    EXPECT_EQ(keysOf(c(), productForPriceDialog(QStringLiteral("똠양꿍"), QStringLiteral("."))),
              std::vector<int>{2});
}

TEST_F(PriceChoice, AnEmptyFieldListsAtMost300ProductsInUse) {
    auto tr = c().begin();
    // The number is padded to three digits, so name order equals key order and the check of the
    // first key holds under either.
    for (int k = 1; k <= 305; ++k)
        c().execute(QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, JAE_STOP) "
                                   "VALUES (?, ?, '.', ?)"),
                    {k, QStringLiteral("품목%1").arg(k, 3, 10, QLatin1Char('0')),
                     k == 1 ? QStringLiteral("중지") : QStringLiteral("사용")},
                    tr.get());
    tr->commit();
    const std::vector<int> keys = keysOf(c(), productSearch(QString()));
    // Of 305 products the first is stopped, which leaves 304 in use; the limit cuts them to 300
    // and the list begins with key 2.
    EXPECT_EQ(keys.size(), 300u);
    EXPECT_EQ(keys.front(), 2);
}

TEST_F(PriceChoice, PriceRule) {
    // The price columns hold different amounts, so a result shows which column a level read. The
    // product was last adjusted on 2024-03-01, a day before its newest sale, so that sale's price
    // still counts.
    insertProduct(c(), 1,
                  {{"JAEPUMNAME", QStringLiteral("사과")},
                   {"MAECHULDANGA", 500.0},
                   {"MAEIBDANGA", 300.0},
                   {"SOBIJAGA", 700.0},
                   {"PANMAEPAY1", 1235.0},
                   {"PANMAEPAY2", 1999.99},
                   {"PANMAEPAY3", 0.0},
                   {"JAEPUMDATE", day(2024, 3, 1)}});
    // Adjusted on 2024-03-05, after its sale of 2024-03-02, so the previous price of 950 gives way
    // to the current 800.
    insertProduct(c(), 2,
                  {{"JAEPUMNAME", QStringLiteral("배")},
                   {"MAECHULDANGA", 800.0},
                   {"JAEPUMDATE", day(2024, 3, 5)}});
    insertProduct(c(), 3, {{"JAEPUMNAME", QStringLiteral("감")}, {"MAECHULDANGA", 600.0}});
    sold(c(), 10, QStringLiteral("사과"), day(2024, 3, 2), 950);
    // The higher key with the older date: the date decides before the key, so the previous price
    // is 950 and not 990.
    sold(c(), 11, QStringLiteral("사과"), day(2024, 2, 1), 990);
    sold(c(), 20, QStringLiteral("배"), day(2024, 3, 2), 950);
    // Stored ahead of key 30, so a lookup that took the last row written would give 620 instead of
    // 610.
    sold(c(), 31, QStringLiteral("감"), day(2024, 4, 1), 610);
    sold(c(), 30, QStringLiteral("감"), day(2024, 4, 1), 620);   // same day, lower key
    // The newest line of this product is a return at price 1. The ordinary lookup passes over it;
    // the quantity path at the end of the test takes it.
    sold(c(), 32, QStringLiteral("감"), day(2024, 5, 1), 1, QStringLiteral("반입"));
    struct Case {
        const char* what;
        int product;
        QString level;
        double discount;
        QString initial;
        // An empty optional means that no price is proposed, which differs from a proposed 0.
        std::optional<double> price;
        QString caption;
        bool initialPrice;
    };
    const QString spec = kSpecCaption;
    // The discount is taken off the level's price and the fraction dropped: 1235 less 10 % is
    // 1111.5 and gives 1111, and 1999.99 less 0.0001 % gives 1999. A previous price ignores the
    // discount, so 950 stays 950 at 10 %. For a product adjusted since its sale, the choice "1"
    // gives the current price and "2" gives 0.
    const Case cases[] = {
        {"A level at 10 %", 1, "A_단가", 10, "1", 1111, {}, false},
        {"sale level at 7 %", 1, "매출 단가", 7, "1", 465, {}, false},
        {"B truncated", 1, "B_단가", 0.0001, "1", 1999, {}, false},
        {"retail", 1, "소매 단가", 0, "1", 700, {}, false},
        {"purchase", 1, "매입 단가", 0, "1", 300, {}, false},
        {"unknown level keeps the price", 1, "특별가", 10, "1", std::nullopt, {}, false},
        {"previous price", 1, "이전 단가", 10, "1", 950, spec + "(2024-03-02 이전단가)", false},
        {"empty level is previous", 1, "", 0, "1", 950, spec + "(2024-03-02 이전단가)", false},
        {"adjusted since", 2, "이전 단가", 0, "1", 800, spec + "(2024-03-05 조정단가)", false},
        {"adjusted since, CON_S_3 2", 2, "이전 단가", 0, "2", 0, spec + "(2024-03-05 조정단가)",
         false},
        {"same date: higher key", 3, "이전 단가", 0, "1", 610, spec + "(2024-04-01 이전단가)", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        PriceContext ctx;
        ctx.customerKey = kCustomer;
        ctx.level = k.level;
        ctx.discount = k.discount;
        ctx.gugaekChoice = QStringLiteral("1");
        ctx.initialChoice = k.initial;
        const PriceProposal p = proposePrice(c(), productRow(c(), k.product), ctx);
        EXPECT_EQ(p.price, k.price);
        EXPECT_EQ(p.sizeCaption, k.caption);
        EXPECT_EQ(p.initialPrice, k.initialPrice);
    }
    // No sale to this customer yet.
    PriceContext other;
    // With no sale found the proposal is the sale price of 500, marked as initial, and the caption
    // carries no date.
    other.customerKey = 99;
    other.gugaekChoice = QStringLiteral("1");
    const PriceProposal none = proposePrice(c(), productRow(c(), 1), other);
    EXPECT_TRUE(none.initialPrice);
    EXPECT_EQ(none.price, 500);
    EXPECT_EQ(none.sizeCaption, kSpecCaption);
    // The quantity chooser's lookup counts returns as previous prices too.
    PriceContext quantity;
    quantity.customerKey = kCustomer;
    quantity.gugaekChoice = QStringLiteral("1");
    quantity.quantityPath = true;
    EXPECT_EQ(proposePrice(c(), productRow(c(), 3), quantity).price, 1);
    EXPECT_EQ(discountedPrice(500, 7), 465);
    EXPECT_EQ(discountedPrice(1235, 10), 1111);
}

// The purchase editor's standard chooser: level x earlier purchase x P_NEW_9.
TEST_F(PriceChoice, PurchaseChooserPrice) {
    // The lines stored below identify the product by JAEPUMCOUNT, unlike those of sold(). Kind 6
    // is a purchase and 5 a sale; the sale at 520 is the newest line and would be the answer
    // without a filter on the kind. Of the two purchases the later date wins at 280, though its
    // key is lower.
    insertProduct(c(), 1, {{"JAEPUMNAME", QStringLiteral("볼트")}, {"MAEIBDANGA", 300.0},
                           {"MAECHULDANGA", 500.0}});
    // No line is stored for this product, so asking for its previous price leads to the fallback.
    insertProduct(c(), 2, {{"JAEPUMNAME", QStringLiteral("너트")}, {"MAEIBDANGA", 40.0}});
    // Product 1 bought twice from the supplier, and sold once (not a purchase).
    for (const auto& [key, kind, date, price] :
         {std::tuple{10, 6, day(2024, 3, 2), 280.0}, std::tuple{11, 6, day(2024, 2, 1), 310.0},
          std::tuple{12, 5, day(2024, 4, 1), 520.0}})
        insertRow(c(), "PANMAE",
                  {{"PANMAE_COUNT", key}, {"SAE_GO_COUNT", kCustomer}, {"SAE_GUBUN", kind},
                   {"JAEPUMCOUNT", 1}, {"PANMAEDATE", date}, {"DANGA", price}});
    const QString spec = kSpecCaption;
    struct Case {
        const char* what;
        int product;
        const char* level;
        const char* fallback;  // P_NEW_9
        std::optional<double> price;
        QString caption;
        // lookedUp tells that an earlier purchase was searched for, whether or not there was one;
        // initialPrice tells that none was found. The caption gets a date when one was.
        bool lookedUp, initialPrice;
    } cases[] = {
        {"purchase level, no discount", 1, "매입 단가", "", 300, {}, false, false},
        {"sale level is the purchase price", 1, "매출 단가", "", 300, {}, false, false},
        {"previous purchase", 1, "이전 단가", "", 280, spec + "(2024-03-02 이전단가)", true, false},
        {"none yet, no fallback", 2, "이전 단가", "", 0, spec, true, true},
        {"none yet, fallback 1 is none", 2, "이전 단가", "1", 0, spec, true, true},
        {"none yet, fallback to the purchase price", 2, "이전 단가", "2", 40, spec, true, true},
        {"empty level keeps the price", 1, "", "2", std::nullopt, {}, false, false},
        {"another level keeps the price", 1, "A_단가", "2", std::nullopt, {}, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const PriceProposal p =
            purchaseChooserPrice(c(), productRow(c(), k.product), kCustomer,
                                 QString::fromUtf8(k.level), QString::fromLatin1(k.fallback));
        EXPECT_EQ(p.price, k.price);
        EXPECT_EQ(p.sizeCaption, k.caption);
        EXPECT_EQ(p.lookedUp, k.lookedUp);
        EXPECT_EQ(p.initialPrice, k.initialPrice);
    }
}

TEST(UnitPriceArithmetic, GradesAndRounding) {
    EXPECT_EQ(gradeResult(12000, 85), 10200);
    // Rounding .5 upwards would give 2223 here, and truncation would give 2223 on the next line,
    // so the pair rules out both.
    EXPECT_EQ(gradeResult(4445, 50), 2222);  // 2,222.5 to the even neighbour
    EXPECT_EQ(gradeResult(4447, 50), 2224);  // 2,223.5 likewise
    EXPECT_EQ(gradeResult(1000, 33.3), 333);
    // A price or rate of zero has no result, as opposed to a result of 0; the dialog then keeps
    // the figure it already has.
    EXPECT_EQ(gradeResult(0, 50), std::nullopt);
    EXPECT_EQ(gradeResult(1000, 0), std::nullopt);
    const char* columns[] = {"MAECHULDANGA", "PANMAEPAY1", "PANMAEPAY2", "PANMAEPAY3", "SOBIJAGA"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(gradeColumn(i), QString::fromLatin1(columns[i]));
    // -1 is the index of a combo box with nothing selected and falls back to the sale price. Past
    // the last grade there is no column.
    EXPECT_EQ(gradeColumn(-1), QStringLiteral("MAECHULDANGA"));
    EXPECT_EQ(gradeColumn(5), std::nullopt);
}

TEST_F(PriceChoice, UnitPriceDialog) {
    test::ensureApp("price_choice");
    insertProduct(c(), 1,
                  {{"JAEPUMNAME", QStringLiteral("사과")},
                   {"MAECHULDANGA", 12000.0},
                   {"PANMAEPAY1", 4445.0},
                   {"PANMAEPAY2", 1000.0},
                   {"PANMAEPAY3", 0.0},
                   {"SOBIJAGA", 15000.0}});
    // The second UTF-8 byte serves as the key, which works because it differs among the three
    // syllables.
    for (const char* name : {"가", "나", "다"})
        c().execute(QStringLiteral("INSERT INTO GO_DANGA (DANGA_COUNT, DANGA_NAME) VALUES (?, ?)"),
                    {int(name[1]), QString::fromUtf8(name)});
    // The dialog is constructed without a product and takes the grade prices from Jae_Q1, so that
    // dataset must be open on product 1 before the dialog fills its fields.
    db::Dataset& jae = *db.dm().dataset(QStringLiteral("Jae_Q1"));
    products::ProductQuery q;
    q.where = QStringLiteral("JAEPUMCOUNT = 1");
    products::openProductQuery(c(), jae, q);

    TPanMae_IN_DanGa_Form d;
    d.show();
    // Called directly, so the fields are filled whatever the platform does about window
    // activation.
    d.FormActivate();
    EXPECT_EQ(d.Jae_RzNumericEdit1->text(), QStringLiteral("12,000"));
    EXPECT_EQ(d.CurrencyEdit3->text(), QStringLiteral("100"));
    EXPECT_EQ(d.RzNumericEdit1->text(), QStringLiteral("12,000"));
    d.CurrencyEdit3->setText(QStringLiteral("85"));
    EXPECT_EQ(d.price(), 10200);
    EXPECT_EQ(d.RzNumericEdit1->text(), QStringLiteral("10,200"));

    struct Grade {
        int position;
        const char* rate;
        const char* price;
        double result;
    };
    // The rows run in this order on one dialog, and position 3 depends on it: its price is 0, so
    // the 15,000 of the row before remains. 4,445 at 50 % is 2,222.5 and rounds to 2,222.
    const Grade grades[] = {{1, "50", "4,445", 2222},   {2, "33.3", "1,000", 333},
                            {4, "100", "15,000", 15000}, {3, "50", "0", 15000},  // 0 keeps it
                            {0, "100", "12,000", 12000}};
    for (const Grade& g : grades) {
        SCOPED_TRACE(g.position);
        d.RzComboBox2->setCurrentIndex(g.position);
        d.CurrencyEdit3->setText(QString::fromLatin1(g.rate));
        EXPECT_EQ(d.Jae_RzNumericEdit1->text(), QString::fromLatin1(g.price));
        EXPECT_EQ(d.price(), g.result);
    }
    // The drop-down brings the grade names; positions keep their columns.
    d.RzComboBox2DropDown();
    ASSERT_EQ(d.RzComboBox2->count(), 3);
    d.RzComboBox2->setCurrentIndex(1);
    EXPECT_EQ(d.Jae_RzNumericEdit1->text(), QStringLiteral("4,445"));
    d.RzComboBox2->setCurrentIndex(2);
    EXPECT_EQ(d.Jae_RzNumericEdit1->text(), QStringLiteral("1,000"));

    // The rate takes figures only: a typed "nan" leaves the result as it was.
    EXPECT_EQ(test::measureOf(d.CurrencyEdit3), Measure::Percent);
    test::expectFiguresOnly(d.CurrencyEdit3);
    // 1,000 at 50 % is 500. Neither the emptied rate nor the refused letters yield a new result,
    // so price() stays at 500.
    d.CurrencyEdit3->setText(QStringLiteral("50"));
    const double half = d.price();
    d.CurrencyEdit3->clear();
    test::typeKeys(d.CurrencyEdit3, QStringLiteral("nan"));
    EXPECT_EQ(d.price(), half);

    // F9 confirms, F12 cancels, whichever field has the focus.
    d.CurrencyEdit3->setFocus();
    // The event goes to the rate field and not to the dialog, so F9 has to work from a focused
    // child.
    QKeyEvent f9(QEvent::KeyPress, Qt::Key_F9, Qt::NoModifier);
    QApplication::sendEvent(d.CurrencyEdit3, &f9);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    TPanMae_IN_DanGa_Form cancelled;
    cancelled.show();
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    QApplication::sendEvent(cancelled.CurrencyEdit3, &f12);
    EXPECT_EQ(cancelled.QDialog::result(), QDialog::Rejected);
}
