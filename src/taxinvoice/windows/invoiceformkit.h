#pragma once
// What the invoice forms share: their amount boxes kept in step by
// Invoice_Amount_Entry, the exempt layout, the digit cells, the party
// labels, openers' arguments by object name, and the error edge.
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

#include "taxinvoice/invoiceamounts.h"

class QDialog;
class QWidget;

namespace vimbo::taxinvoice {

class AmountEdit;

// The boxes CurrencyEdit3 (quantity), CurrencyEdit4 (unit price),
// CurrencyEdit1 (supply), CurrencyEdit2 (VAT) and RxCalcEdit1 (total) of a form.
class AmountBoxes : public QObject {
    Q_OBJECT
  public:
    using Redraw = std::function<void(bool supplyCells, bool vatCells)>;
    AmountBoxes(QWidget* form, const AmountRules& rules, std::function<InvoiceTitle()> title,
                Redraw redraw);

    AmountEdit *quantity, *unitPrice, *supply, *vat, *total;

    // The rule for a change of `changed`, with the focus where it is.
    void run(AmountBox changed);
    AmountBox focused() const;
    InvoiceAmounts values() const;
    // Writes the boxes without running the rules.
    void setQuietly(AmountEdit* box, std::optional<double> value);

  private:
    AmountRules rules_;
    std::function<InvoiceTitle()> title_;
    Redraw redraw_;
    bool computing_ = false;
};

// The exempt layout (titles 1 and 2) or the tax-invoice layout of a form:
// the VAT heading Label65 and the item line's Label73 renamed, the VAT cells,
// their headings (Label54 .. Label62, Label74 for 십억), the remarks heading
// Label66, the item line's Label81, the VAT box and its frame Shape55 hidden.
void showTitleLayout(QWidget* form, bool exempt);
// The blank count Label87, the supply cells Label88 .. Label97 and the VAT
// cells Label98 .. Label106.
void drawSupplyCells(QWidget* form, double supply);
void drawVatCells(QWidget* form, double vat);
void clearVatCells(QWidget* form);

// The own company's labels DBText_SaUpNo, DBText_UserSangHo, ... on SYSUSER
// and the customer's DBText_Go_* on Go_Query1's current row, where the form has them.
void fillPartyLabels(QWidget* form);

// Openers' values by object name: a date edit takes "YYYY-MM-DD" or a date,
// a line edit text or a number.
void applyArgs(QWidget* form, const QVariantMap& args);

// The automatic exempt title: the current slip's SS_GUBUN_S is not the tax
// title, P_SaUpJa_GuBun12 is not "1" and the customer's JAMGO_1 is "면세".
bool automaticExemptTitle();

// "인쇄 저장" of the paper invoices saves, then prints. A print straight to
// the printer (form paper, no print edit) with no printer set up is refused
// before anything is saved, in one box that says so: false then.
bool printerReadyBeforeSave(bool direct);
// What the box of a print that failed after the save adds.
inline const QString kSavedNotPrintedNote = QStringLiteral(
    "세금계산서는 저장했습니다. 다시 인쇄하시려면 \"인쇄만함\"을 이용하시기 바랍니다.");

// The window's edge: every error shown in Korean, the window left usable.
void guard(const std::function<void()>& f);

}  // namespace vimbo::taxinvoice
