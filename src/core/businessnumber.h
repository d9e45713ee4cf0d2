#pragma once
// Business registration numbers as users type and store them: with hyphens
// ("105-81-12345") or as ten digits ("1058112345"). Stored values are never
// rewritten; checks compare the digits and prints add the hyphens.
#include <QString>

namespace vimbo {

// The digits of a number as typed, every other character left out.
QString bizNoDigits(const QString& number);

// A number of ten digits as printed, 3-2-5 ("105-81-12345"), whether it was
// stored with hyphens or without; anything else (a resident number, a number
// with too few or too many digits, an empty one) comes back as stored,
// outer blanks removed.
QString formatBizNo(const QString& number);

}  // namespace vimbo
