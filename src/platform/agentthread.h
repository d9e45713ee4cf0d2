#pragma once
// The e-tax-invoice agent's own thread. Every agent call runs there, one piece
// of work at a time in the order posted, so that no window waits on the agent
// on its own thread and a loopback connection stays with the thread that made
// it. The caller waits for its work at most until a ceiling; work that has not
// started by then is dropped, work still running is left to end on its own
// (its outcome is then unknown to the caller).
#include <QDeadlineTimer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vimbo::platform {

class TaxInvoiceAgent;

class AgentTicket {
  public:
    enum State { Queued, Started, Finished, Abandoned };
    bool finished() const { return state_.load() == Finished; }
    bool started() const { return state_.load() != Queued && state_.load() != Abandoned; }
    // The caller's ceiling passed: true when the work had not started (it never
    // will), false when it started (it may be running still, or just ended).
    bool abandon() {
        int expected = Queued;
        return state_.compare_exchange_strong(expected, Abandoned);
    }

  private:
    friend std::shared_ptr<AgentTicket> runOnAgentThread(std::function<void()> work);
    std::atomic<int> state_{Queued};
};

// Posts work to the agent's thread (started on first use).
std::shared_ptr<AgentTicket> runOnAgentThread(std::function<void()> work);
// Work is posted and has not begun: a long piece of work (a settle round)
// gives way to it between two calls.
bool agentWorkWaiting();

// How a caller waits: returns when done() is true or the deadline has passed.
// The windows show a wait window and keep painting; quietWait only sleeps.
using AgentWaiter = std::function<void(const std::function<bool()>& done, QDeadlineTimer deadline)>;
void quietWait(const std::function<bool()>& done, QDeadlineTimer deadline);

// The one ceiling of a whole agent operation (an issue, a resend, a settlement).
inline constexpr int kAgentCeilingMs = 30000;

// Decides between the agent's thread and the caller at its ceiling whether a
// send began: the agent's thread opens it just before the send, the caller
// shuts it at the ceiling, and only the first of the two succeeds. A send
// whose gate the caller shut never begins.
class SendGate {
  public:
    // The agent's thread, before the send: false when the caller gave up first.
    bool begin() {
        int expected = Open;
        return state_.compare_exchange_strong(expected, Begun);
    }
    // The caller at its ceiling: true when the send had not begun (and now never will).
    bool shut() {
        int expected = Open;
        return state_.compare_exchange_strong(expected, Shut) || state_.load() == Shut;
    }
    bool begun() const { return state_.load() == Begun; }

  private:
    enum { Open, Begun, Shut };
    std::atomic<int> state_{Open};
};

// Runs fn(agent) on the agent's thread with the agent's waits bounded by the
// deadline (no call of fn begins after it), and waits for it. Empty when the deadline passed first
// (see AgentTicket::abandon for whether it ran); an exception of fn comes back to the caller.
template <class T>
std::optional<T> callAgent(const AgentWaiter& wait, QDeadlineTimer deadline,
                           std::function<T(TaxInvoiceAgent&)> fn, bool* started = nullptr);

// Runs fn with the agent held (one sequence at a time) and its waits bounded
// by the deadline; throws vimbo::Error when another holds it past the deadline.
// fn is handed the agent behind a guard: a call other than SmCloseTax after
// the deadline throws vimbo::Error without reaching the agent.
void runAgentWork(QDeadlineTimer deadline, const std::function<void(TaxInvoiceAgent&)>& fn);
// The lock runAgentWork holds; setTaxInvoiceAgent waits for it.
std::timed_mutex& agentLock();

}  // namespace vimbo::platform

#include <exception>

namespace vimbo::platform {

template <class T>
std::optional<T> callAgent(const AgentWaiter& wait, QDeadlineTimer deadline,
                           std::function<T(TaxInvoiceAgent&)> fn, bool* started) {
    struct Shared {
        std::optional<T> value;
        std::exception_ptr error;
    };
    auto shared = std::make_shared<Shared>();
    // The agent's calls end with the caller's ceiling: nothing begins after it.
    auto ticket = runOnAgentThread([shared, fn = std::move(fn), deadline] {
        try {
            runAgentWork(deadline, [&](TaxInvoiceAgent& agent) { shared->value = fn(agent); });
        } catch (...) {
            shared->error = std::current_exception();
        }
    });
    (wait ? wait : AgentWaiter(quietWait))([&ticket] { return ticket->finished(); }, deadline);
    if (!ticket->finished()) {
        const bool neverRan = ticket->abandon();
        // It may have ended between the two looks.
        if (neverRan || !ticket->finished()) {
            if (started) *started = !neverRan;
            return std::nullopt;
        }
    }
    if (started) *started = true;
    if (shared->error) std::rethrow_exception(shared->error);
    return std::move(shared->value);
}

}  // namespace vimbo::platform
