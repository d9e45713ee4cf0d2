#pragma once
// The record of an electronic invoice whose claim was released without proof
// that the service holds nothing (a serial unknown for a while, the
// administrator's release): the service may take it after all, so nothing of
// it is lost. Its row as the claim left it (buyer, date, amounts, item, marks)
// is kept beside its serial in TOP_SG_RELEASED, which no list, ledger or total
// reads; the slips it named stay with the serial (TOP_SG_SERIAL_SLIP). Every
// settle asks the service about it again until the answer is definite: an
// acceptance stands the invoice again (taxinvoice/issueclaim.h), a refusal
// ends the asking.
//
//   taxinvoice/issueclaim releaseClaim (a release without proof)  -> keepReleasedRecord
//   taxinvoice/issueclaim recordOutcome (the answer)  -> readReleasedRecord, answerReleasedRecord
//   core/upgrade (the rows earlier releases kept)     -> keepReleasedRecord, coverNamedSlips
//   taxinvoice/claimsettle (a settle's answer neither way) -> noteReleasedAsked
//   every take-back (core/slips/slipdelete releaseCoveredSlips and the slip's own
//       invoice's)                                   -> returnFreedSlips
//   core/upgrade (the card payments standing invoices of earlier versions
//       took off)                                    -> recordCardsItTookOff
//   the clean-ups (core/slips/invoicecleanup)        -> standingNamers
#include <QDate>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

#include "core/db/fbconnection.h"
#include "core/slips/invoiceguard.h"

namespace vimbo::slips {

using ColumnValues = std::vector<std::pair<QString, QVariant>>;

// Column values as JSON text and back: numbers, texts, dates and NULL keep
// their kind. Names not of our own shape are dropped on reading.
QJsonArray columnValuesJson(const QStringList& columns, const db::Row& row);
ColumnValues columnValuesFrom(const QString& json);

// TOP_SG_RELEASED.SG_ANSWER: none yet (asked at every settle), or the
// service's definite answer.
namespace ReleasedAnswer {
inline const QString Accepted = QStringLiteral("ACCEPTED");
inline const QString Refused = QStringLiteral("REFUSED");
}  // namespace ReleasedAnswer

struct ReleasedRecord {
    QString serial;
    int key = 0;          // the row the serial was drawn for
    bool ownRow = false;  // an invoice row of its own (gone); else a slip's own invoice
    int customerKey = 0;
    QDate date;
    double supply = 0, vat = 0, total = 0;
    QString item;
    ColumnValues row;  // every column as the claim left it
    QString answer;    // ReleasedAnswer, empty while asked
};

// Inside tr, before the release changes or deletes row key: the row kept under
// serial, once (a record kept already stays as it is). False when the row is
// not there.
bool keepReleasedRecord(db::Connection& conn, db::Transaction& tr, const QString& serial, int key,
                        bool ownRow);
// Inside tr, the record locked; nullopt when none was kept.
std::optional<ReleasedRecord> readReleasedRecord(db::Connection& conn, db::Transaction& tr,
                                                 const QString& serial);
// ---- the slips a serial named (TOP_SG_SERIAL_SLIP) -------------------------------------

// Inside tr, before a release frees them: slips named under serial, each with
// what it is as invoice invoiceKey covers it (a consolidated invoice's slip,
// or the slip that is the invoice itself), its head office as the slip
// stands on it; a slip the invoice no longer covers is named without.
void keepNamedSlips(db::Connection& conn, db::Transaction& tr, const QString& serial,
                    int invoiceKey, const std::vector<int>& slips);
// Inside tr: one slip named under serial with what it was, unless it is
// named with its figures already (a slip's own invoice an older release
// released keeps them only in its record).
void nameSlip(db::Connection& conn, db::Transaction& tr, const QString& serial, int slip,
              const InvoicedSlip& was);
// A slip as it stands, its head office the one it has free (its customer's);
// nullopt when it is gone.
std::optional<InvoicedSlip> invoicedSlipNow(db::Connection& conn, db::Transaction& tr, int slip);
// What serial's record of slip says it was; nullopt when it was named
// without (an older release) or not at all.
std::optional<InvoicedSlip> namedSlipWas(db::Connection& conn, db::Transaction& tr,
                                         const QString& serial, int slip);
// What the record of a slip's own invoice says the slip was.
InvoicedSlip invoicedSlipOf(const ColumnValues& row);

// What an accepted invoice says of the slips it summed, for slips an older
// release named without their figures: the key its history names them by,
// its buyer, date, supply and VAT, and its period ("일괄처리 from~to"; the
// month of its date when not known).
struct IssuedInvoice {
    int historyKey = 0;
    int buyerKey = 0;
    QDate date;
    double supply = 0, vat = 0;
    QString period;  // TOP_SG_HISTORY_S
};
// A slip an accepted invoice named that it does not take back.
struct ApartSlip {
    int key = 0;
    QDate date;               // as it stands, or as named when it is gone
    double total = 0;         // its amount likewise (shownAmount), or its card payment
    QString why;              // "삭제됨", "금액 변경", …
    bool amountKnown = true;  // a slip gone that was named without figures: none
    // A card payment the invoice took off, or one come into its period: not
    // one of the slips it covers.
    bool card = false;
};
// Inside tr: whether the row invoiceKey carries the supply and VAT given.
bool sameInvoiceFigures(db::Connection& conn, db::Transaction& tr, int invoiceKey, double supply,
                        double vat);
// The slips standing apart, one line each (at most ten, then how many
// more): date (else number), amount where known and what became of it.
QString apartSlipsText(const std::vector<ApartSlip>& apart);
// Why an invoice stands over none of its slips, counting its own slips and
// the card payments it took off apart: "그 계산서의 전표 2건은 그 사이 …
// 맞지 않으므로".
QString apartCause(const std::vector<ApartSlip>& apart);
// The amount a box names a slip by: a collection's collected amount, any
// other slip's supply and VAT.
double shownAmount(const InvoicedSlip& slip);
// Inside tr, for an invoice standing again as row invoiceKey (the buyer's
// customer row held with the slips' customers): the slips serial named are
// covered by it again only all together, when each is free and still gives
// what the invoice summed of it (stillAsInvoiced), so that its figures are
// what the slips it covers give, or it covers none. A slip changed, moved or
// deleted stands apart, named with what changed; slips still so that another
// invoice holds now are doubled (slip, that invoice), the same supply only
// when that one invoice holds them all with this one's figures. The card
// payments it took off (cardsoff.h, recorded under invoice.historyKey) are
// compared alike: one changed, moved or gone, or one come into its period,
// stands apart too; the record follows the invoice to invoiceKey, or goes
// when it covers none. Slips named without figures get them first when, all
// there, each dated as its history says and on the buyer (its own or a
// branch's), together they give the invoice's figures: their figures are
// only known together. Slips the previous release named with their supply
// and VAT only, and card payments a claim took off without recording which,
// are judged by the sums of the invoice's mode the same way (collections'
// collected amounts; sales' supply and VAT, or totals less the period's card
// payments), and recorded once they agree. When they do not, what is known
// is said: the slips that differ from their history, or the sums found
// (sumNote).
struct CoveredAgain {
    int named = 0;
    int covered = 0;
    std::vector<ApartSlip> apart;
    std::vector<std::pair<int, int>> heldBy;
    bool sameSupply = false;
    QString sumNote;
};
CoveredAgain coverNamedSlips(db::Connection& conn, db::Transaction& tr, const QString& serial,
                             const IssuedInvoice& invoice, int invoiceKey);

// Inside tr, for a consolidated invoice row that stands (an earlier version
// issued it without recording the card payments it took off): when the slips
// it covers give its figures only with the card payments of its period taken
// off, as they are now, those are recorded with the slips they sit on and
// held from then on (cardsoff.h). True when recorded. The update's mending.
// When its slips give its figures neither with nor without them (its card
// payments changed or went after it was issued), *unexplained, when given,
// says what no longer adds up; otherwise it is left as it was.
bool recordCardsItTookOff(db::Connection& conn, db::Transaction& tr, int invoiceKey,
                          QString* unexplained = nullptr);
// The keys every covered slip carries, each once: the invoices that cover any
// slip, found through the slips' index of that key, so a shop without
// invoices reads none of its slips.
QString coveringInvoiceKeysSql();

// A slip a take-back frees that a standing accepted electronic invoice names
// (a late acceptance stood it again while another invoice held the slip) and
// that is still what that invoice says of it: it goes back to that invoice.
struct ReturningSlip {
    int slip = 0;
    int invoiceKey = 0;
    int buyerKey = 0;
    QString serial;
    QDate date;              // the invoice's
    bool alongside = false;  // a free slip it names that goes back with the asked ones
};
// Read only (inside tr when given): of each standing accepted electronic
// invoice that names one of slips, the slips that would go back to it once
// slips are freed, by slip: it takes them only all together, when every slip
// it names still gives what it summed (stillAsInvoiced; by the sums of its
// mode where its record keeps the previous release's figures) and is one of
// slips, already its own, or free (those go back alongside), and the card
// payments it took off are what the same sum gives now (cardsoff.h); one
// slip goes to one invoice. A clean-up counts each as covering it
// (invoicecleanup.h).
// takenBack: the invoice being taken back, which takes none back itself.
std::vector<ReturningSlip> standingNamers(db::Connection& conn, db::Transaction* tr,
                                          const std::vector<int>& slips, int takenBack = 0);
// Read only (inside tr when given), for the take-back's question and its
// locks: the slips that would go back, and to which invoice (standingNamers).
std::vector<ReturningSlip> slipsReturning(db::Connection& conn, db::Transaction* tr,
                                          const std::vector<int>& slips, int takenBack = 0);
// Inside tr, before the slips' rows are locked: the customer rows of the
// slips and of the invoices slipsReturning names, in key order.
void holdReturningCustomers(db::Connection& conn, db::Transaction& tr,
                            const std::vector<int>& slips, int takenBack = 0);
// Inside tr, after a take-back freed slips (every take-back: the invoice row's
// delete or "자료삭제", a slip's own invoice taken back, a claim released or
// refused): the invoice and slip rows locked by key and read again; the slips
// going back to an invoice are covered by it together (none when one is held
// or gone now), their history rows made where missing. Returns them.
std::vector<ReturningSlip> returnFreedSlips(db::Connection& conn, db::Transaction& tr,
                                            const std::vector<int>& slips, int takenBack = 0);

// Inside tr: the service's definite answer, and for an acceptance the row the
// invoice stands as again.
void answerReleasedRecord(db::Connection& conn, db::Transaction& tr, const QString& serial,
                          const QString& answer, int standsAs = 0);

// A record of TOP_SG_RELEASED under alias that waits for the service's
// definite answer: none came and its serial is not known accepted.
QString pendingRecordSql(const QString& alias);
// Of those, the ones the settles still ask about.
QString askedRecordSql(const QString& alias);
// How long the service may answer nothing definite about a record before the
// settles stop asking; and how many records one settle asks.
inline constexpr int kStopAskingDays = 31;
inline constexpr int kReleasedAskedPerSettle = 50;
// Of the records asked about, those the clean-ups wait for: not released by
// the administrator (who asked the service first; the clean-ups' refusal
// promises not to wait then), and not answered nothing definite for
// kStopAskingDays by the server's clock (a settle names such a record and
// asks no more; a clean-up does not wait for the next settle to do so).
QString waitedRecordSql(const QString& alias);
// Since when a record under alias has had no definite answer: the first
// answer that was not definite, or its release (which came for want of one).
QString undecidedSinceSql(const QString& alias);

// A record asked no more, as the box names it for checking at the service.
struct StoppedAsking {
    QString serial;
    QString buyer;  // the customer's name
    QDate date;
    double total = 0;
};
// Inside tr, after the service answered neither way about serial
// (notDefinite: an answer came, and it was no acceptance or refusal, whether
// it does not know the serial, gave any other code or none): when it was
// asked, and since when it has had no definite answer (undecidedSinceSql).
// Once that is kStopAskingDays by the server's clock, the record is asked no
// more and returned, once.
std::optional<StoppedAsking> noteReleasedAsked(db::Connection& conn, db::Transaction& tr,
                                               const QString& serial, bool notDefinite);
// The day from which the settles ask about a record no more when every answer
// stays not definite: kStopAskingDays after undecidedSince (its first such
// answer, or its release), or after now when the server's clock has not
// reached it.
QDate askedUntil(const QVariant& undecidedSince, const QDateTime& serverNow);
// Inside tr, the administrator (endedBy) ending the wait for serial's record:
// locked and read again, still asked, it is kept and asked no more from now
// on, and returned to be named; nullopt when it is answered, accepted, asked
// no more already or gone.
std::optional<StoppedAsking> stopAskingReleased(db::Connection& conn, db::Transaction& tr,
                                                const QString& serial, const QString& endedBy = {});

// Every record still waiting for the service's answer (pendingRecordSql),
// asked or asked no more, for the list the clerk finds them all in: the
// oldest first.
struct PendingRecord {
    StoppedAsking named;   // serial, buyer, date, total
    QDateTime releasedAt;  // when its claim was released
    bool asked = true;     // false: asked no more
    QDate askedUntil;      // asked: from when it is asked no more (askedUntil above)
};
std::vector<PendingRecord> pendingRecords(db::Connection& conn);

}  // namespace vimbo::slips
