// The customer window's maintenance commands: the online-order import, the
// trade-condition search and the one-time re-tidy of collection and payment
// slips with lines; and which commands a user can reach.
#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "core/dm1.h"
#include "core/error.h"
#include "core/mainform/mainform.h"
#include "core/mainform/waitforms.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/session.h"
#include "core/ui/availability.h"
#include "core/ui/windowshell.h"
#include "core/ui/windowregistry.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/retidy.h"
#include "ui_mainhubform.h"

namespace vimbo::customers {

namespace {

// Ties the hub's buttons to windows that are known only by their registered names. One table maps
// each control to the names that make it usable; commandAvailable answers from that table, and
// disableUnbuiltCommands walks it to switch off what has no match. The click handlers open their
// window by the same name constants the table uses, so a button and its availability cannot drift
// apart. The re-tidy stands apart from the table: it works on the shared DM1 database and reloads
// the customer list afterwards. Exceptions from opening a window or from the re-tidy end in
// showCurrentError.
const QString kOnlineImport = QStringLiteral("TON_Line_Excel_Load_Form");
const QString kTradedSearch = QStringLiteral("TGo_GR_SH_Form");

}  // namespace

void TMain_GoGaek_Form::installMaintenanceCommands() {
    connect(ui_->bt_Online, &QPushButton::clicked, this, &TMain_GoGaek_Form::bt_OnlineClick);
    // An administrator's tool beside the online-order button.
    connect(ui_->bt_GR_SH, &QPushButton::clicked, this, &TMain_GoGaek_Form::bt_GR_SHClick);
    // Decided once, when this runs; a later change of session().administrator does not show or
    // hide the button by itself.
    ui_->bt_GR_SH->setVisible(session().administrator);
}

namespace {

// A command control and what brings it: a handler name in commands() or one
// of its windows registered (any is enough).
struct CommandControl {
    // Must equal the widget's object name exactly, because findChild looks the control up by this
    // text.
    const char* control;
    // May be null, and then only the windows in forms count.
    const char* handler;
    QStringList forms;
};

// Built at the first call and kept, so the window names registered later still count: the table
// holds only names, and the lookup happens on each query.
const std::vector<CommandControl>& commandControls() {
    static const std::vector<CommandControl> all = {
        {"RzBitBtn38", nullptr, {newslip::kSaleEditor}},
        {"RzBitBtn18", nullptr, {newslip::kPurchaseEditor}},
        {"RzBitBtn29", nullptr, {newslip::kQuotationEditor}},
        {"bt_JaeJu", nullptr, {newslip::kInteriorEditor}},
        {"RzBitBtn10", nullptr, {newslip::kCollectionWindow}},
        {"RzBitBtn28", nullptr, {newslip::kMemoWindow}},
        {"RzBitBtn2", nullptr, {QStringLiteral("TGo_Search_Form")}},
        {"RzBitBtn33", nullptr, {QStringLiteral("TMessage_Form")}},
        {"RzBitBtn37", nullptr, {newslip::kCustomerImportWindow}},
        {"RzBitBtn14", nullptr, {newslip::kSlipExcelWindow}},
        {"RzBitBtn40_1", nullptr, {newslip::kBulkDeleteWindow}},
        {"bt_Pallet", nullptr, {newslip::kPalletWindow}},
        {"RzBitBtn42", nullptr, {newslip::kBatchStatementWindow}},
        // Paper or electronic by a setting read at the click; either window will do.
        {"RzBitBtn43", nullptr, {newslip::kPaperSalesInvoice, newslip::kElectronicSalesInvoice}},
        {"RzBitBtn80", nullptr,
         {newslip::kPaperPurchaseInvoice, newslip::kElectronicPurchaseInvoice}},
        {"btTopList", nullptr, {QStringLiteral("TPanMae_TopList_Form")}},
        {"btSaeBuList", nullptr, {QStringLiteral("TPanMae_SaeBuList_Form")}},
        {"bt_Parcel", nullptr, {QStringLiteral("TPanMae_Parcel")}},
        {"bt_Online", nullptr, {kOnlineImport}},
        {"bt_GR_SH", nullptr, {kTradedSearch}},
    };
    return all;
}

}  // namespace

// Compares names by text, not by pointer. For RzBitBtn43 the handler is null, so the answer rests
// on forms: one registered invoice window, paper or electronic, is enough.
bool TMain_GoGaek_Form::commandAvailable(const char* control) const {
    for (const CommandControl& c : commandControls())
        if (qstrcmp(c.control, control) == 0)
            return (c.handler && commands().contains(QString::fromLatin1(c.handler))) ||
                   std::any_of(c.forms.begin(), c.forms.end(), windowRegistered);
    // A control without a table entry depends on nothing and counts as available.
    return true;
}

// Only ever switches controls off, so windows and handlers have to be registered before it runs,
// and the controls and the print menu must already exist.
void TMain_GoGaek_Form::disableUnbuiltCommands() {
    for (const CommandControl& c : commandControls()) {
        if (commandAvailable(c.control)) continue;
        ui::offerIf(findChild<QWidget*>(QString::fromLatin1(c.control)), false);
    }
    // The print menu waits for its items.
    if (RzMenuButton1->menu()->isEmpty()) ui::offerIf(RzMenuButton1, false);
}

void TMain_GoGaek_Form::bt_OnlineClick() {
    try {
        QWidget* w = openWindow(kOnlineImport, this, {},
                                newslip::OnlineImportPreset{QStringLiteral("쇼핑몰-선택")});
        // No window came back, so there is nothing to run modally.
        if (!w) return;
        ui::execModal(w);
    } catch (...) {
        ui::showCurrentError();
    }
}

void TMain_GoGaek_Form::bt_GR_SHClick() {
    // Main_Form is null when the hub runs without a main window; this step is then skipped.
    if (Main_Form) Main_Form->bt_TimeClick();
    try {
        ui::execModal(openWindow(kTradedSearch, this));
    } catch (...) {
        ui::showCurrentError();
    }
}

void TMain_GoGaek_Form::Button10Click() {
    std::unique_ptr<TMain_Temp_Bar_2_Form> wait;
    // The wait window is created at the first progress report, so a run that reports nothing shows
    // none. The lambda captures wait by reference and is valid only during this method.
    auto progress = [&](int value, int maximum) {
        if (!wait) {
            wait = std::make_unique<TMain_Temp_Bar_2_Form>(this);
            wait->setWindowTitle(money::kProgressCaption);
            wait->start(maximum);
        }
        // Keeps the range from becoming 0 to 0, which a QProgressBar shows as a busy indicator.
        // With value 5 and maximum 0 the bar gets range 1 and value 0.
        wait->RzMeter1->setMaximum(std::max(1, maximum));
        wait->RzMeter1->setValue(std::min(value, maximum));
        wait->keepPainting();
    };
    try {
        const retidy::Result r = retidy::retidyCollectionSlips(*DM1->pFIBDatabase1, progress);
        // Closes the wait window before the reload and the message box.
        wait.reset();
        // When nothing ran, the list stays as it is and no completion message appears.
        if (!r.ran) return;
        RzBitBtn8Click();
        ui::showMessage(retidy::kDoneMessage);
    } catch (...) {
        wait.reset();
        // The list is reloaded after a failure too, before the error is shown.
        RzBitBtn8Click();
        ui::showCurrentError();
    }
}

}  // namespace vimbo::customers
