#pragma once
// "지료집계 제품별": the period's lines totalled per product on the totals
// frame, with each product's stock at the start of the period. Tabs: 0 the
// products with the lines and customers of the current one (refreshed by
// Timer1), 1 the products alone, 2 the period's lines. Opened over the
// product window it starts on that window's product.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <memory>

#include "reports/windows/totalswindow.h"

namespace Ui {
class JibGae_JaePum_Pages;
}

namespace vimbo::reports {

struct ProductConditions;

class TMain_JibGae_JaePum_New_Form : public TotalsWindow {
    Q_OBJECT
  public:
    explicit TMain_JibGae_JaePum_New_Form(QWidget* parent = nullptr);
    ~TMain_JibGae_JaePum_New_Form() override;

    Ui::JibGae_JaePum_Pages* ui() const { return ui_.get(); }

    // The opener: docked it runs; over the product window it takes that
    // window's product; over any other screen it starts empty.
    void openOver(const QDate& workingDate, bool docked, const QString& over);

    QLabel *RzLabel68, *RzLabel74;
    QLineEdit *JaePum_RzEdit1, *JaePum_RzEdit2, *JaePum_RzEdit3, *Go_RzEdit1;
    QPushButton *A_RzBitBtn27, *RzBitBtn2;
    QCheckBox *J_RzCheckBox1, *J_RzCheckBox2, *cb_JaeGo_Data;
    ListCombo* List_RzComboBox3;
    ui::TkccxGrid *JP_DB_1, *DBGridEh4, *DBGridEh5, *DBGridEh6, *DBGridEh10;
    db::Dataset *Gib_kbmMemTable1, *JibGae_Query1_2, *JibGae_Query1_3, *JibGae_Query1_5;
    // Every listed product's lines and customer totals, for the prints per product.
    db::Dataset *GroupLines, *GroupCustomers;

  public slots:
    void Button2Click();            // lines and customers of the current product
    void JaePum_RzBitBtn1Click();   // Enter in the name field: find the product, run
    void RzBitBtn2Click();          // "제품전체보기"
    void RzBitBtn3Click();          // an empty list
    void Go_RzBitBtn1Click();       // tab 2's customer search
    void A_RzBitBtn27Click();       // the conditions dialog

  public:
    // The run under the conditions dialog's choices; the rows it found (the
    // products with lines in the period on tabs 0 and 1, the lines on tab 2).
    int Go_Button_2Click(const ProductConditions& conditions);

  protected:
    void run(int tab) override;
    void Button1Click() override { Button2Click(); }
    QWidget* firstField() const override;
    void addReportDatasets(report::ReportData& data) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildPages();
    void buildReports();
    void runProducts(int tab);
    void runDetails();
    void showFooter();
    void showDetails(db::QueryResult rows);
    void loadGroupPrint(bool lines);
    void readSettings();
    void writeSettings();

    std::unique_ptr<Ui::JibGae_JaePum_Pages> ui_;
    bool groupPrint_ = false;  // the next report data binds the per-product datasets
};

// Registers the window with its opener (the screen it opens over decides its start).
void registerProductTotalsWindow();

}  // namespace vimbo::reports
