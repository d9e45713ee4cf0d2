/*
 * Records invoices received from suppliers, typed by hand in a paper or an electronic window or
 * imported from an Excel export. Both entry windows use layouts shared with other invoice forms:
 * their constructors swap the party blocks, hide what a purchase does not need and leave the
 * common setup to prepareEntry. Their save buttons collect the fields into one structure, store it
 * and hand the outcome to saved, which closes the window on success. The import window keeps the
 * loaded workbook in sheet_, which the grid's model points to, and passes it row by row to
 * EdiImport. The customer comes from the current row of the shared Go_Query1 dataset, read at the
 * moment of saving.
 */
#include "taxinvoice/windows/receivedforms.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/excel/sheetchecks.h"
#include "core/slips/invoicemarks.h"
#include "core/messages.h"
#include "core/ui/frozencolumns.h"
#include "core/ui/sheetmodel.h"
#include "core/ui/theme.h"
#include "core/ui/windowshell.h"
#include "core/ui/formkit.h"
#include "customers/hub/mainhubform.h"
#include "customers/hubqueries.h"
#include "customers/hub/newslipcontract.h"
#include "customers/slipconflict.h"
#include "core/ui/radiogroup.h"
#include "taxinvoice/papersalesinvoice.h"
#include "taxinvoice/receivedinvoices.h"
#include "taxinvoice/windows/amountedit.h"
#include "taxinvoice/windows/invoiceformkit.h"
#include "ui_panmaeoutsaegumjjform.h"
#include "ui_saegummiforma.h"

namespace vimbo::taxinvoice {

namespace {

// Stands for "no date entered". It is also the minimum of the date boxes, where Qt shows the
// special text instead of a date; the save handlers leave the invoice's date unset when they find
// it.
const QDate kNoDate(1900, 1, 1);
// Caption and mode flag at once: while RzBitBtn4 carries this text a save makes a new invoice,
// with any other text it goes to slipKey_.
const QString kNewPaper = QStringLiteral("저장 하기");
// The same flag for the electronic window, held in its title and compared in RzBitBtn10Click.
// Rewording the title elsewhere would turn new invoices into changes of an existing one.
const QString kNewElectronic = QStringLiteral("전자세금계산서 매입");
const QString kHeading = QStringLiteral("매입 세금계산서 입력 - ☞매입계산☜");
const QString kCopyMark = QStringLiteral("(공급받는자 보관용)");

const db::Dataset* go() { return DM1 ? DM1->dataset(QStringLiteral("Go_Query1")) : nullptr; }
// Gives 0 when there is no data module, or the dataset is missing, closed or empty, so callers can
// treat 0 as "no customer".
int customerKey() {
    const db::Dataset* g = go();
    return g && g->isOpen() && !g->isEmpty() ? g->integer(QStringLiteral("GOGAEKCOUNT")) : 0;
}

// The supplier block (the customer) to the left as "공 급 자", the company's
// block to the right as "공급받는자".
void turnRound(QBoxLayout* parties, QGroupBox* company, QGroupBox* customer) {
    // removeWidget takes the boxes out of the layout but does not delete them; adding them again
    // in the other order is what swaps the sides.
    parties->removeWidget(company);
    parties->removeWidget(customer);
    parties->addWidget(customer, 1);
    parties->addWidget(company, 1);
    customer->setTitle(QStringLiteral("공 급 자"));
    company->setTitle(QStringLiteral("공급받는자"));
}

void boldHeading(QLabel* l) {
    QFont f = l->font();
    f.setBold(true);
    // Scales the layout's own size, so a 10 point heading becomes 14 point.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    l->setFont(f);
}

// The order of the items is the contract with titleOf, which goes by position. Clearing the list
// drops the choice to -1 for a moment; the fallback in prepareEntry ignores that because the list
// is empty then.
void setTitles(QComboBox* cb, int index) {
    cb->clear();
    cb->addItems({InvoiceTitleText::Tax, InvoiceTitleText::Exempt, InvoiceTitleText::ZeroRated});
    cb->setCurrentIndex(index);
}

// Position 1 is Exempt and 2 is ZeroRated; 0 and a missing choice (-1) both give Tax.
InvoiceTitle titleOf(const QComboBox* cb) {
    const int i = cb->currentIndex();
    return i == 1 ? InvoiceTitle::Exempt : i == 2 ? InvoiceTitle::ZeroRated : InvoiceTitle::Tax;
}

// Shift, Ctrl or Alt held with F12 makes it a different key, which the callers pass on to QDialog.
bool closeKey(QKeyEvent* e) {
    return e->key() == Qt::Key_F12 &&
           !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

// After a save: the slip list on the invoice, the message, the close.
void saved(QDialog* form, const ReceivedSave& r, const QString& message) {
    // A vanished slip and a duplicate both return before the close, so the typed invoice stays on
    // screen. Any other status is taken as saved.
    if (r.status == ReceivedSave::Status::SlipGone) {
        ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle,
                        ui::Icon::Information);
        return;
    }
    if (r.status == ReceivedSave::Status::Duplicate) {
        ui::showMessage(kPurchaseDuplicate, kPurchaseDuplicateTitle, ui::Icon::Information);
        return;
    }
    // The slip list is moved to the saved key before the message, so the list behind it is already
    // in place when the user confirms.
    customers::hub::relocateSlip(*DM1, r.key);
    ui::showMessage(message, kSavedTitle, ui::Icon::Information);
    form->close();
}

// What both forms set up alike: the empty date, the titles with the
// automatic exempt one, the party labels and the amount boxes.
template <class Form>
AmountBoxes* prepareEntry(QDialog* form, Form* ui, const AmountRules& rules) {
    // A template because the two generated ui classes share member names but no base class. The
    // form is passed separately as a plain QDialog for the helpers that work on either window.
    ui->Edit1->setMaxLength(100);
    ui->DateEdit1->setMinimumDate(kNoDate);
    // One blank and not an empty string: Qt takes an empty special text as "none" and would show
    // 1900-01-01.
    ui->DateEdit1->setSpecialValueText(QStringLiteral(" "));
    ui->DateEdit1->setDate(kNoDate);
    setTitles(ui->cb, 0);
    if (automaticExemptTitle()) {
        ui->cb->setCurrentIndex(1);
        showTitleLayout(form, true);
    }
    fillPartyLabels(form);
    // The lambdas below outlive this call, so they capture the pointers by value. AmountBoxes asks
    // the first one for the current title and tells the second which of the two rows of digit
    // cells to redraw.
    QComboBox* cb = ui->cb;
    auto* boxes = new AmountBoxes(
        form, rules, [cb] { return titleOf(cb); },
        [form, ui](bool supplyCells, bool vatCells) {
            if (supplyCells) drawSupplyCells(form, ui->CurrencyEdit1->value());
            if (vatCells) drawVatCells(form, ui->CurrencyEdit2->value());
        });
    // A list left without a choice falls back to the first title.
    QObject::connect(cb, &QComboBox::currentIndexChanged, form, [cb](int i) {
        // Setting index 0 raises the signal once more, but with i = 0, so the handler does not go
        // round again. The count test matters while setTitles refills the list.
        if (i < 0 && cb->count() > 0) cb->setCurrentIndex(0);
    });
    return boxes;
}

}  // namespace

// ---- paper --------------------------------------------------------------------------------

TMaeIB_SaeGum_Form::TMaeIB_SaeGum_Form(QWidget* parent, const QVariantMap& args)
    : QDialog(parent), ui(new Ui::TSaeGumMiFormA) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("MaeIB_SaeGum_Form"));
    setWindowTitle(QStringLiteral("매입 세금계산서"));
    // A missing argument gives 0; the key is used for a save when the button no longer reads
    // kNewPaper.
    slipKey_ = args.value(customers::newslip::kArgSlipKey).toInt();
    ui->lb_Heading->setText(kHeading);
    boldHeading(ui->lb_Heading);
    ui->lb_Copy->setText(kCopyMark);
    // The first box holds the company and the second the customer; on a purchase the customer is
    // the supplier and belongs on the left.
    turnRound(ui->h_parties, ui->RzGroupBox1, ui->RzGroupBox2);
    // No size, quantity, unit price, remarks, paper, print or consolidation.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->Edit2, ui->CurrencyEdit3, ui->CurrencyEdit4, ui->Label_Spec, ui->Label_Qty,
             ui->Label_Price, ui->eBigo1, ui->eBigo2, ui->Label66, ui->RadioGroup1_7,
             ui->Print_RzCheckBox1, ui->RzDBCheckBox2, ui->RzBitBtn3, ui->RzBitBtn5,
             ui->RzBitBtn7, ui->pn_ILForm})
        w->hide();
    ui->RzBitBtn4->setText(kNewPaper);
    ui->RzBitBtn1->setText(QStringLiteral("닫기[F12]"));
    amounts_ = prepareEntry(this, ui, kPaperPurchaseRules);
    for (AmountEdit* e : {ui->CurrencyEdit1, ui->CurrencyEdit2, ui->RxCalcEdit1})
        e->setKeepFormatOnEntry(true);
    // activated is raised by a choice of the user, not by setCurrentIndex. Code that changes the
    // title itself therefore has to call showTitleLayout too, as the two title buttons do.
    connect(ui->cb, &QComboBox::activated, this, &TMaeIB_SaeGum_Form::cbChange);
    connect(ui->RzBitBtn4, &QPushButton::clicked, this, &TMaeIB_SaeGum_Form::RzBitBtn4Click);
    connect(ui->RzBitBtn1, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Button1, &QPushButton::clicked, this, &TMaeIB_SaeGum_Form::Button1Click);
    connect(ui->RzBitBtn8, &QPushButton::clicked, this, &TMaeIB_SaeGum_Form::RzBitBtn8Click);
    connect(ui->RzBitBtn9, &QPushButton::clicked, this, &TMaeIB_SaeGum_Form::RzBitBtn9Click);
    ui::installHoverEmphasis(ui->RzBitBtn4, true);
    ui::installHoverEmphasis(ui->RzBitBtn1, false);
    // The list gives the order in which the fields are visited; a field added to the entry needs
    // its place here.
    ui::installFieldNavigation(
        {ui->cb, ui->DateEdit1, ui->Edit1, ui->CurrencyEdit1, ui->CurrencyEdit2, ui->RxCalcEdit1},
        true);
    // Stays at the end because prepareEntry resets the date and the title; values put in before it
    // would be lost.
    applyArgs(this, args);
}

TMaeIB_SaeGum_Form::~TMaeIB_SaeGum_Form() { delete ui; }

InvoiceTitle TMaeIB_SaeGum_Form::title() const { return titleOf(ui->cb); }

void TMaeIB_SaeGum_Form::cbChange(int index) {
    guard([&] {
        if (index < 0) ui->cb->setCurrentIndex(0);
        showTitleLayout(this, exemptLike(title()));
    });
}

// Refills the list with the exempt title chosen. The layout is switched by hand, as a change made
// by code does not reach cbChange.
void TMaeIB_SaeGum_Form::RzBitBtn8Click() {
    setTitles(ui->cb, 1);
    showTitleLayout(this, true);
}

void TMaeIB_SaeGum_Form::RzBitBtn9Click() {
    setTitles(ui->cb, 0);
    showTitleLayout(this, false);
}

// Does nothing while the total box has the focus. The DrawCells step of a preset comes through
// here as well, so the same condition holds for it.
void TMaeIB_SaeGum_Form::Button1Click() {
    if (ui->RxCalcEdit1->hasFocus()) return;
    // Both rows of cells, whatever the setting.
    drawSupplyCells(this, ui->CurrencyEdit1->value());
    drawVatCells(this, ui->CurrencyEdit2->value());
}

void TMaeIB_SaeGum_Form::RzBitBtn4Click() {
    guard([&] {
        PaperPurchaseInvoice in;
        in.customerKey = customerKey();
        // Without this assignment existingKey keeps the default of the structure, which marks a
        // new invoice.
        if (ui->RzBitBtn4->text() != kNewPaper) in.existingKey = slipKey_;
        in.title = title();
        // The date box cannot be empty, so its minimum has to be turned back into an unset date
        // here.
        if (ui->DateEdit1->date() != kNoDate) in.date = ui->DateEdit1->date();
        in.item = ui->Edit1->text();
        in.supply = ui->CurrencyEdit1->value();
        in.vat = ui->CurrencyEdit2->value();
        in.total = ui->RxCalcEdit1->value();
        // With no button chosen itemIndex is negative; it is stored as item 0.
        in.claim = std::max(0, ui->RadioGroup1->itemIndex());
        saved(this, savePaperPurchaseInvoice(*DM1->pFIBDatabase1, in), kSavedMessage);
    });
}

// Applies the exempt layout again once the window is shown, which also covers a title set by code
// after the constructor, where cbChange does not run.
void TMaeIB_SaeGum_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (exemptLike(title())) showTitleLayout(this, true);
}

void TMaeIB_SaeGum_Form::keyPressEvent(QKeyEvent* event) {
    if (closeKey(event)) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- electronic ---------------------------------------------------------------------------

TMaeIB_IN_SaeGum_JJ_Form::TMaeIB_IN_SaeGum_JJ_Form(QWidget* parent, const QVariantMap& args)
    : QDialog(parent), ui(new Ui::TPanMae_Out_SaeGum_JJ_Form) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("MaeIB_IN_SaeGum_JJ_Form"));
    setWindowTitle(kNewElectronic);
    slipKey_ = args.value(customers::newslip::kArgSlipKey).toInt();
    ui->lb_Heading->setText(kHeading);
    boldHeading(ui->lb_Heading);
    // The copy mark is made here and put second in the heading row; the paper window's layout
    // already brings an lb_Copy of its own.
    auto* copy = new QLabel(kCopyMark, this);
    copy->setObjectName(QStringLiteral("lb_Copy"));
    ui->h_head->insertWidget(1, copy);
    turnRound(ui->h_parties, ui->RzGroupBox1, ui->RzGroupBox2);
    // The party fields are for display: the save handler reads none of them and identifies the
    // supplier by customerKey() alone.
    for (QLineEdit* e : {ui->FlatEdit1, ui->FlatEdit2, ui->FlatEdit3, ui->FlatEdit4, ui->FlatEdit5,
                         ui->FlatEdit6, ui->FlatEdit7, ui->eGo_Email, ui->eGo_Tel, ui->eGo_DamDang}) {
        e->setReadOnly(true);
        e->setEnabled(false);
    }
    // Hidden and not deleted, so the pointers in the generated ui object stay valid. Several are
    // buttons of the sales window, such as manual save, resend and web lookup, and nothing here
    // connects them.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->FlatEdit1_7, ui->RzGroupBox2_c0b, ui->RzBitBtn11, ui->btSave, ui->RzBitBtn4,
             ui->RzBitBtn5, ui->RzBitBtn1, ui->RzBitBtn6, ui->RadioGroup1_7, ui->Print_RzCheckBox1,
             ui->pn_ILForm, ui->RzPanel4})
        w->hide();
    ui->RzBitBtn10->setText(QStringLiteral("매입전자계산"));
    // The business choice beside the claim mark.
    RadioGroup12 = new ui::RadioGroup(this);
    RadioGroup12->setObjectName(QStringLiteral("RadioGroup12"));
    RadioGroup12->setTitle(QStringLiteral("[업종선택]"));
    auto* choice = new QHBoxLayout(RadioGroup12);
    for (const char* item : {"1.세금계산", "2.계산서"}) {
        auto* b = new QRadioButton(QString::fromUtf8(item), RadioGroup12);
        choice->addWidget(b);
    }
    RadioGroup12->setItemIndex(0);
    ui->h_opts->insertWidget(0, RadioGroup12);
    const QList<QRadioButton*> items = RadioGroup12->items();
    // clicked comes from a press and not from setChecked, which suits a handler that rewrites
    // amounts. The index is captured by value, since i changes with the loop.
    for (int i = 0; i < items.size(); ++i)
        connect(items[i], &QRadioButton::clicked, this, [this, i] { RadioGroup12Click(i); });

    ui->Edit2->setMaxLength(80);
    for (QLineEdit* e : {ui->eBigo1, ui->eBigo2}) e->setMaxLength(120);
    // Sets the limit of Edit1, the empty date and the titles; the limits of the fields the paper
    // window hides are set just above.
    amounts_ = prepareEntry(this, ui, kElectronicPurchaseRules);
    connect(ui->cb, &QComboBox::activated, this, &TMaeIB_IN_SaeGum_JJ_Form::cbChange);
    connect(ui->RzBitBtn10, &QPushButton::clicked, this, &TMaeIB_IN_SaeGum_JJ_Form::RzBitBtn10Click);
    // RzBitBtn7 closes this window, while in the paper window it is hidden and RzBitBtn1 does so.
    connect(ui->RzBitBtn7, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->Button1, &QPushButton::clicked, this, &TMaeIB_IN_SaeGum_JJ_Form::Button1Click);
    connect(ui->RzBitBtn8, &QPushButton::clicked, this, &TMaeIB_IN_SaeGum_JJ_Form::RzBitBtn8Click);
    connect(ui->RzBitBtn9, &QPushButton::clicked, this, &TMaeIB_IN_SaeGum_JJ_Form::RzBitBtn9Click);
    ui::installHoverEmphasis(ui->RzBitBtn10, true);
    ui::installHoverEmphasis(ui->RzBitBtn7, false);
    ui::installFieldNavigation(
        {ui->cb, ui->DateEdit1, ui->Edit1, ui->Edit2, ui->CurrencyEdit3, ui->CurrencyEdit4,
         ui->CurrencyEdit1, ui->CurrencyEdit2, ui->RxCalcEdit1, ui->eBigo1, ui->eBigo2},
        true);
    applyArgs(this, args);
}

TMaeIB_IN_SaeGum_JJ_Form::~TMaeIB_IN_SaeGum_JJ_Form() { delete ui; }

InvoiceTitle TMaeIB_IN_SaeGum_JJ_Form::title() const { return titleOf(ui->cb); }

void TMaeIB_IN_SaeGum_JJ_Form::cbChange(int index) {
    guard([&] {
        if (index < 0) ui->cb->setCurrentIndex(0);
        showTitleLayout(this, exemptLike(title()));
    });
}

// Moves RadioGroup12 along with the title so the two agree. The handler writes no amount itself;
// that is left to RadioGroup12Click.
void TMaeIB_IN_SaeGum_JJ_Form::RzBitBtn8Click() {
    setTitles(ui->cb, 1);
    showTitleLayout(this, true);
    RadioGroup12->setItemIndex(1);
}

void TMaeIB_IN_SaeGum_JJ_Form::RzBitBtn9Click() {
    setTitles(ui->cb, 0);
    showTitleLayout(this, false);
    RadioGroup12->setItemIndex(0);
}

// Changes the amounts first and the title after. With supply 10000, VAT 1000 and total 11000, item
// 1 sets VAT to 0 and the total to 10000; item 0 then finds supply and total equal and restores
// 11000 and 1000. The comparisons make a repeated press harmless: a total that already differs
// from the supply does not get the tax added again.
void TMaeIB_IN_SaeGum_JJ_Form::RadioGroup12Click(int item) {
    const double supply = ui->CurrencyEdit1->value(), total = ui->RxCalcEdit1->value();
    if (item == 1) {
        if (supply != total) {
            amounts_->setQuietly(ui->CurrencyEdit2, 0.0);
            amounts_->setQuietly(ui->RxCalcEdit1, supply);
        }
        RzBitBtn8Click();
    } else {
        if (supply == total) {
            const double withVat = applyRounding(Rounding::Truncate, supply * 1.1);
            amounts_->setQuietly(ui->RxCalcEdit1, withVat);
            // VAT is the difference to the truncated total, not a tenth worked out separately, so
            // supply and VAT add up to the total shown.
            amounts_->setQuietly(ui->CurrencyEdit2, withVat - supply);
        }
        RzBitBtn9Click();
    }
}

void TMaeIB_IN_SaeGum_JJ_Form::Button1Click() {
    if (ui->RxCalcEdit1->hasFocus()) return;
    drawSupplyCells(this, ui->CurrencyEdit1->value());
    drawVatCells(this, ui->CurrencyEdit2->value());
}

void TMaeIB_IN_SaeGum_JJ_Form::RzBitBtn10Click() {
    guard([&] {
        ElectronicPurchaseInvoice in;
        in.customerKey = customerKey();
        // The title must still be the one set in the constructor for a new invoice; otherwise the
        // slip the window was opened on is addressed.
        if (windowTitle() != kNewElectronic) in.existingKey = slipKey_;
        in.title = title();
        if (ui->DateEdit1->date() != kNoDate) in.date = ui->DateEdit1->date();
        in.item = ui->Edit1->text();
        in.spec = ui->Edit2->text();
        in.quantity = ui->CurrencyEdit3->value();
        in.unitPrice = ui->CurrencyEdit4->value();
        in.supply = ui->CurrencyEdit1->value();
        in.vat = ui->CurrencyEdit2->value();
        in.total = ui->RxCalcEdit1->value();
        // Two states are stored: item 1 is a receipt, anything else, including no choice, is not.
        in.receipt = ui->RadioGroup1->itemIndex() == 1;
        in.remark1 = ui->eBigo1->text();
        in.remark2 = ui->eBigo2->text();
        saved(this, saveElectronicPurchaseInvoice(*DM1->pFIBDatabase1, in),
              QStringLiteral("본 세금계산서 내용을 저장 했습니다.."));
    });
}

void TMaeIB_IN_SaeGum_JJ_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Drops the final dot of this caption when the window appears. Both spellings differ from
    // kNewElectronic, so the save still goes to the existing slip.
    if (windowTitle() == QStringLiteral("세금 계산서.")) setWindowTitle(QStringLiteral("세금 계산서"));
}

void TMaeIB_IN_SaeGum_JJ_Form::keyPressEvent(QKeyEvent* event) {
    if (closeKey(event)) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- the service's export -----------------------------------------------------------------

TSaeGum_EDI_Form::TSaeGum_EDI_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SaeGum_EDI_Form"));
    setWindowTitle(QStringLiteral("효성 스마일EDI 전자세금계산서 엑셀자료"));
    auto* page = new QVBoxLayout(this);
    auto* banner = new QLabel(QStringLiteral("효성 스마일EDI 전자세금계산서 엑셀자료를 불러오기"), this);
    banner->setObjectName(QStringLiteral("RzLabel1"));
    boldHeading(banner);
    page->addWidget(banner);
    auto* note = new QLabel(
        QStringLiteral("[참고] 효성스마일EDI에서 제공한 전자세금계산서 액셀자료를 불러올수 있습니다."),
        this);
    note->setObjectName(QStringLiteral("RzLabel2"));
    page->addWidget(note);
    auto* tools = new QHBoxLayout;
    // Auto-default is off so that Enter in the dialog does not start an import or open the file
    // dialog by itself.
    auto button = [this, tools](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        tools->addWidget(b);
        return b;
    };
    RzBitBtn5 = button("RzBitBtn5", "엑셀불러오기");
    RzBitBtn1 = button("RzBitBtn1", "전자세금 액셀자료 검사");
    bt_Go = button("bt_Go", "bt_Go");
    bt_Top = button("bt_Top", "bt_Top");
    // Hidden buttons still answer click() from code, so both keep their handlers below.
    bt_Go->hide();
    bt_Top->hide();
    Count_1 = new QLabel(QStringLiteral("0"), this);
    Count_1->setObjectName(QStringLiteral("Count_1"));
    tools->addWidget(Count_1);
    page->addLayout(tools);
    const ui::SheetPreview preview = ui::addSheetPreview(this, tools, page);
    RzPanel6 = preview.count;
    RzPanel6->setObjectName(QStringLiteral("RzPanel6"));
    DBGridEh1 = preview.grid;
    // Room for about 13 average characters plus 8 pixels: with 7 pixel characters a column is 99
    // wide.
    DBGridEh1->horizontalHeader()->setDefaultSectionSize(13 * fontMetrics().averageCharWidth() + 8);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // A range of 0 to 0 would turn the bar into Qt's moving busy indicator, so the upper end is at
    // least 1 here and wherever the range is set later.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    page->addWidget(ProgressBar1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    RzBitBtn6 = new QPushButton(QStringLiteral("닫기[F12]"), this);
    RzBitBtn6->setObjectName(QStringLiteral("RzBitBtn6"));
    RzBitBtn6->setAutoDefault(false);
    bottom->addWidget(RzBitBtn6);
    page->addLayout(bottom);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TSaeGum_EDI_Form::RzBitBtn5Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TSaeGum_EDI_Form::RzBitBtn1Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &QDialog::close);
    // The current sheet row as one import step (bt_Go) or as a new invoice of
    // the current customer (bt_Top).
    auto current = [this] { return DBGridEh1->currentIndex().isValid() ? DBGridEh1->currentIndex().row() : 0; };
    // With no current cell the helper gives row 0, so the first data row is taken. The helper is
    // copied into the lambda because the local variable ends with the constructor.
    connect(bt_Go, &QPushButton::clicked, this, [this, current] {
        guard([&] {
            if (!sheet_) return;
            EdiImport(*DM1->pFIBDatabase1, *DM1, *sheet_).importRow(current());
        });
    });
    connect(bt_Top, &QPushButton::clicked, this, [this, current] {
        guard([&] {
            // Checked before the sheet, since addInvoice files the row under the current customer
            // and needs a key other than 0.
            if (customerKey() == 0) {
                ui::showMessage(kNoCustomerMessage, ui::Icon::Information);
                return;
            }
            if (sheet_) EdiImport(*DM1->pFIBDatabase1, *DM1, *sheet_).addInvoice(customerKey(), current());
        });
    });
    model_ = preview.model;
    frozen_ = preview.frozen;
    ui::Form_Theme_Set(this);
}

TSaeGum_EDI_Form::~TSaeGum_EDI_Form() = default;

// The model holds a plain pointer to the sheet, so it is detached before the old sheet is
// destroyed and attached again once the new one is in place. A file that cannot be read returns
// false and leaves the window empty with "0 건", not with the former sheet.
bool TSaeGum_EDI_Form::loadWorkbook(const QString& path) {
    model_->setSheet(nullptr);
    sheet_.reset();
    RzPanel6->setText(QStringLiteral("0 건"));
    std::unique_ptr<excel::Sheet> read = ui::readSheetForPreview(path);
    if (!read) return false;
    sheet_ = std::move(*read);
    model_->setSheet(&*sheet_);
    // The first row is the heading: 21 rows in the file are shown as 20. An empty sheet would give
    // -1, which max turns into 0.
    const int rows = std::max(0, sheet_->rowCount() - 1);
    RzPanel6->setText(QString::number(rows) + QStringLiteral(" 건"));
    ProgressBar1->setRange(0, std::max(1, rows));
    ProgressBar1->setValue(0);
    if (frozen_) frozen_->place();
    return true;
}

void TSaeGum_EDI_Form::RzBitBtn5Click() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("엑셀불러오기"), QString(),
        QStringLiteral("Excel (*.xls *.xlsx *.xtl);;모든 파일 (*)"));
    // A cancelled file dialog returns an empty path; the sheet loaded before then stays as it is.
    if (path.isEmpty()) return;
    loadWorkbook(path);
}

void TSaeGum_EDI_Form::RzBitBtn1Click() {
    // Fewer than two rows means a heading at most, with nothing to import.
    if (!sheet_ || sheet_->rowCount() < 2) {
        ui::showMessage(QStringLiteral("[ 엑셀불러오기 ] 엑셀불러오기를 하십시요..."),
                        QStringLiteral("엑셀불러오기"), ui::Icon::Information);
        return;
    }
    // Override cursors are stacked, so this one needs a matching restore on every way out: both
    // catch blocks and the end of the loop. Each restore comes before the message, so the user
    // does not answer it under a wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        EdiImport import(*DM1->pFIBDatabase1, *DM1, *sheet_);
        ProgressBar1->setRange(0, std::max(1, import.rows()));
        ProgressBar1->setValue(0);
        for (int r = 0; r < import.rows(); ++r) {
            // Rows reported as Skipped move the bar but not the count, so the two can differ at
            // the end.
            if (import.importRow(r) != EdiImport::Outcome::Skipped)
                Count_1->setText(QLocale(QLocale::English).toString(++count_));
            ProgressBar1->setValue(r + 1);
            // Lets the window repaint during the loop but holds back clicks and keys. Otherwise
            // the user could load another workbook and replace sheet_ while the import is still
            // working on it, or start a second run.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    } catch (const excel::ImportCheckError& e) {
        // Failed data checks get their own title and a warning; other exceptions go to the general
        // handler. Either way the loop ends at that row and the window stays open.
        QApplication::restoreOverrideCursor();
        ui::showError(e, QStringLiteral("자료확인"), ui::Icon::Warning);
        return;
    } catch (...) {
        QApplication::restoreOverrideCursor();
        ui::showCurrentError();
        return;
    }
    QApplication::restoreOverrideCursor();
    ui::showMessage(QStringLiteral("[ 엑셀전환완료 ] 엑셀자료를 정상적으로 자료에 등록됬습니다..."),
                    QStringLiteral("저장완료"), ui::Icon::Information);
    // Reached after a run without exceptions; both catch blocks return earlier.
    close();
}

void TSaeGum_EDI_Form::keyPressEvent(QKeyEvent* event) {
    if (closeKey(event)) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The preset's steps run through the same handlers as the buttons, so title, layout and cells
// change together just as they do for a press.
void TMaeIB_SaeGum_Form::takePreset(const customers::newslip::InvoiceWindowPreset& preset) {
    using Step = customers::newslip::InvoiceStep;
    customers::newslip::showInvoiceWindowPreset(this, customers::newslip::kPaperPurchaseInvoice, preset, [this](Step s) {
        if (s == Step::TaxTitle) RzBitBtn9Click();
        if (s == Step::ExemptTitle) RzBitBtn8Click();
        if (s == Step::DrawCells) Button1Click();
    });
}

void TMaeIB_IN_SaeGum_JJ_Form::takePreset(const customers::newslip::InvoiceWindowPreset& preset) {
    using Step = customers::newslip::InvoiceStep;
    customers::newslip::showInvoiceWindowPreset(this, customers::newslip::kElectronicPurchaseInvoice, preset, [this](Step s) {
        // The title steps use the button handlers and not RadioGroup12Click: RadioGroup12 follows
        // the title, but the amounts are not recalculated by them.
        if (s == Step::TaxTitle) RzBitBtn9Click();
        if (s == Step::ExemptTitle) RzBitBtn8Click();
        if (s == Step::DrawCells) Button1Click();
    });
}

}  // namespace vimbo::taxinvoice
