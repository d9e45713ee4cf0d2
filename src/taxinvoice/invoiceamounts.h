#pragma once
// How the amounts of the four invoice forms follow each other
// (Invoice_Amount_Entry) and how an amount is drawn in per-digit cells
// (Amount_Digit_Cells). Pure functions: the windows pass what the user changed,
// which box holds the focus and the boxes' values, and write back the result.
//
//   TSaeGumMiFormA, TPanMae_Out_SaeGum_JJ_Form, TMaeIB_SaeGum_Form,
//   TMaeIB_IN_SaeGum_JJ_Form: every change of quantity, unit price, supply,
//   VAT or total -> Invoice_Amount_Entry; Button1Click -> Amount_Digit_Cells
#include <QString>
#include <QStringList>
#include <optional>

namespace vimbo::taxinvoice {

// The invoice titles (SS_GUBUN_S) in the order of every form's title list.
enum class InvoiceTitle { Tax = 0, Exempt = 1, ZeroRated = 2 };
bool exemptLike(InvoiceTitle t);
// The title a sales form opens on by itself is the exempt one when the current
// slip's title (SS_GUBUN_S) is not the tax title, the business's invoice kind
// (P_SAUPJA_GUBUN12) is not "1" and the customer's VAT mode (JAMGO_1) is "면세".
bool opensExempt(const QString& slipTitle, const QString& invoiceKind,
                 const QString& customerVatMode);

enum class Rounding { None, HalfAway, Truncate };
// round(x): halves away from zero; trunc(x): toward zero.
double applyRounding(Rounding r, double value);

// One row of the family table: where the four forms differ.
struct AmountRules {
    Rounding product;                // quantity × unit price -> supply
    Rounding vatFromSupply;          // supply -> VAT under the tax title
    bool vatBoxKeepsVat;             // the VAT is not recomputed while the VAT box has the focus
    bool vatOnlyWhileSupplyFocused;  // the VAT is recomputed only while the supply box has it
    Rounding vatFromTotal;           // total -> VAT under the tax title
    bool exemptTotalZeroesVat;       // an exempt total sets the VAT to 0 (else leaves it)
};
extern const AmountRules kPaperSalesRules;          // TSaeGumMiFormA
extern const AmountRules kElectronicSalesRules;     // TPanMae_Out_SaeGum_JJ_Form
extern const AmountRules kPaperPurchaseRules;       // TMaeIB_SaeGum_Form
extern const AmountRules kElectronicPurchaseRules;  // TMaeIB_IN_SaeGum_JJ_Form

enum class AmountBox { None, Quantity, UnitPrice, Supply, Vat, Total };

// The five boxes; an empty box has no value.
struct InvoiceAmounts {
    std::optional<double> quantity, unitPrice, supply, vat, total;
    bool operator==(const InvoiceAmounts&) const = default;
};

struct AmountEntry {
    InvoiceAmounts amounts;
    bool supplyCells = false;  // redraw the blank count and the supply cells
    bool vatCells = false;     // redraw the VAT cells
};

// What follows when the user (or code) changed box `changed` while `focused`
// holds the input focus.
AmountEntry Invoice_Amount_Entry(AmountBox changed, AmountBox focused, InvoiceTitle title,
                                 const InvoiceAmounts& values, const AmountRules& rules);

// An amount as plain decimal text: shortest form, no separators, no exponent.
QString plainAmountText(double value);

struct DigitCells {
    int blankCount = 0;  // 공란수: 11 minus the length of the text
    QStringList cells;   // `cells` entries, first the highest place; "" where empty
};
// The amount's text padded on the left to `cells` characters; only the first
// `cells` characters of a longer text appear.
DigitCells Amount_Digit_Cells(double value, int cells);

}  // namespace vimbo::taxinvoice
