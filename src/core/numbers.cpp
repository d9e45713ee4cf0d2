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

}  // namespace vimbo
