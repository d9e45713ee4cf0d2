#pragma once
// TJaePum_DanGa_Form "분류별 단가 일괄수정": one price column of every product
// of a category set to one amount.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace vimbo::db {
class Dataset;
}

namespace vimbo::products {

class TJaePum_DanGa_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TJaePum_DanGa_Form(QWidget* parent = nullptr);
    ~TJaePum_DanGa_Form() override;

    QTableView *BuLu_DB_1, *JP_DB_1;
    QComboBox* cb_Danga;
    QLineEdit* Danga_Edit;
    QPushButton *bt_Apply, *RzBitBtn2;
    QProgressBar* RzProgressBar1;

    db::Dataset* categories() const { return bulu_; }
    db::Dataset* products() const { return jae_; }

    void listCategoryProducts();  // double-click on a category or the product grid
    void bt_ApplyClick();         // 선택분류 일괄 단가수정
    double amount() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showAmount(bool editing);
    db::Dataset *bulu_, *jae_;
    double amount_ = 0;
};

}  // namespace vimbo::products
