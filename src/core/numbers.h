#pragma once
// Numbers from outside (typed, imported, read from a workbook) are finite:
// "nan", "inf" and "-inf" read as numbers to the C library but are refused at
// every edge and never stored. Amounts, prices and quantities also stay
// within one range, and so does every line and slip total before it is
// stored; sums a report adds up are not refused.
#include <QString>
#include <optional>

#include "core/error.h"

namespace vimbo {

// A number that is not finite, refused for one field.
class NotFiniteError : public Error {
  public:
    explicit NotFiniteError(const QString& field);
};

// The Korean text that names the field.
QString notFiniteMessage(const QString& field);

// Throws NotFiniteError naming field when value is nan or infinite.
void requireFinite(double value, const QString& field);

// A number as a user types it ("1,234.5", spaces around): nullopt when empty,
// not a number, or not finite.
std::optional<double> parseTypedNumber(const QString& text);

// ---- the range of amounts and quantities ----------------------------------

// An amount or price in won, and a quantity, may be this large either way.
inline constexpr double kLargestAmount = 999'999'999'999.0;
inline constexpr double kLargestQuantity = 999'999'999.0;

enum class Measure { Amount, Quantity };

// A number beyond its measure's range, refused for one field.
class OutOfRangeError : public Error {
  public:
    OutOfRangeError(const QString& field, Measure measure);
};

// What follows the field's name in a refusal:
// "999,999,999,999원을 넘는 금액은 입력할 수 없습니다."
QString rangeText(Measure measure);
// "'공급가액': 999,999,999,999원을 넘는 금액은 입력할 수 없습니다."
QString rangeMessage(const QString& field, Measure measure);
// Whether value is finite and within the measure's range.
bool inRange(double value, Measure measure);

// Throw NotFiniteError or OutOfRangeError naming field.
void requireInRange(double value, Measure measure, const QString& field);
inline void requireAmount(double value, const QString& field) {
    requireInRange(value, Measure::Amount, field);
}
inline void requireQuantity(double value, const QString& field) {
    requireInRange(value, Measure::Quantity, field);
}

}  // namespace vimbo
