#pragma once
// "제품[상품] 다중조건 검색": the conditions of the product totals window's
// second run (a category, a range of product codes, a range of customers and
// the period). Confirming runs the window with them; the dialog closes when
// the run found rows and stays open with a message when it did not.
#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vimbo::ui {
class ListCombo;
}

namespace vimbo::reports {

class TMain_JibGae_JaePum_New_Form;
struct ProductConditions;

class TMain_JibGae_JaePum_Search_Form : public QDialog {
    Q_OBJECT
  public:
    // Takes the window's period; the kind list shows only from its detail tab.
    explicit TMain_JibGae_JaePum_Search_Form(TMain_JibGae_JaePum_New_Form* window);

    ProductConditions conditions() const;

    QDateEdit *PanMae_DateEdit1, *PanMae_DateEdit2;
    QPushButton *RzBitBtn95, *RzBitBtn96, *RzBitBtn1, *RzBitBtn2, *RzBitBtn6;
    QPushButton *CodeButton1, *CodeButton2;
    ui::ListCombo *JaePum_GuBun_RzComboBox1, *List_RzComboBox3;
    QLineEdit *JaePum_Code_Name_RzEdit1, *JaePum_Code_Name_RzEdit2, *RzEdit1, *RzEdit2;

  public slots:
    void RzBitBtn1Click();  // confirm
    void RzBitBtn2Click();  // "조건지움"
    void RzBitBtn95Click();
    void RzBitBtn96Click();
    void codeLookup(QLineEdit* field);
    void customerLookup(QLineEdit* field);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QDate workingDate() const;
    TMain_JibGae_JaePum_New_Form* window_;
};

}  // namespace vimbo::reports
