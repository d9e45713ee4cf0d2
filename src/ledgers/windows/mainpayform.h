#pragma once
// TMain_Pay_Form "금전관련": the cash and bank book of a period over the shared
// Pay_Query1, with the balance brought forward and the totals by kind, the
// entry window, the multi-condition search, the transfer, six prints and the
// Excel export. Docked in the main window as "Main_Pay_Form".
#include <QDate>
#include <QWidget>

#include "ledgers/moneybook.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class TkccxGrid;
}

namespace vimbo::ledgers {

class TMain_Pay_Form : public QWidget {
    Q_OBJECT
  public:
    explicit TMain_Pay_Form(const QDate& workingDate, QWidget* parent = nullptr);
    ~TMain_Pay_Form() override;

    // The window the main window opens: dates on the working date, searched.
    static TMain_Pay_Form* openScreen(const QDate& workingDate, QWidget* parent = nullptr);

    moneybook::Filter filter() const;
    // Values the report variables read while the window exists.
    QString reportValue(const QString& name) const;

  public slots:
    void RzBitBtn50Click();  // 확인: search and totals
    void RzBitBtn51Click();  // 금전등록
    void RzBitBtn52Click();  // 수정
    void RzBitBtn53Click();  // 삭제
    void RzBitBtn55Click();  // 조건검색
    void RzBitBtn1Click();   // 통장이체
    void RzBitBtn95Click();  // 전월
    void RzBitBtn96Click();  // 당월
    void RzBitBtn49Click();  // 엑셀전환
    void RzBitBtn46Click();  // 닫기
    void Pay_Hap_Button1Click();
    void Pay_PrintClick(int tag);
    void cb_BankDropDown();

  public:
    // Shown after a multi-condition search.
    void showSearchTotals(int count, double income, double expense, double forward);

    QWidget* SUB_RzPanel1;
    QDateEdit *DateEdit1, *DateEdit2;
    QComboBox *RzComboBox1, *cb_Bank;
    QPushButton *RzBitBtn50, *RzBitBtn51, *RzBitBtn52, *RzBitBtn53, *RzBitBtn55, *RzBitBtn1,
        *RzBitBtn95, *RzBitBtn96, *RzBitBtn49, *RzBitBtn46, *Pay_Hap_Button1;
    QToolButton* RzMenuButton4;
    QMenu* PopupMenu4;
    QCheckBox* Print_RzCheckBox3;
    ui::TkccxGrid* TOP_dbgd;
    // Panels: count, income, expense, difference, forward, cumulative, the
    // customers' three and the cash book's own three.
    QLabel *RzPanel51, *RzPanel52, *RzPanel53, *RzPanel59, *RzPanel174, *RzPanel55, *RzPanel61,
        *RzPanel62, *RzPanel63, *RzPanel64, *RzPanel65, *RzPanel66;
    QLabel *L_Forward, *L_Cumulative;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildUi();
    void fillBanks();
    // The row's rights; false after the refusal was shown.
    bool mayChange() const;
    void showPanels(const moneybook::Totals& t, double forward);
    void returnTo(int key);
    void showAfterEntry(int key, bool readAgain);

    int currentKey() const;

    db::Dataset* pay_;
    QDate workingDate_;
    bool ascending_ = false;
};

}  // namespace vimbo::ledgers
