#include "core/db/savewait.h"

#include <ibase.h>

#include <QElapsedTimer>
#include <memory>
#include <utility>

#include "core/db/txrunner.h"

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

qint64 saveWaitLimitMs() { return limitOverride() > 0 ? limitOverride() : kConflictGiveUpMs; }

void setSaveWaitLimitMs(qint64 ms) { limitOverride() = ms; }

bool waitedForLock(const UpdateConflictError& e) { return e.gdscode() == isc_lock_timeout; }

SaveWaitSign::~SaveWaitSign() {
    if (!shown_ || !handler()) return;
    try {
        handler()(SaveWait::End);
    } catch (...) {
        // The save's own outcome is the one to report.
    }
}

void SaveWaitSign::step() {
    if (!handler()) return;
    handler()(std::exchange(shown_, true) ? SaveWait::Step : SaveWait::Begin);
}

void saveWaitingForHeldTables(Connection& conn, const std::function<void(Transaction&)>& write) {
    TxOptions step;
    step.lockTimeoutSeconds = kSaveWaitStepSeconds;
    QElapsedTimer clock;
    clock.start();
    SaveWaitSign sign;
    for (;;) {
        std::unique_ptr<Transaction> tr;
        try {
            tr = conn.begin(step);
            write(*tr);
            tr->commit();
            return;
        } catch (const UpdateConflictError& e) {
            if (tr) detail::rollbackQuietly(*tr);
            if (!waitedForLock(e)) throw;
            if (clock.elapsed() >= saveWaitLimitMs()) {
                detail::noteGivenUp(e);
                throw;
            }
            sign.step();
        } catch (...) {
            if (tr) detail::rollbackQuietly(*tr);
            throw;
        }
    }
}

}  // namespace vimbo::db
