#pragma once
// Windows of a lower subsystem open windows of a higher one through openers that
// each subsystem registers at start-up, keyed by the form name, so no library
// links upward.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QWidget;

namespace vimbo {

using WindowOpener = std::function<QWidget*(QWidget* parent, const QVariantMap& args)>;

void registerWindow(const QString& formName, WindowOpener opener);
bool windowRegistered(const QString& formName);
// Takes an opener back (tests that stand in for a window).
void unregisterWindow(const QString& formName);
// The names of every registered form, sorted.
QStringList registeredWindows();
// Creates the form with the common look; nullptr when no subsystem registered
// it. The caller owns the window (ui::execModal shows and frees a modal one).
QWidget* openWindow(const QString& formName, QWidget* parent = nullptr, const QVariantMap& args = {});

}  // namespace vimbo
