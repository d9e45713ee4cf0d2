/*
 * Draws a titled chart with a legend and one value axis, as lines over dates or as grouped bars.
 * setSeries says which columns to plot, fill copies their values out of a dataset, and paint draws
 * from that copy, so the dataset is not needed afterwards. paintEvent and render share paint,
 * which keeps screen and printed image alike. labels_, the values of a series and, for lines,
 * dates_ are parallel: one index is one row. Style and series have to be set before fill.
 */
#include "reports/windows/totalschart.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/db/dataset.h"
#include "core/displayformat.h"

namespace vimbo::reports {

TotalsChart::TotalsChart(QWidget* parent, const char* name) : QWidget(parent) {
    setObjectName(QString::fromLatin1(name));
    setMinimumSize(200, 150);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void TotalsChart::setTitle(const QString& title) {
    title_ = title;
    update();
}

void TotalsChart::setStyle(Style style) {
    // Only repaints. The dates and the sorting that lines need are made in fill, so a change of
    // style calls for a new fill.
    style_ = style;
    update();
}

void TotalsChart::setValueMarks(bool on) {
    marks_ = on;
    update();
}

void TotalsChart::setSeries(std::vector<Series> series) {
    series_ = std::move(series);
    // Without labels paint stops after the axes, so new series show no data until fill runs.
    labels_.clear();
    dates_.clear();
    update();
}

void TotalsChart::setSalesAndCollections() {
    // The parts are legend name, colour, dataset column and an empty value list for fill.
    setSeries(
        {{QStringLiteral("판매(매출)"), Qt::red, QStringLiteral("TOP_PANMAE_PAY"), {}},
         {QStringLiteral("수금(수입)"), QColor(0, 160, 0), QStringLiteral("IBGUM_PAY1"), {}}});
}

void TotalsChart::setQuotationTotal() {
    setSeries({{QStringLiteral("합계금액"), Qt::red, QStringLiteral("PANMAEPAY"), {}}});
}

void TotalsChart::clear() {
    // Drops the values but keeps names, colours and columns, so the chart can be filled again.
    for (Series& s : series_) s.values.clear();
    labels_.clear();
    dates_.clear();
    update();
}

void TotalsChart::fill(const db::Dataset& rows, const QString& labelColumn) {
    clear();
    const int n = rows.rowCount();
    const int label = rows.fieldIndex(labelColumn);
    // Row numbers are sorted instead of the dataset, which stays as it is. For lines the order is
    // by date, and the stable sort keeps rows of equal date in dataset order; bars keep the
    // dataset's order.
    std::vector<int> order(size_t(std::max(0, n)));
    std::iota(order.begin(), order.end(), 0);
    if (style_ == Style::Lines && label >= 0)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return rows.valueAt(a, label).toDateTime() < rows.valueAt(b, label).toDateTime();
        });
    for (int r : order) {
        const QVariant v = label >= 0 ? rows.valueAt(r, label) : QVariant();
        if (style_ == Style::Lines) {
            const QDate d = v.toDateTime().date();
            dates_.push_back(d);
            labels_ << d.toString(QStringLiteral("yy-MM-dd"));
        } else {
            labels_ << v.toString();
        }
        for (Series& s : series_) {
            const int c = rows.fieldIndex(s.column);
            // A missing column counts as 0, so the series still gets one value per label.
            s.values.push_back(c >= 0 ? rows.valueAt(r, c).toDouble() : 0.0);
        }
    }
    update();
}

QImage TotalsChart::render(const QSize& size) const {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    // Text grows with the image: 400 pixels high keeps the widget's font size, 800 doubles it.
    f.setPointSizeF(f.pointSizeF() * size.height() / 400.0);
    p.setFont(f);
    paint(p, QRect(QPoint(0, 0), size));
    return img;
}

QByteArray TotalsChart::png(const QSize& size) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    render(size).save(&buffer, "PNG");
    return bytes;
}

void TotalsChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, rect());
}

namespace {

// A step of 1, 2 or 5 times a power of ten giving about five ticks.
double niceStep(double span) {
    // Also keeps zero and negative spans away from the logarithm below.
    if (span <= 0) return 1;
    const double raw = span / 5;
    // For a span of 1200, raw is 240 and mag 100; 100 and 200 are too small, so the step is 500.
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * mag) return m * mag;
    return 10 * mag;
}

QString amount(double v) { return fmt::formatFloat(v, QStringLiteral("#,##0")); }

}  // namespace

void TotalsChart::paint(QPainter& p, const QRect& area) const {
    const QFontMetrics fm = p.fontMetrics();
    const int line = fm.height();
    // r is the space still free; its top moves down past the title and then the legend, and the
    // plot takes what remains.
    QRect r = area.adjusted(line, line / 2, -line, -line / 2);

    QFont bold = p.font();
    bold.setBold(true);
    // The bold font is confined to the title, because fm was measured with the normal font and the
    // rest is laid out by it.
    p.save();
    p.setFont(bold);
    p.setPen(Qt::black);
    p.drawText(QRect(r.left(), r.top(), r.width(), line + 4), Qt::AlignCenter, title_);
    p.restore();
    r.setTop(r.top() + line + 8);

    // Legend on the right of the title's line below it.
    int lx = r.right();
    // Placed from the right edge leftwards, so going backwards leaves the names in series order
    // when read from left to right.
    for (auto it = series_.rbegin(); it != series_.rend(); ++it) {
        const int w = fm.horizontalAdvance(it->name) + line + 12;
        lx -= w;
        p.fillRect(QRect(lx, r.top() + line / 4, line / 2 * 2, line / 2), it->colour);
        p.setPen(Qt::black);
        p.drawText(QPoint(lx + line + 4, r.top() + fm.ascent()), it->name);
    }
    r.setTop(r.top() + line + 6);

    // Starting both at 0 keeps the zero line on the axis, which the bars need as their base.
    double lo = 0, hi = 0;
    for (const Series& s : series_)
        for (double v : s.values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    // With no values, or only zeros, the axis gets a span of 1, so yOf does not divide by zero.
    if (hi <= lo) hi = lo + 1;
    const double step = niceStep(hi - lo);
    // Widens the range to whole steps: -300 to 1200 has step 500 and becomes -500 to 1500.
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;

    int axisWidth = 0;
    // The extra half step lets the top tick through when repeated addition overshoots hi slightly.
    // The three tick loops use the same limit so that grid and numbers agree.
    for (double v = lo; v <= hi + step / 2; v += step)
        axisWidth = std::max(axisWidth, fm.horizontalAdvance(amount(v)));
    const QRect plot(r.left() + axisWidth + 8, r.top(), r.width() - axisWidth - 8,
                     r.height() - 2 * line - 4);
    if (plot.width() < 10 || plot.height() < 10) return;
    auto yOf = [&](double v) { return plot.bottom() - (v - lo) / (hi - lo) * plot.height(); };

    // The value axis and its grid.
    p.setPen(QPen(QColor(220, 220, 220), 1));
    for (double v = lo; v <= hi + step / 2; v += step) {
        const double y = yOf(v);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    p.setPen(Qt::black);
    for (double v = lo; v <= hi + step / 2; v += step) {
        const double y = yOf(v);
        p.drawText(QRectF(r.left(), y - line / 2.0, axisWidth, line),
                   Qt::AlignRight | Qt::AlignVCenter, amount(v));
    }
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());

    const int n = int(labels_.size());
    if (n == 0) return;
    // Labels under the axis, thinned to what fits.
    auto drawLabels = [&](const std::function<double(int)>& xOf) {
        // Raises the interval until a label fits. With 60 labels 50 wide on a plot of 600, a label
        // has 10 pixels, so 56 are reached at every = 6.
        int every = 1;
        int widest = 0;
        for (const QString& l : labels_) widest = std::max(widest, fm.horizontalAdvance(l));
        while (every < n && double(plot.width()) / n * every < widest + 6) ++every;
        p.setPen(Qt::black);
        for (int i = 0; i < n; i += every)
            p.drawText(QRectF(xOf(i) - widest, plot.bottom() + 2, 2.0 * widest, line),
                       Qt::AlignHCenter | Qt::AlignTop, labels_.at(i));
    };

    if (style_ == Style::Lines) {
        const QDate first = dates_.empty() ? QDate() : dates_.front();
        // Relies on fill having sorted the dates. The minimum of 1 avoids a division by zero when
        // all rows share one date.
        const qint64 span =
            dates_.size() > 1 ? std::max<qint64>(1, first.daysTo(dates_.back())) : 1;
        // Points are spaced by days, not by row: for the 1st, 3rd and 11th the span is 10 and the
        // second point lies at 0.2 of the width. A single point goes in the middle.
        auto xOf = [&](int i) {
            if (dates_.size() < 2) return plot.left() + plot.width() / 2.0;
            return plot.left() + double(first.daysTo(dates_[size_t(i)])) / span * plot.width();
        };
        for (const Series& s : series_) {
            QPainterPath path;
            for (int i = 0; i < n && i < int(s.values.size()); ++i) {
                const QPointF pt(xOf(i), yOf(s.values[size_t(i)]));
                if (i == 0)
                    path.moveTo(pt);
                else
                    path.lineTo(pt);
                if (marks_) {
                    p.setPen(s.colour);
                    p.drawText(pt + QPointF(2, -2), amount(s.values[size_t(i)]));
                }
            }
            // Set after the loop, since the value marks change the pen while the path is being
            // collected.
            p.setPen(QPen(s.colour, 2));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        }
        drawLabels(xOf);
        return;
    }

    const double slot = double(plot.width()) / n;
    const int count = std::max<int>(1, int(series_.size()));
    // The bars of a row share 80 percent of its slot. A plot of 600 with 6 rows and 2 series has
    // slots of 100 and bars of 40, so row 1, series 1 starts at 100 + 10 + 40 = 150.
    const double barWidth = slot * 0.8 / count;
    auto xOf = [&](int i) { return plot.left() + slot * (i + 0.5); };
    for (int k = 0; k < int(series_.size()); ++k) {
        const Series& s = series_[size_t(k)];
        for (int i = 0; i < n && i < int(s.values.size()); ++i) {
            const double v = s.values[size_t(i)];
            const double x = plot.left() + slot * i + slot * 0.1 + barWidth * k;
            const double y0 = yOf(0), y1 = yOf(v);
            // y grows downwards, so the smaller one is the top; a negative value gives a bar
            // hanging below the zero line.
            const QRectF bar(x, std::min(y0, y1), barWidth, std::abs(y1 - y0));
            p.fillRect(bar, s.colour);
            if (marks_) {
                p.setPen(Qt::black);
                // A slot is added on both sides so that an amount wider than its bar still has
                // room and stays centred on it.
                p.drawText(QRectF(x - slot, bar.top() - line, barWidth + 2 * slot, line),
                           Qt::AlignHCenter | Qt::AlignBottom, amount(v));
            }
        }
    }
    drawLabels(xOf);
}

}  // namespace vimbo::reports
