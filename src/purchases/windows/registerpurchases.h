#pragma once

namespace vimbo::purchases {

// Registers the purchase windows under their form names (see
// customers/hub/newslipcontract.h); called once at start-up.
void registerPurchaseWindows();

}  // namespace vimbo::purchases
