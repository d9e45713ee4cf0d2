#pragma once
// TPanMae_Out_SaeGum_Form "출력부분": the sale slip open in the sales editor
// ({slipKey}) issued as its own paper tax invoice: marked ("저장만함"),
// printed ("인쇄만함") or both ("인쇄 저장").
#include <QDialog>
#include <QVariantMap>

#include "core/ui/windowregistry.h"
#include "sales/invoicepreset.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace vimbo::ui {
class RadioGroup;
}  // namespace vimbo::ui
namespace vimbo::ui {
class FieldBinder;
}  // namespace vimbo::ui

namespace vimbo::taxinvoice {

class TPanMae_Out_SaeGum_Form : public QDialog, public PresetTarget<sales::InvoicePreset> {
    Q_OBJECT
  public:
    TPanMae_Out_SaeGum_Form(QWidget* parent, const QVariantMap& args);

    // The sales editor's preset of its slip.
    void takePreset(const sales::InvoicePreset& preset) override;

    QLabel* lb_Banner;
    QFrame* RzPanel4;
    ui::RadioGroup* RzRadioGroup1;  // [출력구분] 청구 / 영수 / ****
    ui::RadioGroup* RadioGroup1_7;  // [양식선택]
    QCheckBox* Print_RzCheckBox1;       // 출력물편집
    QCheckBox* RzDBCheckBox2;           // 날짜인쇄함 (the customer's DATE_PRINT)
    QPushButton* RzBitBtn1;             // 인쇄 저장
    QPushButton* RzBitBtn2;             // 인쇄만함
    QPushButton* RzBitBtn4;             // 저장만함
    QPushButton* RzBitBtn6;             // 닫기[F12]

  public slots:
    void RzBitBtn1Click();
    void RzBitBtn2Click();
    void RzBitBtn4Click();
    void FormCloseQuery();

  public:
    void done(int result) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // False when the slip is gone (the message shown).
    bool mark();
    void print();

    int slipKey_ = 0;
    bool closing_ = false;
    ui::FieldBinder* goBinder_ = nullptr;
};

}  // namespace vimbo::taxinvoice
