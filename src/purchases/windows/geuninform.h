#pragma once
// TGeun_IN_Form: the editor of quotations, purchase orders, bills, delivery
// notes, work instructions, requests and statements (and, where the
// installation offers it, official letters). The customer window creates it
// on the current header (PanTop_Query1), its lines (SaeBu_Query1) and the
// customer (Go_Query1) and runs it modally. Its lines move no stock and no
// money; the title list decides the kind of the header and of every line.
#include "sales/linesave.h"
#include "sales/windows/slipeditorbase.h"

namespace Ui {
class Geun_IN_Form;
}

namespace vimbo::purchases {

class TGeun_IN_Form : public sales::SlipEditorBase {
    Q_OBJECT
  public:
    explicit TGeun_IN_Form(QWidget* parent = nullptr);
    ~TGeun_IN_Form() override;

    static const QString kCaption;         // "견적/발주서 작성"
    static const QString kFormName;        // sections of the INI files
    static const QString kVariantSection;  // [견적전표] of the program's INI

    void FormCreate();
    void FormCloseQuery() override;
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers) override;

    // Input row: the published handlers drivers call.
    void RzBitBtn1Click() override;  // add (insert while bt_Insert reads "삽입저장...")
    void RzBitBtn2Click();           // change the current line
    void RzBitBtn3Click();           // delete the current line
    void RzBitBtn5Click() override;  // clear the row
    void RzBitBtn8Click() override;  // product search
    void SB_dbgdDblClick();          // the current line into the row

    // Header.
    void RzComboBox2Change();  // title chosen
    // Commands.
    void RzBitBtn4Click();  // 닫기[F12]
    void RzBitBtn10Click();  // 새전표[F6]
    void RzBitBtn9Click();  // print
    void RzBitBtn_7Click();  // 이전전표
    void bt_ExcelClick();

    // The title list's item, -1 when none is chosen.
    int titleItem() const;

    Ui::Geun_IN_Form* ui;

  protected:
    void mainFormTotals() override;
    money::TotalsResult computeTotals(int headerKey, const money::HeaderValues& h) override;

    void completeSave(sales::LineSave& save) const override;

  private:
    bool officialLetterOffered_ = false;
};

// The editor while it exists (nullptr otherwise), for the windows that fill
// its input row.
TGeun_IN_Form* quotationEditor();

}  // namespace vimbo::purchases
