#pragma once
// The e-tax-invoice agent as the program calls it. The agent itself is a
// Windows library that this platform does not have: by default a stand-in
// that says so answers every call with no. src/app installs the loopback
// agent (LoopbackTaxAgent) when VIMBO_EDI_STANDIN names the port of the local
// stand-in program Vimbo_EdiStandIn, which sends nothing beyond 127.0.0.1.
//
// Documents pass as cp949 bytes; returned texts are the caller's copies. A
// call the agent does not answer throws vimbo::Error.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <exception>
#include <memory>

namespace vimbo::platform {

// The ten state queries of an invoice, in the order the result report lists them.
enum class TaxStateQuery {
    State,          // SmTaxState
    StateDate,      // SmTaxStateDate
    StateMessage,   // SmTaxStateMsg
    NtsSendState,   // SmTaxNtsSendState
    NtsSendDate,    // SmTaxNtsSendDate
    NtsReturnDate,  // SmTaxNtsReturnDate
    NtsCode,        // SmTaxNtsCode
    NtsCloseDate,   // SmTaxNtsCloseDate
    NtsUpdate,      // SmTaxNtsUpdate
    EmailError,     // SmTaxEmailError
};
inline constexpr int kTaxStateQueries = 10;
// The query's operation name ("SmTaxState", ...).
const char* taxStateQueryName(TaxStateQuery q);

class TaxInvoiceAgent {
  public:
    virtual ~TaxInvoiceAgent() = default;
    // False for the stand-in of a machine without an agent.
    virtual bool installed() const { return true; }
    // Bounds every wait of the calls that follow by the deadline (one ceiling
    // for a whole operation); Forever lifts it. Set on the agent's thread.
    virtual void setDeadline(QDeadlineTimer) {}

    // Opens a sequence for the business (partner code "517").
    virtual bool SmSetUserInfo(const QString& partner, const QString& businessNumber10,
                               const QString& id, const QString& password) = 0;
    virtual bool SmInitTax(int kind) = 0;
    virtual void SmAddTax(const QByteArray& document, const QString& extra1, const QString& extra2,
                          const QString& extra3) = 0;
    virtual void SmAddRow(const QByteArray& document) = 0;
    virtual bool SmSendTax(const QString& flag, int option) = 0;
    virtual bool SmSendMail(const QString& flag) = 0;
    virtual int SmGetOkCount() = 0;
    virtual int SmGetErrCount() = 0;
    // The agent's last message.
    virtual QString SmGetMessage() = 0;
    virtual QString SmTaxQuery(TaxStateQuery query, const QString& serial,
                               const QString& businessNumber10, const QString& buyerNumber10) = 0;
    // Ends a sequence.
    virtual void SmCloseTax() = 0;

    // Brings the agent up to date for the partner code and business number.
    virtual bool SmAutoUpdate(const QString& partner, const QString& businessNumber) = 0;
    // Opens a page of the service ("MEMB_JOIN", "DTI_CERT", "DTI_S_SEARCH",
    // "DTI_LARGE_SEARCH") for the business.
    virtual bool SmEdiSiteOpen(const QString& partner, const QString& businessNumber10,
                               const QString& id, const QString& password,
                               const QString& pageCode) = 0;
    // Runs the certificate management of the business.
    virtual bool SmViewCert(const QString& businessNumber10) = 0;

    QString SmTaxState(const QString& s, const QString& o, const QString& b) {
        return SmTaxQuery(TaxStateQuery::State, s, o, b);
    }
    QString SmTaxStateDate(const QString& s, const QString& o, const QString& b) {
        return SmTaxQuery(TaxStateQuery::StateDate, s, o, b);
    }
    QString SmTaxStateMsg(const QString& s, const QString& o, const QString& b) {
        return SmTaxQuery(TaxStateQuery::StateMessage, s, o, b);
    }
    QString SmTaxNtsSendState(const QString& s, const QString& o, const QString& b) {
        return SmTaxQuery(TaxStateQuery::NtsSendState, s, o, b);
    }
    QString SmTaxNtsSendDate(const QString& s, const QString& o, const QString& b) {
        return SmTaxQuery(TaxStateQuery::NtsSendDate, s, o, b);
    }
    QString SmTaxNtsReturnDate(const QString& s, const QString& o, const QString& b) {
        return SmTaxQuery(TaxStateQuery::NtsReturnDate, s, o, b);
    }
    QString SmTaxNtsCode(const QString& s, const QString& o, const QString& b) {
        return SmTaxQuery(TaxStateQuery::NtsCode, s, o, b);
    }
    QString SmTaxNtsCloseDate(const QString& s, const QString& o, const QString& b) {
        return SmTaxQuery(TaxStateQuery::NtsCloseDate, s, o, b);
    }
    QString SmTaxNtsUpdate(const QString& s, const QString& o, const QString& b) {
        return SmTaxQuery(TaxStateQuery::NtsUpdate, s, o, b);
    }
    QString SmTaxEmailError(const QString& s, const QString& o, const QString& b) {
        return SmTaxQuery(TaxStateQuery::EmailError, s, o, b);
    }
};

// The agent in use (the stand-in unless one was set).
TaxInvoiceAgent& taxInvoiceAgent();
void setTaxInvoiceAgent(std::unique_ptr<TaxInvoiceAgent> agent);
// Whether a real agent (or the loopback one) is installed.
bool taxInvoiceAgentInstalled();

// The stand-in's message.
QString agentNotInstalledMessage();
// Another operation held the agent until the ceiling.
QString agentBusyMessage();
// What a failed agent call tells the user: the program's own message, or,
// for a failure that has none, that talking to the agent failed.
QString agentFailureText(const std::exception& e);

// What SmTaxState says of an invoice: "0000" accepted by the service;
// "E001" the service refused that serial (it holds nothing under it);
// "E404" the service does not know the serial (yet: a send may still be on
// its way); anything else, an empty answer or another "E" code included,
// tells nothing this program can act on.
enum class TaxStateClass { Accepted, Refused, Unknown, Undetermined };
inline const QString kTaxStateAccepted = QStringLiteral("0000");
inline const QString kTaxStateRefused = QStringLiteral("E001");
inline const QString kTaxStateUnknownSerial = QStringLiteral("E404");
TaxStateClass classifyTaxState(const QString& state);

}  // namespace vimbo::platform
