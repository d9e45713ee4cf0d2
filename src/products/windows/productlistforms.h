#pragma once
// The product code-table windows: categories (TJaePum_BuLu_Form), second
// groupings (TJaePum_BuLu_2_Form) and main suppliers (TJaePum_GuIbChu_Form)
// on the customer code-table window, and the warehouse names
// (TJaePum_In_ChangGo_Form). All work on the data module's shared datasets.
#include <QDialog>

#include "customers/windows/codetableforms.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class FieldBinder;
}  // namespace vimbo::ui

namespace vimbo::products {

// An ordered list with add, change, delete, save and moves. Only F12 has a key.
class ProductListForm : public customers::OrderedCodeTableForm {
    Q_OBJECT
  public:
    ~ProductListForm() override;
    // "저장[F5]": a name is posted, an empty name removes the row (not row 1).
    void RzBitBtn4Click() override;

  protected:
    ProductListForm(const customers::CodeTable& list, const QString& formName,
                    const QString& caption, const QString& nameTitle, bool keepsGridLayout,
                    QWidget* parent);
    // Closing with a row in edit asks whether to save it; the window closes either way.
    void done(int result) override;
};

class TJaePum_BuLu_Form : public ProductListForm {
    Q_OBJECT
  public:
    explicit TJaePum_BuLu_Form(QWidget* parent = nullptr);
};

class TJaePum_BuLu_2_Form : public ProductListForm {
    Q_OBJECT
  public:
    explicit TJaePum_BuLu_2_Form(QWidget* parent = nullptr);
};

class TJaePum_GuIbChu_Form : public ProductListForm {
    Q_OBJECT
  public:
    explicit TJaePum_GuIbChu_Form(QWidget* parent = nullptr);
};

// The ten warehouses: names only. Closing saves without asking.
class TJaePum_In_ChangGo_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TJaePum_In_ChangGo_Form(QWidget* parent = nullptr);
    void RzBitBtn2Click();  // "수정[F3]"
    void RzBitBtn4Click();  // "저장[F5]"
    void RzBitBtn6Click();  // "닫기[F12]"

    db::Dataset* dataset() const { return ds_; }
    QTableView* grid;
    QLabel* RzDBText1;     // the current warehouse number
    QLineEdit* RzDBEdit1;  // its name
    QPushButton *RzBitBtn2, *RzBitBtn4, *RzBitBtn6;

  protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    db::Dataset* ds_;
    ui::FieldBinder* binder_;
};

// The main menu's openers: the list reopened on its select, then the window.
// The caller shows it modally and deletes it.
QDialog* createCategoryListWindow(QWidget* parent);   // TMain_Form.N56Click
QDialog* createSupplierListWindow(QWidget* parent);   // TMain_Form.N57Click
QDialog* createGroupingListWindow(QWidget* parent);   // TMain_Form.N72Click
QDialog* createWarehouseNameWindow(QWidget* parent);  // TMain_Form.RzBitBtn81Click

}  // namespace vimbo::products
