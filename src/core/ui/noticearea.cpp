#include "core/ui/noticearea.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ui/screenfit.h"

namespace vimbo::ui {

namespace {

class NoticeArea : public QScrollArea {
  public:
    NoticeArea(QWidget* parent, const QList<QLabel*>& lines, int shownLines)
        : QScrollArea(parent), shownLines_(std::max(1, shownLines)) {
        setObjectName(QStringLiteral("NoticeArea"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The panel's own colour shows through.
        viewport()->setAutoFillBackground(false);
        auto* content = new QWidget;
        content->setObjectName(QStringLiteral("NoticeArea_Content"));
        content->setAutoFillBackground(false);
        auto* box = new QVBoxLayout(content);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        for (QLabel* line : lines) {
            line->setParent(content);
            line->setWordWrap(true);
            line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            box->addWidget(line);
            lines_ << line;
        }
        box->addStretch(1);
        setWidget(content);
        content->installEventFilter(this);
        refresh();
    }

    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), wholeHeight()}; }
    QSize minimumSizeHint() const override {
        return {QScrollArea::minimumSizeHint().width(), std::min(wholeHeight(), shownHeight())};
    }

    bool eventFilter(QObject* o, QEvent* e) override {
        // A line's new text asks its layout again: the height and the tooltip follow.
        if (o == widget() && e->type() == QEvent::LayoutRequest) refresh();
        return QScrollArea::eventFilter(o, e);
    }

  protected:
    void resizeEvent(QResizeEvent* e) override {
        QScrollArea::resizeEvent(e);
        // The lines wrap to the width: another width asks for another height.
        if (width() != askedAtWidth_) {
            askedAtWidth_ = width();
            updateGeometry();
        }
        showWholeLines();
        growLater();
    }
    void showEvent(QShowEvent* e) override {
        QScrollArea::showEvent(e);
        growLater();
    }

  private:
    // A notice shown in a window already open (an invoice issued from it)
    // gets the height it lacks from the window, as far as the screen allows.
    void growLater() {
        if (growPending_) return;
        growPending_ = true;
        QTimer::singleShot(0, this, [this] {
            growPending_ = false;
            QWidget* w = window();
            if (!isVisible() || !w->isVisible() || w->isMaximized() || w->isFullScreen()) return;
            const int lacking = wholeHeight() - height();
            if (lacking <= 0) return;
            const int tallest = std::min(screenRoom(w).height(), w->maximumHeight());
            const int h = std::min(w->height() + lacking, tallest);
            if (h <= w->height()) return;
            w->resize(w->width(), h);
            fitToScreen(w);
        });
    }

    // A notice that scrolls shows whole lines: the room a line does not fill
    // stays blank below rather than showing half a line.
    void showWholeLines() {
        const int step = lineHeight();
        verticalScrollBar()->setSingleStep(step);
        const int room = height() - 2 * frameWidth();
        const int spare = wholeHeight() > height() && room > step ? room % step : 0;
        if (spare != viewportMargins().bottom()) setViewportMargins(0, 0, 0, spare);
    }
    int lineHeight() const {
        for (const QLabel* line : lines_)
            if (line) return std::max(1, line->fontMetrics().lineSpacing());
        return std::max(1, fontMetrics().lineSpacing());
    }

    void refresh() {
        QStringList texts;
        for (const QLabel* line : lines_)
            if (line && !line->isHidden() && !line->text().trimmed().isEmpty())
                texts << line->text();
        setToolTip(texts.join(QLatin1Char('\n')));
        updateGeometry();
        showWholeLines();
    }

    // The lines' height at the area's width.
    int wholeHeight() const {
        const int w = width() > 0 ? width() : QScrollArea::sizeHint().width();
        int h = 0;
        for (const QLabel* line : lines_)
            if (line && !line->isHidden()) h += line->heightForWidth(std::max(1, w));
        return h + 2 * frameWidth();
    }
    int shownHeight() const { return shownLines_ * fontMetrics().lineSpacing() + 2 * frameWidth(); }

    const int shownLines_;
    QList<QPointer<QLabel>> lines_;
    int askedAtWidth_ = -1;
    bool growPending_ = false;
};

}  // namespace

QScrollArea* makeNoticeArea(QWidget* parent, const QList<QLabel*>& lines, int shownLines) {
    return new NoticeArea(parent, lines, shownLines);
}

}  // namespace vimbo::ui
