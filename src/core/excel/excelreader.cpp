/*
 * Reads the first sheet of an .xlsx or .xls workbook into a sorted list of its filled cells.
 * readFirstSheet() checks the file, picks the reader by the leading bytes and turns an inner
 * Refusal into a ReadError that names the file. The .xlsx path parses the zipped XML itself, with
 * the shared strings on a second thread; the .xls path looks through the compound file first and
 * then hands it to the FreeXL library. Both add cells through a SheetBuilder under a Budget, and
 * finish() has to run before the sheet is used, because its lookups are binary searches.
 */
#include "core/excel/excelreader.h"

#include <freexl.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <future>
#include <optional>

#include "core/excel/xmlscan.h"
#include "core/ziparchive.h"

namespace vimbo::excel {

// What the readers fill: cells added in any order, then put in order once.
class SheetBuilder {
  public:
    using Held = Sheet::Held;
    // Two million cells take 48 MB, whatever they hold.
    static_assert(sizeof(Held) == 24);
    using Texts = Sheet::Texts;
    Sheet sheet;
    // Starts a cell with its place and kind; the value or number is the caller's to fill in. The
    // readers' columns fit the 16 bits: .xlsx stops at 16383 and .xls counts them in an unsigned
    // short.
    static Held at(int row, int column, Cell::Kind kind) {
        Held h;
        h.row = row;
        h.column = quint16(column);
        h.kind = kind;
        return h;
    }
    // Order does not matter here, but nothing may search the sheet until finish() has sorted it.
    void add(const Held& h) { sheet.cells_.push_back(h); }
    // A cell as a Cell holds it.
    void add(int row, int column, const Cell& cell);
    Texts& texts() { return sheet.texts_; }
    std::deque<Held>& cells() { return sheet.cells_; }
    // Packs a date into the cell's value; Sheet::cellOf() is the reverse and has to change with
    // it.
    static void setDate(Held& h, const QDateTime& date);
    void finish();
};

namespace {

// A refusal inside the reader; readFirstSheet names the file.
struct Refusal {
    // The reason is shown to the user in Korean, while why becomes the log text of the error.
    QString reason;
    std::string why;
};

// Does not return, so switch cases that end in it need no break. Thrown on the strings thread, the
// Refusal travels through the future and comes out of its get().
[[noreturn]] void refuse(const QString& reason, const std::string& why) {
    throw Refusal{reason, why};
}

// The English locale groups the digits, so 2000000 is shown as "2,000,000".
QString figure(qint64 n) { return QLocale(QLocale::English).toString(n); }
QString megabytes(qint64 bytes) { return figure(bytes >> 20) + QStringLiteral("MB"); }

const QString kDamaged = QStringLiteral("손상된 통합문서입니다.");
const QString kEncrypted = QStringLiteral(
    "암호가 걸린 통합문서입니다. 엑셀에서 암호를 해제하고 저장한 뒤 다시 불러오세요.");

[[noreturn]] void damaged(const std::string& why) { refuse(kDamaged, why); }

[[noreturn]] void tooManyCells(const Limits& l) {
    refuse(QStringLiteral("값이 있는 셀이 너무 많습니다 (최대 %1개)").arg(figure(l.cells)),
           "too many cells");
}

[[noreturn]] void tooManyRows(const Limits& l) {
    refuse(QStringLiteral("값이 있는 행이 너무 많습니다 (최대 %1행)").arg(figure(l.rows)),
           "too many rows");
}

[[noreturn]] void tooMuchText(const Limits& l) {
    refuse(QStringLiteral("글자가 너무 많습니다 (최대 %1자)").arg(figure(l.textCharacters)),
           "too much text");
}

QString shortNumber(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

// Excel's serial day number; the 1900 system counts a day that never was,
// which the base 1899-12-30 absorbs for every date after February 1900.
// Serials from 0 up to the last day of year 9999 are dates.
constexpr double kLastSerial = 2958466;
// The whole part counts days and the fraction is the time of day. In the 1900 system 45292.5 is
// 45292 days after 1899-12-30, hence 2024-01-01, and 0.5 × 86400000 ms makes it 12:00.
QDateTime fromSerial(double serial, bool base1904) {
    const QDate base = base1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const qint64 days = qint64(std::floor(serial));
    // Rounded to the nearest millisecond because a fraction of a day is rarely exact in binary. A
    // result of 86400000 is fine: addMSecs() carries it into the next day.
    const qint64 ms = qint64(std::llround((serial - double(days)) * 86400000.0));
    return QDateTime(base.addDays(days), QTime(0, 0)).addMSecs(ms);
}

// A cell's name as the spreadsheet shows it: "B12" for row 11, column 1.
QString cellName(int row, int column) {
    QString letters;
    // Letters count from 1 with no zero digit, hence the c - 1. Column 27 starts as c = 28: 27 %
    // 26 gives B, c becomes 1 and gives A, so the name is "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(qint64(row) + 1);
}

[[noreturn]] void cellTooLong(const Limits& l, int row, int column) {
    refuse(QStringLiteral("%1 셀의 글자가 너무 깁니다 (최대 %2자)")
               .arg(cellName(row, column), figure(l.cellCharacters)),
           "cell text too long: " + cellName(row, column).toStdString());
}

// Counts what a read holds against its ceilings. The text is counted as it
// is taken, by every part of the read alike.
class Budget {
  public:
    // Only the character count is shared between the threads; cells and rows are counted by each
    // Budget for itself. The limits and the counter are held by reference and have to outlive it.
    Budget(const Limits& l, std::atomic<qint64>& characters) : l_(l), chars_(characters) {}
    void text(qsizetype characters) {
        // fetch_add() returns the total before the addition, so the characters are added once more
        // for the comparison. Two threads adding at once get different totals, and the one that
        // crosses the ceiling refuses.
        if (chars_.fetch_add(characters, std::memory_order_relaxed) + characters >
            l_.textCharacters)
            tooMuchText(l_);
    }
    void cell() {
        if (++cells_ > l_.cells) tooManyCells(l_);
    }
    // Counts changes of row, not distinct rows: 3, 3, 5 counts two, but 3, 5, 3 counts three. Only
    // the previous row has to be remembered that way.
    void row(int r) {
        if (r == lastRow_) return;
        lastRow_ = r;
        if (++rows_ > l_.rows) tooManyRows(l_);
    }

  private:
    const Limits& l_;
    std::atomic<qint64>& chars_;
    qint64 cells_ = 0;
    int rows_ = 0, lastRow_ = -1;
};

// ---- .xlsx ---------------------------------------------------------------

// A token longer than this is no cell of a real workbook: a cell holds at
// most 32,767 characters, a few bytes each when escaped.
constexpr qint64 kLongestToken = 1ll << 20;

// One part of the workbook, parsed as it inflates within the ceilings.
class Part {
  public:
    Part(const ZipArchive& zip, const ZipArchive::Entry& e, const Limits& l, const QString& name)
        : name_(name) {
        // A part may inflate to its packed size times the ratio, but small parts are granted the
        // floor, as they often pack very well. With a floor of 1000 and a ratio of 10, 50 packed
        // bytes may become 1000 and 500 may become 5000. The absolute limit caps both, and the
        // message names whichever of the two applies.
        const qint64 byRatio = std::max(l.ratioFloor, e.packed * l.ratio);
        tooLarge_ = byRatio < l.partBytes
                        ? QStringLiteral(
                              "파일 안의 시트가 압축된 크기에 비해 지나치게 큽니다 "
                              "(최대 %1배)")
                              .arg(l.ratio)
                        : QStringLiteral("파일 안의 시트가 너무 큽니다 (최대 %1)")
                              .arg(megabytes(l.partBytes));
        const qint64 ceiling = std::min(l.partBytes, byRatio);
        // What the directory declares is refused before anything inflates.
        if (e.unpacked > ceiling)
            refuse(tooLarge_, "part declared too large: " + name.toStdString());
        // The directory's size is only a claim, so the stream gets the ceiling too and stops at it
        // while inflating. The scanner reads from the stream, which therefore has to be built
        // first.
        stream_.emplace(zip, e, ceiling);
        x.emplace(*stream_, kLongestToken);
    }
    // After the parse: a fault of the stream, else of the XML.
    void check() const {
        // The stream is asked first: when it breaks off, the XML is cut as well, and "malformed"
        // would hide the real cause.
        switch (stream_->fault()) {
            case ZipEntryStream::Fault::None:
                break;
            case ZipEntryStream::Fault::TooLarge:
                refuse(tooLarge_, "part inflates too large: " + name_.toStdString());
            case ZipEntryStream::Fault::Unsupported:
                refuse(kEncrypted, "part encrypted or packed otherwise: " + name_.toStdString());
            case ZipEntryStream::Fault::Damaged:
                damaged("part damaged: " + name_.toStdString());
        }
        switch (x->fault()) {
            case XmlScan::Fault::None:
                break;
            case XmlScan::Fault::TokenTooLong:
                refuse(QStringLiteral("한 셀의 내용이 너무 깁니다 (최대 %1)")
                           .arg(megabytes(kLongestToken)),
                       "token too long: " + name_.toStdString());
            case XmlScan::Fault::Malformed:
                damaged("part damaged: " + name_.toStdString());
        }
    }

    // Optional because it can be built only after the constructor has worked out the ceiling and
    // accepted the declared size.
    std::optional<XmlScan> x;

  private:
    QString name_, tooLarge_;
    std::optional<ZipEntryStream> stream_;
};

// Null means an optional part that the archive lacks; dateStyles() and sharedStrings() accept that
// and return empty results. A missing required part is refused here, so callers use the result
// without a test.
std::unique_ptr<Part> part(const ZipArchive& zip, const QString& name, bool required,
                           const Limits& l) {
    const ZipArchive::Entry* e = zip.find(name);
    if (!e) {
        if (required) damaged("workbook part missing: " + name.toStdString());
        return nullptr;
    }
    return std::make_unique<Part>(zip, *e, l, name);
}

using Token = XmlScan::Token;

QString resolveTarget(const QString& target) {
    // A target with a leading slash counts from the archive's root, others from "xl/":
    // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" name the same entry. Zip entries
    // carry no leading slash.
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    QString t = QStringLiteral("xl/") + target;
    // "../" parts are rare but legal.
    while (t.contains(QStringLiteral("/../"))) {
        static const QRegularExpression up(QStringLiteral("[^/]+/\\.\\./"));
        t.replace(up, QString());
    }
    return t;
}

// Appends the text of an <si> or <is> to text: its <t> runs, phonetic runs
// (<rPh>) left out. False when it passes `most` characters; the rest of the
// item is passed over.
bool readStringItem(XmlScan& x, QString& text, qsizetype most) {
    // The caller has already taken the item's start tag, hence depth 1. Formatted text comes in
    // several runs that are joined: <si><r><t>ab</t></r><r><t>cd</t></r></si> appends "abcd". The
    // text is not cleared here, that is up to the caller. After an overflow the walk still goes on
    // to the closing tag, so the next token belongs to what follows the item.
    bool within = true;
    for (int depth = 1; depth > 0;) {
        const Token t = x.next();
        if (t == Token::Done) break;
        if (t == Token::Start) {
            if (x.is("rPh") || (x.is("t") && !within))
                x.skip();
            else if (x.is("t"))
                within = x.readText(text, most);
            else
                ++depth;
        } else if (t == Token::End) {
            --depth;
        }
    }
    return within;
}

// A number as a sheet writes it that a double cannot hold ("1e309").
bool looksLikeNumber(const QString& value) {
    // Judges the form and not the size: "1e309", "-.5" and "12." match, while "1e", "12a" and
    // "nan" do not.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    return number.match(value).hasMatch();
}

bool isDateFormatCode(QString code) {
    // Quoted literals, escapes and bracketed parts ([Red], [$-412]) are not date tokens;
    // an elapsed-time bracket ([h]) is.
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|\\\\.|_.|\\*."));
    // Literals go first, since they may hold brackets, semicolons or date letters: #,##0"days"
    // becomes #,##0 and is no date, while yyyy"y" keeps its yyyy.
    code.remove(quoted);
    static const QRegularExpression elapsed(QStringLiteral("\\[(h+|m+|s+)\\]"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Has to be tested before the brackets are removed, or "[h]" would vanish with them.
    if (elapsed.match(code).hasMatch()) return true;
    static const QRegularExpression bracket(QStringLiteral("\\[[^\\]]*\\]"));
    // Without this the d of "[Red]0.00" would pass for a day.
    code.remove(bracket);
    // Only the first section (positive numbers) decides.
    code = code.section(QLatin1Char(';'), 0, 0);
    code.remove(QStringLiteral("General"), Qt::CaseInsensitive);
    static const QRegularExpression token(QStringLiteral("[dmyhs]"),
                                          QRegularExpression::CaseInsensitiveOption);
    return token.match(code).hasMatch();
}

// These formats are known by number alone, and a workbook need not list a code for them. The gaps
// between the ranges are number, currency and text formats.
bool isBuiltinDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// Per cell style (the "s" index): true when its number format shows a date or time.
std::vector<bool> dateStyles(Part* styles, const Limits& l) {
    // The position in this list is the index cells refer to, so each xf of cellXfs adds one entry,
    // date or not.
    std::vector<bool> out;
    if (!styles) return out;
    // Whether each custom format shows a date; its code is not kept.
    QHash<int, bool> custom;
    XmlScan& x = *styles->x;
    // xf elements also stand under cellStyleXfs. Counting those would shift the index of every
    // cell style.
    bool inCellXfs = false;
    for (Token t; (t = x.next()) != Token::Done;) {
        if (t == Token::Start) {
            if (x.is("numFmt")) {
                // The cell ceiling also bounds these lists, so that a styles part cannot fill the
                // memory with formats no cell uses.
                if (custom.size() >= l.cells) tooManyCells(l);
                custom.insert(x.attribute("numFmtId").value_or(QString()).toInt(),
                              isDateFormatCode(x.attribute("formatCode").value_or(QString())));
            } else if (x.is("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && x.is("xf")) {
                if (qint64(out.size()) >= l.cells) tooManyCells(l);
                const int id = x.attribute("numFmtId").value_or(QString()).toInt();
                const auto c = custom.constFind(id);
                // A format defined in the book wins over the built-in meaning of its id. A missing
                // numFmtId reads as 0, which is no date.
                out.push_back(c != custom.cend() ? *c : isBuiltinDateFormat(id));
            }
        } else if (t == Token::End && x.is("cellXfs")) {
            inCellXfs = false;
        }
    }
    styles->check();
    return out;
}

// "AB12" -> column 27 (0-based), row 11 (0-based); false when it is no reference.
bool parseRef(QStringView ref, int& column, int& row) {
    int c = 0, i = 0;
    // The bound on c ends the loop before a long run of letters can overflow; the letters left
    // over then fail as a row number. The last column, "XFD", runs 24, 24 × 26 + 6 = 630, 630 × 26
    // + 4 = 16384.
    while (i < ref.size() && ref[i].isLetter() && c <= 16384) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    // Letters alone or digits alone are no cell. On any failure column and row keep the values the
    // caller gave them.
    if (i == 0 || i == ref.size()) return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > 1048576 || c < 1 || c > 16384) return false;
    column = c - 1;
    row = r - 1;
    return true;
}

// The shared strings: their texts, and where each item stands among them
// (kOverlong for one past a cell's limit, refused when a cell names it).
struct SharedStrings {
    SheetBuilder::Texts texts;
    // One entry for each item, empty ones included as kNone, because a cell names its string by
    // position.
    std::vector<SheetBuilder::Texts::Ref> refs;
};
// A mark and not a place among the texts: it must be recognised before moved() or at() gets to see
// it.
constexpr SheetBuilder::Texts::Ref kOverlong = SheetBuilder::Texts::kNone - 1;

// The shared strings, parsed beside the sheet; `stop` ends the parse early
// when the sheet was refused.
SharedStrings sharedStrings(Part* strings, const Limits& l, std::atomic<qint64>& characters,
                            const std::atomic<bool>& stop) {
    // Runs on its own thread and touches nothing of the sheet except the shared character count.
    // Without a strings part the result is empty, and a cell that names a string is then refused
    // as out of range.
    SharedStrings out;
    if (!strings) return out;
    Budget budget(l, characters);
    XmlScan& x = *strings->x;
    QString item;
    for (Token t; !stop.load(std::memory_order_relaxed) && (t = x.next()) != Token::Done;) {
        if (t == Token::Start && x.is("si")) {
            // A string no cell uses still takes room: as many as cells at most.
            budget.cell();
            // Truncating keeps the buffer, so that one allocation serves many strings.
            item.truncate(0);
            if (!readStringItem(x, item, l.cellCharacters)) {
                // The item still takes its place in the list, so the strings after it keep their
                // index.
                out.refs.push_back(kOverlong);
                continue;
            }
            budget.text(item.size());
            out.refs.push_back(out.texts.add(item));
        }
    }
    // A parse that was told to stop is unfinished by intent, and the sheet's own refusal is the
    // one to report.
    if (!stop) strings->check();
    return out;
}

// Inline texts written again share what is held: a text is looked up among
// the last ones of its hash, so a sheet of one text in every cell holds it
// once, and a sheet of millions of texts holds no index of them all.
class RecentTexts {
  public:
    // Both references have to outlive this object. The texts are the sheet's own, so a ref handed
    // out here stays valid in the finished sheet.
    RecentTexts(SheetBuilder::Texts& texts, Budget& budget) : texts_(texts), budget_(budget) {
        slots_.fill(SheetBuilder::Texts::kNone);
    }
    SheetBuilder::Texts::Ref take(const QString& text) {
        if (text.isEmpty()) return SheetBuilder::Texts::kNone;
        // kSlots is a power of two, so the mask keeps the low 12 bits of the hash as the slot
        // number. Two texts of one slot push each other out; the older one stays in the store, its
        // cells still point to it, and it is merely stored again when it comes back.
        SheetBuilder::Texts::Ref& slot = slots_[qHash(text) & (kSlots - 1)];
        // The texts themselves are compared, because different texts can share a slot. A repeated
        // text returns here before the budget is charged, so it counts once for as long as it
        // keeps its slot.
        if (slot != SheetBuilder::Texts::kNone && texts_.at(slot) == text) return slot;
        budget_.text(text.size());
        return slot = texts_.add(text);
    }

  private:
    static constexpr size_t kSlots = 4096;
    SheetBuilder::Texts& texts_;
    Budget& budget_;
    std::array<SheetBuilder::Texts::Ref, kSlots> slots_;
};

// Goes from the workbook to its relationships, then to the styles, and last to the sheet and the
// shared strings side by side. The styles have to be complete before the first cell, since only
// they tell a date from a plain number. Cells that name shared strings are stored with an index
// and resolved at the end.
Sheet readXlsx(const ZipArchive& zip, const Limits& l) {
    using Held = SheetBuilder::Held;
    using Texts = SheetBuilder::Texts;
    SheetBuilder b;
    // The first sheet of the workbook and its relationship.
    QString firstId;
    bool base1904 = false;
    {
        auto book = part(zip, QStringLiteral("xl/workbook.xml"), true, l);
        XmlScan& x = *book->x;
        for (Token t; (t = x.next()) != Token::Done;) {
            if (t != Token::Start) continue;
            if (x.is("workbookPr")) {
                const QString v = x.attribute("date1904").value_or(QString());
                // A missing attribute gives an empty text and so the 1900 system.
                base1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (x.is("sheet") && firstId.isEmpty()) {
                // The relationship's "id", whatever the prefix of its namespace.
                firstId = x.attribute("id").value_or(QString());
                b.sheet.name = x.attribute("name").value_or(QString());
            }
        }
        book->check();
    }
    // Asked only after the check, so that a broken workbook part is reported as damage and not as
    // a book without sheets.
    if (firstId.isEmpty())
        refuse(QStringLiteral("통합문서에 시트가 없습니다."), "workbook without a sheet");
    // The usual places of both parts, used when no relationship names another. Either part may be
    // absent.
    QString sheetPath, stringsPath = QStringLiteral("xl/sharedStrings.xml"),
                       stylesPath = QStringLiteral("xl/styles.xml");
    {
        auto rels = part(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), true, l);
        XmlScan& x = *rels->x;
        for (Token t; (t = x.next()) != Token::Done;) {
            if (t != Token::Start || !x.is("Relationship")) continue;
            const QString target = resolveTarget(x.attribute("Target").value_or(QString()));
            const QString type = x.attribute("Type").value_or(QString());
            // Relationships come in any order, so the whole list is read and each entry is sorted
            // by id or type.
            if (x.attribute("Id") == firstId)
                sheetPath = target;
            else if (type.endsWith(QLatin1String("/sharedStrings")))
                stringsPath = target;
            else if (type.endsWith(QLatin1String("/styles")))
                stylesPath = target;
        }
        rels->check();
    }
    if (sheetPath.isEmpty()) damaged("first sheet not found in the relationships");

    const std::vector<bool> dates = dateStyles(part(zip, stylesPath, false, l).get(), l);
    // The shared strings are parsed beside the sheet; cells keep their index
    // until both are done. A refusal of either ends the other early.
    std::atomic<qint64> characters{0};
    // The sheet raises stop to end the strings, and the strings raise stringsRefused to end the
    // sheet.
    std::atomic<bool> stop{false}, stringsRefused{false};
    // Declared before the job that reads it, so that it is destroyed only after the job has ended.
    auto stringsPart = part(zip, stringsPath, false, l);
    auto stringsJob = std::async(std::launch::async, [&] {
        try {
            return sharedStrings(stringsPart.get(), l, characters, stop);
        } catch (...) {
            // The flag only halts the sheet loop. The refusal itself is stored in the future by
            // the rethrow and surfaces at get().
            stringsRefused = true;
            throw;
        }
    });
    // Declared after the future and so destroyed before it. When the sheet throws, stop is raised
    // first, and the future's destructor, which waits for the thread, then has little to wait for.
    // In the other order it would wait for the whole strings part.
    struct StopStrings {
        std::atomic<bool>& stop;
        ~StopStrings() { stop = true; }
    } stopOnLeave{stop};
    Budget budget(l, characters);
    RecentTexts recent(b.texts(), budget);

    auto sheetPart = part(zip, sheetPath, true, l);
    XmlScan& x = *sheetPart->x;
    // Starting at -1 makes a first row without a number row 0.
    int rowIndex = -1, nextColumn = 0;
    QString value;
    for (Token t;
         !stringsRefused.load(std::memory_order_relaxed) && (t = x.next()) != Token::Done;) {
        if (t != Token::Start) continue;
        if (x.is("row")) {
            // A row without its number follows the one before; a number that
            // is no row of a sheet is a damaged book.
            const QString r = x.attribute("r").value_or(QString());
            if (r.isEmpty()) {
                ++rowIndex;
            } else {
                bool ok = false;
                // Read as 64 bits so that a number beyond int still reaches the range test; one
                // beyond 64 bits fails to convert and is refused too.
                const qint64 n = r.toLongLong(&ok);
                if (!ok || n < 1 || n > 1048576) damaged("row number out of range");
                rowIndex = int(n - 1);
            }
            // Needed for rows without a number, which can count on past the last row of a sheet.
            if (rowIndex > 1048575) damaged("row number out of range");
            nextColumn = 0;
        } else if (x.is("c")) {
            // The place a cell takes when it carries no reference: behind the cell before it, and
            // in row 0 if no row was opened.
            int column = nextColumn, r = std::max(rowIndex, 0);
            if (const auto ref = x.attribute("r"); ref && !parseRef(*ref, column, r))
                damaged("bad cell reference");
            if (column > 16383) damaged("column out of range");
            // The cell's own reference outranks the row's number, and later cells without one
            // follow on from it.
            rowIndex = r;
            nextColumn = column + 1;
            const QString type = x.attribute("t").value_or(QString());
            // A cell without a style reads as style 0, the first entry of the styles list.
            const int style = x.attribute("s").value_or(QString()).toInt();
            value.truncate(0);
            bool hasValue = false, inlineText = false, within = true;
            // Every child element is consumed whole in its branch, so depth falls only at the
            // cell's own end tag and the loop stops there.
            for (int depth = 1; depth > 0;) {
                const Token c = x.next();
                if (c == Token::Done) break;
                if (c == Token::End) {
                    --depth;
                } else if (c == Token::Start) {
                    if (x.is("v")) {
                        // A later value replaces an earlier one instead of being appended to it,
                        // while an overlong one stays remembered in within.
                        value.truncate(0);
                        within = x.readText(value, l.cellCharacters) && within;
                        hasValue = true;
                    } else if (x.is("is")) {
                        value.truncate(0);
                        within = readStringItem(x, value, l.cellCharacters) && within;
                        hasValue = inlineText = true;
                    } else {
                        x.skip();  // the formula text
                    }
                }
            }
            if (!within) cellTooLong(l, rowIndex, column);
            // A cell that is only formatted holds nothing, so it is neither stored nor counted.
            if (!hasValue) continue;
            Held cell = SheetBuilder::at(rowIndex, column, Cell::Kind::Text);
            // Text results of formulas and error values such as "#N/A" are kept as text, just like
            // inline strings.
            if (inlineText || type == QLatin1String("str") || type == QLatin1String("e")) {
                cell.value = recent.take(value);
            } else if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                if (!ok || i < 0) damaged("shared string out of range");
                // Until the strings are parsed the value is an index and not a text ref, and the
                // flag keeps the two apart.
                cell.flags = Held::kShared;
                cell.value = quint64(i);
            } else if (type == QLatin1String("b")) {
                cell.value =
                    recent.take(value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE")
                                                                      : QStringLiteral("FALSE"));
            } else {
                bool ok = false;
                const double number = value.toDouble(&ok);
                // A number no double holds ("1e309"), "nan" or "inf" is read as
                // the text it is: the importer refuses it like any text in a
                // number's place.
                if ((!ok && looksLikeNumber(value)) || (ok && !std::isfinite(number))) {
                    cell.value = recent.take(value.trimmed());
                } else if (!ok) {
                    // An empty value element ends here as well, since an empty text is no number.
                    damaged("number cell without a number");
                } else {
                    cell.kind = Cell::Kind::Number;
                    cell.number = number;
                    // A style index outside the list leaves the cell a number, and so does a
                    // serial outside the date range: -1 in a date style stays -1.
                    if (style >= 0 && style < int(dates.size()) && dates[size_t(style)] &&
                        number >= 0 && number < kLastSerial) {
                        cell.kind = Cell::Kind::Date;
                        SheetBuilder::setDate(cell, fromSerial(number, base1904));
                    }
                }
            }
            // A shared cell cannot be judged yet, as its value is still an index. If its string
            // proves empty it stays in the sheet, and rowsHeld() passes over it.
            if (cell.isEmpty() && !(cell.flags & Held::kShared)) continue;
            budget.row(rowIndex);
            budget.cell();
            b.add(cell);
        }
    }
    // The strings' refusal comes first: the sheet may have stopped for it.
    SharedStrings strings = stringsJob.get();
    // Reached only when the strings were not refused, so the sheet was read to its end or broke
    // off by a fault of its own.
    sheetPart->check();
    // The texts of both threads are joined by moving whole blocks, without copying characters.
    // Refs taken from the strings are then off by this shift.
    const quint32 shift = b.texts().absorb(std::move(strings.texts));
    for (Held& h : b.cells()) {
        if (!(h.flags & Held::kShared)) continue;
        // Also catches cells that name a string in a book without any strings part.
        if (h.value >= strings.refs.size()) damaged("shared string out of range");
        const Texts::Ref ref = strings.refs[size_t(h.value)];
        // Tested before the ref is moved, since the shift would change the mark beyond
        // recognition.
        if (ref == kOverlong) cellTooLong(l, h.row, h.column);
        h.value = Texts::moved(ref, shift);
        // With the flag gone this is a text cell like any other.
        h.flags = 0;
    }
    b.finish();
    // A member of a local is not moved by a plain return, so without std::move the whole sheet
    // would be copied.
    return std::move(b.sheet);
}

// ---- .xls ----------------------------------------------------------------

// The streams of an OLE2 compound file (the container of .xls books and of
// encrypted .xlsx books), enough to look into a book before the .xls library
// does: that library reserves every cell a sheet declares, read or not.
class Compound {
  public:
    // The parts depend on each other in this order: the allocation table is needed to follow any
    // chain, the directory is found through it, and the directory's root leads to the store of
    // small streams. The data is held by reference and has to outlive this object.
    explicit Compound(const QByteArray& data) : d_(data) {
        const auto* h = bytes(0, 512);
        if (!h) damaged("compound header cut");
        shift_ = le16(h + 0x1E);
        // The shift is the power of two of the sector size, 512 or 4096 bytes. Refusing all others
        // here keeps the shifts below in range.
        if (shift_ != 9 && shift_ != 12) damaged("compound sector size");
        cutoff_ = le32(h + 0x38);
        // The sector allocation table, listed by the header and its chain of lists.
        std::vector<quint32> fatSectors;
        const quint32 fatCount = le32(h + 0x2C);
        // The header lists the first 109 table sectors itself; only a larger table goes on in the
        // chain of lists.
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(le32(h + 0x4C + 4 * i));
        quint32 next = le32(h + 0x44);
        // A sector holds 4-byte entries, 128 of them in 512 bytes. In a list sector the last one
        // links to the next list, which leaves 127 for the table.
        const qint64 perSector = (qint64(1) << shift_) / 4;
        // A chain with more steps than the file has sectors must run in a circle; the guard ends
        // it.
        for (qint64 guard = 0; fatSectors.size() < fatCount && next < kLast; ++guard) {
            const uchar* s = sector(next);
            if (!s || guard > sectors()) damaged("compound list chain");
            for (qint64 i = 0; i + 1 < perSector && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(le32(s + 4 * i));
            next = le32(s + 4 * (perSector - 1));
        }
        for (const quint32 n : fatSectors) {
            const uchar* s = sector(n);
            if (!s) damaged("compound table sector");
            for (qint64 i = 0; i < perSector; ++i) fat_.push_back(le32(s + 4 * i));
        }
        const QByteArray dir = chain(fat_, le32(h + 0x30), -1);
        for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
            const auto* e = reinterpret_cast<const uchar*>(dir.constData() + at);
            // The stored length is in bytes and includes the closing zero: "Workbook" has 18, and
            // 18 / 2 - 1 gives 8 characters. The clamp keeps a wrong length within the 64 bytes of
            // the name field.
            const int nameBytes = std::clamp(int(le16(e + 0x40)), 2, 64);
            Stream s;
            s.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(e), nameBytes / 2 - 1);
            s.type = e[0x42];
            s.start = le32(e + 0x74);
            s.size = le32(e + 0x78);
            streams_.push_back(s);
        }
        // The first directory entry has to be the root, because its chain carries the small
        // streams that mini_ is read from.
        if (streams_.empty() || streams_[0].type != 5) damaged("compound without a root");
        miniFat_ = words(chain(fat_, le32(h + 0x3C), -1));
        mini_ = chain(fat_, streams_[0].start, streams_[0].size);
    }

    bool has(const QString& name) const { return find(name) != nullptr; }

    // A missing stream gives an empty result, the same as an empty one; has() tells them apart.
    QByteArray read(const QString& name) const {
        const Stream* s = find(name);
        if (!s) return {};
        // Streams under the cutoff lie in 64-byte pieces inside mini_ and are linked by a table of
        // their own.
        if (s->size < cutoff_) {
            QByteArray out;
            quint32 n = s->start;
            for (qint64 guard = 0; n < kLast && out.size() < s->size; ++guard) {
                // The index is tested against the table and the store before either is read, and
                // the guard ends a circle.
                if (n >= miniFat_.size() || qint64(n + 1) * 64 > mini_.size() ||
                    guard > mini_.size() / 64)
                    damaged("compound mini chain");
                out.append(mini_.constData() + qint64(n) * 64, 64);
                n = miniFat_[n];
            }
            // Pieces are copied whole: a stream of 100 bytes takes two, 128 bytes, and is cut back
            // here.
            return out.left(s->size);
        }
        return chain(fat_, s->start, s->size);
    }

  private:
    struct Stream {
        QString name;
        int type = 0;
        quint32 start = 0;
        qint64 size = 0;
    };
    static constexpr quint32 kLast = 0xFFFFFFFA;  // above: end of chain, free, table marks

    static quint16 le16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
    static quint32 le32(const uchar* p) {
        return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    }
    static std::vector<quint32> words(const QByteArray& b) {
        std::vector<quint32> out(size_t(b.size() / 4));
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = le32(reinterpret_cast<const uchar*>(b.constData()) + 4 * i);
        return out;
    }
    const uchar* bytes(qint64 at, qint64 n) const {
        if (at < 0 || at + n > d_.size()) return nullptr;
        return reinterpret_cast<const uchar*>(d_.constData()) + at;
    }
    qint64 sectors() const { return d_.size() >> shift_; }
    const uchar* sector(quint32 n) const {
        // Sector 0 follows the header, which takes up one sector, hence n + 1: with 512-byte
        // sectors sector 0 starts at byte 512. The sum is done in 64 bits since n comes from the
        // file.
        return bytes((qint64(n) + 1) << shift_, qint64(1) << shift_);
    }
    // A chain of sectors; size -1: the whole chain.
    QByteArray chain(const std::vector<quint32>& fat, quint32 n, qint64 size) const {
        QByteArray out;
        // A stream lies within the file: what it declares past that is not reserved.
        out.reserve(qsizetype(std::clamp<qint64>(size, 0, d_.size())));
        // Ends at the end mark or once enough bytes are held, whichever is first. A chain shorter
        // than the declared size therefore gives a shorter result without a refusal.
        for (qint64 guard = 0; n < kLast && (size < 0 || out.size() < size); ++guard) {
            const uchar* s = sector(n);
            // Links come from the file: each must point into it, have an entry in the table, and
            // not form a circle.
            if (!s || n >= fat.size() || guard > sectors()) damaged("compound chain");
            out.append(reinterpret_cast<const char*>(s), qsizetype(1) << shift_);
            n = fat[n];
        }
        if (size >= 0 && out.size() > size) out.truncate(qsizetype(size));
        return out;
    }
    const Stream* find(const QString& name) const {
        // Only entries of type 2, the streams, count; a storage of the same name is passed over.
        for (const Stream& s : streams_)
            if (s.type == 2 && s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
        return nullptr;
    }

    const QByteArray& d_;
    int shift_ = 9;
    qint64 cutoff_ = 4096;
    std::vector<quint32> fat_, miniFat_;
    std::vector<Stream> streams_;
    QByteArray mini_;
};

// The characters of an .xls book's shared strings: `count` strings laid out
// over the SST record and the CONTINUE records after it, where a string's
// characters may go on behind a byte of flags of their own.
qint64 sharedCharacters(const std::vector<QByteArrayView>& parts, qint64 count) {
    // p and at mark the reading place, as record and byte within it, and the lambdas below move
    // them on. Data that ends early ends the count without a refusal, and the total so far is
    // returned.
    size_t p = 0;
    qsizetype at = 0;
    auto more = [&] {
        while (p < parts.size() && at >= parts[p].size()) {
            ++p;
            at = 0;
        }
        return p < parts.size();
    };
    // Reads a little-endian number, which may go on from one record into the next; -1 when the
    // data runs out.
    auto number = [&](int bytes) {
        qint64 v = 0;
        for (int i = 0; i < bytes; ++i) {
            if (!more()) return qint64(-1);
            v |= qint64(uchar(parts[p][at++])) << (8 * i);
        }
        return v;
    };
    qint64 total = 0;
    for (qint64 s = 0; s < count; ++s) {
        // The fields have to be read in the order they are stored: length, flags, then the count
        // of format runs and the size of the extra data, each present only if its flag bit is set.
        const qint64 characters = number(2), flags = number(1);
        const qint64 runs = flags >= 0 && (flags & 8) ? number(2) : 0;
        const qint64 extra = flags >= 0 && (flags & 4) ? number(4) : 0;
        if (characters < 0 || flags < 0 || runs < 0 || extra < 0) break;
        total += characters;
        bool wide = flags & 1;
        for (qint64 left = characters; left > 0;) {
            if (p >= parts.size()) return total;
            // How much fits depends on the width: with 12 bytes left, ten wide characters take six
            // here. If the next record's flags say narrow, the other four take one byte each.
            const qint64 take = std::min<qint64>(left, (parts[p].size() - at) / (wide ? 2 : 1));
            at += qsizetype(take * (wide ? 2 : 1));
            left -= take;
            if (left > 0) {  // on in the next record, behind its flags
                ++p;
                at = 0;
                const qint64 f = number(1);
                if (f < 0) return total;
                wide = f & 1;
            }
        }
        // Each format run is 4 bytes. This tail goes on in the next record without a flags byte,
        // unlike the characters, so it is skipped by size alone.
        for (qint64 skip = runs * 4 + extra; skip > 0 && more();) {
            const qint64 k = std::min<qint64>(skip, parts[p].size() - at);
            at += qsizetype(k);
            skip -= k;
        }
    }
    return total;
}

// The cells every sheet of a book declares (its DIMENSION records), which
// the .xls library reserves on opening, and the shared strings it holds
// whole: refused past the ceilings first.
void checkDeclaredCells(const QByteArray& data, const Limits& l) {
    // Only walks the record headers and the string table, before the library opens the book.
    const Compound c(data);
    // An .xlsx book with a password is wrapped in a compound file that holds this stream.
    if (c.has(QStringLiteral("EncryptedPackage"))) refuse(kEncrypted, "encrypted workbook");
    QByteArray book = c.read(QStringLiteral("Workbook"));
    // Older books name the stream "Book".
    if (book.isEmpty()) book = c.read(QStringLiteral("Book"));
    if (book.isEmpty())
        refuse(QStringLiteral("엑셀 통합문서(.xlsx, .xls)가 아닙니다."), "no workbook stream");
    const auto* d = reinterpret_cast<const uchar*>(book.constData());
    // These readers test no bounds; each use below relies on a length checked before it.
    auto le16 = [&](qsizetype at) { return qint64(d[at] | (d[at + 1] << 8)); };
    auto le32 = [&](qsizetype at) { return le16(at) | (le16(at + 2) << 16); };
    qint64 cells = 0;
    for (qsizetype at = 0; at + 4 <= book.size();) {
        const qint64 type = le16(at), len = le16(at + 2);
        const qsizetype body = at + 4;
        // A record that runs past the end closes the scan, and what was counted so far stands.
        if (body + len > book.size()) break;
        qint64 rows = -1, columns = 0;
        if (type == 0x0200 && len >= 14) {  // DIMENSION of BIFF8
            rows = le32(body + 4);
            columns = le16(body + 10);
        } else if ((type == 0x0200 || type == 0x0000) && len >= 8) {  // of BIFF2-7
            rows = le16(body + 2);
            columns = le16(body + 6);
        }
        // Rows stays -1 for records that declare no size. The rows are tested before they are
        // multiplied, which keeps the product small. The cells add up over all sheets: two of 1000
        // × 20 make 40000.
        if (rows >= 0) {
            if (rows > l.rows) tooManyRows(l);
            cells += rows * columns;
            if (cells > l.cells) tooManyCells(l);
        }
        if (type == 0x00FC && len >= 8) {  // SST
            const qint64 unique = le32(body + 4);
            // Refused before the strings are walked, so this also bounds the loop in
            // sharedCharacters().
            if (unique > l.cells) tooManyCells(l);
            std::vector<QByteArrayView> parts{QByteArrayView(book).sliced(body + 8, len - 8)};
            // The records right behind the table belong to it. The outer loop passes them again
            // afterwards, where their type matches nothing.
            for (qsizetype next = body + len; next + 4 <= book.size() && le16(next) == 0x003C;) {
                const qsizetype n = le16(next + 2);
                if (next + 4 + n > book.size()) break;
                parts.push_back(QByteArrayView(book).sliced(next + 4, n));
                next += 4 + n;
            }
            if (sharedCharacters(parts, unique) > l.textCharacters) tooMuchText(l);
        }
        at = body + len;
    }
}

Sheet readXls(const QString& path, QByteArray data, const Limits& l) {
    checkDeclaredCells(data, l);
    // The library reads the file itself: our copy goes first.
    data = QByteArray();
    const void* h = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // Refers to the handle itself and so sees what freexl_open() puts there later. Every refusal
    // below leaves by an exception, and this closes the book then too.
    struct Closer {
        const void*& h;
        ~Closer() {
            if (h) freexl_close(h);
        }
    } closer{h};
    if (freexl_open(name.constData(), &h) != FREEXL_OK) damaged("not a readable workbook");
    unsigned int info = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED)
        refuse(kEncrypted, "workbook is protected by a password");
    SheetBuilder b;
    // The library reads dimensions and cells of the selected sheet, so this has to come before
    // both.
    if (freexl_select_active_worksheet(h, 0) != FREEXL_OK)
        refuse(QStringLiteral("통합문서에 시트가 없습니다."), "workbook without a sheet");
    const char* sheetName = nullptr;
    if (freexl_get_worksheet_name(h, 0, &sheetName) == FREEXL_OK && sheetName)
        b.sheet.name = QString::fromUtf8(sheetName);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(h, &rows, &columns) != FREEXL_OK)
        damaged("sheet dimensions unreadable");
    std::atomic<qint64> characters{0};
    Budget budget(l, characters);
    for (unsigned r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) damaged("cell unreadable");
            Cell cell;
            switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.kind = Cell::Kind::Number;
                    cell.number = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.kind = Cell::Kind::Number;
                    cell.number = v.value.double_value;
                    // Kept as text, as the .xlsx reader does with a number no double can hold.
                    if (!std::isfinite(cell.number)) {
                        cell.kind = Cell::Kind::Text;
                        cell.text = QString::number(cell.number);
                        cell.number = 0;
                    }
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell.kind = Cell::Kind::Text;
                    cell.text = QString::fromUtf8(v.value.text_value);
                    break;
                case FREEXL_CELL_DATE:
                    cell.kind = Cell::Kind::Date;
                    // The library delivers dates as text. One that does not parse gives an invalid
                    // date, which setDate() marks.
                    cell.date = QDateTime(QDate::fromString(QString::fromLatin1(v.value.text_value),
                                                            QStringLiteral("yyyy-MM-dd")),
                                          QTime(0, 0));
                    break;
                case FREEXL_CELL_DATETIME:
                    cell.kind = Cell::Kind::Date;
                    cell.date = QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    break;
                // A time without a day is no date and stays the text it was delivered as.
                case FREEXL_CELL_TIME:
                    cell.kind = Cell::Kind::Text;
                    cell.text = QString::fromLatin1(v.value.text_value);
                    break;
                default:
                    break;
            }
            if (cell.isEmpty()) continue;
            // Only filled cells reach the counts, so a sheet that declares a wide area but holds
            // little stays within them.
            if (cell.text.size() > l.cellCharacters) cellTooLong(l, int(r), c);
            budget.text(cell.text.size());
            budget.row(int(r));
            budget.cell();
            b.add(int(r), c, cell);
        }
    }
    b.finish();
    return std::move(b.sheet);
}

}  // namespace

// The user sees the file's name without its folder, and why goes to the log. Both texts are put in
// by one arg() call, so a "%2" within a file name is left alone.
ReadError::ReadError(const QString& path, const QString& reason, const std::string& why)
    : Error(why,
            QStringLiteral("[ 엑셀파일 확인 ] %1: %2").arg(QFileInfo(path).fileName(), reason)),
      reason_(reason) {}

QString Cell::toText() const {
    switch (kind) {
        case Kind::Text:
            return text;
        case Kind::Number:
            return shortNumber(number);
        case Kind::Date:
            // A date at midnight is shown as the day alone, any other with its time. An invalid
            // date comes out empty.
            return date.time() == QTime(0, 0)
                       ? date.date().toString(QStringLiteral("yyyy-MM-dd"))
                       : date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case Kind::Empty:
            break;
    }
    return {};
}

// Copies the text into the sheet's store and keeps only its ref in the cell.
void SheetBuilder::add(int row, int column, const Cell& cell) {
    Held h = at(row, column, cell.kind);
    h.number = cell.number;
    if (cell.kind == Cell::Kind::Text) h.value = sheet.texts_.add(cell.text);
    if (cell.kind == Cell::Kind::Date) setDate(h, cell.date);
    add(h);
}

void SheetBuilder::setDate(Held& h, const QDateTime& date) {
    if (!date.isValid()) {
        h.flags = Held::kInvalidDate;
        return;
    }
    // The day goes into the upper 32 bits and the milliseconds since midnight into the lower:
    // 2024-01-01 12:00 is day 2460311 and 43200000.
    h.value = (quint64(quint32(qint32(date.date().toJulianDay()))) << 32) |
              quint32(date.time().msecsSinceStartOfDay());
}

void SheetBuilder::finish() {
    std::deque<Held>& cells = sheet.cells_;
    // Row first, then column. Sheet::at() and rowIsEmpty() search by this same order.
    const auto before = [](const Held& a, const Held& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    // Books list their cells in order; sorting in place keeps the memory flat
    // for the rest. A cell given twice keeps one of its values.
    if (!std::is_sorted(cells.begin(), cells.end(), before))
        std::sort(cells.begin(), cells.end(), before);
    // Equal places stand next to each other only after the sort, which std::unique relies on.
    cells.erase(std::unique(cells.begin(), cells.end(),
                            [](const Held& a, const Held& b) {
                                return a.row == b.row && a.column == b.column;
                            }),
                cells.end());
    // The size is the highest place held plus one and not a count: a single cell in B5 makes 5
    // rows and 2 columns. A sheet without cells is 0 by 0.
    sheet.rows_ = sheet.columns_ = 0;
    for (const Held& h : cells) {
        sheet.rows_ = std::max(sheet.rows_, h.row + 1);
        sheet.columns_ = std::max(sheet.columns_, h.column + 1);
    }
}

namespace {
constexpr size_t kFirstBlock = 4096;       // characters
constexpr size_t kLargestBlock = 1 << 20;  // characters; a longer text has a block of its own
}  // namespace

// A ref is the block's number in the upper 32 bits and the offset in it in the lower. Empty texts
// take no room and give kNone.
Sheet::Texts::Ref Sheet::Texts::add(QStringView text) {
    if (text.isEmpty()) return kNone;
    // Each text is its length (one unit, or two from 32,768 characters on),
    // then its characters.
    const size_t n = size_t(text.size());
    const size_t need = n + (n < 0x8000 ? 1 : 2);
    // A text never spans two blocks, and a block is never filled beyond what it reserved. Its
    // characters therefore do not move, and the views from at() last as long as the store. Block
    // sizes double from 4096 up to 1048576, so small sheets stay small.
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < need) {
        const size_t last = blocks_.empty() ? 0 : blocks_.back().capacity();
        blocks_.emplace_back().reserve(
            std::max(need, std::clamp(last * 2, kFirstBlock, kLargestBlock)));
    }
    std::vector<char16_t>& block = blocks_.back();
    const Ref ref = (Ref(blocks_.size() - 1) << 32) | Ref(block.size());
    if (n < 0x8000) {
        block.push_back(char16_t(n));
    } else {
        // The top bit marks the long form, and the two units carry 15 bits each, for lengths below
        // 2^30. 40000 is stored as 0x8001 and 7232, read back as 32768 + 7232.
        block.push_back(char16_t(0x8000 | (n >> 15)));
        block.push_back(char16_t(n & 0x7FFF));
    }
    block.insert(block.end(), text.utf16(), text.utf16() + n);
    return ref;
}

// The view points into the store and is valid only while the store lives. The ref is not checked,
// so it has to come from this store, or be adjusted by moved() after absorb().
QStringView Sheet::Texts::at(Ref ref) const {
    if (ref == kNone) return {};
    const std::vector<char16_t>& block = blocks_[size_t(ref >> 32)];
    size_t at = size_t(ref & 0xFFFFFFFFu);
    size_t n = block[at++];
    if (n & 0x8000) n = ((n & 0x7FFF) << 15) | block[at++];
    return QStringView(block.data() + at, qsizetype(n));
}

quint32 Sheet::Texts::absorb(Texts&& other) {
    // Taken before the blocks are appended: with 3 blocks here, block 0 of the other store becomes
    // block 3.
    const quint32 shift = quint32(blocks_.size());
    for (std::vector<char16_t>& block : other.blocks_) blocks_.push_back(std::move(block));
    other.blocks_.clear();
    return shift;
}

Sheet::Texts::Ref Sheet::Texts::moved(Ref ref, quint32 shift) {
    // Only the block number changes; the offset in the lower half stays.
    return ref == kNone ? kNone : ref + (Ref(shift) << 32);
}

// Builds a full cell with a copy of its text. An invalid date keeps the kind Date with no valid
// value in it.
Cell Sheet::cellOf(const Held& h) const {
    Cell c;
    c.kind = h.kind;
    c.number = h.number;
    if (h.kind == Cell::Kind::Text) c.text = texts_.at(h.value).toString();
    if (h.kind == Cell::Kind::Date && !(h.flags & Held::kInvalidDate))
        c.date = QDateTime(QDate::fromJulianDay(qint32(h.value >> 32)),
                           QTime::fromMSecsSinceStartOfDay(int(quint32(h.value))));
    return c;
}

// A place that holds nothing gives an empty cell, also outside the sheet's size.
Cell Sheet::at(int row, int column) const {
    const auto it = std::lower_bound(
        cells_.begin(), cells_.end(), std::pair(row, column), [](const Held& h, const auto& key) {
            return h.row != key.first ? h.row < key.first : h.column < key.second;
        });
    return it != cells_.end() && it->row == row && it->column == column ? cellOf(*it) : Cell{};
}

// Builds a sheet from cells in memory, with no ceilings applied. Empty cells are left out, so
// empty rows at the end do not count towards the size.
Sheet Sheet::fromRows(const std::vector<std::vector<Cell>>& rows) {
    SheetBuilder b;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty()) b.add(int(r), int(c), rows[r][c]);
    b.finish();
    return std::move(b.sheet);
}

// Comparing with the last row taken is enough, since the cells are sorted. The rows come out
// ascending, each once.
std::vector<int> Sheet::rowsHeld() const {
    std::vector<int> out;
    for (const Held& h : cells_)
        if (!h.isEmpty() && (out.empty() || out.back() != h.row)) out.push_back(h.row);
    return out;
}

// Jumps to the row's first cell and looks through that row only. A row can hold cells and still be
// empty, as with shared strings that hold no text.
bool Sheet::rowIsEmpty(int row) const {
    auto it = std::lower_bound(cells_.begin(), cells_.end(), row,
                               [](const Held& h, int r) { return h.row < r; });
    for (; it != cells_.end() && it->row == row; ++it)
        if (!it->isEmpty()) return false;
    return true;
}

// The content decides the format, not the file's extension. The size is tested before the file is
// read into memory.
Sheet readFirstSheet(const QString& path, const Limits& limits) {
    try {
        const QFileInfo info(path);
        if (!info.isFile()) refuse(QStringLiteral("파일이 없습니다."), "workbook file missing");
        if (info.size() == 0) refuse(QStringLiteral("빈 파일입니다. (0바이트)"), "empty file");
        if (info.size() > limits.fileBytes)
            refuse(QStringLiteral("파일이 너무 큽니다. (최대 %1)").arg(megabytes(limits.fileBytes)),
                   "file too large");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            refuse(QStringLiteral("파일을 열 수 없습니다. 다른 프로그램이 쓰고 있거나 읽을 권한이 "
                                  "없습니다."),
                   "file unreadable: " + file.errorString().toStdString());
        QByteArray data = file.readAll();
        file.close();
        if (data.startsWith(QByteArrayLiteral("PK\x03\x04"))) {
            ZipArchive zip;
            // The archive takes over the bytes and stays alive through the whole read, since the
            // parts inflate from it.
            if (!zip.setData(std::move(data))) damaged("zip directory damaged");
            return readXlsx(zip, limits);
        }
        if (data.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")))
            return readXls(path, std::move(data), limits);
        refuse(QStringLiteral("엑셀 통합문서(.xlsx, .xls)가 아닙니다."), "not a workbook");
    } catch (const Refusal& r) {
        // Refusals from both readers and from the strings thread arrive here, the one place where
        // the path is at hand.
        throw ReadError(path, r.reason, r.why);
    } catch (const std::bad_alloc&) {
        throw ReadError(path, QStringLiteral("메모리가 부족하여 읽을 수 없습니다."),
                        "out of memory");
    }
}

// Row 0 is the heading and is left out, as are empty rows. Each entry holds the number the
// spreadsheet shows and then the index: the fifth row gives 5 and 4.
std::vector<SheetRow> dataRows(const Sheet& sheet) {
    std::vector<SheetRow> out;
    for (const int r : sheet.rowsHeld())
        if (r >= 1) out.push_back({r + 1, r});
    return out;
}

}  // namespace vimbo::excel
