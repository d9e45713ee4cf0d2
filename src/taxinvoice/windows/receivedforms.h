#pragma once
// Invoices received from suppliers, on the sales forms' layouts turned round
// (the supplier block shows the customer, the recipient block the company):
// TMaeIB_SaeGum_Form "매입 세금계산서" (paper, kind 17) on TSaeGumMiFormA's form,
// TMaeIB_IN_SaeGum_JJ_Form "전자세금계산서 매입" (electronic, kind 19) on
// TPanMae_Out_SaeGum_JJ_Form's form; and TSaeGum_EDI_Form, the import of the
// e-tax-invoice service's Excel export.
#include <QDialog>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "core/excel/excelreader.h"
#include "customers/hub/newslipcontract.h"
#include "taxinvoice/invoiceamounts.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace Ui {
class TSaeGumMiFormA;
class TPanMae_Out_SaeGum_JJ_Form;
}  // namespace Ui
namespace vimbo::ui {
class RadioGroup;
}  // namespace vimbo::ui
namespace vimbo::ui {
class SheetModel;
class FrozenColumns;
}  // namespace vimbo::ui

namespace vimbo::taxinvoice {

class AmountBoxes;

class TMaeIB_SaeGum_Form : public QDialog,
                           public PresetTarget<customers::newslip::InvoiceWindowPreset> {
    Q_OBJECT
  public:
    // The customer window's preset of a stored or a new hand-filled invoice.
    void takePreset(const customers::newslip::InvoiceWindowPreset& preset) override;
    explicit TMaeIB_SaeGum_Form(QWidget* parent = nullptr, const QVariantMap& args = {});
    ~TMaeIB_SaeGum_Form() override;
    Ui::TSaeGumMiFormA* ui;
    InvoiceTitle title() const;

  public slots:
    void Button1Click();    // 공급자표시
    void RzBitBtn4Click();  // 저장 하기
    void RzBitBtn8Click();  // exempt title
    void RzBitBtn9Click();  // tax title
    void cbChange(int index);

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int slipKey_ = 0;
    AmountBoxes* amounts_ = nullptr;
};

class TMaeIB_IN_SaeGum_JJ_Form : public QDialog,
                                 public PresetTarget<customers::newslip::InvoiceWindowPreset> {
    Q_OBJECT
  public:
    // The customer window's preset of a stored or a new hand-filled invoice.
    void takePreset(const customers::newslip::InvoiceWindowPreset& preset) override;
    explicit TMaeIB_IN_SaeGum_JJ_Form(QWidget* parent = nullptr, const QVariantMap& args = {});
    ~TMaeIB_IN_SaeGum_JJ_Form() override;
    Ui::TPanMae_Out_SaeGum_JJ_Form* ui;
    ui::RadioGroup* RadioGroup12 = nullptr;  // [업종선택]
    InvoiceTitle title() const;

  public slots:
    void Button1Click();     // 공급자표시
    void RzBitBtn10Click();  // 매입전자계산
    void RzBitBtn8Click();   // 계산서 전환
    void RzBitBtn9Click();   // 세금계산서 전환
    void RadioGroup12Click(int item);
    void cbChange(int index);

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int slipKey_ = 0;
    AmountBoxes* amounts_ = nullptr;
};

class TSaeGum_EDI_Form : public QDialog {
    Q_OBJECT
  public:
    explicit TSaeGum_EDI_Form(QWidget* parent = nullptr);
    ~TSaeGum_EDI_Form() override;
    QPushButton *RzBitBtn5, *RzBitBtn1, *RzBitBtn6, *bt_Go, *bt_Top;
    QTableView* DBGridEh1;
    QLabel *RzPanel6, *Count_1;
    QProgressBar* ProgressBar1;
    int imported() const { return count_; }
    // Opens a workbook (tests and the file dialog).
    bool loadWorkbook(const QString& path);

  public slots:
    void RzBitBtn5Click();  // 엑셀불러오기
    void RzBitBtn1Click();  // 전자세금 액셀자료 검사

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::optional<excel::Sheet> sheet_;
    ui::SheetModel* model_ = nullptr;
    ui::FrozenColumns* frozen_ = nullptr;
    int count_ = 0;
};

}  // namespace vimbo::taxinvoice
