#pragma once
// The bulk stock windows behind the product window's "제품재정리":
//   TJaePum_JaeGo_JungLi_Form "제품/상품 현재고 재정리" (the recompute);
//   TJaePum_JungLi_Form "제품(상품) 현재고 재정리 부분" (the bulk match, where
//   the installation's INSTALL_BULK_MATCH is "1").
#include <QDialog>

class QDateEdit;
class QPushButton;

namespace vimbo::products {

class TJaePum_JaeGo_JungLi_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TJaePum_JaeGo_JungLi_Form(QWidget* parent = nullptr);
    void RzBitBtn1Click();  // 현재고 일괄처리
    QPushButton *RzBitBtn1, *RzBitBtn2;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TJaePum_JungLi_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TJaePum_JungLi_Form(QWidget* parent = nullptr);
    void RzBitBtn1Click();  // 일괄 재고관리 처리
    QDateEdit* Date_Edit;   // 처리 기준 일자
    QPushButton *RzBitBtn1, *RzBitBtn2;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The window the button opens on this installation.
QDialog* createStockTidyWindow(QWidget* parent);

}  // namespace vimbo::products
