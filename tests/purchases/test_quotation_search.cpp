// The quotation editor's product searches on a real database, through its
// real widgets: the sale and purchase side and their prices, the stock
// warning, the no-hit handling, the multi-product picker and its line-wise
// price, and a quotation from F8 with a picked product to the print preview.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/preview/printform.h"
#include "core/settings.h"
#include "products/windows/productpickers.h"
#include "purchase_fixture.h"
#include "purchases/quotation_ui.h"
#include "purchases/quotationprint.h"
#include "purchases/windows/geuninform.h"
#include "support/shippedtemplates.h"

using namespace vimbo;
using namespace vimbo::purchases;
using vimbo::sales::numberOf;
using vimbo::sales::setNumber;
using vimbo::test::EachModal;
using vimbo::test::MessageRecorder;
using vimbo::test::press;
namespace newslip = vimbo::customers::newslip;

namespace {

// Fixture over a real database reached through h. SetUp fixes the settings and seeds seven
// products, so each test changes only the settings, customer terms or earlier lines it is about.
// The usual path is editorOnSlip() for a stored quotation, customer() for its price level, then
// text in RzEdit2 and RzBitBtn8Click() to run the search, after which the input row's widgets are
// read back. Rows, prices and stock seeded here are the source of the numbers expected further
// down.
class QuotationSearch : public test::PurchaseDb {
  protected:
    void SetUp() override {
        PurchaseDb::SetUp();
        // Baseline for every test. Tests that need another variant overwrite a key afterwards:
        // P_GUGAEK5 "2" empties the size, P_GITA_11 "1" asks a question on no hit where "2" shows
        // a message, and P_GITA_12 "2" goes with the multi-product picker.
        for (const auto& [column, value] : std::vector<std::pair<const char*, const char*>>{
                 {"P_GUGAEK5", "1"},
                 {"P_GITA_11", "2"},
                 {"P_GITA_12", "1"},
                 {"P_JUN_JAEGO3", "1"},
                 {"P_PAN_HAP", "2"}})
            settings::setLanCon1(QString::fromLatin1(column), QString::fromLatin1(value));
        settings::setCon2(QStringLiteral("CON_S_3_B"), 0);
        // 사과 A_단가 1,999 adjusted on 2024-03-01; 배 without stock; 귤 stopped.
        product(11, QStringLiteral("사과"), QStringLiteral("대"), 20, 1500, 1200, 1999,
                QStringLiteral("2024-03-01"), QStringLiteral("사용"));
        // The stock of 0.5 is what raises the warning in the stock test; the other products hold 5
        // or 20, so searching them must not add to that count.
        product(12, QStringLiteral("배"), QStringLiteral("특"), 0.5, 3000, 2500, 2900, QString(),
                QStringLiteral("사용"));
        product(13, QStringLiteral("귤"), QStringLiteral("."), 5, 500, 400, 450, QString(),
                QStringLiteral("중지"));
        // Shares the word "소스" with product 17, so that text finds two products and opens a
        // picker, while "똠양" finds only this one. No earlier line is seeded for it, which makes it
        // the product for the initial-price cases.
        product(14, QStringLiteral("똠양꿍 소스"), QStringLiteral("1L"), 5, 7000, 5000, 6500,
                QString(), QStringLiteral("사용"));
        // Stored in lower case and searched as "LEMON", so it also shows that the name search
        // ignores case.
        product(15, QStringLiteral("lemon tea"), QStringLiteral("."), 5, 800, 600, 700, QString(),
                QStringLiteral("사용"));
        // The empty state reaches the table as NULL, not as an empty string; a search by text must
        // pass over it just as it does over a stopped product.
        product(16, QStringLiteral("빈상태"), QStringLiteral("."), 5, 800, 600, 700, QString(),
                QString());
        product(17, QStringLiteral("양념 소스"), QStringLiteral("500g"), 5, 4000, 3000, 3500,
                QString(), QStringLiteral("사용"));
    }
    // Inserts one product. The argument a goes to PANMAEPAY1, the column the A_단가 level prices
    // from, while sale and purchase go to MAECHULDANGA and MAEIBDANGA. An empty adjusted or state
    // is stored as NULL.
    void product(int key, const QString& name, const QString& spec, double stock, double sale,
                 double purchase, double a, const QString& adjusted, const QString& state) {
        h.conn().execute(
            QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, DANWI, COLOR, "
                           "HEUNJAEGO, MAECHULDANGA, MAEIBDANGA, PANMAEPAY1, JAEPUMDATE, JAE_STOP) "
                           "VALUES (?, ?, ?, 'EA', 'C1', ?, ?, ?, ?, ?, ?)"),
            {key, name, spec, stock, sale, purchase, a,
             adjusted.isEmpty() ? QVariant() : QVariant(adjusted),
             state.isEmpty() ? QVariant() : QVariant(state)});
    }
    // Sets the price level and the discount percentage of customer 1, the customer used by all the
    // tests. An empty level is stored as an empty string.
    void customer(const QString& level, double discount) {
        h.conn().execute(QStringLiteral("UPDATE GOGAEK SET DANGACHACK_NAME = ?, DAMDANGHAISA = ? "
                                        "WHERE GOGAEKCOUNT = 1"),
                         {level, discount});
        // An open customer dataset would still hold the old terms after the direct UPDATE, so its
        // row is read again. The check is needed because some tests call this before any customer
        // has been chosen.
        if (h.ds("Go_Query1").isOpen()) h.ds("Go_Query1").refreshRow();
    }
    // An earlier line of customer 1.
    void earlier(int key, int product, int kind, double price, const QString& date,
                 const QString& name = QStringLiteral("사과"),
                 const QString& spec = QStringLiteral("대")) {
        // The line goes under header 999, which no test opens, so it can serve as price history
        // without appearing among the editor's own lines. Kind 5 is treated as a sale and 6 as a
        // purchase. The default texts match product 11, so a line for another product needs its
        // own name and size if it is to be matched by text.
        h.conn().execute(QStringLiteral("INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, "
                                        "SAE_GO_COUNT, JAEPUMCOUNT, SAE_GUBUN, DANGA, PANMAEDATE, "
                                        "S_JAEPUM_NAME, S_GUGAEK) VALUES (?, 999, 1, ?, ?, ?, ?, ?, ?)"),
                         {key, product, kind, price, date, name, spec});
    }
    // The editor over a stored quotation of customer 1.
    TGeun_IN_Form* editorOnSlip(int key) {
        // The order matters: the slip must exist before the customer's slips are loaded, the
        // header must be current before its lines are reloaded, and the window opens last, on that
        // state. The checks are EXPECT because ASSERT cannot be used in a function that returns a
        // value. The caller owns the returned window.
        h.addSlip(key, 1, 9, QStringLiteral("견적서"), QDate(2024, 5, 10));
        h.chooseCustomer(1);
        EXPECT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), key));
        customers::hub::reloadLines(h.dm());
        auto* w = qobject_cast<TGeun_IN_Form*>(openWindow(newslip::kQuotationEditor));
        EXPECT_TRUE(w);
        return w;
    }
};

}  // namespace

// One case per row: what the input row shows after a search whose text finds
// exactly one product.
TEST_F(QuotationSearch, BothSidesPriceAsTheirTables) {
    MessageRecorder rec;
    std::unique_ptr<TGeun_IN_Form> e(editorOnSlip(300));
    const QString plain = QStringLiteral("규   격");
    const QString price = QStringLiteral("단 가");
    // Title 0 is a sale title and 1 the purchase order. Price and quantity are what the row must
    // show afterwards: 1999 less 15 % is 1699.15, shown as 1699; a quantity of 0 becomes 1, but
    // one already entered, such as 3, is kept. An expected price of 7 means that the search left
    // the price alone, since 7 is put there before each search.
    struct Case {
        const char* what;
        int title;
        QString level;
        double discount;
        int con3b;
        QString text;
        double quantityBefore;
        double price, quantity;
        QString sizeCaption, priceCaption;
        const char* figureCaption;
        double figure;
    } const cases[] = {
        {"A_단가 15 %", 0, "A_단가", 15, 0, "사과", 0, 1699, 1, plain, price, "매출", 1500},
        {"A_단가 0 %", 0, "A_단가", 0, 0, "사과", 3, 1999, 3, plain, price, "매출", 1500},
        {"purchase order keeps A_단가's price", 1, "A_단가", 15, 0, "사과", 0, 7, 1, plain, price,
         "매입", 1200},
        {"purchase order, 매입 단가 undiscounted", 1, "매입 단가", 15, 0, "사과", 0, 1200, 1, plain,
         price, "매입", 1200},
        {"sale on or after the adjustment", 0, "이전 단가", 0, 0, "사과", 0, 1450, 1,
         "규   격(2024-03-02 이전단가)", price, "매출", 1500},
        {"empty level is the previous price", 0, "", 0, 0, "사과", 0, 1450, 1,
         "규   격(2024-03-02 이전단가)", price, "매출", 1500},
        {"purchase side: previous purchase whatever its date", 1, "이전 단가", 0, 0, "사과", 0, 1100,
         1, plain, price, "매입", 1200},
        {"purchase side, empty level keeps the price", 1, "", 0, 0, "사과", 0, 7, 1, plain, price,
         "매입", 1200},
        {"no earlier sale", 0, "이전 단가", 0, 0, "똠양", 0, 7000, 1, plain, "초기매출단가", "매출",
         7000},
        {"no earlier sale, CON_S_3_B 1", 0, "이전 단가", 0, 1, "LEMON", 0, 0, 1, plain,
         "초기매출단가", "매출", 800},
        {"no earlier purchase", 1, "이전 단가", 0, 0, "똠양꿍", 0, 0, 1, plain, "초기매입단가", "매입",
         5000},
    };
    // Two sales on 2024-03-02 (the higher key gives the price) and a purchase before the date.
    earlier(5001, 11, 5, 1400, QStringLiteral("2024-03-02"));
    earlier(5002, 11, 5, 1450, QStringLiteral("2024-03-02"));
    // Dated before the adjustment of 2024-03-01 on purpose: the purchase side must still return
    // 1100, whereas a sale that old would give way to the current sale price.
    earlier(5003, 11, 6, 1100, QStringLiteral("2024-01-02"));
    // All rows share one editor, so each round sets the terms, the setting and the title anew and
    // clears the input row before filling it. The trace names the row that fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        customer(c.level, c.discount);
        settings::setCon2(QStringLiteral("CON_S_3_B"), c.con3b);
        e->ui->RzComboBox2->setCurrentIndex(c.title);
        e->RzBitBtn5Click();
        // Set by hand so that a dated caption from the round before cannot pass as the result of
        // this one.
        e->ui->Label17->setText(plain);
        // A marker no product costs: it tells a price left untouched (7) from one really set to 0.
        setNumber(e->ui->CurrencyEdit2, 7);
        setNumber(e->ui->CurrencyEdit3, c.quantityBefore);
        e->ui->RzEdit2->setText(c.text);
        e->RzBitBtn8Click();
        EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), c.price);
        EXPECT_EQ(numberOf(e->ui->CurrencyEdit3), c.quantity);
        // The amount must follow both fields, for example 1999 × 3 = 5997 in the row that starts
        // with quantity 3.
        EXPECT_EQ(numberOf(e->ui->CurrencyEdit4), c.price * c.quantity);
        EXPECT_EQ(e->ui->Label17->text(), c.sizeCaption);
        EXPECT_EQ(e->ui->Label19->text(), c.priceCaption);
        EXPECT_EQ(e->ui->Label4->text(), QString::fromUtf8(c.figureCaption));
        // The side figure depends on the title alone, not on the customer's level: product 11
        // shows 1500 on the sale side and 1200 on the purchase order, whatever price was filled
        // in.
        EXPECT_EQ(numberOf(e->ui->RzNumericEdit2), c.figure);
        // Holds even for the product whose size is ".", because P_GUGAEK5 is "1" here and the size
        // is carried over.
        EXPECT_FALSE(e->ui->RzEdit3->text().isEmpty());
    }
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    EXPECT_EQ(h.ds("SaeBu_Query1").rowCount(), 0);  // a search writes nothing

    // The sale before the adjustment date: today's sale price, the date of the adjustment.
    h.conn().execute(QStringLiteral("UPDATE JAEPUM SET JAEPUMDATE = '2024-03-05' WHERE JAEPUMCOUNT = 11"));
    customer(QStringLiteral("이전 단가"), 0);
    e->ui->RzComboBox2->setCurrentIndex(0);
    e->RzBitBtn5Click();
    e->ui->RzEdit2->setText(QStringLiteral("사과"));
    e->RzBitBtn8Click();
    // Both sales of 2024-03-02 are now older than the adjustment, so 1450 no longer applies.
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), 1500);
    EXPECT_EQ(e->ui->Label17->text(), QStringLiteral("규   격(2024-03-05 조정단가)"));
    // The blue initial caption.
    e->ui->RzEdit2->setText(QStringLiteral("lemon"));
    e->RzBitBtn8Click();
    EXPECT_EQ(e->ui->Label19->palette().color(QPalette::WindowText), QColor(Qt::blue));
    // Clearing the row must also restore the price caption, or the next product would be entered
    // under the initial-price wording.
    e->RzBitBtn5Click();
    EXPECT_EQ(e->ui->Label19->text(), QStringLiteral("단 가"));
}

TEST_F(QuotationSearch, SpecStockWarningNoHitAndStoppedProducts) {
    MessageRecorder rec;
    std::unique_ptr<TGeun_IN_Form> e(editorOnSlip(301));
    customer(QStringLiteral("A_단가"), 0);
    // P_GuGaek5 "2": the size is emptied, the material number left.
    settings::setLanCon1(QStringLiteral("P_GUGAEK5"), QStringLiteral("2"));
    // A value no product has, so its survival shows that the search did not write to this field.
    e->ui->eJaJaeNO->setText(QStringLiteral("X9"));
    e->ui->RzEdit2->setText(QStringLiteral("사과"));
    e->RzBitBtn8Click();
    EXPECT_TRUE(e->ui->RzEdit3->text().isEmpty());
    EXPECT_EQ(e->ui->eJaJaeNO->text(), QStringLiteral("X9"));
    settings::setLanCon1(QStringLiteral("P_GUGAEK5"), QStringLiteral("1"));

    // Stock 0.5 warns on the sale side only.
    int warnings = 0;
    // The callback must close the window, otherwise the click that opened it would not return. It
    // stays active until the test ends.
    EachModal warn([&](QWidget* w) {
        ++warnings;
        w->close();
    });
    e->ui->RzEdit2->setText(QStringLiteral("배"));
    e->RzBitBtn8Click();
    EXPECT_EQ(warnings, 1);
    // Same product, same stock, only the title differs; the count staying at 1 shows that the
    // purchase order does not warn.
    e->ui->RzComboBox2->setCurrentIndex(1);
    e->ui->RzEdit2->setText(QStringLiteral("배"));
    e->RzBitBtn8Click();
    EXPECT_EQ(warnings, 1);
    e->ui->RzComboBox2->setCurrentIndex(0);

    // A stopped product and one with an empty state are not found by text.
    for (const char* name : {"귤", "빈상태", "없는상품"}) {
        SCOPED_TRACE(name);
        // Emptied each round, so the comparison with a one-element list also proves that the
        // message comes exactly once per search.
        rec.messages.clear();
        e->RzBitBtn5Click();
        e->ui->RzEdit2->setText(QString::fromUtf8(name));
        e->RzBitBtn8Click();
        EXPECT_EQ(rec.messages, QStringList{QStringLiteral("검색한 상품(제품) 자료가 없습니다.")});
        EXPECT_EQ(e->ui->RzEdit2->text(), QString::fromUtf8(name));
    }
    // With P_GITA_11 "1" the question; No leaves the row.
    settings::setLanCon1(QStringLiteral("P_GITA_11"), QStringLiteral("1"));
    rec.answer = false;
    rec.questionTitles.clear();
    // Searches again for the text the last round of the loop left in the row.
    e->RzBitBtn8Click();
    EXPECT_EQ(rec.questionTitles, QStringList{QStringLiteral("상품없음")});
    EXPECT_EQ(e->ui->RzEdit2->text(), QStringLiteral("없는상품"));
}

TEST_F(QuotationSearch, ThePickerPricesEveryMarkAndSavesSeveral) {
    MessageRecorder rec;
    settings::setLanCon1(QStringLiteral("P_GITA_12"), QStringLiteral("2"));
    settings::setLanCon1(QStringLiteral("P_JUN_JAEGO3"), QStringLiteral("2"));
    std::unique_ptr<TGeun_IN_Form> e(editorOnSlip(310));
    customer(QStringLiteral("이전 단가"), 0);
    // A sale of "사과 대" saved from another product record: found by its texts.
    earlier(5101, 99, 5, 1300, QStringLiteral("2024-04-01"));
    // One hit: filled with quantity 1, priced, nothing saved.
    e->ui->RzEdit2->setText(QStringLiteral("사과"));
    e->RzBitBtn8Click();
    EXPECT_EQ(e->ui->RzEdit2->text(), QStringLiteral("사과"));
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit3), 1);
    // The sale of 2024-04-01 is later than the adjustment of 2024-03-01, so it beats the current
    // sale price of 1500 although its product key is 99.
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), 1300);
    EXPECT_EQ(e->ui->Label17->text(), QStringLiteral("규   격(2024-04-01 이전단가)"));
    EXPECT_EQ(h.ds("SaeBu_Query1").rowCount(), 0);

    // Several: marks 2, 5 and 1; the second refused by the database does not
    // stop the third; one mark left at 0 is passed over.
    h.conn().executeDdl(QStringLiteral("CREATE EXCEPTION E_TEST_LINE 'line refused'"));
    // Only the line for "배" is refused, which is the middle of the three marks; a picker that
    // stopped at the first failure would lose the third. The exception has to exist before the
    // trigger that names it.
    h.conn().executeDdl(QStringLiteral(
        "CREATE TRIGGER T_TEST_LINE FOR PANMAE BEFORE INSERT AS BEGIN "
        "IF (NEW.S_JAEPUM_NAME = '배') THEN EXCEPTION E_TEST_LINE; END"));
    // Drops statements prepared before the trigger existed, so the inserts that follow are
    // prepared against the changed table.
    h.conn().clearStatementCache();
    e->RzBitBtn5Click();
    e->ui->RzEdit2->setText(QString());
    // With an empty search text the picker offers the products to mark. typeDigit() works on the
    // current row, hence the locate() before each mark. A failed ASSERT in here leaves only the
    // callback, not the test.
    EachModal drive([&](QWidget* w) {
        auto* picker = qobject_cast<products::TJP_DongName_22a_FM*>(w);
        ASSERT_TRUE(picker);
        db::Dataset* rows = picker->JP_Dong_Q();
        for (const auto& [name, mark] :
             {std::pair{"사과", 2}, std::pair{"배", 5}, std::pair{"똠양꿍 소스", 1}}) {
            ASSERT_TRUE(rows->locate(QStringLiteral("JAEPUMNAME"), QString::fromUtf8(name)));
            picker->typeDigit(mark, false);
        }
        picker->bt_ApplyClick();
    });
    e->RzBitBtn8Click();
    db::Dataset& lines = h.ds("SaeBu_Query1");
    // Three products were applied and one refused, leaving two lines. ASSERT, because the loop
    // below moves to rows 0 and 1.
    ASSERT_EQ(lines.rowCount(), 2);
    // Keyed by name, so the check does not depend on the order in which the lines were saved.
    QMap<QString, double> quantities;
    for (int r = 0; r < 2; ++r) {
        lines.moveTo(r);
        quantities[lines.text(QStringLiteral("S_JAEPUM_NAME"))] = lines.number(QStringLiteral("SURANG"));
        // The lines take kind 9, the same value editorOnSlip() gives the slip itself.
        EXPECT_EQ(lines.integer(QStringLiteral("SAE_GUBUN")), 9);
    }
    EXPECT_EQ(quantities.value(QStringLiteral("사과")), 2);
    EXPECT_EQ(quantities.value(QStringLiteral("똠양꿍 소스")), 1);
    EXPECT_EQ(e->ui->Label4->text(), QStringLiteral("매출"));
    // The refused line is reported once and the two saved ones cause no message.
    EXPECT_EQ(rec.messages.size(), 1) << rec.messages.join('\n').toStdString();
}

TEST_F(QuotationSearch, PickerPricesOnThePurchaseOrderAndTheSecondSettingWins) {
    MessageRecorder rec;
    settings::setLanCon1(QStringLiteral("P_GITA_12"), QStringLiteral("2"));
    std::unique_ptr<TGeun_IN_Form> e(editorOnSlip(311));
    customer(QStringLiteral("이전 단가"), 0);
    // The purchase order: no earlier purchase, "초기매입단가" and 0.
    e->ui->RzComboBox2->setCurrentIndex(1);
    e->ui->RzEdit2->setText(QStringLiteral("똠양"));
    e->RzBitBtn8Click();
    EXPECT_EQ(e->ui->Label19->text(), QStringLiteral("초기매입단가"));
    // The product's own purchase price of 5000 is not used as a substitute when there is no
    // earlier purchase.
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), 0);
    EXPECT_EQ(e->ui->Label4->text(), QStringLiteral("매입"));
    // A sale title: the sale price under CON_S_3_B 0, but CON_S_3 "2" wins.
    e->ui->RzComboBox2->setCurrentIndex(0);
    // SetUp left CON_S_3_B at 0, under which this product would be priced at 7000; the 0 expected
    // below can therefore come only from CON_S_3.
    settings::setLanCon1(QStringLiteral("CON_S_3"), QStringLiteral("2"));
    e->RzBitBtn8Click();
    EXPECT_EQ(e->ui->Label19->text(), QStringLiteral("초기매출단가"));
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), 0);
    // A level prices on the purchase order too, less the discount.
    e->RzBitBtn5Click();
    customer(QStringLiteral("A_단가"), 10);
    e->ui->RzComboBox2->setCurrentIndex(1);
    e->ui->RzEdit2->setText(QStringLiteral("사과"));
    e->RzBitBtn8Click();
    // 1999 less 10 % is 1799.1, shown as 1799. With P_GITA_12 "1" the same level leaves the
    // purchase order's price untouched, as the first test shows.
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), 1799);
}

// As a user: F8, part of a name, Enter, one of two picked and priced, Enter
// saves; F9 opens the preview on the quotation template.
TEST_F(QuotationSearch, AQuotationFromF8ToThePreview) {
    MessageRecorder rec;
    test::installShippedTemplates();
    // Set before the hub opens, so the customer is loaded with this level already.
    customer(QStringLiteral("A_단가"), 0);
    auto* hub = openHub(1);
    // Filled by the driver once the editor is up; still 0 afterwards means that the editor never
    // appeared.
    int slip = 0;
    QString previewed;
    // One callback serves every window of the run and is re-entered: while its editor part is
    // still running, Enter opens the picker and F9 the preview, and each is handled by a nested
    // call that must finish before the editor part goes on.
    EachModal drive([&](QWidget* w) {
        if (auto* picker = qobject_cast<products::TJaePum_DongName_Form*>(w)) {
            // The picker takes the current row of the shared Jae_Q1 dataset, so the product is
            // chosen by moving that dataset.
            DM1->dataset(QStringLiteral("Jae_Q1"))->locate(QStringLiteral("JAEPUMCOUNT"), 14);
            picker->RzBitBtn1Click();
            return;
        }
        if (auto* p = qobject_cast<preview::TMain_Print_Form*>(w)) {
            previewed = p->shownReport().name;
            p->close();
            return;
        }
        auto* e = qobject_cast<TGeun_IN_Form*>(w);
        if (!e) {
            // An unexpected window is reported by class name and closed, so that the run fails
            // instead of hanging.
            ADD_FAILURE() << w->metaObject()->className();
            w->close();
            return;
        }
        slip = currentHeader();
        e->ui->RzEdit2->setText(QStringLiteral("소스"));  // two sauces: the picker
        press(e->ui->RzEdit2, Qt::Key_Return);
        EXPECT_EQ(e->ui->RzEdit2->text(), QStringLiteral("똠양꿍 소스"));
        EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), 6500);
        // Focus is moved in and out around the typing so that the field's own handlers run, as
        // they would for a user.
        test::focusIn(e->ui->CurrencyEdit3);
        e->ui->CurrencyEdit3->setText(QStringLiteral("2"));
        test::focusOut(e->ui->CurrencyEdit3);
        press(e->ui->eBigo, Qt::Key_Return);
        EXPECT_EQ(h.ds("SaeBu_Query1").rowCount(), 1);
        press(e->ui->RzEdit2, Qt::Key_F9);
        press(e->ui->RzEdit2, Qt::Key_F12);
    });
    // Returns only after the driver has gone through editor, picker and preview, so the results
    // can be checked straight after it.
    hub->RzBitBtn29Click();
    ASSERT_NE(slip, 0);
    EXPECT_EQ(previewed, kQuotationTemplate);
    // The header must have taken its name from the saved line's product.
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT PANMAENAME FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                          {slip})
                  .toString(),
              QStringLiteral("똠양꿍 소스"));
    delete hub;
}

TEST_F(QuotationSearch, PrintRefusalsAndTheLetterOfAnOfficialLetter) {
    MessageRecorder rec;
    test::installShippedTemplates();
    std::unique_ptr<TGeun_IN_Form> e(editorOnSlip(320));
    e->RzBitBtn9Click();
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("자료가 없는 상태에서는 인쇄할수 없습니다.")});
    // Writes 148 lines, one more than the 147 that can be printed, with keys 7001 to 7148 directly
    // into slip 320.
    h.conn().execute(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 148) DO BEGIN "
        "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, S_JAEPUM_NAME, SURANG, "
        "DANGA, PANMAEPAY) VALUES (:I + 7000, 320, :I, '품목' || :I, 1, 10, 10); I = I + 1; END "
        "END"));
    // The rows were inserted past the editor, so its lines are read again before printing; the
    // messages are cleared after that, leaving only those of the print.
    e->RzBitBtn22Click();
    rec.messages.clear();
    e->RzBitBtn9Click();
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_EQ(rec.messages[0], QStringLiteral("세부자료는 최대5장(147개)까지 출력할수 있습니다.\r\r"
                                              "(전표자료를 나누어서 출력하시기 바랍니다.)\r\r"
                                              "- 출력불가 -"));
    // A refused print must leave nothing behind in the tables the report is fed from.
    EXPECT_EQ(h.ds("kbmMemTable1").rowCount(), 0);
    EXPECT_EQ(h.ds("kbmMemTable2").rowCount(), 0);
    // An official letter prints the price letter, its terms as just typed.
    h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET JUNPU_GUBUN = 20000, JUNPU_GUBUN_S = "
                                    "'공문서' WHERE PANMAE_TOP_COUNT = 320"));
    // The refresh has to come before edit(): it fetches the changed slip type, and afterwards it
    // could discard the typed terms, which are deliberately not posted.
    h.ds("PanTop_Query1").refreshRow();
    h.ds("PanTop_Query1").edit();
    h.ds("PanTop_Query1").setValue(QStringLiteral("NABPUM_YESNO"), QStringLiteral("6월 1일부터"));
    QString previewed;
    EachModal drive([&](QWidget* w) {
        if (auto* p = qobject_cast<preview::TMain_Print_Form*>(w)) previewed = p->shownReport().name;
        w->close();
    });
    rec.messages.clear();
    e->RzBitBtn9Click();
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    EXPECT_EQ(previewed, kPriceLetterTemplate);
    // The same 148 lines that were refused for the quotation all reach the letter, so the limit
    // does not apply to it.
    EXPECT_EQ(h.ds("kbmMemTable2").rowCount(), 148);
    EXPECT_EQ(h.ds("kbmMemTable1").text(QStringLiteral("NABPUM_YESNO")), QStringLiteral("6월 1일부터"));
}

TEST_F(QuotationSearch, TheTwoStepLookupAndTheSpecFactorWhereSwitchedOn) {
    MessageRecorder rec;
    // Three products share one name and differ in size, which the two-step lookup needs. The third
    // is stopped and has a lower-case size, for the two special cases below.
    product(21, QStringLiteral("볼트"), QStringLiteral("A"), 5, 100, 80, 90, QString(),
            QStringLiteral("사용"));
    product(22, QStringLiteral("볼트"), QStringLiteral("B"), 5, 200, 160, 180, QString(),
            QStringLiteral("사용"));
    product(23, QStringLiteral("볼트"), QStringLiteral("x"), 5, 300, 240, 270, QString(),
            QStringLiteral("중지"));
    customer(QStringLiteral("매출 단가"), 0);
    const QString section = TGeun_IN_Form::kVariantSection;
    {
        // Off: Enter in the size moves on, the size leaves the amount alone.
        std::unique_ptr<TGeun_IN_Form> e(editorOnSlip(330));
        e->ui->RzEdit2->setText(QStringLiteral("볼트"));
        e->ui->RzEdit3->setText(QStringLiteral("A"));
        press(e->ui->RzEdit3, Qt::Key_Return);
        // The price is still 0, so Enter in the size field did not run a search.
        EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), 0);
        // An amount no calculation here would give; it must survive the change of size to "2".
        setNumber(e->ui->CurrencyEdit4, 50);
        e->ui->RzEdit3->setText(QStringLiteral("2"));
        EXPECT_EQ(numberOf(e->ui->CurrencyEdit4), 50);
    }
    TDM1::ExeIni_Write(section, QStringLiteral("품명그룹검색"), QStringLiteral("1"));
    TDM1::ExeIni_Write(section, QStringLiteral("규격배수"), QStringLiteral("1"));
    // If the switch was not stored, everything below would fail for the wrong reason, so the test
    // stops here.
    ASSERT_EQ(TDM1::ExeIni_Read(section, QStringLiteral("품명그룹검색")), QStringLiteral("1"));
    std::unique_ptr<TGeun_IN_Form> e(editorOnSlip(331));
    // The name list shows "볼트" once; the pick puts the name into the row.
    int names = -1;
    // Held by pointer so that it can be dropped before the second driver is set up; it accepts
    // only the name list and would fail on the product list. Starting names at -1 tells "never
    // opened" from "not in the list".
    auto pickName = std::make_unique<EachModal>([&](QWidget* w) {
        auto* list = qobject_cast<products::TJaePum_DongName_3_Form*>(w);
        ASSERT_TRUE(list);
        names = 0;
        db::Dataset* rows = list->JP_Dong_Q();
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->valueAt(r, rows->fieldIndex(QStringLiteral("JAEPUMNAME"))).toString() ==
                QStringLiteral("볼트"))
                ++names;
        ASSERT_TRUE(rows->locate(QStringLiteral("JAEPUMNAME"), QStringLiteral("볼트")));
        list->RzBitBtn1Click();
    });
    // "트" is only the end of "볼트", so the name list is reached by part of a name.
    e->ui->RzEdit2->setText(QStringLiteral("트"));
    e->RzBitBtn8Click();
    pickName.reset();
    EXPECT_EQ(names, 1);
    EXPECT_EQ(e->ui->RzEdit2->text(), QStringLiteral("볼트"));
    // Enter with the size typed in lower case takes the product of that size.
    e->ui->RzEdit3->setText(QStringLiteral("a"));
    press(e->ui->RzEdit3, Qt::Key_Return);
    EXPECT_EQ(e->ui->RzEdit3->text(), QStringLiteral("A"));
    // 100 is the sale price of size A, as the level "매출 단가" asks for; 200 would mean that size B
    // was taken.
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), 100);
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit3), 1);
    // A stored lower-case size is never found by its typed letters: the question.
    rec.answer = false;
    e->ui->RzEdit3->setText(QStringLiteral("x"));
    press(e->ui->RzEdit3, Qt::Key_Return);
    // The question appears although P_GITA_11 is "2", the value under which the plain search shows
    // a message instead.
    EXPECT_EQ(rec.questionTitles, QStringList{QStringLiteral("상품없음")});
    // An empty size lists every product of the name.
    int listed = -1;
    EachModal pickProduct([&](QWidget* w) {
        auto* list = qobject_cast<products::TJaePum_DongName_Form*>(w);
        ASSERT_TRUE(list);
        listed = DM1->dataset(QStringLiteral("Jae_Q1"))->rowCount();
        DM1->dataset(QStringLiteral("Jae_Q1"))->locate(QStringLiteral("JAEPUMCOUNT"), 22);
        list->RzBitBtn1Click();
    });
    e->ui->RzEdit3->clear();
    press(e->ui->RzEdit3, Qt::Key_Return);
    // The stopped product is listed too, unlike in the search by text, so the count is 3 and not
    // 2.
    EXPECT_EQ(listed, 3);
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), 200);

    // Size factor: 2.5 × 3 × 1,001 = 7,507.5, rounded up; "1 2" becomes 12.
    setNumber(e->ui->CurrencyEdit3, 3);
    setNumber(e->ui->CurrencyEdit2, 1001);
    e->ui->RzEdit3->setText(QStringLiteral("2.5"));
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit4), 7508);
    e->ui->RzEdit3->setText(QStringLiteral("1 2"));
    EXPECT_EQ(e->ui->RzEdit3->text(), QStringLiteral("12"));
    // The amount follows the corrected size: 12 × 3 × 1,001 = 36,036.
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit4), 36036);
    e->ui->RzEdit3->setText(QStringLiteral("대"));
    // A size that is not a number counts as factor 0, so the amount becomes 0 rather than falling
    // back to quantity times price.
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit4), 0);
    // These switches are not part of the test database, so they are emptied by hand to keep them
    // from reaching other tests.
    TDM1::ExeIni_Write(section, QStringLiteral("품명그룹검색"), QString());
    TDM1::ExeIni_Write(section, QStringLiteral("규격배수"), QString());
}
