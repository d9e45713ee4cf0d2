/*
 * Handlers for the slip grid's pop-up commands, which work on the current rows of the Go_Query1
 * and PanTop_Query1 datasets, so those must already stand on the wanted customer or slip. Each
 * handler runs inside ui::runGuarded and stops with a message box when there is no row to work on.
 * registerHubCommands enters them by name in the customer window's static command table.
 */
#include "ledgers/windows/hubcommands.h"

#include "core/dm1.h"
#include "core/messages.h"
#include "core/ui/windowshell.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hubqueries.h"
#include "ledgers/balancelist.h"
#include "ledgers/windows/toppmlistform.h"

namespace vimbo::ledgers {

namespace {
db::Dataset& dataset(const char* name) { return *DM1->dataset(QString::fromLatin1(name)); }
}  // namespace

void openBalanceList(customers::TMain_GoGaek_Form& hub) {
    ui::runGuarded([&hub] {
        db::Dataset& go = dataset("Go_Query1");
        const bool customer = go.isOpen() && !go.isEmpty();
        // Key 0 stands for no customer; the test below stops at the flag, so hasSlips is not asked
        // about it.
        const int key = customer ? go.integer(QStringLiteral("GOGAEKCOUNT")) : 0;
        if (!customer || !balancelist::hasSlips(*DM1->pFIBDatabase1, key)) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."),
                            QStringLiteral("엑셀불가"));
            return;
        }
        QWidget* w = openWindow(QStringLiteral("TTop_PM_List_fm"), &hub,
                                {{QStringLiteral("customerKey"), key}});
        if (!w) return;
        // The list is started before execModal, which holds this handler until the window is done.
        if (auto* list = qobject_cast<TTop_PM_List_fm*>(w)) list->RzBitBtn50Click();
        ui::execModal(w);
    });
}

void setClosingPoint(customers::TMain_GoGaek_Form& hub) {
    ui::runGuarded([&hub] {
        db::Dataset& top = dataset("PanTop_Query1");
        if (!top.isOpen() || top.isEmpty()) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."),
                            QStringLiteral("자료없음"));
            return;
        }
        // Taken before the slip list is reloaded, because the reload does not promise to keep the
        // current row; locate then returns to the same slip by this key.
        const int key = top.integer(QStringLiteral("PANMAE_TOP_COUNT"));
        balancelist::setClosingPoint(*DM1->pFIBDatabase1, key);
        customers::hub::reloadSlipList(*DM1, customers::hub::oldestFirst());
        top.locate(QStringLiteral("PANMAE_TOP_COUNT"), key);
        ui::showMessage(QStringLiteral("본 전표부터 마감 시점으로 설정했습니다."));
    });
}

void openDemandLetter(customers::TMain_GoGaek_Form& hub) {
    ui::runGuarded([&hub] {
        db::Dataset& go = dataset("Go_Query1");
        db::Dataset& top = dataset("PanTop_Query1");
        if (!go.isOpen() || go.isEmpty() || !top.isOpen() || top.isEmpty()) {
            ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없습니다..."),
                            QStringLiteral("엑셀불가"));
            return;
        }
        ui::execModal(openWindow(QStringLiteral("TPanMae_Name_PRT_fm"), &hub));
    });
}

void registerHubCommands() {
    auto& c = customers::TMain_GoGaek_Form::commands();
    c.insert(kBalanceListCommand, openBalanceList);
    c.insert(kClosingPointCommand, setClosingPoint);
    c.insert(kDemandLetterCommand, openDemandLetter);
}

}  // namespace vimbo::ledgers
