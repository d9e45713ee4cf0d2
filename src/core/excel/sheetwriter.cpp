/*
 * Writes rows of QVariant values to an .xlsx file through libxlsxwriter, and turns single values
 * into clipboard text. The column kinds given to the constructor decide in put() how a value is
 * stored, and the width of what is stored is collected on the way. Number formats have to be set
 * before the rows they apply to, then come titles, rows and close(). Widths are known only after
 * the last row, so close() sets them just before the file is packed. A writer destroyed without
 * close() removes its file.
 */
#include "core/excel/sheetwriter.h"

#include <ibase.h>
#include <xlsxwriter.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vimbo::excel {

namespace {

constexpr int kMaxText = 32767;  // characters Excel keeps in one cell
// Upper bound of a fitted column in character units, so that one long memo does not push the other
// columns off the screen.
constexpr int kMaxWidth = 80;

// True for ranges drawn two units broad: Hangul, CJK, fullwidth forms and the planes from U+20000.
// Halfwidth forms from U+FF61 stay outside and count as one.
bool wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}

QString oneLine(QString s) {
    // The pair goes first: replaced singly, "a\r\nb" would get two blanks instead of one.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

// Goes by the stored type, not by whether the value would convert: the string "12" is no number
// here.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

bool isDate(const QVariant& v) {
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

QDateTime dateTimeOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    return v.toDateTime();
}

// Fifteen significant digits are what Excel keeps, so 0.1 + 0.2 reads 0.3 and not
// 0.30000000000000004.
QString numberText(double d) { return QString::number(d, 'g', 15); }

}  // namespace

// The workbook owns the sheet and the formats, so these raw pointers die with workbook_close().
// numbers[i] is the format made for numberPictures[i]; both lists grow together. tmpdir lives here
// because the workbook options are given a pointer into it.
struct SheetWriter::Book {
    lxw_workbook* wb = nullptr;
    lxw_worksheet* ws = nullptr;
    lxw_format* text = nullptr;
    lxw_format* date = nullptr;
    std::vector<lxw_format*> numbers;
    QStringList numberPictures;
    QByteArray tmpdir;
    ~Book() {
        // A book never closed leaves no file and no temporary file behind.
        if (wb) {
            workbook_close(wb);
            wb = nullptr;
        }
    }
};

// The cases match bare type codes: with Firebird's nullable bit set (453 instead of 452 for
// SQL_TEXT) a column would come out as Plain. Blob subtype 1 is text; other blobs are left to the
// value.
ColumnKind kindOf(const db::ColumnInfo& c) {
    switch (c.type) {
        case SQL_TEXT:
        case SQL_VARYING:
            return ColumnKind::Text;
        case SQL_BLOB:
            return c.subType == 1 ? ColumnKind::Memo : ColumnKind::Plain;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return ColumnKind::Number;
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
            return ColumnKind::Date;
        default:
            return ColumnKind::Plain;
    }
}

int displayWidth(const QString& text) {
    int w = 0;
    // toUcs4() joins surrogate pairs, so a character beyond U+FFFF counts once, as 2. "가a" gives
    // 3.
    for (char32_t c : text.toUcs4()) w += wide(c) ? 2 : 1;
    return w;
}

// The value's own type decides first, so a date or number in a text column still gets its date or
// number form. A time of exactly midnight is taken as a bare date and left out.
QString cellText(const QVariant& v, ColumnKind kind) {
    if (!v.isValid() || v.isNull()) return {};
    if (isDate(v)) {
        const QDateTime dt = dateTimeOf(v);
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (isNumber(v)) return numberText(v.toDouble());
    QString s = v.toString();
    // Tabs and breaks would split the clipboard's cells and lines.
    if (kind == ColumnKind::Memo || s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')))
        s = oneLine(s);
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return s;
}

// ",0.##;-,0.##" becomes "#,0.##;-#,0.##". One character outside the digit pictures, such as the y
// of "yyyy-mm-dd", gives an empty result, and so does a picture without a 0 or #.
QString numberPicture(const QString& displayFormat) {
    const QString f = displayFormat.trimmed();
    if (f.isEmpty()) return {};
    for (const QChar c : f)
        if (!QStringLiteral("#0,.;- ").contains(c)) return {};
    if (!f.contains(QLatin1Char('0')) && !f.contains(QLatin1Char('#'))) return {};
    // A section that starts with the separator (",0.##") groups by thousands.
    QStringList sections = f.split(QLatin1Char(';'));
    for (QString& s : sections) {
        // The new # goes behind a leading minus: "-,0" turns into "-#,0", not "#-,0".
        const int at = s.startsWith(QLatin1Char('-')) ? 1 : 0;
        if (s.mid(at).startsWith(QLatin1Char(','))) s.insert(at, QLatin1Char('#'));
    }
    return sections.join(QLatin1Char(';'));
}

SheetWriter::SheetWriter(const QString& path, std::vector<ColumnKind> kinds)
    : book_(std::make_unique<Book>()), path_(path), kinds_(std::move(kinds)) {
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    // The library opens the target only when the workbook is closed, so a bad folder is refused
    // here, before any row is written.
    if (!QFileInfo(dir).isDir() || !QFileInfo(dir).isWritable())
        throw WriteError("엑셀파일을 저장할 폴더에 쓸 수 없습니다: " + dir.toStdString());
    widths_.assign(kinds_.size(), 0);
    numberFormats_.assign(kinds_.size(), -1);
    book_->tmpdir = QDir::toNativeSeparators(QDir::tempPath()).toUtf8();
    lxw_workbook_options options{};
    // In this mode a row is flushed once a later one begins and cannot be written to again; row_
    // only ever grows, which keeps to that.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = book_->tmpdir.data();
    // Lets the packed file hold a sheet of more than 4 GB.
    options.use_zip64 = LXW_TRUE;
    book_->wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book_->wb) throw WriteError("엑셀파일을 만들 수 없습니다.");
    book_->ws = workbook_add_worksheet(book_->wb, "Sheet1");
    if (!book_->ws) throw WriteError("엑셀파일의 시트를 만들 수 없습니다.");
    book_->text = workbook_add_format(book_->wb);
    // "@" is Excel's text format: a code such as 00123 keeps its zeros even when the cell is
    // edited.
    format_set_num_format(book_->text, "@");
    book_->date = workbook_add_format(book_->wb);
    format_set_num_format(book_->date, "yyyy-mm-dd");
}

SheetWriter::~SheetWriter() {
    // A workbook still held means close() did not take it over. Freeing it writes the file, so the
    // removal has to come after the reset.
    if (book_ && book_->wb) {
        book_.reset();
        QFile::remove(path_);
    }
}

// Columns with the same picture share one format. A column out of range or an empty picture
// changes nothing.
void SheetWriter::setNumberFormat(int column, const QString& picture) {
    if (column < 0 || column >= int(kinds_.size()) || picture.isEmpty()) return;
    int at = book_->numberPictures.indexOf(picture);
    if (at < 0) {
        lxw_format* f = workbook_add_format(book_->wb);
        format_set_num_format(f, picture.toUtf8().constData());
        book_->numbers.push_back(f);
        book_->numberPictures << picture;
        at = int(book_->numbers.size()) - 1;
    }
    numberFormats_[size_t(column)] = at;
}

void SheetWriter::note(int column, int width) {
    if (width > widths_[size_t(column)]) widths_[size_t(column)] = width;
}

void SheetWriter::writeTitles(const QStringList& titles) {
    for (int c = 0; c < int(kinds_.size()) && c < titles.size(); ++c) {
        const QString t = titles[c].left(kMaxText);
        worksheet_write_string(book_->ws, lxw_row_t(row_), lxw_col_t(c), t.toUtf8().constData(),
                               nullptr);
        note(c, displayWidth(t));
    }
    // The title row counts too, so rowsWritten() is one more than the data rows.
    ++row_;
}

// A null value leaves its cell empty. The column's kind goes before the value's type: the integer
// 7 in a Text column is stored as the text "7", in a Plain column as a number.
void SheetWriter::put(int c, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return;
    const ColumnKind kind = kinds_[size_t(c)];
    const auto r = lxw_row_t(row_);
    const auto col = lxw_col_t(c);
    lxw_error err = LXW_NO_ERROR;
    const bool asText = kind == ColumnKind::Text || kind == ColumnKind::Memo ||
                        (kind == ColumnKind::Plain && !isNumber(v) && !isDate(v));
    if (asText) {
        QString s = v.toString();
        if (kind == ColumnKind::Memo) s = oneLine(s);
        s.truncate(kMaxText);
        if (s.isEmpty()) return;
        err = worksheet_write_string(book_->ws, r, col, s.toUtf8().constData(),
                                     kind == ColumnKind::Plain ? nullptr : book_->text);
        note(c, displayWidth(s));
    } else if (isDate(v) || kind == ColumnKind::Date) {
        const QDateTime dt = dateTimeOf(v);
        // A text in a Date column that does not convert to a date leaves the cell empty.
        if (!dt.isValid()) return;
        // Seconds carry the milliseconds: 5 s and 250 ms become 5.25. The time is stored although
        // the format shows only the date.
        lxw_datetime d{dt.date().year(),   dt.date().month(),
                       dt.date().day(),    dt.time().hour(),
                       dt.time().minute(), dt.time().second() + dt.time().msec() / 1000.0};
        err = worksheet_write_datetime(book_->ws, r, col, &d, book_->date);
        note(c, 10);
    } else {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // A text in a Number column is stored if it converts ("12.5") and otherwise leaves the
        // cell empty.
        if (!ok) return;
        const int f = numberFormats_[size_t(c)];
        err = worksheet_write_number(book_->ws, r, col, d,
                                     f >= 0 ? book_->numbers[size_t(f)] : nullptr);
        note(c, int(numberText(d).size()));
    }
    if (err != LXW_NO_ERROR) throw WriteError(lxw_strerror(err));
}

void SheetWriter::writeRow(const std::vector<QVariant>& values) {
    const int n = int(std::min(values.size(), kinds_.size()));
    for (int c = 0; c < n; ++c) put(c, values[size_t(c)]);
    // Advances even when no value was stored, so a row of nulls stays as a blank line.
    ++row_;
}

void SheetWriter::close() {
    for (int c = 0; c < int(kinds_.size()); ++c) {
        const bool text =
            kinds_[size_t(c)] == ColumnKind::Text || kinds_[size_t(c)] == ColumnKind::Memo;
        // Two units of margin: a longest text of 10 gives 12, one of 120 is cut to 80.
        const double width = std::min(widths_[size_t(c)] + 2, kMaxWidth);
        // The column format also covers cells left empty, so what a user types there later is kept
        // as text.
        worksheet_set_column(book_->ws, lxw_col_t(c), lxw_col_t(c), width,
                             text ? book_->text : nullptr);
    }
    lxw_workbook* wb = book_->wb;
    // workbook_close() frees the workbook even when it fails. Letting go of the pointer first
    // keeps the destructors from closing it twice and from removing the finished file.
    book_->wb = nullptr;
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        QFile::remove(path_);
        throw WriteError(lxw_strerror(err));
    }
}

}  // namespace vimbo::excel
