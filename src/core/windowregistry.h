#pragma once
// Windows of a lower subsystem open windows of a higher one through openers that
// each subsystem registers at start-up, keyed by the form name, so no library
// links upward.
#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;

namespace vimbo {

using WindowOpener = std::function<QWidget*(QWidget* parent, const QVariantMap& args)>;

void registerWindow(const QString& formName, WindowOpener opener);
bool windowRegistered(const QString& formName);
// Takes an opener back (tests that stand in for a window).
void unregisterWindow(const QString& formName);
// Opens the form; nullptr when no subsystem registered it.
QWidget* openWindow(const QString& formName, QWidget* parent = nullptr, const QVariantMap& args = {});

}  // namespace vimbo
