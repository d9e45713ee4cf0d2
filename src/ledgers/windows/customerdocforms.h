#pragma once
// Two small windows the customer window opens for its current customer:
// TPanMae_Excel_Fm "기간별 엑셀전환" (the period's slips to a workbook) and
// TPanMae_Name_PRT_fm "내용증명서 출력" (write and print a demand letter, or
// reprint one opened from the slip list).
#include <QDialog>

#include "customers/hub/newslipcontract.h"

class QCheckBox;
class QDateEdit;
class QLabel;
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

class TPanMae_Excel_Fm : public QDialog {
    Q_OBJECT
  public:
    explicit TPanMae_Excel_Fm(int customerKey, QWidget* parent = nullptr);
    ~TPanMae_Excel_Fm() override;

    QLabel* RzLabel1;
    QTabWidget* RzPageControl1;
    QDateEdit *DateEdit1, *DateEdit2;
    QPushButton *RzBitBtn1, *RzBitBtn2;  // 당월, 전월
    QPushButton *RzBitBtn3, *RzBitBtn4;  // 엑셀보네기, 닫기[F12]
    ui::TkccxGrid* DBGridEh1;            // hidden: it only feeds the export
    db::Dataset* Top_Query1;

  public slots:
    void RzBitBtn1Click();
    void RzBitBtn2Click();
    void RzBitBtn3Click();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int customer_;
};

class TPanMae_Name_PRT_fm : public QDialog,
                            public PresetTarget<customers::newslip::DemandLetterPreset> {
    Q_OBJECT
  public:
    void takePreset(const customers::newslip::DemandLetterPreset& preset) override;
    // slipKey > 0: an existing letter for reprinting (the customer window
    // fills and locks the fields).
    explicit TPanMae_Name_PRT_fm(int customerKey, int slipKey = 0, QWidget* parent = nullptr);

    QLabel* RzLabel1;
    QTabWidget* RzPageControl1;
    QDateEdit* DateEdit1;                // 일  자
    QLineEdit *Edit1, *Edit2;            // 문서No, 제  목
    CurrencyEdit* CurrencyEdit1;         // 금  액
    QPushButton *RzBitBtn1, *RzBitBtn2;  // <== 미수금, 저장+인쇄하기
    QPushButton* RzBitBtn3;              // 닫기[F12]
    QCheckBox* RzCheckBox1;              // 출력물편집

    static const QString kSaveAndPrint;  // "저장+인쇄하기"
    static const QString kPrintOnly;     // "인쇄하기"

  public slots:
    void RzBitBtn1Click();
    void RzBitBtn2Click();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void save();
    void print();
    int customer_;
};

}  // namespace vimbo::ledgers
