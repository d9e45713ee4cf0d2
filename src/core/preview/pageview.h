#pragma once
// The page area of the preview: prepared pages one below the other (or several
// side by side) on a grey ground, zoomable, scrolled with the wheel.
#include <QAbstractScrollArea>

#include "core/preview/renderer.h"

namespace vimbo::preview {

class ReportPageView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    enum class Fit { None, WholePage, PageWidth };

    explicit ReportPageView(QWidget* parent = nullptr);

    void setReport(report::PreparedReport report);
    const report::PreparedReport& preparedReport() const { return report_; }
    int pageCount() const { return int(report_.pages.size()); }

    double zoom() const { return zoom_; }
    void setZoom(double zoom);  // 1.0 = 100 %; at least 25 %
    void fitWholePage();
    void fitPageWidth();
    void setSideBySide(bool on);
    bool sideBySide() const { return sideBySide_; }

    int currentPage() const;  // 0-based
    void showPage(int page);
    void firstPage() { showPage(0); }
    void priorPage() { showPage(currentPage() - 1); }
    void nextPage() { showPage(currentPage() + 1); }
    void lastPage() { showPage(pageCount() - 1); }

  signals:
    void zoomChanged(double zoom);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    double dpi() const { return 96.0 * zoom_; }
    QRectF pageRect(int page) const;  // in content pixels
    void relayout();
    void applyFit();

    report::PreparedReport report_;
    double zoom_ = 1.0;
    Fit fit_ = Fit::None;
    bool sideBySide_ = false;
    std::vector<QRectF> rects_;
    QSizeF content_;
};

}  // namespace vimbo::preview
