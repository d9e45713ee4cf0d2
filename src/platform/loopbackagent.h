#pragma once
// The e-tax-invoice agent reached on 127.0.0.1: the calls go as JSON lines to
// the stand-in program Vimbo_EdiStandIn (src/edistandin), for trying the
// electronic invoices out and for tests. Nothing leaves the machine.
//
// Protocol, one line each way per call: {"op": name, "args": [...]} with
// texts as JSON strings and documents as "b64:" + base64 of their cp949
// bytes; the answer {"bool": b, "int": n, "text": t}. A call unanswered in
// 30 seconds, or by the deadline set, throws vimbo::Error; the connection is
// made again on the next. The calls belong on one thread (the agent's own).
#include <QTcpSocket>
#include <memory>

#include "platform/taxagent.h"

namespace vimbo::platform {

class LoopbackTaxAgent : public TaxInvoiceAgent {
  public:
    explicit LoopbackTaxAgent(quint16 port, int timeoutMs = 30000);
    ~LoopbackTaxAgent() override;

    bool SmSetUserInfo(const QString& partner, const QString& businessNumber10, const QString& id,
                       const QString& password) override;
    bool SmInitTax(int kind) override;
    void SmAddTax(const QByteArray& document, const QString& extra1, const QString& extra2,
                  const QString& extra3) override;
    void SmAddRow(const QByteArray& document) override;
    bool SmSendTax(const QString& flag, int option) override;
    bool SmSendMail(const QString& flag) override;
    int SmGetOkCount() override;
    int SmGetErrCount() override;
    QString SmGetMessage() override;
    QString SmTaxQuery(TaxStateQuery query, const QString& serial, const QString& businessNumber10,
                       const QString& buyerNumber10) override;
    void SmCloseTax() override;
    bool SmAutoUpdate(const QString& partner, const QString& businessNumber) override;
    bool SmEdiSiteOpen(const QString& partner, const QString& businessNumber10, const QString& id,
                       const QString& password, const QString& pageCode) override;
    bool SmViewCert(const QString& businessNumber10) override;
    void setDeadline(QDeadlineTimer deadline) override { deadline_ = deadline; }

  protected:
    // Whether the caller's ceiling has come by a rule of the caller's own
    // (a test's gate): the wait for an answer ends as at the deadline.
    virtual bool ceilingCame() { return false; }

  private:
    struct Answer {
        bool ok = false;
        int number = 0;
        QString text;
    };
    Answer call(const char* op, const QVariantList& args);

    quint16 port_;
    int timeoutMs_;
    QDeadlineTimer deadline_{QDeadlineTimer::Forever};
    std::unique_ptr<QTcpSocket> socket_;
};

// Installs the loopback agent when VIMBO_EDI_STANDIN holds a port number.
void installLoopbackAgentFromEnvironment();

}  // namespace vimbo::platform
