#pragma once
// TON_Line_Excel_Load_Form: a marketplace's order sheet loaded, shown and
// imported as one new customer and one paid sale slip per order.
#include <QDialog>
#include <memory>

#include "core/excel/excelreader.h"
#include "core/inifile.h"
#include "customers/hub/newslipcontract.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace vimbo::ui {
class RadioGroup;
}  // namespace vimbo::ui
namespace vimbo::ui {
class FrozenColumns;
class SheetModel;
}  // namespace vimbo::ui

namespace vimbo::dataimport {

class TON_Line_Excel_Load_Form : public QDialog,
                                 public PresetTarget<customers::newslip::OnlineImportPreset> {
    Q_OBJECT
  public:
    void takePreset(const customers::newslip::OnlineImportPreset& preset) override;
    explicit TON_Line_Excel_Load_Form(QWidget* parent = nullptr);
    ~TON_Line_Excel_Load_Form() override;

    // The marketplace buttons: the name, then the file dialog and loadWorkbook.
    void bt_G_ExcelClick();
    void bt_GP_ExcelClick();
    void bt_11_ExcelClick();
    void bt_Inte_ExcelClick();
    void bt_Naver_ExcelClick();
    // Reads the workbook into the grid; false after the read-error message,
    // the sheet loaded before staying.
    bool loadWorkbook(const QString& path);
    void RzBitBtn1Click();  // 전표료 추가저장: the import of Label_A's marketplace
    void RzBitBtn6Click();  // 닫기[F12]
    void cb_BK_NameChange();
    void cb_BK_NameCloseUp();

    QLabel* Label_A;
    QLineEdit* e_GB_DDJ;
    QPushButton *bt_G_Excel, *bt_GP_Excel, *bt_11_Excel, *bt_Inte_Excel, *bt_Naver_Excel;
    QTableView* DBGridEh1;
    QProgressBar* ProgressBar1;
    QLabel* RzPanel6;  // "n 건"
    ui::RadioGroup* cb_Pay;
    QComboBox* cb_BK_Name;
    QLineEdit* lb_bank2;
    QPushButton *RzBitBtn1, *RzBitBtn6;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Every close writes the payment and account choices.
    void done(int result) override;

  private:
    void FormCreate();
    void chooseMarket(const QString& market);
    void FormCloseQuery();

    IniFile ini_;  // VOSK_CON.ini, held until the window closes
    std::unique_ptr<excel::Sheet> sheet_;
    ui::SheetModel* model_;
    ui::FrozenColumns* frozen_;
};

}  // namespace vimbo::dataimport
