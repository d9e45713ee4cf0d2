#pragma once
// A row saved from a window (a dataset's post or delete that commits at once)
// beside an import or a data reset, which hold their tables for their whole
// run (db::reserving): the save waits for them as the engine's routines do,
// about a minute (kConflictGiveUpMs), and then gives up with
// kBusyElsewhereMessage. It waits in steps of a second, so that between them
// the window layer's handler can show the wait and let the windows paint.
//
// Only a wait for a held table is waited out. A row that another PC is
// changing, or changed while this save waited for it, comes as an update
// conflict and is refused, as before: saving it anyway would write over that
// PC's change.
#include <QtGlobal>
#include <functional>

namespace vimbo::db {

class Connection;
class Transaction;

enum class SaveWait {
    Begin,  // the first step ran out: show that the save waits
    Step,   // another step ran out: paint
    End,    // the save went through or gave up: close what Begin showed
};
using SaveWaitHandler = std::function<void(SaveWait)>;
// The window layer registers one; without one a save waits without a sign.
void setSaveWaitHandler(SaveWaitHandler handler);

// How long a save waits for held tables before it gives up.
qint64 saveWaitLimitMs();
// Tests shorten it; 0 puts back kConflictGiveUpMs.
void setSaveWaitLimitMs(qint64 ms);

// Runs write in a transaction of its own and commits it, waiting as above.
// write may run more than once; it only writes.
void saveWaitingForHeldTables(Connection& conn, const std::function<void(Transaction&)>& write);

}  // namespace vimbo::db
