#include "core/stopsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <ibase.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace vimbo {

namespace {

#ifdef Q_OS_UNIX
int wake[2] = {-1, -1};
volatile sig_atomic_t stopping = 0;

void setStopHandler(void (*handler)(int)) {
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &sa, nullptr);
}

// Only async-signal-safe work here: one byte into the pipe. The first stop is
// all it takes; later ones are ignored from then on, so that none interrupts a
// call of the close path inside the engine (an interrupted wait there can
// leave the engine spinning, see the data layer's Status).
extern "C" void stopSignal(int) {
    const int saved = errno;
    if (!stopping) {
        stopping = 1;
        setStopHandler(SIG_IGN);
        if (wake[1] >= 0) {
            const char c = 1;
            const ssize_t r = ::write(wake[1], &c, 1);
            (void)r;
        }
    }
    errno = saved;
}
#endif

int engineShutdown(const int reason, const int, void*) {
#ifdef Q_OS_UNIX
    if (reason == fb_shutrsn_signal) stopSignal(0);
#else
    (void)reason;
#endif
    return 0;
}

}  // namespace

void reassertStopSignals() {
#ifdef Q_OS_UNIX
    if (wake[1] < 0) return;
    setStopHandler(stopping ? SIG_IGN : stopSignal);
#endif
}

void installStopSignals(std::function<void()> onSignal) {
#ifdef Q_OS_UNIX
    if (wake[0] >= 0 || !QCoreApplication::instance()) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, wake) != 0) return;
    ::fcntl(wake[1], F_SETFL, ::fcntl(wake[1], F_GETFL) | O_NONBLOCK);
    auto* notifier =
        new QSocketNotifier(wake[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [notifier, onSignal = std::move(onSignal)] {
                         char buf[64];
                         const ssize_t r = ::read(wake[0], buf, sizeof buf);
                         (void)r;
                         notifier->setEnabled(false);  // once
                         if (onSignal) onSignal();
                     });
    reassertStopSignals();
#else
    (void)onSignal;
#endif
    ISC_STATUS_ARRAY status;
    fb_shutdown_callback(status, engineShutdown, fb_shut_preproviders, nullptr);
}

}  // namespace vimbo
