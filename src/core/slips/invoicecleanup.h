#pragma once
// The administrator's clean-ups delete an invoice whole, with every slip it
// covers, or nothing. One check, inside the clean-up's own transaction and
// after it has taken its locks (so that a send claimed on another PC in the
// meantime is seen: the claim's committed row meets those locks), refuses,
// naming the invoice (kind, date, serial, customer), while
//   - a row the clean-up would delete carries a send not settled ("SENDING",
//     "CHECK"): the service may be taking it this moment;
//   - an invoice it would delete covers a slip that would stay (another
//     customer's, a branch's under its head office's invoice, a date outside);
//   - a slip it would delete is covered by an invoice that would stay, or
//     named by a standing accepted invoice that would stay and would get it
//     back once the invoice covering it goes (an invoice doubled by a late
//     acceptance, releasedrecord.h standingNamers): such an invoice counts
//     as covering the slip, so it goes with the slip or stops the clean-up;
//   - a slip it would delete carries a card payment that an invoice which
//     would stay took off its sums (core/slips/cardsoff.h);
//   - an invoice released without proof that the settles still wait for
//     (releasedrecord.h waitedRecordSql: not the administrator's release, and
//     not past the day from which it is asked no more) names a slip it would
//     delete, or a card collection it took off, or would stand again inside
//     it (its date and customer): the service's later acceptance would bring
//     it back (core/slips/releasedrecord.h).
// Who holds a slip is the guard's rule (invoiceguard.h, coveredHoldSql).
//
//   sales::deleteSlipsThrough ("전표 기간 일괄삭제")  -> refuseCuttingInvoices
//   signin::resetData ("자료 초기화", items 1 and 2)  -> refuseCuttingInvoices
#include <QString>

#include "core/db/fbconnection.h"
#include "core/error.h"

namespace vimbo::slips {

// The slip headers a clean-up deletes: an SQL condition over PANMAETOP in
// which every %1 stands for the table's alias (empty: every header, so that
// nothing can be cut and only the sends and records are checked), its
// parameters in the order they appear, and the index that reads it (named in
// the statements' plans; empty leaves the plan to the engine). It reads only
// PANMAEDATE and GOGAEKCOUNT, which a released invoice's record is read by too.
struct CleanUpSet {
    QString condition;
    db::Params params;
    QString index;
};

// The refusal of a clean-up that would cut an invoice: nothing was deleted.
class CleanUpRefused : public Error {
  public:
    using Error::Error;
};

// Inside tr, before the clean-up deletes anything: throws CleanUpRefused
// naming the invoice for the first case above it finds.
void refuseCuttingInvoices(db::Connection& conn, db::Transaction& tr, const CleanUpSet& set);

}  // namespace vimbo::slips
