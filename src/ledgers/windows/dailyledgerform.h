#pragma once
// TMain_ILIL_Form "일일 원장": one day's money per account and the day's
// trade slips, docked in the main window as the sub-screen "Main_ILIL1_Form".
#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace vimbo::db {
class Dataset;
}
namespace vimbo::report {
class ReportData;
}
namespace vimbo::ui {
class TkccxGrid;
}

namespace vimbo::ledgers {

class TMain_ILIL_Form : public QWidget {
    Q_OBJECT
  public:
    explicit TMain_ILIL_Form(const QDate& day, QWidget* parent = nullptr);
    ~TMain_ILIL_Form() override;

    QFrame* SUB_RzPanel1;
    QLabel* RzLabel1;
    QDateEdit* DateEdit1;
    QPushButton *RzBitBtn50, *RzBitBtn95, *RzBitBtn96, *RzBitBtn46;  // 확인, 전일, 당일, 닫기
    QToolButton *RzMenuButton4, *RzMenuButton1;                      // 인쇄하기, 엑셀전환
    QMenu *PopupMenu4, *PopupMenu1;
    QCheckBox* Print_RzCheckBox3;  // 인쇄편집
    QTabWidget* RzPageControl1;
    ui::TkccxGrid *dbgd_1, *DBGridEh1, *TOP_dbgd;
    // Page totals: 수입액, 지출액, 차액금액, 이전잔액, 누적잔액.
    QLabel *L_In, *L_Out, *L_Diff, *L_Before, *L_Closing;
    // The current account: name, number and its five figures.
    QLabel *L_Bank, *L_BankNo, *L_BankIn, *L_BankOut, *L_BankDiff, *L_BankBefore, *L_BankClosing;
    // Trade page: 검색수, 판매 합계, 구매 합계, 매출세금, 매입세금.
    QLabel *L_Count, *L_Sales, *L_Purchases, *L_SalesTax, *L_PurchaseTax;
    db::Dataset *KM_Bank_Q, *ILIL_Q1, *ILIL_Q7, *ILIL_Q2;

  public slots:
    void RzBitBtn50Click();    // compute the day shown
    void RzBitBtn95Click();    // 전일: the day before the computer's date
    void RzBitBtn96Click();    // 당일: the computer's date
    void printTag(int tag);    // 301, 302, 304, 305
    void excelItem(int item);  // 0 accounts, 1 the account's rows, 2 the slips

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildUi();
    void compute();
    void accountMoved();
    void closeScreen();
    void registerReportData(report::ReportData& data);
    bool computing_ = false;
};

}  // namespace vimbo::ledgers
