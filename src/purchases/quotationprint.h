#pragma once
// What a quotation-family slip prints, apart from the window: the rows its
// pages hold, the printed supply value, VAT and total (the print's own
// rounding, not the stored totals), and the fills of the print tables for
// the quotation print, the price letter and the interior quotation.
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

struct PrintedTotals {
    double supply = 0;
    double vat = 0;
    double total = 0;
    QString vatWording;  // TopGitaS3: "부가세포함", "영세률적용" or "부가세별도"
};
// From the sum of the line amounts and the VAT item (0 "면세", 1 "세별도",
// 2 "세포함", 3 "영세", -1 none): the sum's whole part T; "세별도" adds
// trunc(T × 1.1 + 0.5) for T above 0 (trunc(T × 1.1) otherwise); "세포함"
// takes VAT trunc(T ÷ 11) out of T.
PrintedTotals quotationPrintTotals(double lineSum, int vatItem);

// The print of a slip of a title item (0..6): kbmMemTable1 gets the title
// record, kbmMemTable2 the lines as loaded (PANMAE_NO, newest key first)
// and fillers up to quotationPrintRows. datePrinted is "날짜인쇄함".
void fillQuotationPrint(const sales::SlipPrintData& slip, int titleItem, int vatItem,
                        bool datePrinted, db::Dataset& titles, db::Dataset& lines);

// The price letter of an official letter: "단가인상 공문서" over the lines.
void fillPriceLetter(const sales::SlipPrintData& slip, bool datePrinted, db::Dataset& titles,
                     db::Dataset& lines);

// The interior quotation: pages of 14 line rows, fillers up to a multiple of
// 14. Its totals: T the sum's whole part; "세별도" total trunc(T × 1.1);
// "세포함" VAT trunc(T ÷ 11); wording "부가세포함" with VAT, else "부가세별도".
int interiorPrintRows(int lines);
PrintedTotals interiorPrintTotals(double lineSum, int vatItem);
// The title record as the quotation's (item 0's title), with the slip's
// title, deposit and cash discount; the words and the balance (total less
// deposit and discount) state the printed total.
void fillInteriorPrint(const sales::SlipPrintData& slip, int vatItem, bool datePrinted,
                       db::Dataset& titles, db::Dataset& lines);

inline const QString kQuotationTemplate = QStringLiteral("R_판매_견적서_Fax1");
inline const QString kPriceLetterTemplate = QStringLiteral("R_DanGa_PRT");
inline const QString kInteriorTemplate = QStringLiteral("R_판매_견적서_인테리어");

}  // namespace vimbo::purchases
