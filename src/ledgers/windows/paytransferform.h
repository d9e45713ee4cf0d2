#pragma once
// TMain_Pay_Bank_Form "통장이체 관련": moves an amount from one account to
// another as an expense and an income row written together.
#include <QDate>
#include <QDialog>
#include <utility>
#include <vector>

class QDateEdit;
class QLabel;
class QPushButton;

namespace vimbo::ui {
class ListCombo;
}

namespace vimbo::ledgers {

class CurrencyEdit;

class TMain_Pay_Bank_Form : public QDialog {
    Q_OBJECT
  public:
    TMain_Pay_Bank_Form(const QDate& workingDate, QWidget* parent = nullptr);

  public slots:
    void RzBitBtn1Click();  // 이체하기

  public:
    QDateEdit* DateEdit1;
    CurrencyEdit* NuEdit;
    ui::ListCombo *RzComboBox1, *RzComboBox2;
    QLabel *RzLabel3, *RzLabel5;
    QPushButton *RzBitBtn1, *RzBitBtn7;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString numberOf(const QString& name) const;
    std::vector<std::pair<QString, QString>> accounts_;  // Temp_Query1: name, number
};

}  // namespace vimbo::ledgers
