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
#include <QVariantMap>

#include "taxinvoice/papersalesinvoice.h"
#include "taxinvoice/windows/salesinvoiceform.h"

namespace Ui {
class TSaeGumMiFormA;
}

namespace vimbo::ui {
class FieldBinder;
}  // namespace vimbo::ui

namespace vimbo::taxinvoice {

class TSaeGumMiFormA : public SalesInvoiceForm {
    Q_OBJECT
  public:
    // args: object names of its fields with their values (text, date or
    // number), "slipKey" for an opened invoice and "fromPreview".
    explicit TSaeGumMiFormA(QWidget* parent = nullptr, const QVariantMap& args = {});
    ~TSaeGumMiFormA() override;

    Ui::TSaeGumMiFormA* ui;

  public slots:
    void Button1Click() override;
    void RzBitBtn8Click() override;
    void RzBitBtn9Click() override;
    void RzBitBtn4_4Click();  // 전표인쇄체크: marks Temp_Query2's slips for the current invoice
    void RzBitBtn4Click();    // 저장만함
    void RzBitBtn3Click();    // 인쇄만함
    void RzBitBtn1Click();    // 인쇄 저장
    void RzBitBtn5Click();    // 일괄집계: the consolidation dialog
    void FormCloseQuery();

  public:
    void done(int result) override;

    bool electronicTarget() const override { return false; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    PaperSalesInvoice filled() const;
    // False when nothing was saved (a refusal, an error, a deleted invoice).
    bool save();
    void print();
    // Form paper without the print edit: straight to the printer.
    bool printsDirect() const;

    int slipKey_ = 0;
    bool activated_ = false;
    bool closing_ = false;
    ui::FieldBinder* goBinder_ = nullptr;
};

}  // namespace vimbo::taxinvoice
