#pragma once
// TJaePum_Move_Form "제품[상품]관리 - 창고이동 처리": collects products and
// quantities in the memory list Move_MT and moves them from one warehouse to
// another as two slips of the stock-keeping customer.
#include <QDialog>
#include <QLineEdit>

class QComboBox;
class QDateEdit;
class QPushButton;

namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class TkccxGrid;
}

namespace vimbo::products {

// A quantity field: the bare number while focused (empty for 0, all text
// selected), ",0.##;-,0.##" otherwise.
class QuantityEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit QuantityEdit(QWidget* parent = nullptr);
    double value() const;
    void setValue(double v);

  protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

  private:
    void show(bool focused);
    double value_ = 0;
};

class TJaePum_Move_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TJaePum_Move_Form(QWidget* parent = nullptr);
    ~TJaePum_Move_Form() override;

    void SearchClick();       // the name field's search
    void RzBitBtn1Click();    // 추가저장
    void RzBitBtn2Click();    // 수정저장
    void RzBitBtn3Click();    // 항목삭제
    void RzBitBtn4Click();    // 초기화 (hidden)
    void RzBitBtn5Click();    // 재고이동 처리
    void GridDblClick();

    db::Dataset* Move_MT() const { return mt_; }
    QLineEdit *JaePum_Edit, *GuGaek_Edit, *DanWi_Edit;
    QuantityEdit* SuRang_Edit;
    QPushButton *Search_Button, *RzBitBtn1, *RzBitBtn2, *RzBitBtn3, *RzBitBtn4, *RzBitBtn5,
        *RzBitBtn6;
    QDateEdit* JunPu_Date;
    QComboBox *ChangGo_Out, *ChangGo_In;
    ui::TkccxGrid* Move_Grid;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool checkRow();  // steps 1 to 4 of add and change
    void clearInput();
    void renumber();
    db::Dataset* mt_;
};

}  // namespace vimbo::products
