/*
 * Lets the clerk set the date and warehouse of the current PanTop_Query1 header. Both are edited
 * in that dataset row and posted when the dialog closes, whichever button closes it. The answer to
 * the opener travels in the window title, which starts as cancelled and becomes confirmed only
 * through the save button. Button, F12 and Esc closes all pass closeCheckOnce, which saves at most
 * once per showing and can keep the dialog open.
 */
#include "sales/windows/panmaeinselecform.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/captions.h"
#include "core/ui/datebox.h"
#include "core/ui/theme.h"
#include "core/ui/formkit.h"
#include "core/ui/windowshell.h"
#include "core/ui/namedwidgets.h"
#include "customers/hub/newslipcontract.h"
#include "sales/salerules.h"

namespace vimbo::sales {

namespace newslip = customers::newslip;

namespace {
const QString kWarehouseField = QStringLiteral("JAEPUM_SAEBU_CHANGGO_INT");

using ui::label;
using ui::button;
bool isAdministrator() { return Main_Form ? Main_Form->administrator() : session().administrator; }
}  // namespace

TPanMae_In_Selec_Form::TPanMae_In_Selec_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PanMae_In_Selec_Form"));
    setProperty(ui::kCloseSavesProperty, true);
    // Set up front, so a dialog closed without the save button reads as cancelled.
    setWindowTitle(newslip::kDialogCancelled);
    top_ = DM1->dataset(QStringLiteral("PanTop_Query1"));
    auto* grid = new QGridLayout(this);
    RzLabel1 = label(this, "RzLabel1", QStringLiteral("전표 작업부분"));
    RzLabel4 = label(this, "RzLabel4", QStringLiteral("전표일자"));
    RzLabel2 = label(this, "RzLabel2", QStringLiteral("창고선택"));
    RzLabel3 = label(this, "RzLabel3", QStringLiteral("거래처명"));
    RzDBDateTimeEdit1 = new ui::DateBox(this);
    RzDBDateTimeEdit1->setObjectName(QStringLiteral("RzDBDateTimeEdit1"));
    RzDBDateTimeEdit1->setCalendarPopup(true);
    RzDBDateTimeEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    RzDBDateTimeEdit1->setFocusPolicy(Qt::ClickFocus);  // skipped by Tab
    RzDBLookupComboBox1 = new QComboBox(this);
    RzDBLookupComboBox1->setObjectName(QStringLiteral("RzDBLookupComboBox1"));
    RzDBLookupComboBox1->setMaxVisibleItems(20);
    RzDBLabel1 = label(this, "RzDBLabel1", QString());
    RzBitBtn3 = button(this, "RzBitBtn3", QStringLiteral("창고등록"));
    Save_Append_RzBitBtn1 = button(this, "Save_Append_RzBitBtn1", QStringLiteral("작성/확인"));
    RzBitBtn2 = button(this, "RzBitBtn2", QStringLiteral("취소/닫기"));
    RzBitBtn1 = button(this, "RzBitBtn1", QStringLiteral("닫기[F12]"));
    grid->addWidget(RzLabel1, 0, 0, 1, 2);
    grid->addWidget(RzBitBtn1, 0, 2);
    grid->addWidget(RzLabel4, 1, 0);
    grid->addWidget(RzDBDateTimeEdit1, 1, 1, 1, 2);
    grid->addWidget(RzLabel2, 2, 0);
    grid->addWidget(RzDBLookupComboBox1, 2, 1);
    grid->addWidget(RzBitBtn3, 2, 2);
    grid->addWidget(RzLabel3, 3, 0);
    grid->addWidget(RzDBLabel1, 3, 1, 1, 2);
    auto* row = new QHBoxLayout;
    row->addWidget(Save_Append_RzBitBtn1);
    row->addWidget(RzBitBtn2);
    grid->addLayout(row, 4, 0, 1, 3);

    // Must exist before FormCreate, which refreshes it to fill the date box from the header.
    binder_ = new ui::FieldBinder(top_, this);
    binder_->bindDate(RzDBDateTimeEdit1, QStringLiteral("PANMAEDATE"));
    // activated fires for the user's choice only; the setCurrentIndex calls in loadWarehouses
    // therefore never write to the header.
    connect(RzDBLookupComboBox1, &QComboBox::activated, this,
            &TPanMae_In_Selec_Form::chooseWarehouse);
    connect(Save_Append_RzBitBtn1, &QPushButton::clicked, this,
            &TPanMae_In_Selec_Form::Save_Append_RzBitBtn1Click);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TPanMae_In_Selec_Form::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TPanMae_In_Selec_Form::RzBitBtn1Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TPanMae_In_Selec_Form::RzBitBtn3Click);
    ui::installHoverEmphasis(Save_Append_RzBitBtn1, true);
    ui::installHoverEmphasis(RzBitBtn2, true);
    ui::installHoverEmphasis(RzBitBtn1, false);
    for (QLabel* l : {RzLabel4, RzLabel2, RzLabel3}) l->installEventFilter(this);
    RzDBLookupComboBox1->installEventFilter(this);
    FormCreate();
}

void TPanMae_In_Selec_Form::FormCreate() {
    ui::Form_Theme_Set(this);
    ui::applyUserCaptions(this);
    // Closed periods are not offered; their first open day is.
    const QDate earliest = earliestSlipDate(settings::closingDate());
    // FormCloseQuery reads this limit back from the box when it has to replace an emptied date.
    if (earliest.isValid()) RzDBDateTimeEdit1->setEarliestDate(earliest);
    binder_->refresh();
    // A header dated inside a closed period (the working date lies there) is
    // offered the first open day.
    if (earliest.isValid() && top_->isOpen() && !top_->isEmpty() &&
        (RzDBDateTimeEdit1->isEmpty() || RzDBDateTimeEdit1->date() < earliest))
        RzDBDateTimeEdit1->setDate(earliest);
    db::Dataset* go = DM1->dataset(QStringLiteral("Go_Query1"));
    RzDBLabel1->setText(go->isOpen() && !go->isEmpty() ? go->text(QStringLiteral("GOGAEKNAME"))
                                                        : QString());
    loadWarehouses();
}

// Fills the box and selects the warehouse stored in the header, not the one last shown. A number
// missing from the list leaves the box blank and the header untouched: a header holding 7 shows
// nothing, since only numbers below 7 are loaded.
void TPanMae_In_Selec_Form::loadWarehouses() {
    const int current =
        top_->isOpen() && !top_->isEmpty() && !top_->isNull(kWarehouseField)
            ? top_->integer(kWarehouseField)
            : -1;
    RzDBLookupComboBox1->clear();
    for (const db::Row& r :
         DM1->pFIBDatabase1
             ->select(QStringLiteral("SELECT JAE_N_COUNT, JAEGO_JANGSO_NAME FROM JAE_CHANG_NAME "
                                     "WHERE JAE_N_COUNT < 7 ORDER BY JAE_N_COUNT"))
             .rows)
        RzDBLookupComboBox1->addItem(r.at(1).toString(), r.at(0).toInt());
    RzDBLookupComboBox1->setCurrentIndex(RzDBLookupComboBox1->findData(current));
}

// Puts the choice into the header row without posting it; FormCloseQuery posts. A negative index
// stores null, meaning no warehouse.
void TPanMae_In_Selec_Form::chooseWarehouse(int index) {
    try {
        if (!top_->isOpen() || top_->isEmpty()) return;
        if (!top_->editing()) top_->edit();
        top_->setValue(kWarehouseField,
                       index < 0 ? QVariant() : RzDBLookupComboBox1->itemData(index));
    } catch (const std::exception& e) {
        // Drops the whole pending edit of the header, so a date changed but not yet posted goes
        // too.
        if (top_->editing()) top_->cancel();
        ui::showError(e, ui::Icon::Error);
    }
}

void TPanMae_In_Selec_Form::showEvent(QShowEvent* event) {
    // A dialog shown again has to check and save again on its next close.
    checked_ = false;
    QDialog::showEvent(event);
    RzDBLookupComboBox1->setFocus();
}

void TPanMae_In_Selec_Form::Save_Append_RzBitBtn1Click() {
    // After a refused close the title already reads confirmed. A second press must not store that
    // as the earlier title, because reject restores titleBefore_ when the clerk backs out.
    if (windowTitle() != newslip::kDialogConfirmed) titleBefore_ = windowTitle();
    setWindowTitle(newslip::kDialogConfirmed);
    close();
}

// Serves both close buttons. The title is left alone, but pending changes to the header are still
// posted on the way out.
void TPanMae_In_Selec_Form::RzBitBtn1Click() { close(); }

void TPanMae_In_Selec_Form::RzBitBtn3Click() {
    if (!isAdministrator()) {
        ui::showMessage(QStringLiteral("[ 권한없음 ] 관리자만 창고 등록/수정/삭제 할수 있습니다..)"),
                        QStringLiteral("관리자용"));
        return;
    }
    if (Main_Form) Main_Form->RzBitBtn81Click();
    // Picks up warehouses changed in the window just opened; the selection comes from the header
    // again.
    loadWarehouses();
}

void TPanMae_In_Selec_Form::RzLabel4DblClick(QLabel* l) {
    if (Main_Form && Main_Form->Caption_Button1Click(l)) l->setText(Main_Form->Caption_Edit_Result);
}

// Posts the header if it has a pending edit. With no open row there is nothing to save and the
// close goes on.
void TPanMae_In_Selec_Form::FormCloseQuery() {
    try {
        if (!top_->isOpen() || top_->isEmpty()) return;
        // A box emptied by the clerk leaves no header without a date: it
        // takes the first open day.
        const QDate earliest = RzDBDateTimeEdit1->earliestDate();
        // The stored date decides, not the empty box. If the first open day is the 1st, a stored
        // 28th of the month before becomes the 1st, while a stored 5th stays.
        const QDate stored = top_->value(QStringLiteral("PANMAEDATE")).toDate();
        if (earliest.isValid() && RzDBDateTimeEdit1->isEmpty() &&
            (!stored.isValid() || stored < earliest)) {
            if (!top_->editing()) top_->edit();
            top_->setValue(QStringLiteral("PANMAEDATE"), QDateTime(earliest, QTime(0, 0)));
        }
        if (top_->editing()) top_->post();
    } catch (const std::exception& e) {
        // Whatever refused it, nothing was written: the dialog stays with
        // what was chosen, but over a lost connection.
        if (ui::keepsWindowAfterFailedSave(e)) {
            // keepOpen_ refuses this one close and is cleared by closeCheckOnce; refusedClose_
            // stays set, so a later Esc asks first.
            keepOpen_ = refusedClose_ = true;
            return;
        }
        if (top_->editing()) top_->cancel();
    }
}

// Returns whether the dialog may close. One close can come through here several times, as
// QDialog::closeEvent calls reject, which calls done; checked_ lets the later passes through
// without a second save. Typed dates are checked first, and a failure there stops the close before
// anything is posted.
bool TPanMae_In_Selec_Form::closeCheckOnce() {
    if (checked_) return true;
    if (!ui::typedDatesTaken(this)) return false;
    checked_ = true;
    FormCloseQuery();
    if (!std::exchange(keepOpen_, false)) return true;
    // Refused: the next close saves again.
    checked_ = false;
    return false;
}

void TPanMae_In_Selec_Form::closeEvent(QCloseEvent* event) {
    if (!closeCheckOnce()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Esc gets here through reject without a closeEvent, so the check is needed here as well.
void TPanMae_In_Selec_Form::done(int result) {
    if (!closeCheckOnce()) return;
    QDialog::done(result);
}

void TPanMae_In_Selec_Form::reject() {
    // Esc after a refused close asks whether to save: yes closes as F12
    // does; no backs out: nothing is saved, and the slip is not confirmed,
    // so its opener takes the new header back.
    if (refusedClose_ && !checked_ && !ui::askToSave()) {
        if (top_->isOpen() && top_->editing()) top_->cancel();
        if (windowTitle() == newslip::kDialogConfirmed) setWindowTitle(titleBefore_);
        // Makes done skip the date check and the save, so the discarded edit cannot hold the
        // dialog open.
        checked_ = true;
    }
    QDialog::reject();
}

// Only F12 without Shift, Ctrl or Alt closes; other keys go to QDialog, which turns Esc into
// reject.
void TPanMae_In_Selec_Form::keyPressEvent(QKeyEvent* event) {
    const bool plain =
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (event->key() == Qt::Key_F12 && plain) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TPanMae_In_Selec_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick)
        if (auto* l = qobject_cast<QLabel*>(watched)) {
            RzLabel4DblClick(l);
            return true;
        }
    if (watched == RzDBLookupComboBox1 && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Delete) {
            RzDBLookupComboBox1->setCurrentIndex(-1);
            // setCurrentIndex does not emit activated, so the header has to be cleared by a direct
            // call.
            chooseWarehouse(-1);
            return true;
        }
        // Enter moves on to the next field. Passed on to QDialog, it could press the default
        // button and close the dialog.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vimbo::sales
