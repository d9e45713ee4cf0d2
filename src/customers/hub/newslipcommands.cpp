// The customer window's five new-slip commands: the header is written for the
// current customer and handed to its entry window as newslipcontract.h says.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/payment/printmemory.h"
#include "core/settings.h"
#include "core/slips/takeback.h"
#include "core/ui/windowregistry.h"
#include "customers/customerhub.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hubqueries.h"
#include "customers/newslips.h"

namespace vimbo::customers {

using SlipCommand = newslips::Command;

// ---- the chain mark -------------------------------------------------------------------

QString newslip::slipChainMark() {
    return Main_GoGaek_Form ? Main_GoGaek_Form->RzBitBtn22_1->text() : newslip::kChainIdle;
}

void newslip::askForNextSlip() {
    if (Main_GoGaek_Form) Main_GoGaek_Form->RzBitBtn22_1->setText(newslip::kChainIdle);
}

namespace {

void setChainMark(TMain_GoGaek_Form& hub, const QString& mark) { hub.RzBitBtn22_1->setText(mark); }

db::Dataset& dataset(const char* name) { return *DM1->dataset(QString::fromLatin1(name)); }

// Focus goes to the search box, then to the command's button when it is enabled.
void focusSearch(TMain_GoGaek_Form& hub, const char* buttonName = nullptr) {
    hub.Go_RzEdit1->setFocus();
    if (!buttonName) return;
    if (auto* b = hub.findChild<QPushButton*>(QString::fromLatin1(buttonName)); b && b->isEnabled())
        b->setFocus();
}

// With no listed customer the user is sent to the new-customer command.
bool noCustomer(TMain_GoGaek_Form& hub) {
    db::Dataset& go = dataset("Go_Query1");
    if (go.isOpen() && !go.isEmpty()) return false;
    ui::showMessage(
        QStringLiteral("[ 거래처/업체 자료없음 ] 거래처/업체 자료가없으므로 신규등록 하십시요.."),
        QStringLiteral("신규등록"));
    hub.RzBitBtn16Click();
    return true;
}

QString customerName() { return dataset("Go_Query1").text(QStringLiteral("GOGAEKNAME")).trimmed(); }

// The running balance of the current customer, as the main window computes it.
void recomputeBalance() {
    ui::runGuarded([] { hub::rereadCurrentCustomer(*DM1); });
}

void reloadMessageList() {
    if (Main_Form)
        Main_Form->RzBitBtn30Click();
    else
        payment::reloadMessageList(*DM1);
}

// A window of the registry, ours to free: never freed by its own close.
QWidget* openOwned(const QString& form, QWidget* parent, const QVariantMap& args) {
    QWidget* w = openWindow(form, parent, args);
    if (w) w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
}

int execWindow(QWidget* w) {
    if (auto* d = qobject_cast<QDialog*>(w)) return d->exec();
    return QDialog::Rejected;
}

struct EditorCommand {
    SlipCommand command;
    const QString& form;
    const char* button;
};

// Sale, purchase and quotation: one window, one header per pass, for as long
// as the window asks for the next slip.
void runEditorLoop(TMain_GoGaek_Form& hub, const EditorCommand& c) {
    if (Search_Pending == 1) return;
    focusSearch(hub, c.button);
    if (noCustomer(hub)) return;
    if (!windowRegistered(c.form)) return;
    // Another loop is running (a key forwarded while its window shows).
    if (newslip::slipChainMark() != newslip::kChainIdle) return;

    const bool quotation =
        c.command == SlipCommand::Quotation || c.command == SlipCommand::InteriorQuotation;
    const bool stockKeeping = newslips::isStockKeepingCustomer(customerName());
    db::Dataset& top = dataset("PanTop_Query1");
    QWidget* editor = nullptr;
    auto cleanUp = [&] {
        Slip_Editor_Flag.clear();
        if (c.command != SlipCommand::Sale) dataset("SaeBu_Query1").close();
        delete editor;
        editor = nullptr;
        setChainMark(hub, newslip::kChainIdle);
        focusSearch(hub);
    };
    try {
        editor = openOwned(c.form, &hub, {{newslip::kArgNewSlip, true}});
        if (!editor) return cleanUp();
        // A stop signal ends the chain: no new header once the program is ending.
        while (newslip::slipChainMark() == newslip::kChainIdle &&
               !(Main_Form && Main_Form->closingOnSignal())) {
            setChainMark(hub, newslip::kChainRunning);
            const newslips::NewHeader header = newslips::writeNewHeader(*DM1, c.command);
            hub.btSaeBeClick();

            newslip::EditorPreset preset;
            const bool asks = !quotation &&
                              settings::option(QStringLiteral("P_NEW_6")) == QLatin1String("2") &&
                              windowRegistered(newslip::kDateWarehouseDialog);
            if (asks) {
                QWidget* dialog =
                    openOwned(newslip::kDateWarehouseDialog, &hub,
                              {{newslip::kArgNewSlip, true}, {newslip::kArgHeaderKey, header.key}});
                bool confirmed = false;
                if (dialog) {
                    execWindow(dialog);
                    confirmed = dialog->windowTitle() == newslip::kDialogConfirmed;
                    delete dialog;
                }
                if (!confirmed) {
                    if (top.editing()) top.cancel();
                    // Taken back by key alone: the customer's row is not needed.
                    const db::Dataset::Hold hold(top);
                    if (slips::takeBackNewHeader(*DM1->pFIBDatabase1, header.key).outcome ==
                            slips::TakeBack::NotBare &&
                        top.locate(QStringLiteral("PANMAE_TOP_COUNT"), header.key)) {
                        top.remove();
                        recomputeBalance();
                    }
                    continue;  // the mark still reads "running": the loop ends
                }
                preset.warehouse = newslips::warehouseName(
                    top.integer(QStringLiteral("JAEPUM_SAEBU_CHANGGO_INT")));
                if (c.command == SlipCommand::Purchase && !top.editing()) top.edit();
            } else {
                preset.warehouse = QString();
            }
            if (quotation && !top.editing()) top.edit();

            Slip_Editor_Flag = newslip::kEditorShowing;
            preset.dateLocked = stockKeeping;
            if (header.vat.isSet()) preset.vatItem = header.vat.item;
            handPreset(editor, preset);
            execWindow(editor);
        }
        cleanUp();
    } catch (const std::exception& e) {
        cleanUp();
        ui::showError(e, ui::Icon::Error);
    }
}

}  // namespace

void TMain_GoGaek_Form::recomputeRunningBalance() {
    ui::runGuarded([] { hub::rereadCurrentCustomer(*DM1); });
}

void TMain_GoGaek_Form::RzBitBtn38Click() {
    runEditorLoop(*this, {SlipCommand::Sale, newslip::kSaleEditor, "RzBitBtn38"});
}

void TMain_GoGaek_Form::RzBitBtn18Click() {
    runEditorLoop(*this, {SlipCommand::Purchase, newslip::kPurchaseEditor, "RzBitBtn18"});
}

void TMain_GoGaek_Form::RzBitBtn29Click() {
    runEditorLoop(*this, {SlipCommand::Quotation, newslip::kQuotationEditor, "RzBitBtn29"});
}

void TMain_GoGaek_Form::bt_JaeJuClick() {
    runEditorLoop(*this, {SlipCommand::InteriorQuotation, newslip::kInteriorEditor, "bt_JaeJu"});
}

// Collection or payment: no loop; the window decides which and completes the header.
void TMain_GoGaek_Form::RzBitBtn10Click() {
    if (Search_Pending == 1) return;
    focusSearch(*this, "RzBitBtn10");
    if (noCustomer(*this)) return;
    if (!RzBitBtn10->isEnabled()) return;
    if (newslips::isStockKeepingCustomer(customerName())) {
        ui::showMessage(
            QStringLiteral("[ 자료접근 권한없음 ] 본 자료는 수금,지불입력을 못하는 자료입니다."),
            QStringLiteral("자료입력불가"));
        return;
    }
    if (!windowRegistered(newslip::kCollectionWindow)) return;
    QWidget* w = nullptr;
    try {
        w = openOwned(newslip::kCollectionWindow, this, {{newslip::kArgNewSlip, true}});
        if (w) {
            w->setWindowTitle(newslip::kCollectionTitle);
            newslip::CollectionAccount account;
            if (auto* target = dynamic_cast<newslip::CollectionTarget*>(w))
                account = target->startAccount();
            newslips::writeNewHeader(*DM1, SlipCommand::Collection, {account.name, account.number});
            newslip::CollectionPreset preset;
            preset.postingButtonsDisabled = true;
            handPreset(w, preset);
            execWindow(w);
        }
    } catch (const std::exception& e) {
        delete w;
        w = nullptr;
        recomputeBalance();
        focusSearch(*this);
        ui::showError(e, ui::Icon::Error);
        return;
    }
    // The dialog's save walked the balance, or it left nothing to walk.
    delete w;
    focusSearch(*this);
}

// Memo: no loop, and it works while a search is pending.
void TMain_GoGaek_Form::RzBitBtn28Click() {
    if (noCustomer(*this)) return;
    if (!windowRegistered(newslip::kMemoWindow)) return;
    QWidget* w = nullptr;
    try {
        w = openOwned(newslip::kMemoWindow, this, {{newslip::kArgNewSlip, true}});
        if (w) {
            newslips::writeNewHeader(*DM1, SlipCommand::Memo);
            btSaeBeClick();
            w->setWindowTitle(newslip::kNewMemoTitle);
            db::Dataset& top = dataset("PanTop_Query1");
            if (!top.editing()) top.edit();
            execWindow(w);
        }
    } catch (const std::exception& e) {
        delete w;
        reloadMessageList();
        ui::showError(e, ui::Icon::Error);
        return;
    }
    delete w;
    reloadMessageList();
}

}  // namespace vimbo::customers
