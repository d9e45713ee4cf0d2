#pragma once
// The header save rule's split of a slip's supply value and VAT into its
// sale-side (PM_GONG, PM_VAT) or purchase-side (MI_GONG, MI_VAT) columns, for
// writers that insert headers without the slip routines (the imports).
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace vimbo::money {

// The four columns for "판 매" and "구 매" (whole numbers, halves to even);
// nothing for any other kind text.
std::vector<std::pair<QString, QVariant>> headerSideCopies(const QString& kindText, double supply,
                                                           double vat);

}  // namespace vimbo::money
