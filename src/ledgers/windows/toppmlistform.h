#pragma once
// TTop_PM_List_fm "판매전표-누적잔액": one customer's sale and collection slips
// with the balance accumulated since the customer's closing point. The rows
// live in the window's own memory dataset; nothing it shows is written back.
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class FrozenColumns;
class TkccxGrid;
}

namespace vimbo::ledgers {

class TTop_PM_List_fm : public QDialog {
    Q_OBJECT
  public:
    // customerKey: the customer window's current customer.
    explicit TTop_PM_List_fm(int customerKey, QWidget* parent = nullptr);
    ~TTop_PM_List_fm() override;

    QLabel* RzLabel1;
    QDateEdit *DateEdit1, *DateEdit2;
    QPushButton *RzBitBtn1, *RzBitBtn2, *RzBitBtn3;  // 전월, 당월, 전전월
    QPushButton *RzBitBtn50, *RzBitBtn4;             // 확인, 닫기[F12]
    QTabWidget* RzPageControl1;
    ui::TkccxGrid *DBGridEh1, *DBGridEh2;  // sales page, purchase page
    db::Dataset *Q_1, *Q_2;

  public slots:
    void RzBitBtn50Click();  // 확인: the walk of the page shown

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void fill(bool sales);
    int customer_;
    ui::FrozenColumns *frozen1_, *frozen2_;
};

}  // namespace vimbo::ledgers
