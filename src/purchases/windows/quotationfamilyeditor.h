#pragma once
// What the quotation editor (TGeun_IN_Form) and the interior quotation
// editor (TGeun_IN_Form_2) do alike: the quotation totals, the close that
// totals or deletes the slip and relocates it in the customer window, the
// Excel export, the print tables and preview, and the window keys.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "core/ui/formkit.h"
#include "core/ui/kccxgrid.h"
#include "purchases/quotationprice.h"
#include "sales/slipprint.h"
#include "sales/windows/slipeditorbase.h"

namespace vimbo::purchases {

// The quotation-family forms' controls; the editor then sets its own (the
// copy opener, JR_ne, header fields).
template <class Form>
sales::SlipEditorWidgets quotationEditorWidgets(Form* ui) {
    sales::SlipEditorWidgets w;
    sales::setSharedEditorWidgets(w, ui);
    w.RzDBEdit3 = ui->RzDBEdit4;  // the slip memo
    w.customerLabels = {{ui->Go_GOGAEKNAME, QStringLiteral("GOGAEKNAME")},
                        {ui->Go_SAUP_GOGAEKNAME, QStringLiteral("SAUP_GOGAEKNAME")},
                        {ui->Go_Tel1, QStringLiteral("TEL1")},
                        {ui->Go_Gita1, QStringLiteral("GITA1")},
                        {ui->Go_GOGUBUN_S, QStringLiteral("GOGUBUN_S")},
                        {ui->Go_DAMDANGNAME_S, QStringLiteral("DAMDANGNAME_S")},
                        {ui->Go_TEL2_NO, QStringLiteral("TEL2_NO")},
                        {ui->Go_HandPhon, QStringLiteral("HANDPHON")},
                        {ui->Go_FAX, QStringLiteral("FAX")},
                        {ui->Go_GOGAEKDATE, QStringLiteral("GOGAEKDATE")},
                        {ui->Go_GO_JIYEG_S, QStringLiteral("GO_JIYEG_S")}};
    w.newSlipButton = ui->RzBitBtn10;
    w.closeButton = ui->RzBitBtn4;
    return w;
}

class QuotationFamilyEditor : public sales::SlipEditorBase {
    Q_OBJECT
  public:
    // F12 closes, F9 prints, F6 asks for the next slip while its button shows.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    void bt_ExcelClick();

    void SB_dbgdDblClick() override;  // the current line into the row
    void RzBitBtn4Click();            // 닫기[F12]
    void RzBitBtn10Click();           // 새전표[F6]

  protected:
    QuotationFamilyEditor(QWidget* parent, sales::SlipEditorTraits traits);

    // After the form's setupUi: the editor wired, then what both forms bind
    // and connect alike (header figures, print choice, grid formats, the
    // print, Excel and line buttons).
    template <class Form>
    void initFamily(Form* ui, const sales::SlipEditorWidgets& w);

    void mainFormTotals() override;

    // The print of F9 and its button.
    virtual void printSlip() = 0;
    QPushButton* printButton_ = nullptr;

    // After a line came into the row: its product's stock and price shown
    // (settingRow_ still holds; the form ends it).
    virtual void showLineProduct() = 0;
    // The line's amount shown without decimals when it comes into the row.
    bool wholeLineAmount_ = false;
    bool wholeAmountShown() const override { return wholeLineAmount_; }

    // The customer's part of the price lookup.
    QuotationPriceContext customerPriceContext() const;
    // A looked-up price and its captions in the row.
    void showPrice(const QuotationPrice& p);
    // The size caption took another text (a price's origin, or its own back).
    virtual void sizeCaptionChanged() {}

    // The close: header columns of this form posted with it, the slip totalled
    // (or deleted without lines) and made current in the customer window.
    void closeSlip(const QStringList& headerColumns);
    // Before a print: the header posted; false (with the message) without lines.
    bool readyToPrint();
    // The print tables emptied and the slip read; nothing (with the message)
    // when another PC deleted it.
    std::optional<sales::SlipPrintData> loadForPrint(sales::LineOrder order);
    void showPrint(const QString& templateName);
    // The customer's date choice for the print.
    bool printsDate() const { return datePrint_->isChecked(); }

    QLineEdit* stockEdit_ = nullptr;  // RzNumericEdit1
    QLineEdit* productPriceEdit_ = nullptr;  // RzNumericEdit2

  private:
    QCheckBox* datePrint_ = nullptr;
    QCheckBox* designPrint_ = nullptr;
};

template <class Form>
void QuotationFamilyEditor::initFamily(Form* ui, const sales::SlipEditorWidgets& w) {
    initEditor(w);
    printButton_ = ui->RzBitBtn9;
    stockEdit_ = ui->RzNumericEdit1;
    productPriceEdit_ = ui->RzNumericEdit2;
    datePrint_ = ui->RzDBCheckBox2;
    designPrint_ = ui->Print_RzCheckBox1;

    const QString money = QStringLiteral("#,##0");
    topBinder_->bindNumber(ui->RzDBLabel1, QStringLiteral("TOPGITAN2"), money);
    topBinder_->bindNumber(ui->RzDBLabel2, QStringLiteral("TOPGITAN1"), money);
    topBinder_->bindNumber(ui->RzDBLabel3, QStringLiteral("PANMAEPAY"), money);
    topBinder_->bindText(ui->RzDBLabel4, QStringLiteral("PANMAE_TOP_JUNPU_NAME"));
    goBinder_->bindCheck(ui->RzDBCheckBox2, QStringLiteral("DATE_PRINT"), QStringLiteral("True"),
                         QStringLiteral("False"));

    lines_->setDisplayFormat(QStringLiteral("DANGA"), QStringLiteral("#,##0.##"));
    lines_->setDisplayFormat(QStringLiteral("PANMAEPAY"), money);
    lines_->setDisplayFormat(QStringLiteral("DATA_EDIT_DATE"), QStringLiteral("yy-mm-dd hh:mm:ss"));

    connect(ui->RzBitBtn9, &QPushButton::clicked, this, [this] { printSlip(); });
    connect(ui->bt_Excel, &QPushButton::clicked, this, &QuotationFamilyEditor::bt_ExcelClick);
    connect(ui->SB_dbgd, &ui::TkccxGrid::doubleClicked, this,
            &QuotationFamilyEditor::SB_dbgdDblClick);
}

}  // namespace vimbo::purchases
