/*
 * Turns the text of an amount box into an optional number and back, and swaps between the grouped
 * and the plain form of the same value as focus comes and goes.
 */
#include "taxinvoice/windows/amountedit.h"

#include <QFocusEvent>
#include <QTimer>
#include <cmath>

#include "core/displayformat.h"
#include "core/ui/typedfigure.h"
#include "taxinvoice/invoiceamounts.h"

namespace vimbo::taxinvoice {

namespace {
const QString kFormat = QStringLiteral(",0.##;-,0.##");
}

AmountEdit::AmountEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new ui::TypedFigure(this));
}

void AmountEdit::setMeasure(Measure measure) {
    // The old validator is a child of the box and would stay until the box dies, so it is deleted
    // here, after the new one has taken its place.
    const QValidator* before = validator();
    setValidator(new ui::TypedFigure(this, measure));
    delete before;
}

std::optional<double> AmountEdit::amount() const {
    QString t = text();
    t.remove(QLatin1Char(','));
    t = t.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A lone minus sign, a number just begun, counts as 0. Other unreadable text counts as no
    // value.
    if (!ok || !std::isfinite(v))
        return t == QLatin1String("-") ? std::optional<double>(0.0) : std::nullopt;
    return v;
}

void AmountEdit::setAmount(std::optional<double> value) {
    if (!value) {
        setText(QString());
        return;
    }
    const bool typing = hasFocus() && !keepFormat_;
    setText(typing ? plainAmountText(*value) : fmt::formatFloat(*value, kFormat));
}

void AmountEdit::focusInEvent(QFocusEvent* event) {
    const std::optional<double> v = amount();
    {
        // Showing the same value another way is no change of the amount.
        const QSignalBlocker quiet(this);
        if (v && *v == 0)
            setText(QString());
        else if (v && !keepFormat_)
            setText(plainAmountText(*v));
    }
    QLineEdit::focusInEvent(event);
    // Selecting waits for the event loop, since the mouse click that gave the focus would
    // otherwise place the cursor afterwards and undo the selection.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) selectAll();
    });
}

void AmountEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Leaving an empty box writes 0, so amount() then returns 0 and no longer nullopt.
    const std::optional<double> v = amount();
    const QSignalBlocker quiet(this);
    setText(fmt::formatFloat(v.value_or(0), kFormat));
}

}  // namespace vimbo::taxinvoice
