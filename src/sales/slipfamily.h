#pragma once
// The slip families the shared line save and slip close serve: what stock,
// money and totals a slip of each family moves.
#include <QString>

namespace vimbo::sales {

enum class SlipFamily {
    Sale,       // stock out, receivable, profit
    Purchase,   // stock in, payable
    Quotation,  // quotation-family documents: lines and totals only
    Interior,   // interior quotations: as Quotation, lines by their own rules
};

// Lines of the quotation family's totals and close (Quotation, Interior).
inline bool quotationTotals(SlipFamily f) {
    return f == SlipFamily::Quotation || f == SlipFamily::Interior;
}

// One title of the quotation-family editor's title list: the kind written
// into the header and its lines, and what a print of it says.
struct QuotationTitle {
    int item;              // RzComboBox2's item
    QString listText;      // the item's text
    int kind;              // JUNPU_GUBUN, and SAE_GUBUN of the lines
    QString kindText;      // JUNPU_GUBUN_S
    QString lineText;      // SAEBU_GIBUN_NAME of the lines
    QString printedTitle;  // TITLE_HANGUL ("" for the official letter)
    QString printedLine;   // TITLE_Name
};

// Items 0 to 6 are the standard list; 7, the official letter, is offered only
// where the installation switches it on.
inline constexpr int kQuotationStandardItems = 7;
inline constexpr int kOfficialLetterItem = 7;
inline constexpr int kPurchaseOrderItem = 1;
inline const QString kOfficialLetterText = QStringLiteral("공문서");

// The title of a list item, nullptr outside 0..7.
const QuotationTitle* quotationTitle(int item);
// The title of a stored kind (9..15, 20000), nullptr for any other.
const QuotationTitle* quotationTitleOfKind(int kind);

}  // namespace vimbo::sales
