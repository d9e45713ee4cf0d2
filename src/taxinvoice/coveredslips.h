#pragma once
// Covered_Slip_Marking: the slips a consolidated invoice sums are marked as
// covered (SAEGUM_PRINT NULL, SAEGUM_PRINT_INT the invoice's key) and each
// gets one TOP_SG_HISTORY row. The invoice's save and its marking run in one
// transaction, so an invoice never stands with only some of its slips marked.
//
//   TSaeGumMiFormA::RzBitBtn4_4Click, TSaeGumMiFormA::RzBitBtn4Click (a
//   consolidated invoice) -> markCoveredSlips
//   every issue and save, under its claim -> holdSlipsToCover
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::taxinvoice {

// An invoice that holds some of the slips asked for: a row that covers them,
// or a slip that is marked as an invoice itself.
struct CoveringInvoice {
    int key = 0;
    QDate date;
    QString serial;  // the electronic invoice's serial; empty for any other
    QString kind;   // how a refusal names it: "종이 세금계산서", "카드 수금 전표", ...
    int slips = 0;  // how many of the slips asked for it holds
};
// Slips an invoice would cover that other invoices hold already.
struct CoverConflict {
    int slips = 0;
    std::vector<CoveringInvoice> invoices;  // each by key
};
// One invoice: "(작성일자 …, 일련번호 …)"; several: each on a line of its own.
QString coverConflictMessage(const CoverConflict& c);
inline const QString kConflictCaption = QStringLiteral("중복발행불가");

// Inside tr, after the customer row is held: the slips locked by key; a
// conflict when any is covered by an invoice other than ownInvoice (marked
// NULL with that invoice's key) or is an invoice of its own (marked "1").
// Slips gone are passed over.
std::optional<CoverConflict> holdSlipsToCover(db::Connection& conn, db::Transaction& tr,
                                              const std::vector<int>& slipKeys, int ownInvoice);
// The conflict of slips held by the given invoices (slip key -> invoice key;
// a slip's own key when it is marked as an invoice itself), read inside tr.
CoverConflict describeCovering(db::Connection& conn, db::Transaction& tr,
                               const std::vector<std::pair<int, int>>& heldBy);

// Slips are read and written by key in chunks of this many, one statement
// text for every chunk ("?, ?, …"; a short chunk repeats its first key).
inline constexpr int kKeyChunk = 50;
QString keyMarks(int n = kKeyChunk);

// Inside the caller's transaction (no commit, no retry). Per key, in order: a
// slip found available (marked neither NULL, covered, nor "1", an invoice of
// its own) is marked by key without audit stamps and gets one history row (its
// key, "1", the invoice key, its date); a slip gone or not available is passed
// over, so no slip is covered twice and no slip gets a second history row for
// one invoice. Callers that must refuse such a slip check it first
// (holdSlipsToCover). Returns how many slips it marked. History keys are
// taken as one block beforehand (committed apart).
int markCoveredSlips(db::Connection& conn, db::Transaction& tr, int invoiceKey,
                     const std::vector<int>& slipKeys);
// The same in one transaction of its own; tells the windows after the commit.
int markCoveredSlips(db::Connection& conn, int invoiceKey, const std::vector<int>& slipKeys);

}  // namespace vimbo::taxinvoice
