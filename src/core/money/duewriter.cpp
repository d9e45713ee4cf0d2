#include "core/money/duewriter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include "core/db/dberror.h"
#include "core/db/fbconnection.h"
#include "core/money/balance.h"

namespace vimbo::money {

DueWriter::DueWriter(QObject* parent) : QObject(parent) {
    // A zero timer runs once the events waiting ran: a key press or a click
    // goes first, and only one step's walks stand before the next.
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Not inside a dialog's or a long work's own loop: its transaction
        // and lists are its own until it ends.
        if (QGuiApplication::modalWindow()) {
            timer_.start(kWhileModalMs);
            return;
        }
        timer_.setInterval(0);
        if (step()) timer_.start();
    });
}

void DueWriter::wake(db::Connection& conn) {
    conn_ = &conn;
    idleSteps_ = 0;
    if (!timer_.isActive()) timer_.start();
}

bool DueWriter::step() {
    if (!conn_ || !conn_->connected()) return false;
    try {
        int written = 0;
        const int left = writeDueWalks(*conn_, kShownWalkStep, &written);
        // What another PC holds stays for the lists and saves after it: once
        // a whole round of the customers due wrote nothing, the steps stop.
        idleSteps_ = written > 0 ? 0 : idleSteps_ + 1;
        return left > 0 && idleSteps_ * kShownWalkStep < left;
    } catch (const std::exception& e) {
        // A lost link is told where the clerk works next; nothing here waits on it.
        qWarning("what is due was not written: %s", e.what());
        return false;
    }
}

namespace {
DueWriter*& writer() {
    static DueWriter* w = nullptr;
    return w;
}
}  // namespace

void installDueWriter() {
    if (!writer()) writer() = new DueWriter(qApp);
    setDueBacklogNotice([](db::Connection& conn) {
        DueWriter* w = writer();
        // Only a connection of the writer's own thread: a connection is
        // used by one thread.
        if (!w || QThread::currentThread() != w->thread()) return false;
        w->wake(conn);
        return true;
    });
}

DueWriter* dueWriter() { return writer(); }

}  // namespace vimbo::money
