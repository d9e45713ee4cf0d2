#pragma once
// Purchase and quotation twins of the sale totals (saletotals.h).
//   TMain_Form.RzBitBtn23Click  computePurchaseTotals  (hidden button "구매_계산")
//   TMain_Form.RzBitBtn24Click  computeQuotationTotals (hidden button "견적_계산"), used by
//   the editor of quotations, purchase orders, bills, delivery notes, work
//   instructions, requests and statements.
#include "core/money/saletotals.h"

namespace vimbo::money {

// Purchase: no profit; "세포함" VAT unrounded; the VAT correction MI_VAT_OC
// is added; the purchase-side columns carry the total and the payable.
TotalsResult computePurchaseTotals(db::Connection& conn, int headerKey);
TotalsResult computePurchaseTotals(db::Connection& conn, db::Transaction& tr, int headerKey);

// Quotation family: writes the total, supply value, VAT, name, quantity total
// and amount in words only; a header of kind text "견적2" keeps its name.
TotalsResult computeQuotationTotals(db::Connection& conn, int headerKey);
TotalsResult computeQuotationTotals(db::Connection& conn, db::Transaction& tr, int headerKey);

}  // namespace vimbo::money
