// Prints the first sheet of an .xlsx workbook, one line per item, for tests
// that check what the program wrote. It runs in its own process: QuaZip and
// the workbook writer both carry zip routines of the same names and cannot
// share one process.
//   sheet <TAB> name
//   col <TAB> column from 1 <TAB> number format
//   cell <TAB> ref <TAB> type (s, inlineStr, str, n, b) <TAB> number format <TAB> value
#include <quazip.h>
#include <quazipfile.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>
#include <cstdio>
#include <map>

namespace {

struct Cell {
    QString type;
    QString value;
    // A position in Sheet::styleFormats, not a number format id; 0 when the cell names no style.
    int style = 0;
};

struct Sheet {
    // Keyed by the reference as text, so the order is that of strings: A1, A10, A2.
    std::map<QString, Cell> cells;
    std::map<int, int> columnStyle;
    // One entry for each xf of cellXfs in file order, since cells and columns refer to them by
    // position.
    QStringList styleFormats;
    QString name;
};

// A part that is absent or cannot be opened gives empty bytes, which the readers take as a
// document without elements. A workbook with only inline strings may have no shared strings part.
QByteArray entry(QuaZip& zip, const QString& name) {
    if (!zip.setCurrentFile(name)) return {};
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Text of an <si> or <is> element: its <t> runs, phonetic runs left out.
QString runsText(QXmlStreamReader& x, const QString& end) {
    QString out;
    // Depth inside rPh elements; a t counts only at depth 0, because phonetic runs hold their
    // reading in t elements too.
    int skip = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("rPh")) ++skip;
        if (x.isEndElement() && x.name() == QLatin1String("rPh")) --skip;
        if (x.isStartElement() && x.name() == QLatin1String("t") && !skip)
            out += x.readElementText();
        // Leaves the reader on the closing tag, so the caller's loop goes on with what follows the
        // element.
        if (x.isEndElement() && x.name() == end) break;
    }
    return out;
}

// Shared strings and styles are read before the cells, which refer to the strings by index. A file
// that does not open as a zip gives an empty Sheet.
Sheet readSheet(const QString& path) {
    Sheet sheet;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) return sheet;
    QStringList shared;
    {
        QXmlStreamReader x(entry(zip, QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("si"))
                shared << runsText(x, QStringLiteral("si"));
    }
    {
        QXmlStreamReader x(entry(zip, QStringLiteral("xl/workbook.xml")));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement &&
                x.name() == QLatin1String("sheet") && sheet.name.isEmpty())
                sheet.name = x.attributes().value(QStringLiteral("name")).toString();
    }
    {
        // Built-in formats are used by id without a numFmt element, so these two are seeded.
        // Another id the file does not declare comes out as an empty format.
        std::map<int, QString> custom{{49, QStringLiteral("@")}, {0, QStringLiteral("General")}};
        QXmlStreamReader x(entry(zip, QStringLiteral("xl/styles.xml")));
        // cellStyleXfs holds xf elements as well. Counting those would shift the positions: with
        // one there and two in cellXfs, style 1 must still mean the second of cellXfs.
        bool inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
                custom[x.attributes().value(QStringLiteral("numFmtId")).toInt()] =
                    x.attributes().value(QStringLiteral("formatCode")).toString();
            if (x.isStartElement() && x.name() == QLatin1String("cellXfs")) inXfs = true;
            if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) inXfs = false;
            if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf"))
                sheet.styleFormats
                    << custom[x.attributes().value(QStringLiteral("numFmtId")).toInt()];
        }
    }
    QXmlStreamReader x(entry(zip, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("col")) {
            const auto a = x.attributes();
            // One col element can cover a range: min 2, max 4 and style 3 give columns 2, 3 and 4
            // the style 3.
            for (int c = a.value(QStringLiteral("min")).toInt();
                 c <= a.value(QStringLiteral("max")).toInt(); ++c)
                sheet.columnStyle[c] = a.value(QStringLiteral("style")).toInt();
        }
        if (x.name() != QLatin1String("c")) continue;
        Cell cell;
        const QString ref = x.attributes().value(QStringLiteral("r")).toString();
        cell.type = x.attributes().value(QStringLiteral("t")).toString();
        cell.style = x.attributes().value(QStringLiteral("s")).toInt();
        // A cell without a type attribute is a number by the format's default.
        if (cell.type.isEmpty()) cell.type = QStringLiteral("n");
        // Reads on to the cell's end tag, taking the value from v or is; a cell with neither is
        // still recorded, with an empty value.
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("v"))
                cell.value = x.readElementText();
            if (x.isStartElement() && x.name() == QLatin1String("is"))
                cell.value = runsText(x, QStringLiteral("is"));
            if (x.isEndElement() && x.name() == QLatin1String("c")) break;
        }
        // For type s the v element holds an index from 0: 2 becomes the third shared string, and
        // an index past the end an empty text.
        if (cell.type == QLatin1String("s")) cell.value = shared.value(cell.value.toInt());
        sheet.cells[ref] = cell;
    }
    return sheet;
}

// Keeps each item on one line with its tabs as separators. The backslash goes first; done last, it
// would double the backslashes the other replacements add, turning a tab into two backslashes and
// a t.
QString escaped(QString s) {
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    s.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    const Sheet s = readSheet(QString::fromLocal8Bit(argv[1]));
    QStringList out;
    out << QStringLiteral("sheet\t") + escaped(s.name);
    for (const auto& [c, style] : s.columnStyle)
        out << QStringLiteral("col\t%1\t%2").arg(c).arg(s.styleFormats.value(style));
    // The four texts go into a single arg call, which fills all places at once, so a cell holding
    // "%1" is printed as it stands.
    for (const auto& [ref, cell] : s.cells)
        out << QStringLiteral("cell\t%1\t%2\t%3\t%4")
                   .arg(ref, cell.type, s.styleFormats.value(cell.style), escaped(cell.value));
    std::fputs((out.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8().constData(), stdout);
    return 0;
}
