#pragma once
// The one reader of the workbooks users bring: the first worksheet of an .xlsx
// (zip) or an Excel 97-2003 .xls file, as rows of cells. Row 0 holds the titles.
#include <QDateTime>
#include <QString>
#include <vector>

#include "core/error.h"

namespace vimbo::excel {

struct Cell {
    enum class Kind { Empty, Text, Number, Date };
    Kind kind = Kind::Empty;
    QString text;       // Text
    double number = 0;  // Number; a date's serial value as stored
    QDateTime date;     // Date

    bool isEmpty() const { return kind == Kind::Empty || (kind == Kind::Text && text.isEmpty()); }
    // What the cell reads as text: a whole number without ".0" ("1234"), a
    // date "YYYY-MM-DD" (with " HH:MM:SS" when it has a time of day).
    QString toText() const;
};

struct Sheet {
    QString name;
    std::vector<std::vector<Cell>> rows;  // rows placed by their number; gaps stay empty
    int columnCount() const;
    // The cell at (row, column); an empty cell outside the stored ones.
    const Cell& at(int row, int column) const;
};

// A workbook that cannot be read: damaged, encrypted, or no workbook at all.
class ReadError : public Error {
  public:
    explicit ReadError(const std::string& why)
        : Error(why, QStringLiteral("엑셀파일을 읽을 수 없습니다.")) {}
};

// Reads the first worksheet. A zip is read as .xlsx (the first sheet in the
// workbook's order), anything else as .xls; .xls formula cells come back empty.
Sheet readFirstSheet(const QString& path);

// The data rows of a sheet: every row after the titles that has a value,
// each with its 1-based row number in the workbook.
struct SheetRow {
    int excelRow = 0;
    int index = 0;  // into Sheet::rows
};
std::vector<SheetRow> dataRows(const Sheet& sheet);

}  // namespace vimbo::excel
