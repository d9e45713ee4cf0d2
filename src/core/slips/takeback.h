#pragma once
// A new slip's header taken back when its window closes with nothing added.
// The customer window writes the header at open (customers/newslips.h); a
// close that finds it as written (still "전표작성중..", no line, no amount,
// no pallet) deletes it by key and nothing else: no customer row, no walk.
// Nothing counted it (a zero header moves no balance, and the database
// keeps no place for it: PANMAETOP_WALK_LEFT), and no one else refers to it,
// so whatever another PC holds, the close neither waits nor leaves a box.
//
//   SlipEditorBase::takeBackEmptySlip      -> takeBackNewHeader
//   ledgers::collection::discard / close   -> takeBackNewHeader
namespace vimbo::db {
class Connection;
}

namespace vimbo::slips {

enum class TakeBack {
    Removed,  // deleted
    NotBare,  // something was added (a line, an amount, a name): the usual close runs
    Held,     // another PC holds the header row itself: taken back once the hold ends
    Gone,     // no such header
};

struct TakenBack {
    TakeBack outcome = TakeBack::Gone;
    int customerKey = -1;  // the header's customer as stored (-1 when none or gone)
};

// In one short transaction of its own that never waits; a removed header's
// slips change is told after the commit. A header held by another PC is
// noted as left (its window closed on it, so nothing writes it any more) and
// taken back by the next takeBackLeftHeaders once the hold ends.
TakenBack takeBackNewHeader(db::Connection& conn, int headerKey);

// Takes back, each as above, the headers this PC's take-backs found held; one
// still held, or with something added meanwhile, is left as it is (still
// held: tried again next time; anything else: forgotten). Run after every
// take-back and every slip close and collection of this PC, so that a left
// header goes with the next close once the other PC's walk ended, not with
// the next working day's clean-up. Never throws; returns how many went.
int takeBackLeftHeaders(db::Connection& conn);

}  // namespace vimbo::slips
