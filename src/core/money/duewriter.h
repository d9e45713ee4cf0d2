#pragma once
// The program's own writer of what is due: a list that finds many customers
// due shows them and leaves their writing here (walkShownBalances); this
// writes them on the main thread between the clerk's actions, a step of
// kShownWalkStep customers at a time, until nothing is due but what another
// PC holds. A step never waits (writeDueWalks), so the clerk never waits on
// it more than one step's walks.
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace vimbo::db {
class Connection;
}

namespace vimbo::money {

class DueWriter : public QObject {
    Q_OBJECT
  public:
    explicit DueWriter(QObject* parent = nullptr);
    // Steps through what is due on conn, each once the events waiting ran.
    void wake(db::Connection& conn);
    // One step now; true while more is to be written.
    bool step();
    bool active() const { return timer_.isActive(); }

  private:
    // How long a step waits while a dialog is open.
    static constexpr int kWhileModalMs = 500;
    QPointer<db::Connection> conn_;
    QTimer timer_;
    int idleSteps_ = 0;
};

// The program's writer, told by every list that left something due
// (setDueBacklogNotice).
void installDueWriter();
DueWriter* dueWriter();

}  // namespace vimbo::money
