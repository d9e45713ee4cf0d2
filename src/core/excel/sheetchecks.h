#pragma once
// What the workbook imports share to check a sheet before they write: every
// value to be stored is tried first, and a refusal names the workbook row and
// the column title, so a bad cell never leaves half an import behind.
#include <QHash>
#include <QString>
#include <QStringList>

#include "core/error.h"
#include "core/numbers.h"

namespace vimbo::db {
class Connection;
}

namespace vimbo::excel {

struct Cell;

class ImportCheckError : public Error {
  public:
    using Error::Error;
};

// "[ 자료확인 ] 엑셀 n행 '제목': ", the start of every refusal of a cell.
QString cellPlace(int excelRow, const QString& title);

// The refusal of a sheet without some of the titles an import reads.
ImportCheckError missingTitlesError(const QStringList& titles);

// Byte widths of a table's text columns (a table name the program owns);
// 0 for a memo without a limit.
QHash<QString, int> textWidths(db::Connection& conn, const QString& table);

// Throws ImportCheckError, its message starting with place, when text has no
// cp949 form (naming the first such character) or takes more than width
// bytes (0: no limit).
void checkText(const QString& text, int width, const QString& place);

// A number cell, or a text cell holding a finite number; anything else throws
// ImportCheckError "place" + "숫자가 아닙니다. (text)".
double cellNumber(const Cell& cell, const QString& place);
// The same within the measure's range (core/numbers.h); beyond it throws
// ImportCheckError "place" + "999,999,999,999원을 넘는 금액은 …".
double cellNumber(const Cell& cell, Measure measure, const QString& place);

// An empty text or a business number (ten digits, or a resident number of
// thirteen); anything else throws ImportCheckError naming the place.
void checkBusinessNumber(const QString& text, const QString& place);

}  // namespace vimbo::excel
