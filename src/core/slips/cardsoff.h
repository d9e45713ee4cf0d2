#pragma once
// The card payments a consolidated invoice took off its sums ("1번
// 판매금액에서 카드수금액 제외한 합계집계"): every card payment (NCACHE) of
// the buyer's own slips of the period, of any kind, card collections
// included. They are part of what the invoice summed, though most of the
// slips they sit on are not slips it covers: the invoice records them with
// those slips when it is issued (TOP_SG_CARDS_OFF, TOP_SG_CARD_SLIP), the
// guard holds each such slip's customer, date and card payment while the
// invoice stands (invoiceguard.h), and a late acceptance, a take-back's
// return and the update's mending compare them with the same sum now
// (releasedrecord.h).
//
//   taxinvoice/consolidation (the sum, and its check under the claim) -> periodCardSlips
//   the consolidated issues and saves, under their claim  -> keepCardsTakenOff
//   core/slips/releasedrecord (an invoice standing again, slips going back to
//       one, the mending)                                  -> cardsTakenOff, cardsApart,
//                                                             moveCardsTakenOff, dropCardsTakenOff
//   core/slips/invoicemarks, slipdelete, invoicecleanup, the guard's trigger
//       (what holds a slip's card payment, and what may not come into
//       its period)                                      -> cardHeldSql, cardHoldersSql,
//                                                             cardEnteringSql, cardBoundColumns
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/slips/releasedrecord.h"

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::slips {

// A slip with a card payment, as its sum read it.
struct CardSlip {
    int key = 0;
    int customerKey = 0;
    QDate date;
    double cards = 0;  // NCACHE
};

// The customer's own slips dated from to to (both included), of any kind,
// that carry a card payment: what the card-excluded sum takes off. Inside tr
// when given, each locked when lock. leaveOut: a row not counted (an invoice
// standing in its own period).
std::vector<CardSlip> periodCardSlips(db::Connection& conn, db::Transaction* tr, int customerKey,
                                      const QDate& from, const QDate& to, bool lock = false,
                                      int leaveOut = 0);
double cardSum(const std::vector<CardSlip>& slips);

// What invoice invoiceKey took off: whose card payments of which period,
// their sum, and the slips they sat on as they were.
struct CardsTakenOff {
    int invoiceKey = 0;
    int customerKey = 0;
    QDate from, to;
    double cards = 0;
    std::vector<CardSlip> slips;
};
// Inside tr: the invoice's record, replacing any it had, of the slips given
// (the caller read and locked them under its claim).
void keepCardsTakenOff(db::Connection& conn, db::Transaction& tr, int invoiceKey, int customerKey,
                       const QDate& from, const QDate& to, const std::vector<CardSlip>& slips);
// The record of invoiceKey (inside tr when given); nullopt when it took none
// off, or an older release issued it without recording them.
std::optional<CardsTakenOff> cardsTakenOff(db::Connection& conn, db::Transaction* tr,
                                           int invoiceKey);
// Inside tr: the record follows the invoice to the row it stands as again,
// or goes with an invoice that stands over no slip.
void moveCardsTakenOff(db::Connection& conn, db::Transaction& tr, int fromKey, int toKey);
void dropCardsTakenOff(db::Connection& conn, db::Transaction& tr, int invoiceKey);

// What no longer gives the card payments the invoice took off, each named: a
// slip gone, moved to another customer or day, or with another card payment,
// and a card payment of the period that came since. Empty: the same sum now.
// Read only (inside tr when given). standingAs: the invoice's row now, whose
// own payment columns are not among them.
std::vector<ApartSlip> cardsApart(db::Connection& conn, db::Transaction* tr,
                                  const CardsTakenOff& taken, int standingAs = 0);

// The columns of a slip the card-excluded sum reads: who, when and the card
// payment. An invoice that took the payment off holds these.
const QStringList& cardBoundColumns();
// Whether the invoice row under alias stands over the card payments it took
// off: its row there, issued and not taken back, not released.
QString standingCardInvoiceSql(const QString& invoiceAlias);
// The standing invoices (as CARD_I) that took the card payment of the slip
// under alias off, as an SQL "FROM … WHERE …".
QString cardHoldersSql(const QString& alias);
// Whether the slip under alias carries a card payment that a standing invoice
// took off, as an SQL condition.
QString cardHeldSql(const QString& alias);
// The standing invoices (as CARD_I, their record as CARD_P) whose customer and
// period the slip under alias lies in with a card payment they did not take
// off, as an SQL "FROM … WHERE …": what their sum, taken now, would name
// "카드결제 추가" (cardsApart). Not the invoice's own row.
QString cardEnteringSql(const QString& alias);

}  // namespace vimbo::slips
