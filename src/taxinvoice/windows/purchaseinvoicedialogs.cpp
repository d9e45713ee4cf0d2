/*
 * Writes two things to an existing purchase slip: the mark of the supplier's invoice and the VAT
 * adjustment. Each dialog takes the slip key and its starting value from the opener's arguments,
 * and its button handler turns the input into one call on the database. When that call returns
 * false the slip is reported as gone, and an exception is shown as an error; in both cases the
 * dialog stays open with its input.
 */
#include "taxinvoice/windows/purchaseinvoicedialogs.h"

#include <QKeyEvent>
#include <QLocale>
#include <QRadioButton>
#include <cmath>

#include "core/dm1.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/slips/invoicemarks.h"
#include "core/ui/radiogroup.h"
#include "core/ui/typedfigure.h"
#include "core/ui/windowshell.h"
#include "customers/hub/newslipcontract.h"
#include "customers/slipconflict.h"
#include "taxinvoice/purchaseslipinvoice.h"
#include "ui_maeibinsaegumform.h"
#include "ui_panvatform.h"

namespace vimbo::taxinvoice {

namespace newslip = customers::newslip;

const QString TMaeIB_IN_SaeGum_Form::kPaperCaption = QStringLiteral("매입세금계산 부분");
const QString TMaeIB_IN_SaeGum_Form::kElectronicCaption = QStringLiteral("전자 매입세금계산 부분");

namespace {

void slipGone() {
    ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
}

}  // namespace

// ---- the invoice flag ----------------------------------------------------------------

TMaeIB_IN_SaeGum_Form::TMaeIB_IN_SaeGum_Form(QWidget* parent, const QVariantMap& args)
    : QDialog(parent), ui(new Ui::MaeIB_IN_SaeGum_Form) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("TMaeIB_IN_SaeGum_Form"));
    slipKey_ = args.value(newslip::kArgSlipKey).toInt();
    electronic_ = args.value(newslip::kArgElectronic).toBool();
    // Of the stored values, 0 and 1 are kept in both modes and 2 in paper mode alone; a negative
    // one falls back to 0 below.
    int claim = args.value(newslip::kArgClaimItem, 0).toInt();
    if (electronic_) {
        setWindowTitle(kElectronicCaption);
        // The default -1 keeps a missing argument apart from item 0, which would otherwise put the
        // [면세] label on the window. Items other than 3 and 0 leave the label as the layout has it.
        const int vat = args.value(newslip::kArgVatItem, -1).toInt();
        if (vat == 3) ui->Label10->setText(QStringLiteral("매입 세금계산서 출력부분 [영세]"));
        if (vat == 0) ui->Label10->setText(QStringLiteral("매입 세금계산서 출력부분 [면세]"));
        // Two items only; a stored "****" starts on "청구".
        delete ui->RzRadioGroup1_2;
        // Cleared because the generated ui object would otherwise keep a pointer to the deleted
        // button.
        ui->RzRadioGroup1_2 = nullptr;
        if (claim > 1) claim = 0;
    }
    ui->RzRadioGroup1->setItemIndex(claim < 0 ? 0 : claim);
    connect(ui->RzBitBtn4, &QPushButton::clicked, this, &TMaeIB_IN_SaeGum_Form::RzBitBtn4Click);
    connect(ui->RzBitBtn6, &QPushButton::clicked, this, &TMaeIB_IN_SaeGum_Form::RzBitBtn6Click);
    ui::installHoverEmphasis(ui->RzBitBtn4, true);
    ui::installHoverEmphasis(ui->RzBitBtn6, false);
}

TMaeIB_IN_SaeGum_Form::~TMaeIB_IN_SaeGum_Form() { delete ui; }

// Item 1 is stored as Receipt and 2 as Neither; everything else, including no selection (-1),
// counts as Claim.
void TMaeIB_IN_SaeGum_Form::RzBitBtn4Click() {
    try {
        const int item = ui->RzRadioGroup1->itemIndex();
        const QString claim = item == 1   ? ClaimMark::Receipt
                              : item == 2 ? ClaimMark::Neither
                                          : ClaimMark::Claim;
        if (!flagPurchaseInvoice(*DM1->pFIBDatabase1, slipKey_,
                                 electronic_ ? PurchaseInvoiceMode::Electronic
                                             : PurchaseInvoiceMode::Paper,
                                 claim)) {
            slipGone();
            return;
        }
        ui::showMessage(QStringLiteral("[ 저장완료 ] 본 내용을 세금계산서관리에 저장완료 했습니다..."),
                        QStringLiteral("자료저장완료"));
        accept();
    } catch (const std::exception& e) {
        ui::showError(e, ui::Icon::Error);
    }
}

void TMaeIB_IN_SaeGum_Form::RzBitBtn6Click() { reject(); }

// Plain F12 closes without saving. Other keys go on to QDialog, which keeps Escape working.
void TMaeIB_IN_SaeGum_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && !(event->modifiers() & (Qt::ShiftModifier |
                                                               Qt::ControlModifier |
                                                               Qt::AltModifier))) {
        RzBitBtn6Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- the VAT adjustment ---------------------------------------------------------------

TPan_VAT::TPan_VAT(QWidget* parent, const QVariantMap& args) : QDialog(parent), ui(new Ui::Pan_VAT) {
    ui->setupUi(this);
    setObjectName(QStringLiteral("TPan_VAT"));
    slipKey_ = args.value(newslip::kArgSlipKey).toInt();
    const double preset = args.value(newslip::kArgVatAdjustment).toDouble();
    QLocale c = QLocale::c();
    QString shown = c.toString(preset, 'f', 2);
    // Cuts the zeros after the point and then the point: "1250.50" becomes "1250.5", "1200.00"
    // becomes "1200". The test for a point ends the loop there, so the zeros of 1200 itself stay.
    while (shown.contains(QLatin1Char('.')) && (shown.endsWith(QLatin1Char('0')) || shown.endsWith(QLatin1Char('.'))))
        shown.chop(1);
    ui->RzNumericEdit1->setText(shown);
    ui::takeFiguresOnly({ui->RzNumericEdit1});
    connect(ui->bt_Excel, &QPushButton::clicked, this, &TPan_VAT::bt_ExcelClick);
}

TPan_VAT::~TPan_VAT() { delete ui; }

// Commas are dropped before parsing, so "1,250.5" is read as 1250.5, and an empty field is written
// as 0. The value is rounded to two decimals before the write: 12.346 is stored as 12.35.
void TPan_VAT::bt_ExcelClick() {
    try {
        QString typed = ui->RzNumericEdit1->text().trimmed();
        typed.remove(QLatin1Char(','));
        bool ok = true;
        const double value = typed.isEmpty() ? 0 : typed.toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            ui::showMessage(QStringLiteral("부가세 조정금액은 숫자로 입력하세요."),
                            QStringLiteral("입력확인"));
            ui->RzNumericEdit1->setFocus();
            return;
        }
        // Two decimals, as the amount shows them.
        const double amount = std::round(value * 100) / 100;
        if (!adjustPurchaseVat(*DM1->pFIBDatabase1, slipKey_, amount)) {
            slipGone();
            return;
        }
        accept();
    } catch (const std::exception& e) {
        ui::showError(e, ui::Icon::Error);
    }
}

}  // namespace vimbo::taxinvoice
