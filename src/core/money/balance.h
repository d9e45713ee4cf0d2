#pragma once
// A customer's running receivable: every sale, purchase, collection and
// payment slip carries the balance before it (TOPGITAN3) and after it (T28N1),
// and the customer row the final balance (TOTALMISUPAY of GOGAEK). The whole
// walks recompute them from the first slip on; a save walks from the slip it
// changed on (recomputeCustomerBalanceFrom), to the same figures.
//
// Handlers of the main window that call these:
//
//   handler                       routine                        button
//   ----------------------------  -----------------------------  ----------------
//   TMain_Form.RzBitBtn21Click    recomputeCustomerBalance       "70개_금액재계산"
//   TMain_Form.RzBitBtn21_AClick  walkCustomerBalance(Standard)  "전체_금액재계산"
//   TMain_Form.RzBitBtn3Click     repairCustomerBalance          "금액재계산_2"
//   TMain_Form.RzBitBtn27_1Click  recomputeAllCustomerBalances   "자료 재정리 정렬"
//
// recomputeCustomerBalance is every other caller's entry point too. The
// handlers pass Go_Query1's current GOGAEKCOUNT; RzBitBtn27_1Click passes the
// keys of Go_Query1's rows, shows a progress dialog "처리중..." and then makes
// the customer window show all customers.
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/db/fbconnection.h"

namespace vimbo::money {

// Progress of a long run: value out of maximum (value starts at 1).
using ProgressFn = std::function<void(int value, int maximum)>;

// Caption of the progress window of the long runs.
inline const QString kProgressCaption = QStringLiteral("처리중...");

enum class BalanceWalk {
    Standard,  // sale, purchase, collection and payment slips (and pallet slips, for the
               // pallets held, where the installation keeps pallet counts); balances
               // truncated to won
    Hosted,    // every slip of the customer, balances unrounded (the hosted deployment mode)
    Repair,    // every slip, starting from the opening receivable, with the slips' own columns
               // rebuilt
};

struct BalanceResult {
    double total = 0;      // TOTALMISUPAY as written
    int slips = 0;         // slips walked
    int slipsWritten = 0;  // slips whose columns changed
};

// The walk the mode of the session asks for: the hosted walk when the mode is
// "서버 제품", otherwise the standard walk. Slip rows are written without
// audit stamps; the customer row is stamped as a post of the customer dataset.
// Then the customer's change is announced (changes.h): the data module rereads
// Go_Query1 when it stands on the customer.
BalanceResult recomputeCustomerBalance(db::Connection& conn, int customerKey);
// The same walk inside the caller's transaction: no commit, no retry.
BalanceResult recomputeCustomerBalance(db::Connection& conn, db::Transaction& tr, int customerKey);

// A slip's place in balance order: its date, then its key. An invalid date
// (a slip without one) stands before every dated slip.
struct BalanceStart {
    QDateTime date;
    int slipKey = 0;
};

// recomputeCustomerBalance inside tr after a change of the customer's slips,
// walking and writing only the slips from the earliest of places on (a
// changed slip's place, the earlier of its old and new place when it moved,
// a deleted slip's): what the whole walk would give, every balance and
// pallet count to the won. It starts no later than any slip its walks have
// yet to pass (a slip written or changed since, TOP_WALK_DUE, by whatever
// wrote it) and any place a slip left since (deleted, or moved later, to
// another customer or kind: TOP_WALK_LEFT), both kept by the database's
// triggers whoever wrote, so the places passed here need not name them. It
// goes on from what the last walk left on the walked slip just before the
// start: the balance with its fraction of a won (TOP_WALK_BAL) and the
// pallets. That slip is trusted only when a walk passed it since it last
// changed and its stored balance is the one kept, and only when the
// customer's last walk was of this kind (GG_WALK_KIND: the pallet slips read
// or not, the hosted walk); otherwise, and when a place has no date, the
// customer is walked whole, which is also how a customer's first walk after
// the update fills its kept balances. Each slip is found by the customer's
// index: a change reads what it rewrites, not the history. Without places
// only what is due is walked, and the customer's total written from the last
// walked slip.
BalanceResult recomputeCustomerBalanceFrom(db::Connection& conn, db::Transaction& tr,
                                           int customerKey,
                                           const std::vector<BalanceStart>& places);
BalanceResult recomputeCustomerBalanceFrom(db::Connection& conn, db::Transaction& tr,
                                           int customerKey, const BalanceStart& start);
// The place of a stored slip (date and key); nothing when it is gone.
std::optional<BalanceStart> slipPlace(db::Connection& conn, db::Transaction& tr, int slipKey);

// The walk of what is due alone (recomputeCustomerBalanceFrom without
// places), in one transaction of its own that waits for the customer as a
// save does; afterwards the customer's change is announced. Nothing that
// shows runs it: a statement that shows a receivable computes it
// (shownfigures.h).
BalanceResult settleCustomerBalance(db::Connection& conn, int customerKey);

// Whether the customer has slips due for a walk: a slip of the customer
// written or changed since its last walk (TOP_WALK_DUE) or a place a slip
// left (TOP_WALK_LEFT). Two index look-ups (dueSql), no lock, in the
// connection's read-only transaction: nothing begins, commits or is
// written. The entries of the marks walks cleared are collected inside a
// later walk's own transaction once kCollectAfter customers' piled up, so
// the look-up costs what is due now, however much was walked before.
bool balanceDue(db::Connection& conn, int customerKey);

// The customers with something due for a walk (balanceDue), in key order,
// each once: every mark read, for a count or a test; the writer of what is
// due takes them one at a time (nextCustomerDue).
std::vector<int> customersDue(db::Connection& conn);

// The first key at or after from with something due for a walk (a slip
// marked, a place left), each side read from the first entry of its index
// on: the cost of finding the next customer due does not grow with what is
// due. Nothing when nothing is due from there on. A key of no customer (one
// deleted while due) is given all the same: its walk passes its marks.
std::optional<int> nextCustomerDue(db::Connection& conn, int from);

// What writeDuePiece did.
enum class DueWrite {
    Written,  // the walk of what was due written: nothing of it is due now
    Piece,    // a piece written; the rest is due from the place it left
    Held,     // another PC holds the customer or its slips: nothing written
    Nothing,  // nothing was due (another PC wrote it since): nothing written
};
// The walk of what is due of one customer written in one transaction of its
// own that never waits (the writer of what is due, duewriter.h): at most
// maxSlips slips to a transaction, a longer walk written in pieces, each
// leaving its place (TOP_WALK_LEFT) for the next; the customer's total with
// the last. Nothing is announced: what is shown does not change when it is
// written (shownfigures.h).
DueWrite writeDuePiece(db::Connection& conn, int customerKey, int maxSlips);
// Slips the writer walks in one transaction at most: a customer with
// thousands due never holds another PC long.
inline constexpr int kDuePieceSlips = 400;
// Customers whose cleared marks pile up before a walk that commits anyway
// collects their index entries (a walk of the daily road adds no commit).
inline constexpr int kCollectAfter = 32;

// Holds the customer's row until tr ends. A save that walks a customer's
// balance takes it before it writes any slip: two PCs' saves on one customer
// then take turns (the second waits for the first's commit, or runs again on
// the update conflict, and reads what the first left) instead of deadlocking
// on each other's slips, and a walk never counts slips another save is still
// changing. The walks take it too.
void holdCustomer(db::Connection& conn, db::Transaction& tr, int customerKey);
// holdCustomer for the customer a slip belongs to, before the slip is read:
// the customer key (negative when the slip has none), or nothing when the
// slip is gone.
std::optional<int> holdSlipCustomer(db::Connection& conn, db::Transaction& tr, int slipKey);
// holdCustomer for each of the customers (negative keys left out), in key
// order and each once.
void holdCustomers(db::Connection& conn, db::Transaction& tr, std::vector<int> customerKeys);
// holdSlipCustomer for a change that may move the slip to another customer
// (movedTo): both customers held in key order before the slip is read.
std::optional<int> holdSlipCustomers(db::Connection& conn, db::Transaction& tr, int slipKey,
                                     std::optional<int> movedTo);

BalanceResult walkCustomerBalance(db::Connection& conn, int customerKey,
                                  BalanceWalk walk = BalanceWalk::Standard);

// The repair walk; afterwards the customer's and its slips' change is
// announced (the data module rereads Go_Query1 and PanTop_Query1).
BalanceResult repairCustomerBalance(db::Connection& conn, int customerKey);

// recomputeCustomerBalance for every customer of the list, in that order,
// reading and writing many customers per statement and transaction. Returns
// the number of customers walked.
int recomputeAllCustomerBalances(db::Connection& conn, const std::vector<int>& customerKeys,
                                 const ProgressFn& progress = {});
// The same inside the caller's transaction (an import walks every customer it
// wrote before it commits): no commit, no retry, no announcement. Without
// stampCustomers the customer rows keep their stamps (the import's own new
// rows) and only their balance is written.
int recomputeCustomerBalances(db::Connection& conn, db::Transaction& tr,
                              const std::vector<int>& customerKeys, const ProgressFn& progress = {},
                              bool stampCustomers = true);

// Walks, inside tr, each customer with a receivable slip (kinds 3 to 6)
// dated before `before` whose stored balances may not be its whole walk's: a
// slip changed or gone since its last walk, or a last walk of another kind or
// none. A clean-up that carries a stored balance forward runs it first, so
// that what it carries is the whole walk's. No commit, no retry. Returns the
// number of customers walked.
int walkCustomersToCarry(db::Connection& conn, db::Transaction& tr, const QDateTime& before);

// Every customer key, in key order.
std::vector<int> allCustomerKeys(db::Connection& conn);

}  // namespace vimbo::money
