#pragma once
// What the preview's print button decides, apart from the window: which
// preprinted-form template a caption prints, which flag a print sets, the typed
// zoom, and the Temp folder that every preview starts empty.
#include <QString>
#include <optional>

namespace vimbo::db {
class Dataset;
}

namespace vimbo::preview {

// Captions of the preview that tell its print button what to do.
extern const char* const kDefaultCaption;        // "출력물 미리보기"
extern const char* const kPlainPaperCaption;     // "순백지 출력물 미리보기"
extern const char* const kFormStatementCaption;  // "폼 거래명세서 미리보기"
extern const char* const kFormReceiptCaption;    // "폼 영수증 미리보기"

// The template (file name in Report_V) the print button loads for a caption, from
// the settings P_GuRae_Form6 and P_GuGaek5; empty when it prints what is shown.
QString preprintedTemplate(const QString& caption, const QString& guRaeForm6,
                           const QString& guGaek5);

// After a print from the default caption: a quotation-family slip (kinds 9 to 15)
// whose GEUN_PRT is not "1" gets "1" and is posted. True when it changed.
bool markQuotationPrinted(db::Dataset& slipHeader);

// After a print under another caption, a fax or an e-mail: T32LOGI "1" and post,
// unless it already reads "1". True when it changed.
bool markStatementPrinted(db::Dataset& slipHeader);

// The zoom a typed text asks for ("150 %" -> 1.5); at least 0.25; nothing when no
// number is left.
std::optional<double> parseZoom(const QString& typed);

// Deletes every file in the program folder's Temp/; files that cannot be
// deleted are skipped.
void emptyTempFolder();

}  // namespace vimbo::preview
