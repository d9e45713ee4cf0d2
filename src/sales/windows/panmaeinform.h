#pragma once
// TPanMae_IN_Form: the sales slip editor. The customer window creates it,
// makes the header current in PanTop_Query1 (its lines in SaeBu_Query1, the
// customer in Go_Query1), presets it and runs it modally; the window never
// inserts or fetches the header itself. Lines are typed into one input row,
// which other windows may also fill and save while the editor exists.
#include "sales/linesave.h"
#include "sales/pricechoice.h"
#include "sales/windows/slipeditorbase.h"

namespace Ui {
class PanMae_IN_Form;
}
class QCheckBox;

namespace vimbo::sales {

class TPanMae_IN_Form : public SlipEditorBase {
    Q_OBJECT
  public:
    explicit TPanMae_IN_Form(QWidget* parent = nullptr);
    ~TPanMae_IN_Form() override;

    static const QString kCaption;   // "판매전표 작성"
    static const QString kFormName;  // sections of the INI files

    void FormCreate();
    void FormCloseQuery() override;
    customers::newslip::EditorControls presetControls() const override {
        return customers::newslip::editorControls(customers::newslip::kSaleEditor);
    }
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers) override;

    // Input row: the published handlers drivers call.
    void RzBitBtn1Click() override;  // append-save
    void RzBitBtn2Click();           // modify-save
    void RzBitBtn3Click();           // delete the current line
    void RzBitBtn8Click() override;  // product search
    void Label19Click();             // unit-price dialog

    void RzBitBtn4Click();  // 새전표[F6]
    void RzBitBtn6Click();  // 닫기[F12]
    void RzBitBtn9Click();  // print
    void bt_GuRaePRKClick();  // the built-in statement
    // The slip got its electronic tax invoice: the input row, the lines, the
    // VAT mode, the memo and "환경설정", "이전전표", "새전표[F6]" are locked.
    void lockForIssuedInvoice();
    void bt_New_GiBunClick();  // half-page statement data of the slip
    void YoungSu2FormClick();  // receipt-only data of the slip
    void cbPrint_MiriClick();  // direct print on or off for this PC
    void RzBitBtn12Click();    // 수금 결제[F5]
    void RzRadioGroup1Click();  // print kind chosen
    void SB_dbgdDblClick() override;
    // Tax invoice, its release and the lines to Excel.
    void RzBitBtn10Click();
    void RzBitBtn13Click();
    void bt_ExcelClick();
    void RzBitBtn15Click() { recheckStock(); }  // 재고확인

    // Shown where INSTALL_BUILTIN_STATEMENT is "1".
    QPushButton* bt_GuRaePRK = nullptr;
    static const QString kVariantSection;  // [판매전표] of the program's INI

    Ui::PanMae_IN_Form* ui;

  protected:
    void mainFormTotals() override;
    std::optional<ui::SettingsPreset> settingsPreset() const override;
    void afterSettings(const ui::SettingsOutcome& outcome) override;

  private:
    // Product and price choice.
    void bt_JP_DongClick();
    // bt_Ejun_DangaClick: the picker's row priced into the input row.
    void priceRow(const ProductValues& row) override;
    void pickedRow(const ProductValues& row) override;
    void clearRow() override;
    double offeredPrice(double price) const override;
    PriceContext priceContext(bool quantityPath) const;
    void showPrice(const PriceProposal& p);
    void fillSpec(const ProductValues& product);
    void fillFromProduct(const ProductValues& product);
    void repositionProduct();
    // Stock, sale and purchase price under the input row from Jae_Q1's
    // current product.
    void showProductFigures() override;
    // The invoice and copy buttons follow their windows' registration.
    void offerRegisteredWindows();
    QString invoiceWindow() const;
    // Laid out so that every command shows on a 1024x768 screen.
    void fitSmallScreens();
};

// The editor while it exists (nullptr otherwise), for the windows that fill
// its input row.
TPanMae_IN_Form* saleEditor();

}  // namespace vimbo::sales
