#pragma once
// The one reader of the workbooks users bring: the first worksheet of an .xlsx
// (zip) or an Excel 97-2003 .xls file, as the cells it holds. Row 0 holds the
// titles. Memory follows the cells present, never a row's last column, and
// every workbook is read within ceilings (file size, a part's inflated size
// and its ratio to the packed size, rows, cells, text, a cell's text): text
// is counted as it is read, and a book past a ceiling is refused before it
// fills memory.
#include <QDateTime>
#include <QString>
#include <deque>
#include <vector>

#include "core/error.h"

namespace vimbo::excel {

struct Cell {
    enum class Kind : quint8 { Empty, Text, Number, Date };
    Kind kind = Kind::Empty;
    QString text;       // Text
    double number = 0;  // Number; a date's serial value as stored
    QDateTime date;     // Date

    bool isEmpty() const { return kind == Kind::Empty || (kind == Kind::Text && text.isEmpty()); }
    // What the cell reads as text: a whole number without ".0" ("1234"), a
    // date "YYYY-MM-DD" (with " HH:MM:SS" when it has a time of day).
    QString toText() const;
};

class Sheet {
  public:
    QString name;
    // The last row holding a value, plus one; rows between may be empty.
    int rowCount() const { return rows_; }
    // The last column holding a value, plus one.
    int columnCount() const { return columns_; }
    // The cell at (row, column), both 0-based; an empty cell where none is held.
    Cell at(int row, int column) const;
    bool rowIsEmpty(int row) const;
    // The rows holding a value, in order.
    std::vector<int> rowsHeld() const;
    qint64 cellCount() const { return qint64(cells_.size()); }
    // A sheet made in memory from rows of cells (row 0 the titles).
    static Sheet fromRows(const std::vector<std::vector<Cell>>& rows);

  private:
    friend class SheetBuilder;
    // The texts of a sheet one after another in a few large blocks: a
    // sheet of millions of short texts holds no allocation per text.
    class Texts {
      public:
        // Where a text stands; kNone for the empty text.
        using Ref = quint64;
        static constexpr Ref kNone = ~Ref(0);
        Ref add(QStringView text);
        QStringView at(Ref ref) const;
        // Takes other's blocks after its own; a Ref of other becomes
        // moved(ref, the returned shift).
        quint32 absorb(Texts&& other);
        static Ref moved(Ref ref, quint32 shift);

      private:
        std::vector<std::vector<char16_t>> blocks_;
    };
    // A cell in 24 bytes: its place, kind and value; a text by where it
    // stands, a date by its day and time.
    struct Held {
        enum Flag : quint8 { kShared = 1, kInvalidDate = 2 };  // kShared: value is the index
        qint32 row = 0;
        quint16 column = 0;
        Cell::Kind kind = Cell::Kind::Empty;
        quint8 flags = 0;
        double number = 0;
        quint64 value = 0;  // Text: a Texts::Ref; Date: Julian day and milliseconds

        bool isEmpty() const {
            return kind == Cell::Kind::Empty || (kind == Cell::Kind::Text && value == Texts::kNone);
        }
    };
    Cell cellOf(const Held& h) const;
    // In row and column order. A deque grows without moving what it holds:
    // no moment holds the cells twice.
    std::deque<Held> cells_;
    Texts texts_;
    int rows_ = 0, columns_ = 0;
};

// The ceilings of a read. A workbook past one is refused, naming it.
struct Limits {
    qint64 fileBytes = 64ll << 20;
    qint64 partBytes = 256ll << 20;  // one part of an .xlsx, inflated
    qint64 ratio = 100;              // inflated : packed, for parts past ratioFloor
    qint64 ratioFloor = 1ll << 20;
    int rows = 200000;                 // rows holding a value
    qint64 cells = 2000000;            // cells holding a value (.xls: as its sheets declare)
    qint64 textCharacters = 24000000;  // of the texts held, shared and inline alike
    qint64 cellCharacters = 32767;     // of one cell: the spreadsheet's own limit
};

// A workbook that cannot be read: missing, empty, no workbook at all,
// damaged, encrypted, or past a ceiling. Its message names the file and the
// reason: "[ 엑셀파일 확인 ] 주문서.xlsx: 빈 파일입니다."
class ReadError : public Error {
  public:
    ReadError(const QString& path, const QString& reason, const std::string& why);
    const QString& reason() const { return reason_; }

  private:
    QString reason_;
};

// Reads the first worksheet. A zip is read as .xlsx (the first sheet in the
// workbook's order), an OLE2 file as .xls; .xls formula cells come back empty.
Sheet readFirstSheet(const QString& path, const Limits& limits = Limits{});

// The data rows of a sheet: every row after the titles that has a value,
// each with its 1-based row number in the workbook.
struct SheetRow {
    int excelRow = 0;
    int index = 0;  // the 0-based row for Sheet::at
};
std::vector<SheetRow> dataRows(const Sheet& sheet);

}  // namespace vimbo::excel
