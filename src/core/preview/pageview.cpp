/*
 * Shows prepared pages in a scrolling area, in one column or side by side. relayout() turns page
 * sizes in mm into pixel rectangles in rects_, one per page in the same order, and sets the scroll
 * ranges; painting and page lookup rely on them. Zoom changes remember the current page, lay out
 * anew and scroll back to it. A fit mode stays in force over resizes until setZoom() ends it.
 */
#include "core/preview/pageview.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace vimbo::preview {

namespace {
constexpr double kGap = 10;  // pixels between pages
}

ReportPageView::ReportPageView(QWidget* parent) : QAbstractScrollArea(parent) {
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    viewport()->setPalette(pal);
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setSingleStep(40);
}

void ReportPageView::setReport(report::PreparedReport report) {
    report_ = std::move(report);
    relayout();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

// Ends a fit mode even when the zoom itself stays the same. The current page is read before
// relayout(), because it depends on the old rectangles and scroll position.
void ReportPageView::setZoom(double zoom) {
    fit_ = Fit::None;
    zoom = std::clamp(zoom, 0.25, 20.0);
    if (std::abs(zoom - zoom_) < 1e-9) return;
    const int page = currentPage();
    zoom_ = zoom;
    relayout();
    showPage(page);
    emit zoomChanged(zoom_);
}

void ReportPageView::fitWholePage() {
    fit_ = Fit::WholePage;
    applyFit();
}

void ReportPageView::fitPageWidth() {
    fit_ = Fit::PageWidth;
    applyFit();
}

void ReportPageView::setSideBySide(bool on) {
    sideBySide_ = on;
    relayout();
    viewport()->update();
}

// Computes the zoom at which the current page fills the viewport less a gap on both sides. At 96
// dpi a page 210 mm wide takes about 794 px, so a viewport of 814 px gives a zoom of about 1.
void ReportPageView::applyFit() {
    if (report_.pages.empty() || fit_ == Fit::None) return;
    const report::PreparedPage& p = report_.pages[size_t(std::max(0, currentPage()))];
    const double pxPerMmAt100 = 96.0 / 25.4;
    const double w = (viewport()->width() - 2 * kGap) / (p.width * pxPerMmAt100);
    const double h = (viewport()->height() - 2 * kGap) / (p.height * pxPerMmAt100);
    const Fit keep = fit_;
    const int page = currentPage();
    zoom_ = std::clamp(keep == Fit::WholePage ? std::min(w, h) : w, 0.25, 20.0);
    relayout();
    showPage(page);
    fit_ = keep;
    emit zoomChanged(zoom_);
}

void ReportPageView::relayout() {
    rects_.clear();
    const double k = dpi() / 25.4;
    const double avail = std::max(1, viewport()->width());
    double x = kGap, y = kGap, rowH = 0, maxW = 0;
    for (const report::PreparedPage& p : report_.pages) {
        const QSizeF s(p.width * k, p.height * k);
        // Starts a new row when the page would pass the right edge. In a viewport of 1000 px,
        // pages of 400 px start at 10 and 420; a third would end at 1240 with its gap, so it
        // wraps. The test x > kGap keeps a page wider than the viewport from leaving an empty row.
        if (sideBySide_ && x > kGap && x + s.width() + kGap > avail) {
            x = kGap;
            y += rowH + kGap;
            rowH = 0;
        }
        if (!sideBySide_) x = kGap;
        rects_.emplace_back(QPointF(x, y), s);
        maxW = std::max(maxW, x + s.width() + kGap);
        if (sideBySide_) {
            x += s.width() + kGap;
            rowH = std::max(rowH, s.height());
        } else {
            y += s.height() + kGap;
        }
    }
    // Side by side, y is still the top of the last row, so its height is added; in a single column
    // y is already past the last page.
    content_ = QSizeF(maxW, sideBySide_ ? y + rowH + kGap : y);
    // Centre a narrow single column.
    if (!sideBySide_ && content_.width() < avail) {
        const double shift = (avail - content_.width()) / 2;
        for (QRectF& r : rects_) r.translate(shift, 0);
    }
    horizontalScrollBar()->setRange(
        0, std::max(0, int(std::ceil(content_.width())) - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(
        0, std::max(0, int(std::ceil(content_.height())) - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    viewport()->update();
}

QRectF ReportPageView::pageRect(int page) const {
    if (page < 0 || page >= int(rects_.size())) return {};
    return rects_[size_t(page)];
}

// The page counted as current is the last one that starts above a line a third of the way down the
// viewport. Side by side, that is the last page of its row.
int ReportPageView::currentPage() const {
    if (rects_.empty()) return 0;
    const double top = verticalScrollBar()->value() + viewport()->height() / 3.0;
    for (int i = int(rects_.size()) - 1; i >= 0; --i)
        if (rects_[size_t(i)].top() <= top) return i;
    return 0;
}

void ReportPageView::showPage(int page) {
    if (rects_.empty()) return;
    page = std::clamp(page, 0, int(rects_.size()) - 1);
    // The scroll bar limits the value to its range, so a page near the end may not reach the top.
    verticalScrollBar()->setValue(int(rects_[size_t(page)].top() - kGap));
    viewport()->update();
}

void ReportPageView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    // Scroll offsets are negative; taking them back turns the dirty area into layout coordinates,
    // where pages outside it are skipped.
    const QRectF visible = QRectF(event->rect()).translated(-offset);
    for (size_t i = 0; i < rects_.size(); ++i) {
        const QRectF r = rects_[i];
        if (!r.intersects(visible)) continue;
        const QRectF onScreen = r.translated(offset);
        p.fillRect(onScreen.translated(3, 3), QColor(0x50, 0x50, 0x50));
        p.fillRect(onScreen, Qt::white);
        // The clip and the shifted origin belong to one page and must be undone before the next is
        // drawn.
        p.save();
        p.setClipRect(onScreen);
        p.translate(onScreen.topLeft());
        report::paintPage(p, report_.pages[i], dpi());
        p.restore();
    }
}

// Row breaks, centring and scroll ranges depend on the viewport size, so they are worked out
// again.
void ReportPageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (fit_ != Fit::None)
        applyFit();
    else
        relayout();
}

}  // namespace vimbo::preview
