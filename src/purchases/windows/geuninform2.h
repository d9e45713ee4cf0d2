#pragma once
// TGeun_IN_Form_2: the interior (curtain) quotation editor. The customer
// window creates it on a "견적2" header it has just written (PanTop_Query1),
// its lines (SaeBu_Query1) and the customer (Go_Query1) and runs it modally.
// The slip needs a title of its own before its first line; each line names
// the room and the curtain kind; the amount is always quantity × unit price.
// Nothing here moves stock or money: the deposit is for the document only.
#include <QStringList>

#include "purchases/quotationprice.h"
#include "purchases/windows/quotationfamilyeditor.h"

namespace Ui {
class Geun_IN_Form_2;
}

namespace vimbo::purchases {

class TGeun_IN_Form_2 : public QuotationFamilyEditor {
    Q_OBJECT
  public:
    explicit TGeun_IN_Form_2(QWidget* parent = nullptr);
    ~TGeun_IN_Form_2() override;

    static const QString kCaption;         // "인테리어 견적작성"
    static const QString kFormName;        // sections of the INI files
    static const QString kVariantSection;  // [인테리어견적] of the program's INI
    static const QStringList kRooms;         // the room list ("적   요")
    static const QStringList kCurtainKinds;  // the curtain kinds ("내   역")

    void FormCreate();
    void FormCloseQuery() override;
    customers::newslip::EditorControls presetControls() const override {
        return customers::newslip::editorControls(customers::newslip::kInteriorEditor);
    }

    // Input row: the published handlers drivers call.
    void RzBitBtn1Click() override;  // add the row as a new line
    void RzBitBtn2Click();           // change the current line
    void RzBitBtn3Click();           // delete the current line
    void RzBitBtn8Click() override;  // product search (also Enter and F3 in the name)
    void RzBitBtn7Click();           // the search itself (hidden "판매상품")

    // Commands.
    void RzBitBtn6Click();   // 이전전표입력: the slip copy dialog
    void RzBitBtn12Click();  // 선결제: the deposit dialog, with lines only
    void RzBitBtn9Click();   // 인쇄 하기[F9]

    // The title field: entered, left.
    void RzDBEdit5Enter();
    void RzDBEdit5Exit();

    Ui::Geun_IN_Form_2* ui;

  protected:
    // The title and the deposit panel, by their captions ("전표제목", "계 약 금" ...).
    std::vector<ui::CaptionedColumn> ownCaptions() const override {
        return {{"PANMAETOP", "PANMAENAME", "RzLabel7"},
                {"PANMAETOP", "NMONEY", "RzLabel11"},
                {"PANMAETOP", "DCPAY", "RzLabel12"},
                {"PANMAETOP", "IBGUM_PAY1", "RzLabel13"},
                {"PANMAETOP", "NABPUM_DATE", "RzLabel20"}};
    }
    void printSlip() override { RzBitBtn9Click(); }
    void priceRow(const ProductValues& row) override;
    void clearRow() override;
    void showLineProduct() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The header posted before a line command; false when that failed.
    bool postHeader();
    void amountFollows();
    // Enter in the row where this editor walks differently; true when used.
    bool enterIn(QObject* field);
};

// The editor while it exists (nullptr otherwise), for the windows that fill
// its input row.
TGeun_IN_Form_2* interiorEditor();

}  // namespace vimbo::purchases
