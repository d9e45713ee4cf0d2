#pragma once
// TMain_JibGae_GeunJuk_New_Form "자료집계 견적영업별": the documents of one
// quotation-family kind per salesperson, the chosen salesperson's documents
// with their lines, the chart, salesperson-and-customer rows and every line;
// five prints. Built on TotalsWindow with a panel of its own; the rows come
// from reports/quotationtotals.h.
#include "reports/windows/figures.h"
#include "reports/windows/totalswindow.h"

namespace vimbo::reports {

class TMain_JibGae_GeunJuk_New_Form : public TotalsWindow {
    Q_OBJECT
  public:
    explicit TMain_JibGae_GeunJuk_New_Form(QWidget* parent = nullptr);

    db::Dataset *JibGae_Query1_1, *JibGae_Query1_2, *JibGae_Query1_3, *JibGae_Query1_4,
        *JibGae_Query1_5, *allLines;
    ui::TkccxGrid *TOP_dbgd, *DBGridEh1, *DBGridEh2, *DBGridEh3, *DBGridEh4, *DBGridEh5;
    ListCombo* Go_JikWon_RzComboBox1;
    FigurePanel panel, panelCopy, rowPanel, customerPanel, linePanel;
    using TotalsWindow::reportData;

  public slots:
    void Button1Click() override;

  protected:
    void run(int tab) override;
    void addReportDatasets(report::ReportData& data) override;

  private:
    QString boxText() const;
    void showRow();
    void documentChanged();
};

}  // namespace vimbo::reports
