#pragma once
// The one-time re-tidy of collection and payment slips that carry product
// lines: a collection with lines becomes a sale, a payment with lines a
// purchase, with its money columns cleared and its totals and the customer's
// running balance recomputed. The customer window's Button10Click runs it.
//
//   TMain_GoGaek_Form::Button10Click -> retidyCollectionSlips
#include <QString>
#include <vector>

#include "core/db/fbconnection.h"
#include "core/money/balance.h"

namespace vimbo::customers::retidy {

inline const QString kDoneMessage = QStringLiteral("전표자료 수금/지불자료 재정리 완료");
// SYS_FIELDS_UPGRADE of SYSUSER, read as a whole number (empty is 0): the
// re-tidy runs while it is kLastBefore or less and sets it to kDone first.
inline const QString kMarkerColumn = QStringLiteral("SYS_FIELDS_UPGRADE");
constexpr int kLastBefore = 907012;
constexpr int kDone = 907013;

// A slip to convert.
struct Candidate {
    int header = 0;
    int customer = 0;
    int kind = 0;  // 3 collection or 4 payment
};

// Collections and payments of an existing customer dated after 2019-01-01
// that have lines, by customer, date and key. One statement.
std::vector<Candidate> findCandidates(db::Connection& conn);

struct Result {
    bool ran = false;  // false: the marker said it had run already
    int converted = 0;
    int customersWalked = 0;
};

// Tests and sets the marker, then converts each slip in a transaction of its
// own (kind, kind text, the twelve money columns at 0, then the sale or
// purchase totals; a collection an invoice holds is left as it is), then walks the running balance
// of every converted customer. An error ends the run: the slip at hand stays as it was, the
// customers converted so far are walked, the marker stays set, and the error
// is passed on. progress(value, maximum) follows slips, then customers.
Result retidyCollectionSlips(db::Connection& conn, const money::ProgressFn& progress = {});

}  // namespace vimbo::customers::retidy
