#include "customers/hub/registerhub.h"

#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/tradedform.h"

namespace vimbo::customers {

void registerHubWindows() {
    registerWindow(
        QStringLiteral("Main_GoGaek_Form"),
        [](QWidget* parent, const QVariantMap& args) -> QWidget* {
            const QString mode = args.value(QStringLiteral("mode")).toString();
            const bool slip =
                mode == QLatin1String("Main_JunPu_Form") || mode == QLatin1String("slip");
            return TMain_GoGaek_Form::openHub(slip ? HubMode::Slip : HubMode::Customer, parent);
        });
    registerWindow(
        QStringLiteral("TGo_GR_SH_Form"),
        [](QWidget* parent, const QVariantMap&) -> QWidget* { return new TGo_GR_SH_Form(parent); });
}

}  // namespace vimbo::customers
