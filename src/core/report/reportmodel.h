#pragma once
// A report template: pages of bands holding positioned objects, all lengths in
// millimetres. Templates are read from and written to XML (reportxml.h); code can
// also build or change one before printing.
#include <QColor>
#include <QString>
#include <vector>

namespace vimbo::report {

enum class BandKind {
    ReportTitle,
    PageHeader,
    Header,  // before the rows of a data band
    MasterData,
    DetailData,
    GroupHeader,
    GroupFooter,
    Footer,  // after the rows of a data band
    PageFooter,
    ReportSummary,
};

enum class ObjectKind { Memo, Line, Rect, Picture };

enum FrameSide {
    FrameNone = 0,
    FrameLeft = 1,
    FrameTop = 2,
    FrameRight = 4,
    FrameBottom = 8,
    FrameAll = 15
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct FontSpec {
    QString family;   // empty: the page's font
    double size = 0;  // points; 0: the page's size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color;  // invalid: black
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Memo;
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    // Memo
    QString text;  // literal text with [expressions]
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    QString format;  // display format of the values in the text
    double gapX = 0.5, gapY = 0.3;
    // Frame of a memo or a rectangle; the stroke of a line.
    int frame = FrameNone;
    double frameWidth = 0.2;
    QColor frameColor;  // invalid: black
    QColor fill;        // invalid: none
    // Picture: a file path expression or a blob field.
    QString file;
    QString dataSet, dataField;
    bool keepAspect = true;
};

struct Band {
    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 10;
    bool visible = true;
    QString dataSet;               // data bands: the report dataset
    QString master;                // detail: the master band's name
    QString masterKey, detailKey;  // detail: rows whose detailKey equals the master's masterKey
    QString dataBand;              // header, footer, group header: the data band they belong to
    QString group;                 // group footer: its group header
    QString condition;             // group header: an expression; a new group when it changes
    int columns = 1;               // data bands: labels across the page, filled left to right
    double columnWidth = 0;        // 0: the printable width divided by the columns
    double columnGap = 0;
    bool startNewPage = false;  // data bands: each row after the first starts a page
    std::vector<ReportObject> objects;

    ReportObject* object(const QString& name);
    bool isData() const { return kind == BandKind::MasterData || kind == BandKind::DetailData; }
};

struct PageDesign {
    QString name = QStringLiteral("Page1");
    double paperWidth = 210, paperHeight = 297;  // as the paper stands upright
    bool landscape = false;
    double leftMargin = 10, topMargin = 10, rightMargin = 10, bottomMargin = 10;
    QString fontFamily = QStringLiteral("NanumGothic");
    double fontSize = 9;
    std::vector<Band> bands;

    double width() const { return landscape ? paperHeight : paperWidth; }
    double height() const { return landscape ? paperWidth : paperHeight; }
    double printableWidth() const { return width() - leftMargin - rightMargin; }
    Band* band(const QString& name);
};

struct Variable {
    QString name;
    QString value;  // the default; stays when no handler answers
};

class Report {
  public:
    QString name;
    QString fileName;  // the file it was loaded from or is saved to
    std::vector<Variable> variables;
    QString script;  // kept with the template, never run
    std::vector<PageDesign> pages;

    PageDesign& page(int i = 0) { return pages.at(size_t(i)); }
    Band* band(const QString& name);
    ReportObject* object(const QString& name);
    // Hides (or shows) a named object; false when there is none.
    bool setObjectVisible(const QString& name, bool visible);
    // Sets a template variable's default, adding it when absent.
    void setVariable(const QString& name, const QString& value);
    const Variable* variable(const QString& name) const;
};

QString bandKindName(BandKind kind);
bool bandKindFromName(const QString& name, BandKind* kind);

}  // namespace vimbo::report
