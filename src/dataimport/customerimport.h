#pragma once
// Partners imported from a workbook's first sheet: every row a new GOGAEK
// row, with its carried-forward receivable slip when 총미수금 is not 0. The
// whole sheet is checked before anything is written, and written in one
// transaction, so a bad cell never leaves half an import behind.
#include <QStringList>
#include <functional>

#include "core/excel/excelreader.h"
#include "core/excel/sheetchecks.h"

namespace vimbo {
class TDM1;
}

namespace vimbo::dataimport {

using excel::cellPlace;
using excel::checkText;
using excel::ImportCheckError;
using excel::missingTitlesError;
using excel::textWidths;

// The 27 titles the first row must hold, in the order they are applied.
const QStringList& customerImportTitles();

using excel::SheetRow;
using excel::dataRows;

// Every missing title, then the first cell that cannot be stored: a number
// column that holds no number, a text without a cp949 form, a text longer
// than its column. Throws ImportCheckError with the message to show.
void checkCustomerSheet(TDM1& dm, const excel::Sheet& sheet);

struct CustomerImportResult {
    int customers = 0;
    int slips = 0;
};

using ImportProgress = std::function<void(int done, int total)>;

// Checks, then writes every row (keys reserved in one block per counter).
// Any error rolls the whole import back and is thrown.
CustomerImportResult importCustomers(TDM1& dm, const excel::Sheet& sheet,
                                     const ImportProgress& progress = {});

}  // namespace vimbo::dataimport
