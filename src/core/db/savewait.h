#pragma once
// A save waits for another PC's transaction the same way wherever it runs: a
// row saved from a window (a dataset's post or delete that commits at once)
// and every routine the transaction runner runs (txrunner.h) beside an import
// or a data reset, which hold their tables for their whole run
// (db::reserving), or beside a save that holds a row. The wait runs in steps
// of a second (kSaveWaitStepSeconds), so that between them the window layer's
// handler can show that the save waits and let the windows paint; after about
// a minute (kConflictGiveUpMs) the save gives up with kBusyElsewhereMessage.
// Each step rolls its transaction back, so a step that ran out has written
// nothing.
//
// The dataset's row write waits only for a held table or row. A row that
// another PC changed while this save waited for it comes as an update
// conflict, or is found changed when the next step starts, and is refused
// (sinceread.h): writing the row as read would write over that PC's change.
// The runner's routines read afresh on each run and run again instead; those
// that write what a window read refuse the same way on a run after a wait.
#include <QtGlobal>
#include <exception>
#include <functional>

namespace vimbo::db {

class Connection;
class Transaction;
class UpdateConflictError;

enum class SaveWait {
    Begin,  // the first step ran out: show that the save waits
    Step,   // another step ran out: paint
    End,    // the save went through or gave up: close what Begin showed
};
using SaveWaitHandler = std::function<void(SaveWait)>;
// The window layer registers one; without one a save waits without a sign.
void setSaveWaitHandler(SaveWaitHandler handler);

// How long one step of a wait for a held row or table lasts.
inline constexpr int kSaveWaitStepSeconds = 1;

// How long a save waits for held tables before it gives up.
qint64 saveWaitLimitMs();
// Tests shorten it; 0 puts back kConflictGiveUpMs.
void setSaveWaitLimitMs(qint64 ms);

// Whether a conflict is a step of a wait that ran out, not a row another
// transaction changed: a held table gives the engine's lock timeout, a held
// row the same codes as a row changed meanwhile, so there the transaction
// that holds it is looked up and must still be running.
bool waitedForLock(Connection& conn, const UpdateConflictError& e);

// The sign of one save's wait: the first step begins it, each further one
// lets the windows paint, and it ends however the save ends.
class SaveWaitSign {
  public:
    SaveWaitSign() = default;
    ~SaveWaitSign();
    SaveWaitSign(const SaveWaitSign&) = delete;
    SaveWaitSign& operator=(const SaveWaitSign&) = delete;
    void step();

  private:
    bool shown_ = false;
};

// Whether an error that reached a window is a save that gave up waiting for
// another PC (kBusyElsewhereMessage): its transaction rolled back and nothing
// was written, so the window keeps what the clerk typed for a second press.
bool gaveUpWaiting(const std::exception& e);

// Runs write in a transaction of its own and commits it, waiting as above.
// write may run more than once; it only writes. again is false on the first
// run: a run after a step of the wait checks first that the row is still as
// the window read it, since the PC that held it may have changed it between
// two steps.
void saveWaitingForHeldTables(Connection& conn,
                              const std::function<void(Transaction&, bool again)>& write);

}  // namespace vimbo::db
