/*
 * Registers the customer window and the trade-condition dialog in the window registry, and
 * installs the hook that brings a given slip of a given customer up for editing. The hook drives
 * the same button handlers a user would, so it needs the main window and a strict order: customer
 * made current, then slip, then the edit command.
 */
#include "customers/hub/registerhub.h"

#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/ui/windowregistry.h"
#include "customers/customerhub.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/tradedform.h"
#include "customers/hubqueries.h"

namespace vimbo::customers {

namespace {

// The slip-mode customer window in the main window (it replaces the screen
// that asked), the customer and the slip made current, then "전표수정".
void showSlipInHub(int customerKey, int slipKey) {
    ui::runGuarded([&] {
        const QString missing = QStringLiteral("[ 자료없음] 찾고자 하는 자료가 없습니다.");
        const QString title = QStringLiteral("자료없음");
        if (!Main_Form) return;
        Main_Form->RzBitBtn19Click();
        auto* hub = qobject_cast<TMain_GoGaek_Form*>(Main_Form->subScreen());
        if (!hub) return;
        db::Dataset* go = DM1->dataset(QStringLiteral("Go_Query1"));
        const QString goKey = QStringLiteral("GOGAEKCOUNT");
        if (!go->isOpen() || !go->locate(goKey, customerKey)) {
            // A miss in the list as it stands is not final: RzBitBtn8Click runs and the key is
            // looked up once more before the message.
            hub->RzBitBtn8Click();
            if (!go->isOpen() || !go->locate(goKey, customerKey)) {
                ui::showMessage(missing, title);
                return;
            }
        }
        // This must come before RzBitBtn34Click, which takes the slip to edit from the current row
        // of PanTop_Query1.
        if (!hub::locateSlip(*DM1, slipKey)) {
            ui::showMessage(missing, title);
            return;
        }
        hub->RzBitBtn34Click();
    });
}

}  // namespace

void registerHubWindows() {
    customerHub().showSlip = showSlipInHub;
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
