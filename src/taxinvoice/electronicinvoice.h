#pragma once
// The electronic sales tax invoice (kind 18, "매출전자") of
// TPanMae_Out_SaeGum_JJ_Form: its checks, the duplicate test, the issue
// through the agent, the e-mail resend, the manual save and the recording.
// The agent sequence runs first and closes; the recording is one transaction
// after it, never around it.
//
//   TPanMae_Out_SaeGum_JJ_Form::RzBitBtn10Click ("전자계산발행") ->
//       checkElectronicForm, checkAccount, agentSelfUpdate,
//       electronicDuplicateExists, sendElectronicInvoice, recordElectronicInvoice
//   TPanMae_Out_SaeGum_JJ_Form::RzBitBtn11Click ("e메일    재발송") -> slipSerial, resendInvoiceMail
//   TPanMae_Out_SaeGum_JJ_Form::btSaveClick ("수동저장") -> recordElectronicInvoice
//   TPanMae_Out_SaeGum_JJ_Form::RzBitBtn15Click -> agentSelfUpdate
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "taxinvoice/einvoice.h"

namespace vimbo::db {
class Connection;
}

namespace vimbo::taxinvoice {

// The form as filled; doc.serial is formed by the send.
struct ElectronicInvoice {
    bool standalone = true;  // caption "전자세금계산서 매출." (else the slip of slipKey)
    int customerKey = 0;
    int slipKey = 0;
    InvoiceDocument doc;
    double total = 0;
    // A batch invoice: the panel's period and the slips it covers.
    bool batch = false;
    QString periodFrom, periodTo;
    std::vector<int> coveredSlips;
};

// The company's e-invoice account and data (SYSUSER), JJ_PASS included: it
// goes to the agent only, never into a message, log or report.
struct Account {
    Supplier supplier;
    QString password;    // JJ_PASS
    int companyKey = 0;  // REORDSANGNO
};
Account readAccount();

// The four form checks (title "자료입력요망"): date, item, supply, total.
QString checkElectronicForm(const ElectronicInvoice& in);

struct Refusal {
    QString message, caption;
    bool openSettings = false;  // the first four open TMain_Form::N5Click
};
// The first four: the company's own number, e-mail, ID and password.
std::optional<Refusal> checkOwnAccount(const Account& a);
// The account checks of the issue and the resend, in order.
std::optional<Refusal> checkAccount(const Account& a, const Buyer& buyer);

// "오류 : " + the agent's message when its update failed, else empty.
QString agentSelfUpdate(platform::TaxInvoiceAgent& agent, const Account& a);

// A stored "매출전자" row of the customer with the same date, item (its first 40
// characters) and amounts.
bool electronicDuplicateExists(db::Connection& conn, const ElectronicInvoice& in);

struct SendResult {
    enum class Status {
        Accepted,     // ok 1, err 0: record it
        Refused,      // a message (set-up, initialisation, send or an exception), nothing recorded
        NotAccepted,  // the service's states in `report`
    };
    Status status = Status::Refused;
    QString message, caption;
    QString serial;
    int key = 0;         // the standalone invoice's key, taken before its serial
    QStringList report;  // send result blocks
};
// Steps 6 to 14 of the issue: the serial (a standalone invoice's key taken
// with New_Table_Key first), the document, the agent sequence (closed on
// every way out), the counts and, when refused, the ten state queries.
SendResult sendElectronicInvoice(db::Connection& conn, platform::TaxInvoiceAgent& agent,
                                 const Account& account, ElectronicInvoice& in);

struct Recorded {
    bool recorded = false;  // false: the slip-bound invoice's slip is gone, nothing written
    int key = 0;
    int marked = 0;
};
// Writes the invoice in one transaction: the slip's columns, or a new kind-18
// header (its key given, or taken now), and for a batch invoice the marking
// of its slips. serial "수동저장" is the manual save (SG_P_PRT_2 instead of
// SG_P_EDI_1; a new header's SAEGUM_PRINT_INT its own key; VAT "0" for the
// exempt titles).
Recorded recordElectronicInvoice(db::Connection& conn, const Account& account,
                                 const ElectronicInvoice& in, const QString& serial, int key);

inline const QString kManualSerial = QStringLiteral("수동저장");
inline const QString kDuplicateQuestion = QStringLiteral(
    "[전자세금계산 중복발행불가]\r\r이미 발행됀 전자세금계산서가 있습니다.\r전자세금계산서 전송 "
    "취소하시겠습니까?");
inline const QString kDuplicateRefusal = QStringLiteral(
    "[전자세금계산 중복발행불가]\r\r이미 발행됀 전자세금계산서가 있습니다. 자료를 "
    "확인해보시기바랍니다.");

// The serial a slip's electronic invoice was sent under (TOP_SG_SERIALNUM;
// empty when none was sent or the slip is gone).
QString slipSerial(db::Connection& conn, int slipKey);

// The e-mail resend of an issued invoice, after the account checks.
SendResult resendInvoiceMail(platform::TaxInvoiceAgent& agent, const Account& account,
                             const QString& serial, const Buyer& buyer);

}  // namespace vimbo::taxinvoice
