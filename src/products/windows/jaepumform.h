#pragma once
// TJaePum_Form: registers a new product or changes one, on the current row
// of the shared product dataset Jae_Q1, which the opener has positioned or
// inserted. Modes: new, edit (title label "제품[상품]관리 자료수정", the old
// name, size and category in l_PM, l_GG, l_BL) and slip registration
// (caption "제품관리 - 자료부분 전표").
#include <QDialog>
#include <functional>

namespace Ui {
class JaePum_Form;
}

namespace vimbo::db {
class Dataset;
}

namespace vimbo::ui {
class FieldBinder;
}  // namespace vimbo::ui

namespace vimbo::products {

class TJaePum_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TJaePum_Form(QWidget* parent = nullptr);
    ~TJaePum_Form() override;

    static const QString kEditTitle;  // "제품[상품]관리 자료수정"
    static const QString kSlipCaption;  // "제품관리 - 자료부분 전표"

    // Handlers by their given names.
    void RzBitBtn1Click();  // "저장후 추가" (F6)
    void RzBitBtn2Click();  // "저장후 닫기" (F5)
    void RzBitBtn3Click();  // "닫기[F12]"
    void RzBitBtn4Click();  // "적용"
    void RzBitBtn5Click();  // "재고 매입매출 경로"
    void nameEnter();
    void sizeEnter();
    void codeEnter();
    void RzDBComboBox1DropDown();
    void RzDBComboBox2DropDown();

    Ui::JaePum_Form* ui;

  protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    bool saveRow();
    bool closeQuery();
    bool identityEmpty() const;
    void recompute(const QString& field);
    void fillList(int which);
    void labelDoubleClicked(QWidget* label);

    db::Dataset* jae_;
    ui::FieldBinder* binder_;
    bool closing_ = false;
    // Another PC deleted the product: told, the edit dropped, and the form goes.
    bool rowGone_ = false;
    bool recomputing_ = false;
};

// The openers' contracts. Each shows the form modally and frees it; Jae_Q1
// stays on the last saved or inserted row.
void registerNewProduct(QWidget* parent);
void changeCurrentProduct(QWidget* parent);
// A product typed on a slip line: Jae_Q1 reopened empty, a row with the name.
void registerProductFromSlip(QWidget* parent, const QString& typedName);

}  // namespace vimbo::products
