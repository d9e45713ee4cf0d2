#pragma once
// The totals windows by region, slip category and warehouse: three tables on
// GroupTotalsWindow (tabs "…별 거래내역", "판매수금 그래프", "…별 상세내역").
//   TMain_JibGae_GO_JIYEG_New_Form "지료집계 지역별"     the region box, Timer1
//   TMain_JibGae_GuBun_New_Form    "자료집계 판매분류별"  the category list in the period row
//   TMain_JibGae_ChangGo_New_Form  "자료집계 제품창고별"  the warehouse list in the period
//                                                       row; slips follow at once
#include "reports/windows/grouptotalswindow.h"

namespace vimbo::reports {

class TMain_JibGae_GO_JIYEG_New_Form : public GroupTotalsWindow {
    Q_OBJECT
  public:
    explicit TMain_JibGae_GO_JIYEG_New_Form(QWidget* parent = nullptr);
    ListCombo* Go_JIYEG_RzComboBox1;
    using TotalsWindow::reportData;
};

class TMain_JibGae_GuBun_New_Form : public GroupTotalsWindow {
    Q_OBJECT
  public:
    explicit TMain_JibGae_GuBun_New_Form(QWidget* parent = nullptr);
    using TotalsWindow::reportData;
};

class TMain_JibGae_ChangGo_New_Form : public GroupTotalsWindow {
    Q_OBJECT
  public:
    explicit TMain_JibGae_ChangGo_New_Form(QWidget* parent = nullptr);
    using TotalsWindow::reportData;

  protected:
    void groupRowChanged() override;
};

}  // namespace vimbo::reports
