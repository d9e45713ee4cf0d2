/*
 * Switches a button or action on or off together with its explaining tooltip. The public overloads
 * all end in offer, the registry pair after looking up its windows.
 */
#include "core/ui/availability.h"

#include <QAction>
#include <QWidget>
#include <algorithm>

#include "core/ui/windowregistry.h"

namespace vimbo::ui {

namespace {

template <typename Control>
bool offer(Control* control, bool available) {
    // Without a control the caller still gets the answer.
    if (!control) return available;
    control->setEnabled(available);
    if (!available)
        control->setToolTip(notAvailableText());
    else if (control->toolTip() == notAvailableText())
        control->setToolTip(QString());
    return available;
}

// One registered window is enough; an empty list counts as none and disables the control.
bool anyRegistered(const QStringList& windows) {
    return std::any_of(windows.begin(), windows.end(), windowRegistered);
}

}  // namespace

// offer compares tooltips with this text to recognise its own, so it must not vary between calls.
QString notAvailableText() { return QStringLiteral("준비 중입니다 (아직 사용할 수 없습니다)"); }

bool offerIf(QWidget* control, bool available) { return offer(control, available); }
bool offerIf(QAction* action, bool available) { return offer(action, available); }

bool offerIfRegistered(QWidget* control, const QStringList& windows) {
    return offer(control, anyRegistered(windows));
}
bool offerIfRegistered(QAction* action, const QStringList& windows) {
    return offer(action, anyRegistered(windows));
}

}  // namespace vimbo::ui
