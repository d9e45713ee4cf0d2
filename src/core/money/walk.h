#pragma once
// The balance walk inside a caller's transaction (for the money routines only).
#include "core/money/balance.h"

namespace vimbo::money::detail {

// The walk of the session's mode (hosted or standard).
BalanceWalk sessionBalanceWalk();

// Walks one customer inside tr and writes what changed, the customer row included.
BalanceResult walkInTransaction(db::Connection& conn, db::Transaction& tr, int customerKey,
                                BalanceWalk walk);

// Tells the windows (after the commit) that the customer's balance changed
// (any customer when customerKey < 0) and, with slipList, its slips.
void announceCustomerChanges(int customerKey, bool slipList);

}  // namespace vimbo::money::detail
