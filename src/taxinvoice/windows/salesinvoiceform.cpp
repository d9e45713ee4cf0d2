/*
 * Carries the shared half of the sales invoice forms: title, amounts, consolidation panel and
 * preset, all worked through the widget pointers in boxes_. A derived form has to fill boxes_
 * first and call makeAmounts() before anything that uses amounts_, such as cbChange() or the
 * amount setters. Values written by the consolidation go in quietly, while a title chosen by the
 * user recomputes from the supply. Drawing and title switching are left to the derived form's
 * virtual methods.
 */
#include "taxinvoice/windows/salesinvoiceform.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/settings.h"
#include "core/ui/formkit.h"
#include "taxinvoice/windows/amountedit.h"
#include "taxinvoice/windows/formkeys.h"
#include "taxinvoice/windows/invoiceformkit.h"

namespace vimbo::taxinvoice {

SalesInvoiceForm::SalesInvoiceForm(QWidget* parent, QString form)
    : QDialog(parent), form_(std::move(form)) {}

// The index follows the order in which the form adds its titles: 1 is exempt, 2 zero-rated.
// Anything else, including -1 for no choice, counts as tax.
InvoiceTitle SalesInvoiceForm::title() const {
    const int i = boxes_.cb->currentIndex();
    return i == 1 ? InvoiceTitle::Exempt : i == 2 ? InvoiceTitle::ZeroRated : InvoiceTitle::Tax;
}

// Needs amounts_. For an exempt title the total becomes the supply, so a supply of 10,000 gives a
// total of 10,000, before the rules run from the supply box.
void SalesInvoiceForm::cbChange(int index) {
    guard([&] {
        if (index < 0) boxes_.cb->setCurrentIndex(0);
        const bool exempt = exemptLike(title());
        showTitleLayout(this, exempt);
        if (exempt) amounts_->setQuietly(boxes_.RxCalcEdit1, boxes_.CurrencyEdit1->value());
        // A change back to the tax title recomputes the VAT from the supply.
        const bool enabled = boxes_.CurrencyEdit1->isEnabled();
        // A disabled widget cannot take the focus, so the box is enabled for the move and then put
        // back as it was.
        boxes_.CurrencyEdit1->setEnabled(true);
        boxes_.CurrencyEdit1->setFocus();
        amounts_->run(AmountBox::Supply);
        boxes_.CurrencyEdit1->setEnabled(enabled);
    });
}

// Looks for the box layout that directly holds the control and puts the panel right behind it. If
// none does, the panel stays where it was but still keeps its room when hidden.
void SalesInvoiceForm::placeConsolidationPanel(QWidget* after) {
    QGroupBox* panel = boxes_.pn_ILForm;
    for (QBoxLayout* row : findChildren<QBoxLayout*>()) {
        const int at = row->indexOf(after);
        if (at < 0) continue;
        if (QLayout* was = panel->parentWidget() ? panel->parentWidget()->layout() : nullptr)
            was->removeWidget(panel);
        row->insertWidget(at + 1, panel, 0, Qt::AlignTop);
        break;
    }
    // sizePolicy() returns a copy, so the change counts only once it is set back.
    QSizePolicy policy = panel->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    panel->setSizePolicy(policy);
    // The period's two dates, no wider than a date.
    const int date =
        boxes_.eDate_11->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 "));
    for (QLineEdit* e : {boxes_.eDate_11, boxes_.eDate_22}) e->setFixedWidth(date + 12);
}

void SalesInvoiceForm::boldHeading() {
    QFont heading = boxes_.lb_Heading->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.4);
    boxes_.lb_Heading->setFont(heading);
}

void SalesInvoiceForm::fillRemarksAndDate() {
    boxes_.eBigo1->setText(settings::company(QStringLiteral("SYS_GITA_1")));
    boxes_.eBigo2->setText(settings::company(QStringLiteral("SYS_GITA_2")));
    // Setting the limit after the text cuts a longer company remark to 120 characters.
    for (QLineEdit* e : {boxes_.eBigo1, boxes_.eBigo2}) e->setMaxLength(120);
    boxes_.Edit1->setMaxLength(100);
    boxes_.Edit2->setMaxLength(80);
    // 1900-01-01 stands for no date and shows blank.
    const QDate none(1900, 1, 1);
    // Qt shows the special text only at the minimum date, so the minimum and the empty date must
    // be the same. The text is a space because an empty one would switch the feature off and show
    // 1900-01-01.
    boxes_.DateEdit1->setMinimumDate(none);
    boxes_.DateEdit1->setSpecialValueText(QStringLiteral(" "));
    boxes_.DateEdit1->setDate(none);
}

void SalesInvoiceForm::navigateFields() {
    const Boxes& b = boxes_;
    // The order of this list is the order in which the keys walk the boxes.
    ui::installFieldNavigation({b.cb, b.DateEdit1, b.Edit1, b.Edit2, b.CurrencyEdit3,
                                b.CurrencyEdit4, b.CurrencyEdit1, b.CurrencyEdit2, b.RxCalcEdit1,
                                b.eBigo1, b.eBigo2},
                               true);
}

// Gives one key per row, in row order and with duplicates kept. A closed or empty dataset, or one
// without the key column, gives an empty list.
std::vector<int> SalesInvoiceForm::coveredSlipKeys() {
    std::vector<int> keys;
    const db::Dataset* t2 = DM1 ? DM1->dataset(QStringLiteral("Temp_Query2")) : nullptr;
    if (!t2 || !t2->isOpen() || t2->isEmpty()) return keys;
    const int c = t2->fieldIndex(QStringLiteral("PANMAE_TOP_COUNT"));
    for (int r = 0; c >= 0 && r < t2->rowCount(); ++r) keys.push_back(t2->valueAt(r, c).toInt());
    return keys;
}

// The title is passed as a function, so the rules see the current choice each time and not the one
// at set-up.
void SalesInvoiceForm::makeAmounts(const AmountRules& rules) {
    amounts_ = new AmountBoxes(
        this, rules, [this] { return title(); },
        [this](bool supplyCells, bool vatCells) {
            if (supplyCells) drawSupplyCells(this, boxes_.CurrencyEdit1->value());
            if (vatCells) drawVatCells(this, boxes_.CurrencyEdit2->value());
        });
}

// Asks for the button's own hidden flag, so the answer also holds before the window is on screen.
bool SalesInvoiceForm::consolidateButtonShown() const { return !boxes_.RzBitBtn5->isHidden(); }

void SalesInvoiceForm::setItemAndSize(const QString& item, const QString& size) {
    boxes_.Edit1->setText(item);
    boxes_.Edit2->setText(size);
}

void SalesInvoiceForm::setQuantityAndPrice(double quantity, double unitPrice) {
    amounts_->setQuietly(boxes_.CurrencyEdit3, quantity);
    amounts_->setQuietly(boxes_.CurrencyEdit4, unitPrice);
}

// The three figures are taken as given; none is worked out from another here.
void SalesInvoiceForm::setInvoiceAmounts(double supply, double vat, double total) {
    amounts_->setQuietly(boxes_.CurrencyEdit1, supply);
    amounts_->setQuietly(boxes_.CurrencyEdit2, vat);
    amounts_->setQuietly(boxes_.RxCalcEdit1, total);
}

void SalesInvoiceForm::enableBoxes() {
    for (QWidget* w : std::initializer_list<QWidget*>{
             boxes_.Edit1, boxes_.Edit2, boxes_.CurrencyEdit3, boxes_.CurrencyEdit4,
             boxes_.CurrencyEdit1, boxes_.CurrencyEdit2, boxes_.RxCalcEdit1})
        w->setEnabled(true);
}

// The dates are written even when the panel is hidden, and an invalid date leaves its box blank.
// The paper form reads the panel's hidden flag to decide whether the invoice is consolidated.
void SalesInvoiceForm::showConsolidationPanel(bool shown, const QDate& from, const QDate& to) {
    boxes_.eDate_11->setText(from.toString(QStringLiteral("yyyy-MM-dd")));
    boxes_.eDate_22->setText(to.toString(QStringLiteral("yyyy-MM-dd")));
    boxes_.pn_ILForm->setVisible(shown);
}

void SalesInvoiceForm::setInvoiceDate(const QDate& date) { boxes_.DateEdit1->setDate(date); }

// Keys the invoice handler does not take go on to QDialog, which closes the window on Escape.
void SalesInvoiceForm::keyPressEvent(QKeyEvent* event) {
    if (!invoiceDialogKey(this, event)) QDialog::keyPressEvent(event);
}

void SalesInvoiceForm::takePreset(const customers::newslip::InvoiceWindowPreset& preset) {
    using Step = customers::newslip::InvoiceStep;
    // The callback turns each step into a virtual call, so the same preset drives either form's
    // own title switch and drawing.
    customers::newslip::showInvoiceWindowPreset(this, form_, preset, [this](Step s) {
        if (s == Step::TaxTitle) RzBitBtn9Click();
        if (s == Step::ExemptTitle) RzBitBtn8Click();
        if (s == Step::DrawCells) Button1Click();
    });
}

}  // namespace vimbo::taxinvoice
