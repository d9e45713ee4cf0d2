#pragma once
// TMain_JibGae_DamDang_New_Form "지료집계 영업담당별": the period per
// salesperson with the group's slips and lines, the chart, the customers of
// the salespersons, the period's lines and the carry-over table; six prints,
// the salesperson ledger among them. Built on GroupTotalsWindow; the rows come
// from reports/salespersontotals.h.
#include "reports/windows/grouptotalswindow.h"

namespace vimbo::reports {

class TMain_JibGae_DamDang_New_Form : public GroupTotalsWindow {
    Q_OBJECT
  public:
    explicit TMain_JibGae_DamDang_New_Form(QWidget* parent = nullptr);

    // The datasets by the forms' names (the frame's groups, slips, lines and
    // details are JibGae_Query1_1, _2, _4 and _5).
    db::Dataset *JibGae_Query1_3, *Gib_kbmMemTable11, *ILIL_Table1;
    ui::TkccxGrid *DBGridEh7, *DBGridEh3;
    ListCombo *Go_JikWon_RzComboBox1, *G_RzComboBox1;
    QPushButton* bt_44;
    FigurePanel customerTotals, carryTotals;
    using TotalsWindow::reportData;

  public slots:
    // The carry-over table of tab 4.
    void bt_44Click();
    // The ledger of the current group (report 7001).
    void buildLedger();

  protected:
    void runOther(int tab) override;
    void addReportDatasets(report::ReportData& data) override;
};

}  // namespace vimbo::reports
