#pragma once
// The electronic sales tax invoice (kind 18, "매출전자") of
// TPanMae_Out_SaeGum_JJ_Form: its checks, the duplicate test, the columns of
// its row, the e-mail resend and the manual save. The issue itself (claim,
// send, record) is in issueclaim.h.
//
//   TPanMae_Out_SaeGum_JJ_Form::RzBitBtn10Click ("전자계산발행") ->
//       checkElectronicForm, checkAccount, agentSelfUpdate,
//       electronicDuplicateExists, issueElectronicInvoice (issueclaim.h)
//   TPanMae_Out_SaeGum_JJ_Form::RzBitBtn11Click ("e메일    재발송") -> slipSerial,
//   resendInvoiceMail TPanMae_Out_SaeGum_JJ_Form::btSaveClick ("수동저장") ->
//   saveElectronicManually TPanMae_Out_SaeGum_JJ_Form::RzBitBtn15Click -> agentSelfUpdate
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/newrowdefaults.h"
#include "core/slips/invoicemarks.h"
#include "platform/agentthread.h"
#include "taxinvoice/consolidation.h"
#include "taxinvoice/einvoice.h"

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::taxinvoice {

// The form as filled; doc.serial is formed by the send.
struct ElectronicInvoice {
    bool standalone = true;  // caption "전자세금계산서 매출." (else the slip of slipKey)
    int customerKey = 0;
    int slipKey = 0;
    // The slip as the form was filled from it (the sales editor's preset):
    // a slip-bound issue or save checks it again under its claim.
    std::optional<SlipIdentity> slipAsFilled;
    InvoiceDocument doc;
    double total = 0;
    // A batch invoice: the panel's period and the slips it covers, and what
    // "일괄집계" read to choose them (checked again under the claim).
    bool batch = false;
    QString periodFrom, periodTo;
    std::vector<int> coveredSlips;
    ConsolidationBasis basis;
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
    QString setting;            // of those, the company column to correct (SYSUSER)
};
// The first four: the company's own number, e-mail, ID and password.
std::optional<Refusal> checkOwnAccount(const Account& a);
// The account checks of the issue and the resend, in order.
std::optional<Refusal> checkAccount(const Account& a, const Buyer& buyer);

// "오류 : " + the agent's message when its update failed, else empty.
QString agentSelfUpdate(platform::TaxInvoiceAgent& agent, const Account& a);

// A stored "매출전자" row of the customer with the same date, item (its first 40
// characters) and amounts, not taken back or released (mark "0").
bool electronicDuplicateExists(db::Connection& conn, const ElectronicInvoice& in);

struct SendResult {
    enum class Status {
        Accepted,  // the agent took it
        Refused,   // a message (set-up, initialisation, send or an exception)
    };
    Status status = Status::Refused;
    QString message, caption;
    QString serial;
};

// The columns of an electronic invoice's row: on the slip of a slip-bound
// invoice the invoice marks, on a new kind-18 row its whole content too.
// manual: the manual save (SG_P_PRT_2 instead of SG_P_EDI_1, set at once).
NewRowValues electronicInvoiceColumns(const Account& account, const ElectronicInvoice& in,
                                      bool manual);
// Inserts a new kind-18 header of the customer with the given columns.
void insertElectronicInvoiceRow(db::Connection& conn, db::Transaction& tr, int key, int customerKey,
                                const NewRowValues& values);

struct Recorded {
    bool recorded = false;  // false: refusal says why, nothing written
    QString refusal, caption;
    // Not recorded: refusal is the question (caption kEarlierCaption) over the
    // earlier electronic invoices that named the slips; saved again confirmed.
    bool askFirst = false;
    int key = 0;
    int marked = 0;
};
// The manual save in one transaction, in the lock order: the slip's columns
// (refused when the slip carries a serial or another invoice covers it), or a
// new kind-18 header whose SAEGUM_PRINT_INT is its own key, and for a batch
// invoice the marking of its slips (refused when another invoice covers one).
// The serial is "수동저장"; the VAT "0" for the exempt titles. Slips an
// accepted or pending electronic invoice named ask first, unless
// confirmedEarlier.
Recorded saveElectronicManually(db::Connection& conn, const Account& account,
                                const ElectronicInvoice& in, bool confirmedEarlier = false);

inline const QString kManualSerial = kManualInvoiceSerial;
inline const QString kDuplicateQuestion = QStringLiteral(
    "[전자세금계산 중복발행불가]\r\r이미 발행됀 전자세금계산서가 있습니다.\r전자세금계산서 전송 "
    "취소하시겠습니까?");
inline const QString kDuplicateRefusal = QStringLiteral(
    "[전자세금계산 중복발행불가]\r\r이미 발행됀 전자세금계산서가 있습니다. 자료를 "
    "확인해보시기바랍니다.");

// Inside tr, the slip held (holdSlipToIssue): the refusal when the slip is no
// longer who, when and what the form was filled from, or the form brought
// nothing to compare.
std::optional<Refusal> slipChangedSinceFilled(db::Connection& conn, db::Transaction& tr,
                                              const ElectronicInvoice& in);

// The serial a slip's electronic invoice was sent under (TOP_SG_SERIALNUM;
// empty when none was sent or the slip is gone).
QString slipSerial(db::Connection& conn, int slipKey);

// The e-mail resend of an issued invoice, after the account checks, on the
// agent's thread within the ceiling.
SendResult resendInvoiceMail(const platform::AgentWaiter& wait, const Account& account,
                             const QString& serial, const Buyer& buyer,
                             QDeadlineTimer deadline = QDeadlineTimer(platform::kAgentCeilingMs));
// The agent's own update on its thread, within the ceiling: "오류 : " + the
// agent's message when it failed, else empty. An agent that did not answer at
// all gives "[전자세금계산서 연동 오류] …" and sets agentDown (when given):
// the press that asked goes no further.
QString agentSelfUpdateWithin(const platform::AgentWaiter& wait, const Account& a,
                              QDeadlineTimer deadline = QDeadlineTimer(platform::kAgentCeilingMs),
                              bool* agentDown = nullptr);
// SmEdiSiteOpen of a page of the service ("DTI_S_SEARCH", "DTI_LARGE_SEARCH")
// on the agent's thread; what it answers is not looked at.
void openServicePage(const platform::AgentWaiter& wait, const Account& a, const QString& page,
                     QDeadlineTimer deadline = QDeadlineTimer(platform::kAgentCeilingMs));

}  // namespace vimbo::taxinvoice
