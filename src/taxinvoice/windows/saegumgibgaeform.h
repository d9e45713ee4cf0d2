#pragma once
// TSaeGum_GibGae_Form "세금계산서 일괄집계": the period and mode of a
// consolidated invoice. "세금계산서 적용" sums the customer's available slips
// into the invoice form that opened it (its ConsolidationTarget) and leaves
// those slips in DM1's Temp_Query2 for the form's save; it writes nothing.
#include <QDialog>

#include "taxinvoice/consolidation.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace vimbo::taxinvoice {

class ConsolidationTarget;

class TSaeGum_GibGae_Form : public QDialog {
    Q_OBJECT
  public:
    // The target is the form that opens the dialog.
    TSaeGum_GibGae_Form(QWidget* parent, ConsolidationTarget* target);

    QLabel* lb_Heading;
    QDateEdit* DateEdit19;    // period start
    QDateEdit* DateEdit29;    // period end
    QPushButton* RzBitBtn95;  // 전월
    QPushButton* RzBitBtn96;  // 당월
    QComboBox* ComboBox1;     // [ 집계설정 ]
    QCheckBox* cb_CARD_1;
    QPushButton* suiButton7;  // 세금계산서 적용
    QPushButton* RzBitBtn6;   // 닫기[F12]
    QLabel* L_GG_SG_GG_N;
    QLabel* RzPanel3;  // the target flag: "" paper, "전자세금계산서" electronic

    // The working month's first day to the working date, mode 0.
    void presetPeriod();

  public slots:
    void suiButton7Click();
    void RzBitBtn95Click();
    void RzBitBtn96Click();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    ConsolidationTarget* target_;
};

}  // namespace vimbo::taxinvoice
