/*
 * Reads a report template from XML and writes it back. parseReport() walks the elements once, with
 * readPage(), readBand() and readObject() each consuming their own element completely before
 * returning, and serializeReport() mirrors that walk. The writers leave out many values that equal
 * the reader's defaults, so a default changed on one side must change on the other. Elements the
 * reader does not know are skipped and not kept, so loading and saving a template drops them.
 * Failures to read, parse or save reach the caller as TemplateError.
 */
#include "core/report/reportxml.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace vimbo::report {

namespace {

// Falls back to def when the attribute is absent, empty or not a number.
double num(const QXmlStreamAttributes& a, const char* name, double def) {
    QStringView v = a.value(QLatin1String(name));
    if (v.isEmpty()) return def;
    bool ok = false;
    // A decimal comma is accepted: "12,5" reads as 12.5. A thousands separator is not: "1,234.5"
    // becomes "1.234.5", fails to convert and gives def.
    double d = v.toString().trimmed().replace(',', '.').toDouble(&ok);
    return ok ? d : def;
}

// The default applies only when the attribute is absent; one that is present but empty gives an
// empty text.
QString str(const QXmlStreamAttributes& a, const char* name, const QString& def = {}) {
    return a.hasAttribute(QLatin1String(name)) ? a.value(QLatin1String(name)).toString() : def;
}

bool flag(const QXmlStreamAttributes& a, const char* name, bool def) {
    if (!a.hasAttribute(QLatin1String(name))) return def;
    QString v = a.value(QLatin1String(name)).toString().trimmed().toLower();
    // Any other text counts as false, even an empty one, so Visible="" hides an object although
    // the default is true.
    return v == QLatin1String("true") || v == QLatin1String("1") || v == QLatin1String("yes");
}

// Combines the listed sides as bits: "Left,Top" gives 1 | 2 = 3. Unknown words are ignored, and an
// empty text gives FrameNone.
int parseFrame(const QString& text) {
    int f = FrameNone;
    for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
        QString p = part.trimmed().toLower();
        if (p == QLatin1String("all"))
            f |= FrameAll;
        else if (p == QLatin1String("left"))
            f |= FrameLeft;
        else if (p == QLatin1String("top"))
            f |= FrameTop;
        else if (p == QLatin1String("right"))
            f |= FrameRight;
        else if (p == QLatin1String("bottom"))
            f |= FrameBottom;
    }
    return f;
}

QString frameText(int f) {
    // The full set is written as one word, which parseFrame() turns back into 15; a value of 3
    // becomes "Left,Top".
    if (f == FrameAll) return QStringLiteral("All");
    QStringList parts;
    if (f & FrameLeft) parts << QStringLiteral("Left");
    if (f & FrameTop) parts << QStringLiteral("Top");
    if (f & FrameRight) parts << QStringLiteral("Right");
    if (f & FrameBottom) parts << QStringLiteral("Bottom");
    return parts.join(',');
}

void readFont(const QXmlStreamAttributes& a, FontSpec& f) {
    f.family = str(a, "FontName");
    // Zero stands for the page's size, so a missing FontSize makes the object follow its page.
    f.size = num(a, "FontSize", 0);
    const QString style = str(a, "FontStyle").toLower();
    // Searching for the words inside the text makes their order and separator irrelevant:
    // "Bold,Italic" and "italic bold" read alike.
    f.bold = style.contains(QLatin1String("bold"));
    f.italic = style.contains(QLatin1String("italic"));
    f.underline = style.contains(QLatin1String("underline"));
    if (a.hasAttribute(QLatin1String("FontColor"))) f.color = QColor(str(a, "FontColor"));
}

ReportObject readObject(QXmlStreamReader& r, ObjectKind kind) {
    // The attributes are copied first, because reading the element's content below moves the
    // reader on to other tokens.
    const QXmlStreamAttributes a = r.attributes();
    ReportObject o;
    o.kind = kind;
    o.name = str(a, "Name");
    o.left = num(a, "Left", 0);
    o.top = num(a, "Top", 0);
    o.width = num(a, "Width", 0);
    o.height = num(a, "Height", 0);
    o.visible = flag(a, "Visible", true);
    readFont(a, o.font);
    const QString h = str(a, "HAlign").toLower();
    // An absent or unknown alignment falls back to left, and the vertical one below to top.
    o.hAlign = h == QLatin1String("center")  ? HAlign::Center
               : h == QLatin1String("right") ? HAlign::Right
                                             : HAlign::Left;
    const QString v = str(a, "VAlign").toLower();
    o.vAlign = v == QLatin1String("center")   ? VAlign::Center
               : v == QLatin1String("bottom") ? VAlign::Bottom
                                              : VAlign::Top;
    o.wordWrap = flag(a, "WordWrap", true);
    o.format = str(a, "Format");
    o.gapX = num(a, "GapX", 0.5);
    o.gapY = num(a, "GapY", 0.3);
    o.frame = parseFrame(str(a, "Frame"));
    // Lines and frames share one field but use different attribute names, so writeObject() must
    // make the same distinction.
    o.frameWidth = num(a, kind == ObjectKind::Line ? "LineWidth" : "FrameWidth", 0.2);
    if (a.hasAttribute(QLatin1String("FrameColor"))) o.frameColor = QColor(str(a, "FrameColor"));
    if (a.hasAttribute(QLatin1String("Fill"))) o.fill = QColor(str(a, "Fill"));
    o.file = str(a, "File");
    o.dataSet = str(a, "DataSet");
    o.dataField = str(a, "DataField");
    o.keepAspect = flag(a, "KeepAspect", true);
    // Both branches leave the reader on this object's end tag. readBand() depends on that:
    // stopping earlier would make its loop take nested elements for objects of the band.
    if (kind == ObjectKind::Memo)
        o.text = r.readElementText(QXmlStreamReader::IncludeChildElements);
    else
        r.skipCurrentElement();
    return o;
}

Band readBand(QXmlStreamReader& r) {
    const QXmlStreamAttributes a = r.attributes();
    Band b;
    const QString type = str(a, "Type");
    // raiseError() does not throw. It puts the reader into an error state in which the element
    // loops end, and parseReport() then reports this message with the line number. The half-filled
    // band never reaches the caller.
    if (!bandKindFromName(type, &b.kind))
        r.raiseError(QStringLiteral("알 수 없는 밴드 종류: ") + type);
    b.name = str(a, "Name");
    b.height = num(a, "Height", 10);
    b.visible = flag(a, "Visible", true);
    b.dataSet = str(a, "DataSet");
    b.master = str(a, "Master");
    b.masterKey = str(a, "MasterKey");
    b.detailKey = str(a, "DetailKey");
    b.dataBand = str(a, "DataBand");
    b.group = str(a, "Group");
    b.condition = str(a, "Condition");
    // Fractions are cut off and the result is at least 1, so "2.9" gives 2 and "0" or "-3" gives
    // 1. A column width of 0 means the printable width is divided by this number, which therefore
    // must not be zero.
    b.columns = std::max(1, int(num(a, "Columns", 1)));
    b.columnWidth = num(a, "ColumnWidth", 0);
    b.columnGap = num(a, "ColumnGap", 0);
    b.startNewPage = flag(a, "StartNewPage", false);
    // Objects are stored in the order they appear in the XML, and writeBand() keeps that order.
    while (r.readNextStartElement()) {
        const QStringView n = r.name();
        if (n == QLatin1String("Memo"))
            b.objects.push_back(readObject(r, ObjectKind::Memo));
        else if (n == QLatin1String("Line"))
            b.objects.push_back(readObject(r, ObjectKind::Line));
        else if (n == QLatin1String("Rect"))
            b.objects.push_back(readObject(r, ObjectKind::Rect));
        else if (n == QLatin1String("Picture"))
            b.objects.push_back(readObject(r, ObjectKind::Picture));
        else
            r.skipCurrentElement();
    }
    return b;
}

PageDesign readPage(QXmlStreamReader& r) {
    const QXmlStreamAttributes a = r.attributes();
    PageDesign p;
    // The fallback is the value PageDesign starts with, so name and font have their defaults in
    // one place only.
    p.name = str(a, "Name", p.name);
    p.paperWidth = num(a, "PaperWidth", 210);
    p.paperHeight = num(a, "PaperHeight", 297);
    // Only the word Landscape, in any case, turns the page. Paper width and height stay as given
    // for upright paper; PageDesign::width() and height() swap them.
    p.landscape =
        str(a, "Orientation").compare(QLatin1String("Landscape"), Qt::CaseInsensitive) == 0;
    p.leftMargin = num(a, "LeftMargin", 10);
    p.topMargin = num(a, "TopMargin", 10);
    p.rightMargin = num(a, "RightMargin", 10);
    p.bottomMargin = num(a, "BottomMargin", 10);
    p.fontFamily = str(a, "FontName", p.fontFamily);
    p.fontSize = num(a, "FontSize", p.fontSize);
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("Band"))
            p.bands.push_back(readBand(r));
        else
            r.skipCurrentElement();
    }
    return p;
}

// Ten significant digits hide rounding noise: 0.1 + 0.2 is written as "0.3". The decimal point
// does not depend on the locale, so num() can read the text on any system.
QString numText(double v) { return QString::number(v, 'g', 10); }

void writeObject(QXmlStreamWriter& w, const ReportObject& o) {
    // Indexed by the value of ObjectKind, so the order must follow that enum, and the names must
    // match those readBand() looks for.
    static const char* const kNames[] = {"Memo", "Line", "Rect", "Picture"};
    w.writeStartElement(QLatin1String(kNames[int(o.kind)]));
    if (!o.name.isEmpty()) w.writeAttribute(QStringLiteral("Name"), o.name);
    w.writeAttribute(QStringLiteral("Left"), numText(o.left));
    w.writeAttribute(QStringLiteral("Top"), numText(o.top));
    w.writeAttribute(QStringLiteral("Width"), numText(o.width));
    w.writeAttribute(QStringLiteral("Height"), numText(o.height));
    if (!o.visible) w.writeAttribute(QStringLiteral("Visible"), QStringLiteral("false"));
    // Each kind writes only the attributes it uses and returns early, so for a line nothing but
    // position, visibility, width and colour is stored.
    if (o.kind == ObjectKind::Line) {
        w.writeAttribute(QStringLiteral("LineWidth"), numText(o.frameWidth));
        if (o.frameColor.isValid())
            w.writeAttribute(QStringLiteral("FrameColor"), o.frameColor.name());
        w.writeEndElement();
        return;
    }
    if (o.frame != FrameNone) {
        w.writeAttribute(QStringLiteral("Frame"), frameText(o.frame));
        // The exact comparison works because "0.2" read from XML and the literal 0.2 become the
        // same double.
        if (o.frameWidth != 0.2)
            w.writeAttribute(QStringLiteral("FrameWidth"), numText(o.frameWidth));
    }
    if (o.frameColor.isValid()) w.writeAttribute(QStringLiteral("FrameColor"), o.frameColor.name());
    if (o.fill.isValid()) w.writeAttribute(QStringLiteral("Fill"), o.fill.name());
    if (o.kind == ObjectKind::Picture) {
        if (!o.file.isEmpty()) w.writeAttribute(QStringLiteral("File"), o.file);
        if (!o.dataSet.isEmpty()) w.writeAttribute(QStringLiteral("DataSet"), o.dataSet);
        if (!o.dataField.isEmpty()) w.writeAttribute(QStringLiteral("DataField"), o.dataField);
        if (!o.keepAspect) w.writeAttribute(QStringLiteral("KeepAspect"), QStringLiteral("false"));
        w.writeEndElement();
        return;
    }
    if (o.kind == ObjectKind::Rect) {
        w.writeEndElement();
        return;
    }
    // From here on only memos are left; the text settings of other kinds are not written.
    if (!o.font.family.isEmpty()) w.writeAttribute(QStringLiteral("FontName"), o.font.family);
    if (o.font.size > 0) w.writeAttribute(QStringLiteral("FontSize"), numText(o.font.size));
    QStringList style;
    if (o.font.bold) style << QStringLiteral("Bold");
    if (o.font.italic) style << QStringLiteral("Italic");
    if (o.font.underline) style << QStringLiteral("Underline");
    if (!style.isEmpty()) w.writeAttribute(QStringLiteral("FontStyle"), style.join(','));
    if (o.font.color.isValid()) w.writeAttribute(QStringLiteral("FontColor"), o.font.color.name());
    if (o.hAlign != HAlign::Left)
        w.writeAttribute(QStringLiteral("HAlign"), o.hAlign == HAlign::Center
                                                       ? QStringLiteral("Center")
                                                       : QStringLiteral("Right"));
    if (o.vAlign != VAlign::Top)
        w.writeAttribute(QStringLiteral("VAlign"), o.vAlign == VAlign::Center
                                                       ? QStringLiteral("Center")
                                                       : QStringLiteral("Bottom"));
    if (!o.wordWrap) w.writeAttribute(QStringLiteral("WordWrap"), QStringLiteral("false"));
    if (!o.format.isEmpty()) w.writeAttribute(QStringLiteral("Format"), o.format);
    if (o.gapX != 0.5) w.writeAttribute(QStringLiteral("GapX"), numText(o.gapX));
    if (o.gapY != 0.3) w.writeAttribute(QStringLiteral("GapY"), numText(o.gapY));
    // The text comes last because the stream writer accepts attributes only before an element's
    // content. It also escapes markup characters, so a "<" in the text survives the round trip.
    w.writeCharacters(o.text);
    w.writeEndElement();
}

void writeBand(QXmlStreamWriter& w, const Band& b) {
    w.writeStartElement(QStringLiteral("Band"));
    w.writeAttribute(QStringLiteral("Type"), bandKindName(b.kind));
    if (!b.name.isEmpty()) w.writeAttribute(QStringLiteral("Name"), b.name);
    w.writeAttribute(QStringLiteral("Height"), numText(b.height));
    if (!b.visible) w.writeAttribute(QStringLiteral("Visible"), QStringLiteral("false"));
    // Leaving out empty texts loses nothing, since readBand() reads a missing attribute as empty.
    auto opt = [&](const char* name, const QString& v) {
        if (!v.isEmpty()) w.writeAttribute(QLatin1String(name), v);
    };
    opt("DataSet", b.dataSet);
    opt("Master", b.master);
    opt("MasterKey", b.masterKey);
    opt("DetailKey", b.detailKey);
    opt("DataBand", b.dataBand);
    opt("Group", b.group);
    opt("Condition", b.condition);
    if (b.columns > 1) w.writeAttribute(QStringLiteral("Columns"), QString::number(b.columns));
    if (b.columnWidth > 0) w.writeAttribute(QStringLiteral("ColumnWidth"), numText(b.columnWidth));
    if (b.columnGap > 0) w.writeAttribute(QStringLiteral("ColumnGap"), numText(b.columnGap));
    if (b.startNewPage) w.writeAttribute(QStringLiteral("StartNewPage"), QStringLiteral("true"));
    for (const ReportObject& o : b.objects) writeObject(w, o);
    w.writeEndElement();
}

}  // namespace

Report parseReport(const QByteArray& xml, const QString& fileName) {
    Report rep;
    rep.fileName = fileName;
    QXmlStreamReader r(xml);
    // Empty input and XML that breaks before its first element also end here, with the message
    // that this is no template.
    if (!r.readNextStartElement() || r.name() != QLatin1String("Report"))
        throw TemplateError(QStringLiteral("출력물 양식 파일이 아닙니다: ") + fileName, fileName,
                            false);
    rep.name = r.attributes().value(QLatin1String("Name")).toString();
    // The children may come in any order; pages and variables keep the order in which they appear.
    while (r.readNextStartElement()) {
        const QStringView n = r.name();
        if (n == QLatin1String("Variable")) {
            const QXmlStreamAttributes a = r.attributes();
            rep.variables.push_back({str(a, "Name"), str(a, "Value")});
            r.skipCurrentElement();
        } else if (n == QLatin1String("Script")) {
            rep.script = r.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (n == QLatin1String("Page")) {
            rep.pages.push_back(readPage(r));
        } else {
            r.skipCurrentElement();
        }
    }
    // The loops above end in the same way at a normal end and at an error, so only this check
    // tells a complete template from a truncated or malformed one. It must come before the report
    // is used.
    if (r.hasError())
        throw TemplateError(QStringLiteral("출력물 양식 파일을 읽을 수 없습니다: %1 (%2행: %3)")
                                .arg(fileName)
                                .arg(r.lineNumber())
                                .arg(r.errorString()),
                            fileName, false);
    // A template without pages gets one default page, so page(0) is valid for every parsed report;
    // at() would throw on an empty list.
    if (rep.pages.empty()) rep.pages.emplace_back();
    return rep;
}

Report loadReport(const QString& path) {
    QFile f(path);
    // The isFile() test also turns away folders. Of the errors thrown here, this is the only one
    // that passes true as its last argument, which lets a caller tell it from a template with bad
    // content.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("출력물 양식 파일이 없습니다: ") + path, path, true);
    return parseReport(f.readAll(), path);
}

QByteArray serializeReport(const Report& rep) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    // The added line breaks and indents between elements do no harm, as the reader's loops look
    // only for start elements.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("Report"));
    if (!rep.name.isEmpty()) w.writeAttribute(QStringLiteral("Name"), rep.name);
    for (const Variable& v : rep.variables) {
        // The attributes must follow directly, because the writer adds them to the empty element
        // it has just opened.
        w.writeEmptyElement(QStringLiteral("Variable"));
        w.writeAttribute(QStringLiteral("Name"), v.name);
        w.writeAttribute(QStringLiteral("Value"), v.value);
    }
    if (!rep.script.isEmpty()) w.writeTextElement(QStringLiteral("Script"), rep.script);
    for (const PageDesign& p : rep.pages) {
        w.writeStartElement(QStringLiteral("Page"));
        // Page settings are always written, even at their defaults, so a saved page does not
        // change if those defaults do.
        w.writeAttribute(QStringLiteral("Name"), p.name);
        w.writeAttribute(QStringLiteral("PaperWidth"), numText(p.paperWidth));
        w.writeAttribute(QStringLiteral("PaperHeight"), numText(p.paperHeight));
        w.writeAttribute(QStringLiteral("Orientation"),
                         p.landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait"));
        w.writeAttribute(QStringLiteral("LeftMargin"), numText(p.leftMargin));
        w.writeAttribute(QStringLiteral("TopMargin"), numText(p.topMargin));
        w.writeAttribute(QStringLiteral("RightMargin"), numText(p.rightMargin));
        w.writeAttribute(QStringLiteral("BottomMargin"), numText(p.bottomMargin));
        w.writeAttribute(QStringLiteral("FontName"), p.fontFamily);
        w.writeAttribute(QStringLiteral("FontSize"), numText(p.fontSize));
        for (const Band& b : p.bands) writeBand(w, b);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

void saveReport(const Report& rep, const QString& path) {
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). The tests
    // stop at the first failure, so commit() runs only after a successful write, and after any
    // failure the earlier template is still in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(serializeReport(rep)) < 0 || !f.commit())
        throw TemplateError(QStringLiteral("출력물 양식 파일을 저장할 수 없습니다: ") + path, path,
                            false);
}

}  // namespace vimbo::report
