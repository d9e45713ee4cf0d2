#pragma once
// A tax invoice is a legal document: it is claimed in the database before
// anything leaves for the service, and the service's answer is recorded
// before anything is shown.
//   1. The claim, one transaction in the lock order (the customer row, then
//      the slip headers by key): the slips it covers are read again and
//      refused when another invoice covers them; the invoice row is written
//      with a serial no other send has drawn, "SENDING", and its slips marked.
//      The serial's row (TOP_SG_SERIAL) keeps the send: the numbers the
//      document carries, the PC, the user, the time and the caller's
//      ceiling, and what the claim wrote over on a slip.
//   2. The send, on the agent's own thread, within one ceiling; no agent call
//      begins after it.
//   3. The answer, a second transaction. Only proof that the service holds
//      nothing releases the claim (the slips' marks, the invoice row gone
//      with the serial keeping its slips, or the slip's own columns as they were):
//      the user information or the initialisation refused, the send never
//      begun, the service refusing this very send (no invoice accepted, one
//      refused), or its state "refused". Accepted: "ACCEPTED". Anything else (the send answering no
//      after its documents went, other counts, no answer, a broken link)
//      keeps it: "CHECK", shown as "전송확인 필요", settled later by asking
//      the service for the serial's state (claimsettle.h).
//
//   TPanMae_Out_SaeGum_JJ_Form::RzBitBtn10Click ("전자계산발행") -> issueElectronicInvoice
//   TMain_SaeGum_Print_JJ_Form::RzBitBtn10Click -> sendBatchRow (batchissue.h), built on
//       the claim's parts below
//   TMain_SaeGum_JJ_Form (its opening, "전송확인", "자료삭제" of an unsettled row)
//       -> claimsettle.h
//   the paper saves (papersalesinvoice.h, batchissue.h, slipinvoice.h) -> holdSlipsToCover
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "core/slips/invoicemarks.h"
#include "core/slips/releasedrecord.h"
#include "platform/agentthread.h"
#include "taxinvoice/coveredslips.h"
#include "taxinvoice/electronicinvoice.h"

namespace vimbo::db {
class Connection;
class Transaction;
}  // namespace vimbo::db

namespace vimbo::taxinvoice {

// A serial the service does not know may be released once it stayed unknown
// this long: the state queries answered after the claim's ceiling, from the
// first to the last, by the server's clock. The administrator's release is
// offered this long after the ceiling.
inline constexpr int kUnknownReleaseSeconds = kReleaseAfterCeilingSeconds;

inline const QString kUnsettledText = QStringLiteral("전송확인 필요");
// The state column of the management window: "전송중", "전송확인 필요",
// "발행완료", "수동저장"; empty for a row that was never sent.
QString sendStateText(const QVariant& state, const QVariant& serial, const QVariant& claimedAt,
                      const QDateTime& serverNow);

// The electronic invoices the service accepted that were the slips' own, or
// covered them (their history), whatever became of their rows since: the
// service still holds them. Each once, the newest first (by date, then by
// claim); the question names every one.
struct EarlierIssue {
    QString serial;
    QDate date;
    // Released without proof and still waiting for the service's answer,
    // which may yet be that it holds the invoice; stopped: asked no more.
    bool pending = false;
    bool stoppedAsking = false;
    bool endedByAdministrator = false;  // stopped by "확인 종료", not for long unknown
};
std::vector<EarlierIssue> earlierAccepted(db::Connection& conn, db::Transaction& tr,
                                          const std::vector<int>& slipKeys);
// The electronic invoices released without proof whose record still waits
// for the service's answer (slips::pendingRecordSql) and names one of the
// slips: the slip's own, one whose serial named it, or one whose row
// covered it (its history). Each once, the newest first.
std::vector<EarlierIssue> pendingIssues(db::Connection& conn, db::Transaction& tr,
                                        const std::vector<int>& slipKeys);
// What the consolidation, the electronic batch and a slip's own issue ask
// about before they claim: the accepted ones, then the pending ones.
std::vector<EarlierIssue> earlierIssues(db::Connection& conn, db::Transaction& tr,
                                        const std::vector<int>& slipKeys);
// The question names the earlier electronic invoices; it ends asking for a
// new electronic invoice, or for a paper one (paper: "세금계산서").
QString earlierIssueQuestion(const std::vector<EarlierIssue>& issues, bool paper = false);
inline const QString kEarlierCaption = QStringLiteral("재발행확인");

// What a send carries beside its serial, kept with it: the numbers its
// document names, as sent (S_compnum and R_compnum; the state queries use
// them), and the caller's ceiling.
struct SentNumbers {
    QString own10;
    QString buyer;
    qint64 ceilingMs = platform::kAgentCeilingMs;
};
// What is left of a caller's ceiling, as a claim keeps it.
inline qint64 ceilingOf(QDeadlineTimer deadline) {
    return deadline.isForever() ? platform::kAgentCeilingMs
                                : std::max<qint64>(0, deadline.remainingTime());
}
// A serial no send has drawn: form(server time), registered in TOP_SG_SERIAL
// for row rowKey inside tr with the send's numbers, this PC, the claim time
// and ceiling, "SENDING". When another send (on any PC) holds it, the
// server's next second is taken.
QString drawSerial(db::Connection& conn, db::Transaction& tr,
                   const std::function<QString(const QDateTime&)>& form, int rowKey,
                   const QDate& date, const SentNumbers& sent = {});
// Inside tr, with the serial just drawn: whether the invoice's sums took the
// card payments off, so that its record keeps them with the slips it names.
void noteCardsTakenOff(db::Connection& conn, db::Transaction& tr, const QString& serial,
                       bool cardsOff);
// Inside tr, before a claim writes values over the row key (a slip issued as
// its own invoice): the row's values of those columns, kept with the serial
// so that a release gives every one of them back.
void keepPriorValues(db::Connection& conn, db::Transaction& tr, const QString& serial, int key,
                     const NewRowValues& values);

// The claim columns every claimed electronic invoice row carries.
void appendClaimColumns(db::Connection& conn, db::Transaction& tr, NewRowValues& values,
                        const QString& serial);

// What the agent said of one send.
struct AgentAnswer {
    enum class Kind {
        Accepted,  // one accepted, none refused
        Refused,   // none accepted, one refused: the service refused this send
        Unclear,   // the send answered no after its document went, or other counts
        NotSent,   // the sequence refused, or the send never began
        NoAnswer,  // the agent stopped answering once the send was under way
    };
    Kind kind = Kind::NotSent;
    bool stop = false;      // the sequence itself was refused, or the agent is not there
    bool notBegun = false;  // the send never began (the ceiling, the agent failing before it)
    QString message, caption;
    QStringList report;  // the result block (Refused)
    QString agentText;   // what the agent said, as kept with the serial
};
// One agent sequence for one document; on the agent's thread. The send
// begins only through gate (when given): shut by the caller at its ceiling,
// it is never begun.
// The buyer as the send result report names it.
struct ReportedBuyer {
    QString name, number10, email;
};
AgentAnswer sendOnAgent(platform::TaxInvoiceAgent& agent, const Account& account,
                        const QByteArray& document, const QString& serial,
                        const ReportedBuyer& buyer, platform::SendGate* gate = nullptr);
// sendOnAgent on the agent's thread, waited for until the deadline: a send
// that had not begun by then never begins ("NotSent"); one under way is
// "NoAnswer".
AgentAnswer sendWithin(const platform::AgentWaiter& wait, QDeadlineTimer deadline,
                       const Account& account, const QByteArray& document, const QString& serial,
                       const ReportedBuyer& buyer);

// What a recording did: its own write, or nothing because the claim was
// settled already (another PC, or an earlier answer). LateAccepted: the
// service took a serial whose claim had been released: the invoice stands
// again from its record (LateAcceptance). Open: still asked about, a claim
// or a claim released without proof.
enum class Settled { Accepted, Released, Open, Gone, LateAccepted };

// A late acceptance of a claim released without proof: the invoice stands
// again as accepted from its record (standsAs), over the slips it named that
// are free and still what it says of them (covered); those still so that
// another invoice holds now are doubled, their invoices named (one supply
// with two accepted invoices), and go back to it when that one is taken
// back; every other one (changed, moved, deleted) stands apart, named. A
// slip's own invoice whose slip went on (changed, deleted, invoiced again)
// stands apart, as a row of its own. Not recorded when no record was kept
// (an earlier release dropped it).
struct LateAcceptance {
    QString serial;
    QDate date;
    QString buyer;
    double total = 0;
    bool recorded = false;
    int standsAs = 0;
    bool apart = false;
    int named = 0;  // the slips it named
    int covered = 0, doubled = 0;
    bool sameSupply = false;  // the other invoice holding them carries its figures
    std::vector<slips::ApartSlip> apartSlips;
    QString sumNote;  // named without figures: only the total is known to differ
    std::vector<CoveringInvoice> others;
};
// Inside tr, the serial's row locked: the record of serial stood again.
LateAcceptance restoreReleasedInvoice(db::Connection& conn, db::Transaction& tr,
                                      const QString& serial);
// What a box says of it: "기록했습니다" only when recorded, and when doubled,
// both invoices and that one of them is to be cancelled.
QString lateAcceptanceText(const LateAcceptance& a);
// The answer recorded in one transaction (the customer row held first) on the
// row that carries the claim's serial and on the serial's own row; a claim no
// longer open is left alone (Gone), and an accepted invoice is never undone.
Settled recordAnswer(db::Connection& conn, int customerKey, int key, const QString& serial,
                     const AgentAnswer& answer);
// What an answer proves of a claim: accepted; refused for certain (the
// sequence refused, the send never begun, this very send refused, its state
// "refused": the service holds nothing); released on no proof either way
// (the administrator's release); nothing either way (keep, "CHECK"); the
// service does not know the serial (kept; counted only after the claim's
// ceiling, and released once the answers counted span unknownReleaseSeconds).
enum class ClaimOutcome { Accept, Refused, Release, Keep, Unknown };
// Inside tr, the customer row held: the outcome written on the claim's row
// and on its serial's row, with the agent's text; the slips a release freed
// in freed. An acceptance is written on the serial's row even when its claim
// was released, and the invoice stands again from its record (late); a
// refusal of a claim released without proof ends its asking.
Settled recordOutcome(db::Connection& conn, db::Transaction& tr, int key, const QString& serial,
                      ClaimOutcome outcome, const QString& agentText,
                      int unknownReleaseSeconds = kUnknownReleaseSeconds,
                      std::vector<int>* freed = nullptr, LateAcceptance* late = nullptr);
// Undoes a claim inside tr: a slip gets back every other column the claim
// wrote, stamped as a change by this PC's user (the serial's row keeps who
// claimed it and when); an invoice row of its own frees the slips it covered,
// the serial keeps which slips they were (TOP_SG_SERIAL_SLIP) so that a late
// acceptance reaches them, and the row goes: refused for certain with the
// history its claim wrote; released without proof (withoutProof) with their
// history kept and the invoice's record kept (core/slips/releasedrecord.h).
// Returns the slips freed.
std::vector<int> releaseClaim(db::Connection& conn, db::Transaction& tr, int key,
                              const QString& serial, bool withoutProof);

// A claimed send: the document sent within the deadline and the answer
// recorded. The messages of both issue paths.
struct ClaimedSend {
    int customerKey = 0;
    int key = 0;
    QString serial;
    bool slips = true;  // the claim marked slips (a standalone invoice marks none)
};
struct SendOutcome {
    AgentAnswer answer;
    // The answer was recorded. When not, the claim stands "SENDING", to be
    // settled, and message says so.
    bool recorded = false;
    // Not recorded because the database went: nothing more can be read or
    // written (the connection's lost-link message is this message too).
    bool recordLost = false;
    QString message, caption;
};
SendOutcome sendClaimed(db::Connection& conn, const platform::AgentWaiter& wait,
                        QDeadlineTimer deadline, const Account& account, const QByteArray& document,
                        const ClaimedSend& claim, const ReportedBuyer& buyer);

// What a box adds when a send never began (nothing left for the service):
// nothing was sent and the slip is as it was (slips), or nothing was kept (a
// standalone invoice); claimUndone: a claim was made and undone.
QString notSentNote(bool slips, bool claimUndone);
// The first box of a send the service refused (before its result window):
// no invoice was issued and the slip can be issued again.
QString refusedSendMessage(const QString& serial, bool slips);
inline const QString kRefusedCaption = QStringLiteral("발행 안 됨");

// The refusal of an issue or save of a slip that carries an electronic
// invoice's serial: its send under way, "전송확인 필요", or issued.
QString electronicSerialRefusal(db::Connection& conn, const QString& serial, const QVariant& state,
                                const QVariant& claimedAt);

// Inside tr, for an electronic invoice of the slip itself (its issue or its
// manual save): the slip's customer row held, then the slip locked and read
// (TOP_SG_SERIALNUM, TOP_SG_SEND_STATE, TOP_SG_SEND_TIME, then the columns
// asked for). The refusal when it is gone, carries a serial or another
// invoice holds it.
struct SlipToIssue {
    std::optional<Refusal> refusal;
    int customerKey = 0;
    std::vector<QVariant> row;
};
SlipToIssue holdSlipToIssue(db::Connection& conn, db::Transaction& tr, int slipKey,
                            const QStringList& columns = {});

struct IssueResult {
    enum class Status {
        Refused,      // nothing claimed or sent: message
        AskFirst,     // the slip was issued before and taken back: ask, then again confirmed
        Accepted,     // recorded
        NotAccepted,  // the service refused this send: report, claim undone
        NotSent,      // the agent refused or never began: message, claim undone
        Unsettled,    // no answer or an unclear one: "전송확인 필요", message
    };
    Status status = Status::Refused;
    QString message, caption;
    QString serial;
    int key = 0;
    int marked = 0;
    QStringList report;
    // The answer could not be recorded because the database went: nothing
    // more can be read or written; message tells what stands.
    bool recordLost = false;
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
// An answer that neither accepts nor refuses: %1 the serial.
inline const QString kUnclearMessage = QStringLiteral(
    "[ 전송확인 필요 ] 전자세금계산서 연동 프로그램의 답으로는 이 계산서(일련번호 %1)가 "
    "접수되었는지 알 수 없습니다.\r이 계산서는 '전송확인 필요'로 남았으며 다시 발행되지 "
    "않습니다.\r잠시 후 전자세금계산관리에서 [전송확인]을 하시기 바랍니다. (Web전송조회에서도 "
    "확인할 수 있습니다.)");
// The database went after the claim: %1 the serial.
inline const QString kRecordLostMessage = QStringLiteral(
    "[ 전송확인 필요 ] 자료(Data)서버와의 연결이 끊어져 전자세금계산서(일련번호 %1)의 전송 "
    "결과를 저장하지 못했습니다.\r이 계산서는 발행 요청이 저장되어 있어 다시 발행되지 "
    "않으며, '전송확인 필요'로 남습니다.\r서버를 확인하신 후 프로그램을 다시 시작하여 "
    "전자세금계산관리에서 [전송확인]을 하시기 바랍니다.");

}  // namespace vimbo::taxinvoice
