/*
 * Maps form names to openers in one table for the whole program; openWindow runs the opener found
 * and gives its window the common look through prepareWindow.
 */
#include "core/ui/windowregistry.h"

#include <QHash>

#include "core/ui/windowshell.h"

namespace vimbo {

namespace {
QHash<QString, WindowOpener>& registry() {
    // Built on first use, so it exists even for a registration made during static initialisation.
    static QHash<QString, WindowOpener> r;
    return r;
}
}  // namespace

// A second registration under the same name replaces the first.
void registerWindow(const QString& formName, WindowOpener opener) { registry().insert(formName, std::move(opener)); }

bool windowRegistered(const QString& formName) { return registry().contains(formName); }

void unregisterWindow(const QString& formName) { registry().remove(formName); }

QStringList registeredWindows() {
    QStringList names = registry().keys();
    names.sort();
    return names;
}

QWidget* openWindow(const QString& formName, QWidget* parent, const QVariantMap& args) {
    auto it = registry().find(formName);
    if (it == registry().end()) return nullptr;
    QWidget* w = (*it)(parent, args);
    ui::prepareWindow(w);
    return w;
}

}  // namespace vimbo
