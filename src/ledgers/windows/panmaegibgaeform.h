#pragma once
// The statement window "거래명세서 일괄발행" of the customer window's current
// customer: the ledger in five layouts, the combined statement, the slip list
// and the money view of a period.
#include <QDialog>
#include <memory>

#include "core/report/reportdata.h"
#include "customers/hub/newslipcontract.h"
#include "ledgers/customerledger.h"

class QDateEdit;

namespace Ui {
class TPanMae_GibGae_Form;
}

namespace vimbo::db {
class Dataset;
}

namespace vimbo::ledgers {

class TPanMae_GibGae_Form : public QDialog,
                            public PresetTarget<customers::newslip::BatchStatementPreset> {
    Q_OBJECT
  public:
    void takePreset(const customers::newslip::BatchStatementPreset& preset) override;
    explicit TPanMae_GibGae_Form(QWidget* parent = nullptr);
    ~TPanMae_GibGae_Form() override;

    Ui::TPanMae_GibGae_Form* ui() const { return ui_.get(); }
    db::Dataset* ILIL_Table1 = nullptr;
    db::Dataset* JibGae_Query1_1 = nullptr;
    db::Dataset* JibGae_Query1_2 = nullptr;
    db::Dataset* JibGae_Query1_4 = nullptr;

    // The report data of the window's own report: the data module's sets, the
    // window's four and its variables.
    report::ReportData reportData();
    bool frxReport1GetValue(const QString& name, QVariant& value) const;
    // The ledger run of RzBitBtn7Click up to its output: the ledger table
    // filled and sorted, the slip list, the period sums and the value
    // holders. False without a customer.
    bool fillLedger();

  public slots:
    void RzBitBtn7Click();   // ledger
    void Button3Click();     // slip list and lines of the last ledger run
    void Button1Click();     // combined statement
    void Button2Click();     // slip-list statement
    void RzBitBtn10Click();  // money view
    void RzBitBtn6Click();   // close

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormCloseQuery();
    void setMonth(QDateEdit* from, QDateEdit* to, int monthsBack, bool wholeMonth);
    int customerKey() const;
    void setHolder(const char* name, double value);
    double holder(const char* name) const;
    void followSlip();

    std::unique_ptr<Ui::TPanMae_GibGae_Form> ui_;
    ledger::LedgerRun lastRun_;
    bool misuTouched_ = false;
    bool closed_ = false;
};

}  // namespace vimbo::ledgers
