#include "core/businessnumber.h"

namespace vimbo {

QString bizNoDigits(const QString& number) {
    QString digits;
    for (QChar c : number)
        if (c >= u'0' && c <= u'9') digits += c;
    return digits;
}

QString formatBizNo(const QString& number) {
    const QString trimmed = number.trimmed();
    const QString digits = bizNoDigits(trimmed);
    // Only hyphens and blanks may stand between the digits of a business number.
    for (QChar c : trimmed)
        if (!(c >= u'0' && c <= u'9') && c != u'-' && c != u' ') return trimmed;
    if (digits.size() != 10) return trimmed;
    return digits.left(3) + u'-' + digits.mid(3, 2) + u'-' + digits.mid(5);
}

}  // namespace vimbo
