#include "core/ui/screenfit.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace vimbo::ui {

namespace {

const char* const kAreaName = "ScreenFit_ScrollArea";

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

void growToHint(QWidget* window);

class ShowWatcher : public QObject {
  public:
    explicit ShowWatcher(QWidget* window) : QObject(window) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow()) {
                // A window that set no size of its own got Qt's, which stops
                // at two thirds of the screen: it opens as its layout asks,
                // as far as the screen allows.
                if (first_ && !w->testAttribute(Qt::WA_Resized)) growToHint(w);
                first_ = false;
                fit(w, true);
                // Once shown, the platform may know the real frame: a larger
                // one than reckoned moves the window again.
                QTimer::singleShot(0, w, [w, reckoned = frameAllowance(w)] {
                    if (frameAllowance(w) != reckoned) keepInside(w, false);
                });
            }
        }
        return false;
    }

  private:
    bool first_ = true;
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
    if (window) window->installEventFilter(new ShowWatcher(window));
}

namespace {

bool fitSize(QWidget* window) {
    if (window->findChild<QScrollArea*>(QLatin1String(kAreaName), Qt::FindDirectChildrenOnly))
        return true;
    QLayout* layout = window->layout();
    const QSize room = screenRoom(window);
    if (!layout || room.isEmpty()) return false;
    layout->activate();
    const QSize need = layout->totalMinimumSize();
    if (need.width() <= room.width() && need.height() <= room.height()) {
        // A size asked for beyond the screen is more than the layout needs.
        if (!window->isMaximized() && !window->isFullScreen())
            window->resize(window->size().boundedTo(room));
        return false;
    }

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
    // The minimum the old layout set is the content's now.
    window->setMinimumSize(0, 0);
    outer->activate();
    // Room for the scroll bars that will show, so that only one direction scrolls where it can.
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    const QSize whole = need + QSize(need.height() > room.height() ? bar : 0,
                                     need.width() > room.width() ? bar : 0);
    window->resize(window->size().expandedTo(whole).boundedTo(room));
    // A direction the screen holds whole never scrolls: the scroll area
    // would otherwise show a bar for the pixel or two its own bar takes.
    if (need.width() <= room.width()) {
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        window->setMinimumWidth(whole.width());
    }
    if (need.height() <= room.height()) {
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        window->setMinimumHeight(whole.height());
    }
    return true;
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
