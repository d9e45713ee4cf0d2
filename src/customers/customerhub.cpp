/*
 * Holds the single hub instance and forwards slip requests to its callback when set.
 */
#include "customers/customerhub.h"

namespace vimbo::customers {

CustomerHub& customerHub() {
    static CustomerHub hub;
    return hub;
}

void showSlip(int customerKey, int slipKey) {
    if (customerHub().showSlip) customerHub().showSlip(customerKey, slipKey);
}

}  // namespace vimbo::customers
