// The slip editors' close: the edits taken, the commit, a slip another PC
// deleted told, and a close refused or given up keeping the editor open.
#include <QCloseEvent>
#include <QLabel>
#include <utility>

#include "core/db/dataset.h"
#include "core/db/inputrefusal.h"
#include "core/db/savewait.h"
#include "core/db/sinceread.h"
#include "core/dm1.h"
#include "core/mainform/mainform.h"
#include "core/particles.h"
#include "core/messages.h"
#include "core/shownnames.h"
#include "core/slips/takeback.h"
#include "core/ui/datebox.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hubqueries.h"
#include "customers/slipconflict.h"
#include "sales/salerules.h"
#include "sales/windows/slipeditorbase.h"

namespace vimbo::sales {

namespace newslip = customers::newslip;

void SlipEditorBase::beginClose() {
    if (Main_Form) Main_Form->setSlipEditorMark(QStringLiteral("^^*"));
    if (db::Dataset* parts = DM1->dataset(QStringLiteral("JP_M_Q"))) parts->close();
    flagBeforeClose_ = std::exchange(Slip_Editor_Flag, QString());
}

void SlipEditorBase::dropEdits() {
    if (top_->isOpen() && top_->editing()) top_->cancel();
    if (go_->isOpen() && go_->editing()) go_->cancel();
}

bool SlipEditorBase::untouchedSlip() {
    if (w_.lb_1->text() != newslip::kEditMarkerText) return false;
    if (go_->editing() || top_->editing() || w_.RzDBDateTimeEdit1->text() != w_.JP_Date->text()) {
        w_.lb_1->setText(kEdited);
        return false;
    }
    return true;
}

void SlipEditorBase::takeEdits(SlipClose& close, const QStringList& headerFields,
                               const QStringList& customerFields) const {
    auto edits = [](const db::Dataset& d, const QStringList& fields, ColumnValues& asRead) {
        ColumnValues out;
        for (const QString& field : fields)
            if (d.hasField(field) && !db::sameStoredValue(d.value(field), d.oldValue(field))) {
                out.emplace_back(field, d.value(field));
                asRead.emplace_back(field, d.oldValue(field));
            }
        return out;
    };
    if (top_->editing()) close.headerEdits = edits(*top_, headerFields, close.headerAsRead);
    if (go_->isOpen() && !go_->isEmpty() && go_->editing()) {
        close.customerEdits = edits(*go_, customerFields, close.customerAsRead);
        if (close.customerKey == 0) close.customerKey = go_->integer(QStringLiteral("GOGAEKCOUNT"));
    }
}

namespace {

// The captions of the edited items, "전표메모, 업체 메모".
QString editedTitles(const QString& table, const std::optional<ColumnValues>& edits) {
    QStringList out;
    if (edits)
        for (const auto& [column, value] : *edits) {
            const QString t = itemTitle(table, column);
            out << (t.isEmpty() ? column : t);
        }
    return out.join(QStringLiteral(", "));
}

// A close that went on past a line another PC deleted: the line named, and
// what the close saved or did instead.
QString goneLineClosed(const QString& line, const SlipClose& close, const SlipCloseResult& r) {
    QString text = customers::hub::lineGoneMessage(line);
    text += QStringLiteral("\r그 세부자료는 저장하지 않았습니다.");
    if (r.deleted) {
        text += QStringLiteral("\r남은 세부자료가 없어 전표를 삭제했습니다.");
    } else {
        const QString header = editedTitles(QStringLiteral("PANMAETOP"), close.headerEdits);
        if (!header.isEmpty())
            text += QStringLiteral("\r이 창에서 고친 전표 내용(%1)은 저장했습니다.").arg(header);
    }
    const QString customer = editedTitles(QStringLiteral("GOGAEK"), close.customerEdits);
    if (!customer.isEmpty())
        text += QStringLiteral("\r거래처 내용(%1)은 저장했습니다.").arg(customer);
    return text;
}

}  // namespace

void SlipEditorBase::checkedClose(const std::function<SlipClose()>& make) {
    namespace hub = customers::hub;
    db::Connection& conn = *DM1->pFIBDatabase1;
    const SlipClose asTyped = make();
    // Deleted already: the close itself says what it could not save.
    if (!slipStored(conn, asTyped.headerKey)) {
        commitClose(asTyped);
        return;
    }
    QString goneLine;
    hub::SlipConflict conflict = hub::SlipConflict::Unchanged;
    try {
        conflict = hub::checkSlipConflict(*DM1, hub::oldestFirst(), &goneLine);
    } catch (const db::ChangedSinceReadError& refusal) {
        // An item typed here that another PC changed too: shown as stored.
        showStoredValues(refusal);
        throw;
    }
    if (conflict == hub::SlipConflict::SlipGone) {
        // Deleted just now: the close says what it could not save.
        commitClose(asTyped);
        return;
    }
    if (conflict == hub::SlipConflict::LineGone) {
        // Only the line is gone: what belongs to the slip and the customer
        // is still the clerk's to keep, and the box says what was not saved.
        const SlipClose close = make();
        const SlipCloseResult r = commitClose(close);
        if (!r.slipGone)
            ui::showMessage(goneLineClosed(goneLine, close, r), hub::kConflictTitle,
                            ui::Icon::Warning);
        return;
    }
    commitClose(make());
}

bool SlipEditorBase::takeBackEmptySlip(int key, const QStringList& customerFields) {
    SlipClose typed;
    takeEdits(typed, {}, customerFields);
    if (typed.customerEdits && !typed.customerEdits->empty()) return false;
    // The slip list is read once, after the take-back's change notice.
    const db::Dataset::Hold hold(*top_);
    const slips::TakenBack t = slips::takeBackNewHeader(*DM1->pFIBDatabase1, key);
    // Gone: the usual close tells the clerk what another PC deleted.
    if (t.outcome == slips::TakeBack::NotBare || t.outcome == slips::TakeBack::Gone) return false;
    dropEdits();
    return true;
}

SlipCloseResult SlipEditorBase::commitClose(const SlipClose& slipClose) {
    SlipClose close = slipClose;
    if (placedSlip_ == close.headerKey) {
        close.earlierDates = datesHad_;
        close.earlierCustomers = customersHad_;
    }
    const QString slip = shownSlipName();
    // The slip list is read once below, not also on the close's change notice.
    const db::Dataset::Hold hold(*top_);
    const SlipCloseResult r = closeSaleSlip(*DM1->pFIBDatabase1, close);
    // Committed: the datasets read what the close wrote.
    dropEdits();
    if (go_->isOpen() && !go_->isEmpty()) go_->refreshRow();
    const bool oldestFirst = customers::hub::oldestFirst();
    if (r.slipGone) tellSlipGone(slip, close, r);
    if (r.deleted || r.slipGone) {
        customers::hub::reloadSlipList(*DM1, oldestFirst);
        return r;
    }
    reopenProduct(r.firstProduct);
    Relocate_Top_Count = close.headerKey;
    // The newest slips, where a closed slip mostly is; all only when it is not.
    customers::hub::locateSlip(*DM1, close.headerKey);
    return r;
}

QString SlipEditorBase::shownSlipName() const {
    const QString number = top_->isOpen() && !top_->isEmpty() &&
                                   top_->hasField(QStringLiteral("PANMAE_TOP_JUNPU_NAME"))
                               ? top_->text(QStringLiteral("PANMAE_TOP_JUNPU_NAME")).trimmed()
                               : QString();
    if (!number.isEmpty()) return QStringLiteral("전표 %1").arg(number);
    return QStringLiteral("이 %1 전표").arg(w_.RzDBDateTimeEdit1->date().toString(Qt::ISODate));
}

void SlipEditorBase::tellSlipGone(const QString& slip, const SlipClose& close,
                                  const SlipCloseResult& result) {
    const auto titles = editedTitles;
    QString text = QStringLiteral("[ 자료없음 ] %1 다른 PC에서 삭제되었습니다.")
                       .arg(withParticle(slip, Particle::Topic));
    const QString header = titles(QStringLiteral("PANMAETOP"), close.headerEdits);
    if (!header.isEmpty())
        text += QStringLiteral("\r이 창에서 고친 전표 내용(%1)은 저장하지 않았습니다.").arg(header);
    const QString customer = titles(QStringLiteral("GOGAEK"), close.customerEdits);
    if (!customer.isEmpty()) {
        if (result.customerSaved)
            text += QStringLiteral("\r거래처 내용(%1)은 저장했습니다.").arg(customer);
        else
            text += QStringLiteral("\r거래처 내용(%1)도 저장하지 않았습니다.\r\r%2")
                        .arg(customer, result.customerRefusal);
    }
    ui::showMessage(text, customers::hub::kConflictTitle);
}

bool SlipEditorBase::keepTyping(const std::exception& e) {
    if (!db::gaveUpWaiting(e)) return false;
    ui::showSaveGivenUp(e);
    return true;
}

void SlipEditorBase::closeFailed(const std::exception& e) {
    // Another PC's values are shown before the box.
    showStoredValues(e);
    if (!ui::keepsWindowAfterFailedSave(e)) {
        // The connection is lost: the program ends on its own box.
        dropEdits();
        return;
    }
    // Nothing was written: the editor stays with everything typed.
    keepOpen_ = true;
    refusedClose_ = true;
    // Undone what beginClose did for a closing editor.
    if (Main_Form) Main_Form->setSlipEditorMark(newslip::kEditorShowing);
    Slip_Editor_Flag = flagBeforeClose_;
}

void SlipEditorBase::reject() {
    // Esc after a refused close asks whether to save: yes closes as F12
    // does (refused again, the editor stays); no backs out, the typing
    // unsaved and a new slip's header with nothing added gone with it.
    if (refusedClose_ && !checked_ && !ui::askToSave()) {
        backOut();
        checked_ = true;
    }
    QDialog::reject();
}

void SlipEditorBase::backOut() {
    dropEdits();
    if (Main_Form) Main_Form->setSlipEditorMark(QStringLiteral("^^*"));
    flagBeforeClose_ = std::exchange(Slip_Editor_Flag, QString());
    const int key = slipKey();
    const db::Dataset::Hold hold(*top_);
    try {
        const slips::TakenBack t = slips::takeBackNewHeader(*DM1->pFIBDatabase1, key);
        if (t.outcome == slips::TakeBack::Removed || t.outcome == slips::TakeBack::Gone) {
            customers::hub::reloadSlipList(*DM1, customers::hub::oldestFirst());
            return;
        }
    } catch (const std::exception& e) {
        // The header stays for the clean-up; the window goes as asked.
        ui::showError(e, ui::Icon::Warning);
    }
    if (top_->isOpen() && !top_->isEmpty()) top_->refreshRow();
    if (go_->isOpen() && !go_->isEmpty()) go_->refreshRow();
}

void SlipEditorBase::closeEvent(QCloseEvent* event) {
    if (!closeCheckOnce()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void SlipEditorBase::done(int result) {
    if (!closeCheckOnce()) return;
    QDialog::done(result);
}

bool SlipEditorBase::closeCheckOnce() {
    if (checked_) return true;
    if (!ui::typedDatesTaken(this)) return false;
    checked_ = true;
    FormCloseQuery();
    if (!std::exchange(keepOpen_, false)) return true;
    // Refused: the next close runs the check again.
    checked_ = false;
    return false;
}

}  // namespace vimbo::sales
