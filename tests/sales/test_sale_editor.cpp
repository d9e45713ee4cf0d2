// The sales slip editor and the new-slip dialog as the customer window opens
// them (F6, the date and warehouse dialog), and the editor's own handlers on
// a real database: the contract names, the F6 loop and its refusal, the close
// without lines, the Enter walk, the live amount, the date, the VAT kind,
// payment and settings through stand-ins.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/ui/datebox.h"
#include "customers/test_hub_fixture.h"
#include "sale_fixture.h"
#include "sales/windows/panmaeinform.h"
#include "sales/windows/panmaeinselecform.h"
#include "core/ui/radiogroup.h"
#include "customers/standins.h"
#include "support/figurecases.h"
#include "support/widgetdrive.h"

using namespace vimbo;
using namespace vimbo::sales;
using vimbo::test::EachModal;
using vimbo::test::MessageRecorder;
namespace newslip = vimbo::customers::newslip;

namespace {

// Delivers a key press straight to the widget, synchronously and whether or not it has the focus.
// The event carries no text, so a line edit inserts nothing; typeKeys is used where characters
// must arrive.
void press(QWidget* w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

using test::focusIn;
using test::focusOut;

class SaleEditor : public test::SalesDb {
  protected:
    // An editor over a stored slip of customer 1, as the opener leaves it.
    TPanMae_IN_Form* editorOnSlip(int key, const QVariant& name = QStringLiteral("거래")) {
        // The order matters. The slip is stored before the customer is chosen, so that
        // PanTop_Query1 contains it, and the dataset is then placed on it, because the editor is
        // opened without a key and works on the current row.
        h.addSlip(key, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10), name);
        h.chooseCustomer(1);
        EXPECT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), key));
        auto* w = qobject_cast<TPanMae_IN_Form*>(openWindow(newslip::kSaleEditor));
        EXPECT_TRUE(w);
        return w;
    }
};

TEST_F(SaleEditor, TheNamesTheCustomerWindowPresetsAreThere) {
    h.chooseCustomer(1);
    std::unique_ptr<QWidget> editor(openWindow(newslip::kSaleEditor));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(qobject_cast<QDialog*>(editor.get()));
    QWidget* vat = editor->findChild<QWidget*>(newslip::kVatGroup);
    ASSERT_TRUE(vat);
    for (int item : {3, 0, 2}) {
        // setProperty returns true only for a property the class declares, so this also fails when
        // the name would merely create a dynamic property.
        EXPECT_TRUE(vat->setProperty(newslip::kVatItemProperty, item));
        EXPECT_EQ(vat->property(newslip::kVatItemProperty).toInt(), item);
    }
    EXPECT_TRUE(editor->findChild<QLabel*>(newslip::kWarehouseLabel));
    EXPECT_TRUE(editor->findChild<QDateEdit*>(newslip::kDateEdit));
    // What the opener of existing slips sets, hides and disables.
    for (const char* name :
         {"lb_1", "JP_Date", "pn_ILForm", "RzBitBtn4", "RzPanel11", "RzPanel6", "RzDBLabel19",
          "RzDBCheckBox1", "RzDBCheckBox2", "RzGroupBox2", "bt_Up", "bt_Down", "RzBitBtn16",
          "RzBitBtn7", "RzBitBtn12", "RzBitBtn13", "RzDBMemo3", "RzDBEdit3", "bt_Insert"})
        EXPECT_TRUE(editor->findChild<QWidget*>(QString::fromLatin1(name))) << name;
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("lb_1"))->text(), QStringLiteral("입력"));
    const QStringList consolidated{QStringLiteral("[일괄 세금계산서 전표]"),
                                   QStringLiteral("일괄 세금계산서 발행시, 관련전표는 수정할수 없습니다."),
                                   QStringLiteral("(전표를 수정하시경우, 일괄계산서를 삭제하시면 됍니다)")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("RzLabel1%1").arg(i + 1))->text(),
                  consolidated[i]);
    // saleEditor() follows the editor's lifetime: it returns the open one, and null again once
    // that is destroyed.
    EXPECT_EQ(saleEditor(), editor.get());
    editor.reset();
    EXPECT_EQ(saleEditor(), nullptr);

    std::unique_ptr<QWidget> dialog(openWindow(newslip::kDateWarehouseDialog));
    ASSERT_TRUE(dialog);
    // The title starts out as the cancelled answer, before the user has done anything.
    EXPECT_EQ(dialog->windowTitle(), newslip::kDialogCancelled);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("RzLabel1"))->text(),
              QStringLiteral("전표 작업부분"));
}

TEST_F(SaleEditor, F6NeedsALineThenTheHubWritesTheNextHeaderAndAnEmptyOneIsTakenBack) {
    MessageRecorder rec;
    auto* hub = openHub(1);
    QList<int> keys;
    QList<int> vatItems;
    QStringList flags;
    bool stayedAfterRefusal = false;
    // The function runs for the modal windows that come up while the button handler below is at
    // work. The first editor tries F6 on an empty slip, adds a line and presses F6 again; the
    // second leaves with F12 and no line.
    EachModal drive([&](QWidget* w) {
        auto* e = qobject_cast<TPanMae_IN_Form*>(w);
        ASSERT_TRUE(e);
        keys << currentHeader();
        vatItems << e->ui->RzComboBox1->itemIndex();
        flags << Slip_Editor_Flag;
        if (keys.size() == 1) {
            press(e->ui->RzEdit2, Qt::Key_F6);
            // Read at once, before the line is added: the refused F6 must not have closed the
            // editor.
            stayedAfterRefusal = e->isVisible();
            addLine();
            press(e->ui->RzEdit2, Qt::Key_F6);  // the hub writes the next header
        } else {
            press(e->ui->RzEdit2, Qt::Key_F12);
        }
    });
    // The click returns after the whole chain of editors has ended, so the checks below see the
    // final state. Two headers were written, the one with a line is left, and the flag and the
    // chain mark are back at rest.
    hub->RzBitBtn38Click();
    ASSERT_EQ(keys.size(), 2);
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_EQ(vatItems, (QList<int>{1, 1}));
    EXPECT_EQ(flags, (QStringList{newslip::kEditorShowing, newslip::kEditorShowing}));
    EXPECT_TRUE(stayedAfterRefusal);
    EXPECT_TRUE(rec.messages.contains(
        QStringLiteral("자료가 없는 상태에서는 새로운 전표를 작성할수 없습니다.")));
    // The slip with its line stays; the second, closed without lines, is gone.
    EXPECT_EQ(headers(1), 1);
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                          {keys[0]})
                  .toInt(),
              1);
    EXPECT_TRUE(Slip_Editor_Flag.isEmpty());
    EXPECT_EQ(newslip::slipChainMark(), newslip::kChainIdle);
}

TEST_F(SaleEditor, TheMainWindowMarksTheOpenEditor) {
    MessageRecorder rec;
    TMain_Form main;
    main.setAdministrator(true);
    auto* top = main.findChild<QLineEdit*>(QStringLiteral("e_TOP"));
    ASSERT_TRUE(top);
    auto* hub = openHub(1);
    QString during;
    EachModal drive([&](QWidget* w) {
        // Taken while the editor is up; once the click has returned, the field is back to its
        // resting text.
        during = top->text();
        w->close();
    });
    hub->RzBitBtn38Click();
    EXPECT_EQ(during, newslip::kEditorShowing);
    EXPECT_EQ(top->text(), QStringLiteral("^^*"));
    EXPECT_EQ(headers(1), 0);
    // The hub is deleted while the main window still exists; main itself goes at the end of the
    // scope.
    delete hub;
}

TEST_F(SaleEditor, TheStockKeepingCustomerGetsQuantitiesOnlyAndAFixedDate) {
    MessageRecorder rec;
    auto* hub = openHub(2);
    // The flags start as true and are expected to be false, so the checks also fail if the driver
    // does not reach an editor.
    bool dateEnabled = true, priceEnabled = true, amountEnabled = true, unitEnabled = true;
    int saves = 0;
    EachModal drive([&](QWidget* w) {
        auto* e = qobject_cast<TPanMae_IN_Form*>(w);
        dateEnabled = e->ui->RzDBDateTimeEdit1->isEnabled();
        priceEnabled = e->ui->CurrencyEdit2->isEnabled();
        amountEnabled = e->ui->CurrencyEdit4->isEnabled();
        unitEnabled = e->ui->eDanWi->isEnabled();
        QObject::connect(e, &TPanMae_IN_Form::appendSaveRequested, [&] { ++saves; });
        // The price, amount and unit are disabled, so Enter in the quantity does not walk on to
        // them but asks for the save. No product has been entered, and the header is removed on
        // close as one without lines.
        press(e->ui->CurrencyEdit3, Qt::Key_Return);  // quantity Enter saves at once
        e->close();
    });
    hub->RzBitBtn38Click();
    EXPECT_EQ(drive.shown, 1);
    EXPECT_FALSE(dateEnabled);
    EXPECT_FALSE(priceEnabled);
    EXPECT_FALSE(amountEnabled);
    EXPECT_FALSE(unitEnabled);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(headers(2), 0);
}

TEST_F(SaleEditor, TheDateAndWarehouseDialogBeforeANewSale) {
    MessageRecorder rec;
    // P_NEW_6 at "2" brings the date and warehouse dialog before the editor. The closing date
    // equals the fixture's working date, so the dialog has to move on to the next day, 2024-05-21.
    settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("2"));
    settings::setClosingDate(QDate(2024, 5, 20));  // the working date itself is closed
    h.conn().execute(QStringLiteral(
        "UPDATE JAE_CHANG_NAME SET JAEGO_JANGSO_NAME = '창고_03' WHERE JAE_N_COUNT = 3"));
    auto* hub = openHub(1);
    QStringList listed;
    QString warehouse;
    QDate headerDate;
    int pass = 0;
    // The windows come in this order: a dialog that is confirmed, an editor that gets a line, and
    // a dialog that is cancelled. The pass counter tells the two dialogs apart; the editor's
    // RzBitBtn4Click leads to the second.
    EachModal drive([&](QWidget* w) {
        if (auto* d = qobject_cast<TPanMae_In_Selec_Form*>(w)) {
            ++pass;
            if (pass == 1) {
                for (int i = 0; i < d->RzDBLookupComboBox1->count(); ++i)
                    listed << d->RzDBLookupComboBox1->itemText(i);
                EXPECT_EQ(d->RzDBDateTimeEdit1->date(), QDate(2024, 5, 21));
                d->RzDBLookupComboBox1->setCurrentIndex(2);
                // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the
                // user, so the signal is sent by hand to run the dialog's handler.
                emit d->RzDBLookupComboBox1->activated(2);
                d->Save_Append_RzBitBtn1->click();
            } else {
                // A changed date, then a cancel.
                d->RzDBDateTimeEdit1->setDate(QDate(2024, 6, 3));
                d->RzBitBtn2->click();
            }
            return;
        }
        auto* e = qobject_cast<TPanMae_IN_Form*>(w);
        ASSERT_TRUE(e);
        // A hidden label counts as an empty name, so the later check fails if the warehouse text
        // is set without being shown.
        warehouse = e->ui->JG_RzLabel_1->isHidden() ? QString() : e->ui->JG_RzLabel_1->text();
        headerDate = h.ds("PanTop_Query1").value(QStringLiteral("PANMAEDATE")).toDate();
        addLine();
        e->RzBitBtn4Click();
    });
    hub->RzBitBtn38Click();
    EXPECT_EQ(listed.size(), 6);
    // Position 2 in the list is the warehouse with JAE_N_COUNT 3, renamed above. The header has to
    // store that key 3 and not the list position.
    EXPECT_EQ(listed.value(2), QStringLiteral("창고_03"));
    EXPECT_EQ(warehouse, QStringLiteral("창고_03"));
    EXPECT_EQ(headerDate, QDate(2024, 5, 21));
    // The confirmed slip stays, the cancelled one was deleted by the hub.
    EXPECT_EQ(headers(1), 1);
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT JAEPUM_SAEBU_CHANGGO_INT FROM PANMAETOP WHERE "
                                         "GOGAEKCOUNT = 1"))
                  .toInt(),
              3);
}

// Closing date 2023-12-31: the dialog takes 2024-01-01, typed or from the
// calendar, and refuses the closing date itself; the header keeps the day.
TEST_F(SaleEditor, TheDateDialogTakesTheFirstDayAfterTheClosingDate) {
    MessageRecorder rec;
    settings::setLanCon1(QStringLiteral("P_NEW_6"), QStringLiteral("2"));
    settings::setClosingDate(QDate(2023, 12, 31));
    auto* hub = openHub(1);
    QDate calendarFrom, headerDate;
    // Starts as true so that the check after the click fails when the dialog does not come up.
    bool emptied = true;
    EachModal drive([&](QWidget* w) {
        if (auto* d = qobject_cast<TPanMae_In_Selec_Form*>(w)) {
            ui::DateBox* box = d->RzDBDateTimeEdit1;
            // The cases build on each other. 20231231 is refused and the box keeps 2024-01-01 from
            // the case before, 20240102 proves that the box still moves, and the last case returns
            // to the first open day, which is then confirmed.
            const struct {
                const char* typed;
                QDate shown;
            } cases[] = {{"20240101", QDate(2024, 1, 1)},
                         {"20231231", QDate(2024, 1, 1)},
                         {"20240102", QDate(2024, 1, 2)},
                         {"20240101", QDate(2024, 1, 1)}};
            for (const auto& c : cases) {
                SCOPED_TRACE(c.typed);
                test::focusIn(box);
                test::typeKeys(box, QString::fromLatin1(c.typed));
                test::key(box, Qt::Key_Return);
                EXPECT_EQ(box->date(), c.shown);
                EXPECT_FALSE(box->isEmpty());
            }
            box->openCalendar();
            calendarFrom = box->calendarWidget()->minimumDate();
            // Escape shuts the calendar and must not empty the box, which the next line records.
            test::key(box->calendarWidget(), Qt::Key_Escape);
            emptied = box->isEmpty();
            d->Save_Append_RzBitBtn1->click();
            return;
        }
        auto* e = qobject_cast<TPanMae_IN_Form*>(w);
        ASSERT_TRUE(e);
        // Read while the editor is open, because a header without lines is removed when it closes.
        headerDate = h.ds("PanTop_Query1").value(QStringLiteral("PANMAEDATE")).toDate();
        w->close();
    });
    hub->RzBitBtn38Click();
    EXPECT_EQ(calendarFrom, QDate(2024, 1, 1));
    EXPECT_FALSE(emptied);
    EXPECT_EQ(headerDate, QDate(2024, 1, 1));
}

TEST_F(SaleEditor, TheWarehouseButtonIsForAdministratorsAndTheListFollowsARename) {
    MessageRecorder rec;
    h.chooseCustomer(1);
    std::unique_ptr<TPanMae_In_Selec_Form> d(
        qobject_cast<TPanMae_In_Selec_Form*>(openWindow(newslip::kDateWarehouseDialog)));
    ASSERT_TRUE(d);
    // Renamed behind the open dialog: its list was filled before and shows the new name after the
    // button handler has loaded it again.
    h.conn().execute(QStringLiteral(
        "UPDATE JAE_CHANG_NAME SET JAEGO_JANGSO_NAME = '새이름' WHERE JAE_N_COUNT = 2"));
    d->RzBitBtn3Click();  // administrator: the master (no main window here), then the list
    EXPECT_EQ(d->RzDBLookupComboBox1->itemText(1), QStringLiteral("새이름"));
    EXPECT_TRUE(rec.messages.isEmpty());
    // With the administrator flag off the same button stops at a message. The check above found
    // none recorded, so this one is message 0.
    session().administrator = false;
    d->RzBitBtn3Click();
    EXPECT_EQ(rec.messages.value(0),
              QStringLiteral("[ 권한없음 ] 관리자만 창고 등록/수정/삭제 할수 있습니다..)"));
}

TEST_F(SaleEditor, EnterWalksTheInputRowBySetting) {
    struct Case {
        const char* choice;
        const char* field;
        const char* focus;  // nullptr: the save ran
        double amount;      // the amount afterwards
    };
    // P_JUL_MOVE2 decides where Enter leads. From the quantity, "2" saves at once while "1", "3"
    // and "4" go to the price, "3" also filling the amount with 3 x 5 = 15. From the price, "1"
    // saves and "4" goes on to eJaJaeNO, whose Enter then saves; under "1" that field leads to
    // eBigo instead.
    const Case cases[] = {
        {"1", "CurrencyEdit3", "CurrencyEdit2", 0},  {"2", "CurrencyEdit3", nullptr, 0},
        {"3", "CurrencyEdit3", "CurrencyEdit2", 15}, {"4", "CurrencyEdit3", "CurrencyEdit2", 0},
        {"1", "CurrencyEdit2", nullptr, 0},          {"4", "CurrencyEdit2", "eJaJaeNO", 0},
        {"4", "eJaJaeNO", nullptr, 0},               {"1", "eJaJaeNO", "eBigo", 0},
        {"1", "eBigo", nullptr, 0},                  {"1", "RzEdit3", "CurrencyEdit3", 0},
    };
    std::unique_ptr<TPanMae_IN_Form> e(editorOnSlip(501));
    e->show();
    int saves = 0;
    QObject::connect(e.get(), &TPanMae_IN_Form::appendSaveRequested, [&] { ++saves; });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.choice) + " " + c.field);
        settings::setLanCon1(QStringLiteral("P_JUL_MOVE2"), QString::fromLatin1(c.choice));
        // The focus is parked on the product field first, because a figure field with the focus
        // recomputes the row when its text changes. The amount set to 0 below has to stay 0 until
        // Enter is pressed.
        e->ui->RzEdit2->setFocus();
        e->RzBitBtn5Click();
        e->ui->CurrencyEdit3->setText(QStringLiteral("3"));
        e->ui->CurrencyEdit2->setText(QStringLiteral("5"));
        e->ui->CurrencyEdit4->setText(QStringLiteral("0"));
        const int before = saves;
        press(e->findChild<QWidget*>(QString::fromLatin1(c.field)), Qt::Key_Return);
        // With a target field Enter must move the focus without a save; without one it must ask
        // for exactly one save.
        if (c.focus) {
            EXPECT_EQ(saves, before);
            ASSERT_TRUE(e->focusWidget());
            EXPECT_EQ(e->focusWidget()->objectName(), QString::fromLatin1(c.focus));
        } else {
            EXPECT_EQ(saves, before + 1);
        }
        EXPECT_EQ(numberOf(e->ui->CurrencyEdit4), c.amount);
    }
    // The amount's Enter goes back to the product and saves.
    const int before = saves;
    press(e->ui->CurrencyEdit4, Qt::Key_Return);
    EXPECT_EQ(saves, before + 1);
    EXPECT_EQ(e->focusWidget(), e->ui->RzEdit2);
}

TEST_F(SaleEditor, TheAmountFollowsOnlyTheFocusedField) {
    struct Case {
        const char* focused;  // nullptr: no focus
        const char* panHap;
        const char* typed;
        const char* value;
        double quantity, price, amount;
    };
    // The starting row is 2 x 250 = 500. A focused quantity of 4 gives 1000 and a focused price of
    // 300 gives 600. A focused amount of 900 turns the price into 900 / 2 = 450 with P_PAN_HAP "1"
    // and leaves it at 250 with "2". Without focus the typed 4 changes neither price nor amount.
    const Case cases[] = {
        {"CurrencyEdit3", "1", "CurrencyEdit3", "4", 4, 250, 1000},
        {"CurrencyEdit2", "1", "CurrencyEdit2", "300", 2, 300, 600},
        {"CurrencyEdit4", "1", "CurrencyEdit4", "900", 2, 450, 900},
        {"CurrencyEdit4", "2", "CurrencyEdit4", "900", 2, 250, 900},
        {nullptr, "1", "CurrencyEdit3", "4", 4, 250, 500},
    };
    std::unique_ptr<TPanMae_IN_Form> e(editorOnSlip(502));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focused ? c.focused : "none") + " " + c.panHap);
        settings::setLanCon1(QStringLiteral("P_PAN_HAP"), QString::fromLatin1(c.panHap));
        // Clears the row of the previous case. No field has the focus at this point, so the three
        // starting texts can be set without setting off a calculation.
        e->RzBitBtn5Click();
        e->ui->CurrencyEdit3->setText(QStringLiteral("2"));
        e->ui->CurrencyEdit2->setText(QStringLiteral("250"));
        e->ui->CurrencyEdit4->setText(QStringLiteral("500"));
        QWidget* f = c.focused ? e->findChild<QWidget*>(QString::fromLatin1(c.focused)) : nullptr;
        if (f) focusIn(f);
        e->findChild<QLineEdit*>(QString::fromLatin1(c.typed))->setText(QString::fromLatin1(c.value));
        // Ends the focus again, otherwise the next case's starting values would be recomputed as
        // they are set.
        if (f) focusOut(f);
        EXPECT_EQ(numberOf(e->ui->CurrencyEdit3), c.quantity);
        EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), c.price);
        EXPECT_EQ(numberOf(e->ui->CurrencyEdit4), c.amount);
    }
    // Focus shows plain digits and an empty zero; leaving formats again.
    e->ui->CurrencyEdit4->setText(QStringLiteral("1,234,500"));
    focusIn(e->ui->CurrencyEdit4);
    EXPECT_EQ(e->ui->CurrencyEdit4->text(), QStringLiteral("1234500"));
    focusOut(e->ui->CurrencyEdit4);
    EXPECT_EQ(e->ui->CurrencyEdit4->text(), QStringLiteral("1,234,500"));
    e->ui->CurrencyEdit3->setText(QStringLiteral("0"));
    focusIn(e->ui->CurrencyEdit3);
    EXPECT_TRUE(e->ui->CurrencyEdit3->text().isEmpty());
}

// Quantity, price and amount take only figures; a return's quantity keeps
// its minus. A line saved with Enter while the price has the focus stores
// what the fields showed.
TEST_F(SaleEditor, FiguresTakeOnlyNumbersAndTheLineStoresWhatTheyShowed) {
    MessageRecorder rec;
    settings::setLanCon1(QStringLiteral("P_PAN_HAP"), QStringLiteral("2"));  // amount typed
    std::unique_ptr<TPanMae_IN_Form> e(editorOnSlip(505));
    e->show();
    EXPECT_EQ(test::measureOf(e->ui->CurrencyEdit3), Measure::Quantity);
    for (QLineEdit* f : {e->ui->CurrencyEdit3, e->ui->CurrencyEdit2, e->ui->CurrencyEdit4}) {
        ASSERT_TRUE(f->isEnabled()) << f->objectName().toStdString();
        test::expectFiguresOnly(f);
    }
    // Back to "1", under which the amount follows quantity and price, so the stored line can be
    // checked against their product.
    settings::setLanCon1(QStringLiteral("P_PAN_HAP"), QStringLiteral("1"));
    e->RzBitBtn5Click();
    e->ui->RzEdit2->setText(QStringLiteral("배"));
    focusIn(e->ui->CurrencyEdit3);
    // Figures stop at two decimals. -2.505 ends as -2.5, and the 2,000.255 typed below as
    // 2,000.25, cut and not rounded to 2,000.26.
    test::typeKeys(e->ui->CurrencyEdit3, QStringLiteral("-2.505"));
    focusOut(e->ui->CurrencyEdit3);
    focusIn(e->ui->CurrencyEdit2);
    test::typeKeys(e->ui->CurrencyEdit2, QStringLiteral("2,000.255"));
    EXPECT_EQ(e->ui->CurrencyEdit3->text(), QStringLiteral("-2.5"));
    EXPECT_EQ(e->ui->CurrencyEdit2->text(), QStringLiteral("2,000.25"));
    press(e->ui->CurrencyEdit2, Qt::Key_Return);
    const db::QueryResult line = h.conn().select(
        QStringLiteral("SELECT SURANG, DANGA, PANMAEPAY, SAEBU_GIBUN_NAME FROM PANMAE WHERE "
                       "PANMAE_TOP_COUNT = 505 AND S_JAEPUM_NAME = '배'"));
    ASSERT_EQ(line.rows.size(), 1u);
    // The quantity and price are exact in binary, so they can be compared directly. The amount is
    // -2.5 x 2000.25 = -5000.625, stored with its third decimal, and the negative quantity makes
    // the line a return.
    EXPECT_EQ(line.rows[0][0].toDouble(), -2.5);
    EXPECT_EQ(line.rows[0][1].toDouble(), 2000.25);
    EXPECT_EQ(line.rows[0][2].toDouble(), -2.5 * 2000.25);
    EXPECT_EQ(line.rows[0][3].toString(), kReturnKind);
}

TEST_F(SaleEditor, TypingInTheDateChangesNothingAndAnEmptiedDateBecomesTheWorkingDate) {
    std::unique_ptr<TPanMae_IN_Form> e(editorOnSlip(503));
    db::Dataset& top = h.ds("PanTop_Query1");
    for (int key : {Qt::Key_1, Qt::Key_Up, Qt::Key_Backspace, Qt::Key_Delete})
        press(e->ui->RzDBDateTimeEdit1, key);
    // Digits typed get the word that the date comes from the calendar.
    test::typeKeys(e->ui->RzDBDateTimeEdit1, QStringLiteral("14"));
    EXPECT_EQ(e->ui->RzDBDateTimeEdit1->hintShown(),
              QStringLiteral("이 날짜는 달력에서 고릅니다 (F4 또는 Alt+↓)."));
    EXPECT_EQ(top.value(QStringLiteral("PANMAEDATE")).toDate(), QDate(2024, 5, 10));
    // The dataset has not even entered the edit state, so the keys left no pending change behind.
    EXPECT_FALSE(top.editing());
    // The date is emptied in the dataset itself. The exit handler then replaces the null with the
    // working date, 2024-05-20 in this fixture.
    top.edit();
    top.setValue(QStringLiteral("PANMAEDATE"), QVariant());
    e->RzDBDateTimeEdit1Exit();
    EXPECT_EQ(top.value(QStringLiteral("PANMAEDATE")).toDate(), QDate(2024, 5, 20));
}

// Alt+Down and F4 open the calendar and change nothing, nor do the wheel and
// typed keys: the close stores the date as it was. A click in the calendar's
// last week is what changes it.
TEST_F(SaleEditor, TheDateChangesOnlyByAClickInTheCalendar) {
    // Reads the column from the database and not from the dataset or the date box, so it shows
    // what was really written.
    auto stored = [&] {
        return h.conn()
            .scalar(QStringLiteral("SELECT PANMAEDATE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 505"))
            .toDate();
    };
    MessageRecorder rec;
    std::unique_ptr<TPanMae_IN_Form> e(editorOnSlip(505));
    e->show();
    ui::DateBox* date = e->ui->RzDBDateTimeEdit1;
    QCalendarWidget* calendar = date->calendarWidget();
    date->setFocus();
    test::settle();
    for (const auto& [key, mods] :
         {std::pair{Qt::Key_Down, Qt::AltModifier}, std::pair{Qt::Key_F4, Qt::NoModifier}}) {
        // press() sends no modifiers, so the event for Alt+Down is built here.
        QKeyEvent k(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(date, &k);
        EXPECT_TRUE(calendar->isVisible()) << key;
        EXPECT_EQ(date->date(), QDate(2024, 5, 10));
        // The calendar is closed before the next key is tried; left open, it would let the check
        // for F4 pass by itself.
        press(test::calendarWeeks(date), Qt::Key_Escape);
        EXPECT_FALSE(calendar->isVisible()) << key;
    }
    for (const int delta : {120, -120}) test::wheelOver(date, delta);
    for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Minus}) press(date, key);
    EXPECT_EQ(date->date(), QDate(2024, 5, 10));
    e->close();
    EXPECT_EQ(stored(), QDate(2024, 5, 10));
    // The first editor is destroyed before the dataset is placed on the slip again and a second
    // editor opens on it.
    e.reset();

    // The last week of May 2024, above "오늘".
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 505));
    e.reset(qobject_cast<TPanMae_IN_Form*>(openWindow(newslip::kSaleEditor)));
    e->show();
    date = e->ui->RzDBDateTimeEdit1;
    ASSERT_TRUE(date->openCalendar());
    test::settle();
    QWidget* weeks = test::calendarWeeks(date)->viewport();
    // May 31 lies in the last week of the month. Its cell must be fully inside the visible part of
    // the week table and end above the "오늘" button. The two belong to different widgets, so their
    // positions are compared in screen coordinates.
    const QRect cell = test::calendarDayCell(date, 31);
    EXPECT_TRUE(weeks->rect().contains(cell));
    auto* today = date->calendarWidget()->findChild<QPushButton*>(QStringLiteral("bt_Today"));
    ASSERT_TRUE(today);
    EXPECT_LE(weeks->mapToGlobal(cell.bottomLeft()).y(), today->mapToGlobal(QPoint(0, 0)).y());
    test::clickAt(weeks, cell.center());
    EXPECT_EQ(date->date(), QDate(2024, 5, 31));
    e->close();
    EXPECT_EQ(stored(), QDate(2024, 5, 31));
}

// The slip date comes from the calendar only: digits typed into it, a date
// refused or unfinished, leave no typed date for the close to drop, so every
// way out closes the editor without a word about the date (Esc first takes
// the box's word away) and the slip keeps its date.
TEST_F(SaleEditor, TypingIntoTheDateNeverHoldsTheEditorsClose) {
    enum Way { F12, CloseButton, TitleBar, Esc };
    // Counted up before use, so four ways with two inputs each get the slips 521 to 528, and a
    // date changed in one pass cannot show up in another.
    int slip = 520;
    for (const Way way : {F12, CloseButton, TitleBar, Esc}) {
        for (const char* typed : {"1399", "2024051"}) {
            SCOPED_TRACE(
                QStringLiteral("way %1, %2").arg(int(way)).arg(QLatin1String(typed)).toStdString());
            // Declared inside the loop, so it holds the messages of a single pass, and before the
            // editor, so it is still there while the editor is destroyed.
            MessageRecorder rec;
            std::unique_ptr<TPanMae_IN_Form> e(editorOnSlip(++slip));
            e->show();
            ui::DateBox* date = e->ui->RzDBDateTimeEdit1;
            date->setFocus();
            test::settle();
            test::typeKeys(date, QString::fromLatin1(typed));
            EXPECT_EQ(date->text(), QStringLiteral("2024-05-10"));
            switch (way) {
                case F12:
                    press(date, Qt::Key_F12);
                    break;
                case CloseButton:
                    test::clickAt(e->ui->RzBitBtn6, e->ui->RzBitBtn6->rect().center());
                    break;
                case TitleBar:
                    e->close();
                    break;
                case Esc:
                    press(date, Qt::Key_Escape);
                    EXPECT_TRUE(e->isVisible());
                    press(date, Qt::Key_Escape);
                    break;
            }
            test::settle();
            EXPECT_FALSE(e->isVisible());
            for (const QString& m : rec.messages)
                EXPECT_FALSE(m.contains(QStringLiteral("날짜 확인"))) << m.toStdString();
            EXPECT_EQ(h.conn()
                          .scalar(QStringLiteral("SELECT PANMAEDATE FROM PANMAETOP WHERE "
                                                 "PANMAE_TOP_COUNT = ?"),
                                  {slip})
                          .toDate(),
                      QDate(2024, 5, 10));
        }
    }
}

TEST_F(SaleEditor, TheClosingDateLimitsTheCalendarButNotTheStoredDate) {
    // The slip's 2024-05-10 lies before the closing date. Showing the editor sets the lower limit
    // to 2024-05-16, yet it must not push the stored date up to that limit or put the dataset into
    // the edit state, or the close could save a date nobody chose.
    settings::setClosingDate(QDate(2024, 5, 15));
    std::unique_ptr<TPanMae_IN_Form> e(editorOnSlip(504));
    e->FormShow();
    EXPECT_EQ(e->earliestDate(), QDate(2024, 5, 16));
    EXPECT_EQ(h.ds("PanTop_Query1").value(QStringLiteral("PANMAEDATE")).toDate(), QDate(2024, 5, 10));
    EXPECT_FALSE(h.ds("PanTop_Query1").editing());
}

// An editor opened before another PC covered its slip by an invoice: its
// date change is refused on close, naming the invoice, and the slip stays as
// the invoice holds it; the window closes all the same.
TEST_F(SaleEditor, AnEditorOpenedBeforeTheInvoiceChangesNothingOfItsSlip) {
    MessageRecorder rec;
    TPanMae_IN_Form* e = editorOnSlip(701);
    // Becomes null if the editor is destroyed on the way. The delete at the end of the test then
    // does nothing; otherwise it frees the editor.
    QPointer<TPanMae_IN_Form> alive(e);
    e->FormShow();
    h.conn().execute(QStringLiteral(
        "INSERT INTO PANMAETOP (PANMAE_TOP_COUNT, GOGAEKCOUNT, JUNPU_GUBUN, JUNPU_GUBUN_S, "
        "SAEGUM_CODE_GUBUN, PANMAEDATE, SAEGUM_PRINT, SAEGUM_PRINT_INT) VALUES (9001, 1, 16, "
        "'매출세금', 16, '2024-05-31', '1', 9001)"));
    // SAEGUM_PRINT stays NULL and SAEGUM_PRINT_INT alone points to the invoice 9001, so the
    // refusal on close has to recognise a covered slip by that link.
    h.conn().execute(
        QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = NULL, SAEGUM_PRINT_INT = "
                       "9001 WHERE PANMAE_TOP_COUNT = 701"));
    db::Dataset& top = h.ds("PanTop_Query1");
    top.edit();
    top.setValue(QStringLiteral("PANMAEDATE"), QDateTime(QDate(2024, 6, 3), QTime()));
    // The date was changed in the dataset directly, so the edited mark is set by hand for the
    // close to take the slip as changed.
    e->ui->lb_1->setText(TPanMae_IN_Form::kEdited);
    e->close();
    QApplication::processEvents();
    ASSERT_FALSE(rec.messages.isEmpty());
    EXPECT_TRUE(rec.messages.last().startsWith(QStringLiteral("[ 세금계산서 발행전표 ]")))
        << rec.messages.last().toStdString();
    // The message gives the invoice's date, 2024-05-31, and not the slip's own 2024-05-10 or the
    // refused 2024-06-03.
    EXPECT_TRUE(rec.messages.last().contains(QStringLiteral("2024-05-31")));
    const db::Row r =
        h.conn()
            .select(QStringLiteral("SELECT PANMAEDATE, SAEGUM_PRINT, SAEGUM_PRINT_INT "
                                   "FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 701"))
            .rows.at(0);
    EXPECT_EQ(r.at(0).toDate(), QDate(2024, 5, 10));
    EXPECT_TRUE(r.at(1).isNull());
    EXPECT_EQ(r.at(2).toInt(), 9001);
    delete alive.data();
}

TEST_F(SaleEditor, AnotherVatKindRecomputesAndRelocatesTheSameWritesNothing) {
    auto* hub = openHub(1);
    h.addSlip(601, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 10));
    // The slip was added while the hub was already open, so this handler is run before 601 is
    // looked up in the header list.
    hub->RzBitBtn22_1Click();
    db::Dataset& top = h.ds("PanTop_Query1");
    ASSERT_TRUE(top.locate(QStringLiteral("PANMAE_TOP_COUNT"), 601));
    std::unique_ptr<TPanMae_IN_Form> e(
        qobject_cast<TPanMae_IN_Form*>(openWindow(newslip::kSaleEditor, hub)));
    // The group and the stored kind are brought into agreement, item 0 and "면세", so that the first
    // click chooses what is already there.
    e->ui->RzComboBox1->setItemIndex(0);
    top.edit();
    top.setValue(QStringLiteral("TOPGITAS3"), QStringLiteral("면세"));
    top.post();
    // The dump is taken of the header table, not just of slip 601, so a write to another header
    // would show as well. The click still marks the editor as edited.
    const QStringList same = h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
    e->ui->RzComboBox1->items()[0]->click();
    EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), same);
    EXPECT_EQ(e->ui->lb_1->text(), TPanMae_IN_Form::kEdited);

    // Item 1 is "세별도", with VAT on top of the lines: 10 % of 1,500 is 150, which makes the total
    // and the receivable 1,650. Slip 601 must still be the current row afterwards.
    e->ui->RzComboBox1->items()[1]->click();
    const db::Row r = h.conn()
                          .select(QStringLiteral("SELECT TOPGITAS3, TOPGITAN1, PANMAEPAY, T28N1 "
                                                 "FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 601"))
                          .rows.at(0);
    EXPECT_EQ(r.at(0).toString(), QStringLiteral("세별도"));
    EXPECT_EQ(r.at(1).toDouble(), 150);   // VAT of 1,500 of lines
    EXPECT_EQ(r.at(2).toDouble(), 1650);
    EXPECT_EQ(r.at(3).toDouble(), 1650);  // the receivable walked
    EXPECT_EQ(currentHeader(), 601);
}

TEST_F(SaleEditor, AVatChangeBeforeTheFirstLineStaysOnItsOwnHeader) {
    MessageRecorder rec;
    auto* hub = openHub(1);
    // A second, older header of the same customer, so that a change of VAT kind which lost its
    // place could land on the wrong slip.
    h.addSlip(602, 1, 5, QStringLiteral("판 매"), QDate(2024, 5, 1));
    int key = 0, after = -1, lineHeader = -1;
    EachModal drive([&](QWidget* w) {
        auto* e = qobject_cast<TPanMae_IN_Form*>(w);
        key = currentHeader();
        e->ui->RzComboBox1->items()[2]->click();
        // The key is taken after the VAT change and once more after the line, because addLine
        // works on the current header and would follow a row that had shifted.
        after = currentHeader();
        addLine();  // the next line lands on the current header
        lineHeader = currentHeader();
        e->close();
    });
    hub->RzBitBtn38Click();
    EXPECT_NE(key, 0);
    EXPECT_EQ(after, key);
    EXPECT_EQ(lineHeader, key);
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT TOPGITAS3 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                          {key})
                  .toString(),
              QStringLiteral("세포함"));
    // Slip 602 and the new one, which stays because it got a line.
    EXPECT_EQ(headers(1), 2);
}

TEST_F(SaleEditor, PrintKindIsRememberedAndADriverUsesAHiddenEditor) {
    {
        // This editor is destroyed at the end of the block, so the next one can know the choice
        // only from where it was remembered.
        std::unique_ptr<TPanMae_IN_Form> e(editorOnSlip(701));
        e->ui->RzRadioGroup1->items()[4]->click();
    }
    h.chooseCustomer(1);
    std::unique_ptr<TPanMae_IN_Form> e(qobject_cast<TPanMae_IN_Form*>(openWindow(newslip::kSaleEditor)));
    EXPECT_EQ(e->ui->RzRadioGroup1->itemIndex(), 4);
    // The editor stays hidden from here on: a driver fills the input row without a visible window
    // and without focus.
    ASSERT_FALSE(e->isVisible());
    // The input-row contract, as the slip copy fills it.
    TPanMae_IN_Form* d = saleEditor();
    ASSERT_EQ(d, e.get());
    int saves = 0;
    QObject::connect(d, &TPanMae_IN_Form::appendSaveRequested, [&] { ++saves; });
    // The name is longer than the field takes; setText leaves 38 characters at most.
    d->ui->RzEdit2->setText(QStringLiteral("볼트 M8 아주 긴 이름의 제품으로 서른여덟 자를 넘는 제품명입니다"));
    d->ui->RzEdit3->setText(QStringLiteral("규격"));
    // A kind other than the first, so that the last check can tell whether clearing the row put it
    // back.
    d->ui->SaeBu_GuBun_RzComboBox1->setCurrentIndex(1);
    d->ui->CurrencyEdit3->setText(QStringLiteral("2"));
    d->ui->CurrencyEdit2->setText(QStringLiteral("700"));
    d->ui->CurrencyEdit4->setText(QStringLiteral("1400"));
    d->ui->eBigo->setText(QStringLiteral("비고"));
    EXPECT_LE(d->ui->RzEdit2->text().size(), 38);
    EXPECT_EQ(numberOf(d->ui->CurrencyEdit4), 1400);  // no focus: nothing recomputed
    d->RzBitBtn1Click();
    EXPECT_EQ(saves, 1);
    d->RzBitBtn5Click();
    for (QLineEdit* f : {d->ui->RzEdit2, d->ui->RzEdit3, d->ui->eDanWi, d->ui->eJaJaeNO, d->ui->eBigo})
        EXPECT_TRUE(f->text().isEmpty());
    for (QLineEdit* f : {d->ui->CurrencyEdit3, d->ui->CurrencyEdit2, d->ui->CurrencyEdit4})
        EXPECT_EQ(numberOf(f), 0);
    // The kind the driver set served its line alone; the row is back on the user's.
    EXPECT_EQ(d->ui->SaeBu_GuBun_RzComboBox1->currentIndex(), 0);
}

// Stand-ins for the payment and settings windows.
class PaymentAndSettings : public SaleEditor {
  protected:
    // Window registrations outlive a test. They are taken back here because the first check below
    // relies on the payment window being absent.
    void TearDown() override {
        unregisterWindow(newslip::kCollectionWindow);
        unregisterWindow(QStringLiteral("TConfig_Form"));
        SaleEditor::TearDown();
    }
};

TEST_F(PaymentAndSettings, PaymentNeedsItsWindowAndALineSettingsNeedAnAdministrator) {
    MessageRecorder rec;
    {
        std::unique_ptr<TPanMae_IN_Form> e(editorOnSlip(801));
        EXPECT_FALSE(e->ui->RzBitBtn12->isEnabled());
        EXPECT_EQ(e->ui->RzBitBtn12->toolTip(), TMain_Form::kNotAvailable);
    }
    int payments = 0;
    QString title;
    test::standIn(newslip::kCollectionWindow, test::collectionControls, [&](test::StandIn& w) {
        ++payments;
        title = w.windowTitle();
    });
    // The slip's lines are removed so that F5 meets an empty slip. Choosing the customer again
    // moves the header list, so 801 is located once more before the editor opens.
    h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 801"));
    h.chooseCustomer(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 801));
    std::unique_ptr<TPanMae_IN_Form> e(qobject_cast<TPanMae_IN_Form*>(openWindow(newslip::kSaleEditor)));
    press(e->ui->RzEdit2, Qt::Key_F5);
    EXPECT_EQ(payments, 0);
    EXPECT_EQ(rec.messages.value(0),
              QStringLiteral("자료가 없는 상태에서는 수금결제를 입력할수 없습니다."));
    addLine();
    press(e->ui->RzEdit2, Qt::Key_F5);
    EXPECT_EQ(payments, 1);
    EXPECT_EQ(title, QStringLiteral("판매/수금 부분"));
    EXPECT_EQ(e->ui->lb_1->text(), TPanMae_IN_Form::kEdited);

    // Settings: a stand-in that answers "tax-exempt only" and ticks direct print.
    test::standIn(
        QStringLiteral("TConfig_Form"),
        [](test::StandIn& w) {
            // The group gets three buttons because setItemIndex(1) below needs an item at that
            // position. The object names are the ones by which the answers are looked up.
            auto* g = w.add<ui::RadioGroup>(QStringLiteral("RadioGroup12"));
            auto* box = new QHBoxLayout(g);
            for (int i = 0; i < 3; ++i) box->addWidget(new QRadioButton(g));
            w.add<QCheckBox>(QStringLiteral("cbPrint_Miri"));
        },
        [](test::StandIn& w) {
            w.child<ui::RadioGroup>(QStringLiteral("RadioGroup12"))->setItemIndex(1);
            w.child<QCheckBox>(QStringLiteral("cbPrint_Miri"))->setChecked(true);
        });
    session().administrator = false;
    e->RzBitBtn16Click();
    EXPECT_TRUE(rec.messages.contains(QStringLiteral(
        "[ 관리자용 ] 관리자 비밀번호로 로고인한 경우에만 기초설정을 할수 있습니다.")));
    EXPECT_FALSE(e->ui->cbPrint_Miri->isChecked());
    session().administrator = true;
    e->RzBitBtn16Click();
    EXPECT_TRUE(e->ui->cbPrint_Miri->isChecked());
    // Answer 1 of the settings group becomes item 0 of the editor's VAT group, so the two do not
    // count alike. The stored header has to change to "면세" along with it.
    EXPECT_EQ(e->ui->RzComboBox1->itemIndex(), 0);
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT TOPGITAS3 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 801"))
                  .toString(),
              QStringLiteral("면세"));
}

}  // namespace
