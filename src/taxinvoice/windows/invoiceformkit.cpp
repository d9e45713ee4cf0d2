/*
 * Fills and updates invoice forms by looking their widgets up by object name, so forms with
 * different generated classes share one set of routines. AmountBoxes is the live part: an edit in
 * one of the five amount boxes fires textChanged, run() passes all five values to
 * Invoice_Amount_Entry, writes the answer back with signals blocked and tells the form through a
 * callback which digit cells to redraw. The free functions switch the title layout, write digit
 * cells, fill the party labels and apply an opener's values. fillPartyLabels() and
 * automaticExemptTitle() read the current row of Go_Query1, so that dataset has to stand on the
 * right customer first.
 */
#include "taxinvoice/windows/invoiceformkit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/businessnumber.h"
#include "core/db/dataset.h"
#include "core/dm1.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/preview/output.h"
#include "core/settings.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/slips.h"
#include "taxinvoice/windows/amountedit.h"

namespace vimbo::taxinvoice {

namespace {

template <class T = QWidget>
T* child(QWidget* form, const QString& name) {
    return form->findChild<T*>(name);
}

QLabel* numbered(QWidget* form, int n) {
    return child<QLabel>(form, QStringLiteral("Label%1").arg(n));
}

// Null while the data module does not exist; callers pass the result to hasRow(), which takes null
// as no row.
const db::Dataset* dataset(const char* name) {
    return DM1 ? DM1->dataset(QString::fromLatin1(name)) : nullptr;
}

bool hasRow(const db::Dataset* ds) { return ds && ds->isOpen() && !ds->isEmpty(); }

}  // namespace

AmountBoxes::AmountBoxes(QWidget* form, const AmountRules& rules,
                         std::function<InvoiceTitle()> title, Redraw redraw)
    : QObject(form), rules_(rules), title_(std::move(title)), redraw_(std::move(redraw)) {
    quantity = child<AmountEdit>(form, QStringLiteral("CurrencyEdit3"));
    if (quantity) quantity->setMeasure(Measure::Quantity);
    unitPrice = child<AmountEdit>(form, QStringLiteral("CurrencyEdit4"));
    supply = child<AmountEdit>(form, QStringLiteral("CurrencyEdit1"));
    vat = child<AmountEdit>(form, QStringLiteral("CurrencyEdit2"));
    total = child<AmountEdit>(form, QStringLiteral("RxCalcEdit1"));
    const std::pair<AmountEdit*, AmountBox> boxes[] = {{quantity, AmountBox::Quantity},
                                                       {unitPrice, AmountBox::UnitPrice},
                                                       {supply, AmountBox::Supply},
                                                       {vat, AmountBox::Vat},
                                                       {total, AmountBox::Total}};
    for (const auto& [edit, box] : boxes) {
        // The zero goes in before the connection is made, so filling the boxes here does not run
        // the rules or call back into a form that is still being built.
        edit->setAmount(0.0);
        // The lambda keeps its own copy of the enum value, since it outlives the loop and is
        // called on each later edit.
        connect(edit, &QLineEdit::textChanged, this, [this, b = box] { run(b); });
    }
}

// None when the focus is on some other widget or nowhere, for example while code fills the boxes.
AmountBox AmountBoxes::focused() const {
    const QWidget* f = QApplication::focusWidget();
    if (f == quantity) return AmountBox::Quantity;
    if (f == unitPrice) return AmountBox::UnitPrice;
    if (f == supply) return AmountBox::Supply;
    if (f == vat) return AmountBox::Vat;
    if (f == total) return AmountBox::Total;
    return AmountBox::None;
}

InvoiceAmounts AmountBoxes::values() const {
    return {quantity->amount(), unitPrice->amount(), supply->amount(), vat->amount(),
            total->amount()};
}

void AmountBoxes::setQuietly(AmountEdit* box, std::optional<double> value) {
    // The blocker restores the box's signals when it goes out of scope. Without it every write
    // from run() would raise textChanged again.
    const QSignalBlocker quiet(box);
    box->setAmount(value);
}

void AmountBoxes::run(AmountBox changed) {
    // The title and redraw callbacks belong to the form and may touch a box themselves; the flag
    // makes such a nested change return at once instead of starting a second calculation on
    // half-written values.
    if (computing_) return;
    computing_ = true;
    const InvoiceAmounts in = values();
    const AmountEntry e = Invoice_Amount_Entry(changed, focused(), title_(), in, rules_);
    // Pairs each box with its value before and after the rules. Only a focused box whose value the
    // rules left alone is skipped, so the caret and a half-typed number survive; an unfocused box
    // is rewritten even when its value is the same.
    const struct {
        AmountEdit* edit;
        std::optional<double> before, after;
    } boxes[] = {{quantity, in.quantity, e.amounts.quantity},
                 {unitPrice, in.unitPrice, e.amounts.unitPrice},
                 {supply, in.supply, e.amounts.supply},
                 {vat, in.vat, e.amounts.vat},
                 {total, in.total, e.amounts.total}};
    // The box being typed in keeps its text; a value set by code takes its format.
    for (const auto& b : boxes)
        if (!(b.edit->hasFocus() && b.before == b.after)) setQuietly(b.edit, b.after);
    // An empty callback is allowed. The two flags come from the rules and say which rows of digit
    // cells need drawing.
    if (redraw_) redraw_(e.supplyCells, e.vatCells);
    computing_ = false;
}

void showTitleLayout(QWidget* form, bool exempt) {
    if (auto* l = numbered(form, 65))
        l->setText(exempt ? QStringLiteral("                    비        고")
                          : QStringLiteral("세          액"));
    if (auto* l = numbered(form, 73))
        l->setText(exempt ? QStringLiteral("비           고") : QStringLiteral("세    액"));
    // The same list serves both directions: exempt hides these widgets and the tax layout shows
    // them again, so a title can be switched back and forth. Names the form lacks come back null
    // and are passed over.
    QList<QWidget*> hidden{numbered(form, 66), numbered(form, 74), numbered(form, 81),
                           child(form, QStringLiteral("CurrencyEdit2")),
                           child(form, QStringLiteral("Shape55"))};
    // Each pass adds a heading and a cell: i = 0 gives Label54 and Label98, i = 8 gives Label62
    // and Label106.
    for (int i = 0; i < 9; ++i) hidden << numbered(form, 54 + i) << numbered(form, 98 + i);
    for (QWidget* w : hidden)
        if (w) w->setVisible(!exempt);
}

void drawSupplyCells(QWidget* form, double supply) {
    const DigitCells d = Amount_Digit_Cells(supply, 10);
    if (auto* l = numbered(form, 87)) l->setText(QString::number(d.blankCount));
    for (int i = 0; i < 10; ++i)
        if (auto* l = numbered(form, 88 + i)) l->setText(d.cells[i]);
}

void drawVatCells(QWidget* form, double vat) {
    // One cell fewer than the supply row and no blank count: cell 0 goes to Label98, cell 8 to
    // Label106.
    const DigitCells d = Amount_Digit_Cells(vat, 9);
    for (int i = 0; i < 9; ++i)
        if (auto* l = numbered(form, 98 + i)) l->setText(d.cells[i]);
}

void clearVatCells(QWidget* form) {
    for (int i = 0; i < 9; ++i)
        if (auto* l = numbered(form, 98 + i)) l->clear();
}

namespace {

// The supplier's and the buyer's blocks share the row (the buyer's, with its
// branch number, a little more), and the own
// company's labels take the room their block gives them (a long name is cut
// at the block's edge, whole in its tooltip) instead of the room their text
// asks for, which left an empty label a sliver.
void shareThePartiesRow(QWidget* form, const QList<QLabel*>& own) {
    // With two blocks in the row, RzGroupBox2 gets 3 of 5 parts of the width and the other 2. An
    // item that is no widget also counts 2.
    if (auto* row = form->findChild<QBoxLayout*>(QStringLiteral("h_parties")))
        for (int i = 0; i < row->count(); ++i)
            row->setStretch(i, row->itemAt(i)->widget() && row->itemAt(i)->widget()->objectName() ==
                                                               QLatin1String("RzGroupBox2")
                                   ? 3
                                   : 2);
    if (auto* grid = form->findChild<QGridLayout*>(QStringLiteral("g_RzGroupBox1"))) {
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(3, 1);
    }
    // The registration number label keeps at least the width of this pattern in the form's font;
    // the other labels may shrink to a third of it.
    const int least = form->fontMetrics().horizontalAdvance(QStringLiteral("000000-0000000"));
    for (QLabel* l : own) {
        // The Ignored policy makes the layout disregard the width of the text, so a long name
        // cannot widen the block or the window.
        l->setSizePolicy(QSizePolicy::Ignored, l->sizePolicy().verticalPolicy());
        l->setMinimumWidth(l->objectName() == QLatin1String("DBText_SaUpNo") ? least : least / 3);
        // Copies the text as it is now, so the labels have to be filled before this function runs.
        l->setToolTip(l->text());
    }
}

}  // namespace

void fillPartyLabels(QWidget* form) {
    QList<QLabel*> own;
    for (const char* c : {"SaUpNo", "UserSangHo", "UserName", "SaupJangAddre", "SaupJangAddre2",
                          "UpTae", "JungMuk"})
        if (auto* l = child<QLabel>(form, QStringLiteral("DBText_") + QLatin1String(c))) {
            // The label's mixed-case name becomes the settings key: DBText_UserSangHo reads
            // USERSANGHO.
            const QString column = QString::fromLatin1(c).toUpper();
            const QString value = settings::company(column);
            l->setText(isBusinessNumberColumn(column) ? BusinessNumber(value).printed() : value);
            own << l;
        }
    shareThePartiesRow(form, own);
    const db::Dataset* go = dataset("Go_Query1");
    for (const char* c : {"SAUPNO", "GOGAEKNAME", "SAUPNAME", "ADDR1", "ADDR2", "UPTAE", "JONGMUK",
                          "SAEGUM_BU_NO"}) {
        const QString column = QString::fromLatin1(c);
        // With no customer row or no such column the label is emptied, so a previous customer's
        // details do not stay on the form.
        if (auto* l = child<QLabel>(form, QStringLiteral("DBText_Go_") + column))
            l->setText(hasRow(go) && go->hasField(column) ? go->displayText(column) : QString());
    }
}

void applyArgs(QWidget* form, const QVariantMap& args) {
    for (auto it = args.cbegin(); it != args.cend(); ++it) {
        // A key that names no widget is passed over, so the map may also carry other values. The
        // map is walked in key order, and an amount box is a line edit too: writing new text to
        // one watched by AmountBoxes runs the amount rules, with CurrencyEdit1 written before
        // CurrencyEdit3.
        QWidget* w = child(form, it.key());
        if (!w) continue;
        const QVariant& v = it.value();
        if (auto* d = qobject_cast<QDateEdit*>(w)) {
            // Text is cut to its first ten characters, so "2024-05-31 00:00:00" is read as
            // 2024-05-31. A value that gives no valid date leaves the box as it was.
            const QDate date =
                v.typeId() == QMetaType::QDate ? v.toDate()
                : v.typeId() == QMetaType::QDateTime
                    ? v.toDateTime().date()
                    : QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
            if (date.isValid()) d->setDate(date);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setText(v.typeId() == QMetaType::QDate
                           ? v.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                           : v.toString());
        }
    }
}

bool automaticExemptTitle() {
    const db::Dataset* top = dataset("PanTop_Query1");
    const db::Dataset* go = dataset("Go_Query1");
    const QString slipTitle = hasRow(top) && top->hasField(QStringLiteral("SS_GUBUN_S"))
                                  ? top->text(QStringLiteral("SS_GUBUN_S"))
                                  : QString();
    // The row test comes first, so JAMGO_1 is read only when there is a customer; without one the
    // answer is false. A missing slip passes an empty title to opensExempt().
    return hasRow(go) &&
           opensExempt(slipTitle, settings::option(QStringLiteral("P_SAUPJA_GUBUN12")),
                       go->text(QStringLiteral("JAMGO_1")));
}

bool printerReadyBeforeSave(bool direct) {
    if (!direct) return true;
    // The note has to stay in scope until printerReady() has returned, since that call shows the
    // box the sentence belongs to.
    report::PrintFailureNote note(QStringLiteral("세금계산서를 저장하지 않았습니다."));
    return report::printerReady();
}

// An exception must not escape into Qt's event loop, so slots wrap their work in this. What f did
// before it threw stays done, and the caller carries on after the call.
void guard(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ui::showError(e, ui::Icon::Error);
    }
}

}  // namespace vimbo::taxinvoice
