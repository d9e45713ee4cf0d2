#pragma once
// The purchase editor's two invoice dialogs: the invoice received from the
// supplier flagged on the purchase slip itself, and the slip's VAT adjusted to
// the supplier's invoice. Each writes the slip header by key in one
// transaction that holds the header; a slip another PC deleted writes nothing.
//
//   TMaeIB_IN_SaeGum_Form::RzBitBtn4Click ("저장 하기") -> flagPurchaseInvoice
//   TPan_VAT::bt_ExcelClick ("적용")                   -> adjustPurchaseVat
#include <QString>
#include <optional>

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::taxinvoice {

enum class PurchaseInvoiceMode { Paper, Electronic };

// SAEGUM_PRINT "1", SAEGUM_CODE_GUBUN 17 (paper) or 19 (electronic) and the
// claim mark; electronic also the serial "전자매입" and the invoice title by
// the slip's VAT mode. An earlier mark is overwritten. False when the slip is gone.
bool flagPurchaseInvoice(db::Connection& conn, int slipKey, PurchaseInvoiceMode mode,
                         const QString& claim);

// The title an electronic purchase invoice takes for a VAT mode; empty keeps
// the stored one.
QString purchaseInvoiceTitle(const QString& vatMode);

struct VatAdjustment {
    double lineTotal = 0;  // T: the lines' amounts summed, truncated
    double vat = 0;        // TOPGITAN1 = V + A
    double total = 0;      // PANMAEPAY = TOPGITAN2 + TOPGITAN1
};
// The slip's VAT worked out afresh from its lines under its VAT mode, in
// whole won, plus the adjustment A: MI_VAT_OC := A, TOPGITAN1 and PANMAEPAY
// rewritten; the supply value stays. nullopt when the slip is gone.
std::optional<VatAdjustment> adjustPurchaseVat(db::Connection& conn, int slipKey,
                                               double adjustment);
std::optional<VatAdjustment> adjustPurchaseVat(db::Connection& conn, db::Transaction& tr,
                                               int slipKey, double adjustment);

}  // namespace vimbo::taxinvoice
