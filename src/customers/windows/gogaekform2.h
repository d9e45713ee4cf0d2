#pragma once
// TGoGaek_Form_2: the edit window of one customer over the shared dataset
// Go_Query1, which the caller has put into insert or edit state.
#include <QDialog>

namespace Ui {
class GoGaek_Form_2;
}

namespace vimbo::db {
class Dataset;
}

namespace vimbo::ui {
class FieldBinder;
}

namespace vimbo::customers {

class TGoGaek_Form_2 : public QDialog {
    Q_OBJECT
  public:
    explicit TGoGaek_Form_2(QWidget* parent = nullptr);
    ~TGoGaek_Form_2() override;

    // Handlers by their given names.
    void Save_Append_RzBitBtn1Click();
    void Save_Close_RzBitBtn1Click();
    void Cancel_RzBitBtn1Click();
    void RzBitBtn5Click();
    bool Close_PostClick();
    void RzEdit1ButtonClick();
    void RzEdit2ButtonClick();
    void RzBitBtn1Click();
    void RzBitBtn8Click();   // Enter in the name
    void RzBitBtn10Click();  // Enter in the code
    void RzBitBtn11Click();  // Enter in the main telephone
    void RzBitBtn12Click();  // Enter in the business number
    void RzDBComboBox1DropDown();
    void RzDBComboBox3DropDown();
    void RzDBComboBox5DropDown();
    void RzColorEdit1Change();
    void RzBitBtn2Click();
    void bt_ADDClick();
    void bt_DelClick();

    // Loads the three colour pickers and field colours from the current row
    // (the caller does this before showing a change).
    void loadColours();
    // Set by "저장후 판매전표 작성하기": the caller starts a sale slip after the window.
    bool saleRequested() const { return saleRequested_; }
    bool linkChanged() const { return linkChanged_; }

    Ui::GoGaek_Form_2* ui;

  protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    bool closeQuery();
    void duplicateCheck(int which);
    void addressLookup(bool mailing);
    void openCodeWindow(const char* formName, const char* listName);
    void fillList(const char* comboName, int table);
    void applyFieldColours();
    void reopenBranches();
    void setUpBranchGroup();

    db::Dataset* go_;
    db::Dataset* subGo_;
    ui::FieldBinder* binder_;
    bool linkChanged_ = false;
    bool saleRequested_ = false;
    bool loadingColours_ = false;
    bool shownOnce_ = false;
    // A save of this form was refused: Esc asks before it saves a new row again.
    bool refused_ = false;
    // Another PC deleted the row: told, the edit dropped, and the form goes.
    bool rowGone_ = false;
};

}  // namespace vimbo::customers
