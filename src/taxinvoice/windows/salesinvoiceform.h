#pragma once
// What the paper (TSaeGumMiFormA) and the electronic (TPanMae_Out_SaeGum_JJ_Form)
// sales invoice forms do alike: the title, what the consolidation writes into
// the seven boxes, the customer window's preset and the keys. Each form sets
// its boxes (setBoxes) after its setupUi and makes its amount rules
// (makeAmounts) where its set-up needs them.
#include <QDialog>
#include <vector>

#include "customers/hub/newslipcontract.h"
#include "taxinvoice/invoiceamounts.h"
#include "taxinvoice/windows/consolidationtarget.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vimbo::taxinvoice {

class AmountBoxes;
class AmountEdit;

class SalesInvoiceForm : public QDialog,
                         public ConsolidationTarget,
                         public PresetTarget<customers::newslip::InvoiceWindowPreset> {
    Q_OBJECT
  public:
    // The customer window's preset of a stored or a new hand-filled invoice.
    void takePreset(const customers::newslip::InvoiceWindowPreset& preset) override;

    InvoiceTitle title() const;
    // The user chose a title: its layout, and the VAT (or, exempt, the total)
    // recomputed from the supply.
    void cbChange(int index);

    virtual void Button1Click() = 0;    // 공급자표시: the blank count and the digit cells
    virtual void RzBitBtn8Click() = 0;  // 계산서 전환
    virtual void RzBitBtn9Click() = 0;  // 세금계산서 전환

    // What the consolidation writes.
    bool exemptTitleShown() const override { return exemptLike(title()); }
    bool consolidateButtonShown() const override;
    void setItemAndSize(const QString& item, const QString& size) override;
    void setQuantityAndPrice(double quantity, double unitPrice) override;
    void setInvoiceAmounts(double supply, double vat, double total) override;
    void enableBoxes() override;
    void exemptTitle() override { RzBitBtn8Click(); }
    void taxTitle() override { RzBitBtn9Click(); }
    void drawCells() override { Button1Click(); }
    void showConsolidationPanel(bool shown, const QDate& from, const QDate& to) override;
    void setInvoiceDate(const QDate& date) override;
    void setConsolidationBasis(ConsolidationBasis basis) override { basis_ = std::move(basis); }

  protected:
    // form: the customer window's name of the window (newslip::kPaperSalesInvoice, ...).
    SalesInvoiceForm(QWidget* parent, QString form);

    // The boxes both forms name alike.
    struct Boxes {
        QComboBox* cb = nullptr;
        QDateEdit* DateEdit1 = nullptr;
        QLineEdit *Edit1 = nullptr, *Edit2 = nullptr;
        AmountEdit *CurrencyEdit3 = nullptr, *CurrencyEdit4 = nullptr, *CurrencyEdit1 = nullptr,
                   *CurrencyEdit2 = nullptr, *RxCalcEdit1 = nullptr;
        QGroupBox* pn_ILForm = nullptr;
        QLineEdit *eDate_11 = nullptr, *eDate_22 = nullptr;
        QPushButton* RzBitBtn5 = nullptr;
        QLineEdit *eBigo1 = nullptr, *eBigo2 = nullptr;
        QLabel* lb_Heading = nullptr;
    };
    template <class Form>
    void setBoxes(Form* ui) {
        boxes_ = {ui->cb,         ui->DateEdit1,     ui->Edit1,         ui->Edit2,
                  ui->CurrencyEdit3, ui->CurrencyEdit4, ui->CurrencyEdit1, ui->CurrencyEdit2,
                  ui->RxCalcEdit1, ui->pn_ILForm,     ui->eDate_11,      ui->eDate_22,
                  ui->RzBitBtn5,   ui->eBigo1,        ui->eBigo2,        ui->lb_Heading};
        placeConsolidationPanel(ui->Print_RzCheckBox1);
    }
    // The consolidation panel stands after the given control of the form
    // options' row and keeps its room there while hidden: the window's size
    // stays the same when a consolidation shows it.
    void placeConsolidationPanel(QWidget* after);
    // Set-up steps both forms take: the heading in bold; the company's
    // remarks, the boxes' lengths and the empty date; Enter and the arrows
    // walking the fields.
    void boldHeading();
    void fillRemarksAndDate();
    void navigateFields();
    // The slips a consolidation covers (Temp_Query2), by key.
    static std::vector<int> coveredSlipKeys();
    // Amounts follow each other as the user types, under the form's rules.
    void makeAmounts(const AmountRules& rules);

    void keyPressEvent(QKeyEvent* event) override;

    Boxes boxes_;
    AmountBoxes* amounts_ = nullptr;
    ConsolidationBasis basis_;  // what the last "일괄집계" read

  private:
    QString form_;
};

}  // namespace vimbo::taxinvoice
