#include "core/ui/screenfit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

namespace vimbo::ui {

namespace {

const char* const kAreaName = "ScreenFit_ScrollArea";

// What a window manager's frame and title bar usually take.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 40;

class ShowWatcher : public QObject {
  public:
    explicit ShowWatcher(QWidget* window) : QObject(window) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow()) fitToScreen(w);
        }
        return false;
    }
};

}  // namespace

QSize screenRoom(const QWidget* window) {
    const QScreen* s =
        window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!s) return {};
    return s->availableGeometry().size() - QSize(kFrameWidth, kFrameHeight);
}

void fitToScreenWhenShown(QWidget* window) {
    if (window) window->installEventFilter(new ShowWatcher(window));
}

bool fitToScreen(QWidget* window) {
    if (!window || qobject_cast<QMainWindow*>(window)) return false;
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
    return true;
}

}  // namespace vimbo::ui
