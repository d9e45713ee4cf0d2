#pragma once
// Covered_Slip_Marking: the slips a consolidated invoice sums are marked as
// covered (SAEGUM_PRINT NULL, SAEGUM_PRINT_INT the invoice's key) and each
// gets one TOP_SG_HISTORY row. The invoice's save and its marking run in one
// transaction, so an invoice never stands with only some of its slips marked.
//
//   TSaeGumMiFormA::RzBitBtn4_4Click, TSaeGumMiFormA::RzBitBtn4Click (a
//   consolidated invoice) -> markCoveredSlips
#include <vector>

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::taxinvoice {

// Inside the caller's transaction (no commit, no retry). Per key, in order: a
// slip found available (marked neither NULL, covered, nor "1", an invoice of
// its own) is marked by key without audit stamps and gets one history row (its
// key, "1", the invoice key, its date); a slip gone or not available is passed
// over, so no slip is covered twice and no slip gets a second history row for
// one invoice. Callers that must refuse such a slip check it first
// (holdSlipsToCover). Returns how many slips it marked. History keys are
// taken as one block beforehand (committed apart).
int markCoveredSlips(db::Connection& conn, db::Transaction& tr, int invoiceKey,
                     const std::vector<int>& slipKeys);
// The same in one transaction of its own; tells the windows after the commit.
int markCoveredSlips(db::Connection& conn, int invoiceKey, const std::vector<int>& slipKeys);

}  // namespace vimbo::taxinvoice
