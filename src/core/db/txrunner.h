#pragma once
// The one way business code writes in a transaction of its own: begin, run the
// work, commit; roll back on any error. When the engine reports that another
// PC holds or has just changed a row the work touches (update conflict,
// deadlock, lock timeout), or erased a row under it (erasedUnderIt), the
// whole work runs again from the start, reading afresh, so no other PC's
// change is written over. A wait for a row or table
// another PC holds runs in steps of a second and shows that it waits, as a
// row saved from a window does (savewait.h). A conflict that outlasts the
// retries reaches the user as kBusyElsewhereMessage (dberror.h).
//
// The lock order. Every routine that writes a customer's slips, or may walk
// the customer's balance (which rewrites that customer's later slip headers),
// takes its locks in this one order, so that two PCs wait for each other
// instead of meeting in a deadlock:
//   1. the customer row (money::holdCustomer / money::holdSlipCustomer);
//   2. slip headers (PANMAETOP ... WITH LOCK), and the lines of a held header;
//   3. product rows, in key order (stock::lockProducts);
//   4. first-in-first-out layers (the purchase lines stock::applyFifoCost reads).
// It is followed by the line save, the slip close, the slip delete, the bulk
// delete, collections, pallets, stock moves and production.
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QtGlobal>
#include <memory>
#include <type_traits>
#include <utility>

#include "core/db/dberror.h"
#include "core/db/fbconnection.h"
#include "core/db/savewait.h"

namespace vimbo::db {

// Two PCs on one row meet again and again only briefly; a row held for long
// (each wait ends after the lock timeout) gives up after about a minute.
inline constexpr int kConflictAttempts = 200;
inline constexpr qint64 kConflictGiveUpMs = 60000;

namespace detail {
inline void rollbackQuietly(Transaction& tr) noexcept {
    try {
        if (tr.active()) tr.rollback();
    } catch (...) {
        // The original error is the one to report.
    }
}

// The one line the log gets of a wait: the steps that ran out before are
// not errors and are not logged.
inline void noteGivenUp(const DbError& e) {
    qWarning("gave up waiting for another transaction: %s", qUtf8Printable(e.engineText()));
}

// The options of one run: a wait for a held row or table ends after a step,
// not after the whole lock timeout, so that the wait can be shown between.
inline TxOptions steppedWait(const TxOptions& options) {
    TxOptions o = options;
    if (o.wait && o.reserve.isEmpty() && o.lockTimeoutSeconds > kSaveWaitStepSeconds)
        o.lockTimeoutSeconds = kSaveWaitStepSeconds;
    return o;
}
}  // namespace detail

// A transaction that holds tables for protected write from its start
// (TxOptions::reserve), for a rebuild that other PCs' saves must wait for.
// The engine takes the tables in its own order (by their numbers), which may
// cross the order a save takes them in: a start that holds one table while a
// save holding another waits for it would wait for that save as the save
// waits for it. So the start waits only briefly and then gives way, an update
// conflict the runner meets by starting again, and the save goes on.
inline constexpr int kReservingWaitSeconds = 2;
inline TxOptions reserving(const QStringList& tables) {
    TxOptions o;
    o.reserve = tables;
    o.lockTimeoutSeconds = kReservingWaitSeconds;
    return o;
}

// Runs work(Transaction&) and returns what it returns. Work must not commit;
// it may run more than once, so it keeps no state between runs that a rerun
// would count twice.
template <class Work>
auto runInTransaction(Connection& conn, Work&& work, const TxOptions& options = {})
    -> decltype(work(std::declval<Transaction&>())) {
    QElapsedTimer clock;
    clock.start();
    const TxOptions stepped = detail::steppedWait(options);
    // A rebuild that holds tables (reserving) waits for the saves before it
    // starts: that is not a save waiting for another PC.
    const bool shown = options.reserve.isEmpty();
    SaveWaitSign sign;
    for (int attempt = 1;; ++attempt) {
        std::unique_ptr<Transaction> tr;
        try {
            // A start that reserves tables waits for their writers and may time out.
            tr = conn.begin(stepped);
            if constexpr (std::is_void_v<decltype(work(*tr))>) {
                work(*tr);
                tr->commit();
                return;
            } else {
                auto result = work(*tr);
                tr->commit();
                return result;
            }
        } catch (const UpdateConflictError& e) {
            if (tr) detail::rollbackQuietly(*tr);
            const bool waited = waitedForLock(conn, e);
            if (attempt >= kConflictAttempts || clock.elapsed() > saveWaitLimitMs()) {
                detail::noteGivenUp(e);
                throw;
            }
            if (waited) {
                if (shown) sign.step();
            } else {
                // A short random pause keeps two PCs from meeting again at once.
                QThread::usleep(QRandomGenerator::global()->bounded(200u, 2000u));
            }
        } catch (const DbError& e) {
            if (tr) detail::rollbackQuietly(*tr);
            // A row erased under the work is met as a conflict with no wait.
            if (!erasedUnderIt(e) || attempt >= kConflictAttempts ||
                clock.elapsed() > saveWaitLimitMs())
                throw;
            QThread::usleep(QRandomGenerator::global()->bounded(200u, 2000u));
        } catch (...) {
            if (tr) detail::rollbackQuietly(*tr);
            throw;
        }
    }
}

// The same for work(Transaction&, bool again): again on every run after the
// first, which comes after another PC held or changed what the work touches,
// so that the work can check what a window read against what that PC left.
template <class Work>
auto runInTransactionTellingRerun(Connection& conn, Work&& work, const TxOptions& options = {}) {
    int runs = 0;
    return runInTransaction(
        conn, [&](Transaction& tr) { return work(tr, runs++ > 0); }, options);
}

}  // namespace vimbo::db
