/*
 * Keeps an amount field in two texts, a bare one while it has the focus and a grouped one
 * otherwise, switched by typing_. The focus handlers set that flag before they redraw, since
 * textFromValue picks the form by it. validate and valueFromText both drop the commas first, so
 * grouped text can be read back.
 */
#include "ledgers/windows/currencyedit.h"

#include <cmath>

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>

#include "core/displayformat.h"

namespace vimbo::ledgers {

namespace {
QString plain(QString t) {
    t.remove(QLatin1Char(','));
    return t.trimmed();
}
}  // namespace

CurrencyEdit::CurrencyEdit(QWidget* parent) : QDoubleSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setRange(-999999999999.0, 999999999999.0);
    setDecimals(2);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setGroupSeparatorShown(false);
}

QValidator::State CurrencyEdit::validate(QString& text, int&) const {
    const QString t = plain(text);
    // Half-typed text may stand; valueFromText reads both forms as 0.
    if (t.isEmpty() || t == QLatin1String("-")) return QValidator::Intermediate;
    // Plain figures only: the number parser would also take "nan", "inf" and
    // exponents, which are no amounts.
    static const QRegularExpression figures(QStringLiteral("^-?[0-9]*\\.?[0-9]*$"));
    if (!figures.match(t).hasMatch()) return QValidator::Invalid;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return QValidator::Invalid;
    if (v < minimum() || v > maximum()) return QValidator::Invalid;
    // "1.25" has two decimals and passes, "1.255" has three and does not.
    const int dot = t.indexOf(QLatin1Char('.'));
    if (dot >= 0 && t.size() - dot - 1 > decimals()) return QValidator::Invalid;
    return QValidator::Acceptable;
}

double CurrencyEdit::valueFromText(const QString& text) const {
    bool ok = false;
    const double v = plain(text).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QString WonTotalEdit::textFromValue(double value) const {
    return fmt::formatFloat(value, QStringLiteral("#,###"));
}

QString CurrencyEdit::textFromValue(double value) const {
    // 1250.50 is edited as "1250.5" and 1250.00 as "1250".
    if (typing_) return value == 0 ? QString() : QString::number(value, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    // ",0.##": thousands separated, up to two decimals.
    QString s = QLocale(QLocale::English).toString(value, 'f', 2);
    if (s.endsWith(QLatin1String(".00")))
        s.chop(3);
    else if (s.contains(QLatin1Char('.')) && s.endsWith(QLatin1Char('0')))
        s.chop(1);
    return s;
}

void CurrencyEdit::focusInEvent(QFocusEvent* event) {
    typing_ = true;
    lineEdit()->setText(textFromValue(value()));
    QDoubleSpinBox::focusInEvent(event);
    // Selecting waits for the event loop, because the mouse press that brought the focus would
    // clear the selection again.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) selectAll();
    });
}

void CurrencyEdit::focusOutEvent(QFocusEvent* event) {
    // Read before the base handler runs, whose correction mode would put the previous amount back
    // for empty text: clearing 1,250 must give 0.
    const double v = valueFromText(lineEdit()->text());
    typing_ = false;
    QDoubleSpinBox::focusOutEvent(event);
    setValue(v);
    lineEdit()->setText(textFromValue(value()));
}

}  // namespace vimbo::ledgers
