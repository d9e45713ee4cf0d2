#pragma once
// A customer's running receivable: every sale, purchase, collection and
// payment slip carries the balance before it (TOPGITAN3) and after it (T28N1),
// and the customer row the final balance (TOTALMISUPAY of GOGAEK). The walks
// recompute them from the first slip on.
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
BalanceResult recomputeCustomerBalance(db::Connection& conn, db::Transaction& tr,
                                       int customerKey);

// Where a change to a customer's slips starts in balance order (date, then
// key): the slips before it keep their balances.
struct BalanceStart {
    QDateTime date;   // invalid (a slip without a date): the whole walk
    int slipKey = 0;
};
// recomputeCustomerBalance inside tr, walking and writing only the slips from
// start on: the balance and pallet count before it are those the last walk
// stored on the slip just before it, each one read by the customer's index,
// so a close reads what it rewrites and not the customer's history. The
// standard walk's running sum keeps a fraction of a won that the slips store
// truncated: from the customer's first amount with a fraction on (looked up
// by the index of such slips), the walk starts there.
BalanceResult recomputeCustomerBalanceFrom(db::Connection& conn, db::Transaction& tr,
                                           int customerKey, const BalanceStart& start);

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

// Every customer key, in key order.
std::vector<int> allCustomerKeys(db::Connection& conn);

}  // namespace vimbo::money
