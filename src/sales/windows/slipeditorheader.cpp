// The slip editors' header: its date, category and VAT mode, the totals, the
// relocation and edit-conflict check of the slip, its payment, and the header's
// commands (settings, the earlier-slip copy, the next slip).
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "core/db/dataset.h"
#include "core/db/savewait.h"
#include "core/db/sinceread.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/payment/paymentsplit.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/slips.h"
#include "core/slips/invoicenotice.h"
#include "core/ui/formkit.h"
#include "core/ui/radiogroup.h"
#include "core/ui/settingshandover.h"
#include "core/ui/windowregistry.h"
#include "customers/customerhub.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hubqueries.h"
#include "customers/slipconflict.h"
#include "sales/salerules.h"
#include "sales/windows/slipeditorbase.h"

namespace vimbo::sales {

namespace newslip = customers::newslip;

void SlipEditorBase::noteSlipPlace() {
    const int key = slipKey();
    // A header still being inserted has no place yet: its stored one counts.
    if (key == 0 || top_->state() == db::Dataset::State::Insert) return;
    if (key != placedSlip_) {
        placedSlip_ = key;
        datesHad_.clear();
        customersHad_.clear();
    }
    auto note = [](auto& list, const auto& value) {
        if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
    };
    const QString date = QStringLiteral("PANMAEDATE");
    note(datesHad_, top_->value(date).toDateTime());
    // Stored before the edit under way, if any.
    if (top_->state() == db::Dataset::State::Edit)
        note(datesHad_, top_->oldValue(date).toDateTime());
    const QVariant customer = top_->value(QStringLiteral("GOGAEKCOUNT"));
    if (!customer.isNull()) note(customersHad_, customer.toInt());
}

void SlipEditorBase::rereadHeader() {
    if (top_->isOpen() && !top_->isEmpty() && !top_->editing()) top_->refreshRow();
    topBinder_->refresh();
}

void SlipEditorBase::showStoredFigures() {
    if (!top_->isOpen() || top_->isEmpty()) return;
    if (!top_->editing()) {
        top_->refreshRow();
    } else {
        // The header's own edits stay; what the totals wrote shows as stored.
        const db::QueryResult r = DM1->pFIBDatabase1->select(
            QStringLiteral("SELECT * FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {slipKey()});
        if (!r.rows.empty())
            for (const db::ColumnInfo& c : r.columns)
                if (top_->hasField(c.name) &&
                    db::sameStoredValue(top_->value(c.name), top_->oldValue(c.name)) &&
                    !db::sameStoredValue(top_->value(c.name), r.value(0, c.name)))
                    top_->setStoredValue(c.name, r.value(0, c.name));
    }
    topBinder_->refresh();
}

bool SlipEditorBase::relocateSlip(int key) {
    const bool found = customers::hub::relocateSlip(*DM1, key);
    topBinder_->refresh();
    return found;
}

void SlipEditorBase::A_RzBitBtn11Click() {
    guard([&] { relocateSlip(slipKey()); });
}

bool SlipEditorBase::slipStillThere() {
    try {
        if (const auto& check = customers::customerHub().slipStillThere) return check();
        QString line;
        const customers::hub::SlipConflict r =
            customers::hub::checkSlipConflict(*DM1, customers::hub::oldestFirst(), &line);
        if (r == customers::hub::SlipConflict::SlipGone)
            ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
        else if (r == customers::hub::SlipConflict::LineGone)
            ui::showMessage(customers::hub::lineGoneMessage(line), customers::hub::kConflictTitle);
        return r != customers::hub::SlipConflict::SlipGone &&
               r != customers::hub::SlipConflict::LineGone;
    } catch (const db::ChangedSinceReadError& refusal) {
        // Reloaded with a field the clerk typed that another PC changed too:
        // the boxes show the stored value before the caller reports it.
        showStoredValues(refusal);
        throw;
    }
}

bool SlipEditorBase::postTypedHeader() {
    if (!top_->isOpen() || !top_->editing()) return true;
    // An item another PC changed as well is refused here, not written over.
    if (traits_.conflictCheck && !slipStillThere()) return false;
    if (top_->editing()) top_->post();
    return true;
}

bool SlipEditorBase::showStoredValues(const std::exception& e) {
    const auto* refusal = dynamic_cast<const db::ChangedSinceReadError*>(&e);
    if (!refusal) return false;
    for (db::Dataset* d : {top_, go_})
        if (d->isOpen() && !d->isEmpty()) d->takeStoredValues(*refusal);
    topBinder_->refresh();
    goBinder_->refresh();
    // The VAT box is no binding of its own.
    if (refusal->storedValue(QStringLiteral("TOPGITAS3"))) {
        const QSignalBlocker quiet(w_.RzComboBox1);
        w_.RzComboBox1->setItemIndex(vatKindIndex(top_->text(QStringLiteral("TOPGITAS3"))));
    }
    // The other PC's change moved the totals and the receivable as well.
    if (refusal->isAbout(QStringLiteral("PANMAETOP"), slipKey())) {
        try {
            showStoredFigures();
        } catch (const std::exception&) {
            // The refusal is what the clerk is told; the figures come with the next read.
        }
    }
    return true;
}

void SlipEditorBase::RzDBDateTimeEdit1Exit() {
    guard([&] {
        if (!top_->isOpen() || top_->isEmpty() || !top_->isNull(QStringLiteral("PANMAEDATE")))
            return;
        if (!top_->editing()) top_->edit();
        top_->setValue(QStringLiteral("PANMAEDATE"), QDate::fromString(workingDate(), Qt::ISODate));
        topBinder_->refresh();
    });
}

void SlipEditorBase::RzDBComboBox1DropDown() {
    guard([&] { loadCategories(); });
}

void SlipEditorBase::RzBitBtn11Click() {
    guard([&] {
        if (Main_Form) Main_Form->Top_RzBitBtn1Click();
        if (db::Dataset* cats = DM1->dataset(QStringLiteral("PanTop_BuLu_Query1"))) {
            if (cats->isOpen()) cats->close();
            cats->open();
        }
        loadCategories();
    });
}

void SlipEditorBase::RzComboBox1Click() {
    guard([&] {
        w_.lb_1->setText(kEdited);
        if (!top_->isOpen() || top_->isEmpty()) return;
        const QString chosen = vatKindText(w_.RzComboBox1->itemIndex());
        if (chosen == top_->text(QStringLiteral("TOPGITAS3"))) return;
        // Taken before the wait: the list may move while it waits.
        const int key = slipKey();
        const QString modeAsRead = top_->text(QStringLiteral("TOPGITAS3"));
        try {
            if (!applyVatMode(chosen)) return;
        } catch (const std::exception& e) {
            // Not changed (an invoice holds the slip, another PC held it past
            // the wait): the box shows the mode the slip holds.
            const QString stored = showStoredVatMode(key, modeAsRead);
            try {
                showStoredFigures();
            } catch (const std::exception&) {
                // Told below; the figures come with the next read.
            }
            if (!db::gaveUpWaiting(e)) throw;
            // The other typing stays; the choice does not, and the box says so.
            ui::showCurrentErrorAs(
                ui::userText(e) +
                    QStringLiteral("\r\r부가세구분은 저장된 대로(%1) 두었습니다. 입력하신 다른 "
                                   "내용은 이 창에 그대로 있습니다.")
                        .arg(stored),
                ui::Icon::Warning);
            return;
        }
        // Typed header edits stay for the close: the row already holds the
        // stored mode and totals, and a list reload would drop the edits.
        if (top_->editing()) {
            topBinder_->refresh();
            return;
        }
        if (top_->text(QStringLiteral("PANMAENAME")) == Slip_Writing_Mark) {
            // The list reload leaves out slips still being written: staying
            // on this header keeps the next line on it.
            rereadHeader();
            return;
        }
        customers::hub::showSlipInList(*DM1, slipKey());
        topBinder_->refresh();
    });
}

QString SlipEditorBase::showStoredVatMode(int key, const QString& modeAsRead) {
    QString mode = modeAsRead;
    try {
        if (const auto stored = storedVatMode(*DM1->pFIBDatabase1, key)) mode = *stored;
    } catch (const std::exception&) {
        // Unread: the mode as the editor read it.
    }
    const QSignalBlocker quiet(w_.RzComboBox1);
    w_.RzComboBox1->setItemIndex(vatKindIndex(mode));
    return vatKindText(vatKindIndex(mode));
}

bool SlipEditorBase::applyVatMode(const QString& mode) {
    const int key = slipKey();
    const VatModeChange r = changeVatMode(*DM1->pFIBDatabase1, key, traits_.family, mode,
                                          top_->oldValue(QStringLiteral("TOPGITAS3")));
    if (r.slipGone) {
        ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
        return false;
    }
    // Unposted header edits stay unposted (the close or a command writes
    // them, each checked as read); the mode and the totals are stored.
    if (top_->editing()) {
        top_->setStoredValue(QStringLiteral("TOPGITAS3"), mode);
        if (r.totals)
            for (const auto& [column, value] : r.totals->header)
                if (top_->hasField(column)) top_->setStoredValue(column, value);
    } else if (r.totals) {
        money::applyTotals(*top_, key, *r.totals);
    } else {
        rereadHeader();
    }
    reopenLines();
    topBinder_->refresh();
    return true;
}

bool SlipEditorBase::switchVatMode() {
    const int key = slipKey();
    const VatSwitch r = switchToVatAdded(*DM1->pFIBDatabase1, key, traits_.family);
    if (r.slipGone) {
        ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
        return false;
    }
    if (!r.totals) {
        // Changed on another PC meanwhile: the editor shows what is stored.
        rereadHeader();
        w_.RzComboBox1->setItemIndex(vatKindIndex(top_->text(QStringLiteral("TOPGITAS3"))));
        return true;
    }
    money::applyTotals(*top_, key, *r.totals);
    w_.RzComboBox1->setItemIndex(1);
    // The radio's own handler only marks the change: the close walks the receivable.
    w_.lb_1->setText(kEdited);
    reopenLines();
    topBinder_->refresh();
    return true;
}

void SlipEditorBase::RzBitBtn21Click() {
    if (Main_Form) {
        mainFormTotals();
    } else {
        const int key = slipKey();
        if (key == 0) return;
        // The totals derive from the header as stored: what was typed goes in first.
        if (!postTypedHeader()) return;
        const money::TotalsResult r = computeSlipTotals(*DM1->pFIBDatabase1, key, traits_.family);
        money::applyTotals(*top_, key, r);
        reopenLines();
    }
    topBinder_->refresh();
}

void SlipEditorBase::paymentClick(const PaymentTexts& texts) {
    QWidget* dialog = nullptr;
    guard([&] {
        if (!postTypedHeader()) return;
        if (Main_Form) Main_Form->bt_TimeClick();
        if (!hasLines()) {
            ui::showMessage(texts.noLines, kNoLinesTitle);
            return;
        }
        w_.lb_1->setText(kEdited);
        // Another PC may have deleted the slip: no payment lands on another one.
        if (const auto& check = customers::customerHub().slipStillThere; check && !check()) return;
        // Issued since the editor opened (here or on another PC): the invoice
        // keeps the slip's date and payments, and the dialog does not open.
        if (w_.pn_ILForm->isHidden())
            if (const std::optional<QString> held =
                    invoiceHoldRefusal(*DM1->pFIBDatabase1, slipKey())) {
                ui::showMessage(*held);
                return;
            }
        dialog = openWindow(newslip::kCollectionWindow, this);
        if (!dialog) return;
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        RzBitBtn21Click();
        // The dialog shows the customer's receivable with this slip in it: the
        // walk that counts the slip otherwise runs only after a close.
        customers::hub::rereadCurrentCustomer(*DM1);
        rereadHeader();
        dialog->setWindowTitle(texts.caption);
        newslip::CollectionPreset preset;
        preset.split = payment::splitPayment(*top_);
        const QString bank = top_->text(QStringLiteral("BANK_NAME_S1"));
        if (!bank.isEmpty()) {
            preset.account = bank;
            preset.accountNumber = top_->text(QStringLiteral("BANK_NAME_S2"));
        } else {
            newslip::CollectionAccount start;
            if (auto* target = dynamic_cast<newslip::CollectionTarget*>(dialog))
                start = target->startAccount();
            top_->edit();
            top_->setValue(QStringLiteral("BANK_NAME_S1"), start.name);
            top_->setValue(QStringLiteral("BANK_NAME_S2"), start.number);
            top_->post();
        }
        if (!w_.pn_ILForm->isHidden()) {
            preset.locked = preset.viewOnly = true;
            preset.viewOnlyLabels = texts.viewOnlyLabels;
            // Which invoice holds the slip and where it is taken back.
            if (!texts.viewOnlyLabels)
                preset.invoiceNotice = invoiceLockNotice(*DM1->pFIBDatabase1, slipKey(), true);
        }
        handPreset(dialog, preset);
        if (auto* d = qobject_cast<QDialog*>(dialog)) d->exec();
        delete dialog;
        dialog = nullptr;
        RzBitBtn21Click();
        if (texts.settleBalance) {
            // The dialog's save walked the balance; what the totals above
            // changed without a save is walked here, and only that.
            customers::hub::rereadCurrentCustomer(*DM1);
            // The walks may have rewritten this slip's balance columns.
            rereadHeader();
        }
    });
    delete dialog;
}

void SlipEditorBase::RzBitBtn16Click() {
    if (!isAdministrator()) {
        ui::showMessage(
            QStringLiteral("[ 관리자용 ] 관리자 비밀번호로 로고인한 경우에만 기초설정을 "
                           "할수 있습니다."),
            QStringLiteral("관리자용"));
        return;
    }
    QWidget* config = nullptr;
    auto after = [&] {
        auto* settingsWindow = dynamic_cast<ui::SettingsWindow*>(config);
        if (!settingsWindow) return;
        const ui::SettingsOutcome outcome = settingsWindow->settingsOutcome();
        if (traits_.vatFromSettings && outcome.taxMode == 1 && top_->isOpen() && !top_->isEmpty()) {
            w_.RzComboBox1->setItemIndex(0);
            applyVatMode(vatKindText(0));
        }
        afterSettings(outcome);
    };
    guard([&] {
        config = openWindow(QStringLiteral("TConfig_Form"), this, {{QStringLiteral("page"), 1}});
        if (!config) return;
        config->setAttribute(Qt::WA_DeleteOnClose, false);
        if (const std::optional<ui::SettingsPreset> preset = settingsPreset())
            handPreset(config, *preset);
        try {
            if (auto* d = qobject_cast<QDialog*>(config)) d->exec();
        } catch (...) {
            after();
            throw;
        }
        after();
    });
    delete config;
}

void SlipEditorBase::RzBitBtn7Click() {
    if (!w_.RzBitBtn7->isEnabled()) return;
    QWidget* copy = nullptr;
    guard([&] {
        newslip::SlipCopyPreset preset;
        preset.title = traits_.copyTitle;
        preset.kind = traits_.copyKind;
        preset.banner = traits_.copyBanner;
        if (traits_.copyFromStart) {
            preset.from = QDate(1900, 1, 1);
            preset.to = QDate::fromString(workingDate(), Qt::ISODate);
        }
        // The dialog loads its list when it takes the preset.
        copy = openWindow(newslip::kSlipCopyDialog, this, {}, preset);
        if (!copy) return;
        copy->setAttribute(Qt::WA_DeleteOnClose, false);
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        if (auto* d = qobject_cast<QDialog*>(copy)) d->exec();
    });
    delete copy;
}

void SlipEditorBase::bt_HDPClick() {
    if (const auto& send = customers::customerHub().messageCustomer) send();
}

void SlipEditorBase::newSlipClick() {
    guard([&] {
        if (!hasLines()) {
            ui::showMessage(
                QStringLiteral("자료가 없는 상태에서는 새로운 전표를 작성할수 없습니다."),
                kNoLinesTitle);
            return;
        }
        // A close refused over another PC's change keeps this slip open.
        if (close()) newslip::askForNextSlip();
    });
}

}  // namespace vimbo::sales
