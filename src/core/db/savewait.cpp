/*
 * Runs a save in short transactions until it commits, fails for another reason or has waited too
 * long. After each conflict the transaction is rolled back, the conflict is tested for being a
 * mere wait, and the window layer's handler is told before the next attempt. The handler and the
 * limit are process-wide settings.
 */
#include "core/db/savewait.h"

#include <ibase.h>

#include <QElapsedTimer>
#include <memory>
#include <utility>

#include "core/db/codec.h"
#include "core/db/inputrefusal.h"
#include "core/db/txrunner.h"
#include "core/numbers.h"

namespace vimbo::db {

namespace {

SaveWaitHandler& handler() {
    static SaveWaitHandler h;
    return h;
}

qint64& limitOverride() {
    static qint64 ms = 0;
    return ms;
}

}  // namespace

void setSaveWaitHandler(SaveWaitHandler h) { handler() = std::move(h); }

// An override of 0 or below counts as none.
qint64 saveWaitLimitMs() { return limitOverride() > 0 ? limitOverride() : kConflictGiveUpMs; }

void setSaveWaitLimitMs(qint64 ms) { limitOverride() = ms; }

bool waitedForLock(Connection& conn, const UpdateConflictError& e) {
    if (e.gdscode() == isc_lock_timeout) return true;
    // Without the id of the other transaction there is nothing to look up, so the error is treated
    // as a real conflict.
    if (e.concurrentTransaction() <= 0) return false;
    try {
        // The monitoring tables are a snapshot per transaction: a fresh one.
        TxOptions o;
        o.readOnly = true;
        auto tr = conn.begin(o);
        const bool running =
            !conn.select(
                     QStringLiteral("SELECT 1 FROM MON$TRANSACTIONS WHERE MON$TRANSACTION_ID = ?"),
                     {e.concurrentTransaction()}, tr.get())
                 .rows.empty();
        tr->commit();
        // A transaction that has ended in the meantime is no longer listed, so its conflict counts
        // as a changed row, not as a wait.
        return running;
    } catch (const DbError&) {
        // Not known to be held: met as a conflict.
        return false;
    }
}

SaveWaitSign::~SaveWaitSign() {
    // End is sent only after a Begin; a save that never waited stays silent.
    if (!shown_ || !handler()) return;
    try {
        handler()(SaveWait::End);
    } catch (...) {
        // The save's own outcome is the one to report.
    }
}

void SaveWaitSign::step() {
    if (!handler()) return;
    // exchange returns the old flag, so the first call sends Begin and later ones Step. The flag
    // is set before the handler runs, so End follows even if Begin throws.
    handler()(std::exchange(shown_, true) ? SaveWait::Step : SaveWait::Begin);
}

bool gaveUpWaiting(const std::exception& e) {
    // The runner and the waiting save retry every other conflict.
    return dynamic_cast<const UpdateConflictError*>(&e) != nullptr;
}

void saveWaitingForHeldTables(Connection& conn,
                              const std::function<void(Transaction&, bool again)>& write) {
    TxOptions step;
    step.lockTimeoutSeconds = kSaveWaitStepSeconds;
    QElapsedTimer clock;
    clock.start();
    // Declared outside the loop so that one sign spans all attempts, and its destructor sends End
    // on return and on throw alike.
    SaveWaitSign sign;
    for (bool again = false;; again = true) {
        std::unique_ptr<Transaction> tr;
        try {
            tr = conn.begin(step);
            write(*tr, again);
            tr->commit();
            return;
        } catch (const UpdateConflictError& e) {
            if (tr) detail::rollbackQuietly(*tr);
            if (!waitedForLock(conn, e)) throw;
            // Checked only after an attempt has failed, so the wait can overrun the limit by part
            // of a step. With a limit of 2500 ms and attempts ending at 1010, 2020 and 3030 ms,
            // the third gives up.
            if (clock.elapsed() >= saveWaitLimitMs()) {
                detail::noteGivenUp(e);
                throw;
            }
            // Reached after the rollback, so this save holds no locks while the handler runs.
            sign.step();
        } catch (...) {
            if (tr) detail::rollbackQuietly(*tr);
            throw;
        }
    }
}

bool refusedInput(const std::exception& e) {
    return dynamic_cast<const codec::EncodingError*>(&e) ||
           dynamic_cast<const codec::TooLongError*>(&e) ||
           dynamic_cast<const NotFiniteError*>(&e) || dynamic_cast<const OutOfRangeError*>(&e);
}

}  // namespace vimbo::db
