#pragma once
// The VAT split every slip figure goes through: a line's supply, VAT and
// amount by the slip's VAT mode, and the total of a "세별도" slip from its
// supply by the rounding setting P_GITA_13. The totals, the ledger and the
// statements use these, so a printed split never differs from a stored one.
#include <QString>

namespace vimbo::money {

// The line's split by the slip's VAT mode ("면세", "영세", "세별도",
// "세포함"); gb gets the line's VAT text. False, and nothing set, for any
// other mode.
bool lineVat(const QString& mode, double amount, QString& gb, double& gong, double& vat,
             double& hap);

// Total of a "세별도" slip whose supply is the given whole amount: supply × 1.1
// rounded half away from zero ("1"), truncated ("2", or a supply not above 0)
// or rounded up (any other value).
long double addedVatTotal(long double supply, const QString& gita13);

}  // namespace vimbo::money
