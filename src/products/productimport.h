#pragma once
// Products imported from a workbook's first sheet, titled as the product
// list's export writes it: every row a new JAEPUM row. The whole sheet is
// checked first and written in one transaction, so a bad cell never leaves
// half an import behind and a mended sheet can be imported again as it is.
//
//   TJaePum_Excel_Load_Form::RzBitBtn1Click -> importProducts
#include <QDate>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/error.h"
#include "core/excel/excelreader.h"

namespace vimbo::db {
class Connection;
}

namespace vimbo::products::import {

// The 17 titles the first row must hold, in the order they are applied.
const QStringList& productImportTitles();

using excel::SheetRow;
using excel::dataRows;

// The message of a sheet that cannot be imported (missing titles, or the
// cells that cannot be stored, by row and title).
class ImportCheckError : public Error {
  public:
    using Error::Error;
};

// At most this many cell problems are named in one message.
inline constexpr int kProblemsShown = 20;

// Throws ImportCheckError naming every missing title, else the first
// kProblemsShown cells that hold no number where one belongs, a text without
// a cp949 form or a text longer than its column.
void checkProductSheet(db::Connection& conn, const excel::Sheet& sheet);

using ImportProgress = std::function<void(int done, int total)>;

// Checks, then inserts every row with the new-product defaults, the working
// date as price date and the save rules, keys taken as one block. Any error
// rolls the whole import back and is thrown. Returns the rows imported.
int importProducts(db::Connection& conn, const excel::Sheet& sheet, const QDate& workingDate,
                   const ImportProgress& progress = {});

}  // namespace vimbo::products::import
