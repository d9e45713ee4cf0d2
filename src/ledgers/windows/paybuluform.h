#pragma once
// TPay_BuLu_Form "수입지출 분류부분": the money book's classification tree in
// four grids over the shared datasets, with TPay_BuLu_IN_Form for adding and
// changing one entry. Also a picker: a double-click leaves the caption
// kPicked and the four datasets on the chosen rows.
#include <QDialog>
#include <functional>
#include <vector>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class TkccxGrid;
}

namespace vimbo::ledgers {

class CurrencyEdit;

class TPay_BuLu_IN_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TPay_BuLu_IN_Form(QWidget* parent = nullptr);

    // Shows one page and the current rows' values.
    void showPage(int page);
    // "연속입력" of each page runs this with the page.
    std::function<void(int page)> onContinue;

    QTabWidget* RzPageControl1;
    QLineEdit *RzDBEdit4, *RzDBEdit1, *RzDBEdit5, *RzDBEdit2;
    CurrencyEdit* RzDBEdit3;
    QPushButton *RzBitBtn10, *RzBitBtn1, *RzBitBtn2, *RzBitBtn6;

    void loadFields();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool loading_ = false;
};

class TPay_BuLu_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TPay_BuLu_Form(QWidget* parent = nullptr);
    ~TPay_BuLu_Form() override;

    static const QString kPicked;  // "수입지출 분류부분-선택"

  public slots:
    void RzBitBtn10Click();  // category: add, change, delete
    void RzBitBtn11Click();
    void RzBitBtn12Click();
    void RzBitBtn1Click();  // subject
    void RzBitBtn2Click();
    void RzBitBtn3Click();
    void RzBitBtn5Click();  // memo
    void RzBitBtn7Click();
    void RzBitBtn8Click();
    void Button1Click();  // add a category row
    void Button2Click();  // add a subject row
    void Button3Click();  // add a memo row
    void Tab_Button1Click();
    void DBGridEh1DblClick();

  public:
    ui::TkccxGrid *DBGridEh1, *DBGridEh2, *DBGridEh3, *DBGridEh4;
    QPushButton *RzBitBtn10, *RzBitBtn11, *RzBitBtn12, *RzBitBtn1, *RzBitBtn2, *RzBitBtn3,
        *RzBitBtn5, *RzBitBtn7, *RzBitBtn8, *RzBitBtn6, *Button1, *Button2, *Button3,
        *Tab_Button1;
    // The dialog while it is shown.
    TPay_BuLu_IN_Form* IN_Form = nullptr;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void FormCreate();
    void addRow(int level);  // 2, 3, 4
    void runDialog(int page, bool adding);
    void closeDialogRows();
    bool refuseChange(int level, bool deleting);
    db::Dataset* level(int n) const;

    std::vector<std::pair<int, int>> added_;  // (level, key) stored by "추가"
};

}  // namespace vimbo::ledgers
