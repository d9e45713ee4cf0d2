/*
 * Drives one purchase or return slip from its input row to its close, on top of SlipEditorBase,
 * which holds the shared editor steps. The constructor hands the widgets to the base, binds the
 * header columns to fields and ends with FormCreate. Products reach the input row by search,
 * picker or a double-clicked line, are priced here, and go to the base's saveLine with a
 * LineAction. Header typing lives in top_: printing, the invoice dialog and the VAT dialog post it
 * first, and the two dialogs are followed by a fresh read of the header. FormCloseQuery then
 * drops, takes back or stores the slip.
 */
#include "purchases/windows/maeibinform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QAction>
#include <cmath>

#include "core/db/dataset.h"
#include "core/displayformat.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/money/purchasetotals.h"
#include "core/preview/showreport.h"
#include "core/report/reportdata.h"
#include "ledgers/collection.h"
#include "sales/salerules.h"
#include "products/productpicks.h"
#include "products/windows/productdialogs.h"
#include "products/windows/jaepumform.h"
#include "products/windows/productpickers.h"
#include "core/settings.h"
#include "core/ui/availability.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/noticearea.h"
#include "core/ui/windowregistry.h"
#include "customers/hubqueries.h"
#include "customers/hub/newslipcontract.h"
#include "customers/slipconflict.h"
#include "sales/slipclose.h"
#include "core/ui/radiogroup.h"
#include "core/ui/typedfigure.h"
#include "ui_maeibinform.h"

namespace vimbo::purchases {

namespace newslip = customers::newslip;
using sales::numberOf;
using sales::setNumber;

// These strings are built during static initialisation, whose order between source files C++
// leaves open, so another file's static objects must not read them while they are being built
// themselves.
const QString TMaeIB_IN_Form::kCaption = QStringLiteral("구매전표 작성");
const QString TMaeIB_IN_Form::kFormName = QStringLiteral("MaeIB_IN_Form");
const QString TMaeIB_IN_Form::kVariantSection = QStringLiteral("구매전표");
// The constructor lists this kind ahead of kReturnKind, and the kind box falls back to index 0, so
// the order of the two matters as much as their texts.
const QString TMaeIB_IN_Form::kPurchaseKind = QStringLiteral("매입");
const QString TMaeIB_IN_Form::kReturnKind = QStringLiteral("반출");

namespace {

// A QPointer turns null by itself when the window is destroyed, so purchaseEditor() cannot hand
// out a dangling pointer. It holds one editor: a second one constructed takes the place of the
// first.
QPointer<TMaeIB_IN_Form> g_editor;
const QString kPrintTemplate = QStringLiteral("R_MaeIB_SB_PRT_2.fr3");

// True when none of Shift, Ctrl and Alt is held. Other modifier bits are ignored on purpose of the
// mask: a key that carries the keypad bit still counts as plain.
bool plainKey(Qt::KeyboardModifiers m) {
    return !(m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

// Shown by FormCloseQuery when the slip has no lines but TOP_N_1 is not 0.
const QString kPalletRefused =
    QStringLiteral("[저장불가] 전표내용이 없는 상태에서는 파렛트 수량을 저장할수 없습니다.\r\r"
                   "메인화면의 파렛트입출고를 이용하시기 바랍니다.");

}  // namespace

// Null while no purchase editor is alive, so callers must test the result.
TMaeIB_IN_Form* purchaseEditor() { return g_editor.data(); }

// ---- creation -----------------------------------------------------------------------

TMaeIB_IN_Form::TMaeIB_IN_Form(QWidget* parent)
    : SlipEditorBase(parent, {kFormName, kVariantSection, QStringLiteral("구매-상품 보관위치"),
                              newslip::kPurchaseSlipCopyTitle, kPurchaseKind,
                              {kPurchaseKind, kReturnKind}, false, false,
                              sales::SlipFamily::Purchase, true}),
      ui(new Ui::MaeIB_IN_Form) {
    // Comes before everything else in the body: the pointers in ui that the code below uses are
    // filled here.
    ui->setupUi(this);
    setWindowTitle(kCaption);
    // Set ahead of initEditor and FormCreate, so purchaseEditor() already answers with this window
    // while they run.
    g_editor = this;

    // The widgets common to the slip editors are collected by commonEditorWidgets; the new-slip
    // and close buttons are named here one by one. Both must be in place before initEditor
    // receives the set.
    sales::SlipEditorWidgets w = sales::commonEditorWidgets(ui);
    w.newSlipButton = ui->RzBitBtn6;
    w.closeButton = ui->RzBitBtn4;
    initEditor(w);

    const QString money = QStringLiteral("#,##0");
    topBinder_->bindNumber(ui->RzDBEdit5, QStringLiteral("TOPGITAN2"), money);
    topBinder_->bindNumber(ui->RzDBEdit6, QStringLiteral("TOPGITAN1"), money);
    topBinder_->bindNumber(ui->RzDBEdit7, QStringLiteral("PANMAEPAY"), money);
    topBinder_->bindNumber(ui->RzDBEdit8, QStringLiteral("TOPGITAN3"), money);
    topBinder_->bindNumber(ui->RzDBEdit9, QStringLiteral("MAEIB_MISU_PAY"), money);
    topBinder_->bindNumber(ui->RzDBEdit11, QStringLiteral("DC_COUNT"), QStringLiteral("#,##0.##"));
    const QString pallets = QStringLiteral(",0.##;-,0.##");
    topBinder_->bindNumber(ui->RzDBSpinEdit1, QStringLiteral("TOP_N_1"), pallets);
    topBinder_->bindNumber(ui->RzDBSpinEdit2, QStringLiteral("TOP_N_2"), pallets);
    ui::takeFiguresOnly({ui->RzDBSpinEdit1, ui->RzDBSpinEdit2}, Measure::Quantity);
    // The VAT correction is shown, not typed: the "부가세" dialog writes it.
    auto showCorrection = [this] {
        // With the header closed or empty the field is blanked, so the correction of an earlier
        // slip cannot stay on screen.
        const bool row = top_->isOpen() && !top_->isEmpty();
        ui->MI_VAT_OC->setText(
            row ? sales::numberText(top_->number(QStringLiteral("MI_VAT_OC")), false) : QString());
    };
    // 미수잔액 is the supplier's balance after this slip while lines are
    // written and paid: the balance before it and what the slip leaves
    // unpaid, as the close will store it (the stored T28N1 waits for the close).
    topBinder_->bindComputed(ui->RzDBEdit10, [this, money] {
        // Whole won, with the fraction cut towards zero and not rounded: a balance of 150,000
        // before the slip and 30,000.7 left unpaid make 180,000.7 and show as 180,000.
        return fmt::formatFloat(std::trunc(top_->number(QStringLiteral("TOPGITAN3")) +
                                           top_->number(QStringLiteral("MISUPAY"))),
                                money);
    });
    // MI_VAT_OC is not bound through topBinder_, so its label has to be refreshed by hand whenever
    // the header moves to another row, is updated, is reset or has a field changed. The lambda
    // takes no arguments, which lets the four signals share it.
    connect(top_, &db::Dataset::currentChanged, this, showCorrection);
    connect(top_, &db::Dataset::rowUpdated, this, showCorrection);
    connect(top_, &db::Dataset::rowsReset, this, showCorrection);
    connect(top_, &db::Dataset::fieldChanged, this, showCorrection);
    ui->eBigo_Name->hide();
    // The button is hidden but its slot stays in use: the find action placed inside RzEdit2 below
    // triggers the same RzBitBtn8Click.
    ui->RzBitBtn8->hide();
    // These two show the product's HEUNJAEGO and MAEIBDANGA as read from the product row; code
    // fills them, the user does not.
    for (QLineEdit* e : {ui->RzNumericEdit1, ui->RzNumericEdit2}) e->setReadOnly(true);
    for (QWidget* x : {static_cast<QWidget*>(ui->RzBitBtn5), static_cast<QWidget*>(ui->RzBitBtn21),
                       static_cast<QWidget*>(ui->RzBitBtn22), static_cast<QWidget*>(ui->A_RzBitBtn11),
                       static_cast<QWidget*>(ui->Caption_List_Button1)})
        x->hide();
    ui->MI_VAT_OC->setMinimumWidth(40);
    // The notice of a slip under an invoice names the invoice and the window
    // that takes it back: on a small screen it scrolls rather than squeeze the
    // header's controls, so what to do comes right under the heading and
    // which invoice after it. The header and the notice close together, so
    // that the editor fits the smallest screen with the notice shown.
    for (QLabel* line : {ui->RzLabel11, ui->RzLabel12, ui->RzLabel13}) ui->vli->removeWidget(line);
    ui->vli->addWidget(
        ui::makeNoticeArea(ui->pn_ILForm, {ui->RzLabel11, ui->RzLabel13, ui->RzLabel12}, 3));
    ui->vli->setContentsMargins(4, 0, 4, 0);
    // The side margins are kept as the form file sets them; just the top and bottom are brought
    // down to 2.
    const QMargins header = ui->gl6->contentsMargins();
    ui->gl6->setContentsMargins(header.left(), 2, header.right(), 2);
    connect(ui->RzBitBtn2, &QPushButton::clicked, this, &TMaeIB_IN_Form::RzBitBtn2Click);
    connect(ui->RzBitBtn3, &QPushButton::clicked, this, &TMaeIB_IN_Form::RzBitBtn3Click);
    connect(ui->RzBitBtn8, &QPushButton::clicked, this, &TMaeIB_IN_Form::RzBitBtn8Click);
    connect(ui->SB_dbgd, &ui::TkccxGrid::doubleClicked, this, &TMaeIB_IN_Form::SB_dbgdDblClick);
    // The name's find button.
    QAction* find = ui->RzEdit2->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                           QLineEdit::TrailingPosition);
    find->setObjectName(QStringLiteral("RzEdit2Find"));
    find->setToolTip(QStringLiteral("상품검색"));
    connect(find, &QAction::triggered, this, &TMaeIB_IN_Form::RzBitBtn8Click);
    // A kind closed up with nothing chosen is "매입".
    connect(ui->SaeBu_GuBun_RzComboBox1, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Setting index 0 fires this signal again, but then with i = 0, so the test fails and the
        // call does not repeat.
        if (i < 0) ui->SaeBu_GuBun_RzComboBox1->setCurrentIndex(0);
    });
    connect(ui->RzBitBtn14, &QPushButton::clicked, this, &TMaeIB_IN_Form::RzBitBtn14Click);
    connect(ui->RzBitBtn12, &QPushButton::clicked, this, &TMaeIB_IN_Form::RzBitBtn12Click);
    connect(ui->RzBitBtn9, &QPushButton::clicked, this, &TMaeIB_IN_Form::RzBitBtn9Click);
    connect(ui->RzBitBtn10, &QPushButton::clicked, this, &TMaeIB_IN_Form::RzBitBtn10Click);
    connect(ui->RzBitBtn13, &QPushButton::clicked, this, &TMaeIB_IN_Form::RzBitBtn13Click);
    connect(ui->bt_Excel, &QPushButton::clicked, this, &TMaeIB_IN_Form::bt_ExcelClick);
    offerRegisteredWindows();
    FormCreate();
}

// The slot is emptied only if it still points here: a newer editor may have taken it, and clearing
// it then would hide a living window. Deleting ui frees the struct of pointers; the widgets go
// with their parent window.
TMaeIB_IN_Form::~TMaeIB_IN_Form() {
    if (g_editor == this) g_editor = nullptr;
    delete ui;
}

// Ties each button to the registered name of the window it needs. The slots and the F5 key use the
// same names when they open or look up those windows, so a changed name has to change in both
// places.
void TMaeIB_IN_Form::offerRegisteredWindows() {
    ui::offerIfRegistered(ui->RzBitBtn7, {newslip::kSlipCopyDialog});
    ui::offerIfRegistered(ui->bt_JaePum, {QStringLiteral("TPanMae_SaeBuList_2_Form")});
    ui::offerIfRegistered(ui->RzBitBtn12, {newslip::kCollectionWindow});
    ui::offerIfRegistered(ui->RzBitBtn10, {newslip::kPurchaseInvoiceFlag});
    ui::offerIfRegistered(ui->RzBitBtn13, {newslip::kVatAdjustDialog});
}

// The layout work sits between the base's createCommon and finishCreate: the fields have their
// final widths, places and visibility by the time finishCreate runs.
void TMaeIB_IN_Form::FormCreate() {
    createCommon(ui->RzBitBtn10);
    for (int column : {1, 3, 5}) ui->gl6->setColumnStretch(column, 1);
    // Measured in the field's own font, so the width follows the font in use: room for six digits,
    // a dash and seven digits, plus 16 pixels to spare.
    ui->RzDBEdit4->setMinimumWidth(
        ui->RzDBEdit4->fontMetrics().horizontalAdvance(QStringLiteral("000000-0000000")) + 16);
    // The window fits a 1024 x 768 screen: the print box under the header.
    ui->vlm->addWidget(ui->RzPanel7);
    // The pallet counts belong to the wide layout only.
    for (QWidget* x : {static_cast<QWidget*>(ui->RzDBSpinEdit1), static_cast<QWidget*>(ui->RzDBSpinEdit2),
                       static_cast<QWidget*>(ui->RzLabel28), static_cast<QWidget*>(ui->RzLabel29)})
        x->setVisible(variantLayout());
    finishCreate();
}

void TMaeIB_IN_Form::mainFormTotals() { Main_Form->RzBitBtn23Click(); }

// ---- input row ------------------------------------------------------------------------

void TMaeIB_IN_Form::RzBitBtn1Click() {
    // Emitted before the line is saved, so a directly connected receiver runs while the input row
    // still holds what the user typed.
    emit appendSaveRequested();
    // The insert command marks its run in its own caption.
    saveLine(ui->bt_Insert->text() == kInserting ? sales::LineAction::Insert
                                                 : sales::LineAction::Append);
}

void TMaeIB_IN_Form::RzBitBtn2Click() { saveLine(sales::LineAction::Modify); }
void TMaeIB_IN_Form::RzBitBtn3Click() { saveLine(sales::LineAction::Delete); }

// The base puts the line into the input row; the callback adds the two figures a line does not
// supply, from the current row of Jae_Q1. With that dataset closed or empty both become 0 and do
// not keep the figures of the previous product.
void TMaeIB_IN_Form::SB_dbgdDblClick() {
    lineIntoRow([this] {
        db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
        const bool row = jae->isOpen() && !jae->isEmpty();
        setNumber(ui->RzNumericEdit1, row ? jae->number(QStringLiteral("HEUNJAEGO")) : 0);
        setNumber(ui->RzNumericEdit2, row ? jae->number(QStringLiteral("MAEIBDANGA")) : 0);
    });
}

// ---- product lookup and price --------------------------------------------------------

sales::PriceContext TMaeIB_IN_Form::priceContext() const {
    // Built anew on every call, so a changed setting or another customer counts from the next
    // price on. Without a customer row, the key, level and discount keep the defaults of
    // PriceContext.
    sales::PriceContext ctx;
    ctx.family = sales::SlipFamily::Purchase;
    ctx.quantityPath = true;
    ctx.gugaekChoice = settings::option(QStringLiteral("P_GuGaek5"));
    if (go_->isOpen() && !go_->isEmpty()) {
        ctx.customerKey = go_->integer(QStringLiteral("GOGAEKCOUNT"));
        ctx.level = go_->text(QStringLiteral("DANGACHACK_NAME"));
        // The column is read as a general value and converted: empty or non-numeric content gives
        // 0.
        ctx.discount = go_->value(QStringLiteral("DAMDANGHAISA")).toDouble();
    }
    return ctx;
}

// Marks a price as an initial one by caption and blue text. The way back takes the text colour
// from the window's own palette, so the label returns to the current theme and not to a fixed
// black.
void TMaeIB_IN_Form::showInitialPrice(bool initial) {
    ui->Label19->setText(initial ? sales::kInitialPurchasePriceCaption : sales::kPriceCaption);
    QPalette pal = ui->Label19->palette();
    pal.setColor(QPalette::WindowText,
                 initial ? QColor(Qt::blue) : palette().color(QPalette::WindowText));
    ui->Label19->setPalette(pal);
}

// Decides where the cursor goes after a product is chosen. With P_GuGaek5 at "1" or "3" the
// specification comes from the product and typing continues at the quantity; with another value
// the field is emptied and gets the focus, as the user must type it.
void TMaeIB_IN_Form::fillSpec(const ProductValues& product) {
    const QString g = settings::option(QStringLiteral("P_GuGaek5"));
    if (g == QLatin1String("1") || g == QLatin1String("3")) {
        ui->RzEdit3->setText(product.value(QStringLiteral("GUGAEK")).toString());
        ui->eJaJaeNO->setText(product.value(QStringLiteral("COLOR")).toString());
        ui->CurrencyEdit3->setFocus();
    } else {
        ui->RzEdit3->clear();
        ui->RzEdit3->setFocus();
    }
}

// Fills the input row from the single product a search ended on, including name and unit, which
// priceRow does not write. settingRow_ is raised around the whole fill to mark these changes as
// made by code and not typed.
void TMaeIB_IN_Form::fillFromProduct(const ProductValues& product) {
    auto num = [&](const char* c) { return product.value(QString::fromLatin1(c)).toDouble(); };
    settingRow_ = true;
    ui->RzEdit2->setText(product.value(QStringLiteral("JAEPUMNAME")).toString());
    ui->eDanWi->setText(product.value(QStringLiteral("DANWI")).toString());
    const bool customer = go_->isOpen() && !go_->isEmpty();
    // Without a customer row the price is asked for with key 0 and an empty level, so a product
    // can be looked up before a customer is set.
    const sales::PriceProposal p = sales::purchaseChooserPrice(
        *DM1->pFIBDatabase1, product,
        customer ? go_->integer(QStringLiteral("GOGAEKCOUNT")) : 0,
        customer ? go_->text(QStringLiteral("DANGACHACK_NAME")) : QString(),
        settings::option(QStringLiteral("P_NEW_9")));
    // A proposal may come without a price. The field then keeps the number it has, and putPrice
    // below works with that one, since it reads the price back from the field.
    if (p.price) setNumber(ui->CurrencyEdit2, *p.price);
    if (p.lookedUp) {
        ui->Label17->setText(p.sizeCaption);
        if (p.initialPrice) showInitialPrice(true);
    }
    setNumber(ui->RzNumericEdit1, num("HEUNJAEGO"));
    setNumber(ui->RzNumericEdit2, num("MAEIBDANGA"));
    const double q = quantityOrOne();
    fillSpec(product);
    putPrice(numberOf(ui->CurrencyEdit2), q);
    settingRow_ = false;
}

void TMaeIB_IN_Form::RzBitBtn8Click() {
    // not used
    searchClick([this] { bt_JP_DongClick(); }, [this] {
        db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
        const ProductSearch found =
            chooseProduct(sales::productSearch(ui->RzEdit2->text(), true), true);
        // Three ways on from a search: nothing found recalculates the row as typed, a chosen
        // product fills it, and any other result leaves it untouched.
        if (found == ProductSearch::NoneFound) {
            // Nothing registered: the row keeps its texts, the amount follows.
            settingRow_ = true;
            // A price the user cannot edit cannot have been typed for an unregistered product, so
            // it is zeroed before the amount is worked out. With quantity 4 and an editable price
            // of 2,500 the amount is 10,000; with the price field disabled it is 0.
            if (!ui->CurrencyEdit2->isEnabled()) setNumber(ui->CurrencyEdit2, 0);
            setNumber(ui->CurrencyEdit4, numberOf(ui->CurrencyEdit3) * numberOf(ui->CurrencyEdit2),
                      true);
            settingRow_ = false;
        }
        if (found != ProductSearch::Chosen) return;
        // Works on the record Jae_Q1 stands on after the choice, so nothing may move that dataset
        // between chooseProduct and this line.
        fillFromProduct(products::rowValues(*jae, jae->recNo()));
    });
}

void TMaeIB_IN_Form::bt_JP_DongClick() {
    if (Main_Form) Main_Form->bt_TimeClick();
    // A result of 0 is treated as nothing picked: both figures are then zeroed, even if Jae_Q1
    // still has a row.
    const int last = pickProductsWithQuantities("MAEIBDANGA");
    db::Dataset* jae = DM1->dataset(QStringLiteral("Jae_Q1"));
    const bool row = last != 0 && jae->isOpen() && !jae->isEmpty();
    settingRow_ = true;
    setNumber(ui->RzNumericEdit1, row ? jae->number(QStringLiteral("HEUNJAEGO")) : 0);
    setNumber(ui->RzNumericEdit2, row ? jae->number(QStringLiteral("MAEIBDANGA")) : 0);
    settingRow_ = false;
    ui->Label4->setText(kPurchaseKind);
}

// Prices one product row that carries its own quantity. Unlike fillFromProduct it uses
// proposePrice with the editor's priceContext, and it warns of short stock before the row is
// touched.
void TMaeIB_IN_Form::priceRow(const ProductValues& row) {
    products::warnOfShortStock(this, row.value(QStringLiteral("HEUNJAEGO")).toDouble(), true);
    const sales::PriceProposal p = sales::proposePrice(*DM1->pFIBDatabase1, row, priceContext());
    settingRow_ = true;
    if (p.lookedUp) {
        ui->Label17->setText(p.sizeCaption);
        // Written in both cases, so an ordinary price takes away the blue caption that an earlier
        // row may have left.
        showInitialPrice(p.initialPrice);
    }
    // Without a proposed price the number already in the price field is used.
    double price = p.price ? *p.price : numberOf(ui->CurrencyEdit2);
    double q = row.value(QStringLiteral("TEMP_CHEK_NUMERIC")).toDouble();
    // A row without a quantity counts as one piece: with 0 in TEMP_CHEK_NUMERIC and a price of
    // 3,000, putPrice gets 3,000 and 1.
    if (q == 0) q = 1;
    setNumber(ui->CurrencyEdit3, q);
    fillSpec(row);
    putPrice(price, q);
    settingRow_ = false;
}

// Texts are emptied while figures are set to 0, so the number fields show a value even in an
// unused row.
void TMaeIB_IN_Form::clearRow() {
    for (QLineEdit* e : {ui->RzEdit2, ui->RzEdit3, ui->eDanWi, ui->eJaJaeNO, ui->eBigo}) e->clear();
    for (QLineEdit* e : {ui->CurrencyEdit3, ui->CurrencyEdit2, ui->CurrencyEdit4, ui->RzNumericEdit1,
                         ui->RzNumericEdit2})
        setNumber(e, 0);
}

// ---- pallet counts --------------------------------------------------------------------

void TMaeIB_IN_Form::spinEnter(QLineEdit* spin) {
    guard([&] {
        const QString column =
            spin == ui->RzDBSpinEdit1 ? QStringLiteral("TOP_N_1") : QStringLiteral("TOP_N_2");
        if (!top_->isOpen() || top_->isEmpty()) return;
        // A count of 0 is blanked on entry, so typing 5 gives 5 without deleting a zero first. The
        // row must be in edit mode before the column is written. spinExit puts the 0 back if
        // nothing is typed.
        if (top_->number(column) == 0) {
            if (!top_->editing()) top_->edit();
            top_->setValue(column, QVariant());
            spin->clear();
        }
        // A count that is not 0 stays and is selected whole, so the first key typed replaces it.
        spin->selectAll();
    });
}

// Counterpart of spinEnter: a field left blank, or with spaces alone, stores 0, so the empty value
// set on entry does not remain in the header.
void TMaeIB_IN_Form::spinExit(QLineEdit* spin) {
    guard([&] {
        const QString column =
            spin == ui->RzDBSpinEdit1 ? QStringLiteral("TOP_N_1") : QStringLiteral("TOP_N_2");
        if (!top_->isOpen() || top_->isEmpty()) return;
        if (spin->text().trimmed().isEmpty()) {
            if (!top_->editing()) top_->edit();
            top_->setValue(column, 0);
        }
        // Rewrites the bound fields from the header row, so the count appears in its display
        // format again.
        topBinder_->refresh();
    });
}

// Watches the focus of the two pallet fields. It runs ahead of a field's own handling and does not
// swallow the event: the base's answer is returned, so the field still receives its focus change.
bool TMaeIB_IN_Form::eventFilter(QObject* watched, QEvent* event) {
    for (QLineEdit* spin : {ui->RzDBSpinEdit1, ui->RzDBSpinEdit2}) {
        if (watched != spin) continue;
        if (event->type() == QEvent::FocusIn) spinEnter(spin);
        if (event->type() == QEvent::FocusOut) spinExit(spin);
    }
    return SlipEditorBase::eventFilter(watched, event);
}

// ---- keys -------------------------------------------------------------------------------

bool TMaeIB_IN_Form::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // The result tells whether the key was taken. F6 and F9 return true even when their button is
    // unavailable, so the key does nothing then and does not travel on to another handler.
    if (!plainKey(modifiers)) return false;
    switch (key) {
        case Qt::Key_F12:
            RzBitBtn4Click();
            return true;
        case Qt::Key_F6:
            // isHidden() asks whether the button itself was hidden, not whether it is on screen
            // now, so the test does not depend on the state of its parents.
            if (!ui->RzBitBtn6->isHidden() && ui->RzBitBtn6->isEnabled()) RzBitBtn6Click();
            return true;
        case Qt::Key_F9:
            if (ui->RzBitBtn9->isEnabled()) RzBitBtn9Click();
            return true;
        case Qt::Key_F5:
            // Also on a locked slip, whose button the opener disabled: the
            // payment then opens read only.
            if (windowRegistered(newslip::kCollectionWindow)) RzBitBtn12Click();
            return true;
        default:
            return false;
    }
}

// ---- stock check, payment, print, invoice, VAT, Excel ---------------------------------

void TMaeIB_IN_Form::RzBitBtn14Click() { recheckStock(); }

// Supplies just this editor's wording and switches; paymentClick in the base carries out the
// payment.
void TMaeIB_IN_Form::RzBitBtn12Click() {
    PaymentTexts t;
    t.noLines = QStringLiteral("자료가 없는 상태에서는 지급결제를 입력할수 없습니다.");
    t.caption = ledgers::collection::kPurchaseSettlementCaption;
    t.viewOnlyLabels = true;
    t.settleBalance = true;
    paymentClick(t);
}

void TMaeIB_IN_Form::RzBitBtn9Click() {
    guard([&] {
        // Typed header values are posted before anything is printed; if that does not succeed,
        // nothing is printed.
        if (!postTypedHeader()) return;
        if (Main_Form) Main_Form->bt_TimeClick();
        if (!hasLines()) {
            ui::showMessage(QStringLiteral("자료가 없어 인쇄할수 없습니다."), kNoLinesTitle);
            return;
        }
        preview::ShowOptions o;
        o.design = ui->Print_RzCheckBox1->isChecked();
        o.parent = this;
        o.dimmed = Main_Form;
        preview::showTemplate(kPrintTemplate, report::standardReportData(*DM1), o);
    });
}

// The button's state is tested here as well, so a direct call of the slot obeys the same limits as
// a click.
void TMaeIB_IN_Form::RzBitBtn10Click() {
    if (!ui->RzBitBtn10->isEnabled() || ui->RzBitBtn10->isHidden()) return;
    // Declared outside the guarded body so that the delete at the end can free the window if the
    // body is left early by an exception that guard handles. On the normal path it has been
    // deleted and set to null, and deleting null does nothing.
    QWidget* flag = nullptr;
    guard([&] {
        if (!postTypedHeader()) return;
        if (Main_Form) Main_Form->bt_TimeClick();
        if (!hasLines()) {
            ui::showMessage(
                QStringLiteral("자료가 없는 상태에서는 매입세금계산서를 입력할수 없습니다."),
                kNoLinesTitle);
            return;
        }
        // A taxable business's invoice carries VAT: no question here.
        if (sales::vatSwitchDue(*DM1->pFIBDatabase1, slipKey(), sales::SlipFamily::Purchase) &&
            !switchVatMode())
            return;
        bool electronic = false;
        try {
            electronic = settings::electronicInvoiceUsed();
        } catch (...) {
            // Without the company row the paper flag is the one offered.
        }
        const QString claim = top_->text(QStringLiteral("HAISA_SANGHO_NAME")).trimmed();
        // Turns the stored claim word into the dialog's item: "영수" gives 1, "****" gives 2,
        // anything else, blank included, gives 0. Spaces are trimmed first, so "영수 " still gives
        // 1.
        const int claimItem = claim == QStringLiteral("영수")   ? 1
                              : claim == QLatin1String("****") ? 2
                                                               : 0;
        flag = openWindow(newslip::kPurchaseInvoiceFlag, this,
                          {{newslip::kArgSlipKey, slipKey()},
                           {newslip::kArgElectronic, electronic},
                           {newslip::kArgVatItem, ui->RzComboBox1->itemIndex()},
                           {newslip::kArgClaimItem, claimItem}});
        if (!flag) return;
        // The window must not delete itself when it closes: exec() is still running on it then,
        // and the explicit delete below would free it a second time.
        flag->setAttribute(Qt::WA_DeleteOnClose, false);
        if (auto* d = qobject_cast<QDialog*>(flag)) d->exec();
        delete flag;
        flag = nullptr;
        // The dialog wrote by key: a later post must not write the old marks back.
        rereadHeader();
    });
    delete flag;
}

void TMaeIB_IN_Form::RzBitBtn13Click() {
    if (!ui->RzBitBtn13->isEnabled() || ui->RzBitBtn13->isHidden()) return;
    // Owned the same way as the window in RzBitBtn10Click: deleted and nulled inside the body,
    // with the last delete left for an early exit.
    QWidget* dialog = nullptr;
    guard([&] {
        if (!postTypedHeader()) return;
        // Without a slip key there is no header to adjust, so the click ends without a message.
        if (slipKey() == 0) return;
        dialog = openWindow(newslip::kVatAdjustDialog, this,
                            {{newslip::kArgSlipKey, slipKey()},
                             {newslip::kArgVatAdjustment, top_->value(QStringLiteral("MI_VAT_OC"))}});
        if (!dialog) return;
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        // The answer is kept in a variable because the dialog is gone before it is used.
        const bool applied = qobject_cast<QDialog*>(dialog) &&
                             qobject_cast<QDialog*>(dialog)->exec() == QDialog::Accepted;
        delete dialog;
        dialog = nullptr;
        // The header is read again after a cancel too; only an accepted dialog marks the slip as
        // edited.
        rereadHeader();
        // The payable follows only the totals: the close recomputes an adjusted slip.
        if (applied) ui->lb_1->setText(kEdited);
    });
    delete dialog;
}

void TMaeIB_IN_Form::bt_ExcelClick() { exportLinesClick(); }

// ---- closing ------------------------------------------------------------------------------

void TMaeIB_IN_Form::RzBitBtn4Click() { close(); }

void TMaeIB_IN_Form::RzBitBtn6Click() {
    newSlipClick();
    // The next showing starts on the product name.
    ui->RzEdit2->setFocus();
}

// Tries the outcomes from the lightest to the heaviest: no slip, an invoiced slip, an untouched
// one, an empty one to take back, and last the checked close that stores the edits. The order
// matters, because each return keeps the later steps, which may change the slip, from running.
void TMaeIB_IN_Form::FormCloseQuery() {
    beginClose();
    // Whatever refuses the close, the editor stays with the typing after its
    // box (closeFailed); a slip another PC deleted is told and the editor goes.
    try {
        const int key = slipKey();
        if (key == 0) return;
        // The invoice notice doubles as the flag for an invoiced slip. isHidden() is used because
        // it stays right even when the window itself is not on screen.
        if (!ui->pn_ILForm->isHidden()) {
            // An invoiced slip keeps everything as it was.
            dropEdits();
            return;
        }
        if (untouchedSlip()) return;
        // Pallets typed without a line are refused with a word below.
        if (top_->number(QStringLiteral("TOP_N_1")) == 0 &&
            takeBackEmptySlip(key, {QStringLiteral("MEMOTOP")}))
            return;
        // The pallet notice comes with the close after the slip's check
        // (make's second run), not for a slip another PC deleted.
        bool checked = false;
        // The callback can run more than once, and std::exchange returns the old value of checked.
        // With TOP_N_1 at 3 and no lines, the first run gets false and stays silent, the second
        // gets true and shows the box.
        checkedClose([&] {
            if (std::exchange(checked, true) && !hasLines() &&
                top_->number(QStringLiteral("TOP_N_1")) != 0)
                ui::showMessage(kPalletRefused, QStringLiteral("저장불가"));
            // Filled afresh on each run, so the customer and the edits are those the header holds
            // at that moment and not those of an earlier run.
            sales::SlipClose close;
            close.family = sales::SlipFamily::Purchase;
            close.headerKey = key;
            close.customerKey = top_->integer(QStringLiteral("GOGAEKCOUNT"));
            // The header columns are handed over by name, with MEMOTOP in a list of its own as in
            // the take-back above. A column missing from both lists is not named to takeEdits.
            takeEdits(close,
                      {QStringLiteral("PANMAEDATE"), QStringLiteral("TOP_CHAMGO_GUBUN_S"),
                       QStringLiteral("GITANAME2"), QStringLiteral("TOPGITAS3"),
                       QStringLiteral("TOP_N_1"), QStringLiteral("TOP_N_2"),
                       QStringLiteral("BANK_NAME_S1"), QStringLiteral("BANK_NAME_S2")},
                      {QStringLiteral("MEMOTOP")});
            return close;
        });
    } catch (const std::exception& e) {
        closeFailed(e);
    }
}

}  // namespace vimbo::purchases
