/*
 * Edits the deposit, cash discount and installation date of the slip that PanTop_Query1 stands on
 * and stores them as the dialog closes. The constructor builds the fields and copies the header's
 * figures in, keeping both the raw column values and the figures as shown, and both go along with
 * the save. Typing in either amount recomputes the balance. F12, Esc and the window's own close
 * all pass through closeCheckOnce, which runs FormCloseQuery and holds the dialog open when a
 * failed save calls for it.
 */
#include "purchases/windows/geuninhangform.h"

#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

#include "core/db/dataset.h"
#include "core/db/savewait.h"
#include "core/dm1.h"
#include "core/messages.h"
#include "core/ui/typedfigure.h"
#include "core/ui/windowshell.h"
#include "customers/slipconflict.h"
#include "purchases/interiorquote.h"
#include "sales/windows/slipeditorbase.h"

namespace vimbo::purchases {

const QString TGeun_IN_Hang_Form::kCaption = QStringLiteral("인테리어 견적계약금");

namespace {

// Shift, Ctrl and Alt disqualify a key, but the keypad flag does not, so the arrows of the numeric
// keypad work as well.
bool plainKey(Qt::KeyboardModifiers m) {
    return !(m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

// Typed amounts: digits, grouping commas, a point and a sign; anything else
// (also "nan" or "inf") counts as 0.
double amountOf(const QLineEdit* e) {
    // "1,234.5" loses its comma and gives 1234.5; an empty field fails the conversion and gives 0.
    QString t = e->text();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

QLineEdit* amountEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::takeFiguresOnly({e});
    return e;
}

}  // namespace

TGeun_IN_Hang_Form::TGeun_IN_Hang_Form(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TGeun_IN_Hang_Form"));
    setWindowTitle(kCaption);
    auto* v = new QVBoxLayout(this);
    auto* banner = new QLabel(kCaption, this);
    banner->setObjectName(QStringLiteral("RzLabel1"));
    QFont big = banner->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    banner->setFont(big);
    banner->setAlignment(Qt::AlignCenter);
    v->addWidget(banner);
    // One line per sentence: the dialog takes the width they need.
    auto* notice = new QLabel(QStringLiteral("[알림] 본 금액은 견적서에서 활용하는 내역 입니다.\n"
                                             "(전표입금/미수금에는 적용안됍니다)"),
                              this);
    notice->setObjectName(QStringLiteral("RzLabel2"));
    QPalette red = notice->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    notice->setPalette(red);
    v->addWidget(notice);

    db::Dataset* top = DM1->dataset(QStringLiteral("PanTop_Query1"));
    db::Dataset* go = DM1->dataset(QStringLiteral("Go_Query1"));
    // Without an open customer row both labels stay empty; the dialog still works, since the save
    // depends on the header only.
    const bool customer = go && go->isOpen() && !go->isEmpty();
    auto* who = new QFormLayout;
    auto* name = new QLabel(customer ? go->text(QStringLiteral("GOGAEKNAME")) : QString(), this);
    name->setObjectName(QStringLiteral("Go_GOGAEKNAME"));
    auto* mobile = new QLabel(customer ? go->text(QStringLiteral("HANDPHON")) : QString(), this);
    mobile->setObjectName(QStringLiteral("Go_HandPhon"));
    who->addRow(QStringLiteral("거래처명"), name);
    who->addRow(QStringLiteral("휴대번호"), mobile);
    v->addLayout(who);

    auto* group = new QGroupBox(QStringLiteral("[선결제 처리부분]"), this);
    group->setObjectName(QStringLiteral("RzGroupBox1"));
    auto* f = new QFormLayout(group);
    total = amountEdit(group, "RzDBEdit1");
    total->setReadOnly(true);
    total->setFocusPolicy(Qt::NoFocus);
    CurrencyEdit1 = amountEdit(group, "CurrencyEdit1");
    CurrencyEdit_DC = amountEdit(group, "CurrencyEdit_DC");
    n_Hap = amountEdit(group, "n_Hap");
    n_Hap->setEnabled(false);
    DateEdit1 = new QLineEdit(group);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    // Each part is optional so that a date can be typed from left to right: "2024-1" passes here,
    // and so does "2024-13-45". Whether it is a real date is decided in FormCloseQuery.
    DateEdit1->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,4}(-[0-9]{0,2}(-[0-9]{0,2})?)?")), DateEdit1));
    f->addRow(QStringLiteral("견적합계"), total);
    f->addRow(QStringLiteral("계 약 금"), CurrencyEdit1);
    f->addRow(QStringLiteral("현금DC"), CurrencyEdit_DC);
    f->addRow(QStringLiteral("잔액금액"), n_Hap);
    f->addRow(QStringLiteral("시공날짜"), DateEdit1);
    v->addWidget(group);
    auto* close = new QPushButton(QStringLiteral("닫기[F12]"), this);
    close->setObjectName(QStringLiteral("RzBitBtn1"));
    close->setAutoDefault(false);
    v->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &TGeun_IN_Hang_Form::RzBitBtn1Click);

    for (QLineEdit* e : {CurrencyEdit1, CurrencyEdit_DC}) {
        connect(e, &QLineEdit::textChanged, this, &TGeun_IN_Hang_Form::CurrencyEdit1Change);
        e->installEventFilter(this);
    }
    // The filter sits on the child widgets too, so the arrows and F12 work wherever the focus is.
    // The two amount edits get it a second time, which Qt treats as one installation, so their
    // events are still seen once.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    // The stored figures; the balance last, so the dialog opens with the
    // stored one even when the total has changed since.
    const bool slip = top && top->isOpen() && !top->isEmpty();
    // Without a slip headerKey_ stays 0, and FormCloseQuery then writes nothing.
    if (slip) {
        headerKey_ = top->integer(QStringLiteral("PANMAE_TOP_COUNT"));
        total_ = top->number(QStringLiteral("PANMAEPAY"));
        storedDate_ = top->text(QStringLiteral("NABPUM_DATE"));
        sales::setNumber(total, total_);
        sales::setNumber(CurrencyEdit1, top->number(QStringLiteral("NMONEY")));
        sales::setNumber(CurrencyEdit_DC, top->number(QStringLiteral("DCPAY")));
        DateEdit1->setText(storedDate_);
        // The change signals are already connected, so filling the two amounts above has just
        // recomputed n_Hap. This line must stay after them, or the computed balance would replace
        // the stored one.
        sales::setNumber(n_Hap, top->number(QStringLiteral("IBGUM_PAY1")));
        for (const QString& c : depositColumns()) asRead_.emplace_back(c, top->value(c));
        // Read back from the edits rather than from the columns, so these are the figures in the
        // form the user saw them.
        shown_ = {amountOf(CurrencyEdit1), amountOf(CurrencyEdit_DC), storedDate_};
    }
    ui::prepareWindow(this);
}

TGeun_IN_Hang_Form::~TGeun_IN_Hang_Form() = default;

// Serves both amount edits. It uses total_ as read from the header, not the text of the read-only
// field.
void TGeun_IN_Hang_Form::CurrencyEdit1Change() {
    sales::setNumber(n_Hap,
                     depositBalance(total_, amountOf(CurrencyEdit1), amountOf(CurrencyEdit_DC)));
}

void TGeun_IN_Hang_Form::RzBitBtn1Click() { close(); }

// Reports its outcome through keepOpen_, which closeCheckOnce reads right after the call; no
// exception derived from std::exception leaves it.
void TGeun_IN_Hang_Form::FormCloseQuery() {
    if (headerKey_ == 0) return;
    try {
        InteriorDeposit d;
        d.deposit = amountOf(CurrencyEdit1);
        d.discount = amountOf(CurrencyEdit_DC);
        d.date = DateEdit1->text().trimmed();
        // Only a whole date is stored; a half-typed one keeps the stored date.
        if (!d.date.isEmpty() && !QDate::fromString(d.date, Qt::ISODate).isValid()) {
            ui::showMessage(QStringLiteral("시공날짜는 YYYY-MM-DD 형식으로 입력하세요. "
                                           "시공날짜는 바뀌지 않았습니다."),
                            QStringLiteral("시공날짜"), ui::Icon::Warning);
            d.date = storedDate_;
        }
        d.asRead = asRead_;
        d.shown = shown_;
        // When the save returns false the user is told, but keepOpen_ stays false, so the dialog
        // closes.
        if (!saveInteriorDeposit(*DM1->pFIBDatabase1, headerKey_, d))
            ui::showMessage(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
    } catch (const db::ChangedSinceReadError& refusal) {
        // Refused over another PC's change: the dialog stays on its values.
        for (auto& [column, value] : asRead_)
            if (const auto stored = refusal.storedValue(column)) value = *stored;
        const auto stored = [&](const char* c) {
            return refusal.storedValue(QString::fromLatin1(c));
        };
        // Only columns the refusal carries a value for are overwritten; the other fields keep what
        // was typed. Setting an amount also fires its change signal, so the balance follows. The
        // shown_ figures move along with the fields, which keeps them a record of what was last
        // loaded rather than typed.
        if (const auto v = stored("NMONEY")) {
            sales::setNumber(CurrencyEdit1, v->toDouble());
            shown_.deposit = amountOf(CurrencyEdit1);
        }
        if (const auto v = stored("DCPAY")) {
            sales::setNumber(CurrencyEdit_DC, v->toDouble());
            shown_.discount = amountOf(CurrencyEdit_DC);
        }
        if (const auto v = stored("NABPUM_DATE")) {
            storedDate_ = v->isNull() ? QString() : v->toString();
            DateEdit1->setText(storedDate_);
            shown_.date = storedDate_;
        }
        // keepOpen_ is used up by this one close attempt, while refusedClose_ stays for the next
        // Esc.
        keepOpen_ = refusedClose_ = ui::keepsWindowAfterFailedSave(refusal);
    } catch (const std::exception& e) {
        // Whatever refused it, nothing was written: the dialog stays with
        // what was typed, but over a lost connection.
        keepOpen_ = refusedClose_ = ui::keepsWindowAfterFailedSave(e);
    }
}

// Handles the amounts' focus changes and takes the navigation keys before a child widget can use
// them.
bool TGeun_IN_Hang_Form::eventFilter(QObject* watched, QEvent* event) {
    auto* e = qobject_cast<QLineEdit*>(watched);
    const bool amount = e && (e == CurrencyEdit1 || e == CurrencyEdit_DC);
    if (amount && event->type() == QEvent::FocusIn) {
        // Plain digits while typing; a zero shows as nothing.
        const QSignalBlocker quiet(e);
        const double v = amountOf(e);
        e->setText(v == 0 ? QString() : sales::numberText(v, false).remove(QLatin1Char(',')));
        e->selectAll();
    } else if (amount && event->type() == QEvent::FocusOut) {
        const QSignalBlocker quiet(e);
        sales::setNumber(e, amountOf(e));
    } else if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (plainKey(k->modifiers()) &&
            (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up || k->key() == Qt::Key_F12)) {
            // Returning true ends the event here, so the key is not handled a second time by the
            // child or the dialog.
            keyPressEvent(k);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TGeun_IN_Hang_Form::keyPressEvent(QKeyEvent* event) {
    if (plainKey(event->modifiers())) {
        switch (event->key()) {
            case Qt::Key_Down:
                focusNextChild();
                return;
            case Qt::Key_Up:
                focusPreviousChild();
                return;
            case Qt::Key_F12:
                RzBitBtn1Click();
                return;
            default:
                break;
        }
    }
    QDialog::keyPressEvent(event);
}

// QDialog::closeEvent calls reject() on a visible dialog, which leads to done() and closeCheckOnce
// again. By then checked_ is set, so the figures are stored once.
void TGeun_IN_Hang_Form::closeEvent(QCloseEvent* event) {
    if (!closeCheckOnce()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Covers the ways out that send no close event, such as Esc.
void TGeun_IN_Hang_Form::done(int result) {
    if (!closeCheckOnce()) return;
    QDialog::done(result);
}

void TGeun_IN_Hang_Form::reject() {
    // Esc after a refused close asks whether to save: yes stores as F12
    // does; no backs out, nothing of the dialog saved.
    if (refusedClose_ && !checked_ && !ui::askToSave()) checked_ = true;
    QDialog::reject();
}

// True lets the close go on. checked_ is raised before the save, so a close arriving while a
// message is up passes straight through, and it stays up after an accepted close: one dialog
// object stores for one showing.
bool TGeun_IN_Hang_Form::closeCheckOnce() {
    if (checked_) return true;
    checked_ = true;
    FormCloseQuery();
    if (!std::exchange(keepOpen_, false)) return true;
    // Refused: the next close stores again.
    checked_ = false;
    return false;
}

}  // namespace vimbo::purchases
