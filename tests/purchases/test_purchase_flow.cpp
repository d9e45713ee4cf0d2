// Purchases through the windows on a real database: the product lookups and
// the prices they propose for the supplier, the quantity picker, the no-hit
// offer, and a purchase from F7 in the customer window to the closed slip.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/settings.h"
#include "products/productpicks.h"
#include "products/windows/jaepumform.h"
#include "products/windows/registerproducts.h"
#include "products/windows/productpickers.h"
#include "purchase_fixture.h"
#include "sales/pricechoice.h"

using namespace vimbo;
using namespace vimbo::purchases;
using vimbo::sales::numberOf;
using vimbo::sales::setNumber;
using vimbo::test::EachModal;
using vimbo::test::MessageRecorder;
using vimbo::test::press;
namespace newslip = vimbo::customers::newslip;

namespace {

// The products start with stock 50 each and differ in purchase price, so a price or stock in an
// assertion points to one product. Product 11 costs 100, product 12 costs 150 and product 13 costs
// 40.
class PurchaseFlow : public test::PurchaseDb {
  protected:
    void SetUp() override {
        // The base class goes first because the product rows below are written through its h
        // connection.
        PurchaseDb::SetUp();
        // Defaults for the whole fixture. Tests that need another path override single values
        // afterwards, such as P_GITA_11, P_GITA_12, P_GUGAEK5 and P_NEW_9.
        for (const auto& [column, value] : std::vector<std::pair<const char*, const char*>>{
                 {"P_GUGAEK5", "1"},
                 {"P_JUNPU_JP_AUTO", "1"},
                 {"P_PAN_HAP", "2"},
                 {"P_GITA_11", "2"},
                 {"P_GITA_12", "1"},
                 {"P_JUN_JAEGO3", "2"},
                 {"P_MAEIB_DANGA4", "3"},
                 {"P_NEW_9", "1"}})
            settings::setLanCon1(QString::fromLatin1(column), QString::fromLatin1(value));
        product(11, QStringLiteral("볼트 M8"), 100, 50);
        product(12, QStringLiteral("볼트 M10"), 150, 50);
        product(13, QStringLiteral("너트 M8"), 40, 50);
    }
    // The sale price is 999 for each product, so a lookup that reads MAECHULDANGA instead of
    // MAEIBDANGA cannot match an expected value. The stock goes into both stock columns, so they
    // start out equal.
    void product(int key, const QString& name, double purchasePrice, double stock) {
        h.conn().execute(
            QStringLiteral("INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, DANWI, COLOR, "
                           "MAEIBDANGA, MAECHULDANGA, SIL_HEUNJAEGO, HEUNJAEGO, JAE_STOP) "
                           "VALUES (?, ?, 'S', 'EA', 'C1', ?, 999, ?, ?, '사용')"),
            {key, name, purchasePrice, stock, stock});
    }
    // The column name is pasted into the SQL text because a placeholder cannot stand for an
    // identifier; pass literals only. A missing row or a NULL reads as 0.
    double productValue(int key, const char* column) {
        return h.conn()
            .scalar(QStringLiteral("SELECT %1 FROM JAEPUM WHERE JAEPUMCOUNT = ?").arg(QLatin1String(column)),
                    {key})
            .toDouble();
    }
    // Sets the price level of customer 1, the supplier in these tests.
    void level(const QString& level) {
        h.conn().execute(QStringLiteral("UPDATE GOGAEK SET DANGACHACK_NAME = ? WHERE GOGAEKCOUNT = 1"),
                         {level});
        // The UPDATE goes straight to the table, so an open Go_Query1 has to reread its row or it
        // would still hold the old level.
        if (h.ds("Go_Query1").isOpen()) h.ds("Go_Query1").refreshRow();
    }
};

// The single search and its prices, one case per row: what the row shows after
// searching a name that finds exactly one product.
TEST_F(PurchaseFlow, TheSingleSearchPricesForTheSupplier) {
    MessageRecorder rec;
    std::unique_ptr<TMaeIB_IN_Form> e(editorOnSlip(300));
    // An earlier purchase of the M10 bolt from this supplier, and one of the nut.
    h.conn().execute(QStringLiteral(
        "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, SAE_GO_COUNT, JAEPUMCOUNT, SAE_GUBUN, "
        "DANGA, PANMAEDATE, S_JAEPUM_NAME, SAEBU_GIBUN_NAME) VALUES (5001, 999, 1, 12, 6, 133, "
        "'2024-04-02', '볼트 M10', '매입')"));
    // The first fields are the inputs: the customer's level, P_NEW_9, P_GUGAEK5 and the name to
    // search. The rest is what the entry row must show afterwards.
    struct Case {
        const char* what;
        QString level;
        const char* newNine;
        const char* gugaek;
        QString name;
        double price, amount;
        QString spec, sizeCaption, priceCaption;
    };
    const QString plain = QStringLiteral("규   격");
    // "M10" matches only product 12 and "너트" only product 13, so no picker opens. With the
    // earlier-price level the bolt takes 133 from the inserted purchase, not its own 150. The nut
    // has no such purchase, so P_NEW_9 decides between 0 and its purchase price of 40.
    const Case cases[] = {
        {"purchase level", QStringLiteral("매입 단가"), "1", "1", QStringLiteral("M10"), 150, 150,
         QStringLiteral("S"), plain, QStringLiteral("단 가")},
        {"sale level takes the purchase price", QStringLiteral("매출 단가"), "1", "1",
         QStringLiteral("M10"), 150, 150, QStringLiteral("S"), plain, QStringLiteral("단 가")},
        {"earlier purchase", QStringLiteral("이전 단가"), "1", "1", QStringLiteral("M10"), 133, 133,
         QStringLiteral("S"), QStringLiteral("규   격(2024-04-02 이전단가)"), QStringLiteral("단 가")},
        {"no earlier purchase: 0", QStringLiteral("이전 단가"), "1", "1", QStringLiteral("너트"), 0,
         0, QStringLiteral("S"), plain, QStringLiteral("초기매입단가")},
        {"no earlier purchase, P_NEW_9 2", QStringLiteral("이전 단가"), "2", "1",
         QStringLiteral("너트"), 40, 40, QStringLiteral("S"), plain, QStringLiteral("초기매입단가")},
        {"other levels keep the price; 2 empties the size", QStringLiteral("A_단가"), "1", "2",
         QStringLiteral("M10"), 7, 7, QString(), plain, QStringLiteral("단 가")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level(c.level);
        settings::setLanCon1(QStringLiteral("P_NEW_9"), QString::fromLatin1(c.newNine));
        settings::setLanCon1(QStringLiteral("P_GUGAEK5"), QString::fromLatin1(c.gugaek));
        e->RzBitBtn5Click();
        // The earlier-price case writes a date into this caption. Resetting it keeps that text
        // from leaking into the next case.
        e->ui->Label17->setText(plain);
        // 7 is no product's price, so it shows whether the search wrote the field. A proposal of 0
        // must replace it, while the "A_단가" level must leave it, giving the amount 1 × 7 = 7.
        setNumber(e->ui->CurrencyEdit2, 7);
        e->ui->RzEdit2->setText(c.name);
        e->RzBitBtn8Click();
        EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), c.price);
        EXPECT_EQ(numberOf(e->ui->CurrencyEdit3), 1);
        EXPECT_EQ(numberOf(e->ui->CurrencyEdit4), c.amount);
        EXPECT_EQ(e->ui->RzEdit3->text(), c.spec);
        EXPECT_EQ(e->ui->Label17->text(), c.sizeCaption);
        EXPECT_EQ(e->ui->Label19->text(), c.priceCaption);
        EXPECT_EQ(numberOf(e->ui->RzNumericEdit1), 50);  // 현재고
    }
    // Checked before the no-hit search, which does add a message.
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();

    // No hit: the message; with P_GITA_11 "1" the offer, Yes registers and fills.
    e->RzBitBtn5Click();
    e->ui->RzEdit2->setText(QStringLiteral("없는자재"));
    e->RzBitBtn8Click();
    // value(0) gives an empty string when nothing was recorded, so a missing message fails the
    // comparison instead of indexing past the end.
    EXPECT_EQ(rec.messages.value(0), QStringLiteral("검색한 상품(제품) 자료가 없습니다."));
    settings::setLanCon1(QStringLiteral("P_GITA_11"), QStringLiteral("1"));
    // The last case left "2" here, which empties the size; the check for "S" at the end needs "1"
    // again.
    settings::setLanCon1(QStringLiteral("P_GUGAEK5"), QStringLiteral("1"));
    level(QStringLiteral("매입 단가"));
    // Answers Yes to the offer to register the product. That question is the second recorded
    // message.
    rec.answer = true;
    products::registerProductWindows();
    // The callback must be in place before the click, because the click does not return until the
    // modal form is done. A failed ASSERT inside it leaves only the lambda, not the test.
    EachModal form([&](QWidget* w) {
        auto* f = qobject_cast<products::TJaePum_Form*>(w);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("제품관리 - 자료부분 전표"));
        db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
        // The name that found nothing is carried over into the new product row.
        EXPECT_EQ(jae->text(QStringLiteral("JAEPUMNAME")), QStringLiteral("없는자재"));
        jae->setValue(QStringLiteral("GUGAEK"), QStringLiteral("S"));
        f->RzBitBtn2Click();
    });
    e->RzBitBtn8Click();
    EXPECT_EQ(form.shown, 1);
    EXPECT_EQ(rec.messages.size(), 2) << rec.messages.join('\n').toStdString();
    EXPECT_EQ(e->ui->RzEdit2->text(), QStringLiteral("없는자재"));
    const QVariant saved = h.conn().scalar(
        QStringLiteral("SELECT JAEPUMCOUNT FROM JAEPUM WHERE JAEPUMNAME = '없는자재'"));
    // A null result would turn into key 0 in toInt(), so it is ruled out before the keys are
    // compared.
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(h.ds("Jae_Q1").integer(QStringLiteral("JAEPUMCOUNT")), saved.toInt());
    EXPECT_EQ(e->ui->RzEdit3->text(), QStringLiteral("S"));  // the form's size
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit3), 1);
}

// Runs the query builders and proposePrice directly, without a window, so row limits and price
// rules are tested apart from the entry form.
TEST_F(PurchaseFlow, ListsAndTheRowPricingOfThePicker) {
    // An empty name lists every product not stopped (≤ 300); the picker's
    // list only those marked "사용".
    h.conn().execute(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 310) DO BEGIN "
        "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, JAE_STOP) "
        "VALUES (:I + 1000, 'item' || :I, '.', '사용'); I = I + 1; END END"));
    // This product is inserted without a JAE_STOP value, which sets it apart from the ones marked
    // "사용".
    h.conn().execute(QStringLiteral(
        "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK) VALUES (20, '빈상태', '.')"));
    db::Dataset& jae = h.ds("Jae_Q1");
    products::openProductQuery(h.conn(), jae, sales::productSearch(QString(), true));
    // The 310 items and the three fixture products exceed 300, so this count can only come from
    // the limit.
    EXPECT_EQ(jae.rowCount(), 300);
    products::openProductQuery(h.conn(), jae, sales::productSearch(QStringLiteral("빈상태"), true));
    EXPECT_EQ(jae.rowCount(), 0);  // a name searches products in use only
    products::ProductQuery none = sales::productSearch(QString(), true);
    // Narrows the empty-name search instead of looking through its result, since the limit could
    // cut this product off. One hit shows that the search's own condition lets it through.
    none.where += QStringLiteral(" and (JAEPUMNAME = '빈상태')");
    products::openProductQuery(h.conn(), jae, none);
    EXPECT_EQ(jae.rowCount(), 1);
    products::ProductQuery multi = sales::quantityProductSearch(QStringLiteral("빈상태"));
    products::openProductQuery(h.conn(), jae, multi);
    EXPECT_EQ(jae.rowCount(), 0);

    // Row pricing: an earlier purchase before the adjustment date is "조정단가".
    h.conn().execute(QStringLiteral("UPDATE JAEPUM SET JAEPUMDATE = '2024-05-01' WHERE JAEPUMCOUNT = 11"));
    h.conn().execute(QStringLiteral(
        "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, SAE_GO_COUNT, JAEPUMCOUNT, SAE_GUBUN, "
        "DANGA, PANMAEDATE, S_JAEPUM_NAME, S_GUGAEK, SAEBU_GIBUN_NAME) VALUES (5002, 999, 1, 11, 6, "
        "90, '2024-04-02', '볼트 M8', 'S', '반출')"));
    // A snapshot of product 11. It is read after JAEPUMDATE was updated, because the pricing
    // compares the date in this row with the purchase date.
    ProductValues row;
    for (const char* c : {"JAEPUMNAME", "GUGAEK", "DANWI", "COLOR", "MAEIBDANGA", "JAEPUMDATE"})
        row.insert(QString::fromLatin1(c), h.conn().scalar(QStringLiteral("SELECT %1 FROM JAEPUM "
                                                                           "WHERE JAEPUMCOUNT = 11")
                                                               .arg(QLatin1String(c))));
    sales::PriceContext ctx;
    ctx.family = sales::SlipFamily::Purchase;
    ctx.quantityPath = true;
    ctx.customerKey = 1;
    ctx.gugaekChoice = QStringLiteral("1");
    // An empty level and the earlier-price level must agree here: the purchase at 90 from
    // 2024-04-02 is older than the adjustment of 2024-05-01, so the product's own 100 applies. The
    // loop leaves the earlier-price level in ctx, and the next check relies on it.
    for (const QString& lv : {QString(), QStringLiteral("이전 단가")}) {
        ctx.level = lv;
        const sales::PriceProposal p = sales::proposePrice(h.conn(), row, ctx);
        // -1 stands for "no price proposed", so an empty optional fails the comparison rather than
        // throwing.
        EXPECT_EQ(p.price.value_or(-1), 100);
        EXPECT_EQ(p.sizeCaption, QStringLiteral("규   격(2024-05-01 조정단가)"));
    }
    // One day after the adjustment date, the same purchase wins and its 90 is proposed.
    h.conn().execute(QStringLiteral("UPDATE PANMAE SET PANMAEDATE = '2024-05-02' WHERE PANMAE_COUNT = 5002"));
    EXPECT_EQ(sales::proposePrice(h.conn(), row, ctx).price.value_or(-1), 90);  // a return counts too
    ctx.level = QStringLiteral("매출 단가");
    ctx.discount = 12.5;
    // Changes only the snapshot, not the table. The sale level starts from this purchase price:
    // 1999 less 12.5 % is 1749.125, proposed as 1749.
    row.insert(QStringLiteral("MAEIBDANGA"), 1999);
    EXPECT_EQ(sales::proposePrice(h.conn(), row, ctx).price.value_or(-1), 1749);
    ctx.level = QStringLiteral("소매 단가");
    // A level without a rule for purchases proposes nothing at all, which differs from proposing
    // 0.
    EXPECT_FALSE(sales::proposePrice(h.conn(), row, ctx).price);
}

TEST_F(PurchaseFlow, ThePickerFillsOneAndSavesSeveral) {
    MessageRecorder rec;
    // Switches the search from the single pick to the quantity picker.
    settings::setLanCon1(QStringLiteral("P_GITA_12"), QStringLiteral("2"));
    level(QStringLiteral("매입 단가"));
    std::unique_ptr<TMaeIB_IN_Form> e(editorOnSlip(310));
    // Empties the slip, so the line counts below include only what the picker saves.
    h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 310"));
    e->RzBitBtn22Click();
    // One hit: filled with quantity 1, nothing saved.
    e->ui->RzEdit2->setText(QStringLiteral("너트"));
    e->RzBitBtn8Click();
    EXPECT_EQ(e->ui->RzEdit2->text(), QStringLiteral("너트 M8"));
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit3), 1);
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), 40);
    EXPECT_EQ(numberOf(e->ui->RzNumericEdit2), 40);
    EXPECT_EQ(h.ds("SaeBu_Query1").rowCount(), 0);
    // Several: two marked (and one mark 0 skipped) become two lines.
    e->RzBitBtn5Click();
    // "M" occurs in all three product names, so the search cannot settle on one hit and the picker
    // opens.
    e->ui->RzEdit2->setText(QStringLiteral("M"));
    EachModal drive([&](QWidget* w) {
        auto* picker = qobject_cast<products::TJP_DongName_22a_FM*>(w);
        ASSERT_TRUE(picker);
        db::Dataset* rows = picker->JP_Dong_Q();
        ASSERT_EQ(rows->rowCount(), 3);
        // A digit goes to the current row, so each typeDigit needs its moveTo first. Row 1 gets no
        // quantity and must not become a line.
        rows->moveTo(0);
        picker->typeDigit(4, false);
        rows->moveTo(2);
        picker->typeDigit(2, false);
        picker->bt_ApplyClick();
    });
    e->RzBitBtn8Click();
    db::Dataset& lines = h.ds("SaeBu_Query1");
    // Two lines also prove that the picker opened and the callback ran to its end.
    ASSERT_EQ(lines.rowCount(), 2);
    lines.first();
    EXPECT_EQ(lines.number(QStringLiteral("SURANG")), 4);
    EXPECT_EQ(lines.text(QStringLiteral("SAEBU_GIBUN_NAME")), QStringLiteral("매입"));
    EXPECT_EQ(e->ui->Label4->text(), QStringLiteral("매입"));
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
}

// As a user: F7, part of a name, Enter, the pick, the quantity, Enter saves;
// a second line; one changed, one deleted; the close.
TEST_F(PurchaseFlow, APurchaseFromF7ToTheClosedSlip) {
    MessageRecorder rec;
    level(QStringLiteral("매입 단가"));
    auto* hub = openHub(1);
    // Doubles as state for the callback: 0 until the editor first opens, then the key of the slip
    // being entered.
    int slip = 0;
    // Called for each modal window, and re-entered: the picker opens while the editor branch is
    // still waiting in its key press. The picker is therefore handled first, before slip is looked
    // at.
    EachModal drive([&](QWidget* w) {
        if (auto* picker = qobject_cast<products::TJaePum_DongName_Form*>(w)) {
            // Moves the shared product dataset to the M10 bolt, as a click in the list would, and
            // then confirms.
            DM1->dataset(QStringLiteral("Jae_Q1"))->locate(QStringLiteral("JAEPUMCOUNT"), 12);
            picker->RzBitBtn1Click();
            return;
        }
        auto* e = qobject_cast<TMaeIB_IN_Form*>(w);
        if (!e) {
            ADD_FAILURE() << w->metaObject()->className();
            // An unexpected window is closed as well as reported, since an open modal would block
            // the test.
            w->close();
            return;
        }
        // An editor that opens after the first one is only closed, so the lines are not entered
        // twice.
        if (slip != 0) {
            press(e->ui->RzEdit2, Qt::Key_F12);
            return;
        }
        slip = currentHeader();
        e->ui->RzEdit2->setText(QStringLiteral("볼트"));
        press(e->ui->RzEdit2, Qt::Key_Return);  // two bolts: the picker, M10 chosen
        EXPECT_EQ(e->ui->RzEdit2->text(), QStringLiteral("볼트 M10"));
        setNumber(e->ui->CurrencyEdit3, 10);
        // The amount is set by hand to match the fields: 10 × 150 = 1500.
        setNumber(e->ui->CurrencyEdit4, 1500);
        press(e->ui->CurrencyEdit3, Qt::Key_Return);  // → unit price
        press(e->ui->CurrencyEdit2, Qt::Key_Return);  // saves
        db::Dataset& lines = h.ds("SaeBu_Query1");
        ASSERT_EQ(lines.rowCount(), 1);
        e->ui->RzEdit2->setText(QStringLiteral("너트"));
        // Only one product matches, so this line is filled without a picker. It is saved with the
        // button where the first used Enter.
        press(e->ui->RzEdit2, Qt::Key_Return);
        setNumber(e->ui->CurrencyEdit3, 5);
        setNumber(e->ui->CurrencyEdit4, 200);
        e->ui->RzBitBtn1->click();
        ASSERT_EQ(lines.rowCount(), 2);
        // Change the bolts to 20 at 160, delete the nuts.
        lines.first();
        e->SB_dbgdDblClick();
        EXPECT_EQ(numberOf(e->ui->CurrencyEdit3), 10);
        // The stock already includes the saved line: 50 + 10 = 60.
        EXPECT_EQ(numberOf(e->ui->RzNumericEdit1), 60);
        // The three fields are set together and must agree: 20 × 160 = 3200.
        setNumber(e->ui->CurrencyEdit3, 20);
        setNumber(e->ui->CurrencyEdit2, 160);
        setNumber(e->ui->CurrencyEdit4, 3200);
        e->ui->RzBitBtn2->click();
        lines.last();
        e->ui->RzBitBtn3->click();
        EXPECT_EQ(lines.rowCount(), 1);
        press(e->ui->RzEdit2, Qt::Key_F12);
    });
    hub->RzBitBtn18Click();
    // Still 0 if the editor never opened, in which case the header checks below would have no slip
    // to read.
    ASSERT_NE(slip, 0);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join('\n').toStdString();
    // The change replaces the old quantity instead of adding to it: 50 + 20 = 70, not 80. For the
    // nuts, deleting the line takes the 5 back out, leaving 50.
    EXPECT_EQ(productValue(12, "HEUNJAEGO"), 70);
    EXPECT_EQ(productValue(13, "HEUNJAEGO"), 50);
    // Moving average: (50 × 150 + 3,200) / 70.
    EXPECT_NEAR(productValue(12, "MAEIBDANGA"), (50 * 150 + 3200) / 70.0, 1e-6);
    // The nuts were bought at their own price of 40 and then deleted, so the average must end
    // where it began.
    EXPECT_EQ(productValue(13, "MAEIBDANGA"), 40);
    const db::Row r = header(slip, "PANMAEPAY, TOPGITAN1, MISUPAY, PANMAENAME");
    EXPECT_EQ(r.at(0).toDouble(), 3520);  // 3,200 and VAT
    EXPECT_EQ(r.at(1).toDouble(), 320);
    // Nothing was paid, so the whole 3520 stays open. A purchase carries it with a minus sign, and
    // the supplier's total balance must show the same amount.
    EXPECT_EQ(r.at(2).toDouble(), -3520);
    // The slip takes its name from the line that is left after the deletion.
    EXPECT_EQ(r.at(3).toString(), QStringLiteral("볼트 M10"));
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 1")).toDouble(),
              -3520);
    delete hub;
}

}  // namespace
