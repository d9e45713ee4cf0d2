/*
 * Runs work for the tax agent on one background thread and bounds it by a deadline.
 * runOnAgentThread posts a closure to that thread's event queue and returns a ticket, whose atomic
 * state settles whether the work starts or was abandoned first. Inside such work runAgentWork
 * takes the agent's lock, sets the deadline on the agent and gives the caller's function a guard
 * that refuses late calls. A counter of work not yet begun lets a long piece of work see that
 * others are queued.
 */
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
    // The worker has no behaviour of its own; it exists because Qt runs a queued call on the
    // thread its target object lives on.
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
        // Runs when the application object goes down. quit takes effect only once the current work
        // returns, so the wait is cut off after 2000 ms and exit goes on regardless.
        qAddPostRoutine([] {
            t.thread->quit();
            t.thread->wait(2000);
        });
    });
    return t;
}

}  // namespace

// A timed mutex, because runAgentWork must be able to give up waiting at its deadline.
std::timed_mutex& agentLock() {
    static std::timed_mutex m;
    return m;
}

namespace {
// Counts posted work the thread has not reached yet. Abandoned work still counts until its turn
// comes and it is skipped.
std::atomic<int>& waitingWork() {
    static std::atomic<int> n{0};
    return n;
}
}  // namespace

bool agentWorkWaiting() { return waitingWork().load() > 0; }

// The ticket is shared by the caller and the queued closure, so either may let go of it first.
std::shared_ptr<AgentTicket> runOnAgentThread(std::function<void()> work) {
    auto ticket = std::make_shared<AgentTicket>();
    // Raised before posting; otherwise the agent's thread could count the work off first and bring
    // the number to -1.
    ++waitingWork();
    // Queued even when called on the agent's own thread, so work must not wait there for a ticket
    // it has posted itself: that ticket cannot finish while the work is still running.
    QMetaObject::invokeMethod(
        agentThread().worker,
        [ticket, work = std::move(work)] {
            --waitingWork();
            // Only one of this exchange and AgentTicket::abandon can move the state away from
            // Queued. If the caller was first, the work is never run.
            int expected = AgentTicket::Queued;
            if (!ticket->state_.compare_exchange_strong(expected, AgentTicket::Started)) return;
            try {
                work();
            } catch (...) {
                // The work keeps its own errors; nothing may end the thread.
            }
            // Stored last, also after an exception, so a caller that sees Finished can read what
            // the work has written.
            ticket->state_.store(AgentTicket::Finished);
        },
        Qt::QueuedConnection);
    return ticket;
}

// done is asked before the deadline, so finished work returns at once. No events are handled
// during the sleep, so a window calling this would not repaint.
void quietWait(const std::function<bool()>& done, QDeadlineTimer deadline) {
    while (!done() && !deadline.hasExpired()) QThread::msleep(5);
}

namespace {

// The agent as work sees it: no call begins once the ceiling has passed.
// SmCloseTax still goes through: it ends a sequence the agent has open.
class CeilingGuard : public TaxInvoiceAgent {
  public:
    CeilingGuard(TaxInvoiceAgent& agent, QDeadlineTimer deadline)
        : a_(agent), deadline_(deadline) {}
    bool installed() const override { return a_.installed(); }
    // Changes the wait limit of the agent only; the guard goes on checking the deadline it was
    // made with.
    void setDeadline(QDeadlineTimer d) override { a_.setDeadline(d); }
    bool SmSetUserInfo(const QString& p, const QString& n, const QString& id,
                       const QString& pw) override {
        check();
        return a_.SmSetUserInfo(p, n, id, pw);
    }
    bool SmInitTax(int kind) override {
        check();
        return a_.SmInitTax(kind);
    }
    void SmAddTax(const QByteArray& d, const QString& e1, const QString& e2,
                  const QString& e3) override {
        check();
        a_.SmAddTax(d, e1, e2, e3);
    }
    void SmAddRow(const QByteArray& d) override {
        check();
        a_.SmAddRow(d);
    }
    bool SmSendTax(const QString& flag, int option) override {
        check();
        return a_.SmSendTax(flag, option);
    }
    bool SmSendMail(const QString& flag) override {
        check();
        return a_.SmSendMail(flag);
    }
    int SmGetOkCount() override {
        check();
        return a_.SmGetOkCount();
    }
    int SmGetErrCount() override {
        check();
        return a_.SmGetErrCount();
    }
    QString SmGetMessage() override {
        check();
        return a_.SmGetMessage();
    }
    QString SmTaxQuery(TaxStateQuery q, const QString& s, const QString& o,
                       const QString& b) override {
        check();
        return a_.SmTaxQuery(q, s, o, b);
    }
    void SmCloseTax() override { a_.SmCloseTax(); }
    bool SmAutoUpdate(const QString& p, const QString& n) override {
        check();
        return a_.SmAutoUpdate(p, n);
    }
    bool SmEdiSiteOpen(const QString& p, const QString& n, const QString& id, const QString& pw,
                       const QString& page) override {
        check();
        return a_.SmEdiSiteOpen(p, n, id, pw, page);
    }
    bool SmViewCert(const QString& n) override {
        check();
        return a_.SmViewCert(n);
    }

  private:
    // Throws on the agent's thread; callAgent catches the error there and rethrows it to its
    // caller. A deadline of Forever never expires, so such work is never refused.
    void check() const {
        if (deadline_.hasExpired())
            throw Error("tax agent: ceiling passed",
                        QStringLiteral("[전자세금계산서 연동 오류] 전자세금계산서 연동 프로그램이 "
                                       "응답하지 않습니다."));
    }
    TaxInvoiceAgent& a_;
    QDeadlineTimer deadline_;
};

}  // namespace

void runAgentWork(QDeadlineTimer deadline, const std::function<void(TaxInvoiceAgent&)>& fn) {
    std::unique_lock lock(agentLock(), std::defer_lock);
    if (deadline.isForever())
        lock.lock();
    else if (!lock.try_lock_until(deadline.deadline<std::chrono::steady_clock>()))
        throw Error("tax agent: busy", agentBusyMessage());
    // Fetched only once the lock is held: setTaxInvoiceAgent waits for the same lock, so the agent
    // cannot be exchanged while fn uses it.
    TaxInvoiceAgent& agent = taxInvoiceAgent();
    agent.setDeadline(deadline);
    // Declared after the lock and so destroyed before it: the deadline is back to Forever before
    // the next holder gets in, even when fn throws.
    struct Reset {
        TaxInvoiceAgent& a;
        ~Reset() { a.setDeadline(QDeadlineTimer(QDeadlineTimer::Forever)); }
    } reset{agent};
    // Lives only until fn returns, so fn must not keep the reference it is given.
    CeilingGuard guarded(agent, deadline);
    fn(guarded);
}

}  // namespace vimbo::platform
