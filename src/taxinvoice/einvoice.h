#pragma once
// The electronic sales tax invoice: the TaxInvoice document and the e-mail
// resend document handed to the agent, the invoice serial, the send result
// report, and the agent sequence that is always closed.
//
//   TPanMae_Out_SaeGum_JJ_Form::RzBitBtn10Click (issue), RzBitBtn11Click
//   (resend), btSaveClick (manual save); TMain_SaeGum_Print_JJ_Form's send
//   -> taxInvoiceDocument, resendDocument, AgentSequence, sendResultBlock
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

#include "platform/taxagent.h"

namespace vimbo::taxinvoice {

inline const QString kPartner = QStringLiteral("517");

// Publicdate: characters 1-4, 6-7 and 9-10 of "YYYY-MM-DD".
QString Publicdate(const QString& writeDate);
// The own number and the buyer's as the agent takes them (core/businessnumber.h):
// the own number must be a business number; the buyer's a business number
// (R_compnum its ten digits, BusinessTypeCode "01") or a resident number
// (its thirteen digits, "02"). The refusals when they are not, the second
// naming the buyer and the field with the number as stored.
QString ownNumberRefusal();
QString buyerNumberRefusal(const QString& buyerName, const QString& buyerNumber);
// "V" + the server time "yymmddHHMMSS" + "_" + the key.
QString invoiceSerial(const QDateTime& serverTime, int key);
// An amount in plain decimal: no grouping, a point only for a fraction, up
// to 15 significant digits, never an exponent.
QString plainNumber(double value);

struct Supplier {  // SYSUSER
    QString saupno, sangho, ceo, uptae, jungmuk, address1, address2, tel;
    QString id, email, branchCode;  // JJ_ID, JJ_EMAIL, JJ_TEXCODE
    QString remark1, remark2;       // SYS_GITA_1, SYS_GITA_2
};

struct Buyer {
    QString number, branch, name, ceo, address1, address2, uptae, jongmok;
    QString email, phone, contact;
};

struct InvoiceDocument {
    int kind = 0;  // 0 tax, 1 exempt, 2 zero-rated
    QString serial;
    QString writeDate;  // "YYYY-MM-DD"
    Supplier supplier;
    Buyer buyer;
    QString remark1, remark2;
    bool remarksHidden = false;  // the company's remarks instead
    bool receipt = false;        // 영수 (else 청구)
    QString item, spec;
    double quantity = 0, unitPrice = 0, supply = 0, vat = 0;
    // A batch invoice: no quantity, unit price or remarks.
    bool batchItem = false;
};

// The document's cp949 bytes. A text without a cp949 form is refused
// (codec::EncodingError naming the field) before anything is sent, and so is
// an own or buyer number that cannot be sent (Error with the refusals above).
QByteArray taxInvoiceDocument(const InvoiceDocument& d);
QByteArray resendDocument(const QString& serial, const QString& ownNumber, const Buyer& buyer);

// The answers of the ten state queries for one refused invoice.
using StateAnswers = std::array<QString, platform::kTaxStateQueries>;
StateAnswers queryStates(platform::TaxInvoiceAgent& agent, const QString& serial,
                         const QString& ownNumber, const QString& buyerNumber);
// One block of the send result report: a separator, thirteen lines, a
// separator. The "거래처이메일:" line names the buyer's address, then what the
// agent said of the e-mail (SmTaxEmailError) when it said anything.
QStringList sendResultBlock(const QString& buyerName, const QString& buyerNumber,
                            const QString& serial, const StateAnswers& states,
                            const QString& buyerEmail = {});

// One agent sequence: SmSetUserInfo opens it, the destructor calls SmCloseTax
// on every way out once it was opened, an exception included.
class AgentSequence {
  public:
    explicit AgentSequence(platform::TaxInvoiceAgent& agent) : agent_(agent) {}
    ~AgentSequence();
    AgentSequence(const AgentSequence&) = delete;
    AgentSequence& operator=(const AgentSequence&) = delete;
    // SmSetUserInfo with the partner code; false ends the sequence.
    bool open(const QString& ownNumber, const QString& id, const QString& password);
    platform::TaxInvoiceAgent& agent() { return agent_; }

  private:
    platform::TaxInvoiceAgent& agent_;
    bool opened_ = false;
};

}  // namespace vimbo::taxinvoice
