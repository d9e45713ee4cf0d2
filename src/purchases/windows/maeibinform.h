#pragma once
// TMaeIB_IN_Form: the purchase slip editor. The customer window writes the
// header (kind 6) and makes it current in PanTop_Query1 with its lines in
// SaeBu_Query1 and the supplier in Go_Query1, presets the editor and runs it
// modally (F7 in a loop for new slips, once for an existing one); the editor
// never writes a header itself. Closing commits the slip: its totals and the
// supplier's payable balance, or a header left without lines deleted.
#include "sales/pricechoice.h"
#include "sales/windows/slipeditorbase.h"

namespace Ui {
class MaeIB_IN_Form;
}

namespace vimbo::purchases {

class TMaeIB_IN_Form : public sales::SlipEditorBase {
    Q_OBJECT
  public:
    explicit TMaeIB_IN_Form(QWidget* parent = nullptr);
    ~TMaeIB_IN_Form() override;

    static const QString kCaption;         // "구매전표 작성"
    static const QString kFormName;        // sections of the INI files
    static const QString kVariantSection;  // [구매전표] of the program's INI
    static const QString kPurchaseKind;    // "매입"
    static const QString kReturnKind;      // "반출"

    void FormCreate();
    void FormCloseQuery() override;
    customers::newslip::EditorControls presetControls() const override {
        return customers::newslip::editorControls(customers::newslip::kPurchaseEditor);
    }
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers) override;

    // Input row: the published handlers drivers call.
    void RzBitBtn1Click() override;  // 추가저장 (삽입저장 while bt_Insert says so)
    void RzBitBtn2Click();           // 수정저장
    void RzBitBtn3Click();           // 항목삭제
    void RzBitBtn8Click() override;  // product search
    void SB_dbgdDblClick() override;  // the current line into the row
    void bt_JP_DongClick();          // the multi-product lookup

    void RzBitBtn4Click();  // 닫기(F12)
    void RzBitBtn6Click();  // 새전표[F6]
    void RzBitBtn14Click();  // 재고확인
    void RzBitBtn12Click();  // 지급 결제[F5]
    void RzBitBtn9Click();   // 인쇄 하기[F9]
    void RzBitBtn10Click();  // 매입 세금 계산
    void RzBitBtn13Click();  // 부가세
    void bt_ExcelClick();    // 엑셀전환

    // The pallet counts of the wide layout: entering blanks a 0, leaving
    // writes 0 into an empty one.
    void spinEnter(QLineEdit* spin);
    void spinExit(QLineEdit* spin);

    Ui::MaeIB_IN_Form* ui;

  protected:
    // The pallet counts, by their captions.
    std::vector<ui::CaptionedColumn> ownCaptions() const override {
        return {{"PANMAETOP", "TOP_N_1", "RzLabel28"}, {"PANMAETOP", "TOP_N_2", "RzLabel29"}};
    }
    void mainFormTotals() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The buttons of windows another library registers follow their registration.
    void offerRegisteredWindows();
    sales::PriceContext priceContext() const;
    // A chosen product (its JAEPUM row) into the row, priced for the supplier.
    void fillFromProduct(const ProductValues& product);
    // bt_Ejun_DangaClick: the picker's row: price, quantity from its mark, size.
    void priceRow(const ProductValues& row) override;
    void clearRow() override;
    void fillSpec(const ProductValues& product);
    void showInitialPrice(bool initial);
};

// The editor while it exists (nullptr otherwise), for the windows that fill
// its input row.
TMaeIB_IN_Form* purchaseEditor();

}  // namespace vimbo::purchases
