#pragma once
// TPanMae_Out_SaeGum_JJ_Form "전자세금계산서 매출": an electronic sales tax
// invoice filled like the paper form and issued through the e-tax-invoice
// agent. The caption is the mode: "전자세금계산서 매출." a standalone invoice
// (a new kind-18 row), any other caption the sale slip it was opened on
// ({slipKey}); a shown batch panel a consolidated invoice. Opened by the
// customer window ("수동매출계산발행", an existing kind-18 row), the sales
// editor ("세금 계산 인쇄") and the print preview ("매출세금발행", {fromPreview}).
#include <QVariantMap>

#include "core/ui/windowregistry.h"
#include "platform/agentthread.h"
#include "sales/invoicepreset.h"
#include "taxinvoice/electronicinvoice.h"
#include "taxinvoice/windows/salesinvoiceform.h"

namespace Ui {
class TPanMae_Out_SaeGum_JJ_Form;
}

namespace vimbo::taxinvoice {

class TPanMae_Out_SaeGum_JJ_Form : public SalesInvoiceForm,
                                   public PresetTarget<sales::InvoicePreset> {
    Q_OBJECT
  public:
    using SalesInvoiceForm::takePreset;
    explicit TPanMae_Out_SaeGum_JJ_Form(QWidget* parent = nullptr, const QVariantMap& args = {});
    ~TPanMae_Out_SaeGum_JJ_Form() override;

    // The sales editor's preset of its slip.
    void takePreset(const sales::InvoicePreset& preset) override;

    Ui::TPanMae_Out_SaeGum_JJ_Form* ui;
    static const QString kStandaloneCaption;  // "전자세금계산서 매출."

  public slots:
    void Button1Click() override;
    void RzBitBtn8Click() override;
    void RzBitBtn9Click() override;
    void CurrencyEdit1Change();
    void RxCalcEdit1Change();
    void RzBitBtn10Click();   // 전자계산발행
    void RzBitBtn11Click();   // e메일 재발송
    void RzBitBtn15Click();   // 자동업데이트1
    void btSaveClick();       // 수동저장
    void RzBitBtn4Click();    // 인쇄만함
    void RzBitBtn5Click();    // 일괄집계
    void RzBitBtn4_4Click();  // 전표인쇄체크
    void bt_PanClick();       // locks the sales editor
    void RzBitBtn1Click();    // Web매출조회
    void RzBitBtn6Click();    // Web전송조회

  public:
    bool electronicTarget() const override { return true; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    bool standalone() const;
    ElectronicInvoice filled();
    // The slip-bound invoice's slip: the opener's key, else the list's current row.
    int slipKey() const;
    bool agentInstalled();
    // Refused: the message and, for the account's own data, the administrator window.
    bool checksPass(const ElectronicInvoice& in, const Account& account, bool form);
    void openWebPage(const QString& page);
    // The wait window over this form while the agent works on its own thread.
    platform::AgentWaiter agentWait();
    // The agent's own update within the deadline; a failure is said, not fatal.
    // False when the agent did not answer: its one message is shown (whenDown
    // added to it), the press ends.
    bool selfUpdate(QDeadlineTimer deadline, const QString& whenDown = {});
    // The manual save; false when nothing was saved.
    bool manualSave();
    void afterRecord(int key);
    QString buyerNumber() const;

    int slipKey_ = 0;
    // The slip as the sales editor's preset filled the form.
    std::optional<SlipIdentity> slipIdentity_;
    bool activated_ = false;
    bool ranBatch_ = false;
};

}  // namespace vimbo::taxinvoice
