#pragma once
// Controls whose window is not there yet: shown, but disabled with one tooltip,
// so that no click does nothing without a sign why.
#include <QString>
#include <QStringList>

class QAction;
class QWidget;

namespace vimbo::ui {

// The tooltip of such a control.
QString notAvailableText();

// Enables the control (a button, a menu item) when what it runs is there;
// otherwise disables it with the tooltip. Once available again it loses that
// tooltip (and keeps any other). Returns `available`.
bool offerIf(QWidget* control, bool available);
bool offerIf(QAction* action, bool available);

// The same for a control that opens one of these windows of the registry.
bool offerIfRegistered(QWidget* control, const QStringList& windows);
bool offerIfRegistered(QAction* action, const QStringList& windows);

}  // namespace vimbo::ui
