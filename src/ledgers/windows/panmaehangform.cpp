/*
 * Enters the money collected or paid for the slip on which the shared PanTop_Query1 stands, and
 * writes it when the dialog closes. loadHeader copies the slip into the boxes and notes what was
 * read; input() then hands over the amounts, the account and just those header fields that were
 * changed, and collection::close writes them. The noted values let a change made elsewhere be
 * refused, after which the stored values are shown. F12 and the close button save through
 * FormCloseQuery, while Esc discards. The window title decides the mode, so it has to be set
 * before the dialog is shown.
 */
#include "ledgers/windows/panmaehangform.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTextCharFormat>
#include <utility>

#include "core/db/dataset.h"
#include "core/db/dberror.h"
#include "core/db/inputrefusal.h"
#include "core/db/savewait.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/mainform/mainform.h"
#include "core/messages.h"
#include "core/preview/designer.h"
#include "core/preview/printflags.h"
#include "core/preview/printform.h"
#include "core/preview/showreport.h"
#include "core/report/reportdata.h"
#include "core/report/templates.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/shownnames.h"
#include "core/slips/slips.h"
#include "core/ui/captions.h"
#include "core/ui/datebox.h"
#include "core/ui/theme.h"
#include "core/ui/windowregistry.h"
#include "core/ui/windowshell.h"
#include "customers/customerhub.h"
#include "customers/hubqueries.h"
#include "customers/slipconflict.h"
#include "ledgers/accounts.h"
#include "ledgers/windows/paybankform.h"
#include "ui_panmaehangform.h"

namespace vimbo::ledgers {

namespace {

const QString kKey = QStringLiteral("PANMAE_TOP_COUNT");

// Accepts a date and time, a date or a text, of which the first ten characters count: "2024-03-15
// 10:20:00" gives 2024-03-15. Null or unreadable input gives an invalid date, which callers have
// to test.
QDate dateOf(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

// May return an invalid date if the session's text does not parse; the constructor then takes
// today.
QDate workingDate() {
    return QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

TPanMae_Hang_Form::TPanMae_Hang_Form(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TPanMae_Hang_Form>()) {
    ui_->setupUi(this);
    // Marks the dialog as one whose closing saves.
    setProperty(ui::kCloseSavesProperty, true);
    top_ = DM1->dataset(QStringLiteral("PanTop_Query1"));
    go_ = DM1->dataset(QStringLiteral("Go_Query1"));
    ui_->RzBitBtn3->hide();
    // The calendar marks the week's end; the date is only picked there.
    for (ui::DateBox* d : {ui_->RzDBDateTimeEdit1, ui_->RzDBDateTimeEdit2}) {
        d->setCalendarOnly(true);
        QTextCharFormat sunday, saturday;
        sunday.setForeground(Qt::red);
        saturday.setForeground(Qt::blue);
        d->calendarWidget()->setWeekdayTextFormat(Qt::Sunday, sunday);
        d->calendarWidget()->setWeekdayTextFormat(Qt::Saturday, saturday);
        d->setDate(workingDate().isValid() ? workingDate() : QDate::currentDate());
    }
    // The minimum date shows as blank and means that no opening state was handed over.
    // unchangedSinceOpening relies on this, so the minimum and the starting date have to stay
    // equal.
    ui_->RzDateTimeEdit1->setMinimumDate(QDate(1900, 1, 1));
    ui_->RzDateTimeEdit1->setSpecialValueText(QStringLiteral(" "));
    ui_->RzDateTimeEdit1->setDate(QDate(1900, 1, 1));

    CurrencyEdit* c[] = {ui_->CurrencyEdit1, ui_->CurrencyEdit2, ui_->CurrencyEdit3,
                         ui_->CurrencyEdit4};
    CurrencyEdit* p[] = {ui_->CurrencyEdit5, ui_->CurrencyEdit6, ui_->CurrencyEdit7,
                         ui_->CurrencyEdit8};
    // A change on one side recalculates both totals and may empty the other side. The flag tells
    // sideChanged which side the user is working on.
    for (CurrencyEdit* e : c)
        connect(e, &QDoubleSpinBox::valueChanged, this, [this] { sideChanged(true); });
    for (CurrencyEdit* e : p)
        connect(e, &QDoubleSpinBox::valueChanged, this, [this] { sideChanged(false); });
    connect(ui_->RzBitBtn8, &QPushButton::clicked, this, &TPanMae_Hang_Form::RzBitBtn8Click);
    connect(ui_->RzBitBtn6, &QPushButton::clicked, this, &TPanMae_Hang_Form::RzBitBtn6Click);
    connect(ui_->RzBitBtn9, &QPushButton::clicked, this, &TPanMae_Hang_Form::RzBitBtn9Click);
    connect(ui_->RzBitBtn10, &QPushButton::clicked, this, &TPanMae_Hang_Form::RzBitBtn10Click);
    connect(ui_->RzBitBtn11, &QPushButton::clicked, this, &TPanMae_Hang_Form::RzBitBtn11Click);
    connect(ui_->RzBitBtn12, &QPushButton::clicked, this, &TPanMae_Hang_Form::RzBitBtn12Click);
    connect(ui_->RzBitBtn13, &QPushButton::clicked, this, &TPanMae_Hang_Form::RzBitBtn13Click);
    connect(ui_->RzBitBtn14, &QPushButton::clicked, this, &TPanMae_Hang_Form::RzBitBtn14Click);
    connect(ui_->RzBitBtn1, &QPushButton::clicked, this, &QDialog::close);
    connect(ui_->RzBitBtn4, &QPushButton::clicked, this, &TPanMae_Hang_Form::RzBitBtn4Click);
    connect(ui_->RzBitBtn5, &QPushButton::clicked, this, &TPanMae_Hang_Form::RzBitBtn5Click);
    connect(ui_->Button1, &QPushButton::clicked, this, &TPanMae_Hang_Form::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &TPanMae_Hang_Form::Button2Click);
    connect(ui_->RzBitBtn15, &QPushButton::clicked, this, &TPanMae_Hang_Form::openAccounts);
    // activated is raised by the user's choice only. Code that sets the index itself has to call
    // RzDBComboBox1Change to bring the account number along.
    connect(ui_->RzDBComboBox1, &QComboBox::activated, this,
            &TPanMae_Hang_Form::RzDBComboBox1Change);
    // The list is read again each time it opens, so accounts added meanwhile appear. The current
    // name is passed along to keep the selection.
    connect(ui_->RzDBComboBox1, &ui::DropDownComboBox::dropDown, this, [this] {
        ui::runGuarded([this] { fillAccounts(ui_->RzDBComboBox1->currentText()); });
    });
    // Checked before the signal is connected, so showing the stored setting does not write it
    // back.
    ui_->RzCheckBox1->setChecked(settings::statementPaper() == settings::StatementPaper::OldForm);
    connect(ui_->RzCheckBox1, &QCheckBox::toggled, this, [](bool on) {
        ui::runGuarded([on] {
            settings::setStatementPaper(on ? settings::StatementPaper::OldForm
                                           : settings::StatementPaper::Plain);
        });
    });

    ui::Form_Theme_Set(this);
    ui::applyUserCaptions(this);
    // The RzDBLabel labels show the customer's data and not captions, so they are left out of
    // caption editing.
    for (QLabel* l : findChildren<QLabel*>())
        if (!l->objectName().startsWith(QLatin1String("RzDBLabel"))) ui::enableCaptionEditing(l);

    // The default account: the first of the list.
    ui::runGuarded([this] {
        // A null name leaves the list without a selection. The first account is then chosen in the
        // open, together with its number, which fillAccounts does not look up.
        fillAccounts(QString());
        if (ui_->RzDBComboBox1->count() > 0) {
            ui_->RzDBComboBox1->setCurrentIndex(0);
            RzDBComboBox1Change();
        }
    });
}

TPanMae_Hang_Form::~TPanMae_Hang_Form() = default;

void TPanMae_Hang_Form::takePreset(const customers::newslip::CollectionPreset& preset) {
    customers::newslip::showCollectionPreset(this, preset);
}

customers::newslip::CollectionAccount TPanMae_Hang_Form::startAccount() const {
    return {ui_->RzDBComboBox1->currentText(), ui_->lb_bank2->text()};
}

// Reloads the accounts and restores the selection. In a fixed list with accounts A and B, keeping
// "B" selects index 1, an unknown name falls back to index 0, and a null name that is not found
// leaves -1. An editable box keeps its own text and ignores the argument.
void TPanMae_Hang_Form::fillAccounts(const QString& keep) {
    QComboBox* box = ui_->RzDBComboBox1;
    const bool editable = box->isEditable();
    const QString text = editable ? box->currentText() : keep;
    // Clearing and refilling would otherwise raise index changes for selections the user never
    // made.
    QSignalBlocker block(box);
    box->clear();
    for (const accounts::Account& a : accounts::list(*DM1->pFIBDatabase1)) box->addItem(a.name);
    if (editable) {
        box->setEditText(text);
        return;
    }
    const int i = box->findText(text);
    // Closing the list with no entry chosen takes the first.
    box->setCurrentIndex(i >= 0 ? i : (box->count() > 0 && !keep.isNull() ? 0 : -1));
}

void TPanMae_Hang_Form::RzDBComboBox1Change() {
    ui::runGuarded([this] {
        ui_->lb_bank2->setText(
            accounts::numberOf(*DM1->pFIBDatabase1, ui_->RzDBComboBox1->currentText()));
    });
}

// The shared bank set is closed before it is opened, so that it is really read again after the
// accounts may have been edited. The combo box is refilled last and keeps the account chosen here.
void TPanMae_Hang_Form::openAccounts() {
    ui::runGuarded([this] {
        openAccountWindow(this);
        db::Dataset* banks = DM1->dataset(QStringLiteral("Pay_Bank_Query1"));
        banks->setSelectSql(QStringLiteral("Select * From PAY_BANK\nOrder By BANK_NO,BANK_COUNT"));
        if (banks->isOpen()) banks->close();
        banks->open();
        fillAccounts(ui_->RzDBComboBox1->currentText());
    });
}

// Zero stands for no slip. Saving, closing and discarding all stop on it before they touch the
// database.
int TPanMae_Hang_Form::headerKey() const {
    return top_->isOpen() && !top_->isEmpty() ? top_->integer(kKey) : 0;
}

// Copies the slip into the boxes once. Later calls return at once, so showing the dialog again
// does not overwrite what was typed; without a row the flag stays unset and the next show tries
// again.
void TPanMae_Hang_Form::loadHeader() {
    if (loaded_ || !top_->isOpen() || top_->isEmpty()) return;
    loaded_ = true;
    // No date on or before the closing date; a stored date shows as it is.
    const QDate closing = settings::closingDate();
    // With a closing date of 2024-02-29 the first date that can be picked is 2024-03-01.
    for (QDateEdit* d : {ui_->RzDBDateTimeEdit1, ui_->RzDBDateTimeEdit2})
        if (closing.isValid()) d->setMinimumDate(closing.addDays(1));
    // A stored date from before the minimum lowers the minimum first, because QDateEdit would
    // otherwise move it up to the minimum and show a date the slip does not have. An invalid date
    // leaves the box at the working date.
    auto show = [](QDateEdit* d, const QVariant& v) {
        const QDate date = dateOf(v);
        if (!date.isValid()) return;
        if (date < d->minimumDate()) d->setMinimumDate(date);
        d->setDate(date);
    };
    show(ui_->RzDBDateTimeEdit1, top_->value(QStringLiteral("PANMAEDATE")));
    show(ui_->RzDBDateTimeEdit2, top_->value(QStringLiteral("TOP_PANMAEDATE_2")));
    ui_->RzDBEdit1->setText(top_->text(QStringLiteral("GITANAME1")));
    // Taken from the boxes and not from the row, so input() later compares like with like. A
    // missing date that shows as the working date is therefore not mistaken for a change by the
    // user.
    loadedDate_ = ui_->RzDBDateTimeEdit1->date();
    loadedSettle_ = ui_->RzDBDateTimeEdit2->date();
    loadedMemo_ = ui_->RzDBEdit1->text();
    // Has to follow the filling of the boxes closely: it notes the row's values against which the
    // next write is checked.
    noteRead();
    // The customer read again: a slip another editor left unclosed counts.
    ui::runGuarded([] { customers::hub::rereadCurrentCustomer(*DM1); });
    if (go_->isOpen() && !go_->isEmpty()) {
        ui_->RzDBLabel1->setText(go_->text(QStringLiteral("GOGAEKNAME")));
        ui_->RzDBLabel2->setText(go_->text(QStringLiteral("TEL1")));
        ui_->RzDBLabel3->setText(go_->text(QStringLiteral("DAMDANGNAME_S")));
        // The English locale groups by thousands and no decimals are shown, so 1234567 reads
        // "1,234,567".
        ui_->RzDBLabel4->setText(QLocale(QLocale::English).toString(
            go_->number(QStringLiteral("TOTALMISUPAY")), 'f', 0));
        ui_->RzDBLabel5->setText(QLocale(QLocale::English).toString(
            go_->number(QStringLiteral("TOTAL_YEISIN_PAY")), 'f', 0));
        ui_->RzDBLabel6->setText(go_->text(QStringLiteral("GOGUBUN_S")));
    }
}

// The header is loaded before the snapshot is taken. Amounts and an account set before the first
// show thus belong to the starting state, and enteredSinceShown does not take them for entries.
void TPanMae_Hang_Form::showEvent(QShowEvent* event) {
    loadHeader();
    if (!shown_) {
        shown_ = true;
        shownAmounts_ = amounts();
        shownAccount_ = ui_->RzDBComboBox1->currentText();
    }
    QDialog::showEvent(event);
    // A disabled group box means the slip is only being looked at. The focus goes to the dialog
    // itself, which still receives F12 and Esc.
    if (!ui_->RzGroupBox4->isEnabled()) {
        ui_->pn_ILForm->show();
        setFocus();
        return;
    }
    const QString cap = windowTitle();
    // These two captions start on the collecting side, other titles on the paying side.
    if (cap == collection::kSaleSettlementCaption || cap == collection::kStandAloneCaption)
        ui_->CurrencyEdit1->setFocus();
    else
        ui_->CurrencyEdit5->setFocus();
}

// Index 0 to 3 follow the order of the boxes on both sides. The box with the focus is read from
// its text, since typing may not have reached value() yet; F12 pressed while typing would
// otherwise save the old amount.
collection::Amounts TPanMae_Hang_Form::amounts() const {
    collection::Amounts a;
    CurrencyEdit* c[] = {ui_->CurrencyEdit1, ui_->CurrencyEdit2, ui_->CurrencyEdit3,
                         ui_->CurrencyEdit4};
    CurrencyEdit* p[] = {ui_->CurrencyEdit5, ui_->CurrencyEdit6, ui_->CurrencyEdit7,
                         ui_->CurrencyEdit8};
    for (size_t i = 0; i < 4; ++i) {
        a.c[i] = c[i]->hasFocus() ? c[i]->valueFromText(c[i]->text()) : c[i]->value();
        a.p[i] = p[i]->hasFocus() ? p[i]->valueFromText(p[i]->text()) : p[i]->value();
    }
    return a;
}

// Only one side holds amounts: a non-zero total empties the other side.
void TPanMae_Hang_Form::sideChanged(bool collecting) {
    // The setValue calls below raise valueChanged again and would come back here for the other
    // side. The flag stops that, and quickFill uses it to hold back the intermediate steps.
    if (filling_) return;
    filling_ = true;
    const collection::Amounts a = amounts();
    ui_->RzNumericEdit1A->setValue(a.sc());
    ui_->RzNumericEdit2B->setValue(a.sp());
    CurrencyEdit* other[4];
    if (collecting) {
        CurrencyEdit* p[] = {ui_->CurrencyEdit5, ui_->CurrencyEdit6, ui_->CurrencyEdit7,
                             ui_->CurrencyEdit8};
        std::copy(std::begin(p), std::end(p), other);
    } else {
        CurrencyEdit* c[] = {ui_->CurrencyEdit1, ui_->CurrencyEdit2, ui_->CurrencyEdit3,
                             ui_->CurrencyEdit4};
        std::copy(std::begin(c), std::end(c), other);
    }
    // If 5000 is typed as collected while 3000 stands as paid, the paid boxes and their total go
    // to 0 and 5000 stays. Setting a side back to zero leaves the other side as it is.
    if ((collecting ? a.sc() : a.sp()) != 0) {
        for (CurrencyEdit* e : other) e->setValue(0);
        (collecting ? ui_->RzNumericEdit2B : ui_->RzNumericEdit1A)->setValue(0);
    }
    filling_ = false;
}

// Puts the slip's total into one box and zero into the rest. Fields 0 to 3 are the collecting side
// and 4 to 7 the paying side: field 5 fills CurrencyEdit6 and then updates the totals for the
// paying side. Without a slip the total is 0, which clears all eight boxes.
void TPanMae_Hang_Form::quickFill(int field) {
    CurrencyEdit* all[] = {ui_->CurrencyEdit1, ui_->CurrencyEdit2, ui_->CurrencyEdit3,
                           ui_->CurrencyEdit4, ui_->CurrencyEdit5, ui_->CurrencyEdit6,
                           ui_->CurrencyEdit7, ui_->CurrencyEdit8};
    const double total = top_->isOpen() && !top_->isEmpty()
                             ? top_->number(QStringLiteral("PANMAEPAY"))
                             : 0.0;
    // Held back until all the boxes are set, so sideChanged runs once over the finished state.
    filling_ = true;
    for (int i = 0; i < 8; ++i) all[i]->setValue(i == field ? total : 0.0);
    filling_ = false;
    sideChanged(field < 4);
}

void TPanMae_Hang_Form::RzBitBtn8Click() { quickFill(0); }
void TPanMae_Hang_Form::RzBitBtn6Click() { quickFill(1); }
void TPanMae_Hang_Form::RzBitBtn9Click() { quickFill(2); }
void TPanMae_Hang_Form::RzBitBtn10Click() { quickFill(3); }
void TPanMae_Hang_Form::RzBitBtn11Click() { quickFill(4); }
void TPanMae_Hang_Form::RzBitBtn12Click() { quickFill(5); }
void TPanMae_Hang_Form::RzBitBtn13Click() { quickFill(6); }
void TPanMae_Hang_Form::RzBitBtn14Click() { quickFill(7); }

// Gathers the dialog's state for collection::close without writing anything. Date, settlement date
// and memo stay invalid when untouched, and callers use isValid() to ask whether the user changed
// them. The mode comes from the window title at the moment of the call.
collection::CloseInput TPanMae_Hang_Form::input(bool closing) const {
    collection::CloseInput in;
    in.headerKey = headerKey();
    in.mode = collection::modeOf(windowTitle());
    in.amounts = amounts();
    // Only what the user changed in the dialog is handed over.
    if (loaded_) {
        if (ui_->RzDBDateTimeEdit1->date() != loadedDate_) in.date = ui_->RzDBDateTimeEdit1->date();
        if (ui_->RzDBDateTimeEdit2->date() != loadedSettle_)
            in.settleDate = ui_->RzDBDateTimeEdit2->date();
        if (ui_->RzDBEdit1->text() != loadedMemo_) in.memo = ui_->RzDBEdit1->text();
    }
    // The account goes along whether it was changed or not; unchangedSinceOpening and
    // enteredSinceShown compare it themselves.
    in.account = ui_->RzDBComboBox1->currentText();
    in.accountNumber = ui_->lb_bank2->text();
    in.closing = closing;
    // The values as read travel with the new ones, so that a row changed in the meantime can be
    // told from the one the user saw.
    in.amountsAsRead = amountsAsRead();
    in.asRead = asRead_;
    return in;
}

// After a real write the slip is located again by its key, the customer row is refreshed and the
// values are noted anew. The noting comes last because it reads the row just located; without it
// the next save would be compared with values from before this one.
void TPanMae_Hang_Form::afterWrite(const collection::CloseResult& r, int key) {
    if (r.outcome == collection::Outcome::NothingChanged ||
        r.outcome == collection::Outcome::SlipGone)
        return;
    if (top_->isOpen()) customers::hub::locateSlip(*DM1, key);
    if (go_->isOpen() && !go_->isEmpty()) go_->refreshRow();
    noteRead();
}

// Starts from an empty list, so without a row nothing old remains and amountsAsRead reports no
// amounts. Columns the set does not carry are skipped.
void TPanMae_Hang_Form::noteRead() {
    asRead_.clear();
    if (!top_->isOpen() || top_->isEmpty()) return;
    for (const QString& c : collection::readColumns())
        if (top_->hasField(c)) asRead_.emplace_back(c, top_->value(c));
}

// Rebuilds the amounts from the noted columns and not from the row, which may have been read again
// since. The four columns are the same for both sides, and the slip's kind decides the side: a
// collection with NMONEY 3000 and BANGK 2000 gives c = 3000, 0, 2000, 0 and leaves p at zero.
std::optional<collection::Amounts> TPanMae_Hang_Form::amountsAsRead() const {
    if (asRead_.empty() || !top_->isOpen() || top_->isEmpty()) return std::nullopt;
    namespace K = JunPu_GuBun_Code;
    const int kind = top_->integer(QStringLiteral("JUNPU_GUBUN"));
    collection::Amounts a;
    std::array<double, 4>& side = kind == K::Collection || kind == K::Sale ? a.c : a.p;
    const char* const columns[] = {"NMONEY", "NCACHE", "BANGK", "DCPAY"};
    for (size_t i = 0; i < 4; ++i)
        for (const auto& [column, value] : asRead_)
            if (column == QLatin1String(columns[i])) side[i] = value.toDouble();
    return a;
}

// Brings the dialog to what the database holds after a refused write. Just the columns the refusal
// carries are replaced; other entries stay as typed.
void TPanMae_Hang_Form::showStoredValues(const db::ChangedSinceReadError& refusal) {
    // The noted values move to the stored ones, so the next attempt is compared with what the user
    // now sees and is not refused again for the same change.
    for (auto& [column, value] : asRead_)
        if (const auto stored = refusal.storedValue(column)) value = *stored;
    const auto stored = [&](const char* column) {
        return refusal.storedValue(QString::fromLatin1(column));
    };
    if (const auto v = stored("PANMAEDATE"); v && dateOf(*v).isValid()) {
        ui_->RzDBDateTimeEdit1->setDate(dateOf(*v));
        // The comparison value moves with the box. Otherwise input() would take the stored date
        // for a change by the user; the settlement date and the memo below follow the same rule.
        loadedDate_ = ui_->RzDBDateTimeEdit1->date();
    }
    if (const auto v = stored("TOP_PANMAEDATE_2"); v && dateOf(*v).isValid()) {
        ui_->RzDBDateTimeEdit2->setDate(dateOf(*v));
        loadedSettle_ = ui_->RzDBDateTimeEdit2->date();
    }
    if (const auto v = stored("GITANAME1")) {
        ui_->RzDBEdit1->setText(v->toString());
        loadedMemo_ = ui_->RzDBEdit1->text();
    }
    if (const auto v = stored("BANK_NAME_S1")) {
        QComboBox* box = ui_->RzDBComboBox1;
        const int i = box->findText(v->toString());
        // A fixed list can only show its own entries, so a missing account turns the box editable.
        // It stays so from then on, and fillAccounts keeps its text through later reloads.
        if (i >= 0 && !box->isEditable()) {
            box->setCurrentIndex(i);
        } else {
            // An account no longer in the list is shown as stored.
            box->setEditable(true);
            box->setEditText(v->toString());
            ui_->lb_bank2->setEnabled(true);
        }
    }
    if (const auto v = stored("BANK_NAME_S2")) ui_->lb_bank2->setText(v->toString());
    // The amounts stand on the slip's own side.
    namespace K = JunPu_GuBun_Code;
    // Without a row the kind is 0.
    const int kind =
        top_->isOpen() && !top_->isEmpty() ? top_->integer(QStringLiteral("JUNPU_GUBUN")) : 0;
    const bool receipt = kind == K::Collection || kind == K::Sale;
    CurrencyEdit* c[] = {ui_->CurrencyEdit1, ui_->CurrencyEdit2, ui_->CurrencyEdit3,
                         ui_->CurrencyEdit4};
    CurrencyEdit* p[] = {ui_->CurrencyEdit5, ui_->CurrencyEdit6, ui_->CurrencyEdit7,
                         ui_->CurrencyEdit8};
    const char* const amounts[] = {"NMONEY", "NCACHE", "BANGK", "DCPAY"};
    // Setting a box raises sideChanged, so a stored amount other than zero also empties the
    // opposite side.
    for (size_t i = 0; i < 4; ++i)
        if (const auto v = stored(amounts[i])) (receipt ? c : p)[i]->setValue(v->toDouble());
}

// Writes without closing, for the save buttons and before a print. False means that nothing was
// written because there is no slip or it is gone; true also covers a save that found nothing to
// change.
bool TPanMae_Hang_Form::save() {
    const int key = headerKey();
    if (!key) return false;
    collection::CloseInput in = input(false);
    // The check is a hook of the customer window and may be unset, in which case it is skipped. It
    // is asked only when there are amounts to write.
    const auto& stillThere = customers::customerHub().slipStillThere;
    if (in.amounts.any() && stillThere && !stillThere()) return false;
    collection::CloseResult r;
    try {
        r = collection::close(*DM1->pFIBDatabase1, in);
    } catch (const db::ChangedSinceReadError& refusal) {
        // The boxes are updated before the error goes on to the caller's guard, so the stored
        // values are already in place.
        showStoredValues(refusal);
        throw;
    }
    if (r.outcome == collection::Outcome::SlipGone) {
        ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
        return false;
    }
    afterWrite(r, key);
    return true;
}

void TPanMae_Hang_Form::Button1Click() { ui::runGuarded([this] { save(); }); }
void TPanMae_Hang_Form::Button2Click() { ui::runGuarded([this] { save(); }); }

// An existing collection or payment as the customer window opened it: the
// eight amounts, the date, the memo and the account as they were.
bool TPanMae_Hang_Form::unchangedSinceOpening(const collection::CloseInput& in) const {
    // Applies to the stand-alone mode only, and only if an opening state was handed over: a blank
    // RzDateTimeEdit1 means there is none, and the dialog counts as changed.
    if (in.mode != collection::Mode::StandAlone ||
        ui_->RzDateTimeEdit1->date() == ui_->RzDateTimeEdit1->minimumDate())
        return false;
    // The opening amounts in the order of the entry boxes, collecting side first: i = 5 compares
    // p[1] with RzNumericEdit6.
    QDoubleSpinBox* snap[] = {ui_->RzNumericEdit1, ui_->RzNumericEdit2, ui_->RzNumericEdit3,
                              ui_->RzNumericEdit4, ui_->RzNumericEdit5, ui_->RzNumericEdit6,
                              ui_->RzNumericEdit7, ui_->RzNumericEdit8};
    for (int i = 0; i < 8; ++i) {
        const double v = i < 4 ? in.amounts.c[size_t(i)] : in.amounts.p[size_t(i - 4)];
        if (v != snap[i]->value()) return false;
    }
    // An invalid date in the input means that the user left it alone, so the loaded one is
    // compared. For the memo, being valid is itself the sign of a change.
    const QDate date = in.date.isValid() ? in.date.toDate() : loadedDate_;
    return date == ui_->RzDateTimeEdit1->date() && !in.memo.isValid() &&
           in.account == top_->text(QStringLiteral("BANK_NAME_S1"));
}

// The save behind both ways of closing. closed_ is set first, so if closeEvent and done both run,
// the slip is written once. A refused save may take the flag back and ask through keepOpen_ for
// the dialog to stay.
void TPanMae_Hang_Form::FormCloseQuery() {
    if (closed_) return;
    closed_ = true;
    const int key = headerKey();
    // A slip opened to be looked at is closed as it was.
    if (!key || !ui_->RzGroupBox4->isEnabled()) return;
    collection::CloseInput in = input(true);
    if (unchangedSinceOpening(in)) return;
    try {
        const bool standAlone = in.mode == collection::Mode::StandAlone;
        // The slip as another PC left it: a deleted slip takes nothing.
        const auto& stillThere = customers::customerHub().slipStillThere;
        // A stand-alone slip without amounts skips this check. If the slip is gone the dialog
        // closes without writing.
        if ((!standAlone || in.amounts.any()) && stillThere && !stillThere()) return;
        double stored = 0;
        // The question needs the stored amount, which asksToClear fills in. It is asked before the
        // write, because the answer is part of the input.
        if (collection::asksToClear(*DM1->pFIBDatabase1, in, &stored))
            in.clearPayment = ui::askYesNo(collection::clearQuestion(stored),
                                           collection::kClearTitle, ui::Icon::Warning);
        const collection::CloseResult r = collection::close(*DM1->pFIBDatabase1, in);
        if (r.outcome == collection::Outcome::SlipGone) {
            ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
            return;
        }
        if (r.amountsKept) ui::showMessage(collection::kAmountsKeptMessage);
        afterWrite(r, key);
    } catch (const std::exception& e) {
        // Refused over another PC's change: the dialog shows what is stored.
        if (const auto* refusal = dynamic_cast<const db::ChangedSinceReadError*>(&e))
            showStoredValues(*refusal);
        // Whatever refused it, nothing was written: the dialog stays with
        // what was typed, but over a lost connection.
        if (!ui::keepsWindowAfterFailedSave(e)) return;
        // Both flags are needed: closed_ is released so that the next close saves again, and
        // keepOpen_ tells closeEvent or done to stop this one. When the method returns just above,
        // closed_ stays set and the dialog closes.
        closed_ = false;
        keepOpen_ = true;
        focusRefused(e);
    }
}

// Puts the cursor where the refused entry can be corrected. Errors that belong to neither case
// leave the focus where it was.
void TPanMae_Hang_Form::focusRefused(const std::exception& e) {
    // A card payment an invoice's period refuses: the card amount the clerk
    // moves or clears by typing (the date box takes only its calendar).
    if (const auto* held = dynamic_cast<const db::HeldSlipError*>(&e);
        held && held->cardInvoiceKey() != 0) {
        // The collecting card box is the first choice. The paying one is taken if the first is
        // disabled or zero and the second is enabled and holds an amount.
        CurrencyEdit* card = ui_->CurrencyEdit2;
        if ((!card->isEnabled() || card->value() == 0) && ui_->CurrencyEdit6->isEnabled() &&
            ui_->CurrencyEdit6->value() != 0)
            card = ui_->CurrencyEdit6;
        card->setFocus();
        card->selectAll();
        return;
    }
    // The error names its field by the title shown to the user, so the memo is recognised by
    // comparing with the title of GITANAME1.
    const auto* refusal = dynamic_cast<const Error*>(&e);
    if (refusal &&
        refusal->field() == itemTitle(QStringLiteral("PANMAETOP"), QStringLiteral("GITANAME1")))
        ui_->RzDBEdit1->setFocus();
}

// Compares with the state at the first show, so preset amounts alone do not make Esc ask whether
// to save. The header fields count as changed when input() hands them over.
bool TPanMae_Hang_Form::enteredSinceShown() const {
    const collection::CloseInput in = input(true);
    return in.amounts.c != shownAmounts_.c || in.amounts.p != shownAmounts_.p ||
           in.date.isValid() || in.settleDate.isValid() || in.memo.isValid() ||
           in.account != shownAccount_;
}

// Leaves without saving, unless something was entered and the user chooses to save it. In that
// case the normal close takes over, which can still keep the dialog open if the write is refused.
void TPanMae_Hang_Form::escape() {
    if (closed_) return;
    const bool editable = ui_->RzGroupBox4->isEnabled();
    if (editable && enteredSinceShown() && ui::askToSave()) {
        close();  // the save of F12 and the close button
        return;
    }
    // Backed out: nothing of the dialog is saved.
    closed_ = true;
    const int key = headerKey();
    if (editable && key) {
        try {
            // The slip is handed back according to its mode, and the lists are refreshed if that
            // changed anything. An error is shown, but the dialog closes all the same.
            const collection::CloseResult r =
                collection::discard(*DM1->pFIBDatabase1, key, collection::modeOf(windowTitle()));
            afterWrite(r, key);
        } catch (const std::exception& e) {
            ui::showError(e, ui::Icon::Error);
        }
    }
    // The base class is called directly, because this class's own done() would ask for the typed
    // dates first.
    QDialog::done(QDialog::Rejected);
}

void TPanMae_Hang_Form::closeEvent(QCloseEvent* event) {
    // Dates still being typed are settled first, as FormCloseQuery reads the date boxes. If they
    // are not accepted, the dialog stays open and nothing is saved.
    if (!ui::typedDatesTaken(this)) {
        event->ignore();
        return;
    }
    FormCloseQuery();
    // Reading the flag also clears it, so a refusal holds back this one attempt and not the next.
    if (std::exchange(keepOpen_, false)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The same steps as in closeEvent for a dialog ended by a result code. Returning without the base
// call keeps it open.
void TPanMae_Hang_Form::done(int result) {
    if (!ui::typedDatesTaken(this)) return;
    FormCloseQuery();
    if (std::exchange(keepOpen_, false)) return;
    QDialog::done(result);
}

void TPanMae_Hang_Form::keyPressEvent(QKeyEvent* event) {
    const bool plain =
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (plain && event->key() == Qt::Key_F12) {
        close();
        return;
    }
    // Esc backs out; it never saves unasked.
    if (plain && event->key() == Qt::Key_Escape) {
        escape();
        return;
    }
    // Enter moves to the next field, so it does not press a default button in the middle of an
    // entry.
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- deposit slip and receipt -------------------------------------------------------------

void TPanMae_Hang_Form::print(collection::PrintKind kind) {
    const bool deposit = kind == collection::PrintKind::DepositSlip;
    const collection::Amounts a = amounts();
    // Both prints are for money received, so a slip with only paid amounts is turned away before
    // anything is saved.
    if (!a.collection()) {
        ui::showMessage(deposit ? QStringLiteral("[ 입금(수금)액 없음 ] 입금(수금)액이 없으면 "
                                                 "인쇄할수 없습니다...")
                                : QStringLiteral("[ 영수증금액 없음 ] 영수증금액이 없으면 "
                                                 "인쇄할수 없습니다..."),
                        QStringLiteral("자료없음"));
        return;
    }
    // Taken before the save, which may read the slips again and move the current row. The same key
    // then finds the slip for the print.
    const int key = headerKey();
    // The print tables are filled from the database, so the amounts on screen have to be written
    // first. A failed save prints nothing.
    if (!save()) return;
    customers::hub::locateSlip(*DM1, key);
    collection::fillPrintTables(*DM1->pFIBDatabase1, *DM1, key, kind, a.sc());
    const bool formPaper = ui_->RzCheckBox1->isChecked();
    const QString file = collection::printTemplate(kind, formPaper);
    const report::ReportData data = report::standardReportData(*DM1);
    const bool design = ui_->Print_RzCheckBox1->isChecked();
    // Form paper is printed straight away, without a preview. Choosing to design the template goes
    // through the preview on either paper.
    if (formPaper && !design) {
        const bool ok = preview::printTemplateDirect(file, data, this);
        // Marked only once the print went out.
        if (ok && top_->isOpen() && !top_->isEmpty() && top_->integer(kKey) == key)
            preview::markStatementPrinted(*top_);
        return;
    }
    preview::ShowOptions o;
    o.caption = QString::fromUtf8(preview::kPlainPaperCaption);
    o.design = design;
    o.dimmed = Main_Form;
    o.parent = this;
    preview::showTemplate(file, data, o);
}

void TPanMae_Hang_Form::RzBitBtn4Click() {
    ui::runGuarded([this] { print(collection::PrintKind::DepositSlip); });
}
void TPanMae_Hang_Form::RzBitBtn5Click() {
    ui::runGuarded([this] { print(collection::PrintKind::Receipt); });
}

}  // namespace vimbo::ledgers
