#pragma once
// What a quotation-family slip prints, apart from the window: the rows its
// pages hold and the fills of the print tables for the quotation print, the
// price letter and the interior quotation. The quotation and the interior
// quotation state what the slip stores: its supply value, VAT and total,
// the words of its total and the balance left of it, under every rounding
// the totals may have used.
//
//   TGeun_IN_Form::RzBitBtn9Click -> quotationPrintRows, fillQuotationPrint
//   TGeun_IN_Form::bt_DanGaClick  -> fillPriceLetter
//   TGeun_IN_Form_2::RzBitBtn9Click -> fillInteriorPrint
#include <QString>

#include "sales/slipprint.h"

namespace vimbo::db {
class Dataset;
}

namespace vimbo::purchases {

// Rows printed for a number of lines: 19 on the first page and 32 on each
// further one, at most five pages; 0 when the lines do not fit (over 147).
int quotationPrintRows(int lines);
inline constexpr int kQuotationPrintMaxLines = 147;

// The print of a slip of a title item (0..6): kbmMemTable1 gets the title
// record, kbmMemTable2 the lines as loaded (PANMAE_NO, newest key first)
// and fillers up to quotationPrintRows. The VAT item (3 "영세") words a slip
// without VAT "영세률적용". datePrinted is "날짜인쇄함".
void fillQuotationPrint(const sales::SlipPrintData& slip, int titleItem, int vatItem,
                        bool datePrinted, db::Dataset& titles, db::Dataset& lines);

// The price letter of an official letter: "단가인상 공문서" over the lines.
void fillPriceLetter(const sales::SlipPrintData& slip, bool datePrinted, db::Dataset& titles,
                     db::Dataset& lines);

// The interior quotation: pages of 14 line rows, fillers up to a multiple of
// 14; the title record as the quotation's (item 0's title), with the slip's
// title, deposit, cash discount and the balance the deposit dialog states.
int interiorPrintRows(int lines);
void fillInteriorPrint(const sales::SlipPrintData& slip, bool datePrinted, db::Dataset& titles,
                       db::Dataset& lines);

inline const QString kQuotationTemplate = QStringLiteral("R_판매_견적서_Fax1");
inline const QString kPriceLetterTemplate = QStringLiteral("R_DanGa_PRT");
inline const QString kInteriorTemplate = QStringLiteral("R_판매_견적서_인테리어");

}  // namespace vimbo::purchases
