#pragma once
// "지료집계 업체별": the period's slips totalled per customer on the totals
// frame. Tabs: 0 customers with their slips and lines, 1 the chart, 2 the
// receivables summary, 3 the period's lines, 4 customers with their
// products, 5 and 6 the money split. The customer field narrows every list to
// one customer by name; Enter in it finds a customer by part of its name or
// code. Report items 7901 and 79012 print the current customer's ledger.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QLineEdit>
#include <memory>

#include "ledgers/customerledger.h"
#include "reports/windows/totalswindow.h"

namespace Ui {
class JibGae_GoGaek_Pages;
}

namespace vimbo::reports {

class TMain_JibGae_GoGaek_New_Form : public TotalsWindow {
    Q_OBJECT
  public:
    explicit TMain_JibGae_GoGaek_New_Form(QWidget* parent = nullptr);
    ~TMain_JibGae_GoGaek_New_Form() override;

    Ui::JibGae_GoGaek_Pages* ui() const { return ui_.get(); }

    QLabel* RzLabel68;
    QLineEdit* Go_RzEdit1;
    ui::TkccxGrid *TOP_dbgd, *DBGridEh1, *DBGridEh2, *DBGridEh4, *DBGridEh5, *DBGridEh7,
        *DBGridEh8, *DBGridEh9;
    db::Dataset *JibGae_Query1_1, *JibGae_Query1_2, *JibGae_Query1_4, *JibGae_Query1_5;
    db::Dataset *tbTemp, *tbTemp_2, *ILIL_Table1, *Temp_GO_Q;
    // Tab 4's products of the current customer: per product, per product and
    // price, and the customer's totals; they follow the group rows.
    db::Dataset *JibGae_Query1_3, *JibGae_Query1_33, *JibGae_Query1_31;
    ui::TkccxGrid *DBGridEh6, *DBGridEh10;
    QTabWidget* RzPageControl2;
    QPushButton* RzBitBtn1;
    QLabel* RzLabel_Products[10];  // "검색수", then the nine sums
    // Tab 2, the receivables summary, and its lists.
    db::Dataset* Gib_kbmMemTable1;
    ui::TkccxGrid* DBGridEh3;
    ui::ListCombo *Go_RzComboBox1, *cb_DDJ, *cb_JY, *G_RzComboBox1;
    QCheckBox* cbmisu;
    QLabel* RzLabel_Receivables[14];  // the totals under the grid

  public slots:
    // Enter in the customer field: find the customer, then run.
    void Go_RzBitBtn1Click();
    // The ledger of the current customer (layout SaeRo: 30 bytes, GaRo: 120).
    void Button3Click(int layout);
    // Tab 4: the product lists of the current customer, opened anew.
    void Button2Click();
    // Tab 4's Excel: the list of the sub-tab in view.
    void RzBitBtn1Click();

  protected:
    void run(int tab) override;
    QWidget* firstField() const override;
    void addReportDatasets(report::ReportData& data) override;
    bool frxReport1GetValue(const QString& name, QVariant& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildPages();
    void buildDatasets();
    void buildReports();
    void runGroups(int tab);
    void runLines();
    void runMoney(bool sales);
    void showSelected();
    void showFilters(bool shown);
    void buildProductPanel();
    void buildReceivablesPanel();
    void runReceivables();
    void showProductTotals();

    std::unique_ptr<Ui::JibGae_GoGaek_Pages> ui_;
    db::Dataset* chartRows_;  // the group rows by key, for the chart
    ledgers::ledger::LedgerTotals ledgerTotals_;
};

}  // namespace vimbo::reports
