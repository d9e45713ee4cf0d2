// The agent's own thread: an agent replaced while calls run ends on that
// thread after its last call, and no call begins after its caller's ceiling.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "customers/test_hub_fixture.h"
#include "platform/agentthread.h"
#include "platform/loopbackagent.h"
#include "standin_fixture.h"

using namespace vimbo;
using vimbo::test::EdiStandIn;

namespace {

// The loopback agent that tells on which thread it was used and destroyed.
struct Ends {
    std::mutex m;
    std::set<QThread*> usedOn, endedOn;
    std::atomic<int> ended{0};
};

class WatchedAgent : public platform::LoopbackTaxAgent {
  public:
    WatchedAgent(quint16 port, Ends& ends) : LoopbackTaxAgent(port), ends_(ends) {}
    ~WatchedAgent() override {
        std::lock_guard lock(ends_.m);
        ends_.endedOn.insert(QThread::currentThread());
        ++ends_.ended;
    }
    bool SmAutoUpdate(const QString& partner, const QString& number) override {
        {
            std::lock_guard lock(ends_.m);
            ends_.usedOn.insert(QThread::currentThread());
        }
        return LoopbackTaxAgent::SmAutoUpdate(partner, number);
    }

  private:
    Ends& ends_;
};

TEST(AgentThread, AnAgentReplacedWhileCallsRunEndsOnItsOwnThread) {
    test::hubApp();
    EdiStandIn standIn({}, {}, false);
    ASSERT_TRUE(standIn.started());
    Ends ends;
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    // Two callers that keep the agent busy, as two windows' waits would.
    std::vector<std::thread> callers;
    for (int t = 0; t < 2; ++t)
        callers.emplace_back([&] {
            while (!stop) {
                try {
                    const std::optional<bool> r = platform::callAgent<bool>(
                        platform::quietWait, QDeadlineTimer(5000),
                        [](platform::TaxInvoiceAgent& a) {
                            return a.SmAutoUpdate(QStringLiteral("517"), QStringLiteral("1"));
                        });
                    if (r && *r) ++answered;
                } catch (const std::exception&) {
                    // A call cut by the swap of its connection: the next goes on.
                }
            }
        });
    // At least kSwaps swaps, and on until a call was answered among them: a
    // loaded machine may starve the callers through the first ones.
    constexpr int kSwaps = 150;
    int swaps = 0;
    const QDeadlineTimer safety(60000);
    for (; swaps < kSwaps || (answered.load() == 0 && !safety.hasExpired()); ++swaps) {
        platform::setTaxInvoiceAgent(std::make_unique<WatchedAgent>(standIn.port(), ends));
        QThread::usleep(500 + 300 * (swaps % 7));
    }
    stop = true;
    for (std::thread& t : callers) t.join();
    platform::setTaxInvoiceAgent(nullptr);
    // The last one ends on the agent's thread once that has run the ending.
    const bool flushed = platform::callAgent<bool>(platform::quietWait, QDeadlineTimer(10000),
                                                   [](platform::TaxInvoiceAgent&) { return true; })
                             .value_or(false);
    EXPECT_TRUE(flushed);
    EXPECT_EQ(ends.ended.load(), swaps);
    EXPECT_GT(answered.load(), 0);
    std::lock_guard lock(ends.m);
    ASSERT_EQ(ends.usedOn.size(), 1u);
    EXPECT_EQ(ends.endedOn, ends.usedOn);
    EXPECT_FALSE(ends.endedOn.count(QThread::currentThread()));
}

}  // namespace
