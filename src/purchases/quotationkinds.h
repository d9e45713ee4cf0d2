#pragma once
// The title of a quotation-family slip: its kind on the header and every
// line, the remark lines the company fills in by default, and the totals, in
// one transaction.
//
//   TGeun_IN_Form::RzComboBox2Change -> changeQuotationKind
#include <QString>

#include "core/db/fbconnection.h"
#include "core/money/saletotals.h"

namespace vimbo::purchases {

struct KindChangeResult {
    bool slipGone = false;  // another PC deleted the slip: nothing written
    money::TotalsResult totals;
};

// item is the title list's item (0..7); -1 (none chosen) only recomputes the
// totals, from the header as stored with the title written.
// Remarks: a quotation-like title fills BIGO_1 with the company's SYS_GITA_1
// when both remark lines are empty; the purchase order clears both when they
// still hold the company's defaults; the official letter leaves them.
KindChangeResult changeQuotationKind(db::Connection& conn, int headerKey, int item);
KindChangeResult changeQuotationKind(db::Connection& conn, db::Transaction& tr, int headerKey,
                                     int item);

}  // namespace vimbo::purchases
