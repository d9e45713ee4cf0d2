#pragma once
// TPay_Search_Form "수입지출 다중조건 검색": fills the money book with the rows
// that meet several conditions at once.
#include <QDate>
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vimbo::ui {
class ListCombo;
}

namespace vimbo::ledgers {

class TMain_Pay_Form;

class TPay_Search_Form : public QDialog {
    Q_OBJECT
  public:
    TPay_Search_Form(TMain_Pay_Form* book, const QDate& workingDate);

  public slots:
    void RzBitBtn1Click();  // 조건검색
    void RzBitBtn2Click();  // 조건지움

  public:
    QLineEdit *RzDateTimeEdit1, *RzDateTimeEdit2;
    ui::ListCombo *RzComboBox2, *RzComboBox3, *RzComboBox1_Name, *RzComboBox1, *RzComboBox44;
    QCheckBox* Pay_RzCheckBox1;
    QPushButton *RzBitBtn1, *RzBitBtn2, *RzBitBtn6;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void fillLists();
    QStringList subjects() const;
    QStringList memos() const;

    TMain_Pay_Form* book_;
    QDate workingDate_;
};

}  // namespace vimbo::ledgers
