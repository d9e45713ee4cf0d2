// The purchase slip editor as the customer window opens it (F7 and the slip
// dispatcher) on a real database: the names the opener presets, new slips by
// supplier and VAT mode, F6, the close in each state of the slip, the VAT
// mode, the date, the settings, line moves, the Enter walk, the live amount
// and the wide layout.
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/ui/radiogroup.h"
#include "customers/standins.h"
#include "purchase_fixture.h"
#include "purchases/windows/slipcopytarget.h"
#include "sales/windows/panmaeinform.h"
#include "support/figurecases.h"

using namespace vimbo;
using namespace vimbo::purchases;
using vimbo::sales::numberOf;
using vimbo::test::EachModal;
using vimbo::test::focusIn;
using vimbo::test::focusOut;
using vimbo::test::MessageRecorder;
using vimbo::test::press;
namespace newslip = vimbo::customers::newslip;

namespace {

const QString kNoLinesNewSlip = QStringLiteral("자료가 없는 상태에서는 새로운 전표를 작성할수 없습니다.");

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PurchaseEditor : public test::PurchaseDb {};

// The customer window reaches into the editor by object name and property, so a renamed child
// would be missed at run time and not by the compiler. Each name is therefore looked up here
// through the same constants.
TEST_F(PurchaseEditor, TheNamesTheCustomerWindowPresetsAreThere) {
    h.chooseCustomer(1);
    std::unique_ptr<QWidget> editor(openWindow(newslip::kPurchaseEditor));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(qobject_cast<QDialog*>(editor.get()));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("구매전표 작성"));
    QWidget* vat = editor->findChild<QWidget*>(newslip::kVatGroup);
    ASSERT_TRUE(vat);
    // Each value differs from the one before it, so a setter that does nothing cannot pass.
    // setProperty returns true only for a property declared in the class; for one merely attached
    // at run time it returns false.
    for (int item : {3, 0, 2}) {
        EXPECT_TRUE(vat->setProperty(newslip::kVatItemProperty, item));
        EXPECT_EQ(vat->property(newslip::kVatItemProperty).toInt(), item);
    }
    EXPECT_TRUE(editor->findChild<QLabel*>(newslip::kWarehouseLabel));
    EXPECT_TRUE(editor->findChild<QDateEdit*>(newslip::kDateEdit));
    EXPECT_TRUE(editor->findChild<QLabel*>(newslip::kEditMarker));
    EXPECT_TRUE(editor->findChild<QLabel*>(newslip::kOpenedDate));
    EXPECT_TRUE(editor->findChild<QWidget*>(newslip::kNoticePanel));
    for (const QString& n : newslip::kNoticeLabels) EXPECT_TRUE(editor->findChild<QLabel*>(n)) << n.toStdString();
    QStringList names = newslip::kPurchaseInvoiceLocked + newslip::kPurchaseViewOnly;
    names << newslip::kPurchaseNewSlipButton << newslip::kViewOnlyHidden;
    for (const QString& n : names) EXPECT_TRUE(editor->findChild<QWidget*>(n)) << n.toStdString();
    // F6 and F12 are the other way round from the sales editor.
    EXPECT_EQ(editor->findChild<QPushButton*>(newslip::kPurchaseNewSlipButton)->text(),
              QStringLiteral("새전표[F6]"));
    EXPECT_EQ(editor->findChild<QPushButton*>(QStringLiteral("RzBitBtn4"))->text(),
              QStringLiteral("닫기(F12)"));
    EXPECT_EQ(editor->findChild<QPushButton*>(newslip::kViewOnlyHidden)->text(), QStringLiteral("부가세"));
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("RzLabel1"))->text(),
              QStringLiteral("구매(매입) 전표작성/수정/삭제 "));
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("RzLabel8"))->text(), QStringLiteral("지급액"));
    EXPECT_EQ(editor->findChild<QLabel*>(newslip::kEditMarker)->text(), QStringLiteral("입력"));
    auto* kinds = editor->findChild<QComboBox*>(QStringLiteral("SaeBu_GuBun_RzComboBox1"));
    ASSERT_TRUE(kinds);
    EXPECT_EQ(kinds->itemText(0), QStringLiteral("매입"));
    EXPECT_EQ(kinds->itemText(1), QStringLiteral("반출"));
    // These two must be absent, while the print box below must be present.
    EXPECT_FALSE(editor->findChild<QWidget*>(QStringLiteral("RzRadioGroup1")));
    EXPECT_FALSE(editor->findChild<QWidget*>(QStringLiteral("RzDBCheckBox1")));
    EXPECT_TRUE(editor->findChild<QWidget*>(QStringLiteral("Print_RzCheckBox1")));
    // purchaseEditor() has to follow the life of the window: it gives the open editor here and
    // must be null once the editor is deleted, or callers would hold a dangling pointer.
    EXPECT_EQ(purchaseEditor(), editor.get());
    // The buttons of windows not registered here are disabled, with the usual tooltip.
    for (const char* n : {"RzBitBtn12", "RzBitBtn10", "RzBitBtn13"}) {
        auto* b = editor->findChild<QPushButton*>(QString::fromLatin1(n));
        ASSERT_TRUE(b) << n;
        EXPECT_FALSE(b->isEnabled()) << n;
        EXPECT_EQ(b->toolTip(), TMain_Form::kNotAvailable) << n;
    }
    editor.reset();
    EXPECT_EQ(purchaseEditor(), nullptr);
}

// F7 over the suppliers and their VAT modes: the header the hub writes, the
// editor's presets and, after a close without lines, nothing left.
TEST_F(PurchaseEditor, NewSlipsBySupplierAndVatMode) {
    MessageRecorder rec;
    // With this choice the amount is a field to type in, which is why it is expected to be enabled
    // below for suppliers other than 2.
    settings::setLanCon1(QStringLiteral("P_PAN_HAP"), QStringLiteral("2"));
    TMain_Form main;
    main.setAdministrator(true);
    auto* eTop = main.findChild<QLineEdit*>(QStringLiteral("e_TOP"));
    ASSERT_TRUE(eTop);
    struct Case {
        int customer;
        const char* jamgo;
        int item;  // -1: the radio keeps its design
        bool dateEnabled, priceEnabled;
    };
    // An empty mode and 면세 both give item 0, 세별도 gives 1 and 세포함 gives 2. Suppliers 2 and 3 have
    // the date locked, and supplier 2 has price, unit and amount locked as well.
    const Case cases[] = {
        {1, "", 0, true, true},        {1, "면세", 0, true, true},
        {1, "세별도", 1, true, true},   {1, "세포함", 2, true, true},
        {2, "세별도", 1, false, false}, {3, "세포함", 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.customer) + c.jamgo);
        // The mode is written before the hub opens on the supplier, so that the hub starts from
        // the new value.
        h.conn().execute(QStringLiteral("UPDATE GOGAEK SET JAMGO_1 = ? WHERE GOGAEKCOUNT = ?"),
                         {QString::fromUtf8(c.jamgo), c.customer});
        auto* hub = openHub(c.customer);
        // Starts at -2, which no case expects, so a drive that never reached the editor fails the
        // comparison.
        int item = -2;
        bool date = false, price = false, unit = false, amount = false;
        QString during, radioText;
        // RzBitBtn18Click does not return while the editor is shown, so the state is copied into
        // locals from inside this callback and compared afterwards. The F12 at its end closes the
        // editor and lets the click return.
        EachModal drive([&](QWidget* w) {
            auto* e = qobject_cast<TMaeIB_IN_Form*>(w);
            ASSERT_TRUE(e);
            item = e->ui->RzComboBox1->itemIndex();
            date = e->ui->RzDBDateTimeEdit1->isEnabled();
            price = e->ui->CurrencyEdit2->isEnabled();
            unit = e->ui->eDanWi->isEnabled();
            amount = e->ui->CurrencyEdit4->isEnabled();
            // Read while the editor is up: the main window's field shows one text during the
            // showing and goes back to another after it, and both are checked.
            during = eTop->text();
            press(e->ui->RzEdit2, Qt::Key_F12);
        });
        hub->RzBitBtn18Click();
        EXPECT_EQ(drive.shown, 1);
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(date, c.dateEnabled);
        const bool stockKeeping = c.customer == 2;
        EXPECT_EQ(price, !stockKeeping);
        EXPECT_EQ(unit, !stockKeeping);
        EXPECT_EQ(amount, !stockKeeping);
        EXPECT_EQ(during, newslip::kEditorShowing);
        EXPECT_EQ(eTop->text(), QStringLiteral("^^*"));
        EXPECT_EQ(headers(c.customer), 0);  // the empty slip is gone
        delete hub;
    }
}

// One click on the new slip button leads to two showings here, because F6 closes the slip and goes
// on to the next header. The callback runs once for each showing and tells them apart by the
// number of keys collected so far.
TEST_F(PurchaseEditor, F6NeedsALineThenTheSameEditorShowsOnTheNextHeader) {
    MessageRecorder rec;
    auto* hub = openHub(1);
    QList<int> keys;
    QList<QWidget*> editors;
    bool stayed = false;
    bool focusOnName = false;
    QString markAfterFirst;
    {
    // The inner block ends the life of this driver before the second half of the test installs
    // another one.
    EachModal drive([&](QWidget* w) {
        auto* e = qobject_cast<TMaeIB_IN_Form*>(w);
        ASSERT_TRUE(e);
        keys << currentHeader();
        editors << e;
        if (keys.size() == 1) {
            // The first F6 comes while the slip has no line: the editor must stay open and give
            // the message. The second, after a line was added, must go through.
            press(e->ui->RzEdit2, Qt::Key_F6);
            stayed = e->isVisible();
            addPurchaseLine();
            // Item 1 is the mode with VAT on top, so the line of 1,000 closes as 1,100. The click
            // also marks the slip as changed.
            e->ui->RzComboBox1->items()[1]->click();  // marks the slip changed
            press(e->ui->RzEdit2, Qt::Key_F6);
            focusOnName = e->focusWidget() == e->ui->RzEdit2;
            markAfterFirst = e->ui->lb_1->text();
        } else {
            EXPECT_EQ(e->ui->lb_1->text(), markAfterFirst);  // kept between showings
            press(e->ui->RzEdit2, Qt::Key_F12);
        }
    });
    hub->RzBitBtn18Click();
    }
    // Two different headers but one and the same editor object: the window is shown again and not
    // built anew, which is why its marker text survives between the showings.
    ASSERT_EQ(keys.size(), 2);
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_EQ(editors[0], editors[1]);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(focusOnName);
    EXPECT_TRUE(rec.messages.contains(kNoLinesNewSlip));
    // One header is left of the two, since the second slip was closed without a line and removed.
    EXPECT_EQ(headers(1), 1);
    // The slip with its line was closed with its totals: 1,000 plus VAT.
    EXPECT_EQ(header(keys[0], "PANMAEPAY").at(0).toDouble(), 1100);
    // Once the chain of new slips has ended the mark must be idle again, so that it does not run
    // on into the next opening.
    EXPECT_EQ(newslip::slipChainMark(), newslip::kChainIdle);

    // An existing slip: F6 is hidden and does nothing.
    rec.messages.clear();
    h.addSlip(40, 1, 6, QStringLiteral("구 매"), QDate(2024, 5, 10));
    hub->RzBitBtn22_1_JCHEClick();
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 40));
    hub->btSaeBeClick();
    int shown = 0;
    EachModal once([&](QWidget* w) {
        auto* e = qobject_cast<TMaeIB_IN_Form*>(w);
        ++shown;
        // A hidden button does not switch off its key by itself, so F6 is also pressed: the editor
        // must stay open, and the empty message list below shows that it did not even complain.
        EXPECT_TRUE(e->ui->RzBitBtn6->isHidden());
        press(e->ui->RzEdit2, Qt::Key_F6);
        EXPECT_TRUE(e->isVisible());
        press(e->ui->RzEdit2, Qt::Key_F12);
    });
    hub->RzBitBtn34Click();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(rec.messages.isEmpty());
    delete hub;
}

// The close in each state of the slip, over editors opened on stored slips.
TEST_F(PurchaseEditor, TheCloseWritesOnlyWhatTheSlipsStateAsks) {
    MessageRecorder rec;
    db::Dataset& top = h.ds("PanTop_Query1");
    // Existing, untouched: no write, stamps as they were.
    {
        std::unique_ptr<TMaeIB_IN_Form> e(editorOnSlip(101));
        // The marker says unchanged and the opening date equals the date field, so nothing asks
        // for a write.
        e->ui->lb_1->setText(newslip::kEditMarkerText);
        e->ui->JP_Date->setText(e->ui->RzDBDateTimeEdit1->text());
        // The dump covers the header table in key order, so a write to another slip by the walk
        // would show as well, not just one to this slip.
        const QStringList before = h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
        e->close();
        EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), before);
    }
    // Existing, only the date changed: totals and the walk run.
    {
        std::unique_ptr<TMaeIB_IN_Form> e(editorOnSlip(102, QDate(2024, 5, 11)));
        e->ui->lb_1->setText(newslip::kEditMarkerText);
        e->ui->JP_Date->setText(e->ui->RzDBDateTimeEdit1->text());
        // The opening date was noted as the 11th, so moving the field to the 12th is the sole
        // difference the close can see; the marker still says unchanged.
        e->ui->RzDBDateTimeEdit1->setDate(QDate(2024, 5, 12));
        e->close();
        const db::Row r = header(102, "PANMAEDATE, PANMAEPAY, TOP_MAEIB_PAY, MISUPAY");
        EXPECT_EQ(r.at(0).toDate(), QDate(2024, 5, 12));
        EXPECT_EQ(r.at(1).toDouble(), 1500);  // the fixture's two lines, no VAT
        EXPECT_EQ(r.at(2).toDouble(), 1500);
        // What is owed to a supplier is kept as a negative figure, so a purchase of 1,500 counts
        // as -1,500.
        EXPECT_EQ(r.at(3).toDouble(), -1500);
        EXPECT_EQ(e->ui->lb_1->text(), TMaeIB_IN_Form::kEdited);
        // The key of the closed slip is left here after the close.
        EXPECT_EQ(Relocate_Top_Count, 102);
    }
    // Locked by an invoice: nothing written, the memo edit dropped.
    {
        std::unique_ptr<TMaeIB_IN_Form> e(editorOnSlip(103));
        // The visible panel is what locks the slip. The marker says edited and a memo is pending,
        // so without the lock this close would have something to write.
        e->ui->pn_ILForm->show();
        e->ui->lb_1->setText(TMaeIB_IN_Form::kEdited);
        top.edit();
        top.setValue(QStringLiteral("GITANAME2"), QStringLiteral("메모"));
        const QStringList before = h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
        e->close();
        EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), before);
        // The pending edit must be ended too: left open, a later post could still write the memo
        // to the locked slip.
        EXPECT_FALSE(top.editing());
    }
    // Deleted by another PC: the message naming the slip as the editor shows
    // it, nothing re-created.
    {
        std::unique_ptr<TMaeIB_IN_Form> e(editorOnSlip(104));
        e->ui->lb_1->setText(TMaeIB_IN_Form::kEdited);
        // The delete goes through a second connection, so the editor still holds the row it has
        // read and does not know that it is gone.
        auto other = h.t.secondConnection();
        other->execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 104"));
        other->execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 104"));
        // Cleared so that the count of one below covers this close alone.
        rec.messages.clear();
        e->close();
        ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join('\n').toStdString();
        // The row no longer exists in the database, so the name and date in the message come from
        // what the editor has on show.
        EXPECT_EQ(rec.messages[0],
                  QStringLiteral("[ 자료없음 ] 이 2024-05-10 전표는 다른 PC에서 삭제되었습니다."));
        // A close that wrote the header back would bring the slip to life again without its lines.
        EXPECT_EQ(h.conn()
                      .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 104"))
                      .toInt(),
                  0);
    }
}

TEST_F(PurchaseEditor, NewSlipsCloseWithTotalsOrLeaveNothingPalletsRefused) {
    MessageRecorder rec;
    auto* hub = openHub(1);
    // With lines: totals, the supplier's payable, the header located.
    int key = 0;
    {
        EachModal drive([&](QWidget* w) {
            auto* e = qobject_cast<TMaeIB_IN_Form*>(w);
            key = currentHeader();
            // The line of 10,000 closes as 11,000: 1,000 of VAT goes to TOPGITAN1, and the whole
            // goes to the payable as -11,000.
            addPurchaseLine(key, 1, 10000);
            e->close();
        });
        hub->RzBitBtn18Click();
    }
    ASSERT_NE(key, 0);
    const db::Row r = header(key, "PANMAEPAY, TOPGITAN1, MISUPAY, PANMAENAME");
    EXPECT_EQ(r.at(0).toDouble(), 11000);
    EXPECT_EQ(r.at(1).toDouble(), 1000);
    EXPECT_EQ(r.at(2).toDouble(), -11000);
    // This text marks a header whose slip is still being written; a closed slip must not keep it.
    EXPECT_NE(r.at(3).toString(), QStringLiteral("전표작성중.."));
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 1")).toDouble(),
              -11000);
    EXPECT_EQ(currentHeader(), key);

    // Without lines but with a pallet count: the message, then the header goes.
    int palletKey = 0;
    // The header carries a value but no line. The close must not keep it for the sake of the
    // pallet count, so the user gets the message and the header goes like any other empty one.
    EachModal pallet([&](QWidget* w) {
        auto* e = qobject_cast<TMaeIB_IN_Form*>(w);
        palletKey = currentHeader();
        db::Dataset& top = h.ds("PanTop_Query1");
        // The dataset may already be in edit state from the opening, so edit is called only if it
        // is not.
        if (!top.editing()) top.edit();
        top.setValue(QStringLiteral("TOP_N_1"), 3);
        e->close();
    });
    hub->RzBitBtn18Click();
    EXPECT_TRUE(rec.messages.contains(QStringLiteral(
        "[저장불가] 전표내용이 없는 상태에서는 파렛트 수량을 저장할수 없습니다.\r\r메인화면의 "
        "파렛트입출고를 이용하시기 바랍니다.")));
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
                          {palletKey})
                  .toInt(),
              0);
    // The slip of the first half is the one left for this supplier.
    EXPECT_EQ(headers(1), 1);
    delete hub;
}

TEST_F(PurchaseEditor, TheVatModeRecomputesOnceAndStaysOnANewHeader) {
    MessageRecorder rec;
    auto* hub = openHub(1);
    h.addSlip(201, 1, 6, QStringLiteral("구 매"), QDate(2024, 5, 10));
    // Each of the fixture's two lines gets 5,000, so the slip comes to 10,000 before VAT.
    h.conn().execute(QStringLiteral("UPDATE PANMAE SET PANMAEPAY = 5000 WHERE PANMAE_TOP_COUNT = 201"));
    // The list is read again because the slip and its amounts were written straight to the
    // database.
    hub->RzBitBtn22_1Click();
    db::Dataset& top = h.ds("PanTop_Query1");
    ASSERT_TRUE(top.locate(QStringLiteral("PANMAE_TOP_COUNT"), 201));
    std::unique_ptr<TMaeIB_IN_Form> e(qobject_cast<TMaeIB_IN_Form*>(openWindow(newslip::kPurchaseEditor, hub)));
    top.edit();
    top.setValue(QStringLiteral("TOPGITAS3"), QStringLiteral("면세"));
    top.post();
    // Set by code to match the stored mode, so that the click below lands on the item already
    // chosen.
    e->ui->RzComboBox1->setItemIndex(0);
    const QStringList same = h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT"));
    // Choosing the current mode again marks the slip as edited but writes nothing to the headers.
    e->ui->RzComboBox1->items()[0]->click();
    EXPECT_EQ(h.dump(QStringLiteral("PANMAETOP"), QStringLiteral("PANMAE_TOP_COUNT")), same);
    EXPECT_EQ(e->ui->lb_1->text(), TMaeIB_IN_Form::kEdited);
    // The change to VAT on top must add it once: 10,000 gives 1,000 of VAT and 11,000 in all.
    // Adding it again to its own result would give 12,100.
    e->ui->RzComboBox1->items()[1]->click();
    const db::Row r = header(201, "TOPGITAS3, TOPGITAN1, PANMAEPAY");
    EXPECT_EQ(r.at(0).toString(), QStringLiteral("세별도"));
    EXPECT_EQ(r.at(1).toDouble(), 1000);
    EXPECT_EQ(r.at(2).toDouble(), 11000);
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 1")).toDouble(),
              -11000);
    // The recomputation must leave the list on the same slip, since the editor's fields show the
    // current row.
    EXPECT_EQ(currentHeader(), 201);
    EXPECT_EQ(e->ui->RzDBEdit7->text(), QStringLiteral("11,000"));
    e.reset();
    h.ds("SaeBu_Query1").close();

    // Before the first line the editor stays on its own header.
    int key = 0, after = -1;
    EachModal drive([&](QWidget* w) {
        auto* ed = qobject_cast<TMaeIB_IN_Form*>(w);
        key = currentHeader();
        // The slip has no line yet, so it looks just like an abandoned one. Changing the mode must
        // not drop it or move the editor to another header.
        ed->ui->RzComboBox1->items()[2]->click();
        after = currentHeader();
        // The line makes the slip survive its close, so that its stored mode can be read
        // afterwards.
        addPurchaseLine();
        ed->close();
    });
    hub->RzBitBtn18Click();
    EXPECT_EQ(after, key);
    EXPECT_EQ(header(key, "TOPGITAS3").at(0).toString(), QStringLiteral("세포함"));
    delete hub;
}

TEST_F(PurchaseEditor, TheDateTheCalendarAndTheSettings) {
    MessageRecorder rec;
    // Closed up to and including the 15th, so the first day on offer is the 16th. The slip itself
    // is dated the 10th, before that limit.
    settings::setClosingDate(QDate(2024, 5, 15));
    std::unique_ptr<TMaeIB_IN_Form> e(editorOnSlip(301));
    // Called directly, because the window is not shown in this test.
    e->FormShow();
    QCalendarWidget* cal = e->ui->RzDBDateTimeEdit1->calendarWidget();
    EXPECT_EQ(e->earliestDate(), QDate(2024, 5, 16));
    EXPECT_EQ(cal->minimumDate(), QDate(2024, 5, 16));  // the closing day is not offered
    EXPECT_EQ(cal->weekdayTextFormat(Qt::Sunday).foreground().color(), QColor(Qt::red));
    EXPECT_EQ(cal->weekdayTextFormat(Qt::Saturday).foreground().color(), QColor(Qt::blue));
    db::Dataset& top = h.ds("PanTop_Query1");
    // Typing, stepping and deleting must all leave the date alone. The slip's date is below the
    // calendar's minimum, so the check for the 10th also shows that it is not pulled up to the
    // 16th.
    for (int key : {Qt::Key_1, Qt::Key_Up, Qt::Key_Backspace})
        press(e->ui->RzDBDateTimeEdit1, key);
    test::typeKeys(e->ui->RzDBDateTimeEdit1, QStringLiteral("14"));
    EXPECT_EQ(e->ui->RzDBDateTimeEdit1->hintShown(),
              QStringLiteral("이 날짜는 달력에서 고릅니다 (F4 또는 Alt+↓)."));
    EXPECT_EQ(top.value(QStringLiteral("PANMAEDATE")).toDate(), QDate(2024, 5, 10));
    ASSERT_TRUE(e->todayButton);
    EXPECT_EQ(e->todayButton->text(), QStringLiteral("오늘"));
    e->todayButton->click();
    EXPECT_EQ(top.value(QStringLiteral("PANMAEDATE")).toDate(), QDate(2024, 5, 20));
    // An emptied date must not stay empty: leaving the field fills in the same day as the today
    // button does.
    top.setValue(QStringLiteral("PANMAEDATE"), QVariant());
    e->RzDBDateTimeEdit1Exit();
    EXPECT_EQ(top.value(QStringLiteral("PANMAEDATE")).toDate(), QDate(2024, 5, 20));
    // Drops the dates tried out so far, so that they do not go into the settings part.
    top.cancel();

    // The first function builds the control the editor expects in the settings window, a radio
    // group with three buttons; the second makes the choice when the window is used.
    test::standIn(
        QStringLiteral("TConfig_Form"),
        [](test::StandIn& w) {
            auto* g = w.add<ui::RadioGroup>(QStringLiteral("RadioGroup12"));
            auto* box = new QHBoxLayout(g);
            for (int i = 0; i < 3; ++i) box->addWidget(new QRadioButton(g));
        },
        [](test::StandIn& w) { w.child<ui::RadioGroup>(QStringLiteral("RadioGroup12"))->setItemIndex(1); });
    session().administrator = false;
    e->RzBitBtn16Click();
    EXPECT_TRUE(rec.messages.contains(QStringLiteral(
        "[ 관리자용 ] 관리자 비밀번호로 로고인한 경우에만 기초설정을 할수 있습니다.")));
    session().administrator = true;
    // Put on item 1 beforehand, so that the 0 found afterwards must come from the settings call.
    // The slip's stored mode must still be the exempt one that item 0 stands for.
    e->ui->RzComboBox1->setItemIndex(1);
    e->RzBitBtn16Click();
    EXPECT_EQ(e->ui->RzComboBox1->itemIndex(), 0);
    EXPECT_EQ(header(301, "TOPGITAS3").at(0).toString(), QStringLiteral("면세"));
    unregisterWindow(QStringLiteral("TConfig_Form"));
}

TEST_F(PurchaseEditor, LineMovesTheEnterWalkAndTheLiveAmount) {
    MessageRecorder rec;
    std::unique_ptr<TMaeIB_IN_Form> e(editorOnSlip(401));
    db::Dataset& lines = h.ds("SaeBu_Query1");
    // Moves: the first line up and the last down change nothing.
    lines.first();
    e->bt_UpClick();
    lines.last();
    e->bt_DownClick();
    // The numbers are listed in the order of the line keys, so 1,2 means that both lines still
    // stand where they were.
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT LIST(PANMAE_NO) FROM (SELECT PANMAE_NO FROM PANMAE WHERE "
                                             "PANMAE_TOP_COUNT = 401 ORDER BY PANMAE_COUNT)")).toString(),
              QStringLiteral("1,2"));
    lines.first();
    e->bt_DownClick();
    EXPECT_EQ(h.conn().scalar(QStringLiteral("SELECT PANMAE_NO FROM PANMAE WHERE PANMAE_COUNT = 4011")).toInt(), 2);
    h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_COUNT = 4012"));
    e->RzBitBtn22Click();
    e->bt_UpClick();
    EXPECT_TRUE(rec.messages.contains(QStringLiteral("세부전표 자료가 없습니다.")));

    // Enter walk: quantity and price by P_Jul_Move2, real and stock-keeping suppliers.
    int saves = 0;
    // The signal is counted, so a step that ends the walk is recognised by one more request and a
    // step that moves on by none.
    QObject::connect(e.get(), &TMaeIB_IN_Form::appendSaveRequested, [&] { ++saves; });
    struct Step {
        const char* choice;
        bool realSupplier;
        const char* from;
        const char* to;  // nullptr: the add is requested
    };
    // Read as paths for a real supplier: choice 1 goes from quantity to price and then adds,
    // choice 2 adds straight from the quantity, and choice 4 goes on from the price to eJaJaeNO
    // before adding. With customer 0 both quantity and price lead straight to the add in the cases
    // listed.
    const Step steps[] = {
        {"1", true, "CurrencyEdit3", "CurrencyEdit2"}, {"2", true, "CurrencyEdit3", nullptr},
        {"3", true, "CurrencyEdit3", "CurrencyEdit2"}, {"4", true, "CurrencyEdit3", "CurrencyEdit2"},
        {"1", false, "CurrencyEdit3", nullptr},        {"1", true, "CurrencyEdit2", nullptr},
        {"4", true, "CurrencyEdit2", "eJaJaeNO"},      {"4", false, "CurrencyEdit2", nullptr},
        {"1", true, "eJaJaeNO", "eBigo"},              {"4", true, "eJaJaeNO", nullptr},
        {"1", true, "eBigo", nullptr},
    };
    e->show();
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.choice) + s.from);
        // The editor stays open through the loop, so the setting and the customer must take effect
        // on the next Enter and not just at opening.
        settings::setLanCon1(QStringLiteral("P_JUL_MOVE2"), QString::fromLatin1(s.choice));
        h.chooseCustomer(s.realSupplier ? 1 : 0);
        auto* from = e->findChild<QLineEdit*>(QString::fromLatin1(s.from));
        e->ui->CurrencyEdit3->setText(QStringLiteral("3"));
        e->ui->CurrencyEdit2->setText(QStringLiteral("1500"));
        const int before = saves;
        from->setFocus();
        press(from, Qt::Key_Return);
        if (s.to) {
            EXPECT_EQ(saves, before);
            // focusWidget gives the child that last took the focus inside this window, so the
            // check also holds when the window is not the active one on the desktop.
            EXPECT_EQ(e->focusWidget(), e->findChild<QWidget*>(QString::fromLatin1(s.to)));
        } else
            EXPECT_EQ(saves, before + 1);
        if (std::string(s.choice) == "3") {
            EXPECT_EQ(numberOf(e->ui->CurrencyEdit4), 0);  // no "3" step
        }
    }
    settings::setLanCon1(QStringLiteral("P_JUL_MOVE2"), QStringLiteral("1"));
    h.chooseCustomer(1);
    // Empties the entry row, so that the live amount starts without the figures left by the walk.
    e->RzBitBtn5Click();

    // Live amount: only while the user types; a typed amount changes nothing else.
    focusIn(e->ui->CurrencyEdit3);
    e->ui->CurrencyEdit3->setText(QStringLiteral("3"));
    focusOut(e->ui->CurrencyEdit3);
    focusIn(e->ui->CurrencyEdit2);
    e->ui->CurrencyEdit2->setText(QStringLiteral("1500"));
    focusOut(e->ui->CurrencyEdit2);
    // Worked out from 3 at 1,500.
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit4), 4500);
    focusIn(e->ui->CurrencyEdit4);
    e->ui->CurrencyEdit4->setText(QStringLiteral("4000"));
    focusOut(e->ui->CurrencyEdit4);
    // The typed 4,000 does not match 3 at 1,500 and must stand as it is: neither quantity nor
    // price is worked back from it.
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit3), 3);
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit2), 1500);
    // If this change were followed, the amount would become 30.
    e->ui->CurrencyEdit2->setText(QStringLiteral("10"));  // set by code: nothing follows
    EXPECT_EQ(numberOf(e->ui->CurrencyEdit4), 4000);
    e->RzBitBtn5Click();
    for (QLineEdit* f : {e->ui->CurrencyEdit3, e->ui->CurrencyEdit2, e->ui->CurrencyEdit4,
                         e->ui->RzNumericEdit1, e->ui->RzNumericEdit2})
        EXPECT_EQ(numberOf(f), 0);
    e->hide();
}

// Quantity, price and amount take only figures; a line saved with Enter
// while the price has the focus stores what the fields showed.
TEST_F(PurchaseEditor, FiguresTakeOnlyNumbersAndTheLineStoresWhatTheyShowed) {
    MessageRecorder rec;
    settings::setLanCon1(QStringLiteral("P_PAN_HAP"), QStringLiteral("2"));  // amount typed
    std::unique_ptr<TMaeIB_IN_Form> e(editorOnSlip(402));
    e->show();
    EXPECT_EQ(test::measureOf(e->ui->CurrencyEdit3), Measure::Quantity);
    for (QLineEdit* f : {e->ui->CurrencyEdit3, e->ui->CurrencyEdit2, e->ui->CurrencyEdit4}) {
        ASSERT_TRUE(f->isEnabled()) << f->objectName().toStdString();
        test::expectFiguresOnly(f);
    }
    e->RzBitBtn5Click();
    e->ui->RzEdit2->setText(QStringLiteral("볼트"));
    focusIn(e->ui->CurrencyEdit3);
    // Two decimals are taken and the third is refused as it is typed, so 2.505 ends as 2.50 and
    // shows as 2.5. The price loses its last 5 in the same way, and its typed comma is accepted.
    test::typeKeys(e->ui->CurrencyEdit3, QStringLiteral("2.505"));
    focusOut(e->ui->CurrencyEdit3);
    focusIn(e->ui->CurrencyEdit2);
    test::typeKeys(e->ui->CurrencyEdit2, QStringLiteral("1,500.555"));
    EXPECT_EQ(e->ui->CurrencyEdit3->text(), QStringLiteral("2.5"));
    EXPECT_EQ(e->ui->CurrencyEdit2->text(), QStringLiteral("1,500.55"));
    // Kept before the Enter, so that the stored amount is compared with what was on show and not
    // with the row after saving.
    const QString amount = e->ui->CurrencyEdit4->text();
    // There is no focus-out first: the save has to take the price from a field that is still being
    // edited.
    press(e->ui->CurrencyEdit2, Qt::Key_Return);
    const db::QueryResult line = h.conn().select(
        QStringLiteral("SELECT SURANG, DANGA, PANMAEPAY FROM PANMAE WHERE PANMAE_TOP_COUNT = 402 "
                       "AND S_JAEPUM_NAME = '볼트'"));
    ASSERT_EQ(line.rows.size(), 1u) << rec.messages.join('\n').toStdString();
    EXPECT_EQ(line.rows[0][0].toDouble(), 2.5);
    EXPECT_EQ(line.rows[0][1].toDouble(), 1500.55);
    // 2.5 at 1,500.55 is 3,751.375, shown and stored as 3,751.
    EXPECT_EQ(amount, QStringLiteral("3,751"));
    EXPECT_EQ(line.rows[0][2].toDouble(), 3751);
}

// A line typed with a negative quantity is the return it stands for, with the
// amount the row showed; 미수잔액 follows every line and the payment, and is
// what the close stores.
TEST_F(PurchaseEditor, ANegativeQuantityAsTypedAndTheSuppliersBalanceAsItGoes) {
    MessageRecorder rec;
    settings::setLanCon1(QStringLiteral("P_PAN_HAP"), QStringLiteral("1"));
    // The supplier is owed 5,000 from an earlier purchase.
    h.addSlip(700, 1, 6, QStringLiteral("구 매"), QDate(2024, 5, 1));
    h.addSlip(701, 1, 6, QStringLiteral("구 매"), QDate(2024, 5, 10));
    // The slip starts without the lines that the fixture gives it.
    h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 701"));
    h.conn().execute(QStringLiteral(
        "UPDATE PANMAETOP SET MISUPAY = -5000, T28N1 = -5000 WHERE PANMAE_TOP_COUNT = 700"));
    // TOPGITAN3 is the balance brought forward, MISUPAY the slip's own share and T28N1 the balance
    // after it. The exempt mode keeps VAT out of the figures below.
    h.conn().execute(QStringLiteral(
        "UPDATE PANMAETOP SET TOPGITAN3 = -5000, T28N1 = -5000, MISUPAY = 0, PANMAEPAY = 0, "
        "TOPGITAS3 = '면세' WHERE PANMAE_TOP_COUNT = 701"));
    // The payment window as the editor hands the slip over: it pays 1,000 on it.
    test::standIn(newslip::kCollectionWindow, test::collectionControls, [&](test::StandIn&) {
        db::Dataset& top = h.ds("PanTop_Query1");
        top.edit();
        top.setValue(QStringLiteral("MAEIB_MISU_PAY"), 1000.0);
        top.post();
    });
    h.chooseCustomer(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 701));
    // The lines were deleted behind the dataset's back and have to be read again before the editor
    // opens on them.
    customers::hub::reloadLines(h.dm());
    std::unique_ptr<TMaeIB_IN_Form> e(
        qobject_cast<TMaeIB_IN_Form*>(openWindow(newslip::kPurchaseEditor)));
    ASSERT_TRUE(e);
    e->show();
    EXPECT_EQ(e->ui->RzDBEdit10->text(), QStringLiteral("-5,000"));

    // The name is set by code, but quantity and price go through focus and key events, because the
    // live amount follows only typed figures.
    auto typeLine = [&](const QString& name, const QString& quantity, const QString& price) {
        e->ui->RzEdit2->setText(name);
        focusIn(e->ui->CurrencyEdit3);
        test::typeKeys(e->ui->CurrencyEdit3, quantity);
        focusOut(e->ui->CurrencyEdit3);
        focusIn(e->ui->CurrencyEdit2);
        test::typeKeys(e->ui->CurrencyEdit2, price);
        focusOut(e->ui->CurrencyEdit2);
    };
    // −3 at 1,000: the row shows −3,000 and saves a "반출" of 3,000.
    typeLine(QStringLiteral("볼트"), QStringLiteral("-3"), QStringLiteral("1000"));
    EXPECT_EQ(e->ui->CurrencyEdit4->text(), QStringLiteral("-3,000"));
    e->ui->RzBitBtn1->click();
    EXPECT_TRUE(rec.messages.contains(QStringLiteral(
        "[자동 반출으로 변경] 매입상태에서 - (마이너스) 수량을 입력하시면 자동 반출으로 변경됩니다..")));
    const db::Row line =
        h.conn()
            .select(QStringLiteral("SELECT SAEBU_GIBUN_NAME, SURANG, PANMAEPAY, MAEIB_BANCHUL_PAY, "
                                   "MAECHUL_MAEIB_HAP FROM PANMAE WHERE PANMAE_TOP_COUNT = 701"))
            .rows.at(0);
    EXPECT_EQ(line[0].toString(), QStringLiteral("반출"));
    // The line keeps its minus in quantity and amount, which lowers the slip's total, while the
    // return columns hold the same 3,000 without a sign.
    EXPECT_EQ(line[1].toDouble(), -3);
    EXPECT_EQ(line[2].toDouble(), -3000);
    EXPECT_EQ(line[3].toDouble(), 3000);
    EXPECT_EQ(line[4].toDouble(), 3000);
    EXPECT_EQ(header(701, "PANMAEPAY").at(0).toDouble(), -3000);
    // Returned goods lower what the supplier is owed.
    EXPECT_EQ(e->ui->RzDBEdit10->text(), QStringLiteral("-2,000"));

    // The kind was switched for that line alone: the next line is a purchase again.
    EXPECT_EQ(e->ui->SaeBu_GuBun_RzComboBox1->currentText(), QStringLiteral("매입"));
    typeLine(QStringLiteral("너트"), QStringLiteral("4"), QStringLiteral("1000"));
    e->ui->RzBitBtn1->click();
    // The slip now holds -3,000 and 4,000, so 1,000 is added to the 5,000 owed before and the
    // balance shows -6,000.
    EXPECT_EQ(header(701, "PANMAEPAY").at(0).toDouble(), 1000);
    EXPECT_EQ(e->ui->RzDBEdit10->text(), QStringLiteral("-6,000"));

    // Paying 1,000 of it.
    ASSERT_TRUE(e->ui->RzBitBtn12->isEnabled());
    e->ui->RzBitBtn12->click();
    EXPECT_EQ(header(701, "MAEIB_MISU_PAY").at(0).toDouble(), 1000);
    // The payment counts against the balance at once: -6,000 plus 1,000.
    EXPECT_EQ(e->ui->RzDBEdit10->text(), QStringLiteral("-5,000"));

    // The close stores what the window showed.
    e->close();
    // Slip balance and supplier total must agree with the last figure on show, so the close may
    // count neither the lines nor the payment a second time.
    EXPECT_EQ(header(701, "T28N1").at(0).toDouble(), -5000);
    EXPECT_EQ(h.conn()
                  .scalar(QStringLiteral("SELECT TOTALMISUPAY FROM GOGAEK WHERE GOGAEKCOUNT = 1"))
                  .toDouble(),
              -5000);
    unregisterWindow(newslip::kCollectionWindow);
}

// A negative quantity turns the row to the return kind for its line alone;
// the user's own choice of it stays. The return kind is marked while the row
// stands on it. Alike in the purchase and the sales editor.
db::Dataset& lines_of(sales::SlipEditorBase*) {
    return *DM1->dataset(QStringLiteral("SaeBu_Query1"));
}

TEST_F(PurchaseEditor, AKindSwitchedForOneLineIsSwitchedBack) {
    // The plain and return kinds of each editor, with the sign that lets one set of stock sums
    // serve both: a purchase raises the stock by one for each item, a sale lowers it.
    const struct {
        QString form, plain, back;
        double stockOut;  // what one item of the plain kind does to the stock
    } cases[] = {{newslip::kPurchaseEditor, QStringLiteral("매입"), QStringLiteral("반출"), 1},
                 {newslip::kSaleEditor, QStringLiteral("매출"), QStringLiteral("반입"), -1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.form.toStdString());
        // Made anew for each editor, so that the message counts start from zero.
        MessageRecorder rec;
        // Both cases run on the same database. Lines, slips and items are emptied so that each
        // starts with one item and a stock of 80.
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE"));
        h.conn().execute(QStringLiteral("DELETE FROM PANMAETOP"));
        h.conn().execute(QStringLiteral("DELETE FROM JAEPUM"));
        h.conn().execute(QStringLiteral(
            "INSERT INTO JAEPUM (JAEPUMCOUNT, JAEPUMNAME, GUGAEK, DANWI, MAECHULDANGA, "
            "MAEIBDANGA, SIL_HEUNJAEGO, HEUNJAEGO, JAE_STOP) VALUES (1, '볼트', '.', 'EA', 2000, "
            "1000, 80, 80, '사용')"));
        const bool purchase = k.form == newslip::kPurchaseEditor;
        h.addSlip(800, 1, purchase ? 6 : 5,
                  purchase ? QStringLiteral("구 매") : QStringLiteral("판 매"), QDate(2024, 5, 10));
        h.conn().execute(QStringLiteral("DELETE FROM PANMAE WHERE PANMAE_TOP_COUNT = 800"));
        h.chooseCustomer(1);
        ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 800));
        customers::hub::reloadLines(h.dm());
        // Held as the common base, whose editorWidgets gives the fields both editors share; the
        // double click further down is the step that needs the concrete class.
        std::unique_ptr<sales::SlipEditorBase> e(
            qobject_cast<sales::SlipEditorBase*>(openWindow(k.form)));
        ASSERT_TRUE(e);
        e->show();
        const sales::SlipEditorWidgets& w = e->editorWidgets();
        auto typeLine = [&](const QString& quantity) {
            w.RzEdit2->setText(QStringLiteral("볼트"));
            focusIn(w.CurrencyEdit3);
            test::typeKeys(w.CurrencyEdit3, quantity);
            focusOut(w.CurrencyEdit3);
            focusIn(w.CurrencyEdit2);
            test::typeKeys(w.CurrencyEdit2, QStringLiteral("1000"));
            focusOut(w.CurrencyEdit2);
            w.RzBitBtn1->click();
        };
        auto stock = [&] {
            return h.conn()
                .scalar(QStringLiteral("SELECT HEUNJAEGO FROM JAEPUM WHERE JAEPUMCOUNT = 1"))
                .toDouble();
        };
        auto lines = [&] {
            QStringList out;
            for (const db::Row& r :
                 h.conn()
                     .select(QStringLiteral("SELECT SAEBU_GIBUN_NAME, SURANG FROM PANMAE WHERE "
                                            "PANMAE_TOP_COUNT = 800 ORDER BY PANMAE_NO"))
                     .rows)
                out << r[0].toString() + QLatin1Char(' ') + QString::number(r[1].toDouble());
            return out.join(QStringLiteral(", "));
        };
        // Red on the kind box: the row stands on a return.
        auto marked = [&] {
            const QImage shot = w.SaeBu_GuBun_RzComboBox1->grab().toImage();
            const QColor c = shot.pixelColor(4, shot.height() / 2);
            return c.red() > 150 && c.green() < 80 && c.blue() < 80;
        };
        QComboBox* kind = w.SaeBu_GuBun_RzComboBox1;
        EXPECT_FALSE(marked());

        typeLine(QStringLiteral("-3"));  // the switch, with its word
        // One message for the switch; the plain line that follows must not add another.
        ASSERT_EQ(rec.messages.size(), 1);
        EXPECT_TRUE(rec.messages[0].contains(k.back)) << rec.messages[0].toStdString();
        EXPECT_EQ(kind->currentText(), k.plain);
        EXPECT_FALSE(marked());
        typeLine(QStringLiteral("3"));  // a plain 3 is the plain kind
        EXPECT_EQ(rec.messages.size(), 1);
        EXPECT_EQ(lines().toStdString(),
                  QStringLiteral("%1 -3, %2 3").arg(k.back, k.plain).toStdString());
        // For the purchase editor this is 80 - 3 + 3, for the sales editor 80 + 3 - 3.
        EXPECT_EQ(stock(), 80);  // one took back what the other did
        // The amounts cancel as well: -3,000 and 3,000.
        EXPECT_EQ(h.conn()
                      .scalar(QStringLiteral(
                          "SELECT PANMAEPAY FROM PANMAETOP WHERE PANMAE_TOP_COUNT = 800"))
                      .toDouble(),
                  0);

        // Chosen by the user, the return kind stays for the lines after.
        test::key(kind, Qt::Key_Down);
        EXPECT_EQ(kind->currentText(), k.back);
        EXPECT_TRUE(marked());
        typeLine(QStringLiteral("2"));
        typeLine(QStringLiteral("1"));
        EXPECT_EQ(kind->currentText(), k.back);
        EXPECT_TRUE(marked());
        // 2 and 1 went back as returns: the purchase editor stands at 77, the sales editor at 83.
        EXPECT_EQ(stock(), 80 - 3 * k.stockOut);
        // A negative quantity while it stands there is a plain line; the return kind comes back.
        typeLine(QStringLiteral("-4"));
        EXPECT_EQ(kind->currentText(), k.back);
        // The line of -4 works as 4 of the plain kind: the purchase editor goes from 77 to 81, the
        // sales editor from 83 to 79.
        EXPECT_EQ(stock(), 80 - 3 * k.stockOut + 4 * k.stockOut);
        test::key(kind, Qt::Key_Up);
        EXPECT_EQ(kind->currentText(), k.plain);
        EXPECT_FALSE(marked());

        // A return line brought into the row and saved again, and a return
        // the copy of an earlier slip types: the kind served that line alone.
        lines_of(e.get()).first();
        ASSERT_EQ(lines_of(e.get()).text(QStringLiteral("SAEBU_GIBUN_NAME")), k.back);
        if (purchase)
            static_cast<TMaeIB_IN_Form*>(e.get())->SB_dbgdDblClick();
        else
            static_cast<sales::TPanMae_IN_Form*>(e.get())->SB_dbgdDblClick();
        EXPECT_EQ(kind->currentText(), k.back);
        EXPECT_TRUE(marked());
        // Saves the loaded line. Its kind came with the line and was not chosen by the user, so
        // the box must go back to the plain kind.
        w.RzBitBtn2->click();
        EXPECT_EQ(kind->currentText(), k.plain);
        EXPECT_FALSE(marked());
        // The copy of an earlier slip fills and saves the entry row through this interface, on the
        // editor that is open.
        const std::unique_ptr<SlipCopyTarget> copy =
            openTarget(purchase ? slipcopy::Mode::Purchase : slipcopy::Mode::Sale);
        ASSERT_TRUE(copy);
        copy->reset();
        slipcopy::TypedRow returned;
        // Item 1 of the kind box is the return kind.
        returned.kindItem = 1;
        returned.name = QStringLiteral("볼트");
        returned.quantity = 1;
        returned.price = 1000;
        returned.amount = 1000;
        copy->fillRow(returned);
        copy->add();
        EXPECT_EQ(kind->currentText(), k.plain);
        EXPECT_FALSE(marked());
        // The loaded line and the copied one have changed the stock by now, so the last check
        // measures from here and not from 80.
        const double before = stock();
        const qsizetype said = rec.messages.size();
        typeLine(QStringLiteral("5"));  // a plain line again, with no word
        EXPECT_EQ(stock(), before + 5 * k.stockOut);
        EXPECT_EQ(rec.messages.size(), said) << rec.messages.join('|').toStdString();
        e->close();
    }
}

TEST_F(PurchaseEditor, TheWideLayoutShowsThePanelAndThePalletCounts) {
    {
        // The narrow editor is gone before the setting changes, and the second one is opened
        // afterwards, so each shows the layout of the setting it was opened with.
        std::unique_ptr<TMaeIB_IN_Form> e(editorOnSlip(501));
        EXPECT_FALSE(e->variantLayout());
        EXPECT_TRUE(e->pn_JP->isHidden());
        EXPECT_TRUE(e->ui->RzDBSpinEdit1->isHidden());
        EXPECT_TRUE(e->ui->RzDBSpinEdit2->isHidden());
        EXPECT_EQ(e->size(), QSize(1024, 769));
    }
    TDM1::ExeIni_Write(TMaeIB_IN_Form::kVariantSection, QStringLiteral("상품정보패널"), QStringLiteral("1"));
    h.chooseCustomer(1);
    ASSERT_TRUE(h.ds("PanTop_Query1").locate(QStringLiteral("PANMAE_TOP_COUNT"), 501));
    std::unique_ptr<TMaeIB_IN_Form> e(qobject_cast<TMaeIB_IN_Form*>(openWindow(newslip::kPurchaseEditor)));
    EXPECT_TRUE(e->variantLayout());
    EXPECT_FALSE(e->pn_JP->isHidden());
    EXPECT_FALSE(e->ui->RzDBSpinEdit1->isHidden());
    EXPECT_EQ(e->width(), 1505);
    // A pallet count of 0 blanks on entering and comes back as 0 on leaving.
    db::Dataset& top = h.ds("PanTop_Query1");
    // Blanking the 0 lets the user type without deleting it first. Entering already puts the row
    // into edit state, and leaving without typing must write 0 and not an empty value.
    e->spinEnter(e->ui->RzDBSpinEdit1);
    EXPECT_TRUE(e->ui->RzDBSpinEdit1->text().isEmpty());
    EXPECT_TRUE(top.editing());
    e->spinExit(e->ui->RzDBSpinEdit1);
    EXPECT_EQ(top.number(QStringLiteral("TOP_N_1")), 0);
    // The pallet counts take figures only; what is typed is what is written.
    for (QLineEdit* f : {e->ui->RzDBSpinEdit1, e->ui->RzDBSpinEdit2}) test::expectFiguresOnly(f);
    // The third decimal is refused here too, so -1.25 is left. The value is in the dataset while
    // typing, with no exit from the field.
    test::typeKeys(e->ui->RzDBSpinEdit2, QStringLiteral("-1.255"));
    EXPECT_EQ(top.number(QStringLiteral("TOP_N_2")), -1.25);
    // Drops the trial figures, so that the post below writes the count typed after this.
    top.cancel();
    // A count takes the range the slip's post keeps for it: the largest is
    // typed and stored, a digit more is not taken.
    EXPECT_EQ(test::measureOf(e->ui->RzDBSpinEdit1), Measure::Quantity);
    e->ui->RzDBSpinEdit1->clear();
    // Ten digits are typed and the last is refused, which leaves nine nines. Had the field taken
    // more than the post allows, the user would learn of it only when saving.
    test::typeKeys(e->ui->RzDBSpinEdit1, QStringLiteral("9999999990"));
    EXPECT_EQ(e->ui->RzDBSpinEdit1->text(), QStringLiteral("999999999"));
    EXPECT_NO_THROW(top.post());
    EXPECT_EQ(header(501, "TOP_N_1").at(0).toDouble(), 999999999);
    // The entry lives in the ini file and not in the test database, so it is emptied here to keep
    // the wide layout out of other tests.
    TDM1::ExeIni_Write(TMaeIB_IN_Form::kVariantSection, QStringLiteral("상품정보패널"), QString());
}

TEST_F(PurchaseEditor, Screenshot) {
    std::unique_ptr<TMaeIB_IN_Form> e(editorOnSlip(601));
    e->show();
    // A height of 740 leaves 28 of the 768 pixels for the title bar.
    e->resize(1024, 740);
    // Lets the pending layout work finish, so that the size hints and the picture belong to the
    // new size.
    QApplication::processEvents();
    // It fits a 1024 x 768 screen with its title bar.
    EXPECT_LE(e->minimumSizeHint().height(), 740);
    EXPECT_LE(e->minimumSizeHint().width(), 1024);
    // The picture goes to the temporary folder unless the variable names another one; a folder
    // that cannot be written to fails the test through the result of save.
    const QString dir = qEnvironmentVariable("VIMBO_SCREENSHOTS", QDir::tempPath());
    EXPECT_TRUE(e->grab().save(dir + QStringLiteral("/purchase_editor.png")));
    e->hide();
}

}  // namespace
