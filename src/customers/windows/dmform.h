#pragma once
// TGoGaek_DM_Form: selects partners and prints their labels, envelopes,
// postcards or the pocket telephone list.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vimbo::ui {
class TkccxGrid;
}

namespace vimbo::customers {

class TGoGaek_DM_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TGoGaek_DM_Form(QWidget* parent = nullptr);

    void FormCreate();
    bool FormCloseQuery();
    void RzBitBtn3Click();  // 검색시작
    void RzBitBtn4Click();  // 인쇄하기
    void RzComboBox1DropDown();
    void RzRadioButton1Click();
    void RzRadioButton2Click();
    void RzBitBtn2Click();  // 닫기(F12)

    QComboBox* RzComboBox1;                        // 업체분류
    QDateEdit *RzDateTimeEdit1, *RzDateTimeEdit2;  // 등록일자; the lowest date is blank
    QLineEdit *RzEdit1, *RzEdit2;
    QRadioButton *RzRadioButton1, *RzRadioButton2;
    QComboBox* RzComboBox2;  // 보기순서
    QPushButton *RzBitBtn3, *RzBitBtn4, *RzBitBtn2;
    QLabel* RzPanel_Result;
    ui::TkccxGrid* GG_dbgd;
    QListWidget* RzListBox1;                          // [ 출력물 선택 ]
    QCheckBox* RzCheckBox1;                           // 레이져 프린터
    QDoubleSpinBox *RzNumericEdit1, *RzNumericEdit2;  // 가로, 세로

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
};

}  // namespace vimbo::customers
