#include "platform/taxagent.h"

namespace vimbo::platform {

namespace {

class MissingAgent : public TaxInvoiceAgent {
  public:
    bool SmAutoUpdate(const QString&, const QString&) override { return false; }
    bool SmEdiSiteOpen(const QString&, const QString&, const QString&, const QString&,
                       const QString&) override {
        return false;
    }
    bool SmViewCert(const QString&) override { return false; }
    QString SmGetMessage() override { return agentNotInstalledMessage(); }
};

std::unique_ptr<TaxInvoiceAgent>& current() {
    static std::unique_ptr<TaxInvoiceAgent> agent = std::make_unique<MissingAgent>();
    return agent;
}

}  // namespace

QString agentNotInstalledMessage() {
    return QStringLiteral("전자세금계산서 연동 프로그램이 이 컴퓨터에 설치되어 있지 않습니다.");
}

TaxInvoiceAgent& taxInvoiceAgent() { return *current(); }

void setTaxInvoiceAgent(std::unique_ptr<TaxInvoiceAgent> agent) {
    current() = agent ? std::move(agent) : std::make_unique<MissingAgent>();
}

}  // namespace vimbo::platform
