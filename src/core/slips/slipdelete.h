#pragma once
// Deleting a slip whole: its lines' stock and first-in-first-out links given
// back, the slips a consolidated invoice covered released, the header
// gone and the customer's running receivable walked again, all in one
// transaction. The customer window's delete, the clean-up of unfinished slips
// and the bulk deletes of the slip lists share it.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::slips {

struct ReturningSlip;

// The header columns the delete and its refusals read.
struct SlipHeader {
    int key = 0;
    int customerKey = -1;  // -1 when the header names none
    int kind = 0;          // JUNPU_GUBUN
    QString kindText;      // JUNPU_GUBUN_S
    QString name;          // PANMAENAME
    QVariant date;         // PANMAEDATE
    QString loginName;     // LOGIN_NAME
    QVariant editDate;     // DATA_EDIT_DATE
    QString editTime;      // DATA_EDIT_TIME
    QVariant invoiceMark;  // SAEGUM_PRINT: "0" none, "1" own invoice, empty covered by a batch
    QVariant invoiceKey;   // SAEGUM_PRINT_INT
    QString serialNumber;  // TOP_SG_SERIALNUM
    QString historyMark;   // TOP_SG_HISTORY_S
    QVariant warehouse;    // JAEPUM_SAEBU_CHANGGO_INT
    QString customerName;  // GOGAEKNAME of the customer (the header's copy when it is gone)
    bool postedNoStock = false;  // TOP_NO_STOCK: an adjustment or production slip
    QVariant sendState;          // TOP_SG_SEND_STATE of an electronic invoice's send

    // Covered by a consolidated invoice whose header is another slip.
    bool coveredByBatchInvoice() const;
};

// The header as it stands, nullopt when it is gone.
std::optional<SlipHeader> readSlipHeader(db::Connection& conn, int slipKey,
                                         db::Transaction* tr = nullptr);
// The header locked for tr until it ends (another PC deleting or changing it
// waits); nullopt when it is gone.
std::optional<SlipHeader> lockSlipHeader(db::Connection& conn, db::Transaction& tr, int slipKey);

struct DeletedSlip {
    bool deleted = false;  // false: the header was already gone, nothing written
    int customerKey = -1;
    int lines = 0;         // lines deleted
    int reversed = 0;      // lines whose stock was given back
    int invoiceSlips = 0;  // slips a consolidated invoice covered, released
};

// Inside the caller's transaction (no commit, no retry): locks the header,
// gives back the stock of each line whose product exists (a sale or a
// processing slip as a sale, with its first-in-first-out links; a purchase),
// deletes the lines; for a consolidated invoice releases the slips it covers
// (releaseCoveredSlips), their history kept; deletes the header and walks the
// customer's running receivable from where the slip stood. Refusals
// (rights, closing date, invoices) are the caller's. A caller deleting many
// slips of one customer passes walkBalance false and walks once at the end.
DeletedSlip deleteSlip(db::Connection& conn, db::Transaction& tr, int slipKey,
                       bool walkBalance = true);
// The same in one transaction of its own under the transaction runner.
DeletedSlip deleteSlip(db::Connection& conn, int slipKey);

// The slips consolidated invoice invoiceKey covers (slips::coversSql),
// released inside tr: back to "0" with no covering key and no serial, by key,
// stamped as a post of the slip list stamps it, under their customers' locks.
// Their TOP_SG_HISTORY rows stay, so that issuing them again electronically
// asks first. A slip is released while the invoice still covers it; an
// electronic sales invoice
// (kind 18) still issued also releases the slips older books marked "1" with
// its serial (or "False", taken back in the sales editor), never one another
// invoice covers, one with a send of its own or one marked "1" without that
// serial (an invoice of its own since); a paper invoice (kind 16) also the
// sales and collections cancelled out of it ("False" with its key, no send).
// Kinds other than 16 and 18 release nothing. A released slip that a standing
// accepted invoice names goes back to it (returnFreedSlips, releasedrecord.h).
// Returns how many were released; the keys of those left free in
// releasedKeys and those gone back in returned, when given.
int releaseCoveredSlips(db::Connection& conn, db::Transaction& tr, int invoiceKey, int kind,
                        bool invoiceIssued, std::vector<int>* releasedKeys = nullptr,
                        std::vector<ReturningSlip>* returned = nullptr);
// Inside tr: the customer rows of the given slips, with the further
// customers given, in key order, held (money::holdCustomer) before the slips
// are freed, so that a link or unlink of one of them waits for the freeing or
// the freeing for it.
void holdCustomersOfSlips(db::Connection& conn, db::Transaction& tr, const std::vector<int>& keys,
                          const std::vector<int>& alsoCustomers = {});
// For the confirmation of deleting or taking back invoice row key: what
// happens beyond the row (an electronic invoice stays with the service, the
// slips it covers become free, their history kept, or go back to an accepted
// invoice that names them); empty for other rows. slipStays: a slip that is
// its own invoice stays, taken back (it may go back to such an invoice).
QString invoiceRemovalNote(db::Connection& conn, int key, bool slipStays = false);

// Why the customer window refuses to delete the slip, empty when it may: the
// closing date, the edit rights, the stock-keeping customers for anyone but
// the first administrator after the day of the last save, and a slip covered
// by a consolidated invoice (naming the invoice to delete first).
struct Refusal {
    QString text;
    QString title;
    bool refused() const { return !text.isEmpty(); }
};
Refusal deleteRefusal(db::Connection& conn, db::Transaction* tr, const SlipHeader& header,
                      bool firstAdministrator);

}  // namespace vimbo::slips
