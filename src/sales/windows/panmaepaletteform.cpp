/*
 * Shows one pallet slip with a date, two counts and a memo, and writes it when the dialog closes.
 * The constructor reads the customer, takePreset() fills the fields for an edit, and showEvent()
 * settles the focus and the view-only notice. F12, the button and Esc run through reject() to
 * done(), which checks the typed dates and has FormCloseQuery() call save(). Two flags steer this:
 * closed_ means no more saving is due, refused_ that a save failed and the window stayed. The
 * heading must be set before the close, since save() takes the mode from it.
 */
#include "sales/windows/panmaepaletteform.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimer>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/displayformat.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/ui/captions.h"
#include "core/ui/datebox.h"
#include "customers/hub/mainhubform.h"
#include "customers/hub/newslipcontract.h"
#include "customers/hubqueries.h"

namespace vimbo::sales {

namespace {

const QString kFormat = QStringLiteral(",0.##;-,0.##");
const QString kKey = QStringLiteral("PANMAE_TOP_COUNT");

// Removes the thousands commas, so that "1,234" parses as 1234; toLongLong() rejects a text with
// commas in it.
QString plain(QString t) {
    t.remove(QLatin1Char(','));
    return t.trimmed();
}

// Falls back to today's date when the session's date is empty or not in year-month-day form.
QDate workingDate() {
    const QDate d = QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : QDate::currentDate();
}

// Gives null when DM1 does not exist, so callers test the result, mostly through hasRow().
db::Dataset* dataset(const char* name) {
    return DM1 ? DM1->dataset(QString::fromLatin1(name)) : nullptr;
}

bool hasRow(const db::Dataset* ds) { return ds && ds->isOpen() && !ds->isEmpty(); }

}  // namespace

// ---- the count fields -----------------------------------------------------------------

PalletCountEdit::PalletCountEdit(QWidget* parent) : QDoubleSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setDecimals(0);
    // Pallets are counted as quantities: the slip's post takes no more.
    setRange(-kLargestQuantity, kLargestQuantity);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With this mode the spin box puts the former value back when editing ends on an unfinished
    // text. focusOutEvent() has to work around that for an emptied field.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setGroupSeparatorShown(false);
}

// An empty text or a lone minus sign is Intermediate, so the user can clear the field or begin a
// negative count. "1,234" is accepted as 1234, while "12.5" fails toLongLong() and the keystroke
// is refused, as is a number beyond the range.
QValidator::State PalletCountEdit::validate(QString& text, int&) const {
    const QString t = plain(text);
    if (t.isEmpty() || t == QLatin1String("-")) return QValidator::Intermediate;
    // Whole numbers only: a decimal point is not taken.
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok || v < qlonglong(minimum()) || v > qlonglong(maximum())) return QValidator::Invalid;
    return QValidator::Acceptable;
}

// A text that is no whole number, such as an empty one or a lone minus sign, counts as 0.
double PalletCountEdit::valueFromText(const QString& text) const {
    bool ok = false;
    const qlonglong v = plain(text).toLongLong(&ok);
    return ok ? double(v) : 0.0;
}

// While typing_ is set, 1234 appears as "1234" and 0 as an empty text; otherwise the value goes
// through kFormat.
QString PalletCountEdit::textFromValue(double value) const {
    if (typing_) return value == 0 ? QString() : QString::number(qlonglong(value));
    return fmt::formatFloat(value, kFormat);
}

// With the focus in the field the text itself is parsed, because value() keeps the last accepted
// number while the text is unfinished. A field that held 12 and was just emptied gives 0 here, not
// 12.
qint32 PalletCountEdit::count() const {
    return qint32(hasFocus() ? valueFromText(text()) : value());
}

// typing_ must be set before textFromValue() is called, or the field would keep its formatted
// text. Selecting everything waits for the event loop, since the mouse click that brought the
// focus would otherwise clear the selection; by then the focus may have moved on, hence the test.
void PalletCountEdit::focusInEvent(QFocusEvent* event) {
    typing_ = true;
    lineEdit()->setText(textFromValue(value()));
    QDoubleSpinBox::focusInEvent(event);
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) selectAll();
    });
}

// The text is read before the base class runs, because that may restore the former value of an
// emptied field. If 12 was deleted, v is 0 and setValue() makes the 0 stick. typing_ is cleared
// before the last line, so that the text returns in its formatted form.
void PalletCountEdit::focusOutEvent(QFocusEvent* event) {
    const double v = valueFromText(lineEdit()->text());
    typing_ = false;
    QDoubleSpinBox::focusOutEvent(event);
    setValue(v);
    lineEdit()->setText(textFromValue(value()));
}

// ---- the dialog -------------------------------------------------------------------------

TPanMae_Palette_Form::TPanMae_Palette_Form(QWidget* parent, int slipKey)
    : QDialog(parent), slipKey_(slipKey) {
    setObjectName(QStringLiteral("PanMae_Palette_Form"));
    setProperty(ui::kCloseSavesProperty, true);
    setWindowTitle(QStringLiteral("파렛트 입고/출고"));
    auto* top = new QVBoxLayout(this);

    auto* strip = new QHBoxLayout;
    lb_Heading = new QLabel(pallets::kNewHeading, this);
    lb_Heading->setObjectName(QStringLiteral("lb_Heading"));
    QFont big = lb_Heading->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    lb_Heading->setFont(big);
    RzBitBtn1 = new QPushButton(QStringLiteral("닫기[F12]"), this);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    // Without autoDefault the button leaves Enter to keyPressEvent(), where it moves the focus
    // instead of closing and saving.
    RzBitBtn1->setAutoDefault(false);
    strip->addWidget(lb_Heading, 1);
    strip->addWidget(RzBitBtn1);
    top->addLayout(strip);

    // The customer, as the collection dialog shows it.
    auto* customer = new QGroupBox(this);
    customer->setObjectName(QStringLiteral("RzGroupBox2"));
    auto* cg = new QGridLayout(customer);
    const char* captions[] = {"거래처명", "전화번호", "담당자", "총미수금", "여신한도", "거래처구분"};
    QLabel** values[] = {&RzDBLabel1, &RzDBLabel2, &RzDBLabel3,
                         &RzDBLabel4, &RzDBLabel5, &RzDBLabel6};
    // Lays out two caption and value pairs per row. For i = 3 the row is 3 / 2 = 1 and the columns
    // are 2 and 3. Items 3 and 4 are amounts and stand on the right.
    for (int i = 0; i < 6; ++i) {
        auto* cap = new QLabel(QString::fromUtf8(captions[i]), customer);
        cap->setObjectName(QStringLiteral("RzLabel%1").arg(i + 1));
        auto* val = new QLabel(customer);
        val->setObjectName(QStringLiteral("RzDBLabel%1").arg(i + 1));
        val->setFrameShape(QFrame::StyledPanel);
        val->setFrameShadow(QFrame::Sunken);
        val->setMinimumWidth(140);
        if (i == 3 || i == 4) val->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        *values[i] = val;
        cg->addWidget(cap, i / 2, (i % 2) * 2);
        cg->addWidget(val, i / 2, (i % 2) * 2 + 1);
    }
    top->addWidget(customer);

    RzGroupBox1 = new QGroupBox(QStringLiteral("파렛트 입고/출고"), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    auto* g = new QGridLayout(RzGroupBox1);
    auto caption = [&](const char* name, const QString& text, int row) {
        auto* l = new QLabel(text, RzGroupBox1);
        l->setObjectName(QString::fromLatin1(name));
        g->addWidget(l, row, 0);
    };
    caption("RzLabel7", QStringLiteral("처리 일자"), 0);
    caption("RzLabel8", QStringLiteral("입고 수량"), 1);
    caption("RzLabel9", QStringLiteral("출고 수량"), 2);
    caption("RzLabel10", QStringLiteral("참고 사항"), 3);
    DateEdit1 = new ui::DateBox(RzGroupBox1);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setCalendarPopup(true);
    DateEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    QTextCharFormat sunday, saturday;
    sunday.setForeground(Qt::red);
    saturday.setForeground(Qt::blue);
    DateEdit1->calendarWidget()->setWeekdayTextFormat(Qt::Sunday, sunday);
    DateEdit1->calendarWidget()->setWeekdayTextFormat(Qt::Saturday, saturday);
    // No slip on or before the closing date.
    const QDate closing = settings::closingDate();
    // The minimum is set before the date, so a working date on or before the closing date is
    // raised to the first open day. With closing on the 31st, the earliest date is the 1st of the
    // next month.
    if (closing.isValid()) DateEdit1->setMinimumDate(closing.addDays(1));
    DateEdit1->setDate(workingDate());
    CurrencyEdit1 = new PalletCountEdit(RzGroupBox1);
    CurrencyEdit1->setObjectName(QStringLiteral("CurrencyEdit1"));
    CurrencyEdit2 = new PalletCountEdit(RzGroupBox1);
    CurrencyEdit2->setObjectName(QStringLiteral("CurrencyEdit2"));
    Edit1 = new QLineEdit(RzGroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(200);
    g->addWidget(DateEdit1, 0, 1);
    g->addWidget(CurrencyEdit1, 1, 1);
    g->addWidget(CurrencyEdit2, 2, 1);
    g->addWidget(Edit1, 3, 1);
    top->addWidget(RzGroupBox1);

    // The notice of a slip that may only be looked at; the opener sets its texts.
    pn_ILForm = new QFrame(this);
    pn_ILForm->setObjectName(QStringLiteral("pn_ILForm"));
    auto* notice = new QVBoxLayout(pn_ILForm);
    for (int i = 0; i < customers::newslip::kNoticeLabels.size(); ++i) {
        auto* l = new QLabel(pn_ILForm);
        l->setObjectName(customers::newslip::kNoticeLabels[i]);
        l->setAlignment(Qt::AlignCenter);
        notice->addWidget(l);
    }
    // Stays hidden until showEvent() finds the fields disabled.
    pn_ILForm->hide();
    top->addWidget(pn_ILForm);

    // The filter sits on each field and on the inner line edit of the spin boxes, so Up and Down
    // are caught whichever of the two receives them. Otherwise they would step the count or the
    // date.
    for (QWidget* w : {static_cast<QWidget*>(DateEdit1), static_cast<QWidget*>(CurrencyEdit1),
                       static_cast<QWidget*>(CurrencyEdit2), static_cast<QWidget*>(Edit1)}) {
        w->installEventFilter(this);
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
            if (QLineEdit* le = spin->findChild<QLineEdit*>()) le->installEventFilter(this);
    }
    connect(RzBitBtn1, &QPushButton::clicked, this, &QDialog::close);

    ui::applyUserCaptions(this);
    // Value labels are left out because their names begin with RzDBLabel, and the notice labels
    // are excluded by name.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->objectName().startsWith(QLatin1String("RzLabel")) &&
            !customers::newslip::kNoticeLabels.contains(l->objectName()))
            ui::enableCaptionEditing(l);
    // If reading the customer throws before the key is taken, customerKey_ stays -1 and save()
    // writes no new slip.
    ui::runGuarded([this] { fillCustomer(); });
}

TPanMae_Palette_Form::~TPanMae_Palette_Form() = default;

bool TPanMae_Palette_Form::editing() const { return lb_Heading->text() != pallets::kNewHeading; }

// Without a current row the labels stay empty and customerKey_ stays -1. The reread comes first,
// so that the key and the labels below come from the same fresh row.
void TPanMae_Palette_Form::fillCustomer() {
    db::Dataset* go = dataset("Go_Query1");
    if (!hasRow(go)) return;
    // The customer read again: its receivable as shown now.
    customers::hub::rereadCurrentCustomer(*DM1);
    customerKey_ = go->integer(QStringLiteral("GOGAEKCOUNT"));
    RzDBLabel1->setText(go->text(QStringLiteral("GOGAEKNAME")));
    RzDBLabel2->setText(go->text(QStringLiteral("TEL1")));
    RzDBLabel3->setText(go->text(QStringLiteral("DAMDANGNAME_S")));
    RzDBLabel4->setText(fmt::formatFloat(go->number(QStringLiteral("TOTALMISUPAY")), kFormat));
    RzDBLabel5->setText(fmt::formatFloat(go->number(QStringLiteral("TOTAL_YEISIN_PAY")), kFormat));
    RzDBLabel6->setText(go->text(QStringLiteral("GOGUBUN_S")));
}

// Takes the counts through count(), so a number still being typed is included when the dialog
// closes with the focus in that field.
pallets::Entry TPanMae_Palette_Form::entry() const {
    return {DateEdit1->date(), CurrencyEdit1->count(), CurrencyEdit2->count(), Edit1->text()};
}

// Only the first showing sets the focus and the notice. The opener must therefore have disabled
// RzGroupBox1 before that for the notice to appear.
void TPanMae_Palette_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    if (!RzGroupBox1->isEnabled()) {
        pn_ILForm->show();
        setFocus();
        return;
    }
    // A stored date before the closing date still shows as it is.
    CurrencyEdit1->setFocus();
}

void TPanMae_Palette_Form::moveFocus(bool forward) {
    const QList<QWidget*> order = {DateEdit1, CurrencyEdit1, CurrencyEdit2, Edit1};
    int at = -1;
    // The focus may sit on a child of a field, so an ancestor counts as a match too.
    for (int i = 0; i < order.size(); ++i)
        if (order[i] == focusWidget() || order[i]->isAncestorOf(focusWidget())) at = i;
    // Goes round the four fields: forward from Edit1 is (3 + 1) % 4 = 0, back from DateEdit1 is (0
    // + 3) % 4 = 3. With the focus elsewhere it starts at the date.
    const int next = at < 0 ? 0 : (at + (forward ? 1 : order.size() - 1)) % order.size();
    order[next]->setFocus();
}

bool TPanMae_Palette_Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool alt = k->modifiers() & Qt::AltModifier;
        // Down and Up move between the fields (Alt+Down still opens the calendar).
        if (!alt && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
            moveFocus(k->key() == Qt::Key_Down);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPanMae_Palette_Form::keyPressEvent(QKeyEvent* event) {
    // The keypad modifier is not tested, so Enter on the keypad still counts as a plain key.
    const bool plainKey =
        !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (plainKey && event->key() == Qt::Key_F12) {
        close();
        return;
    }
    // Returns without passing F5 on; a key event is accepted by default, so it does not reach the
    // parent either.
    if (plainKey && event->key() == Qt::Key_F5) return;
    if (plainKey && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        moveFocus(true);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Runs only after a successful write, with the key of the new or edited slip. The list is touched
// only if it is open, and the customer's row is read again so that its figures follow the slip.
void TPanMae_Palette_Form::afterWrite(int key) {
    db::Dataset* top = dataset("PanTop_Query1");
    if (top && top->isOpen()) {
        customers::hub::showSlipInList(*DM1, key);
    }
    db::Dataset* go = dataset("Go_Query1");
    if (hasRow(go)) go->refreshRow();
}

// True lets the dialog close, and that covers more than a written slip: nothing to save, no
// customer, a refused entry and a vanished slip also return true, the last two after a message.
// False comes only from the two handlers below.
bool TPanMae_Palette_Form::save() {
    // A slip opened to be looked at is closed as it was.
    if (!RzGroupBox1->isEnabled()) return true;
    const pallets::Entry e = entry();
    db::Connection& conn = *DM1->pFIBDatabase1;
    try {
        pallets::Result r;
        if (!editing()) {
            if (customerKey_ < 0) return true;
            r = pallets::saveNew(conn, customerKey_, e);
        } else {
            // The key given to the constructor wins, and 0 means the current row of the list. If
            // both give 0 there is no slip to write to and the dialog just closes.
            int key = slipKey_;
            db::Dataset* top = dataset("PanTop_Query1");
            if (!key && hasRow(top)) key = top->integer(kKey);
            if (!key) return true;
            r = pallets::saveEdit(conn, key, e, asRead_);
        }
        switch (r.outcome) {
            case pallets::Outcome::Saved:
                afterWrite(r.slipKey);
                break;
            case pallets::Outcome::Refused:
                ui::showMessage(pallets::kCannotSave);
                break;
            case pallets::Outcome::SlipGone:
                ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
                break;
            case pallets::Outcome::NothingToSave:
                break;
        }
        return true;
    } catch (const db::ChangedSinceReadError& refusal) {
        // Another PC's change shows before anything is saved again; the
        // other items stay as typed.
        const auto stored = [&](const char* c) {
            return refusal.storedValue(QString::fromLatin1(c));
        };
        // Brings the values remembered as read up to what the database holds now, so that the next
        // save is compared with those and not with the outdated ones.
        if (asRead_)
            for (auto& [column, value] : asRead_->stored)
                if (const auto v = refusal.storedValue(column)) value = *v;
        // Field and shown value change together, so this item does not look typed by the user
        // afterwards. For the counts and the memo, shown is read back from the widget and thus
        // holds what the field accepted.
        if (const auto v = stored("PANMAEDATE")) {
            const QDate d = v->toDateTime().date();
            DateEdit1->setDate(d);
            if (asRead_) asRead_->shown.date = d;
        }
        if (const auto v = stored("TOP_N_1")) {
            CurrencyEdit1->setValue(v->toDouble());
            if (asRead_) asRead_->shown.in = CurrencyEdit1->count();
        }
        if (const auto v = stored("TOP_N_2")) {
            CurrencyEdit2->setValue(v->toDouble());
            if (asRead_) asRead_->shown.out = CurrencyEdit2->count();
        }
        if (const auto v = stored("GITANAME1")) {
            Edit1->setText(v->toString());
            if (asRead_) asRead_->shown.memo = Edit1->text();
        }
        // True keeps the window open. It is stored for reject(), which then asks before another
        // save, and returned negated because save() reports whether the dialog may close.
        refused_ = ui::keepsWindowAfterFailedSave(refusal);
        return !refused_;
    } catch (const std::exception& e) {
        // Nothing was written; the counts stay in the window to try again,
        // but over a lost connection.
        refused_ = ui::keepsWindowAfterFailedSave(e);
        return !refused_;
    }
}

// closed_ guards against a second write: once a save has let the dialog close, later calls do
// nothing.
void TPanMae_Palette_Form::FormCloseQuery() {
    if (closed_) return;
    if (save()) closed_ = true;
}

void TPanMae_Palette_Form::done(int result) {
    // The date check comes before the save, so a typed date that is not taken leaves the dialog
    // open with nothing written. It is skipped once closed_ is set, as after a "no" in reject().
    if (!closed_ && !ui::typedDatesTaken(this)) return;
    FormCloseQuery();
    if (!closed_) return;
    QDialog::done(result);
}

void TPanMae_Palette_Form::reject() {
    // Esc after a refused close asks whether to save: yes closes as F12
    // does (refused again, the dialog stays); no closes without saving.
    if (refused_ && !closed_ && !ui::askToSave()) closed_ = true;
    // With closed_ set above, done() passes by both the date check and save(); otherwise this call
    // tries the save again.
    QDialog::reject();
}

// The fields must be filled before entry() is called, because shown is meant to hold what they
// display. In the reverse order the constructor's defaults would be recorded as read, and
// untouched items would look changed.
void TPanMae_Palette_Form::takePreset(const customers::newslip::PalletPreset& preset) {
    customers::newslip::showPalletPreset(this, preset);
    asRead_ = pallets::AsRead{entry(),
                              {{QStringLiteral("PANMAEDATE"), preset.date},
                               {QStringLiteral("TOP_N_1"), preset.out},
                               {QStringLiteral("TOP_N_2"), preset.in},
                               {QStringLiteral("GITANAME1"), preset.memo}}};
}

}  // namespace vimbo::sales
