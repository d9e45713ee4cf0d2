#include "platform/agentthread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QThread>
#include <mutex>

#include "core/error.h"
#include "platform/taxagent.h"

namespace vimbo::platform {

namespace {

// Started on first use and never destroyed: a call the agent never answers
// must not hold up the program's exit.
struct AgentThread {
    QThread* thread = nullptr;
    QObject* worker = nullptr;
};

AgentThread& agentThread() {
    static std::once_flag once;
    static AgentThread t;
    std::call_once(once, [] {
        t.thread = new QThread;
        t.thread->setObjectName(QStringLiteral("tax agent"));
        t.worker = new QObject;
        t.worker->moveToThread(t.thread);
        t.thread->start();
        qAddPostRoutine([] {
            t.thread->quit();
            t.thread->wait(2000);
        });
    });
    return t;
}

}  // namespace

std::timed_mutex& agentLock() {
    static std::timed_mutex m;
    return m;
}

std::shared_ptr<AgentTicket> runOnAgentThread(std::function<void()> work) {
    auto ticket = std::make_shared<AgentTicket>();
    QMetaObject::invokeMethod(
        agentThread().worker,
        [ticket, work = std::move(work)] {
            int expected = AgentTicket::Queued;
            if (!ticket->state_.compare_exchange_strong(expected, AgentTicket::Started)) return;
            try {
                work();
            } catch (...) {
                // The work keeps its own errors; nothing may end the thread.
            }
            ticket->state_.store(AgentTicket::Finished);
        },
        Qt::QueuedConnection);
    return ticket;
}

void quietWait(const std::function<bool()>& done, QDeadlineTimer deadline) {
    while (!done() && !deadline.hasExpired()) QThread::msleep(5);
}

void runAgentWork(QDeadlineTimer deadline, const std::function<void(TaxInvoiceAgent&)>& fn) {
    std::unique_lock lock(agentLock(), std::defer_lock);
    if (deadline.isForever())
        lock.lock();
    else if (!lock.try_lock_until(deadline.deadline<std::chrono::steady_clock>()))
        throw Error("tax agent: busy", agentBusyMessage());
    TaxInvoiceAgent& agent = taxInvoiceAgent();
    agent.setDeadline(deadline);
    struct Reset {
        TaxInvoiceAgent& a;
        ~Reset() { a.setDeadline(QDeadlineTimer(QDeadlineTimer::Forever)); }
    } reset{agent};
    fn(agent);
}

}  // namespace vimbo::platform
