#pragma once
// TPanMae_In_Selec_Form: before a new sale with several warehouses, the date
// and the warehouse of the header that is current in PanTop_Query1. The
// customer window reads the answer from the window title.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace vimbo::ui {
class DateBox;
class FieldBinder;
}  // namespace vimbo::ui
namespace vimbo::db {
class Dataset;
}

namespace vimbo::sales {

class TPanMae_In_Selec_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TPanMae_In_Selec_Form(QWidget* parent = nullptr);

    void FormCreate();
    void Save_Append_RzBitBtn1Click();  // 작성/확인
    void RzBitBtn1Click();              // 닫기[F12], 취소/닫기
    void RzBitBtn3Click();              // warehouse names
    void FormCloseQuery();
    // Warehouses 1 to 6 from their own statement.
    void loadWarehouses();
    void RzLabel4DblClick(QLabel* label);

    QLabel* RzLabel1;  // heading
    QLabel* RzLabel4;  // 전표일자
    QLabel* RzLabel2;  // 창고선택
    QLabel* RzLabel3;  // 거래처명
    ui::DateBox* RzDBDateTimeEdit1;
    QComboBox* RzDBLookupComboBox1;
    QLabel* RzDBLabel1;
    QPushButton* Save_Append_RzBitBtn1;
    QPushButton* RzBitBtn2;  // 취소/닫기
    QPushButton* RzBitBtn1;  // 닫기[F12]
    QPushButton* RzBitBtn3;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  public:
    void done(int result) override;
    void reject() override;

  private:
    void chooseWarehouse(int index);
    db::Dataset* top_;
    ui::FieldBinder* binder_;
    bool checked_ = false;
    bool keepOpen_ = false;
    // A close was refused: Esc now backs out instead of saving.
    bool refusedClose_ = false;
    QString titleBefore_;
    bool closeCheckOnce();
};

}  // namespace vimbo::sales
