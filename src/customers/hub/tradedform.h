#pragma once
// The trade-condition search: narrows the customer window's list to the
// customers that traded in a period, optionally of one customer category.
#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;

namespace vimbo::customers {

class TGo_GR_SH_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TGo_GR_SH_Form(QWidget* parent = nullptr);

    void RzBitBtn4Click();  // 당월: this month up to the working date
    void RzBitBtn3Click();  // 전월: the month before
    void Go_GuBun_RzComboBox1DropDown();
    // The search; true when the customer list was replaced (the window closes).
    bool RzBitBtn1Click();

    QDateEdit *DateEdit3, *DateEdit4;
    QComboBox* Go_GuBun_RzComboBox1;
    QPushButton *RzBitBtn1, *RzBitBtn6;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vimbo::customers
