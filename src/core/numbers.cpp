/*
 * Parses typed numbers and enforces the limits on amounts and quantities. Parsing reports bad
 * input as nullopt, while the require functions throw errors whose Korean message names the field.
 * The range check builds on the finite check.
 */
#include "core/numbers.h"

#include <cmath>

namespace vimbo {

QString notFiniteMessage(const QString& field) {
    return QStringLiteral("[ 입력값 오류 ]\r\r[%1] 항목에는 숫자만 입력할 수 있습니다.\r"
                          "(nan, inf 같은 값은 저장할 수 없습니다.)")
        .arg(field);
}

NotFiniteError::NotFiniteError(const QString& field)
    : Error("number not finite", notFiniteMessage(field), field) {}

void requireFinite(double value, const QString& field) {
    if (!std::isfinite(value)) throw NotFiniteError(field);
}

std::optional<double> parseTypedNumber(const QString& text) {
    QString t = text.trimmed();
    // Commas are dropped wherever they stand, so "1,2,3" reads as 123.
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

namespace {

double largest(Measure m) { return m == Measure::Amount ? kLargestAmount : kLargestQuantity; }

}  // namespace

QString rangeText(Measure measure) {
    return measure == Measure::Amount
               ? QStringLiteral("999,999,999,999원을 넘는 금액은 입력할 수 없습니다.")
               : QStringLiteral("999,999,999를 넘는 수량은 입력할 수 없습니다.");
}

QString rangeMessage(const QString& field, Measure measure) {
    return QStringLiteral("'%1': ").arg(field) + rangeText(measure);
}

OutOfRangeError::OutOfRangeError(const QString& field, Measure measure)
    : Error("number out of range", rangeMessage(field, measure), field) {}

bool inRange(double value, Measure measure) {
    // The limit itself is allowed, in both directions.
    return std::isfinite(value) && std::fabs(value) <= largest(measure);
}

void requireInRange(double value, Measure measure, const QString& field) {
    // Comes first so that nan is reported as not a number rather than as too large.
    requireFinite(value, field);
    if (!inRange(value, measure)) throw OutOfRangeError(field, measure);
}

}  // namespace vimbo
