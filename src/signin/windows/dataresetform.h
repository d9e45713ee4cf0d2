#pragma once
// The data reset dialog "자료 초기화 - 주의! 원하시는 작업만 하세요.": the
// item, the cut-off date, the carried receivables, the password; the opener
// frees it.
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace vimbo::ui {
class RadioGroup;
}

namespace vimbo::signin {

class TData_Cho_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TData_Cho_Form(QWidget* parent = nullptr, const QString& workingDate = QString());

    ui::RadioGroup* RzRadioGroup1;
    QDateEdit* RzDateTimeEdit1;
    QCheckBox* RzCheckBox1;
    QLineEdit* RzEdit1;
    QPushButton* RzBitBtn1;
    QPushButton* RzBitBtn5;

  public slots:
    void FormCreate(const QString& workingDate);
    void RzBitBtn1Click();
    void RzBitBtn5Click() { close(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

void registerDataResetWindow();

}  // namespace vimbo::signin
