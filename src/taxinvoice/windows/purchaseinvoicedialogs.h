#pragma once
// The purchase editor's invoice dialogs: TMaeIB_IN_SaeGum_Form flags the
// supplier's invoice on the purchase slip, TPan_VAT adjusts the slip's VAT.
// Both are opened by name with their presets (customers/hub/newslipcontract.h),
// write the header by key and accept only when they wrote it.
#include <QDialog>
#include <QVariantMap>

namespace Ui {
class MaeIB_IN_SaeGum_Form;
class Pan_VAT;
}  // namespace Ui

namespace vimbo::taxinvoice {

class TMaeIB_IN_SaeGum_Form : public QDialog {
    Q_OBJECT
  public:
    TMaeIB_IN_SaeGum_Form(QWidget* parent, const QVariantMap& args);
    ~TMaeIB_IN_SaeGum_Form() override;

    static const QString kPaperCaption;       // "매입세금계산 부분"
    static const QString kElectronicCaption;  // "전자 매입세금계산 부분"

    void RzBitBtn4Click();  // 저장 하기
    void RzBitBtn6Click();  // 닫기[F12]
    bool electronic() const { return electronic_; }

    Ui::MaeIB_IN_SaeGum_Form* ui;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int slipKey_ = 0;
    bool electronic_ = false;
};

class TPan_VAT : public QDialog {
    Q_OBJECT
  public:
    TPan_VAT(QWidget* parent, const QVariantMap& args);
    ~TPan_VAT() override;

    void bt_ExcelClick();  // 적용

    Ui::Pan_VAT* ui;

  private:
    int slipKey_ = 0;
};

}  // namespace vimbo::taxinvoice
