/*
 * Runs the window keys, line loading, price display, printing and close that the quotation editors
 * have in common. A double-clicked line goes from lines_ into the input row, after which the
 * form's own showLineProduct adds the product's figures. Printing is split into steps:
 * readyToPrint posts the header, loadForPrint empties the print tables and reads the slip from the
 * database, and showPrint opens the preview. closeSlip collects the header edits into one
 * SlipClose for commitClose, unless there is no slip or an empty one was taken back.
 */
#include "purchases/windows/quotationfamilyeditor.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/ui/formkit.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/money/purchasetotals.h"
#include "core/payment/printmemory.h"
#include "core/preview/showreport.h"
#include "core/report/reportdata.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hubqueries.h"
#include "customers/slipconflict.h"
#include "sales/slipclose.h"

namespace vimbo::purchases {

namespace {

// Only Shift, Ctrl and Alt disqualify a key; other flags, such as the keypad one, let it through.
bool plainKey(Qt::KeyboardModifiers m) {
    return !(m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace

QuotationFamilyEditor::QuotationFamilyEditor(QWidget* parent, sales::SlipEditorTraits traits)
    : SlipEditorBase(parent, std::move(traits)) {}

void QuotationFamilyEditor::mainFormTotals() { Main_Form->RzBitBtn24Click(); }

// F9 and F6 return true even when their button is disabled and nothing runs, so the key counts as
// handled and is not passed on.
bool QuotationFamilyEditor::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (!plainKey(modifiers)) return false;
    switch (key) {
        case Qt::Key_F12:
            close();
            return true;
        case Qt::Key_F9:
            if (printButton_ && printButton_->isEnabled()) printSlip();
            return true;
        case Qt::Key_F6:
            // isHidden is true only for a button hidden itself, not for one whose window is not on
            // screen.
            if (!w_.newSlipButton->isHidden() && w_.newSlipButton->isEnabled()) newSlipClick();
            return true;
        default:
            return false;
    }
}

void QuotationFamilyEditor::RzBitBtn4Click() { close(); }

void QuotationFamilyEditor::RzBitBtn10Click() { newSlipClick(); }

void QuotationFamilyEditor::SB_dbgdDblClick() {
    guard([&] {
        // With no current line the row keeps what was typed in it.
        if (!lines_->isOpen() || lines_->isEmpty()) return;
        settingRow_ = true;
        w_.RzEdit2->setText(lines_->text(QStringLiteral("S_JAEPUM_NAME")));
        w_.RzEdit3->setText(lines_->text(QStringLiteral("S_GUGAEK")));
        w_.eDanWi->setText(lines_->text(QStringLiteral("S_DANWI")));
        w_.eJaJaeNO->setText(lines_->text(QStringLiteral("S_COLOR")));
        w_.eBigo->setText(lines_->text(QStringLiteral("S_BIGO")));
        // The curtain kind of an interior quotation stays with its line.
        w_.eBigo_Name->setText(lines_->text(QStringLiteral("S_BOX_DANWI")));
        sales::setNumber(w_.CurrencyEdit3, lines_->number(QStringLiteral("SURANG")));
        sales::setNumber(w_.CurrencyEdit2, lines_->number(QStringLiteral("DANGA")));
        sales::setNumber(w_.CurrencyEdit4, lines_->number(QStringLiteral("PANMAEPAY")),
                         wholeLineAmount_);
        settingRow_ = false;
        rememberRowLine();
        showLineProduct();
    });
    // Covers a fill that stopped inside guard before its own reset; a flag left set would outlast
    // this call.
    settingRow_ = false;
}

// Without a current customer the key and discount are 0 and the level is empty, so nothing of a
// previous customer is carried into the lookup.
QuotationPriceContext QuotationFamilyEditor::customerPriceContext() const {
    QuotationPriceContext c;
    const bool customer = go_->isOpen() && !go_->isEmpty();
    c.customerKey = customer ? go_->integer(QStringLiteral("GOGAEKCOUNT")) : 0;
    c.level = customer ? go_->text(QStringLiteral("DANGACHACK_NAME")) : QString();
    c.discount = customer ? go_->number(QStringLiteral("DAMDANGHAISA")) : 0;
    return c;
}

// An unset optional leaves its control as it is, whereas a price of 0 is set and therefore
// written.
void QuotationFamilyEditor::showPrice(const QuotationPrice& p) {
    if (p.price) sales::setNumber(w_.CurrencyEdit2, *p.price);
    if (p.sizeCaption) {
        w_.Label17->setText(*p.sizeCaption);
        sizeCaptionChanged();
    }
    if (p.priceCaption) {
        w_.Label19->setProperty("text", *p.priceCaption);
        QPalette pal = w_.Label19->palette();
        // Blue wins over red. With neither, the window's own text colour is put back, which
        // removes the colour an earlier price left.
        pal.setColor(QPalette::WindowText, p.priceCaptionBlue  ? QColor(Qt::blue)
                                           : p.priceCaptionRed ? QColor(Qt::red)
                                                               : palette().color(QPalette::WindowText));
        w_.Label19->setPalette(pal);
    }
}

void QuotationFamilyEditor::bt_ExcelClick() { exportLinesClick(); }

bool QuotationFamilyEditor::readyToPrint() {
    // Posted before the line check because loadForPrint reads the slip from the database; the post
    // stands even when printing is then refused.
    if (top_->editing()) top_->post();
    if (hasLines()) return true;
    ui::showMessage(QStringLiteral("자료가 없는 상태에서는 인쇄할수 없습니다."), kNoLinesTitle);
    return false;
}

std::optional<sales::SlipPrintData> QuotationFamilyEditor::loadForPrint(sales::LineOrder order) {
    // The print tables start empty, also when nothing is printed after all.
    if (Main_Form)
        Main_Form->kbmMemTable1_Button1Click();
    else
        payment::resetSlipPrintTables(*DM1);
    auto slip = sales::loadSlipPrintData(*DM1->pFIBDatabase1, slipKey(), order);
    if (!slip) ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
    return slip;
}

void QuotationFamilyEditor::showPrint(const QString& templateName) {
    preview::ShowOptions o;
    o.design = designPrint_->isChecked();
    o.dimmed = Main_Form;
    o.parent = this;
    preview::showTemplate(templateName + QStringLiteral(".fr3"), report::standardReportData(*DM1),
                          o);
    topBinder_->refresh();
}

void QuotationFamilyEditor::closeSlip(const QStringList& headerColumns) {
    beginClose();
    // Whatever refuses the close, the editor stays with the typing after its
    // box (closeFailed); a slip another PC deleted is told and the editor goes.
    try {
        const int key = slipKey();
        // No current slip: nothing to total or delete, so the close ends without writing.
        if (key == 0) return;
        if (takeBackEmptySlip(key, {QStringLiteral("MEMOTOP"), QStringLiteral("DATE_PRINT")}))
            return;
        sales::SlipClose close;
        close.family = traits_.family;
        close.headerKey = key;
        close.customerKey = top_->integer(QStringLiteral("GOGAEKCOUNT"));
        takeEdits(close, headerColumns, {QStringLiteral("MEMOTOP"), QStringLiteral("DATE_PRINT")});
        // Nothing checked the slip before: a slip another PC deleted is told here.
        commitClose(close);
    } catch (const std::exception& e) {
        // Takes failures from reading the key up to the commit; beginClose stands outside the try,
        // so its own exceptions reach the caller.
        closeFailed(e);
    }
}

}  // namespace vimbo::purchases
