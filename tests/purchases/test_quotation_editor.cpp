// The quotation-family editor as the customer window opens it (F8 and the
// slip dispatcher), driven through its real widgets on a real database: the
// contract names and view only, a slip typed line by line and retitled, the
// F6 loop, the VAT mode, the closing day, an interior quotation reopened (in
// its own editor) and the installation variants.
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

#include "core/dm1.h"
#include "core/ui/radiogroup.h"
#include "purchases/interior_ui.h"
#include "purchases/quotation_ui.h"
#include "purchases/windows/geuninform.h"
#include "purchases/windows/geuninform2.h"
#include "purchases/windows/registerpurchases.h"
#include "sales/sale_fixture.h"
#include "support/figurecases.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::purchases;
using vimbo::test::EachModal;
using vimbo::test::MessageRecorder;
namespace newslip = vimbo::customers::newslip;

namespace {

// Sends the key press alone, with no release. sendEvent is synchronous, so whatever the key
// triggers has finished when this returns, and the event can live on the stack.
void press(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

using test::focusIn;
using test::focusOut;

// Types a figure into a number field as the user does: focus, text, leave.
void typeNumber(QLineEdit* e, const QString& text) {
    // The focus pair surrounds the change so that work an editor does on entering or leaving a
    // field also runs. The text goes in whole; typeKeys is the helper for testing single
    // keystrokes.
    focusIn(e);
    e->setText(text);
    focusOut(e);
}

// Gives each test the registered purchase windows, two system settings and one product. The
// helpers drive the editor through its widgets, while quotations and headerValue read the tables
// directly, so a test can compare what was typed with what was stored.
class QuotationEditor : public test::SalesDb {
  protected:
    void SetUp() override {
        // The base set-up comes first because the registration, the settings and the insert below
        // build on its fixture.
        test::SalesDb::SetUp();
        purchases::registerPurchaseWindows();
        settings::setSysUser(QStringLiteral("SYS_GITA_1"), QStringLiteral("입금계좌 국민"));
        settings::setSysUser(QStringLiteral("SYS_GITA_2"), QString());
        // Stock is 10 both in total and in the first warehouse column. The price of 2000 differs
        // from the figures used in the tests (1500 typed, 1800 from an earlier sale), so a price
        // taken from the wrong source shows up.
        h.conn().execute(QStringLiteral(
            "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, HEUNJAEGO, CHANGGO_01, "
            "MAECHULDANGA, JAE_STOP) VALUES (9001, '사과', '대', 10, 10, 2000, '사용')"));
    }

    // Both ends of BETWEEN count, so kinds 9 and 10 used here are included and a sale of kind 5 is
    // not.
    int quotations(int customer) {
        return h.conn()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE GOGAEKCOUNT = ? AND "
                                   "JUNPU_GUBUN BETWEEN 9 AND 20000"),
                    {customer})
            .toInt();
    }
    // The column goes into the SQL text because an identifier cannot be bound; pass literals only.
    // The key is bound. A header that does not exist gives an invalid QVariant, which the F6 test
    // uses to show that a slip was removed.
    QVariant headerValue(int key, const char* column) {
        return h.conn().scalar(
            QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?")
                .arg(QLatin1String(column)),
            {key});
    }

    // The input row typed (no search) and saved with Enter in the remark.
    static void typeLine(TGeun_IN_Form* e, const QString& name, const QString& q,
                         const QString& p) {
        // Setting the name without pressing Enter is what avoids the product search. The amount is
        // left to the editor: quantity 2 at 700 becomes 1,400. Enter in the remark must come last,
        // since it saves the row as it stands.
        e->ui->RzEdit2->setText(name);
        typeNumber(e->ui->CurrencyEdit3, q);
        typeNumber(e->ui->CurrencyEdit2, p);
        press(e->ui->eBigo, Qt::Key_Return);
    }

    // A stored slip of customer 1.
    void storedSlip(int key, int kind, const QString& kindText, const QVariantMap& cols) {
        // The slip gets a fixed past date. The keys of cols are column names spliced into the
        // statement, and the values are bound; an empty map leaves the slip as addSlip wrote it.
        h.addSlip(key, 1, kind, kindText, QDate(2024, 5, 10));
        for (auto it = cols.begin(); it != cols.end(); ++it)
            h.conn().execute(QStringLiteral("UPDATE PANMAETOP SET %1 = ? WHERE PANMAE_TOP_COUNT = ?")
                                 .arg(it.key()),
                             {it.value(), key});
    }
    // The editor over it, through the dispatcher: the quotation editor, or
    // the one the slip's kind names (Editor).
    template <class Editor = TGeun_IN_Form, class Drive>
    void openStored(int key, const Drive& f) {
        // The order matters: the list is brought up, the slip is made its current row, and only
        // then is the dispatcher clicked, with the modal driver already in place because that
        // click does not return while the editor is open.
        auto* hub = openHub(1);
        hub->RzBitBtn22_1_JCHEClick();
        EXPECT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), key));
        hub->btSaeBeClick();
        EachModal drive([&](QWidget* w) {
            auto* e = qobject_cast<Editor*>(w);
            // A failed assertion leaves only this lambda, so f never sees a window of the wrong
            // class; the message names the class that opened instead.
            ASSERT_TRUE(e) << w->metaObject()->className();
            f(e);
            // f may have closed the editor itself. Otherwise it is closed here so that the
            // dispatcher's click can return.
            if (e->isVisible()) e->close();
        });
        hub->RzBitBtn34Click();
        // Without this count, a dispatcher that opened nothing would pass unnoticed, because f and
        // its expectations would never have run.
        EXPECT_EQ(drive.shown, 1);
    }
};

}  // namespace

// Looks the widgets up by the shared names and sets the VAT item through a property, without using
// the editor's type. Renaming a widget therefore breaks the contract even though everything still
// compiles.
TEST_F(QuotationEditor, TheNamesOfTheContractAndViewOnly) {
    h.chooseCustomer(1);
    {
        std::unique_ptr<QWidget> editor(openWindow(newslip::kQuotationEditor));
        ASSERT_TRUE(editor);
        QWidget* vat = editor->findChild<QWidget*>(newslip::kVatGroup);
        ASSERT_TRUE(vat);
        // setProperty returns true only for a property declared in the class. A misspelt name
        // would merely create a dynamic property and return false, although reading it back would
        // still give 2.
        EXPECT_TRUE(vat->setProperty(newslip::kVatItemProperty, 2));
        EXPECT_EQ(vat->property(newslip::kVatItemProperty).toInt(), 2);
        EXPECT_TRUE(editor->findChild<QDateEdit*>(newslip::kDateEdit));
        auto* titles = editor->findChild<QComboBox*>(newslip::kQuotationTitleCombo);
        ASSERT_TRUE(titles);
        EXPECT_EQ(titles->count(), 7);
        EXPECT_EQ(titles->itemText(1), QStringLiteral("제 목 :   발     주     서"));
        EXPECT_TRUE(editor->findChild<QLineEdit*>(newslip::kQuotationWideEdit));
        EXPECT_TRUE(editor->findChild<QPushButton*>(newslip::kQuotationNewSlipButton));
        for (const QString& name : newslip::kQuotationViewOnly)
            EXPECT_TRUE(editor->findChild<QWidget*>(name)) << name.toStdString();
        // The accessor follows the lifetime of the window: it names the editor while it exists and
        // is null once the unique_ptr has destroyed it at the end of the block.
        EXPECT_EQ(purchases::quotationEditor(), editor.get());
    }
    EXPECT_EQ(purchases::quotationEditor(), nullptr);

    // Another user's slip of an earlier day: view only.
    session().administrator = false;
    // The user must be no administrator and must differ from the slip's LOGIN_NAME; together with
    // the past date this makes the view-only case.
    session().userName = QStringLiteral("김철수");
    storedSlip(700, 10, QStringLiteral("발주서"), {{"LOGIN_NAME", QStringLiteral("이영희")}});
    openStored(700, [](TGeun_IN_Form* e) {
                   // Title item 1 belongs to kind 10, just as item 0 goes with kind 9 in the F6
                   // test.
                   EXPECT_EQ(e->titleItem(), 1);
                   EXPECT_TRUE(e->ui->RzBitBtn10->isHidden());
                   EXPECT_FALSE(e->ui->RzBitBtn_7->isEnabled());
                   EXPECT_FALSE(e->ui->RzPanel11->isEnabled());
                   EXPECT_FALSE(e->ui->RzDBEdit5->isEnabled());
                   EXPECT_TRUE(e->ui->bt_Excel->isEnabled());
                   EXPECT_TRUE(e->ui->RzBitBtn4->isEnabled());
               });
}

// Values are collected while the editor is open and mostly checked after the click returns, when
// the slip has been saved and the editor closed. A key still at 0 means the editor never got that
// far.
TEST_F(QuotationEditor, F8WritesAQuotationLineByLineAndRetitlesIt) {
    MessageRecorder rec;
    auto* hub = openHub(1);
    int key = 0;
    QString amountWhileTyping;
    EachModal drive([&](QWidget* w) {
        auto* e = qobject_cast<TGeun_IN_Form*>(w);
        ASSERT_TRUE(e);
        // The header already exists when the editor opens, before any line is typed. Its key is
        // kept because the checks below run after the editor has closed.
        key = currentHeader();
        e->ui->RzEdit2->setText(QStringLiteral("사과"));
        // Enter in the name runs the search that ties this line to product 9001, which the stored
        // JAEPUMCOUNT confirms below. typeLine skips that step.
        press(e->ui->RzEdit2, Qt::Key_Return);
        focusIn(e->ui->CurrencyEdit3);
        e->ui->CurrencyEdit3->setText(QStringLiteral("3"));
        focusOut(e->ui->CurrencyEdit3);
        focusIn(e->ui->CurrencyEdit2);
        e->ui->CurrencyEdit2->setText(QStringLiteral("1500"));
        // Read before the price field loses focus, to show that the amount follows the text as it
        // changes: 3 x 1500 gives 4,500.
        amountWhileTyping = e->ui->CurrencyEdit4->text();
        focusOut(e->ui->CurrencyEdit2);
        e->ui->RzEdit3->setText(QStringLiteral("대"));
        press(e->ui->eBigo, Qt::Key_Return);
        typeLine(e, QStringLiteral("똠얌꿍 세트"), QStringLiteral("2"), QStringLiteral("700"));
        // A nameless line is refused and stays in the row.
        typeLine(e, QString(), QStringLiteral("1"), QStringLiteral("5"));
        EXPECT_EQ(e->ui->CurrencyEdit2->text(), QStringLiteral("5"));
        e->RzBitBtn5Click();
        // Saves a picture only when the environment variable names a folder; an ordinary run skips
        // this.
        if (const QString shots = qEnvironmentVariable("VIMBO_SCREENSHOTS"); !shots.isEmpty())
            e->grab().save(QDir(shots).filePath(QStringLiteral("quotation_editor.png")));
        e->ui->RzComboBox2->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so
        // the signal is sent by hand to trigger the retitling.
        emit e->ui->RzComboBox2->activated(1);
        press(e->ui->RzEdit2, Qt::Key_F12);
    });
    hub->RzBitBtn29Click();
    ASSERT_NE(key, 0);
    EXPECT_EQ(amountWhileTyping, QStringLiteral("4,500"));
    EXPECT_TRUE(rec.messages.contains(QStringLiteral("품명을 입력하세요.")));
    EXPECT_EQ(headerValue(key, "JUNPU_GUBUN").toInt(), 10);
    EXPECT_EQ(headerValue(key, "JUNPU_GUBUN_S").toString(), QStringLiteral("발주서"));
    // The lines come to 4500 + 1400 = 5900; with VAT charged separately, a tenth (590) is added,
    // giving 6490.
    EXPECT_EQ(headerValue(key, "PANMAEPAY").toDouble(), 6490);  // "세별도"
    // The slip is named after its first line plus the number of the others, here one.
    EXPECT_EQ(headerValue(key, "PANMAENAME").toString(), QStringLiteral("사과 외 1건"));
    // The purchase order takes the company's default remark away.
    EXPECT_EQ(headerValue(key, "BIGO_1").toString(), QString());
    // Sorting by line number keeps the rows in the order typed, which the index checks below rely
    // on.
    const db::QueryResult lines = h.conn().select(
        QStringLiteral("SELECT S_JAEPUM_NAME, SURANG, PANMAEPAY, SAE_GUBUN, SAEBU_GIBUN_NAME, "
                       "JAEPUMCOUNT FROM PANMAE WHERE PANMAE_TOP_COUNT = ? ORDER BY PANMAE_NO"),
        {key});
    ASSERT_EQ(lines.rows.size(), 2u);
    EXPECT_EQ(lines.rows[0][2].toDouble(), 4500);
    EXPECT_EQ(lines.rows[0][5].toInt(), 9001);
    EXPECT_EQ(lines.rows[1][0].toString(), QStringLiteral("똠얌꿍 세트"));
    // Both lines were saved before the title changed, so kind 10 and its text here show that
    // retitling also rewrites the lines already stored.
    for (const db::Row& r : lines.rows) {
        EXPECT_EQ(r[3].toInt(), 10);
        EXPECT_EQ(r[4].toString(), QStringLiteral("발주"));
    }
    // Nothing moved stock.
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT HEUNJAEGO FROM JAEPUM WHERE JAEPUMCOUNT = 9001")).toDouble(), 10);
    EXPECT_TRUE(Slip_Editor_Flag.isEmpty());
    // Listed with its totals.
    EXPECT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), key));
    // This reads the customer window's own list rather than the table, so it also shows that the
    // list was refreshed after the editor closed.
    EXPECT_EQ(h.ds("PanTop_Query1").number(QStringLiteral("PANMAEPAY")), 6490);
    delete hub;
}

// A search that finds the customer's earlier price dates the size caption
// until the row is cleared: the next line's caption is its own again. (The
// window's size with the longer caption: LargeScreen.)
TEST_F(QuotationEditor, AnEarlierPriceDatesTheSizeCaptionUntilTheRowIsCleared) {
    // An earlier sale of the same product to the same customer. Its 1800 differs from the
    // product's 2000, so the price found can only have come from this line.
    h.addSlip(800, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 2));
    h.conn().execute(QStringLiteral(
        "UPDATE PANMAE SET JAEPUMCOUNT = 9001, S_JAEPUM_NAME = '사과', DANGA = 1800, "
        "SAE_GUBUN = 5, SAE_GO_COUNT = 1, PANMAEDATE = '2024-05-02' WHERE PANMAE_TOP_COUNT = 800"));
    auto* hub = openHub(1);
    QString dated, cleared;
    double price = 0;
    EachModal drive([&](QWidget* w) {
        auto* e = qobject_cast<TGeun_IN_Form*>(w);
        ASSERT_TRUE(e);
        e->ui->RzEdit2->setText(QStringLiteral("사과"));
        press(e->ui->RzEdit2, Qt::Key_Return);
        dated = e->ui->Label17->text();
        price = sales::numberOf(e->ui->CurrencyEdit2);
        typeNumber(e->ui->CurrencyEdit3, QStringLiteral("2"));
        // The row is cleared without being saved, so the caption has to reset through the clearing
        // itself.
        e->ui->RzBitBtn1->click();
        cleared = e->ui->Label17->text();
        press(e->ui->RzEdit2, Qt::Key_F12);
    });
    hub->RzBitBtn29Click();
    EXPECT_EQ(dated, QStringLiteral("규   격(2024-05-02 이전단가)"));
    EXPECT_EQ(price, 1800);
    EXPECT_EQ(cleared, QStringLiteral("규   격"));
    delete hub;
}

// Keys reach the quotation and interior editors' figures only as numbers:
// what a field shows is what the line's save stores.
TEST_F(QuotationEditor, FiguresTakeOnlyNumbersInBothQuotationEditors) {
    // Refused characters drop out one at a time and the rest stay: "1e400" loses its e and becomes
    // 1400, "12a3" becomes 123, and "-1,234.567" loses its third decimal.
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"nan", ""}, {"inf", ""}, {"1e400", "1400"}, {"-1,234.567", "-1,234.56"}, {"12a3", "123"}};
    auto* hub = openHub(1);
    int key = 0;
    // One driver serves both clicks below; the count proves that each of them opened an editor and
    // that the checks ran twice.
    int editors = 0;
    EachModal drive([&](QWidget* w) {
        ++editors;
        for (const char* name : {"CurrencyEdit3", "CurrencyEdit2", "CurrencyEdit4"}) {
            auto* f = w->findChild<QLineEdit*>(QString::fromLatin1(name));
            ASSERT_TRUE(f) << name;
            if (!f->isEnabled()) continue;  // the interior amount follows the others
            for (const auto& c : cases) {
                SCOPED_TRACE(testing::Message() << w->objectName().toStdString() << " " << name
                                                << " " << c.typed);
                f->clear();
                test::typeKeys(f, QString::fromLatin1(c.typed));
                EXPECT_EQ(f->text(), QString::fromLatin1(c.shown));
            }
            // A paste arrives as one text rather than key by key, so the validator is asked
            // directly. validate takes its arguments by non-const reference, hence the named
            // variables.
            QString pasted = QStringLiteral("inf");
            int at = 0;
            EXPECT_EQ(f->validator()->validate(pasted, at), QValidator::Invalid) << name;
            // The quantity takes the quantities' range, price and amount the amounts'.
            EXPECT_EQ(test::measureOf(f),
                      QByteArray(name) == "CurrencyEdit3" ? Measure::Quantity : Measure::Amount);
            test::expectMeasureRange(f);
        }
        if (auto* e = qobject_cast<TGeun_IN_Form*>(w)) {
            key = currentHeader();
            e->RzBitBtn5Click();
            e->ui->RzEdit2->setText(QStringLiteral("배"));
            // The e is refused, so "1e2" is the quantity 12 and not 100. With a price of 1,000 the
            // stored amount must be 12000.
            for (const auto& [f, keys] : {std::pair{e->ui->CurrencyEdit3, "1e2"},
                                          std::pair{e->ui->CurrencyEdit2, "1,000"}}) {
                focusIn(f);
                test::typeKeys(f, QString::fromLatin1(keys));
                focusOut(f);
            }
            press(e->ui->eBigo, Qt::Key_Return);
        }
        w->close();
    });
    hub->RzBitBtn29Click();  // the quotation editor
    hub->bt_JaeJuClick();    // the interior editor
    EXPECT_EQ(editors, 2);
    ASSERT_NE(key, 0);
    const db::QueryResult line = h.conn().select(
        QStringLiteral("SELECT SURANG, PANMAEPAY FROM PANMAE WHERE PANMAE_TOP_COUNT = ?"), {key});
    ASSERT_EQ(line.rows.size(), 1u);
    EXPECT_EQ(line.rows[0][0].toDouble(), 12);
    EXPECT_EQ(line.rows[0][1].toDouble(), 12000);
    delete hub;
}

// The driver's lambda runs once for each editor, and the size of keys tells them apart. The first
// F6 is refused on an empty slip; the second, after a line, moves on to a new slip, which is then
// left empty.
TEST_F(QuotationEditor, F6NeedsALineAndAnEmptySlipIsNotKept) {
    MessageRecorder rec;
    auto* hub = openHub(1);
    QList<int> keys;
    bool stayed = false;
    EachModal drive([&](QWidget* w) {
        auto* e = qobject_cast<TGeun_IN_Form*>(w);
        ASSERT_TRUE(e);
        keys << currentHeader();
        if (keys.size() == 1) {
            press(e->ui->RzEdit2, Qt::Key_F6);
            stayed = e->isVisible();
            typeLine(e, QStringLiteral("사과"), QStringLiteral("1"), QStringLiteral("100"));
            press(e->ui->RzEdit2, Qt::Key_F6);
        } else {
            EXPECT_EQ(e->titleItem(), 0);
            press(e->ui->RzEdit2, Qt::Key_F12);
        }
    });
    hub->RzBitBtn29Click();
    // Asserted rather than expected, because keys[0] and keys[1] are read below.
    ASSERT_EQ(keys.size(), 2);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(rec.messages.contains(
        QStringLiteral("자료가 없는 상태에서는 새로운 전표를 작성할수 없습니다.")));
    EXPECT_EQ(headerValue(keys[0], "JUNPU_GUBUN").toInt(), 9);
    // The second slip had a header while its editor was open. Leaving without a line removed it,
    // so only the first slip is counted below.
    EXPECT_FALSE(headerValue(keys[1], "PANMAE_TOP_COUNT").isValid());
    EXPECT_EQ(quotations(1), 1);
    delete hub;
}

TEST_F(QuotationEditor, VatModeBeforeAndAfterTheFirstLine) {
    MessageRecorder rec;
    auto* hub = openHub(1);
    int key = 0, after = 0;
    QStringList sameDump, afterSame;
    EachModal drive([&](QWidget* w) {
        auto* e = qobject_cast<TGeun_IN_Form*>(w);
        ASSERT_TRUE(e);
        key = currentHeader();
        // Customer 1 writes "세별도": the same item writes nothing.
        sameDump = h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
        // The whole header table is dumped before and after, so a change in any column or an extra
        // row would show.
        e->ui->RzComboBox1->items()[1]->click();
        afterSame = h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
        // Switching the mode must change the header already in use. The same key afterwards and a
        // count of one slip show that no second one was made.
        e->ui->RzComboBox1->items()[2]->click();
        after = currentHeader();
        typeLine(e, QStringLiteral("사과"), QStringLiteral("1"), QStringLiteral("11000"));
        press(e->ui->RzEdit2, Qt::Key_F12);
    });
    hub->RzBitBtn29Click();
    EXPECT_EQ(sameDump, afterSame);
    EXPECT_EQ(after, key);
    EXPECT_EQ(headerValue(key, "TOPGITAS3").toString(), QStringLiteral("세포함"));
    // With VAT included, the tax is taken out of the price: 11000 / 11 = 1000. Charged separately
    // it would have been 1100.
    EXPECT_EQ(headerValue(key, "TOPGITAN1").toDouble(), 1000);
    EXPECT_EQ(quotations(1), 1);
    delete hub;
}

TEST_F(QuotationEditor, TheClosingDayItselfIsOffered) {
    // Set before the editor opens, because its earliest date is derived from this. The limit is
    // inclusive: closing on the 15th still offers the 15th, not the 16th.
    settings::setClosingDate(QDate(2024, 5, 15));
    h.chooseCustomer(1);
    std::unique_ptr<TGeun_IN_Form> e(
        qobject_cast<TGeun_IN_Form*>(openWindow(newslip::kQuotationEditor)));
    ASSERT_TRUE(e);
    // Called directly because the test holds the window itself instead of running it as a modal
    // from the customer window.
    e->FormShow();
    EXPECT_EQ(e->earliestDate(), QDate(2024, 5, 15));
    EXPECT_EQ(e->ui->RzDBDateTimeEdit1->calendarWidget()->minimumDate(), QDate(2024, 5, 15));
    // The date comes from the calendar only, and typing says so.
    const QDate shown = e->ui->RzDBDateTimeEdit1->date();
    test::typeKeys(e->ui->RzDBDateTimeEdit1, QStringLiteral("14"));
    EXPECT_EQ(e->ui->RzDBDateTimeEdit1->hintShown(),
              QStringLiteral("이 날짜는 달력에서 고릅니다 (F4 또는 Alt+↓)."));
    EXPECT_EQ(e->ui->RzDBDateTimeEdit1->date(), shown);
}

// A stored interior quotation opens in the interior editor, never in this
// one: its title field, its rooms and curtain kinds are there.
TEST_F(QuotationEditor, AReopenedInteriorQuotationOpensInItsOwnEditorAndKeepsItsCurtainKind) {
    // An ordinary quotation also has kind 9, so the number alone does not tell the two editors
    // apart; the kind text here is "견적2".
    storedSlip(710, 9, QStringLiteral("견적2"), {{"PANMAENAME", QStringLiteral("김씨댁 거실")}});
    h.conn().execute(QStringLiteral(
        "INSERT INTO PANMAE (PANMAE_COUNT, PANMAE_TOP_COUNT, PANMAE_NO, S_JAEPUM_NAME, SURANG, "
        "DANGA, PANMAEPAY, S_BOX_DANWI, S_COLOR, SAE_GUBUN, SAEBU_GIBUN_NAME, JAEPUMCOUNT) "
        "VALUES (7101, 710, 1, '암막커튼', 2, 10000, 20000, '나비주름', '거실', 9, '견적', -1)"));
    openStored<TGeun_IN_Form_2>(710, [](TGeun_IN_Form_2* e) {
        EXPECT_TRUE(e->ui->RzBitBtn10->isHidden());
        EXPECT_EQ(e->ui->RzDBEdit5->text(), QStringLiteral("김씨댁 거실"));
        // The double click loads the stored line into the input row. The curtain kind and room
        // must arrive there, or the save below would write something else back.
        e->SB_dbgdDblClick();
        EXPECT_EQ(e->ui->eBigo_Name->currentText(), QStringLiteral("나비주름"));
        EXPECT_EQ(e->ui->eJaJaeNO->currentText(), QStringLiteral("거실"));
        // Only the quantity changes; the amount follows from the stored price, 3 x 10000 = 30,000.
        e->ui->CurrencyEdit3->setText(QStringLiteral("3"));
        EXPECT_EQ(e->ui->CurrencyEdit4->text(), QStringLiteral("30,000"));
        e->RzBitBtn2Click();
    });
    // Reading by the line's original key shows that the save updated that line and kept its
    // curtain kind and room.
    const db::Row r =
        h.conn()
            .select(QStringLiteral("SELECT SURANG, S_BOX_DANWI, S_COLOR FROM PANMAE WHERE "
                                   "PANMAE_COUNT = 7101"))
            .rows.at(0);
    EXPECT_EQ(r[0].toDouble(), 3);
    EXPECT_EQ(r[1].toString(), QStringLiteral("나비주름"));
    EXPECT_EQ(r[2].toString(), QStringLiteral("거실"));
    // The interior quotation keeps its own name through the totals.
    EXPECT_EQ(headerValue(710, "PANMAENAME").toString(), QStringLiteral("김씨댁 거실"));
    // The total equals the line's amount: no tenth is added here, unlike the 6490 of the F8 test.
    EXPECT_EQ(headerValue(710, "PANMAEPAY").toDouble(), 30000);
}

// Compares the plain editor with one that has both switches on. The first is destroyed before the
// switches are written, and a new one is built to pick them up.
TEST_F(QuotationEditor, TheOfficialLetterAndTheProductPanelWhereSwitchedOn) {
    h.chooseCustomer(1);
    {
        std::unique_ptr<TGeun_IN_Form> e(
            qobject_cast<TGeun_IN_Form*>(openWindow(newslip::kQuotationEditor)));
        EXPECT_EQ(e->ui->RzComboBox2->count(), 7);
        EXPECT_EQ(e->ui->RzEdit2->maxLength(), 38);
        EXPECT_TRUE(e->pn_JP->isHidden());
        EXPECT_EQ(e->size(), QSize(1034, 831));
    }
    TDM1::ExeIni_Write(TGeun_IN_Form::kVariantSection, QStringLiteral("공문서"), QStringLiteral("1"));
    TDM1::ExeIni_Write(TGeun_IN_Form::kVariantSection, QStringLiteral("상품정보패널"),
                       QStringLiteral("1"));
    std::unique_ptr<TGeun_IN_Form> e(
        qobject_cast<TGeun_IN_Form*>(openWindow(newslip::kQuotationEditor)));
    EXPECT_EQ(e->ui->RzComboBox2->count(), 8);
    // The official letter is appended as the last item, so the indexes of the seven existing
    // titles do not shift.
    EXPECT_EQ(e->ui->RzComboBox2->itemText(7), QStringLiteral("제 목 :   공     문     서"));
    EXPECT_GT(e->ui->RzEdit2->maxLength(), 38);
    EXPECT_FALSE(e->pn_JP->isHidden());
    EXPECT_EQ(e->width(), 1516);
    // The switches live in the ini settings and not in a table, so they are emptied again to keep
    // later tests on the plain editor.
    TDM1::ExeIni_Write(TGeun_IN_Form::kVariantSection, QStringLiteral("공문서"), QString());
    TDM1::ExeIni_Write(TGeun_IN_Form::kVariantSection, QStringLiteral("상품정보패널"), QString());
}
