/*
 * Keeps quantity, unit price, supply, VAT and total of an invoice form in step, and splits an
 * amount into single-digit cells. Invoice_Amount_Entry copies the boxes, picks a rule by the box
 * that changed, and lets the focused box decide whether derived values may be overwritten. An
 * AmountRules table supplies the rounding and the differences between forms. Nothing is stored
 * between calls.
 */
#include "taxinvoice/invoiceamounts.h"

#include <QLocale>
#include <cmath>

#include "core/slips/invoicemarks.h"
#include "core/slips/slips.h"

namespace vimbo::taxinvoice {

// The initialisers are positional and must follow the field order of AmountRules. The rounding
// shows at the edges: a total of 10,005 gives a VAT of 909.54…, which HalfAway makes 910 and
// Truncate 909.
const AmountRules kPaperSalesRules{
    Rounding::HalfAway, Rounding::HalfAway, true, false, Rounding::HalfAway, true};
const AmountRules kElectronicSalesRules{
    Rounding::HalfAway, Rounding::HalfAway, false, false, Rounding::HalfAway, true};
const AmountRules kPaperPurchaseRules{Rounding::None, Rounding::Truncate, false,
                                      true,           Rounding::Truncate, false};
const AmountRules kElectronicPurchaseRules{
    Rounding::Truncate, Rounding::Truncate, false, false, Rounding::Truncate, true};

// Zero-rated counts as exempt here, not just the exempt title.
bool exemptLike(InvoiceTitle t) { return t != InvoiceTitle::Tax; }

bool opensExempt(const QString& slipTitle, const QString& invoiceKind,
                 const QString& customerVatMode) {
    return slipTitle != InvoiceTitleText::Tax && invoiceKind != QLatin1String("1") &&
           customerVatMode.trimmed() == VAT_GuBun_Code::TaxFree;
}

double applyRounding(Rounding r, double value) {
    switch (r) {
        case Rounding::None:
            return value;
        case Rounding::Truncate:
            return std::trunc(value);
        case Rounding::HalfAway:
            // Negative values need the half subtracted: -2.5 becomes -3, whereas adding 0.5 would
            // give -2.
            return value >= 0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
    }
    return value;
}

namespace {

bool entryBox(AmountBox b) {
    return b == AmountBox::Quantity || b == AmountBox::UnitPrice || b == AmountBox::Supply ||
           b == AmountBox::Vat;
}

void supplyRule(AmountEntry& e, AmountBox focused, InvoiceTitle title, const AmountRules& rules) {
    InvoiceAmounts& a = e.amounts;
    if (!a.supply || !a.vat) return;
    // This branch runs whatever box has the focus, and leaves the VAT value and its cells alone.
    if (exemptLike(title)) {
        a.total = *a.supply;
        e.supplyCells = true;
        return;
    }
    // While the total box has the focus, supply and VAT were derived from it; recomputing here
    // would change the total under the user's typing.
    if (!entryBox(focused)) return;
    // With vatOnlyWhileSupplyFocused, typing a quantity changes the supply but keeps the old VAT,
    // and the total adds the two.
    const bool recompute = rules.vatOnlyWhileSupplyFocused
                               ? focused == AmountBox::Supply
                               : !(rules.vatBoxKeepsVat && focused == AmountBox::Vat);
    if (recompute) a.vat = applyRounding(rules.vatFromSupply, *a.supply / 10.0);
    a.total = *a.supply + *a.vat;
    e.supplyCells = e.vatCells = true;
}

void totalRule(AmountEntry& e, AmountBox focused, InvoiceTitle title, const AmountRules& rules) {
    InvoiceAmounts& a = e.amounts;
    // A total that supplyRule derived must not feed back, so only a focused total counts.
    if (focused != AmountBox::Total || !a.total) return;
    if (exemptLike(title)) {
        a.supply = *a.total;
        if (rules.exemptTotalZeroesVat) a.vat = 0.0;
    } else {
        a.vat = applyRounding(rules.vatFromTotal, *a.total / 11.0);
        // Taking the supply as the remainder keeps the sum exact: 10,005 with a VAT of 910 leaves
        // 9,095.
        a.supply = *a.total - *a.vat;
    }
    e.supplyCells = e.vatCells = true;
}

}  // namespace

AmountEntry Invoice_Amount_Entry(AmountBox changed, AmountBox focused, InvoiceTitle title,
                                 const InvoiceAmounts& values, const AmountRules& rules) {
    AmountEntry e{values};
    InvoiceAmounts& a = e.amounts;
    switch (changed) {
        case AmountBox::Quantity:
        case AmountBox::UnitPrice:
            // An empty or zero factor leaves a directly typed supply untouched.
            if (!a.quantity || !a.unitPrice || *a.quantity == 0 || *a.unitPrice == 0) break;
            a.supply = applyRounding(rules.product, *a.quantity * *a.unitPrice);
            supplyRule(e, focused, title, rules);
            break;
        case AmountBox::Supply:
        case AmountBox::Vat:
            supplyRule(e, focused, title, rules);
            break;
        case AmountBox::Total:
            totalRule(e, focused, title, rules);
            break;
        case AmountBox::None:
            break;
    }
    return e;
}

QString plainAmountText(double value) {
    // Also catches negative zero, which would otherwise print as "-0".
    if (value == 0 || !std::isfinite(value)) return QStringLiteral("0");
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

DigitCells Amount_Digit_Cells(double value, int cells) {
    const QString text = plainAmountText(value);
    const QChar pad = QLatin1Char('A');
    // The pad letter cannot occur in the amount's text, so it marks empty cells without doubt:
    // 12345 in 7 cells becomes "AA12345", two empty cells and five digits.
    const QString padded = text.size() >= cells ? text : QString(cells - text.size(), pad) + text;
    DigitCells d;
    // Independent of `cells`: 12345 gives 6, and a text longer than 11 characters gives a negative
    // count.
    d.blankCount = 11 - int(text.size());
    for (int i = 0; i < cells; ++i)
        d.cells << (padded.at(i) == pad ? QString() : QString(padded.at(i)));
    return d;
}

}  // namespace vimbo::taxinvoice
