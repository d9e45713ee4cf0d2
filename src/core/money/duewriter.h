#pragma once
// The program's writer of what is due: the walks that bring customers'
// stored receivables up to their slips (marked by the database's triggers,
// whatever wrote the slips) are written here, on a thread of its own with an
// attachment of its own, never on the thread that paints and takes keys.
// What a screen shows does not wait for it: every statement that shows a
// receivable computes it where it is due (shownfigures.h).
//
// Each step takes the next customer due from where the last stopped
// (nextCustomerDue), holds it without waiting and passes it where another PC
// holds it, so the writers of several PCs divide a backlog, each starting
// at a key of its own; a customer with thousands of slips due is written in
// pieces (writeDuePiece). Started once the sign-in is through, ended at the
// program's end, paused while the whole database changes (DueWriterPause),
// and ended quietly by a lost server, which the clerk's own connection
// tells.
#include <QObject>
#include <atomic>
#include <memory>

#include "core/db/fbconnection.h"

namespace vimbo::money {

class DueWriter : public QObject {
    Q_OBJECT
  public:
    // Starts the writer on its thread, attached with options; a writer
    // already running is ended first.
    static void start(const db::ConnectOptions& options);
    // Ends it: the piece it writes is finished and its attachment closed
    // before this returns.
    static void stop();
    // The running writer, null when none.
    static DueWriter* running();

  signals:
    // Customers still due as last counted: shown in the status bar while
    // above 0. Sent from the writer's thread.
    void backlog(int customers);
    // The writer ran out of what it can write now (a round wrote nothing).
    void idle();

  private:
    friend class DueWriterPause;
    class Worker;
    explicit DueWriter(const db::ConnectOptions& options);
    ~DueWriter() override;
    std::unique_ptr<Worker> worker_;
};

// While one lives the writer writes nothing and holds no attachment: a reset,
// an import, a change of the schema or a copy of the database file runs
// alone. Nests.
class DueWriterPause {
  public:
    DueWriterPause();
    ~DueWriterPause();
    DueWriterPause(const DueWriterPause&) = delete;
    DueWriterPause& operator=(const DueWriterPause&) = delete;
};

}  // namespace vimbo::money
