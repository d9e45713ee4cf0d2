#pragma once
// TPanMae_Del_Form "전표 기간 일괄삭제": deletes every slip of the customer
// current in Go_Query1 up to a day and leaves one carried-forward receivable
// slip in their place. Modal; the opener frees it.
#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vimbo::sales {

class TPanMae_Del_Form : public QDialog {
    Q_OBJECT
  public:
    // customerKey -1 takes the current row of Go_Query1.
    explicit TPanMae_Del_Form(QWidget* parent = nullptr, int customerKey = -1);

    QLabel* RzLabel1;  // heading
    QDateEdit* DateEdit1;
    QLineEdit* ePass;
    QPushButton* RzBitBtn1;  // 전표 일괄삭제 적용
    QPushButton* RzBitBtn5;  // 닫기[F12]

    int customerKey() const { return customerKey_; }

  public slots:
    void RzBitBtn1Click();
    void RzBitBtn5Click() { close(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int customerKey_ = -1;
};

}  // namespace vimbo::sales
