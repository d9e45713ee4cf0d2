#pragma once
// The sales editor's "재고확인" of its current product: the product window's
// one-product recompute, except that under the part-number identity
// (P_GUGAEK5 "3") each warehouse is summed over the lines of the product's
// part number, also when it is empty (then lines without one), and of its unit
// when it has one.
//
//   TPanMae_IN_Form::RzBitBtn15Click -> recheckProductStock
#include "products/stockrecompute.h"

namespace vimbo::db {
class Connection;
}

namespace vimbo::sales {

// Asks and tells as the product window's recompute does; the agreement is
// always announced.
products::RecomputeResult recheckProductStock(db::Connection& conn, int productKey);

// The warehouse check alone (the totals agree): each warehouse column whose
// lines differ takes their sum, in one locked transaction. False when the
// product is gone.
bool recheckWarehouses(db::Connection& conn, int productKey, bool partNoIdentity);

}  // namespace vimbo::sales
