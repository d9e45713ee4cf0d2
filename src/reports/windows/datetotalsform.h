#pragma once
// TMain_JibGae_Date_New_Form "자료집계 날짜별": the period day by day with the
// slips, money-book rows and cash, card and bill of the chosen day, the chart,
// the period's slips with their lines and every line of the period; seven
// prints with the daily analysis. Built on TotalsWindow; the rows come from
// reports/datetotals.h.
#include "reports/datetotals.h"
#include "reports/windows/figures.h"
#include "reports/windows/totalswindow.h"

class QComboBox;

namespace vimbo::reports {

class TMain_JibGae_Date_New_Form : public TotalsWindow {
    Q_OBJECT
  public:
    explicit TMain_JibGae_Date_New_Form(QWidget* parent = nullptr);

    // The datasets by their forms' names.
    db::Dataset *JibGae_Query1_1, *JibGae_Query1_2, *JibGae_Query1_3, *JibGae_Query1_4,
        *JibGae_Query1_5;
    ui::TkccxGrid *TOP_dbgd, *DBGridEh1, *DBGridEh2, *DBGridEh3, *DBGridEh7, *DBGridEh4, *SB_dbgd;
    ListCombo* cbJun;
    QPushButton* RzBitBtn1;  // "엑셀전환" over DBGridEh4
    FigurePanel dayPanel, moneyPanel, periodPanel, linePanel;

    const DailyAnalysis& analysis() const { return analysis_; }
    using TotalsWindow::reportData;

  public slots:
    // The chosen day's slips, money rows and sums (and Button2Click).
    void Button1Click() override;
    // Cash, card and bill of the slips shown.
    void Button2Click();
    // The daily analysis of the chosen day and the period.
    void ILIL_Button1Click();
    void RzBitBtn1Click();

  protected:
    void run(int tab) override;
    void addReportDatasets(report::ReportData& data) override;
    bool frxReport1GetValue(const QString& name, QVariant& value) override;

  private:
    void buildTabs();
    void showDayFigures();
    void slipChanged();
    QDate chosenDay() const;

    bool periodList_ = false;  // JibGae_Query1_2 holds the period's slips (tab 2)
    double broughtForward_ = 0;
    MoneyOfDay money_;
    DailyAnalysis analysis_;
};

}  // namespace vimbo::reports
