#include "core/excel/excelreader.h"

#include <freexl.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <future>

#include "core/ziparchive.h"

namespace vimbo::excel {

namespace {

QString shortNumber(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

// Excel's serial day number; the 1900 system counts a day that never was,
// which the base 1899-12-30 absorbs for every date after February 1900.
QDateTime fromSerial(double serial, bool base1904) {
    const QDate base = base1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const qint64 days = qint64(std::floor(serial));
    const qint64 ms = qint64(std::llround((serial - double(days)) * 86400000.0));
    return QDateTime(base.addDays(days), QTime(0, 0)).addMSecs(ms);
}

// ---- .xlsx ---------------------------------------------------------------

QByteArray entry(const ZipArchive& zip, const QString& name, bool required) {
    const ZipArchive::Entry* e = zip.find(name);
    QByteArray out;
    if (!e) {
        if (required) throw ReadError("workbook part missing: " + name.toStdString());
        return out;
    }
    if (!zip.read(*e, out)) throw ReadError("workbook part unreadable: " + name.toStdString());
    return out;
}

// The element's local name: the large parts are read without namespace
// processing, which costs more than the rest of the parse.
bool is(const QXmlStreamReader& x, const char* local) {
    const QStringView n = x.name();
    const QLatin1StringView l(local);
    return n.endsWith(l) &&
           (n.size() == l.size() || n[n.size() - l.size() - 1] == QLatin1Char(':'));
}

void checkXml(const QXmlStreamReader& x, const QString& part) {
    if (x.hasError())
        throw ReadError("workbook part damaged: " + part.toStdString() + ": " +
                        x.errorString().toStdString());
}

// The attribute "id" of the relationships namespace, whatever its prefix.
QString relId(const QXmlStreamAttributes& attrs) {
    for (const QXmlStreamAttribute& a : attrs)
        if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return {};
}

QString resolveTarget(const QString& target) {
    if (target.startsWith(QLatin1Char('/'))) return target.mid(1);
    QString t = QStringLiteral("xl/") + target;
    // "../" parts are rare but legal.
    while (t.contains(QStringLiteral("/../"))) {
        static const QRegularExpression up(QStringLiteral("[^/]+/\\.\\./"));
        t.replace(up, QString());
    }
    return t;
}

// Text of an <si> or <is>: its <t> runs, phonetic runs (<rPh>) left out.
QString readStringItem(QXmlStreamReader& x) {
    const QString end = x.name().toString();
    QString text;
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (is(x, "rPh"))
                ++phonetic;
            else if (is(x, "t") && phonetic == 0)
                text += x.readElementText();
        } else if (x.isEndElement()) {
            if (is(x, "rPh"))
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    return text;
}

bool isDateFormatCode(QString code) {
    // Quoted literals, escapes and bracketed parts ([Red], [$-412]) are not date tokens;
    // an elapsed-time bracket ([h]) is.
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|\\\\.|_.|\\*."));
    code.remove(quoted);
    static const QRegularExpression elapsed(QStringLiteral("\\[(h+|m+|s+)\\]"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (elapsed.match(code).hasMatch()) return true;
    static const QRegularExpression bracket(QStringLiteral("\\[[^\\]]*\\]"));
    code.remove(bracket);
    // Only the first section (positive numbers) decides.
    code = code.section(QLatin1Char(';'), 0, 0);
    code.remove(QStringLiteral("General"), Qt::CaseInsensitive);
    static const QRegularExpression token(QStringLiteral("[dmyhs]"),
                                          QRegularExpression::CaseInsensitiveOption);
    return token.match(code).hasMatch();
}

bool isBuiltinDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// Per cell style (the "s" index): true when its number format shows a date or time.
std::vector<bool> dateStyles(const QByteArray& styles) {
    std::vector<bool> out;
    if (styles.isEmpty()) return out;
    QHash<int, QString> custom;
    QXmlStreamReader x(styles);
    x.setNamespaceProcessing(false);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (is(x, "numFmt"))
                custom.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                              x.attributes().value(QLatin1String("formatCode")).toString());
            else if (is(x, "cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && is(x, "xf")) {
                const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                const auto c = custom.constFind(id);
                out.push_back(c != custom.cend() ? isDateFormatCode(*c) : isBuiltinDateFormat(id));
            }
        } else if (x.isEndElement() && is(x, "cellXfs")) {
            inCellXfs = false;
        }
    }
    checkXml(x, QStringLiteral("styles"));
    return out;
}

// "AB12" -> column 27 (0-based), row 11 (0-based); false when it is no reference.
bool parseRef(QStringView ref, int& column, int& row) {
    int c = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    if (i == 0 || i == ref.size()) return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1 || c > 16384) return false;
    column = c - 1;
    row = r - 1;
    return true;
}

Sheet readXlsx(const ZipArchive& zip) {
    Sheet sheet;
    // The first sheet of the workbook and its relationship.
    QString firstId;
    bool base1904 = false;
    {
        QXmlStreamReader x(entry(zip, QStringLiteral("xl/workbook.xml"), true));
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            if (is(x, "workbookPr")) {
                const auto v = x.attributes().value(QLatin1String("date1904"));
                base1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (is(x, "sheet") && firstId.isEmpty()) {
                firstId = relId(x.attributes());
                sheet.name = x.attributes().value(QLatin1String("name")).toString();
            }
        }
        checkXml(x, QStringLiteral("workbook"));
    }
    if (firstId.isEmpty()) throw ReadError("workbook without a sheet");
    QString sheetPath, stringsPath = QStringLiteral("xl/sharedStrings.xml"),
                       stylesPath = QStringLiteral("xl/styles.xml");
    {
        QXmlStreamReader x(entry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), true));
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement() || !is(x, "Relationship")) continue;
            const auto a = x.attributes();
            const QString target = resolveTarget(a.value(QLatin1String("Target")).toString());
            const QString type = a.value(QLatin1String("Type")).toString();
            if (a.value(QLatin1String("Id")) == firstId)
                sheetPath = target;
            else if (type.endsWith(QLatin1String("/sharedStrings")))
                stringsPath = target;
            else if (type.endsWith(QLatin1String("/styles")))
                stylesPath = target;
        }
        checkXml(x, QStringLiteral("workbook.xml.rels"));
    }
    if (sheetPath.isEmpty()) throw ReadError("first sheet not found in the relationships");

    // The shared strings are parsed beside the sheet; cells keep their index
    // until both are done.
    const QByteArray stringsData = entry(zip, stringsPath, false);
    auto stringsJob = std::async(std::launch::async, [&stringsData] {
        std::vector<QString> strings;
        QXmlStreamReader x(stringsData);
        x.setNamespaceProcessing(false);
        while (!stringsData.isEmpty() && !x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && is(x, "si")) strings.push_back(readStringItem(x));
        }
        checkXml(x, QStringLiteral("sharedStrings"));
        return strings;
    });
    struct Shared {
        int row, column, index;
    };
    std::vector<Shared> shared;
    const std::vector<bool> dates = dateStyles(entry(zip, stylesPath, false));

    QXmlStreamReader x(entry(zip, sheetPath, true));
    x.setNamespaceProcessing(false);
    int rowIndex = -1, nextColumn = 0;
    std::vector<Cell>* row = nullptr;
    auto rowAt = [&](int r) -> std::vector<Cell>& {
        if (r >= int(sheet.rows.size())) sheet.rows.resize(size_t(r) + 1);
        return sheet.rows[size_t(r)];
    };
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (is(x, "row")) {
            bool ok = false;
            const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
            rowIndex = ok && r >= 1 ? r - 1 : rowIndex + 1;
            if (rowIndex > 1048575) throw ReadError("row number out of range");
            row = &rowAt(rowIndex);
            nextColumn = 0;
        } else if (is(x, "c")) {
            const auto a = x.attributes();
            int column = nextColumn, r = rowIndex;
            if (a.hasAttribute(QLatin1String("r")) &&
                !parseRef(a.value(QLatin1String("r")), column, r))
                throw ReadError("bad cell reference");
            if (r != rowIndex || !row) {
                rowIndex = r;
                row = &rowAt(r);
            }
            nextColumn = column + 1;
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            QString value;
            bool hasValue = false, inlineText = false;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement()) {
                    if (is(x, "v")) {
                        value = x.readElementText();
                        hasValue = true;
                    } else if (is(x, "is")) {
                        value = readStringItem(x);
                        hasValue = inlineText = true;
                    } else {
                        x.skipCurrentElement();  // the formula text
                    }
                } else if (x.isEndElement() && is(x, "c")) {
                    break;
                }
            }
            if (!hasValue) continue;
            Cell cell;
            if (inlineText || type == QLatin1String("str") || type == QLatin1String("e")) {
                cell.kind = Cell::Kind::Text;
                cell.text = value;
            } else if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                if (!ok || i < 0) throw ReadError("shared string out of range");
                cell.kind = Cell::Kind::Text;
                shared.push_back({rowIndex, column, i});
            } else if (type == QLatin1String("b")) {
                cell.kind = Cell::Kind::Text;
                cell.text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE")
                                                                  : QStringLiteral("FALSE");
            } else {
                bool ok = false;
                cell.number = value.toDouble(&ok);
                if (!ok) throw ReadError("number cell without a number");
                cell.kind = Cell::Kind::Number;
                // "nan" or "inf" in a number cell is no number: the importer
                // reads it as the text it is and refuses it like one.
                if (!std::isfinite(cell.number)) {
                    cell.kind = Cell::Kind::Text;
                    cell.text = value.trimmed();
                    cell.number = 0;
                }
                if (cell.kind == Cell::Kind::Number && style >= 0 &&
                    style < int(dates.size()) && dates[size_t(style)]) {
                    cell.kind = Cell::Kind::Date;
                    cell.date = fromSerial(cell.number, base1904);
                }
            }
            if (int(row->size()) <= column) row->resize(size_t(column) + 1);
            (*row)[size_t(column)] = std::move(cell);
        }
    }
    checkXml(x, sheetPath);
    const std::vector<QString> strings = stringsJob.get();
    for (const Shared& c : shared) {
        if (c.index >= int(strings.size())) throw ReadError("shared string out of range");
        sheet.rows[size_t(c.row)][size_t(c.column)].text = strings[size_t(c.index)];
    }
    return sheet;
}

// ---- .xls ----------------------------------------------------------------

Sheet readXls(const QString& path) {
    const void* h = nullptr;
    const QByteArray name = QFile::encodeName(path);
    struct Closer {
        const void*& h;
        ~Closer() {
            if (h) freexl_close(h);
        }
    } closer{h};
    if (freexl_open(name.constData(), &h) != FREEXL_OK) throw ReadError("not a readable workbook");
    unsigned int info = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED)
        throw ReadError("workbook is protected by a password");
    Sheet sheet;
    if (freexl_select_active_worksheet(h, 0) != FREEXL_OK)
        throw ReadError("workbook without a sheet");
    const char* sheetName = nullptr;
    if (freexl_get_worksheet_name(h, 0, &sheetName) == FREEXL_OK && sheetName)
        sheet.name = QString::fromUtf8(sheetName);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(h, &rows, &columns) != FREEXL_OK)
        throw ReadError("sheet dimensions unreadable");
    sheet.rows.resize(rows);
    for (unsigned r = 0; r < rows; ++r) {
        std::vector<Cell>& row = sheet.rows[r];
        row.resize(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) throw ReadError("cell unreadable");
            Cell& cell = row[c];
            switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.kind = Cell::Kind::Number;
                    cell.number = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.kind = Cell::Kind::Number;
                    cell.number = v.value.double_value;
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
                    cell.date = QDateTime(QDate::fromString(QString::fromLatin1(v.value.text_value),
                                                            QStringLiteral("yyyy-MM-dd")),
                                          QTime(0, 0));
                    break;
                case FREEXL_CELL_DATETIME:
                    cell.kind = Cell::Kind::Date;
                    cell.date = QDateTime::fromString(QString::fromLatin1(v.value.text_value),
                                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    break;
                case FREEXL_CELL_TIME:
                    cell.kind = Cell::Kind::Text;
                    cell.text = QString::fromLatin1(v.value.text_value);
                    break;
                default:
                    break;
            }
        }
    }
    return sheet;
}

}  // namespace

QString Cell::toText() const {
    switch (kind) {
        case Kind::Text:
            return text;
        case Kind::Number:
            return shortNumber(number);
        case Kind::Date:
            return date.time() == QTime(0, 0)
                       ? date.date().toString(QStringLiteral("yyyy-MM-dd"))
                       : date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case Kind::Empty:
            break;
    }
    return {};
}

int Sheet::columnCount() const {
    size_t n = 0;
    for (const auto& r : rows) n = std::max(n, r.size());
    return int(n);
}

const Cell& Sheet::at(int row, int column) const {
    static const Cell empty;
    if (row < 0 || column < 0 || row >= int(rows.size())) return empty;
    const auto& r = rows[size_t(row)];
    return column < int(r.size()) ? r[size_t(column)] : empty;
}

Sheet readFirstSheet(const QString& path) {
    if (!QFile::exists(path)) throw ReadError("workbook file missing");
    if (looksLikeZip(path)) {
        ZipArchive zip;
        if (!zip.open(path)) throw ReadError("zip directory damaged");
        return readXlsx(zip);
    }
    return readXls(path);
}

std::vector<SheetRow> dataRows(const Sheet& sheet) {
    std::vector<SheetRow> out;
    for (int i = 1; i < int(sheet.rows.size()); ++i) {
        bool any = false;
        for (const Cell& c : sheet.rows[size_t(i)]) any = any || !c.isEmpty();
        if (any) out.push_back({i + 1, i});
    }
    return out;
}

}  // namespace vimbo::excel
