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

// The engine's words for a write that waited for a table another
// transaction holds (a reservation) until its lock timeout ran out. A row
// another transaction changed comes as an update conflict instead.
bool waitedForHeldTable(const UpdateConflictError& e) { return e.gdscode() == isc_lock_timeout; }

// Tells the handler that a wait ended, however the save ends.
class WaitShown {
  public:
    ~WaitShown() {
        if (!shown_ || !handler()) return;
        try {
            handler()(SaveWait::End);
        } catch (...) {
            // The save's own outcome is the one to report.
        }
    }
    void step() {
        if (!handler()) return;
        handler()(std::exchange(shown_, true) ? SaveWait::Step : SaveWait::Begin);
    }

  private:
    bool shown_ = false;
};

}  // namespace

void setSaveWaitHandler(SaveWaitHandler h) { handler() = std::move(h); }

qint64 saveWaitLimitMs() { return limitOverride() > 0 ? limitOverride() : kConflictGiveUpMs; }

void setSaveWaitLimitMs(qint64 ms) { limitOverride() = ms; }

void saveWaitingForHeldTables(Connection& conn, const std::function<void(Transaction&)>& write) {
    TxOptions step;
    step.lockTimeoutSeconds = 1;
    QElapsedTimer clock;
    clock.start();
    WaitShown shown;
    for (;;) {
        std::unique_ptr<Transaction> tr;
        try {
            tr = conn.begin(step);
            write(*tr);
            tr->commit();
            return;
        } catch (const UpdateConflictError& e) {
            if (tr) detail::rollbackQuietly(*tr);
            if (!waitedForHeldTable(e) || clock.elapsed() >= saveWaitLimitMs()) throw;
            shown.step();
        } catch (...) {
            if (tr) detail::rollbackQuietly(*tr);
            throw;
        }
    }
}

}  // namespace vimbo::db
