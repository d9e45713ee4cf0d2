#pragma once
// TGeun_Pan_Form: the slip copy dialog of the entry editors ("이전전표"). The
// user picks an earlier slip of the customer (or of a customer found by name
// within a period), unticks the lines to leave out, and "전표을 자동입력"
// types every ticked line into the open editor's input row and adds it there,
// through that editor's own checks. Its caption is its mode. Modal; the opener
// frees it.
#include <QDialog>

#include "core/ui/windowregistry.h"
#include "customers/hub/newslipcontract.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;

namespace vimbo::db {
class Dataset;
}
namespace vimbo::ui {
class TkccxGrid;
class FrozenColumns;
}  // namespace vimbo::ui

namespace vimbo::purchases {

class TGeun_Pan_Form : public QDialog,
                       public PresetTarget<customers::newslip::SlipCopyPreset> {
    Q_OBJECT
  public:
    explicit TGeun_Pan_Form(QWidget* parent = nullptr);
    ~TGeun_Pan_Form() override;

    // The opener's preset: caption, kind label, banner, period; then the list.
    void takePreset(const customers::newslip::SlipCopyPreset& preset) override;

    QLabel* Label10;   // banner
    QLabel* l_INOUT;   // kind word
    QPushButton* RzBitBtn95;  // 전월
    QPushButton* RzBitBtn96;  // 당월
    QDateEdit* PanMae_DateEdit1;
    QDateEdit* PanMae_DateEdit2;
    QLineEdit* Go_RzEdit1;
    QPushButton* RzBitBtn89;  // 확인
    QPushButton* RzBitBtn2;   // 다시보기 (hidden)
    QPushButton* RzBitBtn22;  // 전표을 자동입력
    QPushButton* RzBitBtn6;   // 닫기[F12]
    QSplitter* splitter;
    ui::TkccxGrid* TOP_dbgd;
    QTableView* GJ_SB_dbgd;
    db::Dataset* Geun_Top_Q;  // the offered slips, a copy
    db::Dataset* Geun_SB_Q;   // the current slip's lines, a copy holding the marks

  public slots:
    void RzBitBtn2Click();
    void RzBitBtn89Click() { RzBitBtn2Click(); }
    void RzBitBtn95Click();
    void RzBitBtn96Click();
    void PanMae_DateEdit1Exit();
    void PanMae_DateEdit2Exit();
    void Go_RzEdit1ButtonClick();
    void RzBitBtn22Click();
    void RzBitBtn6Click() { close(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;  // Enter in Go_RzEdit1

  private:
    void loadLines();
    QDate workingDay() const;
    void setMark(int row, bool on);
    ui::FrozenColumns* frozen_ = nullptr;
    bool listing_ = false;
};

}  // namespace vimbo::purchases
