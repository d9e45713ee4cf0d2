#include "platform/taxagent.h"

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

TaxInvoiceAgent& taxInvoiceAgent() { return *current(); }

void setTaxInvoiceAgent(std::unique_ptr<TaxInvoiceAgent> agent) {
    current() = agent ? std::move(agent) : std::make_unique<MissingAgent>();
}

bool taxInvoiceAgentInstalled() { return current()->installed(); }

QString BizNo_Ten(const QString& n) { return n.mid(0, 3) + n.mid(4, 2) + n.mid(7, 5); }

}  // namespace vimbo::platform
