/*
 * Settles electronic tax invoices for which it is still in doubt whether the service took them. A
 * SettleRun reads the open claims and the released records still asked about, questions the tax
 * agent on the agent's thread, and passes the answers through a mutex-guarded Shared to record(),
 * which writes them on the caller's connection. start() comes first, then record() until
 * finished(), then result(), whose counts settleMessage() turns into text. An administrator can
 * also release one claim, with checkRelease() asking the service before releaseByAdministrator()
 * frees the slips, or end the wait for a released record.
 */
#include "taxinvoice/claimsettle.h"

#include <QStringList>
#include <algorithm>
#include <mutex>

#include "core/businessnumber.h"
#include "core/changes.h"
#include "core/db/fbconnection.h"
#include "core/db/keys.h"
#include "core/db/txrunner.h"
#include "core/displayformat.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/session.h"
#include "core/slips/invoicemarks.h"
#include "core/slips/releasedrecord.h"
#include "platform/taxagent.h"
#include "taxinvoice/columntext.h"
#include "taxinvoice/coveredslips.h"
#include "taxinvoice/einvoice.h"

namespace vimbo::taxinvoice {

namespace {

// Shared by a round that reaches its ceiling and by the single question behind checkRelease(), so
// both report a silent agent in the same words.
const QString kNoAnswer =
    QStringLiteral("[전자세금계산서 연동 오류] 전자세금계산서 연동 프로그램이 응답하지 않습니다.");

}  // namespace

namespace {

// A state answer as a box names it.
QString stateText(const QString& state) {
    // Trimmed first, so an answer of blanks alone reads as empty and not as a code.
    const QString s = state.trimmed();
    if (s.isEmpty()) return QStringLiteral("상태코드 없음 (빈 답)");
    if (platform::classifyTaxState(s) == platform::TaxStateClass::Unknown)
        return QStringLiteral("상태코드 %1 (서비스에 등록되지 않은 일련번호)").arg(s);
    return QStringLiteral("상태코드 %1").arg(s);
}

// A claim as its query reads it: the row's key, the customer, the serial,
// the customer's business number, the numbers the document carried.
OpenClaim claimOf(const db::Row& r, const QString& ownFallback) {
    // Columns are read by position, so both queries that feed this must keep the order key,
    // customer, serial, GG.SAUPNO, SG_OWN_NO, SG_BUYER_NO. A null customer becomes -1.
    OpenClaim c;
    c.key = r[0].toInt();
    c.customerKey = r[1].isNull() ? -1 : r[1].toInt();
    c.serial = text(r[2]);
    // The numbers stored with the serial win, because the question should name the parties the
    // document carried. If they are missing, the own number falls back to the caller's and the
    // buyer's to the digits of the customer's present business number.
    c.own10 = text(r[4]).isEmpty() ? ownFallback : text(r[4]);
    c.buyer = text(r[5]).isEmpty() ? BusinessNumber(text(r[3])).digits() : text(r[5]);
    return c;
}

// The claims a condition on PANMAETOP PT names, in key order.
std::vector<OpenClaim> readClaims(db::Connection& conn, const QString& condition,
                                  const db::Params& params, const QString& ownFallback) {
    // The condition is spliced into the SQL as text while its values are bound through params, so
    // its question marks must match params in number and order. It stands alone after WHERE; a
    // condition with OR needs brackets around it if another term is ever added.
    std::vector<OpenClaim> out;
    for (const db::Row& r :
         conn.select(QStringLiteral(
                         "SELECT PT.PANMAE_TOP_COUNT, PT.GOGAEKCOUNT, PT.TOP_SG_SERIALNUM, "
                         "GG.SAUPNO, S.SG_OWN_NO, S.SG_BUYER_NO FROM PANMAETOP PT LEFT JOIN "
                         "GOGAEK GG ON GG.GOGAEKCOUNT = PT.GOGAEKCOUNT LEFT JOIN TOP_SG_SERIAL S "
                         "ON S.SG_SERIALNUM = PT.TOP_SG_SERIALNUM WHERE %1 "
                         "ORDER BY PT.PANMAE_TOP_COUNT")
                         .arg(condition),
                     params)
             .rows)
        out.push_back(claimOf(r, ownFallback));
    return out;
}

}  // namespace

// Two kinds of claim are open: those marked Unsettled, whatever their age, and those still marked
// Sending whose send time is at least staleSeconds old. With staleSeconds 60 at 10:00:00, a send
// of 09:59:00 is included and one of 09:59:30 is left alone as possibly still under way.
std::vector<OpenClaim> openClaims(db::Connection& conn, int staleSeconds,
                                  const QString& ownFallback) {
    // The limit is taken from the server's clock, so PCs whose own clocks differ agree on which
    // sends are stale.
    const QDateTime before = Server_Now(conn).addSecs(-staleSeconds);
    return readClaims(conn,
                      QStringLiteral("(PT.TOP_SG_SEND_STATE = ?) OR (PT.TOP_SG_SEND_STATE = ? AND "
                                     "PT.TOP_SG_SEND_TIME <= ?)"),
                      {SendState::Unsettled, SendState::Sending, before}, ownFallback);
}

// Reads at most limit released records, with the columns in the order claimOf() expects.
// TOP_SG_SERIAL is joined strictly here, so a record without its serial row is not returned,
// whereas a missing customer still leaves the record in, with an empty buyer fallback.
std::vector<OpenClaim> releasedClaimsToAsk(db::Connection& conn, const QString& ownFallback,
                                           int limit) {
    std::vector<OpenClaim> out;
    if (limit <= 0) return out;
    // The least recently asked first, so that a round cut short leaves
    // others for the next one and every record comes round in a few.
    for (const db::Row& r :
         conn.select(QStringLiteral(
                         "SELECT FIRST %1 R.SG_TOP_COUNT, R.SG_GOGAEKCOUNT, R.SG_SERIALNUM, "
                         "GG.SAUPNO, S.SG_OWN_NO, S.SG_BUYER_NO FROM TOP_SG_RELEASED R JOIN "
                         "TOP_SG_SERIAL S ON S.SG_SERIALNUM = R.SG_SERIALNUM LEFT JOIN GOGAEK GG "
                         "ON GG.GOGAEKCOUNT = R.SG_GOGAEKCOUNT WHERE %2 ORDER BY R.SG_ASKED_AT "
                         "NULLS FIRST, R.SG_RELEASED_AT, R.SG_SERIALNUM")
                         .arg(limit)
                         .arg(slips::askedRecordSql(QStringLiteral("R"))))
             .rows) {
        out.push_back(claimOf(r, ownFallback));
        // This flag makes recordStateFreeing() check the record again under lock and note when it
        // was asked, and makes record() count it apart from the open claims.
        out.back().released = true;
    }
    return out;
}

// Counts by the same condition a round reads by, so the number shown and the claims a round takes
// up cannot drift apart.
int unsettledCount(db::Connection& conn, int staleSeconds) {
    return int(openClaims(conn, staleSeconds).size());
}

// The other side of the limit in openClaims(): a send time later than the limit counts here, one
// equal to it or earlier counts there. A Sending claim with a send time therefore falls on one
// side or the other for the same instant.
int sendingCount(db::Connection& conn, int staleSeconds) {
    return conn
        .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE TOP_SG_SEND_STATE = ? AND "
                               "TOP_SG_SEND_TIME > ?"),
                {SendState::Sending, Server_Now(conn).addSecs(-staleSeconds)})
        .toInt();
}

namespace {

// Whether serial's record, locked, is still asked about: a settle's answer
// and the administrator's end of its wait meet on its row, and the one that
// comes second reads what the first wrote.
bool stillAsked(db::Connection& conn, db::Transaction& tr, const QString& serial) {
    // The rows of this select are not used; it is run for its lock. Firebird does not allow WITH
    // LOCK on an aggregate, so the row is locked first and the count that decides follows in the
    // same transaction.
    conn.select(QStringLiteral("SELECT SG_SERIALNUM FROM TOP_SG_RELEASED WHERE SG_SERIALNUM = ? "
                               "WITH LOCK"),
                {serial}, &tr);
    return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TOP_SG_RELEASED R WHERE "
                                      "R.SG_SERIALNUM = ? AND %1")
                           .arg(slips::askedRecordSql(QStringLiteral("R"))),
                       {serial}, &tr)
               .toInt() > 0;
}

// Turns the service's answer into an outcome and writes it in one transaction. The pointers freed,
// stopped and endedMeanwhile may be null when the caller has no use for them. Settled::Gone for a
// released record means its wait was over before this answer could be written.
Settled recordStateFreeing(db::Connection& conn, const OpenClaim& claim, const QString& state,
                           int unknownReleaseSeconds, std::vector<int>* freed, LateAcceptance* late,
                           std::optional<slips::StoppedAsking>* stopped = nullptr,
                           bool* endedMeanwhile = nullptr) {
    ClaimOutcome outcome = ClaimOutcome::Keep;
    switch (platform::classifyTaxState(state)) {
        case platform::TaxStateClass::Accepted:
            outcome = ClaimOutcome::Accept;
            break;
        case platform::TaxStateClass::Refused:
            outcome = ClaimOutcome::Refused;
            break;
        case platform::TaxStateClass::Unknown:
            outcome = ClaimOutcome::Unknown;
            break;
        case platform::TaxStateClass::Undetermined:
            // Any other code, an empty one too, ages as "unknown" does, so that
            // no answer keeps a claim or record waiting for good.
            outcome = ClaimOutcome::Unknown;
            break;
    }
    // The wording handed on with the outcome. An empty answer gets the phrase from stateText(); a
    // code is given bare, without the remark that stateText() adds for a serial the service does
    // not know.
    const QString said = state.trimmed().isEmpty() ? stateText(state)
                                                   : QStringLiteral("상태코드 ") + state.trimmed();
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        if (endedMeanwhile) *endedMeanwhile = false;
        // The customer is held before the record's row is locked, and releaseByAdministrator()
        // likewise holds the slip's customer before locking the slip. Keep that order: two
        // transactions taking the same locks in opposite orders could block each other.
        money::holdCustomer(conn, tr, claim.customerKey);
        // Asked while its wait was being ended: the end, committed first, stands.
        if (claim.released && !stillAsked(conn, tr, claim.serial)) {
            // Tells the caller why the record is gone. The flag is set when SG_ANSWER is still
            // null but SG_AGED_AT is filled in; a record whose answer another settle has already
            // written leaves it false.
            if (endedMeanwhile)
                *endedMeanwhile =
                    conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TOP_SG_RELEASED WHERE "
                                               "SG_SERIALNUM = ? AND SG_ANSWER IS NULL AND "
                                               "SG_AGED_AT IS NOT NULL"),
                                {claim.serial}, &tr)
                        .toInt() > 0;
            return Settled::Gone;
        }
        // The answer goes through recordOutcome() for open claims and released records alike, and
        // its result decides what follows: an Open released record gets its asking noted, while a
        // change that lists show is announced after commit.
        const Settled r = recordOutcome(conn, tr, claim.key, claim.serial, outcome, said,
                                        unknownReleaseSeconds, freed, late);
        // A record asked about and answered neither way: when, and whether the
        // service has not known it for so long that it is asked no more.
        if (claim.released && r == Settled::Open) {
            std::optional<slips::StoppedAsking> s =
                slips::noteReleasedAsked(conn, tr, claim.serial, outcome == ClaimOutcome::Unknown);
            // Filled only when this very question was the last one, so that record() can report
            // the record as stopped.
            if (stopped) *stopped = std::move(s);
        }
        // A claim still open reads as before: lists reload only for what changed.
        if (r == Settled::Accepted || r == Settled::Released || r == Settled::LateAccepted)
            afterCommit(tr, [] { emit changes().slipsChanged(-1); });
        return r;
    });
}

}  // namespace

// For callers that do not list the freed slips: passes null for freed and everything else
// unchanged.
Settled recordState(db::Connection& conn, const OpenClaim& claim, const QString& state,
                    int unknownReleaseSeconds, LateAcceptance* late,
                    std::optional<slips::StoppedAsking>* stopped, bool* endedMeanwhile) {
    return recordStateFreeing(conn, claim, state, unknownReleaseSeconds, nullptr, late, stopped,
                              endedMeanwhile);
}

// Gives an empty string for no records. Otherwise the heading counts the whole list while the
// lines name at most five: seven records give five lines and then one for the 2 others.
QString stoppedAskingText(const std::vector<slips::StoppedAsking>& stopped) {
    if (stopped.empty()) return {};
    // The first few, then how many more: the list names them all.
    constexpr size_t kNamed = 5;
    QStringList lines;
    for (size_t i = 0; i < std::min(stopped.size(), kNamed); ++i) {
        const slips::StoppedAsking& s = stopped[i];
        // The values go into one arg() call, which Qt fills in a single pass. With chained calls,
        // a buyer's name containing something like %4 would be taken for a placeholder.
        lines << QStringLiteral("  일련번호 %1, 거래처 %2 (작성일자 %3, 합계 %4원)")
                     .arg(s.serial, s.buyer.isEmpty() ? QStringLiteral("-") : s.buyer,
                          s.date.isValid() ? s.date.toString(QStringLiteral("yyyy-MM-dd"))
                                           : QStringLiteral("-"),
                          fmt::formatFloat(s.total, QStringLiteral("#,##0")));
    }
    if (stopped.size() > kNamed) lines << QStringLiteral("  외 %1건").arg(stopped.size() - kNamed);
    // The placeholders are filled before the lines are appended, so percent signs inside the lines
    // stay as they are.
    return QStringLiteral(
               "발행 요청을 취소한 전자세금계산서 %1건은 %2일이 넘도록 서비스에서 접수 여부가 "
               "확인되지 않아, 이제 [전송확인]에서 더 묻지 않습니다.\r"
               "전자세금계산서 서비스(Web전송조회)에서 접수 여부를 직접 확인하시기 바랍니다.\r"
               "모든 계산서는 전자세금계산관리의 [%3]에서 볼 수 있습니다.\r")
               .arg(stopped.size())
               .arg(slips::kStopAskingDays)
               .arg(kPendingRecordsButton) +
           lines.join(QStringLiteral("\r"));
}

// Builds the box from the counts of result(): first the totals, then a paragraph for each kind of
// case that occurred, and last what remains to be done. The order of the additions is the order on
// screen.
QString settleMessage(const SettleResult& r) {
    QString m = QStringLiteral("[ 전송확인 ] 발행 확인 %1건, 발행 안 됨(취소) %2건")
                    .arg(r.accepted)
                    .arg(r.released);
    if (r.left > 0) m += QStringLiteral(", 아직 확인 못함 %1건").arg(r.left);
    m += QStringLiteral(".");
    for (const LateAcceptance& a : r.lateAccepted)
        m += QStringLiteral("\r\r") + lateAcceptanceText(a);
    // What is left splits into claims the agent gave no answer for and claims that were answered
    // without being decided. With left 5 and unanswered 3, the closing advice speaks of 2. After a
    // stop by the owner unanswered stays 0, so the whole of left counts here.
    const int answeredOpen = r.left - r.unanswered;
    if (r.unanswered > 0)
        m += QStringLiteral("\r\r%1건은 전자세금계산서 연동 프로그램의 응답을 받지 못했습니다.")
                 .arg(r.unanswered);
    if (!r.stoppedAsking.empty()) m += QStringLiteral("\r\r") + stoppedAskingText(r.stoppedAsking);
    for (const auto& [serial, state] : r.endedMeanwhile)
        m += QStringLiteral(
                 "\r\r발행 요청을 취소한 전자세금계산서(일련번호 %1)는 서비스의 답(%2)을 받는 "
                 "사이 관리자가 [확인 종료]로 확인을 끝내어, 그 답을 기록하지 않았습니다. "
                 "전자세금계산서 서비스(Web전송조회)에서 접수 여부를 확인하시기 바랍니다.")
                 .arg(serial, stateText(state));
    if (r.stillAsked > 0)
        m += QStringLiteral(
                 "\r\r발행 요청을 취소한 전자세금계산서 %1건은 서비스에서 접수 여부가 아직 "
                 "확인되지 않아, 다음 [전송확인]에서 다시 확인합니다.")
                 .arg(r.stillAsked);
    // A failure text takes the place of the advice to try again later, which is added only when
    // message is empty.
    if (!r.message.isEmpty()) m += QStringLiteral("\r") + r.message;
    if (r.stopped && answeredOpen > 0)
        m += QStringLiteral("\r\r확인을 중단했습니다. 나머지는 다음 [전송확인]에서 확인합니다.");
    else if (answeredOpen > 0 && r.message.isEmpty())
        m += QStringLiteral(
                 "\r\r서비스에서 아직 접수 여부가 확인되지 않은 %1건은 '전송확인 필요'로 "
                 "남았습니다. 잠시 후 다시 [전송확인]을 하시기 바랍니다.")
                 .arg(answeredOpen);
    return m;
}

// Used when there is nothing to ask: sends still under way get a request to wait, since they
// become open claims once they are stale; with a count of 0 there is plainly nothing to confirm.
QString nothingToSettleMessage(int sending) {
    if (sending > 0)
        return QStringLiteral(
                   "[ 전송확인 ] 지금 전송 중인 전자세금계산서가 %1건 있습니다.\r잠시 후(1분 뒤) "
                   "다시 [전송확인]을 하시기 바랍니다.")
            .arg(sending);
    return QStringLiteral("[ 전송확인 ] 전송 결과를 확인할 전자세금계산서가 없습니다.");
}

// ---- a round -------------------------------------------------------------------------------

struct SettleRun::Shared {
    // What the run and the agent's thread have in common. The claims, account and deadline are
    // filled before the work is queued and only read afterwards; answers, error and agentSilent
    // are touched under m once the work is queued. The work holds its own shared_ptr, so this
    // outlives a run that is destroyed early.
    std::vector<OpenClaim> claims;
    Account account;
    QDeadlineTimer deadline;
    std::mutex m;
    // The index points into claims, which has the same order as the run's claims_, so record() can
    // find the claim an answer belongs to.
    std::vector<std::pair<size_t, QString>> answers;  // claim index, SmTaxState
    QString error;                                    // why the agent's work ended early
    bool agentSilent = false;                         // ... because the agent did not answer
    // Read between two questions, so a stop takes effect after the question in progress and does
    // not interrupt it.
    std::atomic<bool> stop{false};
    // Set after the last answer has been pushed. A reader that sees it true and then finds answers
    // empty knows that no more will come.
    std::atomic<bool> ended{false};
};

// Reads what the round will ask once, here; nothing is sent to the agent before start(). A claim
// another PC settles in the meantime is not dropped from the list but comes back from
// recordState() as Gone.
SettleRun::SettleRun(db::Connection& conn, const Account& account, int staleSeconds,
                     int unknownReleaseSeconds)
    : conn_(conn),
      account_(account),
      unknownReleaseSeconds_(unknownReleaseSeconds),
      shared_(std::make_shared<Shared>()) {
    const QString own = BusinessNumber(account.supplier.saupno).digits();
    claims_ = openClaims(conn, staleSeconds, own);
    // Asked after the open claims: a round cut short leaves them for the next.
    const std::vector<OpenClaim> released = releasedClaimsToAsk(conn, own);
    // Remembered because result() separates the two groups by this number, with the released
    // records at the end of claims_.
    releasedTotal_ = int(released.size());
    claims_.insert(claims_.end(), released.begin(), released.end());
}

SettleRun::~SettleRun() {
    // The agent's work stops before its next question; nothing it still
    // gives is recorded.
    shared_->stop = true;
    if (ticket_) ticket_->abandon();
}

// Returns false when no work was queued. With an empty list the message stays empty; with a bad
// account or no agent installed, counts_.message gives the reason and result() passes it on.
bool SettleRun::start(QDeadlineTimer deadline) {
    if (claims_.empty()) return false;
    if (const std::optional<Refusal> r = checkOwnAccount(account_)) {
        counts_.message = r->message;
        return false;
    }
    if (!platform::taxInvoiceAgentInstalled()) {
        counts_.message = platform::agentNotInstalledMessage();
        return false;
    }
    // Copies, so that the agent's thread works on Shared and not on members of a run that may be
    // gone by then.
    shared_->claims = claims_;
    shared_->account = account_;
    shared_->deadline = deadline;
    // The lambda captures the shared_ptr and not this, which lets the destructor return without
    // waiting for the agent.
    ticket_ = platform::runOnAgentThread([shared = shared_] { ask(shared, 0); });
    return true;
}

// Runs on the agent's thread and asks from index from onwards. It pushes answers without touching
// the database, since the connection belongs to the caller's side. A turn ends at the end of the
// list, on a stop, on a failure, or to let other agent work through.
void SettleRun::ask(const std::shared_ptr<Shared>& shared, size_t from) {
    const Account& account = shared->account;
    const std::vector<OpenClaim>& claims = shared->claims;
    bool more = false;
    try {
        platform::runAgentWork(shared->deadline, [&](platform::TaxInvoiceAgent& agent) {
            if (shared->stop) return;
            // Opened anew on each turn, because a resumed round enters here again after other work
            // has used the agent.
            AgentSequence sequence(agent);
            if (!sequence.open(BusinessNumber(account.supplier.saupno).digits(),
                               account.supplier.id, account.password)) {
                // A refused opening is reported as an error without agentSilent: the agent did
                // answer, so result() does not count the claims as unanswered.
                std::lock_guard lock(shared->m);
                shared->error = QStringLiteral("[귀사 사업자오류] 발행자정보 설정오류..");
                return;
            }
            for (size_t i = from; i < claims.size() && !shared->stop; ++i) {
                // Asked without holding the mutex, so the owner can take earlier answers or check
                // progress while the service is slow. The lock covers the push alone.
                const QString state =
                    agent.SmTaxState(claims[i].serial, claims[i].own10, claims[i].buyer);
                {
                    std::lock_guard lock(shared->m);
                    shared->answers.emplace_back(i, state);
                }
                // An issue waiting for the agent goes first; the round goes on after it.
                if (i + 1 < claims.size() && platform::agentWorkWaiting()) {
                    // The next turn starts at the claim after the one just answered: stopping
                    // after index 3 sets from to 4, so nothing is asked twice. After the last
                    // claim there is no need to give way, hence the check on i + 1.
                    from = i + 1;
                    more = true;
                    return;
                }
            }
        });
    } catch (const std::exception& e) {
        // Answers pushed before the failure stay in the list and can still be recorded. Clearing
        // more keeps the round from queuing another turn after the agent failed.
        std::lock_guard lock(shared->m);
        shared->error = platform::agentFailureText(e);
        shared->agentSilent = true;
        more = false;
    }
    if (more && !shared->stop) {
        // Returns without setting ended, because the turn queued here will do so. If stop came in
        // the meantime, this branch is skipped and the round ends below instead.
        platform::runOnAgentThread([shared, from] { ask(shared, from); });
        return;
    }
    shared->ended = true;
}

// Writes the answers that have arrived and returns how many there were; it does not wait for more.
// It belongs on the side that owns conn_, and may be called as often as answers come in.
int SettleRun::record() {
    int n = 0;
    for (;;) {
        std::pair<size_t, QString> answer;
        {
            // Held just long enough to take one answer. The database work below may wait on locks,
            // and the agent's thread must be able to push its next answer meanwhile.
            std::lock_guard lock(shared_->m);
            if (shared_->answers.empty()) break;
            answer = shared_->answers.front();
            shared_->answers.erase(shared_->answers.begin());
        }
        const OpenClaim& claim = claims_[answer.first];
        LateAcceptance late;
        std::optional<slips::StoppedAsking> stopped;
        bool ended = false;
        const Settled r = recordState(conn_, claim, answer.second, unknownReleaseSeconds_, &late,
                                      &stopped, &ended);
        const platform::TaxStateClass said = platform::classifyTaxState(answer.second);
        // Reported only for a definite answer. If the service merely did not know the serial,
        // ending the wait lost nothing the user needs to hear of.
        if (ended &&
            (said == platform::TaxStateClass::Accepted || said == platform::TaxStateClass::Refused))
            counts_.endedMeanwhile.emplace_back(claim.serial, answer.second.trimmed());
        // Counts open claims and released records alike. Since the open ones are asked first, the
        // first answers recorded belong to them, and result() relies on this.
        ++recorded_;
        ++n;
        if (r == Settled::LateAccepted) counts_.lateAccepted.push_back(late);
        // Released records stay out of accepted, released and gone_, which describe open claims.
        // One counts as done when its answer settled it or its asking has stopped; otherwise it
        // shows up in stillAsked.
        if (claim.released) {
            if (stopped) counts_.stoppedAsking.push_back(*stopped);
            if (r != Settled::Open || stopped) ++releasedDone_;
            continue;
        }
        if (r == Settled::Accepted) ++counts_.accepted;
        if (r == Settled::Released) ++counts_.released;
        // Gone: another PC settled it first and counts it.
        if (r == Settled::Gone) ++gone_;
        // An open claim that turned out to be released already and then accepted. It is counted so
        // that result() does not report it as left as well.
        if (r == Settled::LateAccepted) ++lateOpen_;
    }
    return n;
}

// The waiter's condition: there is something to record, or nothing more will come. Without the
// second part a wait begun after the last answer would last until the deadline.
bool SettleRun::ready() const {
    std::lock_guard lock(shared_->m);
    return !shared_->answers.empty() || shared_->ended;
}

// True only once the collected answers have been recorded too, so a loop on this must call
// record() or it will not end. A run that was not started counts as finished.
bool SettleRun::finished() const {
    if (!ticket_) return true;
    std::lock_guard lock(shared_->m);
    // Stopped before the agent's thread took it up: it never will.
    const bool neverRan = shared_->stop && !ticket_->started();
    // The ended flag is tested before answers, which fits the order in which ask() sets them.
    return (shared_->ended || neverRan) && shared_->answers.empty();
}

// Unlike the destructor, this marks the stop as the owner's wish, so result() reports it as such
// and not as a silent agent. Answers already collected can still be recorded afterwards.
void SettleRun::stop() {
    stoppedByOwner_ = true;
    shared_->stop = true;
    if (ticket_) ticket_->abandon();
}

// Can be called at any point; it combines the counts so far with the reason the round ended. An
// error from the agent's side comes before a stop by the owner, and that before the caller's
// ceiling.
SettleResult SettleRun::result() const {
    SettleResult r = counts_;
    // The open claims come first; those released without proof are counted apart.
    const int open = total() - releasedTotal_;
    // With 6 open claims, of which 2 were accepted, 1 released and 1 settled by another PC, 2 are
    // left.
    r.left = open - r.accepted - r.released - gone_ - lateOpen_;
    r.stillAsked = releasedTotal_ - releasedDone_;
    // Open claims without a recorded answer. With 4 open, 3 released and 5 answers recorded the
    // difference is -1, since the fifth answer was for a released record; the floor of 0 covers
    // that.
    const int notRecorded = std::max(0, open - recorded_);
    if (!ticket_) return r;  // never started: counts_.message says why
    std::lock_guard lock(shared_->m);
    if (!shared_->error.isEmpty()) {
        r.message = shared_->error;
        if (shared_->agentSilent) r.unanswered = notRecorded;
    } else if (stoppedByOwner_) {
        r.stopped = true;
    } else if (!shared_->ended) {
        // The caller's ceiling came first.
        r.unanswered = notRecorded;
        r.message = kNoAnswer;
    }
    return r;
}

// The whole round in one call, for a caller that can wait. On return the local run is destroyed,
// which stops the agent's work before its next question if the deadline came first.
SettleResult settleUnsettledInvoices(db::Connection& conn, const Account& account,
                                     const platform::AgentWaiter& wait, int staleSeconds,
                                     QDeadlineTimer deadline) {
    SettleRun run(conn, account, staleSeconds);
    if (!run.start(deadline)) return run.result();
    // An empty wait function falls back to quietWait, so callers without a waiter of their own can
    // pass none.
    const platform::AgentWaiter waiter = wait ? wait : platform::AgentWaiter(platform::quietWait);
    while (!run.finished() && !deadline.hasExpired()) {
        // Returns when ready() holds or the deadline passes. Recording directly afterwards means
        // answers that came in just before the deadline are still written.
        waiter([&run] { return run.ready(); }, deadline);
        run.record();
    }
    return run.result();
}

// ---- the administrator's release ------------------------------------------------------------

namespace {

const QString kReleaseGone = QStringLiteral(
    "[ 취소불가 ] 이 전자세금계산서는 이미 전송 결과가 확인되었거나 지금 전송 중입니다.\r"
    "목록을 다시 확인하시기 바랍니다.");
const QString kAdministratorOnly = QStringLiteral(
    "[ 권한없음 ] '전송확인 필요' 전자세금계산서의 발행 취소는 관리자만 할 수 있습니다.");

// An invalid time is shown as a dash, which tooEarlyMessage() needs when the moment of the offer
// is unknown.
QString dateText(const QDateTime& t, const char* format) {
    return t.isValid() ? t.toString(QString::fromLatin1(format)) : QStringLiteral("-");
}

// The claim's row as the release reads it: serial, state, claim time, the
// document's date and the ceiling.
struct ClaimRow {
    QString serial;
    QVariant state;
    QDateTime sent, ceiling;
    QDate date;
};
// Returns nothing when the slip no longer exists. With lock set, the slip's row is locked by a
// separate select first, as Firebird does not take WITH LOCK on a join; the values are then read
// under that lock. Pass a transaction in that case, so that the lock lasts until the caller's
// write.
std::optional<ClaimRow> readClaimRow(db::Connection& conn, db::Transaction* tr, int key,
                                     bool lock = false) {
    if (lock)
        conn.select(QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP WHERE "
                                   "PANMAE_TOP_COUNT = ? WITH LOCK"),
                    {key}, tr);
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT PT.TOP_SG_SERIALNUM, PT.TOP_SG_SEND_STATE, PT.TOP_SG_SEND_TIME, "
                       "COALESCE(S.SG_DATE, PT.PANMAEDATE), S.SG_CEILING FROM PANMAETOP PT LEFT "
                       "JOIN TOP_SG_SERIAL S ON S.SG_SERIALNUM = PT.TOP_SG_SERIALNUM WHERE "
                       "PT.PANMAE_TOP_COUNT = ?"),
        {key}, tr);
    if (r.rows.empty()) return std::nullopt;
    const db::Row& row = r.rows[0];
    ClaimRow c;
    c.serial = text(row[0]);
    c.state = row[1];
    c.sent = row[2].toDateTime();
    c.date = row[3].toDateTime().date();
    // Null when the serial row is missing or has no ceiling; the send time then supplies one. If
    // the send time is missing too, the ceiling stays invalid and offeredFrom() offers no release.
    c.ceiling = row[4].toDateTime();
    // A claim made before its ceiling was kept: the agent's own ceiling.
    if (!c.ceiling.isValid() && c.sent.isValid())
        c.ceiling = c.sent.addMSecs(platform::kAgentCeilingMs);
    return c;
}

// When the release is offered: this long after the ceiling, by the server's
// clock; invalid when the claim knows neither.
QDateTime offeredFrom(const ClaimRow& c, int offerSeconds) {
    // With a ceiling of 10:00:00 and offerSeconds 600, the release is offered from 10:10:00. Both
    // callers treat an invalid result as too early, so a claim without times cannot be released
    // this way.
    return c.ceiling.isValid() ? c.ceiling.addSecs(offerSeconds) : QDateTime();
}

QString tooEarlyMessage(const ClaimRow& c, const QDateTime& from) {
    return QStringLiteral(
               "[ 취소불가 ] 일련번호 %1의 전자세금계산서는 %2에 전송한 뒤 아직 전송 결과를 "
               "확인하지 못했습니다.\r서비스에 늦게 접수될 수 있으므로, 발행 요청의 취소는 %3 "
               "이후에 할 수 있습니다.\r그 전에는 [전송확인]을 하시기 바랍니다.")
        .arg(c.serial, dateText(c.sent, "yyyy-MM-dd HH:mm:ss"),
             dateText(from, "yyyy-MM-dd HH:mm:ss"));
}

// The slips a release freed, one line each (at most ten, then how many more),
// under their customer's name, each by the amount the late box names it by.
QString freedSlipsText(db::Connection& conn, db::Transaction* tr, std::vector<int> keys) {
    // The empty case must return here, because the padding below reads keys[0].
    if (keys.empty()) return {};
    std::sort(keys.begin(), keys.end());
    constexpr size_t kShown = 10;
    // The ten lowest keys are shown, and the query then orders them by date. Thirteen freed slips
    // give ten lines and one for the 3 others.
    const size_t shown = std::min(keys.size(), kShown);
    db::Params p;
    // Binds kKeyChunk values however few slips there are, filling the spare places with the first
    // key: 7, 9, 12 becomes 7, 9, 12, 7, 7 and so on. Repeats in an IN list bring no extra rows.
    // kKeyChunk must not fall below kShown, or some shown keys would be left out.
    for (size_t i = 0; i < size_t(kKeyChunk); ++i) p << keys[i < shown ? i : 0];
    QString customer;
    QStringList lines;
    for (const db::Row& r :
         conn.select(
                 QStringLiteral("SELECT PT.PANMAEDATE, PT.JUNPU_GUBUN_S, PT.PANMAENAME, "
                                "GG.GOGAEKNAME, %1 FROM PANMAETOP PT LEFT JOIN GOGAEK GG ON "
                                "GG.GOGAEKCOUNT = PT.GOGAEKCOUNT WHERE PT.PANMAE_TOP_COUNT IN "
                                "(%2) ORDER BY PT.PANMAEDATE, PT.PANMAE_TOP_COUNT")
                     .arg(slips::invoicedSlipColumns(
                              QStringLiteral("PT"), slips::slipHeadOfficeSql(QStringLiteral("PT"))),
                          keyMarks()),
                 p, tr)
             .rows) {
        if (customer.isEmpty()) customer = text(r[3]).trimmed();
        // The 4 is the position where the columns from invoicedSlipColumns() begin, after the four
        // named in the select. Adding a column before them means changing it.
        lines << QStringLiteral("  %1  %2  %3  %4원")
                     .arg(dateText(r[0].toDateTime(), "yyyy-MM-dd"), text(r[1]).trimmed(),
                          text(r[2]).trimmed(),
                          fmt::formatFloat(slips::shownAmount(slips::invoicedSlipNowFrom(r, 4)),
                                           QStringLiteral("#,##0")));
    }
    if (keys.size() > shown) lines << QStringLiteral("  외 %1건").arg(keys.size() - shown);
    QString head = QStringLiteral("다시 발행할 수 있게 된 전표");
    if (!customer.isEmpty()) head += QStringLiteral(" (%1)").arg(customer);
    return head + QStringLiteral(":\r") + lines.join(QStringLiteral("\r"));
}

// Either extra part may be empty and is then left out with its line breaks. The administrator's
// own release passes no reason, as the decision was theirs.
QString releasedMessage(const QString& serial, const QString& why, const QString& slips) {
    QString m = QStringLiteral("[ 전송취소 ] 일련번호 %1의 발행 요청을 취소했습니다.").arg(serial);
    if (!why.isEmpty()) m += QStringLiteral("\r") + why;
    if (!slips.isEmpty()) m += QStringLiteral("\r\r") + slips;
    return m;
}

// What the agent said of the serial's state: the state, or why nothing came.
struct StateAnswer {
    // When failure is empty the state counts as an answer, even if the state is empty as well;
    // callers must therefore test failure and not state.
    QString state;
    QString failure;
};

// Puts one question for one claim and turns each way of failing into text: a refused opening, no
// answer by the deadline, or an exception from the agent. Account and claim are captured by value,
// so the work does not depend on this call's arguments.
StateAnswer askState(const Account& account, const OpenClaim& claim,
                     const platform::AgentWaiter& wait, QDeadlineTimer deadline) {
    StateAnswer a;
    try {
        const std::optional<StateAnswer> r = platform::callAgent<StateAnswer>(
            wait, deadline, [account, claim](platform::TaxInvoiceAgent& agent) {
                StateAnswer s;
                AgentSequence sequence(agent);
                if (!sequence.open(BusinessNumber(account.supplier.saupno).digits(),
                                   account.supplier.id, account.password))
                    s.failure = QStringLiteral("[귀사 사업자오류] 발행자정보 설정오류..");
                else
                    s.state = agent.SmTaxState(claim.serial, claim.own10, claim.buyer).trimmed();
                return s;
            });
        if (r)
            a = *r;
        else
            a.failure = kNoAnswer;
    } catch (const std::exception& e) {
        a.failure = platform::agentFailureText(e);
    }
    // An empty code is an answer, not definite, like any other code.
    return a;
}

}  // namespace

// First half of the administrator's release. It may settle the matter itself: the service is
// asked, the answer recorded, and Ask returned only if the claim is still open afterwards. For a
// slip that is missing or not unsettled, the result comes back as constructed, without serial or
// message.
ReleaseCheck checkRelease(db::Connection& conn, const Account& account, int key,
                          const platform::AgentWaiter& wait, QDeadlineTimer deadline,
                          int offerSeconds) {
    ReleaseCheck out;
    const std::optional<ClaimRow> row = readClaimRow(conn, nullptr, key);
    if (!row || !sendUnsettled(row->state)) return out;
    out.serial = row->serial;
    // Refused is assumed from here on, so the early returns below need to set only their message.
    out.status = ReleaseCheck::Status::Refused;
    if (!session().administrator) {
        out.message = kAdministratorOnly;
        return out;
    }
    const QDateTime from = offeredFrom(*row, offerSeconds);
    if (!from.isValid() || Server_Now(conn) < from) {
        out.message = tooEarlyMessage(*row, from);
        return out;
    }
    const QString cannotAsk = QStringLiteral(
        "[ 취소불가 ] 전자세금계산서 서비스에 이 계산서(일련번호 %1)의 상태를 조회하지 "
        "못했습니다.\r%2\r\r서비스에 접수되었는지 알 수 없으므로 발행 요청을 취소하지 "
        "않았습니다. 잠시 후 다시 하시기 바랍니다.");
    if (const std::optional<Refusal> r = checkOwnAccount(account)) {
        out.message = cannotAsk.arg(out.serial, r->message);
        return out;
    }
    if (!platform::taxInvoiceAgentInstalled()) {
        out.message = cannotAsk.arg(out.serial, platform::agentNotInstalledMessage());
        return out;
    }
    // Matches the serial read above as well as the key. If the slip was settled or sent again in
    // between, no row is found and the service is not asked about the wrong document.
    const std::vector<OpenClaim> claims =
        readClaims(conn, QStringLiteral("PT.PANMAE_TOP_COUNT = ? AND PT.TOP_SG_SERIALNUM = ?"),
                   {key, out.serial}, BusinessNumber(account.supplier.saupno).digits());
    if (claims.empty()) {
        out.message = kReleaseGone;
        return out;
    }
    const StateAnswer asked = askState(account, claims[0], wait, deadline);
    if (!asked.failure.isEmpty()) {
        out.message = cannotAsk.arg(out.serial, asked.failure);
        return out;
    }
    std::vector<int> freed;
    LateAcceptance late;
    // Records the answer by the same rules as a round, so a definite answer decides the claim here
    // without the administrator being asked.
    switch (
        recordStateFreeing(conn, claims[0], asked.state, kUnknownReleaseSeconds, &freed, &late)) {
        case Settled::Accepted:
            out.message =
                QStringLiteral(
                    "[ 취소불가 ] 일련번호 %1의 전자세금계산서는 서비스에 접수되어 있습니다(%2)."
                    "\r발행완료로 기록했으며, 발행 요청은 취소하지 않았습니다.")
                    .arg(out.serial, stateText(asked.state));
            return out;
        case Settled::Released:
            out.status = ReleaseCheck::Status::Released;
            // A release has two possible grounds: the service refused the document, or it has left
            // the matter undecided long enough. Only in the second can an acceptance still follow,
            // and the text says so.
            out.message = releasedMessage(
                out.serial,
                platform::classifyTaxState(asked.state) == platform::TaxStateClass::Refused
                    ? QStringLiteral("서비스 조회 결과(%1) 이 계산서는 접수되지 않았습니다.")
                          .arg(stateText(asked.state))
                    : QStringLiteral(
                          "서비스가 오랫동안 접수 여부를 확인해 주지 않았습니다(%1).\r서비스가 "
                          "나중에 접수되었다고 답하면 발행된 계산서로 다시 기록합니다.")
                          .arg(stateText(asked.state)),
                freedSlipsText(conn, nullptr, freed));
            return out;
        case Settled::LateAccepted:
            out.message =
                QStringLiteral(
                    "[ 취소불가 ] 일련번호 %1의 발행 요청은 이미 취소되었으나, 서비스에는 접수되어 "
                    "있습니다(%2).\r\r")
                    .arg(out.serial, stateText(asked.state)) +
                lateAcceptanceText(late);
            return out;
        case Settled::Gone:
            out.message = kReleaseGone;
            return out;
        case Settled::Open:
            break;
    }
    // Nothing has been released yet. The caller puts this question and, on a yes, passes the same
    // key and serial to releaseByAdministrator().
    out.status = ReleaseCheck::Status::Ask;
    out.message =
        QStringLiteral(
            "[ 전송취소 확인 ] 일련번호 %1 (작성일자 %2, %3 전송)의 전자세금계산서는 전송 "
            "결과를 확인하지 못했습니다.\r방금 서비스에 조회한 결과: %4\r\r전자세금계산서 "
            "서비스(Web전송조회)에서 이 계산서가 접수되지 않은 것을 확인하셨습니까?\r'예'를 "
            "누르면 이 발행을 취소하고, 전표는 다시 발행할 수 있게 됩니다.\r(서비스에 접수된 "
            "계산서였다면 같은 전표가 두 번 발행될 수 있습니다.)")
            .arg(out.serial,
                 row->date.isValid() ? row->date.toString(QStringLiteral("yyyy-MM-dd"))
                                     : QStringLiteral("-"),
                 dateText(row->sent, "yyyy-MM-dd HH:mm"), stateText(asked.state));
    return out;
}

// Second half, after the administrator's yes. Time has passed since checkRelease(), so right,
// state, serial and offer time are checked again, the last three under the slip's lock.
AdministratorRelease releaseByAdministrator(db::Connection& conn, int key, const QString& serial,
                                            int offerSeconds) {
    AdministratorRelease out;
    if (!session().administrator) {
        out.refusal = kAdministratorOnly;
        return out;
    }
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        AdministratorRelease r;
        // The refusal in force until the release succeeds; the returns below rely on it, and only
        // the one for being too early replaces it.
        r.refusal = kReleaseGone;
        if (!money::holdSlipCustomer(conn, tr, key)) return r;
        // Still the same claim, still open, and offered by the server's clock now.
        const std::optional<ClaimRow> row = readClaimRow(conn, &tr, key, true);
        // The serial is compared because the slip may have been settled and sent again while the
        // question stood open. The yes was given for the old document and must not release the new
        // one.
        if (!row || row->serial != serial || !sendUnsettled(row->state)) return r;
        const QDateTime from = offeredFrom(*row, offerSeconds);
        if (!from.isValid() || Server_Now(conn) < from) {
            r.refusal = tooEarlyMessage(*row, from);
            return r;
        }
        std::vector<int> freed;
        // Release is the administrator's outcome, distinct from those derived from a service
        // answer. The user's name goes into the recorded reason, and a result other than Released
        // leaves the refusal standing.
        if (recordOutcome(conn, tr, key, serial, ClaimOutcome::Release,
                          QStringLiteral("관리자 확인 취소 (%1)").arg(session().userName),
                          kUnknownReleaseSeconds, &freed) != Settled::Released)
            return r;
        // Released after asking the service: the clean-ups do not wait for
        // it, as their refusal of the unsettled send said.
        conn.execute(
            QStringLiteral("UPDATE TOP_SG_RELEASED SET SG_BY_ADMIN = 1 WHERE SG_SERIALNUM = ?"),
            {serial}, &tr);
        r.released = true;
        r.refusal.clear();
        // Read through the same transaction, so the slips are seen as this release leaves them,
        // before it is committed.
        r.message = releasedMessage(serial, {}, freedSlipsText(conn, &tr, freed));
        // Announced after commit, as lists that reload earlier would still read the old state.
        afterCommit(tr, [] { emit changes().slipsChanged(-1); });
        return r;
    });
}

// ---- the administrator's end of a record's wait ----------------------------------------------

namespace {

// Missing parts are shown as a dash. The question and the closing message both use this, so the
// administrator sees the record named the same way before and after.
QString recordNamed(const slips::StoppedAsking& s) {
    return QStringLiteral("일련번호 %1 (거래처 %2, 작성일자 %3, 합계 %4원)")
        .arg(s.serial, s.buyer.isEmpty() ? QStringLiteral("-") : s.buyer,
             s.date.isValid() ? s.date.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-"),
             fmt::formatFloat(s.total, QStringLiteral("#,##0")));
}

}  // namespace

QString endWaitQuestion(const slips::PendingRecord& record) {
    return QStringLiteral(
               "[ 확인 종료 ] 발행 요청을 취소한 전자세금계산서 %1의 접수 여부를 더 이상 "
               "[전송확인]에서 묻지 않겠습니까?\r\r전자세금계산서 서비스(Web전송조회)에서 이 "
               "계산서가 접수되지 않은 것을 확인하셨을 때만 '예'를 누르십시오.\r끝내면 서비스가 "
               "나중에 접수했더라도 프로그램에 자동으로 기록되지 않습니다. 기록은 남으며, 이 "
               "계산서의 전표를 다시 발행할 때는 계속 확인을 묻습니다.")
        .arg(recordNamed(record.named));
}

// Stops the asking about one released record without deciding whether the service took the
// document. The right is checked before a transaction is opened.
EndedWait endWaitByAdministrator(db::Connection& conn, const QString& serial) {
    EndedWait out;
    if (!session().administrator) {
        out.message = QStringLiteral(
            "[ 권한없음 ] 발행 요청을 취소한 전자세금계산서의 확인 종료는 관리자만 할 수 "
            "있습니다.");
        return out;
    }
    // Comes back empty when the record is no longer asked about, for instance because a round
    // recorded its answer while the question was on screen. The message then sends the user back
    // to the list, and ended stays as constructed.
    const std::optional<slips::StoppedAsking> stopped =
        db::runInTransaction(conn, [&](db::Transaction& tr) {
            return slips::stopAskingReleased(conn, tr, serial, session().userName);
        });
    if (!stopped) {
        out.message = QStringLiteral(
                          "[ 확인 종료 불가 ] 일련번호 %1의 전자세금계산서는 이미 서비스의 답이 "
                          "확인되었거나 더 묻지 않는 계산서입니다.\r목록을 다시 확인하시기 "
                          "바랍니다.")
                          .arg(serial);
        return out;
    }
    out.ended = true;
    out.message = QStringLiteral(
                      "[ 확인 종료 ] 발행 요청을 취소한 전자세금계산서 %1의 접수 여부를 이제 "
                      "[전송확인]에서 더 묻지 않으며, 자료 초기화와 전표 기간 일괄삭제도 이 "
                      "계산서를 기다리지 않습니다.\r기록은 남아 있어 [%2]에서 볼 수 있고, 이 "
                      "계산서의 전표를 다시 발행할 때는 계속 확인을 묻습니다.")
                      .arg(recordNamed(*stopped), kPendingRecordsButton);
    return out;
}

}  // namespace vimbo::taxinvoice
