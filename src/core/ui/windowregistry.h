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

// A window that takes a typed preset from its opener derives from
// PresetTarget<P>: the opener hands the values over, never the window's
// controls by name.
template <class Preset>
class PresetTarget {
  public:
    virtual ~PresetTarget() = default;
    virtual void takePreset(const Preset& preset) = 0;
};

// Hands the preset to the window; false when it takes none of that type.
template <class Preset>
bool handPreset(QWidget* window, const Preset& preset) {
    auto* target = dynamic_cast<PresetTarget<Preset>*>(window);
    if (!target) return false;
    target->takePreset(preset);
    return true;
}

// Creates the form and hands it the preset before anything shows it.
template <class Preset>
QWidget* openWindow(const QString& formName, QWidget* parent, const QVariantMap& args,
                    const Preset& preset) {
    QWidget* w = openWindow(formName, parent, args);
    if (!w) return nullptr;
    try {
        handPreset(w, preset);
    } catch (...) {
        delete w;
        throw;
    }
    return w;
}

}  // namespace vimbo
