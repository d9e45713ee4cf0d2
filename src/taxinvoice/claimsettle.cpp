#include "taxinvoice/claimsettle.h"

#include <mutex>

#include "core/businessnumber.h"
#include "core/changes.h"
#include "core/db/fbconnection.h"
#include "core/db/keys.h"
#include "core/db/txrunner.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/session.h"
#include "core/slips/invoicemarks.h"
#include "platform/taxagent.h"
#include "taxinvoice/columntext.h"
#include "taxinvoice/einvoice.h"

namespace vimbo::taxinvoice {

namespace {

const QString kNoAnswer =
    QStringLiteral("[전자세금계산서 연동 오류] 전자세금계산서 연동 프로그램이 응답하지 않습니다.");

}  // namespace

std::vector<OpenClaim> openClaims(db::Connection& conn, int staleSeconds,
                                  const QString& ownFallback) {
    const QDateTime before = Server_Now(conn).addSecs(-staleSeconds);
    std::vector<OpenClaim> out;
    for (const db::Row& r :
         conn.select(QStringLiteral(
                         "SELECT PT.PANMAE_TOP_COUNT, PT.GOGAEKCOUNT, PT.TOP_SG_SERIALNUM, "
                         "GG.SAUPNO, S.SG_OWN_NO, S.SG_BUYER_NO FROM PANMAETOP PT LEFT JOIN "
                         "GOGAEK GG ON GG.GOGAEKCOUNT = PT.GOGAEKCOUNT LEFT JOIN TOP_SG_SERIAL S "
                         "ON S.SG_SERIALNUM = PT.TOP_SG_SERIALNUM WHERE (PT.TOP_SG_SEND_STATE = "
                         "?) OR (PT.TOP_SG_SEND_STATE = ? AND PT.TOP_SG_SEND_TIME <= ?) "
                         "ORDER BY PT.PANMAE_TOP_COUNT"),
                     {SendState::Unsettled, SendState::Sending, before})
             .rows) {
        OpenClaim c;
        c.key = r[0].toInt();
        c.customerKey = r[1].isNull() ? -1 : r[1].toInt();
        c.serial = text(r[2]);
        c.own10 = text(r[4]).isEmpty() ? ownFallback : text(r[4]);
        c.buyer = text(r[5]).isEmpty() ? BusinessNumber(text(r[3])).digits() : text(r[5]);
        out.push_back(c);
    }
    return out;
}

int unsettledCount(db::Connection& conn, int staleSeconds) {
    return int(openClaims(conn, staleSeconds).size());
}

int sendingCount(db::Connection& conn, int staleSeconds) {
    return conn
        .scalar(QStringLiteral("SELECT COUNT(*) FROM PANMAETOP WHERE TOP_SG_SEND_STATE = ? AND "
                               "TOP_SG_SEND_TIME > ?"),
                {SendState::Sending, Server_Now(conn).addSecs(-staleSeconds)})
        .toInt();
}

Settled recordState(db::Connection& conn, const OpenClaim& claim, const QString& state,
                    int unknownReleaseSeconds) {
    ClaimOutcome outcome = ClaimOutcome::Keep;
    switch (platform::classifyTaxState(state)) {
        case platform::TaxStateClass::Accepted:
            outcome = ClaimOutcome::Accept;
            break;
        case platform::TaxStateClass::Refused:
            outcome = ClaimOutcome::Release;
            break;
        case platform::TaxStateClass::Unknown:
            outcome = ClaimOutcome::Unknown;
            break;
        case platform::TaxStateClass::Undetermined:
            break;
    }
    const QString said = QStringLiteral("상태코드 ") + state.trimmed();
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        money::holdCustomer(conn, tr, claim.customerKey);
        const Settled r =
            recordOutcome(conn, tr, claim.key, claim.serial, outcome, said, unknownReleaseSeconds);
        // A claim still open reads as before: lists reload only for what changed.
        if (r == Settled::Accepted || r == Settled::Released)
            afterCommit(tr, [] { emit changes().slipsChanged(-1); });
        return r;
    });
}

QString settleMessage(const SettleResult& r) {
    QString m = QStringLiteral("[ 전송확인 ] 발행 확인 %1건, 발행 안 됨(취소) %2건")
                    .arg(r.accepted)
                    .arg(r.released);
    if (r.left > 0) m += QStringLiteral(", 아직 확인 못함 %1건").arg(r.left);
    m += QStringLiteral(".");
    const int answeredOpen = r.left - r.unanswered;
    if (r.unanswered > 0)
        m += QStringLiteral("\r\r%1건은 전자세금계산서 연동 프로그램의 응답을 받지 못했습니다.")
                 .arg(r.unanswered);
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
    std::vector<OpenClaim> claims;
    Account account;
    QDeadlineTimer deadline;
    std::mutex m;
    std::vector<std::pair<size_t, QString>> answers;  // claim index, SmTaxState
    QString error;                                    // why the agent's work ended early
    bool agentSilent = false;                         // ... because the agent did not answer
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
};

SettleRun::SettleRun(db::Connection& conn, const Account& account, int staleSeconds,
                     int unknownReleaseSeconds)
    : conn_(conn),
      account_(account),
      unknownReleaseSeconds_(unknownReleaseSeconds),
      shared_(std::make_shared<Shared>()) {
    claims_ = openClaims(conn, staleSeconds, BusinessNumber(account.supplier.saupno).digits());
}

SettleRun::~SettleRun() {
    // The agent's work stops before its next question; nothing it still
    // gives is recorded.
    shared_->stop = true;
    if (ticket_) ticket_->abandon();
}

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
    shared_->claims = claims_;
    shared_->account = account_;
    shared_->deadline = deadline;
    ticket_ = platform::runOnAgentThread([shared = shared_] { ask(shared, 0); });
    return true;
}

void SettleRun::ask(const std::shared_ptr<Shared>& shared, size_t from) {
    const Account& account = shared->account;
    const std::vector<OpenClaim>& claims = shared->claims;
    bool more = false;
    try {
        platform::runAgentWork(shared->deadline, [&](platform::TaxInvoiceAgent& agent) {
            if (shared->stop) return;
            AgentSequence sequence(agent);
            if (!sequence.open(BusinessNumber(account.supplier.saupno).digits(),
                               account.supplier.id, account.password)) {
                std::lock_guard lock(shared->m);
                shared->error = QStringLiteral("[귀사 사업자오류] 발행자정보 설정오류..");
                return;
            }
            for (size_t i = from; i < claims.size() && !shared->stop; ++i) {
                const QString state =
                    agent.SmTaxState(claims[i].serial, claims[i].own10, claims[i].buyer);
                {
                    std::lock_guard lock(shared->m);
                    shared->answers.emplace_back(i, state);
                }
                // An issue waiting for the agent goes first; the round goes on after it.
                if (i + 1 < claims.size() && platform::agentWorkWaiting()) {
                    from = i + 1;
                    more = true;
                    return;
                }
            }
        });
    } catch (const std::exception& e) {
        std::lock_guard lock(shared->m);
        shared->error = ui::userText(e);
        shared->agentSilent = true;
        more = false;
    }
    if (more && !shared->stop) {
        platform::runOnAgentThread([shared, from] { ask(shared, from); });
        return;
    }
    shared->ended = true;
}

int SettleRun::record() {
    int n = 0;
    for (;;) {
        std::pair<size_t, QString> answer;
        {
            std::lock_guard lock(shared_->m);
            if (shared_->answers.empty()) break;
            answer = shared_->answers.front();
            shared_->answers.erase(shared_->answers.begin());
        }
        const Settled r =
            recordState(conn_, claims_[answer.first], answer.second, unknownReleaseSeconds_);
        ++recorded_;
        ++n;
        if (r == Settled::Accepted) ++counts_.accepted;
        if (r == Settled::Released) ++counts_.released;
        // Gone: another PC settled it first and counts it.
        if (r == Settled::Gone) ++gone_;
    }
    return n;
}

bool SettleRun::ready() const {
    std::lock_guard lock(shared_->m);
    return !shared_->answers.empty() || shared_->ended;
}

bool SettleRun::finished() const {
    if (!ticket_) return true;
    std::lock_guard lock(shared_->m);
    // Stopped before the agent's thread took it up: it never will.
    const bool neverRan = shared_->stop && !ticket_->started();
    return (shared_->ended || neverRan) && shared_->answers.empty();
}

void SettleRun::stop() {
    stoppedByOwner_ = true;
    shared_->stop = true;
    if (ticket_) ticket_->abandon();
}

SettleResult SettleRun::result() const {
    SettleResult r = counts_;
    r.left = total() - r.accepted - r.released - gone_;
    const int notRecorded = total() - recorded_;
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

SettleResult settleUnsettledInvoices(db::Connection& conn, const Account& account,
                                     const platform::AgentWaiter& wait, int staleSeconds,
                                     QDeadlineTimer deadline) {
    SettleRun run(conn, account, staleSeconds);
    if (!run.start(deadline)) return run.result();
    const platform::AgentWaiter waiter = wait ? wait : platform::AgentWaiter(platform::quietWait);
    while (!run.finished() && !deadline.hasExpired()) {
        waiter([&run] { return run.ready(); }, deadline);
        run.record();
    }
    return run.result();
}

// ---- the administrator's release ------------------------------------------------------------

std::optional<ReleaseAsk> releaseQuestion(db::Connection& conn, int key) {
    // The date the document carried, as its serial's row keeps it.
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT PT.TOP_SG_SERIALNUM, PT.TOP_SG_SEND_STATE, PT.TOP_SG_SEND_TIME, "
                       "COALESCE(S.SG_DATE, PT.PANMAEDATE) FROM PANMAETOP PT LEFT JOIN "
                       "TOP_SG_SERIAL S ON S.SG_SERIALNUM = PT.TOP_SG_SERIALNUM WHERE "
                       "PT.PANMAE_TOP_COUNT = ?"),
        {key});
    if (r.rows.empty()) return std::nullopt;
    const db::Row& row = r.rows[0];
    const QString state = text(row[1]);
    if (!sendUnsettled(state) || sendUnderWay(state, row[2], Server_Now(conn))) return std::nullopt;
    ReleaseAsk ask;
    ask.serial = text(row[0]);
    const QDate date = row[3].toDateTime().date();
    const QDateTime sent = row[2].toDateTime();
    ask.question =
        QStringLiteral(
            "[ 전송취소 확인 ] 일련번호 %1 (작성일자 %2, %3 전송)의 전자세금계산서는 전송 "
            "결과를 확인하지 못했습니다.\r\r전자세금계산서 서비스(Web전송조회)에서 이 계산서가 "
            "접수되지 않은 것을 확인하셨습니까?\r'예'를 누르면 이 발행을 취소하고, 전표는 다시 "
            "발행할 수 있게 됩니다.\r(서비스에 접수된 계산서였다면 같은 전표가 두 번 발행될 수 "
            "있습니다.)")
            .arg(ask.serial,
                 date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-"),
                 sent.isValid() ? sent.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                : QStringLiteral("-"));
    return ask;
}

AdministratorRelease releaseByAdministrator(db::Connection& conn, int key, const QString& serial) {
    AdministratorRelease out;
    if (!session().administrator) {
        out.refusal = QStringLiteral(
            "[ 권한없음 ] '전송확인 필요' 전자세금계산서의 발행 취소는 관리자만 할 수 있습니다.");
        return out;
    }
    const QString gone = QStringLiteral(
        "[ 취소불가 ] 이 전자세금계산서는 이미 전송 결과가 확인되었거나 지금 전송 중입니다.\r"
        "목록을 다시 확인하시기 바랍니다.");
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        AdministratorRelease r;
        if (!money::holdSlipCustomer(conn, tr, key)) {
            r.refusal = gone;
            return r;
        }
        const db::QueryResult row = conn.select(
            QStringLiteral("SELECT TOP_SG_SEND_STATE, TOP_SG_SEND_TIME FROM PANMAETOP WHERE "
                           "PANMAE_TOP_COUNT = ? AND TOP_SG_SERIALNUM = ? WITH LOCK"),
            {key, serial}, &tr);
        if (row.rows.empty() || !sendUnsettled(row.rows[0][0]) ||
            sendUnderWay(row.rows[0][0], row.rows[0][1], Server_Now(conn))) {
            r.refusal = gone;
            return r;
        }
        r.released = recordOutcome(conn, tr, key, serial, ClaimOutcome::Release,
                                   QStringLiteral("관리자 확인 취소 (%1)").arg(session().userName),
                                   kUnknownReleaseSeconds) == Settled::Released;
        if (!r.released) r.refusal = gone;
        afterCommit(tr, [] { emit changes().slipsChanged(-1); });
        return r;
    });
}

}  // namespace vimbo::taxinvoice
