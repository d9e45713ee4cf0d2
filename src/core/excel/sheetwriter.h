#pragma once
// A new .xlsx workbook with one sheet "Sheet1", written row by row with flat
// memory (rows go to a temporary file as they are written), its column widths
// fitted to the contents when it is closed.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/error.h"
#include "core/db/fbconnection.h"

namespace vimbo::excel {

class WriteError : public Error {
  public:
    explicit WriteError(const std::string& what) : Error(QString::fromStdString(what)) {}
};

// How a column's values are written: text as text cells in a column formatted
// "@", memo text with its line breaks as blanks, numbers as numbers, dates as
// dates shown "yyyy-mm-dd"; Plain decides by each value.
enum class ColumnKind { Plain, Text, Memo, Number, Date };
ColumnKind kindOf(const db::ColumnInfo& column);

// Width of a text in Excel's character units, Hangul and other wide
// characters counting double.
int displayWidth(const QString& text);

// A value as one line of text (the clipboard's form of a cell).
QString cellText(const QVariant& value, ColumnKind kind);

// The Excel number format of a display format of the program's grids
// ("#,##0", "#,##0.##", ",0.##;-,0.##"); empty for date and text pictures.
QString numberPicture(const QString& displayFormat);

class SheetWriter {
  public:
    // Throws WriteError when the folder of path cannot take the file.
    SheetWriter(const QString& path, std::vector<ColumnKind> kinds);
    ~SheetWriter();
    SheetWriter(const SheetWriter&) = delete;
    SheetWriter& operator=(const SheetWriter&) = delete;

    // The number format of a column's numbers (an Excel picture such as
    // "#,##0"); without one they show as Excel's general numbers.
    void setNumberFormat(int column, const QString& picture);
    // Row 1: the titles, as text.
    void writeTitles(const QStringList& titles);
    // The next row; values beyond the columns are ignored.
    void writeRow(const std::vector<QVariant>& values);
    int rowsWritten() const { return row_; }
    // Fits the widths and writes the file; throws WriteError.
    void close();

  private:
    void put(int column, const QVariant& value);
    void note(int column, int width);
    struct Book;
    std::unique_ptr<Book> book_;
    QString path_;
    std::vector<ColumnKind> kinds_;
    std::vector<int> widths_;
    std::vector<int> numberFormats_;  // per column: index into the book's formats, -1 none
    int row_ = 0;
};

}  // namespace vimbo::excel
