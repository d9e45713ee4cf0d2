#pragma once
// Numbers from outside (typed, imported, read from a workbook) are finite:
// "nan", "inf" and "-inf" read as numbers to the C library but are refused at
// every edge and never stored.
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

}  // namespace vimbo
