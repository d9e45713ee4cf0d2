/*
 * Keeps one process-wide hash from form name to opener, which the other functions fill, query and
 * call.
 */
#include "core/windowregistry.h"

#include <QHash>

namespace vimbo {

namespace {
QHash<QString, WindowOpener>& registry() {
    // Built on the first call, so even a registration during static initialisation finds a
    // constructed hash.
    static QHash<QString, WindowOpener> r;
    return r;
}
}  // namespace

void registerWindow(const QString& formName, WindowOpener opener) { registry().insert(formName, std::move(opener)); }

bool windowRegistered(const QString& formName) { return registry().contains(formName); }

void unregisterWindow(const QString& formName) { registry().remove(formName); }

QWidget* openWindow(const QString& formName, QWidget* parent, const QVariantMap& args) {
    auto it = registry().find(formName);
    if (it == registry().end()) return nullptr;
    return (*it)(parent, args);
}

}  // namespace vimbo
