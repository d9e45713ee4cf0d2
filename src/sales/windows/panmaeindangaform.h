#pragma once
// TPanMae_IN_DanGa_Form: the unit-price dialog of the sales editor. It shows
// a price grade of the product current in Jae_Q1, takes a rate in percent
// and gives the rounded result; the opener writes it into its input row on
// OK. Created, shown modally and freed by the opener.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vimbo::ui {
class DropDownComboBox;
}  // namespace vimbo::ui

namespace vimbo::sales {

class TPanMae_IN_DanGa_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TPanMae_IN_DanGa_Form(QWidget* parent = nullptr);
    ~TPanMae_IN_DanGa_Form() override;

    static const QString kCaption;  // "수동단가 적용"

    void FormActivate();         // rate 100, recomputed
    void RzComboBox2DropDown();  // grade names from GO_DANGA
    void RzComboBox2Change();    // the grade's price
    void recompute();
    void RzBitBtn1Click();  // "확인[F9]"
    void RzBitBtn2Click();  // "취소[F12]"
    double price() const;  // what OK hands to the editor

    ui::DropDownComboBox* RzComboBox2;
    QLineEdit* Jae_RzNumericEdit1;  // grade price
    QLineEdit* CurrencyEdit3;       // rate
    QLineEdit* RzNumericEdit1;      // result
    QPushButton* RzBitBtn1;
    QPushButton* RzBitBtn2;
    QPushButton* RzBitBtn3;  // "닫기[F12]" on the title strip
    QList<QLabel*> labels;   // the four field labels

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    double gradePrice_ = 0;
    double result_ = 0;
    bool quiet_ = false;
};

}  // namespace vimbo::sales
