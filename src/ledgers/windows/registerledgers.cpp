#include "ledgers/windows/registerledgers.h"

#include "core/windowregistry.h"
#include "ledgers/windows/panmaehangform.h"
#include "ledgers/windows/hubcommands.h"
#include "ledgers/windows/paybankform.h"
#include "ledgers/windows/toppmlistform.h"

namespace vimbo::ledgers {

void registerLedgerWindows() {
    registerWindow(QStringLiteral("TPay_Bank_Form"),
                   [](QWidget* parent, const QVariantMap&) { return new TPay_Bank_Form(parent); });
    registerWindow(QStringLiteral("TPanMae_Hang_Form"), [](QWidget* parent, const QVariantMap&) {
        return new TPanMae_Hang_Form(parent);
    });
    registerWindow(QStringLiteral("TTop_PM_List_fm"), [](QWidget* parent, const QVariantMap& args) {
        return new TTop_PM_List_fm(args.value(QStringLiteral("customerKey")).toInt(), parent);
    });
    registerHubCommands();
}

}  // namespace vimbo::ledgers
