#pragma once
// Settling the sends whose answer never came or was unclear ("전송확인
// 필요"): the service is asked for each serial's state by the numbers its
// document carried, and each answer is recorded as it arrives, in a
// transaction of its own, so a backlog shrinks whatever cuts a round short.
// The questions run on the agent's thread; the recording on the caller's.
//
//   TMain_SaeGum_JJ_Form (its opening, in the background; "전송확인" with a
//       progress window) -> SettleRun, settleMessage, nothingToSettleMessage
//   TMain_SaeGum_JJ_Form "자료삭제" of an unsettled row by the administrator
//       -> checkRelease, releaseByAdministrator
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/slips/releasedrecord.h"
#include "platform/agentthread.h"
#include "taxinvoice/issueclaim.h"

namespace vimbo::db {
class Connection;
}

namespace vimbo::taxinvoice {

// An unsettled claim and what its state query needs.
struct OpenClaim {
    int key = 0;
    int customerKey = -1;
    QString serial;
    QString own10, buyer;   // as the document carried them (the company's and
                            // customer's numbers for a claim that kept none)
    bool released = false;  // released without proof: its record waits for the answer
};
// "CHECK", and "SENDING" claimed at least staleSeconds ago by the server's
// clock; in key order. ownFallback: the company's number for a claim that
// kept none.
std::vector<OpenClaim> openClaims(db::Connection& conn, int staleSeconds,
                                  const QString& ownFallback = {});
int unsettledCount(db::Connection& conn, int staleSeconds = kStaleClaimSeconds);
// The claims released without proof whose record is still asked about
// (core/slips/releasedrecord.h, askedRecordSql): at most limit, those asked
// least recently first (never asked first), then in the order released.
std::vector<OpenClaim> releasedClaimsToAsk(db::Connection& conn, const QString& ownFallback = {},
                                           int limit = slips::kReleasedAskedPerSettle);
// Claims "SENDING" younger than staleSeconds: sends under way, not asked about yet.
int sendingCount(db::Connection& conn, int staleSeconds = kStaleClaimSeconds);

// One state answer (SmTaxState) recorded in its own transaction: "0000"
// accepted, "E001" released; "E404" and every other code, an empty one too,
// are not definite and count as unknown (only after the claim's ceiling,
// released once the answers counted span unknownReleaseSeconds). Gone: the
// claim was settled already (another PC). Of a claim released without proof,
// its record locked and read again first: "0000" stands the invoice again
// (late), "E001" ends the asking, anything else leaves it asked (Open), when
// it was asked kept; a record answered nothing definite for long is asked no
// more and given in stopped, once. A record no longer asked (answered on
// another PC, or its wait ended by the administrator meanwhile: then
// endedMeanwhile) is left as it is (Gone).
Settled recordState(db::Connection& conn, const OpenClaim& claim, const QString& state,
                    int unknownReleaseSeconds = kUnknownReleaseSeconds,
                    LateAcceptance* late = nullptr,
                    std::optional<slips::StoppedAsking>* stopped = nullptr,
                    bool* endedMeanwhile = nullptr);

struct SettleResult {
    int accepted = 0;  // the service holds it: recorded as issued
    int released = 0;  // the service does not: the claim undone
    // Taken by the service after their claims were released (here or on
    // another PC): each as it was stood again, newest last.
    std::vector<LateAcceptance> lateAccepted;
    int left = 0;        // still "전송확인 필요" (unanswered included)
    int stillAsked = 0;  // released without proof, no definite answer yet
    // Released without proof and unknown to the service for long: asked no
    // more from this round on, named for checking at the service's site.
    std::vector<slips::StoppedAsking> stoppedAsking;
    // Answered definitely while the administrator ended their wait: the end
    // stands and the answer was not recorded; each with what the service said.
    std::vector<std::pair<QString, QString>> endedMeanwhile;  // serial, state
    int unanswered = 0;    // of those, asked for and no answer came
    bool stopped = false;  // the user stopped the round
    QString message;       // why the round ended early (the account, the agent)
};
QString settleMessage(const SettleResult& r);
// What a box says of records asked no more: how many, the first few with
// serial and buyer, that the service's own site tells whether it holds them,
// and where the list of them all is.
QString stoppedAskingText(const std::vector<slips::StoppedAsking>& stopped);
// The button of TMain_SaeGum_JJ_Form that lists every record released without
// proof still waiting for the service's answer.
inline const QString kPendingRecordsButton = QStringLiteral("취소요청 내역");
// [전송확인] with nothing to ask: none at all, or only sends under way.
QString nothingToSettleMessage(int sending);

// One round of state queries over the open claims. start() posts them to the
// agent's thread; record() writes the answers come so far, on the caller's
// thread (the connection's), and is called until finished(). The round ends
// at its deadline or on stop(): no further query begins, an answer already on
// its way is recorded if it comes while record() is still called. Other work
// posted to the agent (an issue) goes before the round's next query.
class SettleRun {
  public:
    SettleRun(db::Connection& conn, const Account& account, int staleSeconds = kStaleClaimSeconds,
              int unknownReleaseSeconds = kUnknownReleaseSeconds);
    ~SettleRun();
    SettleRun(const SettleRun&) = delete;
    SettleRun& operator=(const SettleRun&) = delete;

    // False when nothing is asked: no open claim, or the account or the agent
    // cannot be used (result().message says why).
    bool start(QDeadlineTimer deadline);
    // Records what has come; the number recorded.
    int record();
    // Answers are waiting to be recorded, or the agent's work has ended.
    bool ready() const;
    // The agent's work has ended and all it gave is recorded.
    bool finished() const;
    void stop();
    int total() const { return int(claims_.size()); }
    int recorded() const { return recorded_; }
    SettleResult result() const;

  private:
    struct Shared;
    // On the agent's thread: the queries from claim `from` on, until other
    // work waits; then the rest is posted behind it.
    static void ask(const std::shared_ptr<Shared>& shared, size_t from);
    db::Connection& conn_;
    Account account_;
    int unknownReleaseSeconds_;
    std::vector<OpenClaim> claims_;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<platform::AgentTicket> ticket_;
    int recorded_ = 0;
    int gone_ = 0;
    int lateOpen_ = 0;       // late acceptances of claims read as open
    int releasedTotal_ = 0;  // of claims_, those released without proof (last)
    int releasedDone_ = 0;   // of those, answered either way
    bool stoppedByOwner_ = false;
    SettleResult counts_;
};

// Asks about every unsettled claim within the deadline and records each
// answer as it comes (a SettleRun waited for).
SettleResult settleUnsettledInvoices(
    db::Connection& conn, const Account& account, const platform::AgentWaiter& wait,
    int staleSeconds = kStaleClaimSeconds,
    QDeadlineTimer deadline = QDeadlineTimer(platform::kAgentCeilingMs));

// The administrator's release of an unsettled claim ("자료삭제" of its row),
// offered offerSeconds after the claim's ceiling by the server's clock. The
// service is asked for the serial's state first, on the agent's thread within
// the deadline, and its answer recorded: "0000" records the invoice as issued
// and refuses; "E001", or a serial unknown long enough, releases it; no
// answer or a broken link refuses with the reason; anything else asks.
struct ReleaseCheck {
    enum class Status {
        NotUnsettled,  // the row carries no unsettled claim: the take-back's own rules
        Refused,       // nothing released: message says why
        Released,      // the service's answer released it: message names the slips freed
        Ask,           // message is the question; yes: releaseByAdministrator
    };
    Status status = Status::NotUnsettled;
    QString serial;
    QString message;
};
ReleaseCheck checkRelease(db::Connection& conn, const Account& account, int key,
                          const platform::AgentWaiter& wait,
                          QDeadlineTimer deadline = QDeadlineTimer(platform::kAgentCeilingMs),
                          int offerSeconds = kUnknownReleaseSeconds);
inline const QString kReleaseCaption = QStringLiteral("전송취소 확인");
struct AdministratorRelease {
    bool released = false;
    QString refusal;
    QString message;  // released: the serial and the slips freed
};
// After the question: under the customer row's hold, the claim read again,
// still open under serial and offered by the server's clock now; released.
// Its record is marked as the administrator's release: the clean-ups wait for
// it no more, as their refusal of the unsettled send says. Refused for anyone
// but the administrator.
AdministratorRelease releaseByAdministrator(db::Connection& conn, int key, const QString& serial,
                                            int offerSeconds = kUnknownReleaseSeconds);

// TMain_SaeGum_JJ_Form [취소요청 내역]: the administrator ends the wait for a
// record released without proof. It is kept (its slips still ask before they
// are sent again), no settle asks about it any more, and the clean-ups no
// longer wait for it; message names it. Refused for anyone but the
// administrator, and when a settle answered it meanwhile.
struct EndedWait {
    bool ended = false;
    QString message;  // ended: the record named; else why not
};
EndedWait endWaitByAdministrator(db::Connection& conn, const QString& serial);
// The question before it, naming the record.
QString endWaitQuestion(const slips::PendingRecord& record);
inline const QString kEndWaitCaption = QStringLiteral("확인 종료");

}  // namespace vimbo::taxinvoice
