#pragma once
// A tax invoice is a legal document: it is claimed in the database before
// anything leaves for the service, and the service's answer is recorded
// before anything is shown.
//   1. The claim, one transaction in the lock order (the customer row, then
//      the slip headers by key): the slips it covers are read again and
//      refused when another invoice covers them; the invoice row is written
//      with a serial no other send has drawn, "SENDING", and its slips marked.
//   2. The send, on the agent's own thread, within one ceiling.
//   3. The answer, a second transaction: accepted ("ACCEPTED"); refused or
//      never sent (the claim undone: marks, history and the invoice row, or
//      the slip's own marks); no answer ("CHECK", shown as "전송확인 필요",
//      settled later by asking the agent for the serial's state).
//
//   TPanMae_Out_SaeGum_JJ_Form::RzBitBtn10Click ("전자계산발행") -> issueElectronicInvoice
//   TMain_SaeGum_Print_JJ_Form::RzBitBtn10Click -> sendBatchRow (batchissue.h), built on
//       the claim's parts below
//   TMain_SaeGum_JJ_Form (its opening, "전송확인") -> unsettledCount, settleUnsettledInvoices
//   the paper saves (papersalesinvoice.h, batchissue.h, slipinvoice.h) -> holdSlipsToCover
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/slips/invoicemarks.h"
#include "platform/agentthread.h"
#include "taxinvoice/coveredslips.h"
#include "taxinvoice/electronicinvoice.h"

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::taxinvoice {

// A claim still "SENDING" this long after it was made has lost its sender:
// every send gives up at the 30-second ceiling and records what it knows.
inline constexpr int kStaleClaimSeconds = 60;

inline const QString kUnsettledText = QStringLiteral("전송확인 필요");
// The state column of the management window: "전송중", "전송확인 필요",
// "발행완료", "수동저장"; empty for a row that was never sent.
QString sendStateText(const QVariant& state, const QVariant& serial, const QVariant& claimedAt,
                      const QDateTime& serverNow);

// An accepted electronic invoice that was the slip's own, or covered it, and
// has been taken back since: the service still holds it.
struct EarlierIssue {
    QString serial;
    QDate date;
};
std::optional<EarlierIssue> earlierTakenBack(db::Connection& conn, db::Transaction& tr,
                                             const std::vector<int>& slipKeys);
QString earlierIssueQuestion(const EarlierIssue& e);
inline const QString kEarlierCaption = QStringLiteral("재발행확인");

// A serial no send has drawn: form(server time), registered in TOP_SG_SERIAL
// for row rowKey inside tr. When another send (on any PC) holds it, the
// server's next second is taken.
QString drawSerial(db::Connection& conn, db::Transaction& tr,
                   const std::function<QString(const QDateTime&)>& form, int rowKey,
                   const QDate& date);

// The claim columns every claimed electronic invoice row carries.
void appendClaimColumns(db::Connection& conn, db::Transaction& tr, NewRowValues& values,
                        const QString& serial);

// What the agent said of one send.
struct AgentAnswer {
    enum class Kind {
        Accepted,  // one accepted, none refused
        Refused,   // none accepted: the service holds nothing
        Unclear,   // other counts: the service may hold it
        NotSent,   // the sequence or the send refused, or never started
        NoAnswer,  // the agent stopped answering once the send was under way
    };
    Kind kind = Kind::NotSent;
    bool stop = false;  // the sequence itself was refused (user information, initialisation)
    QString message, caption;
    QStringList report;  // the result block (Refused, Unclear)
};
// One agent sequence for one document; on the agent's thread.
// The buyer as the send result report names it.
struct ReportedBuyer {
    QString name, number10, email;
};
AgentAnswer sendOnAgent(platform::TaxInvoiceAgent& agent, const Account& account,
                        const QByteArray& document, const QString& serial,
                        const ReportedBuyer& buyer);
// sendOnAgent on the agent's thread, waited for until the deadline.
AgentAnswer sendWithin(const platform::AgentWaiter& wait, QDeadlineTimer deadline,
                       const Account& account, const QByteArray& document, const QString& serial,
                       const ReportedBuyer& buyer);

// The answer recorded in one transaction (the customer row held first) on the
// row that carries the claim's serial; a row that no longer carries it is left
// alone, and an accepted invoice is never undone.
void recordAnswer(db::Connection& conn, int customerKey, int key, const QString& serial,
                  AgentAnswer::Kind kind);
// Undoes a claim inside tr: a slip gets its own marks back; a new invoice row
// goes, with the marks and history rows of the slips it covered.
void releaseClaim(db::Connection& conn, db::Transaction& tr, int key, const QString& serial);

struct IssueResult {
    enum class Status {
        Refused,      // nothing claimed or sent: message
        AskFirst,     // the slip was issued before and taken back: ask, then again confirmed
        Accepted,     // recorded
        NotAccepted,  // the service did not accept it: report (claim undone, or "CHECK" when
                      // unclear)
        NotSent,      // the agent refused or never began: message, claim undone
        Unsettled,    // no answer within the ceiling: "전송확인 필요", message
    };
    Status status = Status::Refused;
    QString message, caption;
    QString serial;
    int key = 0;
    int marked = 0;
    QStringList report;
};
// The issue of TPanMae_Out_SaeGum_JJ_Form after its checks: claim, send, record.
IssueResult issueElectronicInvoice(
    db::Connection& conn, const Account& account, ElectronicInvoice& in,
    const platform::AgentWaiter& wait, bool confirmedEarlier = false,
    QDeadlineTimer deadline = QDeadlineTimer(platform::kAgentCeilingMs));
inline const QString kUnsettledMessage = QStringLiteral(
    "[ 전송확인 필요 ] 전자세금계산서 연동 프로그램의 응답을 받지 못했습니다.\r이 계산서는 "
    "'전송확인 필요'로 남았으며 다시 발행되지 않습니다.\r전자세금계산관리에서 [전송확인]을 "
    "하시기 바랍니다.");

// Claims whose send is not settled: "CHECK", or "SENDING" claimed at least
// staleSeconds ago by the server's clock.
int unsettledCount(db::Connection& conn, int staleSeconds = kStaleClaimSeconds);
struct SettleResult {
    int accepted = 0;  // the service holds it: recorded as issued
    int released = 0;  // the service does not: the claim undone
    int left = 0;      // still "전송확인 필요"
    QString message;   // why none could be asked (the account, the agent)
};
// Asks the agent for each unsettled claim's state within one ceiling and
// records what it says.
SettleResult settleUnsettledInvoices(
    db::Connection& conn, const Account& account, const platform::AgentWaiter& wait,
    int staleSeconds = kStaleClaimSeconds,
    QDeadlineTimer deadline = QDeadlineTimer(platform::kAgentCeilingMs));
QString settleMessage(const SettleResult& r);

}  // namespace vimbo::taxinvoice
