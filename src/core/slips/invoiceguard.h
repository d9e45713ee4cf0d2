#pragma once
// The guard under every write of an invoiced slip. A slip an invoice holds
// (its own mark "1" or serial, or covered by a consolidated invoice that is
// there) keeps who, when and what it is until that invoice's take-back frees
// it. Every writer meets the rule in one place no writer can go round: the
// database's own triggers refuse, with the exception kHeldSlipException
// carrying the slip's key,
//   - an update of a sales slip header (PANMAETOP) that changes a column of
//     invoiceBoundHeaderColumns(), and the delete of one, while it is held;
//   - an insert, an update changing a column of invoiceBoundLineColumns(), or
//     a delete of a line (PANMAE) of a held header.
//   - an update of a sales invoice row of its own (kinds 16 and 18) that
//     changes a column of invoiceRowBoundColumns(), and the delete of one,
//     while it is held (heldInvoiceRowSql): the invoice and the slips it
//     covers are one record;
//   - an update of any slip that changes a column of cardBoundColumns(), and
//     its delete, while a standing invoice took its card payment off its sums
//     (cardsoff.h, cardHeldSql); and a slip inserted with a card payment, or
//     updated in those columns, that brings a card payment into such an
//     invoice's customer and period (cardEnteringSql): a new one, one moved
//     in, a card amount typed, a raise. A card payment of the period the
//     invoice did not take off may be lowered or moved within the period
//     (cardStaysSql). These raise db::kCardSlipException, which carries the
//     invoice and the write.
// An update that changes no bound column passes without reading anything, so
// the balance walk, the first-in-first-out cost pass and the copies of
// customer and product names go over held slips as before. The refusal
// reaches the user as invoiceHoldMessage, invoiceRowHoldMessage,
// cardHoldMessage or cardEntryMessage (invoicemarks.h), named inside the
// failed statement's transaction
// (db::setHeldSlipDescriber).
//
// A slip freed (held before an update, not after it: a take-back, a release,
// a cancel) takes its customer's current head office, its lines with it, in
// the same statement: a link or unlink that left it on the head office it
// was invoiced under is caught up, so the consolidation and the batch see
// only today's who.
//
// Who holds a slip (heldSlipSql) is one rule for the triggers, invoiceHoldOf
// and the set-based writers that leave held slips out: a sale whose mark is
// "1" or that carries a serial whose send was not released, a collection
// with such a serial, and either of them marked empty while the invoice row
// its SAEGUM_PRINT_INT names is there and not released. Purchase slips are
// not held: their mark records a supplier's invoice, which its flag may
// overwrite and its VAT adjustment follow.
//
// The invoice paths take a slip back or record what the service holds; they
// open an InvoicePath before they write, and nothing else does.
//
// Every writer of PANMAETOP and PANMAE and how it meets the guard is listed
// beside the triggers, in invoiceguard.cpp.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::slips {

// The columns an invoice reads of a slip it holds: who and when (the
// consolidation's conditions), kind and VAT mode, the amounts and payments it
// sums, and the marks and send of the invoice itself. The memo, names copied
// from code tables, running balances and cost columns are not among them.
const QStringList& invoiceBoundHeaderColumns();
// Of a held slip's lines: the slip and customer they belong to, the kind, the
// quantity, price, amount and VAT. The product key (relinked by name by the
// stock tools), the names and the cost columns are not among them.
const QStringList& invoiceBoundLineColumns();
bool invoiceBoundColumn(const QString& headerColumn);
// Of a held invoice row: who and when, kind and title, the amounts, the
// payment and card columns (a card amount moves a row between the lists'
// pages), and its marks and send. Its item text, spec, quantity and price as
// printed, the remarks, the claim mark and the copies are not.
const QStringList& invoiceRowBoundColumns();

// What an invoice covers, the one rule every path asks (the guard, the
// editor's lock, every take-back, release and cancel, the clean-ups, the
// lists): the slip under slipAlias is a sale or collection other than the
// invoice, marked empty with the invoice's key (invoiceKey, an SQL
// expression), and that invoice's row is there and not released. A slip
// marked as an invoice of its own, or carrying another invoice's key, is not
// covered, whatever its history says.
QString coversSql(const QString& slipAlias, const QString& invoiceKey);
// Who, when and what a slip is as an invoice covers it: its customer, its
// head office (the customer itself when it has none), its date, and what it
// gave the invoice's figures. Of what an invoice kept (was), a figure that did
// not feed it is empty: a sale's collected amount, and its card payments when
// the sums took none off. A slip as it stands (now) has them all.
struct InvoicedSlip {
    int customerKey = 0;
    int headOfficeKey = 0;
    QDate date;
    double supply = 0, vat = 0;
    std::optional<double> total{};      // TOP_PANMAE_PAY
    std::optional<double> collected{};  // IBGUM_PAY1, a collection's
    std::optional<double> cards{};      // NCACHE, where taken off
    std::optional<int> kind{};          // JUNPU_GUBUN
    std::optional<QString> vatMode{};   // TOPGITAS3
};
// Whether a slip still gives an invoice what it summed of it: was, as the
// invoice covered it; now, as the slip stands, its head office the one it has
// free (its customer's). The same customer on the same head office, or the
// customer that was the head office itself whatever head office it has since
// (a buyer linked under another one later is still the buyer), the same date,
// and every figure was keeps the same. The one rule of a late acceptance
// taking its slips back, of a take-back giving a freed slip to the accepted
// invoice that names it, and of the update's mending
// (core/slips/releasedrecord.h).
bool stillAsInvoiced(const InvoicedSlip& was, const InvoicedSlip& now);
// What differs, as a box says it ("금액 변경", "수금액 변경", …); empty when
// still so.
QString invoicedSlipChange(const InvoicedSlip& was, const InvoicedSlip& now);
// The columns of a slip under alias that make an InvoicedSlip, in the order
// invoicedSlipNowFrom reads them: its customer, the head office headOffice
// (an SQL expression) names, date, supply, VAT, total, collected amount, card
// payments, kind and VAT mode (ten columns).
QString invoicedSlipColumns(const QString& slipAlias, const QString& headOffice);
inline constexpr size_t kInvoicedSlipColumns = 10;
// Ten columns read at `at`: a slip as it stands (NULL amounts are 0), or as an
// invoice kept it (a NULL figure did not feed it).
InvoicedSlip invoicedSlipNowFrom(const std::vector<QVariant>& row, size_t at);
InvoicedSlip invoicedSlipWasFrom(const std::vector<QVariant>& row, size_t at);
// The head office a slip under slipAlias stands on as an SQL expression (its
// customer when the link is empty), and the one its customer under
// customerAlias has now.
QString slipHeadOfficeSql(const QString& slipAlias);
QString customerHeadOfficeSql(const QString& customerAlias);

// Whether the header row under alias (an alias or "OLD") is held, as an SQL
// condition: heldSlipSql reads the covering invoice's row when the slip is
// marked empty (coveredHoldSql: covered by the invoice whose key it carries).
// ownHoldSql reads nothing.
QString ownHoldSql(const QString& alias);
QString coveredHoldSql(const QString& alias);
QString heldSlipSql(const QString& alias);
// A sales invoice row of its own (kind 16 or 18) that carries a serial whose
// send was not released, or covers a slip (a sale or collection marked empty
// with its key, as its history names it).
QString heldInvoiceRowSql(const QString& alias);
// Held as a slip or as an invoice row: what set-based writers of bound
// columns leave out.
QString heldRowSql(const QString& alias);

// The exception and the triggers (the guards, then the freed slip's head
// office and its lines'), for the columns the tables have (an old database
// may lack some); run in this order.
QStringList invoiceGuardDdl(db::Connection& conn);
inline constexpr char kHeaderGuardTrigger[] = "PANMAETOP_INVOICE_GUARD";
inline constexpr char kLineGuardTrigger[] = "PANMAE_INVOICE_GUARD";
inline constexpr char kFreedHeadTrigger[] = "PANMAETOP_FREED_HEAD";
inline constexpr char kFreedLinesTrigger[] = "PANMAETOP_FREED_LINES";

// What an invoice path writes as its transaction's mark: a value of this
// release's own, so that the paths of an older program, which marked theirs
// with "1" or an earlier release's number, meet the guard like any other
// writer; where the guard refuses such a path, its refusal
// (db::kOldProgramException) tells that PC to update. It follows the own
// step's version (core/upgrade/steps.h checks that they agree), and that step
// rebuilds the triggers with it.
inline constexpr int kInvoicePathRelease = 22;
// A claim's serial: a serial drawn "SENDING" (TOP_SG_SERIAL) is written only
// by a claim that marked its transaction (markInvoiceClaim); an older
// program's claim, which marks nothing, is refused there, before it marks any
// slip or sends anything, with the same refusal.
inline constexpr char kSerialClaimTrigger[] = "TOP_SG_SERIAL_CLAIM";
void markInvoiceClaim(db::Connection& conn, db::Transaction& tr);
// An issue's writes: every attachment of this program marks its session with
// this release (kReleaseVariable, set at attach by the data layer); a new
// sales invoice row (kinds 16 and 18) or a slip put under an invoice's marks
// (its own mark or serial, or an empty mark naming an invoice) written from a
// session without it, an older program's paper issue or manual save, is
// refused with the same refusal. The session's mark is not a path's: this
// release's writers of those rows (its issues, imports, the late acceptance)
// pass whatever path they take.
inline constexpr char kReleaseVariable[] = "VIMBO_RELEASE";
inline constexpr char kIssueGuardTrigger[] = "PANMAETOP_ISSUE_GUARD";

// The update's mending of what earlier releases left, one pass over the
// slips with their customers: an empty serial becomes NULL, and every free
// sale or collection (not held, heldSlipSql) whose head office is not its
// customer's of today takes it, its lines with it. A selectable block: each
// held slip left on a head office its customer no longer has, covered by a
// consolidated invoice row issued to another buyer than that customer's head
// office of today, comes back as (SLIP_KEY, INVOICE_KEY, BUYER_KEY, HEAD_KEY).
// Empty when a column it needs is missing.
QString invoiceMendingSql(db::Connection& conn);
// The engine's own cost of the same checks, read only (a count): what the
// mending is measured beside.
QString invoiceChecksByTheEngineSql();

// Whether an invoice path is open in tr.
bool invoicePathOpen(db::Connection& conn, db::Transaction& tr);

// An invoice path's writes inside tr pass the guard while it lives; what it
// found open (an enclosing path) stays open after it.
class InvoicePath {
  public:
    InvoicePath(db::Connection& conn, db::Transaction& tr);
    ~InvoicePath();
    InvoicePath(const InvoicePath&) = delete;
    InvoicePath& operator=(const InvoicePath&) = delete;

  private:
    db::Connection& conn_;
    db::Transaction& tr_;
    bool enclosed_ = false;
};

}  // namespace vimbo::slips
