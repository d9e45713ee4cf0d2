#pragma once
// The local stand-in agent Vimbo_EdiStandIn started as a process on a free
// loopback port with a start-up file, the loopback agent installed for the
// test, and the journal read back. Stopped by its own pid.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <csignal>
#include <functional>

#include "platform/agentthread.h"
#include "platform/loopbackagent.h"
#include "platform/taxagent.h"

namespace vimbo::test {

// Sends the stand-in writing journal has received so far: each leaves a
// {"received": "SmSendTax"} line the moment it comes in.
inline int sendsReceived(const QString& journal) {
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    int n = 0;
    while (!f.atEnd())
        if (QJsonDocument::fromJson(f.readLine()).object().contains(QStringLiteral("received")))
            ++n;
    return n;
}

// The caller's ceiling as the test says: the loopback agent, installed in
// place of the stand-in's own, whose ceiling comes once the send is in the
// service's hands, as the stand-in's journal tells (the waiter sees the send
// received and shuts it). Not when the call begins: a request still on its
// way would go with the connection the ceiling drops. The agent then stops
// waiting for the send's answer, as at a real ceiling; the next operation
// starts with the ceiling open again.
class CeilingAtTheSend : public platform::LoopbackTaxAgent {
  public:
    CeilingAtTheSend(quint16 port, QString journal)
        : LoopbackTaxAgent(port), journal_(std::move(journal)), before_(sendsReceived(journal_)) {}
    void setDeadline(QDeadlineTimer deadline) override {
        shut_ = false;
        LoopbackTaxAgent::setDeadline(deadline);
    }
    // How the caller waits: until its work ends, or the service has the send.
    platform::AgentWaiter waiter() {
        return [this](const std::function<bool()>& done, QDeadlineTimer limit) {
            while (!done() && !sendReceived() && !limit.hasExpired()) QThread::msleep(5);
            if (!done()) shut();
        };
    }
    // The stand-in received a send since this agent was installed.
    bool sendReceived() const { return sendsReceived(journal_) > before_; }
    // The caller's ceiling comes now (a waiter of the test's own).
    void shut() { shut_ = true; }

  protected:
    bool ceilingCame() override { return shut_; }

  private:
    const QString journal_;
    const int before_;
    std::atomic<bool> shut_{false};
};

// The loopback agent whose ceiling comes once a round (the work between two
// deadlines set) has had perRound state answers: the next state query waits
// no further, as at a real ceiling. A round, not the machine's speed, decides
// how much is answered.
class CeilingAfterAnswers : public platform::LoopbackTaxAgent {
  public:
    explicit CeilingAfterAnswers(quint16 port, int perRound = 1)
        : LoopbackTaxAgent(port), perRound_(perRound) {}
    void setDeadline(QDeadlineTimer deadline) override {
        answered_ = 0;
        shut_ = false;
        LoopbackTaxAgent::setDeadline(deadline);
    }
    QString SmTaxQuery(platform::TaxStateQuery query, const QString& serial,
                       const QString& businessNumber10, const QString& buyerNumber10) override {
        if (answered_ >= perRound_) shut_ = true;
        const QString state =
            LoopbackTaxAgent::SmTaxQuery(query, serial, businessNumber10, buyerNumber10);
        ++answered_;
        return state;
    }

  protected:
    bool ceilingCame() override { return shut_; }

  private:
    const int perRound_;
    std::atomic<int> answered_{0};
    std::atomic<bool> shut_{false};
};

// An agent of the test's own (by default a CeilingAtTheSend, given the
// stand-in's port and journal) installed for its lifetime (start the
// stand-in without its own agent).
template <class Agent = CeilingAtTheSend>
class GatedCeiling {
  public:
    template <class... Args>
    explicit GatedCeiling(Args... args) {
        auto agent = std::make_unique<Agent>(args...);
        agent_ = agent.get();
        platform::setTaxInvoiceAgent(std::move(agent));
    }
    ~GatedCeiling() { platform::setTaxInvoiceAgent(nullptr); }
    GatedCeiling(const GatedCeiling&) = delete;
    GatedCeiling& operator=(const GatedCeiling&) = delete;
    Agent& agent() { return *agent_; }

  private:
    Agent* agent_;
};

class EdiStandIn {
  public:
    // The account the stand-in knows; further start-up values beside it. A
    // journal of an earlier stand-in makes this one the same service started
    // again: it knows what that one accepted.
    explicit EdiStandIn(QJsonObject config = {}, const QString& journal = {},
                        bool installAgent = true) {
        if (!config.contains(QStringLiteral("id"))) config.insert(QStringLiteral("id"), kId);
        if (!config.contains(QStringLiteral("password")))
            config.insert(QStringLiteral("password"), kPassword);
        journal_ = journal.isEmpty() ? dir_.path() + QStringLiteral("/journal.jsonl") : journal;
        config.insert(QStringLiteral("journal"), journal_);
        const QString startup = dir_.path() + QStringLiteral("/standin.json");
        QFile f(startup);
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(config).toJson());
        f.close();
        process_.start(QStringLiteral(VIMBO_EDI_STANDIN_PROGRAM), {startup, QStringLiteral("0")});
        if (!process_.waitForStarted(10000)) return;
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
        }
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("PORT "))) port_ = quint16(line.mid(5).toUInt());
        if (port_ && installAgent)
            platform::setTaxInvoiceAgent(std::make_unique<platform::LoopbackTaxAgent>(port_));
        installed_ = installAgent;
    }
    ~EdiStandIn() {
        stop();
        if (installed_) platform::setTaxInvoiceAgent(nullptr);
    }
    // Ends the stand-in at once, as a crash would (its journal stays).
    void stop() {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(pid_t(process_.processId()), SIGKILL);
            process_.waitForFinished(10000);
        }
    }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    const QString& journalPath() const { return journal_; }
    // Serials the service accepted, as its journal tells.
    QStringList accepted() const {
        QStringList out;
        for (const QJsonObject& o : journal())
            if (o.value(QStringLiteral("op")).toString() == QLatin1String("SmSendTax"))
                for (const QJsonValue& v : o.value(QStringLiteral("result"))
                                               .toObject()
                                               .value(QStringLiteral("accepted"))
                                               .toArray())
                    out << v.toString();
        return out;
    }
    bool started() const { return port_ != 0; }
    quint16 port() const { return port_; }

    // Every call so far, one JSON object each (not the notes of sends received).
    QList<QJsonObject> journal() const {
        QList<QJsonObject> out;
        QFile f(journal_);
        if (!f.open(QIODevice::ReadOnly)) return out;
        while (!f.atEnd()) {
            const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
            if (!o.contains(QStringLiteral("received"))) out << o;
        }
        return out;
    }
    QString journalText() const {
        QFile f(journal_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QStringList ops() const {
        QStringList out;
        for (const QJsonObject& o : journal()) out << o.value(QStringLiteral("op")).toString();
        return out;
    }
    // The buyer number each state query (SmTaxState, SmTaxStateDate, ...) named, in order.
    QStringList stateQueryBuyers() const {
        QStringList out;
        for (const QJsonObject& o : journal())
            if (o.value(QStringLiteral("op")).toString().startsWith(QStringLiteral("SmTax")))
                out << o.value(QStringLiteral("args")).toArray().at(2).toString();
        return out;
    }
    // Every SmSetUserInfo is followed, before the next one, by an SmCloseTax.
    bool sequencesClosed() const {
        bool open = false;
        for (const QString& op : ops()) {
            if (op == QLatin1String("SmSetUserInfo")) {
                if (open) return false;
                open = true;
            } else if (op == QLatin1String("SmCloseTax")) {
                open = false;
            }
        }
        return !open;
    }

    static inline const QString kId = QStringLiteral("vimbo-shop");
    static inline const QString kPassword = QStringLiteral("s3cret-Pass!");

  private:
    QTemporaryDir dir_;
    QString journal_;
    QProcess process_;
    quint16 port_ = 0;
    bool installed_ = true;
};

}  // namespace vimbo::test
