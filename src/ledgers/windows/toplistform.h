#pragma once
// TPanMae_TopList_Form "전체 목록보기": the slips of every customer over a
// period, filtered by kind and memo; a jump to a slip in the customer window,
// the list to Excel and the trade statements of many sales in one go. The
// selection marks live in the window only and are never written.
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class FrozenColumns;
class TkccxGrid;
}  // namespace vimbo::ui

namespace vimbo::ledgers {

class TPanMae_TopList_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TPanMae_TopList_Form(QWidget* parent = nullptr);
    ~TPanMae_TopList_Form() override;

    QLabel *RzLabel1, *RzLabel2;  // heading, the note at the bottom
    QComboBox* cb_GB;
    QLineEdit* eMemo;
    QDateEdit *DateEdit1, *DateEdit2;
    QPushButton *RzBitBtn95, *RzBitBtn96, *RzBitBtn97;  // 전일, 당일, 익일
    QPushButton* RzBitBtn50;                            // 확인
    QPushButton *RzBitBtn1, *RzBitBtn2;                 // 전체선택, 선택취소
    QPushButton *RzBitBtn3, *RzBitBtn4, *RzBitBtn5;  // 자료이동, 거래명세서 인쇄, 엑셀전환
    QPushButton* RzBitBtn6;                          // 닫기[F12]
    ui::TkccxGrid* DBGridEh1;
    db::Dataset* JibGae_Query1_2;

  public slots:
    void RzBitBtn96Click();  // 당일
    void RzBitBtn95Click();  // 전일
    void RzBitBtn97Click();  // 익일
    void RzBitBtn50Click();  // 확인
    void RzBitBtn1Click();
    void RzBitBtn2Click();
    void RzBitBtn3Click();
    void RzBitBtn4Click();
    void RzBitBtn5Click();
    void DBGridEh1DblClick();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    enum class Jump { Found, NoCustomer, NotListed };
    Jump jumpTo(int slipKey, int customerKey);
    void setMarks(const QString& mark);
    void setDay(int offset);
    ui::FrozenColumns* frozen_;
};

}  // namespace vimbo::ledgers
