#include "core/ui/screenfit.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QSizePolicy>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace vimbo::ui {

namespace {

const char* const kAreaName = "ScreenFit_ScrollArea";
const char* const kFitterName = "ScreenFit_Fitter";

// What a window manager's title bar and border usually take, where the
// platform has not told the real frame yet (a window not yet shown, or a
// platform without frames).
const QMargins kUsualFrame(8, 32, 8, 8);

QMargins largest(const QMargins& a, const QMargins& b) {
    return {std::max(a.left(), b.left()), std::max(a.top(), b.top()),
            std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())};
}

const QScreen* screenOf(const QWidget* window) {
    return window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// Moves a window whose frame would reach beyond the screen's free area inside
// it. A dialog about to show for the first time is seen where Qt will centre
// it (over its opener's window, else on the screen) and placed only when that
// place does not fit. Windows the window manager places itself (not dialogs,
// never moved by the program) and maximised ones are left where they are.
void keepInside(QWidget* window, bool showing) {
    if (!window || !window->isWindow() || window->isMaximized() || window->isFullScreen()) return;
    const bool dialog = qobject_cast<QDialog*>(window) != nullptr;
    const bool moved = window->testAttribute(Qt::WA_Moved);
    if (!dialog && !moved) return;
    const QScreen* s = screenOf(window);
    if (!s) return;
    const QRect inner = s->availableGeometry().marginsRemoved(frameAllowance(window));
    QRect g = window->geometry();
    if (showing && dialog && !moved) {
        const QWidget* over = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        g.moveCenter(over && over->isVisible() ? over->geometry().center()
                                               : s->availableGeometry().center());
    }
    if (inner.contains(g)) return;
    const QPoint p(
        std::clamp(g.x(), inner.left(), std::max(inner.left(), inner.right() + 1 - g.width())),
        std::clamp(g.y(), inner.top(), std::max(inner.top(), inner.bottom() + 1 - g.height())));
    window->setGeometry(QRect(p, g.size()));
}

bool fit(QWidget* window, bool showing);
bool fitSize(QWidget* window);
void growToHint(QWidget* window);

// Watches a window from its first showing on: it opens as large as its
// content asks, and it is fitted again whenever its content asks for another
// size (a panel shown or hidden, another tab) or it moves to another screen.
class ScreenFitter : public QObject {
  public:
    explicit ScreenFitter(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QLatin1String(kFitterName));
    }

    static ScreenFitter* of(const QWidget* window) {
        return dynamic_cast<ScreenFitter*>(
            window->findChild<QObject*>(QLatin1String(kFitterName), Qt::FindDirectChildrenOnly));
    }

    // The content widget a scroll area took the window's layout into.
    void watch(QWidget* content) { content->installEventFilter(this); }

    bool eventFilter(QObject* o, QEvent* e) override {
        // A window docked into another is fitted by that one.
        if (!window_->isWindow()) return false;
        if (e->type() == QEvent::Show && o == window_) {
            // A window that set no size of its own got Qt's, which stops at
            // two thirds of the screen: it opens as its layout asks, as far
            // as the screen allows.
            if (first_ && !window_->testAttribute(Qt::WA_Resized)) growToHint(window_);
            first_ = false;
            fit(window_, true);
            if (QWindow* handle = window_->windowHandle(); handle && !screenWatched_) {
                screenWatched_ = true;
                connect(handle, &QWindow::screenChanged, this, &ScreenFitter::later);
            }
            watchFrame();
        } else if (e->type() == QEvent::LayoutRequest && window_->isVisible() &&
                   !qobject_cast<QMainWindow*>(window_)) {
            later();
        }
        return false;
    }

  private:
    // The window was placed with the frame the platform knew, or a usual one:
    // the window manager tells the real frame only some time after the window
    // shows (a title bar taller than reckoned would reach above the screen).
    // Until it has told, or for a few seconds, a frame other than the one
    // the window was placed with places it again.
    void watchFrame() {
        reckoned_ = frameAllowance(window_);
        frameClock_.start();
        if (!frameTimer_) {
            frameTimer_ = new QTimer(this);
            frameTimer_->setInterval(50);
            connect(frameTimer_, &QTimer::timeout, this, [this] {
                const QWindow* handle = window_->windowHandle();
                const bool told = handle && handle->isVisible() && !handle->frameMargins().isNull();
                if (window_->isWindow() && window_->isVisible()) {
                    const QMargins now = frameAllowance(window_);
                    if (now != reckoned_) {
                        reckoned_ = now;
                        keepInside(window_, false);
                    }
                }
                if (told || !window_->isVisible() || frameClock_.elapsed() > 3000)
                    frameTimer_->stop();
            });
        }
        frameTimer_->start();
    }

    // After the layout has taken the request in: one look for any number of
    // requests.
    void later() {
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            if (!window_->isWindow() || !window_->isVisible() ||
                qobject_cast<QMainWindow*>(window_))
                return;
            const QSize before = window_->size();
            fitSize(window_);
            // A window the user placed stays there unless it grew.
            if (window_->size() != before) keepInside(window_, false);
        });
    }

    QWidget* window_;
    bool first_ = true;
    bool pending_ = false;
    bool screenWatched_ = false;
    QTimer* frameTimer_ = nullptr;
    QElapsedTimer frameClock_;
    QMargins reckoned_;
};

}  // namespace

QMargins frameAllowance(const QWidget* window) {
    QMargins known;
    auto take = [&known](const QWindow* w) {
        if (w && w->isVisible() && !(w->flags() & Qt::FramelessWindowHint))
            known = largest(known, w->frameMargins());
    };
    const QWindow* own = window ? window->windowHandle() : nullptr;
    if (own && own->isVisible() && !own->frameMargins().isNull()) {
        take(own);
    } else {
        for (const QWindow* w : QGuiApplication::topLevelWindows())
            if (w->type() == Qt::Window || w->type() == Qt::Dialog) take(w);
    }
    return largest(known, kUsualFrame);
}

QSize screenRoom(const QWidget* window) {
    const QScreen* s = screenOf(window);
    if (!s) return {};
    const QMargins frame = frameAllowance(window);
    return s->availableGeometry().size() -
           QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

void fitToScreenWhenShown(QWidget* window) {
    if (window && !ScreenFitter::of(window)) window->installEventFilter(new ScreenFitter(window));
}

namespace {

const char* const kPolicyProperty = "screenFitPolicy";

// A tab widget in a scrolling window asks for the room of the page it shows,
// not of its largest page: a short page scrolls over no empty space. Pages
// added later follow at the next fit.
void followCurrentPage(QTabWidget* tabs) {
    auto apply = [tabs] {
        bool changed = false;
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget* page = tabs->widget(i);
            if (!page->property(kPolicyProperty).isValid())
                page->setProperty(kPolicyProperty, QVariant::fromValue(page->sizePolicy()));
            const QSizePolicy wanted =
                i == tabs->currentIndex() ? page->property(kPolicyProperty).value<QSizePolicy>()
                                          : QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            if (page->sizePolicy() == wanted) continue;
            page->setSizePolicy(wanted);
            changed = true;
        }
        // The window's layout sees the new need at once, not after a round
        // of events with a bar over nothing. Only on a change: the request it
        // sends brings the next fit, which would otherwise ask again for ever.
        if (changed) tabs->updateGeometry();
    };
    apply();
    if (tabs->property(kPolicyProperty).isValid()) return;
    tabs->setProperty(kPolicyProperty, true);
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs, apply);
}

// Moves the window's layout and its widgets into a scroll area that becomes
// the window's content.
QScrollArea* wrapInScrollArea(QWidget* window, QLayout* layout) {
    // Focus does not survive the move to a new parent.
    QPointer<QWidget> focus = QApplication::focusWidget();
    if (focus && !window->isAncestorOf(focus)) focus = nullptr;
    // The layout takes its widgets along to the new content widget; widgets
    // outside it (hidden helpers) stay where they are.
    auto* content = new QWidget;
    content->setObjectName(window->objectName() + QStringLiteral("_Content"));
    content->setLayout(layout);
    auto* area = new QScrollArea(window);
    area->setObjectName(QLatin1String(kAreaName));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
    if (ScreenFitter* fitter = ScreenFitter::of(window)) fitter->watch(content);
    if (focus) focus->setFocus();
    return area;
}

// Fits the window's size to what its content needs now: as large as that, as
// far as the screen allows, scrolling in a direction that does not fit and
// only in that one.
bool fitSize(QWidget* window) {
    auto* area =
        window->findChild<QScrollArea*>(QLatin1String(kAreaName), Qt::FindDirectChildrenOnly);
    QLayout* layout =
        area ? (area->widget() ? area->widget()->layout() : nullptr) : window->layout();
    const QSize room = screenRoom(window);
    if (!layout || room.isEmpty()) return false;
    const bool sized = !window->isMaximized() && !window->isFullScreen();
    layout->activate();
    QSize need = layout->totalMinimumSize();
    if (!area) {
        if (need.width() <= room.width() && need.height() <= room.height()) {
            // A size asked for beyond the screen is more than the layout needs.
            if (sized) window->resize(window->size().boundedTo(room));
            return false;
        }
        area = wrapInScrollArea(window, layout);
    }
    for (QTabWidget* tabs : area->widget()->findChildren<QTabWidget*>()) followCurrentPage(tabs);
    layout->activate();
    need = layout->totalMinimumSize();
    // A bar that shows takes its room from the other direction.
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    bool across = need.width() > room.width(), down = need.height() > room.height();
    if (down && !across && need.width() + bar > room.width()) across = true;
    if (across && !down && need.height() + bar > room.height()) down = true;
    const QSize whole = need + QSize(down ? bar : 0, across ? bar : 0);
    // A direction the screen holds whole never scrolls: the scroll area
    // would otherwise show a bar for the pixel or two its own bar takes. The
    // window keeps the content's size there, so that nothing is cut.
    const auto policy = [](bool scrolls) {
        return scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    };
    area->setHorizontalScrollBarPolicy(policy(across));
    area->setVerticalScrollBarPolicy(policy(down));
    window->setMinimumSize(across ? 0 : whole.width(), down ? 0 : whole.height());
    if (sized) window->resize(window->size().expandedTo(whole).boundedTo(room));
    return across || down;
}

void growToHint(QWidget* window) {
    QLayout* layout = window->layout();
    if (!layout || window->isMaximized() || window->isFullScreen() ||
        qobject_cast<QMainWindow*>(window))
        return;
    const QSize room = screenRoom(window);
    if (room.isEmpty()) return;
    const QSize hint = layout->totalSizeHint().boundedTo(room);
    window->resize(window->size().expandedTo(hint));
}

bool fit(QWidget* window, bool showing) {
    if (!window || qobject_cast<QMainWindow*>(window)) return false;
    const bool scrolls = fitSize(window);
    keepInside(window, showing);
    return scrolls;
}

}  // namespace

bool fitToScreen(QWidget* window) { return fit(window, window && !window->isVisible()); }

}  // namespace vimbo::ui
