#pragma once
// TPay_IN_Form "금전관리- 입력,수정 관련": one income or expense row of the cash
// book, the current row of Pay_Query1 that the caller put into insert or edit
// state.
#include <QDate>
#include <QDialog>
#include <memory>

#include "core/db/dataset.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vimbo::ui {
class DateBox;
class ListCombo;
}

namespace vimbo::ledgers {

class CurrencyEdit;

class TPay_IN_Form : public QDialog {
    Q_OBJECT
  public:
    TPay_IN_Form(db::Dataset* pay, const QDate& workingDate, QWidget* parent = nullptr);

    // Shows the row's values; the caller runs it after inserting or editing.
    void loadRow();

  signals:
    // A save met another PC's change of the row or found it deleted: the
    // book reads its list again, so that its counts and totals are the stored ones.
    void storedElsewhere();

  public slots:
    bool Save_Button1Click();  // the store every save path runs
    void RzBitBtn7Click();     // 저장후 닫기 (F5)
    void RzBitBtn2Click();     // 저장후 추가 (F6)
    void RzBitBtn1Click();     // the classification tree as a picker
    void RzBitBtn4Click();     // the account window
    void RzComboBox1Enter();   // code search
    void directionChanged();

  public:
    ui::DateBox *RzDBDateTimeEdit1, *RzDBDateTimeEdit2;
    ui::ListCombo *RzComboBox1, *RzDBComboBox2, *RzDBComboBox3, *RzDBComboBox4,
        *RzDBComboBox1, *RzDBComboBox6;
    QLineEdit* RzDBEdit1;
    CurrencyEdit *RzDBEdit4, *RzDBEdit5;
    QLabel* RzDBLabel2;
    QCheckBox* ck_Copy;
    QPushButton *RzBitBtn1, *RzBitBtn4, *RzBitBtn2, *RzBitBtn7, *RzBitBtn3, *Save_Button1;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

  private:
    void buildUi();
    void put(const char* field, const QVariant& value);
    void enableAmount();
    void applyPreset(const QString& memo);
    void fillAccounts();
    bool amountsEmpty() const;
    // False when the entry must stay open with what was typed.
    bool FormCloseQuery();
    QHash<QString, QString> itemCaptions() const;

    db::Dataset* pay_;
    QDate workingDate_;
    bool loading_ = false;
    bool copying_ = false;  // both amounts are written: they must not clear each other
    // The items as this form captions them, for its refusals.
    std::unique_ptr<db::Dataset::Captions> captions_;
};

}  // namespace vimbo::ledgers
