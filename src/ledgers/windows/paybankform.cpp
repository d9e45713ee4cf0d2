/*
 * Keeps the Pay_Bank accounts through one shared dataset, with a list window and a small modal
 * dialog that adds, changes or ranks a single account. The list copies its current row into the
 * dialog, whose window title selects the action when the save button is pressed. The dialog writes
 * through the accounts functions and reloads the dataset itself, so the list behind is current
 * when it returns. The list's own buttons follow the same order: read the key, write, then reload
 * by that key, because reloading closes the dataset and loses the position.
 */
#include "ledgers/windows/paybankform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/gridlayout.h"
#include "core/ui/kccxgrid.h"
#include "core/ui/theme.h"
#include "core/ui/windowregistry.h"
#include "core/ui/windowshell.h"
#include "core/ui/namedwidgets.h"
#include "ledgers/accounts.h"

namespace vimbo::ledgers {

namespace {

// Identifies an account across reloads; key 0 stands for "no account" throughout this code.
const QString kKey = QStringLiteral("BANK_COUNT");

using ui::button;

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    return l;
}

// Only Shift, Ctrl and Alt disqualify a key; other modifier flags, such as the keypad's, pass.
bool plainKey(const QKeyEvent* e) {
    return !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

// A refusal shows under its own title; any other error as the program's error.
void showError(const std::exception& e) {
    if (auto* r = dynamic_cast<const accounts::Refusal*>(&e)) {
        ui::showMessage(r->userMessage(), r->title());
        return;
    }
    ui::showError(e, ui::Icon::Error);
}

db::Dataset& accountsDataset() { return *DM1->dataset(QStringLiteral("Pay_Bank_Query1")); }

// Runs the query afresh so that the rows are those stored now, then puts the cursor back on the
// given account. Key 0 skips the locate, for a deleted row or a first opening. H_COUNT settles the
// order of rows sharing a BANK_NO.
void reopenAccounts(int key) {
    db::Dataset& ds = accountsDataset();
    ds.setSelectSql(QStringLiteral("Select * From Pay_Bank\nOrder By BANK_NO,H_COUNT"));
    if (ds.isOpen()) ds.close();
    ds.open();
    if (key) ds.locate(kKey, key);
}

}  // namespace

// ---- the one-account dialog ------------------------------------------------------------

TPay_Bank_IN_Form::TPay_Bank_IN_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Pay_Bank_IN_Form"));
    setWindowTitle(kAddMode);
    auto* grid = new QGridLayout(this);
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setObjectName(QStringLiteral("RzEdit1"));
    RzEdit2 = new QLineEdit(this);
    RzEdit2->setObjectName(QStringLiteral("RzEdit2"));
    RzLabel3 = label(this, "RzLabel3", QStringLiteral("주거래은행 순위"));
    RzSpinEdit1 = new QSpinBox(this);
    RzSpinEdit1->setObjectName(QStringLiteral("RzSpinEdit1"));
    RzSpinEdit1->setRange(1, 100);
    RzSpinEdit1->setValue(1);
    RzBitBtn5 = button(this, "RzBitBtn5", QStringLiteral("저장하기"));
    RzBitBtn3 = button(this, "RzBitBtn3", QStringLiteral("닫기[F12]"));
    grid->addWidget(label(this, "RzLabel1", QStringLiteral("통장명")), 0, 0);
    grid->addWidget(RzEdit1, 0, 1, 1, 2);
    grid->addWidget(label(this, "RzLabel2", QStringLiteral("계좌번호 및 기타내용")), 1, 0);
    grid->addWidget(RzEdit2, 1, 1, 1, 2);
    grid->addWidget(RzLabel3, 2, 0);
    grid->addWidget(RzSpinEdit1, 2, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(RzBitBtn5);
    row->addWidget(RzBitBtn3);
    grid->addLayout(row, 3, 0, 1, 3);
    setRankMode(false);
    resize(420, 150);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TPay_Bank_IN_Form::RzBitBtn5Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TPay_Bank_IN_Form::RzBitBtn3Click);
    ui::Form_Theme_Set(this);
}

// Ranking leaves the two texts visible but disabled, so the clerk sees which account is being
// ranked without being able to edit it.
void TPay_Bank_IN_Form::setRankMode(bool on) {
    RzLabel3->setVisible(on);
    RzSpinEdit1->setVisible(on);
    RzEdit1->setEnabled(!on);
    RzEdit2->setEnabled(!on);
}

// The dialog is accepted only after both the write and the reload succeeded. An error other than a
// vanished row leaves it open with the texts still in the boxes, so the clerk can correct them and
// press again.
void TPay_Bank_IN_Form::RzBitBtn5Click() {
    try {
        db::Connection& conn = *DM1->pFIBDatabase1;
        const QString mode = windowTitle();
        if (mode == kRankMode) {
            accounts::rank(conn, accountKey, RzSpinEdit1->value());
            reopenAccounts(accountKey);
            ui::showMessage(QStringLiteral("[통장정리 완료] 통장 순서를 재정리 했습니다."),
                            QStringLiteral("정리완료"));
            accept();
            return;
        }
        // A title matching none of the three modes writes nothing, so whoever opens the dialog
        // must set one of the constants.
        if (mode != kAddMode && mode != kChangeMode) return;
        // Adding passes key 0 and no earlier texts; changing passes the account's key and the
        // texts first shown. The returned key replaces accountKey, so the reload below can also
        // find a newly added row.
        accountKey = accounts::save(conn, mode == kAddMode ? 0 : accountKey, RzEdit1->text(),
                                    RzEdit2->text(), mode == kAddMode ? nullptr : &shown);
        reopenAccounts(accountKey);
        accept();
    } catch (const db::ChangedSinceReadError& refusal) {
        // The stored texts are shown before the next press, which then keeps them.
        ui::showMessage(refusal.userMessage(), accounts::kSaveTitle);
        // Box and shown are set together, so the next save compares against the stored text. If
        // the clerk typed B over A while another PC stored C, both become C. A column without a
        // stored value keeps what was typed.
        if (const auto name = refusal.storedValue(QStringLiteral("PAY_BANK_NAME")))
            RzEdit1->setText(shown.name = name->toString());
        if (const auto number = refusal.storedValue(QStringLiteral("BANK_GITA1")))
            RzEdit2->setText(shown.number = number->toString());
        // The list behind shows the stored account too.
        try {
            // Needs its own try: an exception thrown inside a catch block is not caught by the
            // other catch blocks of the same try and would leave the slot.
            reopenAccounts(accountKey);
        } catch (const std::exception& e) {
            showError(e);
        }
    } catch (const db::RowGoneError& gone) {
        // Nothing left to change here: the list drops it.
        ui::showMessage(gone.userMessage(), accounts::kChangeTitle);
        // Closed before the reload, so the dialog goes away even if the reload fails. The reload
        // takes key 0 because the old row can no longer be located.
        reject();
        try {
            reopenAccounts(0);
        } catch (const std::exception& e) {
            showError(e);
        }
    } catch (const std::exception& e) {
        showError(e);
    }
}

void TPay_Bank_IN_Form::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F12 && plainKey(event)) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- the account window -----------------------------------------------------------------

TPay_Bank_Form::TPay_Bank_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Pay_Bank_Form"));
    setWindowTitle(QStringLiteral("거래 통장관리"));
    ds_ = &accountsDataset();
    // An already open dataset is used as it is; openAccountWindow has just refreshed it by then,
    // and a second query is spared.
    if (!ds_->isOpen()) reopenAccounts(0);

    auto* grid = new QGridLayout(this);
    DBGridEh1 = new ui::TkccxGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns(
        {QStringLiteral("PAY_BANK_NAME"), QStringLiteral("BANK_GITA1"), QStringLiteral("BANK_NO")},
        {QStringLiteral("통장명"), QStringLiteral("계좌번호"), QStringLiteral("거래No")});
    DBGridEh1->setDataSource(ds_);
    ds_->setDisplayFormat(QStringLiteral("BANK_NO"), QString());
    RzLabel1 = label(this, "RzLabel1",
                     QStringLiteral("통장관리 부분은 \"금전관련\" 및 \"일일원장\" 집계시 사용하는 "
                                    "부분입니다."));
    RzLabel2 = label(this, "RzLabel2",
                     QStringLiteral("통장명은 같은 동명이 있으면 안데므로, 꼭 다른 명으로 "
                                    "입력하시기 바랍니다."));
    RzBitBtn1 = button(this, "RzBitBtn1", QStringLiteral("등록[F2]"));
    RzBitBtn2 = button(this, "RzBitBtn2", QStringLiteral("수정[F3]"));
    RzBitBtn4 = button(this, "RzBitBtn4", QStringLiteral("삭제[F4]"));
    RzBitBtn77 = button(this, "RzBitBtn77", QStringLiteral("주거래통장"));
    RzBitBtn5 = button(this, "RzBitBtn5", QStringLiteral("위로 이동"));
    RzBitBtn7 = button(this, "RzBitBtn7", QStringLiteral("아래 이동"));
    RzBitBtn6 = button(this, "RzBitBtn6", QStringLiteral("통장재정리"));
    RzBitBtn3 = button(this, "RzBitBtn3", QStringLiteral("닫기[F12]"));
    // The grid spans eight rows, one for each button: r runs from 0 to 7 and the two labels follow
    // in rows 8 and 9. Another button means moving the span, the labels and the stretch row
    // together.
    grid->addWidget(DBGridEh1, 0, 0, 8, 1);
    int r = 0;
    for (QPushButton* b :
         {RzBitBtn1, RzBitBtn2, RzBitBtn4, RzBitBtn77, RzBitBtn5, RzBitBtn7, RzBitBtn6, RzBitBtn3})
        grid->addWidget(b, r++, 1);
    grid->addWidget(RzLabel1, 8, 0, 1, 2);
    grid->addWidget(RzLabel2, 9, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(7, 1);
    resize(620, 420);

    connect(RzBitBtn1, &QPushButton::clicked, this, &TPay_Bank_Form::RzBitBtn1Click);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TPay_Bank_Form::RzBitBtn2Click);
    connect(RzBitBtn4, &QPushButton::clicked, this, &TPay_Bank_Form::RzBitBtn4Click);
    connect(RzBitBtn77, &QPushButton::clicked, this, &TPay_Bank_Form::RzBitBtn77Click);
    connect(RzBitBtn5, &QPushButton::clicked, this, &TPay_Bank_Form::RzBitBtn5Click);
    connect(RzBitBtn7, &QPushButton::clicked, this, &TPay_Bank_Form::RzBitBtn7Click);
    connect(RzBitBtn6, &QPushButton::clicked, this, &TPay_Bank_Form::RzBitBtn6Click);
    connect(RzBitBtn3, &QPushButton::clicked, this, &TPay_Bank_Form::RzBitBtn3Click);
    connect(DBGridEh1, &ui::TkccxGrid::doubleClicked, this, &TPay_Bank_Form::RzBitBtn2Click);
    // Keys pressed while the grid has the focus reach the window's own handler, so F2 to F5 and
    // F12 work from there too.
    connect(DBGridEh1, &ui::TkccxGrid::keyPressed, this,
            [this](QKeyEvent* e) { keyPressEvent(e); });
    ui::Grid_Layout_Load(this);
    ui::Form_Theme_Set(this);
}

// Saved in the destructor body, while the grid still exists; the base class deletes the child
// widgets only afterwards.
TPay_Bank_Form::~TPay_Bank_Form() { ui::Grid_Layout_Save(this); }

// Wraps the button actions so that a std::exception ends in a message box instead of escaping
// through Qt's event loop. An action can therefore throw a Refusal simply to stop and inform the
// clerk.
template <class F>
void TPay_Bank_Form::guard(F&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        showError(e);
    }
}

// Gives 0 for a closed or empty list, which the change, delete and rank handlers take as nothing
// to do.
int TPay_Bank_Form::currentKey() const {
    return ds_->isOpen() && !ds_->isEmpty() ? ds_->integer(kKey) : 0;
}

void TPay_Bank_Form::reload(int key) { reopenAccounts(key); }

void TPay_Bank_Form::runDialog(const QString& mode) {
    std::unique_ptr<TPay_Bank_IN_Form> d(new TPay_Bank_IN_Form(this));
    ui::prepareWindow(d.get());
    d->setWindowTitle(mode);
    // The key is taken now and kept in the dialog, so its save does not depend on where the list's
    // cursor stands later.
    d->accountKey = mode == kAddMode ? 0 : currentKey();
    if (mode != kAddMode) {
        d->RzEdit1->setText(ds_->text(QStringLiteral("PAY_BANK_NAME")));
        d->RzEdit2->setText(ds_->text(QStringLiteral("BANK_GITA1")));
        // Read back from the boxes rather than from the dataset, so an untouched box compares
        // equal to what was shown.
        d->shown = {d->RzEdit1->text(), d->RzEdit2->text()};
    }
    d->setRankMode(mode == kRankMode);
    // The result is not needed: the dialog has already reloaded the list after a successful save.
    d->exec();
}

void TPay_Bank_Form::RzBitBtn1Click() {
    guard([&] { runDialog(kAddMode); });
}

void TPay_Bank_Form::RzBitBtn2Click() {
    guard([&] {
        if (!currentKey()) return;
        // The cash box row is barred from changing only; RzBitBtn77Click does not exclude it from
        // ranking.
        if (currentKey() == accounts::kCashBoxKey) {
            ui::showMessage(
                QStringLiteral("[ 수정불가 ] 기본금고(현금) 항목은 수정하는 부분이 아닙니다..."),
                accounts::kChangeTitle);
            return;
        }
        runDialog(kChangeMode);
    });
}

void TPay_Bank_Form::RzBitBtn4Click() {
    guard([&] {
        const int key = currentKey();
        if (!key) return;
        // The check counts the accounts listed; the engine checks the table again.
        if (key != accounts::kCashBoxKey && ds_->rowCount() < 2)
            throw accounts::Refusal(
                QStringLiteral("[ 삭제불가 ] 자료집계를 위해 최소 한개의 자료는 있어야 합니다."),
                accounts::kDeleteTitle);
        accounts::remove(*DM1->pFIBDatabase1, key);
        reload(0);
    });
}

// Settles a pending edit by its name: a filled name is posted, an empty one cancels the edit.
// Emptying the name of an existing account thus deletes that account, except for the cash box; a
// new row with no name is merely dropped.
void TPay_Bank_Form::RzBitBtn55Click() {
    guard([&] {
        if (!ds_->isOpen() || !ds_->editing()) return;
        if (!ds_->text(QStringLiteral("PAY_BANK_NAME")).isEmpty()) {
            ds_->post();
            return;
        }
        // State and key are read before cancel, which ends the insert or edit they describe.
        const bool inserting = ds_->state() == db::Dataset::State::Insert;
        const int key = ds_->integer(kKey);
        ds_->cancel();
        if (!inserting && key != accounts::kCashBoxKey) ds_->remove();
    });
}

void TPay_Bank_Form::RzBitBtn77Click() {
    guard([&] {
        if (currentKey()) runDialog(kRankMode);
    });
}

void TPay_Bank_Form::RzBitBtn5Click() {
    guard([&] {
        const int key = currentKey();
        // The list is reloaded only when move reports a change; the key keeps the cursor on the
        // moved account, so repeated presses carry on with it.
        if (accounts::move(*DM1->pFIBDatabase1, key, true)) reload(key);
    });
}

void TPay_Bank_Form::RzBitBtn7Click() {
    guard([&] {
        const int key = currentKey();
        if (accounts::move(*DM1->pFIBDatabase1, key, false)) reload(key);
    });
}

void TPay_Bank_Form::RzBitBtn6Click() {
    guard([&] {
        const int key = currentKey();
        accounts::renumber(*DM1->pFIBDatabase1);
        reload(key);
    });
}

// Closing cannot be refused here. Whatever is still being edited after the question, whether
// declined or not stored because of an error, is cancelled, so the shared dataset is not left in
// an edit.
void TPay_Bank_Form::FormCloseQuery() {
    if (!ds_->isOpen() || !ds_->editing()) return;
    if (ui::askToSave()) RzBitBtn55Click();
    if (ds_->editing()) guard([&] { ds_->cancel(); });
}

void TPay_Bank_Form::closeEvent(QCloseEvent* event) {
    // QDialog's close handling can lead on to done, so both check this flag and the question comes
    // once. It is set before asking and not reset, which also covers a second close while the
    // question is open.
    if (!closing_) {
        closing_ = true;
        FormCloseQuery();
    }
    QDialog::closeEvent(event);
}

// Escape arrives here through reject without passing closeEvent first, so the pending edit has to
// be settled here as well.
void TPay_Bank_Form::done(int result) {
    if (!closing_) {
        closing_ = true;
        FormCloseQuery();
    }
    QDialog::done(result);
}

void TPay_Bank_Form::keyPressEvent(QKeyEvent* event) {
    if (!plainKey(event)) return QDialog::keyPressEvent(event);
    switch (event->key()) {
        case Qt::Key_F2: RzBitBtn1Click(); return;
        case Qt::Key_F3: RzBitBtn2Click(); return;
        case Qt::Key_F4: RzBitBtn4Click(); return;
        case Qt::Key_F5: RzBitBtn55Click(); return;
        case Qt::Key_F12: close(); return;
        default: QDialog::keyPressEvent(event);
    }
}

void openAccountWindow(QWidget* parent) {
    const QString form = QStringLiteral("TPay_Bank_Form");
    // Checked first, so an unregistered window costs no query.
    if (!windowRegistered(form)) return;
    if (db::Dataset* banks = DM1->dataset(QStringLiteral("Pay_Bank_Query1"))) {
        banks->setSelectSql(QStringLiteral("Select * From Pay_Bank\nOrder By BANK_NO,H_COUNT"));
        if (banks->isOpen()) banks->close();
        banks->open();
    }
    // The main form's date takes precedence; the session's serves when there is no main form.
    const QString date = Main_Form ? Main_Form->workingDate() : session().workingDate;
    if (QWidget* w = openWindow(form, parent, {{QStringLiteral("workingDate"), date}}))
        ui::execModal(w);
}

}  // namespace vimbo::ledgers
