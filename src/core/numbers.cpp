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
    t.remove(QLatin1Char(','));
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

double largestOf(Measure measure) {
    switch (measure) {
        case Measure::Amount:
            return kLargestAmount;
        case Measure::Quantity:
            return kLargestQuantity;
        case Measure::Percent:
            return kLargestPercent;
    }
    return kLargestAmount;
}

QString rangeText(Measure measure) {
    switch (measure) {
        case Measure::Amount:
            break;
        case Measure::Quantity:
            return QStringLiteral("999,999,999를 넘는 수량은 입력할 수 없습니다.");
        case Measure::Percent:
            return QStringLiteral("1,000%를 넘는 비율은 입력할 수 없습니다.");
    }
    return QStringLiteral("999,999,999,999원을 넘는 금액은 입력할 수 없습니다.");
}

QString rangeMessage(const QString& field, Measure measure) {
    return QStringLiteral("'%1': ").arg(field) + rangeText(measure);
}

OutOfRangeError::OutOfRangeError(const QString& field, Measure measure)
    : Error("number out of range", rangeMessage(field, measure), field) {}

bool inRange(double value, Measure measure) {
    return std::isfinite(value) && std::fabs(value) <= largestOf(measure);
}

void requireInRange(double value, Measure measure, const QString& field) {
    requireFinite(value, field);
    if (!inRange(value, measure)) throw OutOfRangeError(field, measure);
}

std::optional<QString> businessNumberDigits(const QString& text) {
    QString digits = text.trimmed();
    digits.remove(QLatin1Char('-'));
    if (digits.size() != 10 && digits.size() != 13) return std::nullopt;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    return digits;
}

QString businessNumberForm(const QString& digits) {
    if (digits.size() == 13) return digits.left(6) + QLatin1Char('-') + digits.mid(6);
    return digits.left(3) + QLatin1Char('-') + digits.mid(3, 2) + QLatin1Char('-') + digits.mid(5);
}

QString businessNumberText(const QString& text) {
    return QStringLiteral("사업자번호는 숫자 10자리(또는 주민등록번호 13자리)여야 합니다. (%1)")
        .arg(text);
}

void requireBusinessNumber(const QString& text, const QString& field) {
    if (text.trimmed().isEmpty() || businessNumberDigits(text)) return;
    throw Error("business number malformed",
                QStringLiteral("[ 입력값 오류 ] '%1': ").arg(field) + businessNumberText(text),
                field);
}

}  // namespace vimbo
