#pragma once
// TSaeGumMiFormA "세금 계산서": a paper sales tax invoice filled in like the
// official form and saved as a kind-16 row. Opened new by the customer
// window ("수동매출계산발행") and the print preview ("매출세금발행"), on an
// existing kind-16 row by the customer window's dispatcher ({slipKey}); the
// consolidation fills it for a period and leaves the slips it covers in
// DM1's Temp_Query2.
//
// The caption of RzBitBtn1 is the mode: exactly "인쇄 저장" a new invoice,
// anything else ("수정 저장") the opened one.
#include <QDialog>
#include <QVariantMap>

#include "customers/hub/newslipcontract.h"
#include "taxinvoice/invoiceamounts.h"
#include "taxinvoice/papersalesinvoice.h"
#include "taxinvoice/windows/consolidationtarget.h"

namespace Ui {
class TSaeGumMiFormA;
}

namespace vimbo::ui {
class FieldBinder;
}  // namespace vimbo::ui

namespace vimbo::taxinvoice {

class AmountBoxes;

class TSaeGumMiFormA : public QDialog,
                       public ConsolidationTarget,
                       public PresetTarget<customers::newslip::InvoiceWindowPreset> {
    Q_OBJECT
  public:
    // The customer window's preset of a stored or a new hand-filled invoice.
    void takePreset(const customers::newslip::InvoiceWindowPreset& preset) override;
    // args: object names of its fields with their values (text, date or
    // number), "slipKey" for an opened invoice and "fromPreview".
    explicit TSaeGumMiFormA(QWidget* parent = nullptr, const QVariantMap& args = {});
    ~TSaeGumMiFormA() override;

    Ui::TSaeGumMiFormA* ui;

    InvoiceTitle title() const;

  public slots:
    void Button1Click();      // 공급자표시: the blank count and the digit cells
    void RzBitBtn8Click();    // 계산서 전환
    void RzBitBtn9Click();    // 세금계산서 전환
    void RzBitBtn4_4Click();  // 전표인쇄체크: marks Temp_Query2's slips for the current invoice
    void RzBitBtn4Click();    // 저장만함
    void RzBitBtn3Click();    // 인쇄만함
    void RzBitBtn1Click();    // 인쇄 저장
    void RzBitBtn5Click();    // 일괄집계: the consolidation dialog
    void cbChange(int index);  // the user chose a title
    void FormCloseQuery();

  public:
    void done(int result) override;

    // What the consolidation writes.
    bool electronicTarget() const override { return false; }
    bool exemptTitleShown() const override { return exemptLike(title()); }
    bool consolidateButtonShown() const override;
    void setItemAndSpec(const QString& item, const QString& spec) override;
    void setQuantityAndPrice(double quantity, double unitPrice) override;
    void setInvoiceAmounts(double supply, double vat, double total) override;
    void enableBoxes() override;
    void exemptTitle() override { RzBitBtn8Click(); }
    void taxTitle() override { RzBitBtn9Click(); }
    void drawCells() override { Button1Click(); }
    void showConsolidationPanel(bool shown, const QDate& from, const QDate& to) override;
    void setInvoiceDate(const QDate& date) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    PaperSalesInvoice filled() const;
    // False when nothing was saved (a refusal, an error, a deleted invoice).
    bool save();
    void print();

    int slipKey_ = 0;
    bool activated_ = false;
    bool closing_ = false;
    ui::FieldBinder* goBinder_ = nullptr;
    AmountBoxes* amounts_ = nullptr;
};

}  // namespace vimbo::taxinvoice
