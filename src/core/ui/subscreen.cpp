/*
 * Lends a window's content panel to another widget and takes it back. embedSubScreen finds the
 * panel by name, links window and panel through a dynamic property on each, and reparents it; a
 * host without a layout gets a FillHost to do the resizing. movedPanel and releaseSubScreen go by
 * the window's property, because findChild on the window cannot reach a panel that has left it.
 */
#include "core/ui/subscreen.h"

#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace vimbo::ui {

namespace {

const char* const kPanel = "SUB_RzPanel1";
const char* const kOwner = "subScreenPanel";
// On the panel: its window (grid layouts leave another window's panel out).
const char* const kPanelOwner = "subScreenOwner";

// Keeps the panel the size of a host without a layout.
class FillHost : public QObject {
  public:
    FillHost(QWidget* panel, QWidget* host) : QObject(panel), panel_(panel), host_(host) {
        host->installEventFilter(this);
        panel->setGeometry(host->rect());
    }
    ~FillHost() override {
        // The host may be destroyed first; the QPointer is then null and there is no filter to
        // remove.
        if (host_) host_->removeEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The parent check stops a panel that has moved on from being sized to its former host.
        if (watched == host_ && event->type() == QEvent::Resize && panel_ &&
            panel_->parentWidget() == host_)
            panel_->setGeometry(host_->rect());
        return false;
    }

  private:
    QPointer<QWidget> panel_;
    QPointer<QWidget> host_;
};

}  // namespace

SubScreenPanel makeSubScreenPanel(QWidget* window) {
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(window);
    panel->setObjectName(QString::fromLatin1(kPanel));
    outer->addWidget(panel);
    return {panel, new QVBoxLayout(panel)};
}

// A panel still on its window is left to Qt's parent ownership. The pointer must be null or live,
// as its parent is read here.
void deletePanelShownElsewhere(QWidget* window, QWidget* panel) {
    if (panel && panel->parentWidget() != window) delete panel;
}

QWidget* embedSubScreen(QWidget* window, QWidget* host) {
    if (!window || !host) return nullptr;
    auto* panel = window->findChild<QWidget*>(QString::fromLatin1(kPanel));
    // Also the result of a second call while the panel sits in an outside host: the first link
    // stays untouched.
    if (!panel) return nullptr;
    window->setProperty(kOwner, QVariant::fromValue(static_cast<QObject*>(panel)));
    panel->setProperty(kPanelOwner, QVariant::fromValue(static_cast<QObject*>(window)));
    panel->setParent(host);
    if (QLayout* l = host->layout())
        l->addWidget(panel);
    else
        new FillHost(panel, host);
    // Changing the parent hides a widget, so the panel has to be shown again.
    panel->show();
    panel->raise();
    return panel;
}

QWidget* movedPanel(QWidget* window) {
    if (!window) return nullptr;
    auto* panel = qobject_cast<QWidget*>(window->property(kOwner).value<QObject*>());
    return panel && !window->isAncestorOf(panel) ? panel : nullptr;
}

void releaseSubScreen(QWidget* window) {
    if (!window) return;
    auto* panel = qobject_cast<QWidget*>(window->property(kOwner).value<QObject*>());
    if (!panel || panel->parentWidget() == window) return;
    for (QObject* c : panel->children())
        if (auto* f = dynamic_cast<FillHost*>(c)) delete f;
    panel->hide();
    panel->setParent(window);
    if (QLayout* l = window->layout()) l->addWidget(panel);
    window->setProperty(kOwner, QVariant());
}

}  // namespace vimbo::ui
