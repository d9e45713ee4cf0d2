/*
 * Brings amounts to multiples of a unit and spells amounts in Korean number words, throwing
 * MoneyError where the result would not fit. Rounding divides in long double, truncates through
 * truncChecked and multiplies back through mulChecked, so both steps are range-checked. Spelling
 * first turns the amount into decimal digits, then walks them from the left in groups of four
 * places. Calls share nothing but constant tables.
 */
#include "core/money/rounding.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace vimbo {

namespace {

[[noreturn]] void overflow() {
    throw MoneyError(QStringLiteral("[금액 계산 오류] 금액이 계산할 수 있는 범위를 넘었습니다."));
}

// Truncation toward zero to 64 bits; a quotient outside the range is an error,
// never undefined behaviour.
std::int64_t truncChecked(long double x) {
    constexpr long double lim = 9223372036854775808.0L;  // 2^63, exact in long double
    long double t = std::truncl(x);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too;
    // -2^63 itself passes and 2^63 does not.
    if (!(t >= -lim && t < lim)) overflow();
    return static_cast<std::int64_t>(t);
}

std::int64_t mulChecked(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) overflow();
    return r;
}

}  // namespace

double roundHalfEven(double value) {
    if (!std::isfinite(value)) overflow();
    // The default floating-point rounding is to nearest, ties to even.
    return std::nearbyint(value);
}

std::int64_t Round_By_Unit(std::int64_t mode, std::int64_t unit, double value) {
    if (mode != kRoundUp && mode != kRoundHalfAway && mode != kRoundTowardZero)
        throw MoneyError(
            QStringLiteral("[금액 계산 오류] 반올림 방식 %1 은(는) 없습니다.").arg(mode));
    if (unit == 0) throw MoneyError(QStringLiteral("[금액 계산 오류] 반올림 단위가 0 입니다."));
    if (!std::isfinite(value)) overflow();

    const long double v = value;
    if (mode == kRoundHalfAway && unit == 1) return truncChecked(v >= 0 ? v + 0.5L : v - 0.5L);

    const long double q = v / static_cast<long double>(unit);
    switch (mode) {
        case kRoundUp: {
            // Truncation cuts toward zero, so only a positive remainder needs one more unit: 1234
            // by 100 gives 12.34, 12, then 13 and 1300, while -1234 gives -12 and -1200.
            std::int64_t c = truncChecked(q);
            if (q - static_cast<long double>(c) > 0 && __builtin_add_overflow(c, 1, &c)) overflow();
            return mulChecked(c, unit);
        }
        case kRoundHalfAway:
            return mulChecked(truncChecked(q >= 0 ? q + 0.5L : q - 0.5L), unit);
        default:
            return mulChecked(truncChecked(q), unit);
    }
}

namespace {

const char* const kDigit[2][10] = {{"", "일", "이", "삼", "사", "오", "육", "칠", "팔", "구"},
                                   {"", "壹", "貳", "參", "四", "五", "六", "七", "八", "九"}};
const char* const kPlace[2][4] = {{"", "십", "백", "천"}, {"", "拾", "百", "千"}};
const char* const kGroup[2][4] = {{"", "만", "억", "조"}, {"", "萬", "億", "兆"}};

// Decimal digits of the integer part of a (a >= 0) as the general number
// format writes them: 15 significant digits, the fraction cut off.
QByteArray integerDigits(long double a) {
    if (a >= 1e15L) {
        char buf[64];
        // A longer number is cut at 63 characters, which still exceeds the 16 digits Pay_To_Hangul
        // accepts.
        std::snprintf(buf, sizeof buf, "%.0Lf", std::truncl(a));
        return QByteArray(buf);
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14Le", a);  // d.dddddddddddddde±XX
    const char* e = std::strchr(buf, 'e');
    const int exponent = std::atoi(e + 1);
    if (exponent < 0) return {};
    QByteArray mantissa;
    for (const char* p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9') mantissa += *p;
    // 12345 prints as 1.23450000000000e+04, so five mantissa digits are kept. The padding serves
    // an amount just under 10^15 that rounds up to exponent 15 and needs 16 digits.
    QByteArray digits = mantissa.left(exponent + 1);
    while (digits.size() < exponent + 1) digits += '0';
    return digits;
}

}  // namespace

QString Pay_To_Hangul(int style, long double value) {
    if (style != 1 && style != 2)
        throw MoneyError(
            QStringLiteral("[금액 계산 오류] 한글 금액 방식 %1 은(는) 없습니다.").arg(style));
    const long double a = std::fabs(value);
    if (!std::isfinite(a)) overflow();
    const QByteArray digits = integerDigits(a);
    const int n = int(digits.size());
    // kGroup has four words of four places each; a 17th digit would index past it.
    if (n > 16) overflow();
    const int s = style - 1;
    QString out;
    bool groupHasDigit = false;
    for (int i = 0; i < n; ++i) {
        const int r = n - 1 - i;
        const int group = r / 4, place = r % 4;
        const int d = digits[i] - '0';
        if (d != 0) {
            groupHasDigit = true;
            out += QString::fromUtf8(kDigit[s][d]);
            out += QString::fromUtf8(kPlace[s][place]);
        }
        // The group word follows only if one of its four places had a digit: 100,000,500 becomes
        // 일억오백, without 만.
        if (place == 0 && groupHasDigit) {
            groupHasDigit = false;
            out += QString::fromUtf8(kGroup[s][group]);
        }
    }
    return out;
}

}  // namespace vimbo
