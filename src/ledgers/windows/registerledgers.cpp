#include "ledgers/windows/registerledgers.h"

#include "core/windowregistry.h"
#include "ledgers/windows/panmaehangform.h"
#include "ledgers/windows/paybankform.h"

namespace vimbo::ledgers {

void registerLedgerWindows() {
    registerWindow(QStringLiteral("TPay_Bank_Form"),
                   [](QWidget* parent, const QVariantMap&) { return new TPay_Bank_Form(parent); });
    registerWindow(QStringLiteral("TPanMae_Hang_Form"), [](QWidget* parent, const QVariantMap&) {
        return new TPanMae_Hang_Form(parent);
    });
}

}  // namespace vimbo::ledgers
