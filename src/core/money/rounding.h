#pragma once
// The two pure money routines every amount of the program goes through:
// bringing an amount to a multiple of a rounding unit, and writing an amount in
// Korean number words. Quotients are taken in long double (80-bit on x86-64).
#include <QString>
#include <cstdint>

#include "core/error.h"

namespace vimbo {

// Modes of Round_By_Unit.
inline constexpr std::int64_t kRoundUp = 1;          // ceiling of value / unit
inline constexpr std::int64_t kRoundHalfAway = 2;    // nearest, halves away from zero
inline constexpr std::int64_t kRoundTowardZero = 3;  // truncation

// A rounding that has no answer: a unit of 0, an unknown mode or style, a value
// that is not a number, or a result outside 64 bits. what() is Korean text for
// the user.
class MoneyError : public Error {
  public:
    explicit MoneyError(const QString& message) : Error(message) {}
    const QString& message() const { return userMessage(); }
};

// Value brought to a multiple of Unit by Mode (1 up, 2 half away from zero,
// 3 toward zero). Mode 1 keeps the quotient in 64 bits, so amounts beyond
// 2^31 units round right. Throws MoneyError for a unit of 0, a mode other than
// 1, 2 or 3, a value that is not finite, and a quotient or product that leaves
// the signed 64-bit range.
std::int64_t Round_By_Unit(std::int64_t mode, std::int64_t unit, double value);

// Value to the nearest whole won, halves to the even neighbour (1,000.5 gives
// 1,000, 1,001.5 gives 1,002). Kept as a double, so no amount is too wide.
// Throws MoneyError for a value that is not finite.
double roundHalfEven(double value);

// The integer part of |Value| in Korean number words: style 1 Hangul
// ("일만이천삼백사십오"), style 2 Hanja ("壹萬貳千參百四拾五"). The digits are
// those of the value written with 15 significant digits, the fraction dropped;
// 0 and amounts below 1 give the empty text. Amounts from 10^15 are written
// from their exact integer part; from 10^16 ("만조") there is no group word
// left and MoneyError is thrown, as for a style other than 1 or 2.
QString Pay_To_Hangul(int style, long double value);

}  // namespace vimbo
