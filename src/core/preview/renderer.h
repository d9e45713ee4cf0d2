#pragma once
// Fills a template from its report data into prepared pages (positions in
// millimetres from the paper's corner), and paints a prepared page with QPainter.
#include <QColor>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/report/reportdata.h"
#include "core/report/reportmodel.h"

class QPainter;

namespace vimbo::report {

struct PreparedItem {
    ObjectKind kind = ObjectKind::Memo;
    QString name;  // the template object's name
    QRectF rect;   // mm
    QString text;
    QString family;
    double pointSize = 9;
    bool bold = false, italic = false, underline = false;
    QColor color = Qt::black;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    double gapX = 0.5, gapY = 0.3;
    int frame = FrameNone;
    double frameWidth = 0.2;
    QColor frameColor = Qt::black;
    QColor fill;
    QImage image;
    bool keepAspect = true;
    QLineF line;  // mm, for lines
};

struct PreparedPage {
    double width = 210, height = 297;  // mm as printed
    bool landscape = false;
    double paperWidth = 210, paperHeight = 297;
    std::vector<PreparedItem> items;
};

struct PreparedReport {
    QString name;
    std::vector<PreparedPage> pages;
    QStringList unanswered;  // what the template names and nothing answered (below)
    bool empty() const { return pages.empty(); }
};

// Paginates the bands: page headers repeat, a band is never split across pages,
// data bands walk their dataset's rows (detail rows matched to the master row by
// key), group headers and footers break on their condition, SUMs add up over the
// rows of their data band. Datasets' current rows are restored afterwards.
PreparedReport prepareReport(const Report& report, const ReportData& data);

// The text of a memo for the current rows of the report data (also used for
// group conditions and picture paths). Exposed for the designer and tests.
QString evaluateText(const QString& text, const QString& format, const Report& report,
                     const ReportData& data);

// What the template names that the report data does not answer, each as written
// once: a dataset that is not there or has no source (`DataSet 집계_..`), a
// field its dataset lacks (`전표타이틀."견적한글날짜"`, also in sums, keys and
// pictures) and a variable neither declared in the template nor answered
// (`분류별`). A text in square brackets that is not meant as a variable counts
// too: it prints nothing. Built-ins (Page#, Date, Line# ..) always answer.
QStringList unansweredNames(const Report& report, const ReportData& data);

// Paints one page on a device whose coordinates are pixels at dpi.
void paintPage(QPainter& painter, const PreparedPage& page, double dpi);

// A page as an image at dpi, white background.
QImage renderPageImage(const PreparedPage& page, double dpi);

// A QFont family list that draws Hangul in every font.
QStringList fontFamilies(const QString& family);

}  // namespace vimbo::report
