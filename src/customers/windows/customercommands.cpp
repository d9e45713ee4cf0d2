/*
 * Runs the new, change and delete commands on the current row of Go_Query1, the dataset that the
 * customer list and the edit window share. A new or changed row is put into insert or edit state
 * here, and TGoGaek_Form_2 then saves or cancels it while it closes. Afterwards the commands bring
 * the count, the slip list and the running balance up to date through the hub's callbacks. In
 * customer-only mode the deletes recompute the listed totals instead of reloading slips.
 */
#include "customers/windows/customercommands.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/ui/windowshell.h"
#include "customers/customerhub.h"
#include "customers/customerrecord.h"
#include "customers/hub/mainhubform.h"
#include "customers/hubqueries.h"
#include "customers/windows/gogaekform2.h"
#include "ui_gogaekform2.h"

namespace vimbo::customers {

namespace {

// The dataset belongs to DM1 and is opened on first use, so a command also works before any list
// has been shown.
db::Dataset& customers() {
    db::Dataset* go = DM1->dataset(QStringLiteral("Go_Query1"));
    if (!go->isOpen()) go->open();
    return *go;
}

// The hub's callbacks may be unset; an unset mode callback counts as not being in customer mode.
bool customerMode() { return customerHub().customerModeOnly && customerHub().customerModeOnly(); }

void call(const std::function<void()>& f) {
    if (f) f();
}

void showCount(int n) {
    if (customerHub().showCustomerCount) customerHub().showCustomerCount(n);
}

// Refuses with the rights message; true when the user may go on.
bool allowed(db::Dataset& go, CustomerAction action) {
    // The rights are read from the current row itself, so callers must rule out an empty dataset
    // first.
    const CustomerRights row = rightsOf(go);
    const QString refusal = customerRefusal(row, action);
    if (refusal.isEmpty()) return true;
    const bool isProtected = refusal == QString::fromUtf8(msg::kProtected);
    ui::showMessage(refusal, isProtected ? QStringLiteral("자료 수정삭제 불가")
                                         : QStringLiteral("자료접근 권한없음"));
    return false;
}

// The customer window's slip list follows the customer list it shows.
void reloadSlips() {
    if (Main_GoGaek_Form) hub::reloadSlipList(*DM1, hub::oldestFirst());
}

// A changed opening balance, with the customer window open: the running
// receivable walked and the list reread.
void rewalkBalance() {
    // Without the customer window there is no slip list to follow the balance, so nothing is
    // reread.
    if (!Main_GoGaek_Form) return;
    reloadSlips();
    ui::runGuarded([] { hub::rereadCurrentCustomer(*DM1); });
    reloadSlips();
}

// Runs after the edit window is gone, so the slip list is already reloaded when the new sale slip
// starts.
void afterSaleRequest(bool requested) {
    if (!requested) return;
    reloadSlips();
    call(customerHub().startSaleSlip);
}

// The row as stored once its form closed: another PC's change the form met
// shows in the list, and a row another PC deleted leaves it, its count and
// its totals.
void showStoredRow(db::Dataset& go, const QVariant& key) {
    // Acts only while the cursor still stands on the row that was changed and no edit is open;
    // otherwise another customer would be refreshed or dropped from the list.
    if (!go.isOpen() || go.editing() || go.isEmpty() ||
        !db::sameStoredValue(go.value(QStringLiteral("GOGAEKCOUNT")), key))
        return;
    if (!go.connection()
             ->select(QStringLiteral("SELECT 1 FROM GOGAEK WHERE GOGAEKCOUNT = ?"), {key})
             .rows.empty()) {
        go.refreshRow();
        return;
    }
    // The count is taken after the row is dropped, so it no longer includes it.
    go.forgetCurrentRow();
    showCount(go.rowCount());
    if (customerMode())
        call(customerHub().recomputeListedTotals);
    else
        reloadSlips();
}

}  // namespace

void newCustomer(QWidget* parent) {
    db::Dataset& go = customers();
    auto window = std::make_unique<TGoGaek_Form_2>(parent);
    ui::prepareWindow(window.get());
    if (customerMode()) window->ui->Save_Close_RzBitBtn1->setEnabled(false);
    // The insert comes before the window is shown; if it fails, the window is destroyed unseen and
    // no counts change.
    try {
        go.insert();
    } catch (const std::exception& e) {
        ui::showError(e, QStringLiteral("자료입력"), ui::Icon::Error);
        return;
    }
    window->ui->Save_Append_RzBitBtn1->setVisible(true);
    window->exec();
    // The answer is fetched before reset() destroys the window, and acted on only once the count
    // and balance are current.
    const bool sale = window->saleRequested();
    window.reset();
    showCount(go.rowCount());
    rewalkBalance();
    afterSaleRequest(sale);
}

bool changeCustomer(QWidget* parent) {
    db::Dataset& go = customers();
    if (go.isEmpty()) {
        ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없는 상태에서는 수정할수 없습니다.."),
                        QStringLiteral("자료없음"));
        return false;
    }
    if (!allowed(go, CustomerAction::Change)) return false;

    auto window = std::make_unique<TGoGaek_Form_2>(parent);
    ui::prepareWindow(window.get());
    if (customerMode()) window->ui->Save_Close_RzBitBtn1->setEnabled(false);
    window->ui->Save_Append_RzBitBtn1->setVisible(false);
    window->ui->Label35->setVisible(false);

    // Key, opening balance and slip texts are captured before edit(), because the window changes
    // this very row.
    const QVariant key = go.value(QStringLiteral("GOGAEKCOUNT"));
    const double openingBefore = go.number(QStringLiteral("GICHO_TOP_PAY"));
    const SlipTextCopies before = slipCopiesOf(go);
    go.edit();
    // The customer with key 0 keeps its name: the name field is locked while the rest stays
    // editable.
    if (key.toInt() == 0) window->ui->RzDBEdit1->setEnabled(false);
    window->loadColours();
    window->exec();
    const bool sale = window->saleRequested();
    window.reset();

    // The same customer, as saved (or as it was after a No).
    if (go.isOpen() && !go.isEmpty() && go.value(QStringLiteral("GOGAEKCOUNT")) == key) {
        const SlipTextCopies after = slipCopiesOf(go);
        // The slips are rewritten only when one of the copied texts differs. A database error is
        // shown, but the balance and the stored row are still brought up to date.
        if (!(after == before)) {
            try {
                copyCustomerTextsIntoSlips(*go.connection(), key.toInt(), after);
            } catch (const db::DbError& e) {
                ui::showError(e, QStringLiteral("저장오류"), ui::Icon::Error);
            }
        }
        // Both numbers come from the same field, so an untouched opening balance compares exactly
        // equal and the walk is skipped.
        if (go.number(QStringLiteral("GICHO_TOP_PAY")) != openingBefore) {
            rewalkBalance();
        }
    }
    showStoredRow(go, key);
    afterSaleRequest(sale);
    // True means the window was shown, even if the user then discarded the changes.
    return true;
}

bool deleteCustomer(QWidget* parent) {
    Q_UNUSED(parent);
    db::Dataset& go = customers();
    if (go.isEmpty()) {
        ui::showMessage(QStringLiteral("[ 자료없음 ] 자료가 없는 상태에서는 삭제할수 없습니다.."),
                        QStringLiteral("자료없음"));
        return false;
    }
    if (!allowed(go, CustomerAction::Delete)) return false;
    try {
        // Slips are looked for before the question, so the user is never asked to confirm a delete
        // that would be refused.
        if (customerHasSlips(*go.connection(), go.integer(QStringLiteral("GOGAEKCOUNT")))) {
            ui::showMessage(QString::fromUtf8(msg::kHasSlips), QStringLiteral("삭제불가"));
            return false;
        }
        if (!ui::askYesNo(QStringLiteral("[삭제] 거래처/업체를 삭제하시겠습니까?"),
                          QStringLiteral("삭제확인"))) return false;
        go.remove();
        showCount(go.rowCount());
        if (customerMode())
            call(customerHub().recomputeListedTotals);
        else
            reloadSlips();
        return true;
    } catch (...) {
        // The command stops without a message of its own.
        return false;
    }
}

}  // namespace vimbo::customers
