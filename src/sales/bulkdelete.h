#pragma once
// Bulk deletion of one customer's slips from the first one up to a day: every
// slip of the period goes with its lines and their stock given back, and one
// carried-forward receivable slip dated that day takes their place, so the
// customer's receivable stays what it was. All of it is one transaction: a
// failure anywhere leaves every slip, the stock and the receivable as they
// were.
//
//   TPanMae_Del_Form.RzBitBtn1Click -> signin::checkAdministratorPassword,
//                                      then deleteSlipsThrough
#include <QDate>

#include "core/db/fbconnection.h"
#include "core/money/balance.h"

namespace vimbo::sales {

struct BulkDeleteResult {
    bool nothing = false;  // no slip in the period: nothing was written
    int slips = 0;         // headers deleted
    int lines = 0;         // lines deleted
    int reversed = 0;      // lines whose stock was given back
    double carried = 0;    // the receivable at the cut-off, on the carried slip
    int carriedKey = 0;    // the carried slip's key
};

// Inside the caller's transaction (no commit, no retry). progress gets the
// slip about to go (1 … slips) out of the slips of the period.
BulkDeleteResult deleteSlipsThrough(db::Connection& conn, db::Transaction& tr, int customerKey,
                                    const QDate& cutOff, const money::ProgressFn& progress = {});
// The same in one snapshot transaction of its own, run again from the start
// on an update conflict (another PC deleting the same slips finds them gone).
BulkDeleteResult deleteSlipsThrough(db::Connection& conn, int customerKey, const QDate& cutOff,
                                    const money::ProgressFn& progress = {});

}  // namespace vimbo::sales
