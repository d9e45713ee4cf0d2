#pragma once
// The e-tax-invoice agent as the program calls it: update, the service's
// pages, certificate management and its last message. The agent itself is a
// Windows library that this platform does not have; the stand-in installed
// by default says so. The invoice windows put a real implementation behind
// the same interface with setTaxInvoiceAgent.
#include <QString>
#include <memory>

namespace vimbo::platform {

class TaxInvoiceAgent {
  public:
    virtual ~TaxInvoiceAgent() = default;
    // Brings the agent up to date for the partner code and business number.
    virtual bool SmAutoUpdate(const QString& partner, const QString& businessNumber) = 0;
    // Opens a page of the service ("MEMB_JOIN", "DTI_CERT") for the business.
    virtual bool SmEdiSiteOpen(const QString& partner, const QString& businessNumber10,
                               const QString& id, const QString& password,
                               const QString& pageCode) = 0;
    // Runs the certificate management of the business.
    virtual bool SmViewCert(const QString& businessNumber10) = 0;
    // The agent's last message.
    virtual QString SmGetMessage() = 0;
};

// The agent in use (the stand-in unless one was set).
TaxInvoiceAgent& taxInvoiceAgent();
void setTaxInvoiceAgent(std::unique_ptr<TaxInvoiceAgent> agent);

// The stand-in's message.
QString agentNotInstalledMessage();

}  // namespace vimbo::platform
