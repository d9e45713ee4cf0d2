#pragma once
// Time in the tests. The limits of the benchmarks that run inside the tests:
// the figures are always printed, the limits checked only when
// VIMBO_TIMING_CHECKS is set (on a quiet machine), since the shared test
// machines run many tests at once. Everything else waits for what it expects
// instead of for a time, with a limit that only ends a wait for something
// that never comes.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QtGlobal>

namespace vimbo::test {

inline bool timingChecks() { return qEnvironmentVariableIsSet("VIMBO_TIMING_CHECKS"); }

// What a step of two PCs may take before it counts as a deadlock: the engine
// ends a lock wait after 10 s, and two PCs that meet in a deadlock meet again
// when each runs its work again.
inline constexpr qint64 kDeadlockLimitMs = 30000;

// Runs the event loop until done() holds (a timer fired, another thread or
// process got there); false when limitMs passed first.
template <class Done>
bool pumpUntil(Done done, int limitMs = 60000) {
    const QDeadlineTimer limit(limitMs);
    while (!done()) {
        if (limit.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

}  // namespace vimbo::test
