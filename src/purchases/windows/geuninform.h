#pragma once
// TGeun_IN_Form: the editor of quotations, purchase orders, bills, delivery
// notes, work instructions, requests and statements (and, where the
// installation offers it, official letters). The customer window creates it
// on the current header (PanTop_Query1), its lines (SaeBu_Query1) and the
// customer (Go_Query1) and runs it modally. Its lines move no stock and no
// money; the title list decides the kind of the header and of every line.
#include <optional>

#include "sales/linesave.h"
#include "purchases/quotationprice.h"
#include "sales/slipprint.h"
#include "purchases/windows/quotationfamilyeditor.h"

namespace Ui {
class Geun_IN_Form;
}

namespace vimbo::purchases {

class TGeun_IN_Form : public QuotationFamilyEditor {
    Q_OBJECT
  public:
    explicit TGeun_IN_Form(QWidget* parent = nullptr);
    ~TGeun_IN_Form() override;

    static const QString kCaption;         // "견적/발주서 작성"
    static const QString kFormName;        // sections of the INI files
    static const QString kVariantSection;  // [견적전표] of the program's INI

    void FormCreate();
    void FormCloseQuery() override;
    customers::newslip::EditorControls presetControls() const override {
        return customers::newslip::editorControls(customers::newslip::kQuotationEditor);
    }

    // Input row: the published handlers drivers call.
    void RzBitBtn1Click() override;  // add (insert while bt_Insert reads "삽입저장...")
    void RzBitBtn2Click();           // change the current line
    void RzBitBtn3Click();           // delete the current line
    void RzBitBtn8Click() override;  // product search
    void sizeCaptionChanged() override;
    // The window's width as designed: wider with the product panel.
    int ownWidth() const;
    // The two single searches (hidden buttons): the sale side for every title
    // but the purchase order, which searches the purchase side. (The copy
    // dialog's opener, the base's RzBitBtn7Click, is RzBitBtn_7Click here.)
    void RzBitBtn7Click();
    void RzBitBtn11Click();
    void bt_JP_DongClick();  // the multi-product picker (P_GITA_12 "2")
    // Installation variants ([견적전표] 품명그룹검색, 규격배수 in the program's INI).
    void bt_GrubClick();     // product names, then
    void RzBitBtn14Click();  // the product of that name by its size (Enter in the size)
    void RzEdit3Change();    // the size as a factor of the amount

    // Header.
    void RzComboBox2Change();  // title chosen
    // Commands (닫기[F12] and 새전표[F6] are the base's).
    void RzBitBtn9Click();  // print
    void bt_DanGaClick();   // the price letter
    void RzBitBtn_7Click();  // 이전전표

    // The title list's item, -1 when none is chosen.
    int titleItem() const;

    Ui::Geun_IN_Form* ui;

  protected:
    // The quotation's terms and remarks, by their captions ("견적내용1" ...).
    std::vector<ui::CaptionedColumn> ownCaptions() const override {
        return {
            {"PANMAETOP", "NABPUM_YESNO", "RzLabel31"}, {"PANMAETOP", "NABPUM_DATE", "RzLabel32"},
            {"PANMAETOP", "GULJAE_IF", "RzLabel33"},    {"PANMAETOP", "NABPUM_JANGSO", "RzLabel34"},
            {"PANMAETOP", "BIGO_1", "RzLabel35"},       {"PANMAETOP", "BIGO_2", "RzLabel35"}};
    }
    void printSlip() override { RzBitBtn9Click(); }
    void completeSave(sales::LineSave& save) const override;
    void priceRow(const ProductValues& row) override { bt_Ejun_DangaClick(row); }
    void clearRow() override;
    void showLineProduct() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void searchSide(PriceSide side);
    void bt_Ejun_DangaClick(const ProductValues& row);
    QuotationPriceContext priceContext(PriceSide side) const;
    // Size and material number by P_GuGaek5, the focus after them.
    void fillSpec(const ProductValues& product);
    PriceSide side() const;
    // The size factor's amount after a search fills the row.
    void applySpecFactor(bool normalise);
    bool officialLetterOffered_ = false;
    bool twoStep_ = false;
    bool specFactor_ = false;
    int fittedName_ = 0;  // the name field's minimum width as the window fitted it
};

// The editor while it exists (nullptr otherwise), for the windows that fill
// its input row.
TGeun_IN_Form* quotationEditor();

}  // namespace vimbo::purchases
