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
//   taxinvoice/invoicelists (the half-year submission)     -> periodCardSums
// All of them read "the customer's card payments of the period" through
// periodCardsSql, so that they cannot part.
#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "core/slips/releasedrecord.h"

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::slips {

// The customer's card payments of the period, the one statement of them: a
// slip of any kind that is the customer's own (GOGAEKCOUNT: a branch's slips
// are the branch's, not its head office's, and a slip under another head
// office is still its customer's), dated on a day from from to to at any time
// of day (period.h), whose card payment (NCACHE) is not 0. An SQL condition
// on the slip under alias; from, to and customer are SQL expressions (columns
// of another row, or "?" bound in that order). Without customer: every
// customer's, each counted under cardCustomerSql. ownRow: an expression
// naming a row that is not among them (an invoice standing in its own period).
QString periodCardsSql(const QString& alias, const QString& from, const QString& to,
                       const QString& customer = {}, const QString& ownRow = {});
// Its parts: the slip under alias dated within the period, whose card
// payment it is, and the payment.
QString cardPeriodDaysSql(const QString& alias, const QString& from, const QString& to);
QString cardCustomerSql(const QString& alias);
QString cardAmountSql(const QString& alias);
// A write that brings nothing into such a period: the slip under was (a
// trigger's OLD) was a card payment of that customer and period already, and
// the one under alias is no further from 0 on the same side (lowered,
// zeroed, moved within the period, or left). Never NULL.
QString cardStaysSql(const QString& alias, const QString& was, const QString& from,
                     const QString& to, const QString& customer);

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
// Every customer's card payments of the period, how many and their sum.
struct CardCount {
    int count = 0;
    double sum = 0;
};
std::map<int, CardCount> periodCardSums(db::Connection& conn, db::Transaction* tr,
                                        const QDate& from, const QDate& to);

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
// "카드결제 추가" (cardsApart). Not the invoice's own row. With was (the row
// before an update): only those into whose period it brings a card payment,
// not one it stays in (cardStaysSql).
QString cardEnteringSql(const QString& alias, const QString& was = {});

}  // namespace vimbo::slips
