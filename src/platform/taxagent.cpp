#include "platform/taxagent.h"

#include <atomic>

#include "core/error.h"
#include "platform/agentthread.h"

namespace vimbo::platform {

namespace {

// A machine without an agent: every call says no, with one message.
class MissingAgent : public TaxInvoiceAgent {
  public:
    bool installed() const override { return false; }
    bool SmSetUserInfo(const QString&, const QString&, const QString&, const QString&) override {
        return false;
    }
    bool SmInitTax(int) override { return false; }
    void SmAddTax(const QByteArray&, const QString&, const QString&, const QString&) override {}
    void SmAddRow(const QByteArray&) override {}
    bool SmSendTax(const QString&, int) override { return false; }
    bool SmSendMail(const QString&) override { return false; }
    int SmGetOkCount() override { return 0; }
    int SmGetErrCount() override { return 0; }
    QString SmGetMessage() override { return agentNotInstalledMessage(); }
    QString SmTaxQuery(TaxStateQuery, const QString&, const QString&, const QString&) override {
        return {};
    }
    void SmCloseTax() override {}
    bool SmAutoUpdate(const QString&, const QString&) override { return false; }
    bool SmEdiSiteOpen(const QString&, const QString&, const QString&, const QString&,
                       const QString&) override {
        return false;
    }
    bool SmViewCert(const QString&) override { return false; }
};

std::unique_ptr<TaxInvoiceAgent>& current() {
    static std::unique_ptr<TaxInvoiceAgent> agent = std::make_unique<MissingAgent>();
    return agent;
}

// Read without the agent's lock, which a sequence holds for its whole ceiling.
std::atomic<bool>& installedFlag() {
    static std::atomic<bool> installed{false};
    return installed;
}

}  // namespace

const char* taxStateQueryName(TaxStateQuery q) {
    static const char* const names[kTaxStateQueries] = {
        "SmTaxState",       "SmTaxStateDate",     "SmTaxStateMsg", "SmTaxNtsSendState",
        "SmTaxNtsSendDate", "SmTaxNtsReturnDate", "SmTaxNtsCode",  "SmTaxNtsCloseDate",
        "SmTaxNtsUpdate",   "SmTaxEmailError"};
    return names[int(q)];
}

QString agentNotInstalledMessage() {
    return QStringLiteral("전자세금계산서 연동 프로그램이 이 컴퓨터에 설치되어 있지 않습니다.");
}

QString agentBusyMessage() {
    return QStringLiteral(
        "[전자세금계산서 연동 오류] 전자세금계산서 연동 프로그램이 다른 작업을 처리하고 있습니다. "
        "잠시 후 다시 하시기 바랍니다.");
}

QString agentFailureText(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e);
        error && !error->userMessage().isEmpty())
        return error->userMessage();
    return QStringLiteral(
        "[전자세금계산서 연동 오류] 전자세금계산서 연동 프로그램과 통신하는 중에 오류가 "
        "났습니다.");
}

TaxStateClass classifyTaxState(const QString& state) {
    const QString s = state.trimmed();
    if (s == kTaxStateAccepted) return TaxStateClass::Accepted;
    if (s == kTaxStateRefused) return TaxStateClass::Refused;
    if (s == kTaxStateUnknownSerial) return TaxStateClass::Unknown;
    return TaxStateClass::Undetermined;
}

TaxInvoiceAgent& taxInvoiceAgent() { return *current(); }

void setTaxInvoiceAgent(std::unique_ptr<TaxInvoiceAgent> agent) {
    // A sequence under way keeps its agent until it ends.
    std::unique_lock lock(agentLock());
    // What the old one holds (a connection) belongs to the agent's thread: it
    // ends there, after the calls posted before it. Only the holder is shared,
    // so the agent never ends on whichever thread lets the last copy go.
    auto old = std::make_shared<std::unique_ptr<TaxInvoiceAgent>>(std::move(current()));
    current() = agent ? std::move(agent) : std::make_unique<MissingAgent>();
    installedFlag() = current()->installed();
    lock.unlock();
    runOnAgentThread([old] { old->reset(); });
}

bool taxInvoiceAgentInstalled() { return installedFlag(); }

}  // namespace vimbo::platform
