/*
 * Ties window names to functions that create the windows, so that other code can open a ledger
 * window by name with a map of arguments. What a window needs comes from that map or, for the
 * customer, from the current row of Go_Query1. Registration has to run before one of these names
 * is asked for.
 */
#include "ledgers/windows/registerledgers.h"

#include <QDate>

#include "core/ui/windowregistry.h"
#include "ledgers/windows/panmaegibgaeform.h"
#include "ledgers/windows/panmaehangform.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "ledgers/windows/customerdocforms.h"
#include "ledgers/windows/dailyledgerform.h"
#include "ledgers/windows/guraeprkform.h"
#include "ledgers/windows/hubcommands.h"
#include "ledgers/windows/mainpayform.h"
#include "ledgers/windows/paybankform.h"
#include "ledgers/windows/saebulistforms.h"
#include "ledgers/windows/toplistform.h"
#include "ledgers/windows/paybuluform.h"
#include "ledgers/windows/toppmlistform.h"

namespace vimbo::ledgers {

namespace {

// The customer window's current customer.
int currentCustomer() {
    // Each test protects the next one: the data module, the dataset, its open state and its rows.
    // If one of them is missing the result is 0, meaning no customer.
    db::Dataset* go = DM1 ? DM1->dataset(QStringLiteral("Go_Query1")) : nullptr;
    return go && go->isOpen() && !go->isEmpty() ? go->integer(QStringLiteral("GOGAEKCOUNT")) : 0;
}

}  // namespace

// The functions registered here run when a window is opened, not now. That is why
// currentCustomer() gives the customer selected at that time.
void registerLedgerWindows() {
    registerWindow(QStringLiteral("TPay_Bank_Form"),
                   [](QWidget* parent, const QVariantMap&) { return new TPay_Bank_Form(parent); });
    registerWindow(QStringLiteral("TPanMae_Hang_Form"), [](QWidget* parent, const QVariantMap&) {
        return new TPanMae_Hang_Form(parent);
    });
    // A missing customerKey gives an empty QVariant, whose toInt() is 0, so the form then receives
    // key 0.
    registerWindow(QStringLiteral("TTop_PM_List_fm"), [](QWidget* parent, const QVariantMap& args) {
        return new TTop_PM_List_fm(args.value(QStringLiteral("customerKey")).toInt(), parent);
    });
    registerWindow(QStringLiteral("TPanMae_Excel_Fm"), [](QWidget* parent, const QVariantMap&) {
        return new TPanMae_Excel_Fm(currentCustomer(), parent);
    });
    // Combines both sources: the customer comes from the current row and the slip from the
    // arguments, so the caller has to pass a slip that fits that customer.
    registerWindow(QStringLiteral("TPanMae_Name_PRT_fm"),
                   [](QWidget* parent, const QVariantMap& args) {
                       return new TPanMae_Name_PRT_fm(
                           currentCustomer(), args.value(QStringLiteral("slipKey")).toInt(), parent);
                   });
    registerWindow(QStringLiteral("TPanMae_TopList_Form"), [](QWidget* parent, const QVariantMap&) {
        return new TPanMae_TopList_Form(parent);
    });
    // The cash book, docked: its dates start on the working date.
    registerWindow(QStringLiteral("Main_Pay_Form"), [](QWidget* parent, const QVariantMap& args) {
        QDate day = QDate::fromString(args.value(QStringLiteral("workingDate")).toString(),
                                      QStringLiteral("yyyy-MM-dd"));
        // A missing or unreadable working date, such as 2024/03/15, falls back to today.
        if (!day.isValid()) day = QDate::currentDate();
        return TMain_Pay_Form::openScreen(day, parent);
    });
    registerWindow(QStringLiteral("TPay_BuLu_Form"),
                   [](QWidget* parent, const QVariantMap&) { return new TPay_BuLu_Form(parent); });
    registerWindow(QStringLiteral("TPanMae_GibGae_Form"), [](QWidget* parent, const QVariantMap&) {
        return new TPanMae_GibGae_Form(parent);
    });
    registerWindow(QStringLiteral("Main_ILIL1_Form"), [](QWidget* parent, const QVariantMap& args) {
        return new TMain_ILIL_Form(
            QDate::fromString(args.value(QStringLiteral("workingDate")).toString(),
                              QStringLiteral("yyyy-MM-dd")),
            parent);
    });
    // The built-in statement of a sale slip: its preview opens shown, not modal.
    registerWindow(QStringLiteral("TGuRaePRKForm"), [](QWidget* parent, const QVariantMap& args) {
        return openBuiltinStatement(args.value(QStringLiteral("slipKey")).toInt(), parent);
    });
    // These add further registrations, so one call of this function covers them as well.
    registerLineListWindows();
    registerHubCommands();
}

}  // namespace vimbo::ledgers
