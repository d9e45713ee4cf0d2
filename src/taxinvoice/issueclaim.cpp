/*
 * Takes one electronic tax invoice from its claim to its recorded answer. A first transaction
 * holds the customer and the slips, draws a unique serial into TOP_SG_SERIAL and writes that
 * serial with the Sending state on a PANMAETOP row. The document goes to the agent after that
 * commit, and a second transaction records the answer, so a program that stops in between leaves a
 * claim that can still be settled. Key and serial together identify a claim throughout. The
 * serial's row outlasts the claim: it holds what a release needs to undo the claim, and what a
 * later acceptance needs to bring the invoice back.
 */
#include "taxinvoice/issueclaim.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "core/businessnumber.h"
#include "core/changes.h"
#include "core/db/codec.h"
#include "core/db/dberror.h"
#include "core/db/fbconnection.h"
#include "core/db/keychunks.h"
#include "core/db/keys.h"
#include "core/db/txrunner.h"
#include "core/displayformat.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/newrowdefaults.h"
#include "core/session.h"
#include "core/slips/invoiceguard.h"
#include "core/slips/releasedrecord.h"
#include "core/slips/slipdelete.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "customers/slipconflict.h"
#include "products/stockslips.h"
#include "taxinvoice/columntext.h"
#include "taxinvoice/coveredslips.h"
#include "taxinvoice/papersalesinvoice.h"

namespace vimbo::taxinvoice {

namespace K = JunPu_GuBun_Code;

namespace {}  // namespace

// The order of the tests decides the text: the two open states come first, because their rows
// carry a serial too and the serial test further down would show them as issued. A row with
// neither a known state nor a serial gives an empty text.
QString sendStateText(const QVariant& state, const QVariant& serial, const QVariant& claimedAt,
                      const QDateTime& serverNow) {
    const QString s = text(state);
    if (s == SendState::Unsettled) return kUnsettledText;
    // A Sending mark whose send is no longer under way by the server's time reads as unsettled,
    // although the column still says Sending. A claim left behind by a stopped program thus does
    // not look busy for good.
    if (s == SendState::Sending)
        return sendUnderWay(state, claimedAt, serverNow) ? QStringLiteral("전송중")
                                                         : kUnsettledText;
    const QString n = text(serial);
    // Tested before the next line, since the manual mark is itself a serial that is not empty and
    // would otherwise read as issued.
    if (n == kManualSerial) return kManualSerial;
    // A serial without any state also counts as issued.
    if (s == SendState::Accepted || !n.isEmpty()) return QStringLiteral("발행완료");
    return {};
}

namespace {

// Each row of sql (one placeholder list, %1) for the keys, a list at a time.
void eachRowOfKeys(db::Connection& conn, db::Transaction& tr, const QString& sql,
                   const std::vector<int>& keys, const std::function<void(const db::Row&)>& each) {
    db::eachRowOfKeys(conn, &tr, sql, keys, {}, each);
}

// The rows whose serial may name these slips: the slips themselves and the
// invoices that ever covered them.
std::vector<int> rowsNamingSlips(db::Connection& conn, db::Transaction& tr,
                                 const std::vector<int>& slipKeys) {
    // The slips' own keys stay in the list because an invoice issued on a slip has its serial
    // registered under the slip's key. For slips 12 and 15, both once covered by invoice row 90,
    // the result is 12, 15, 90.
    std::vector<int> rows = slipKeys;
    eachRowOfKeys(
        conn, tr,
        QStringLiteral("SELECT DISTINCT TOP_SG_SAEGUM_PRINT_INT FROM TOP_SG_HISTORY WHERE "
                       "TOP_SG_PANMAE_TOP_COUNT IN (%1)"),
        slipKeys, [&](const db::Row& r) {
            if (!r[0].isNull()) rows.push_back(r[0].toInt());
        });
    // std::unique drops neighbours alone, so the sort must come first. DISTINCT works within one
    // query, and the keys go out in several lists, so invoice 90 can arrive more than once.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// An issue with the time that orders it among others of the same date. newestFirst uses the time
// for sorting and leaves it out of its result.
struct FoundIssue {
    EarlierIssue issue;
    QDateTime claimed;
};

// Each once, the newest first (by date, then by claim).
std::vector<EarlierIssue> newestFirst(std::map<QString, FoundIssue>& found) {
    // The entries are moved out of the map, so the caller must not read found afterwards.
    std::vector<FoundIssue> all;
    for (auto& [serial, f] : found) all.push_back(std::move(f));
    std::sort(all.begin(), all.end(), [](const FoundIssue& a, const FoundIssue& b) {
        // The greater tuple goes first. Of issues dated 03-05, 03-02 and 03-05, the two of 03-05
        // lead, the later claim before the earlier one. The serial settles equal times, so the
        // order does not change from one call to the next.
        return std::tie(a.issue.date, a.claimed, a.issue.serial) >
               std::tie(b.issue.date, b.claimed, b.issue.serial);
    });
    std::vector<EarlierIssue> out;
    for (const FoundIssue& f : all) out.push_back(f.issue);
    return out;
}

}  // namespace

// Finds accepted serials along two ways, by the row they were drawn for and by the slips they
// named, and merges them by serial. Both are needed: releaseClaim deletes an invoice row and,
// after a certain refusal, its history, and from then on the row key no longer leads from the slip
// to the serial.
std::vector<EarlierIssue> earlierAccepted(db::Connection& conn, db::Transaction& tr,
                                          const std::vector<int>& slipKeys) {
    if (slipKeys.empty()) return {};
    const std::vector<int> rows = rowsNamingSlips(conn, tr, slipKeys);
    std::map<QString, FoundIssue> found;  // by serial
    const auto keep = [&](const db::Row& r) {
        // emplace leaves an entry that is already there, so a serial found along both ways is
        // listed once.
        found.emplace(text(r[0]), FoundIssue{{text(r[0]), dateOf(r[1])}, r[2].toDateTime()});
    };
    // Every serial the service accepted for them, whether its row was taken
    // back or still stands.
    eachRowOfKeys(conn, tr,
                  QStringLiteral("SELECT S.SG_SERIALNUM, S.SG_DATE, S.SG_CLAIMED_AT FROM "
                                 "TOP_SG_SERIAL S WHERE S.SG_ACCEPTED = 1 AND S.SG_TOP_COUNT IN "
                                 "(%1)"),
                  rows, keep);
    // And the serials whose rows went on a release or a refusal, by the
    // slips they named.
    eachRowOfKeys(conn, tr,
                  QStringLiteral("SELECT S.SG_SERIALNUM, S.SG_DATE, S.SG_CLAIMED_AT FROM "
                                 "TOP_SG_SERIAL_SLIP X JOIN TOP_SG_SERIAL S ON S.SG_SERIALNUM = "
                                 "X.SG_SERIALNUM WHERE S.SG_ACCEPTED = 1 AND X.SG_SLIP IN (%1)"),
                  slipKeys, keep);
    return newestFirst(found);
}

// Reads the claims that were released while the service might still hold the invoice. As in
// earlierAccepted, the rows naming the slips and the slips named by the serial are both searched,
// and the first hit for a serial stands.
std::vector<EarlierIssue> pendingIssues(db::Connection& conn, db::Transaction& tr,
                                        const std::vector<int>& slipKeys) {
    if (slipKeys.empty()) return {};
    std::map<QString, FoundIssue> found;  // by serial
    const auto keep = [&](const db::Row& r) {
        EarlierIssue e{text(r[0]), dateOf(r[1])};
        e.pending = true;
        // SG_AGED_AT being set is what marks the asking as ended. SG_ENDED_BY counts just together
        // with it and tells an administrator's decision from the passing of time.
        e.stoppedAsking = !r[2].isNull();
        e.endedByAdministrator = e.stoppedAsking && !r[4].isNull();
        // The ordering time here is SG_RELEASED_AT, not the claim's time, so issues of one date
        // are listed by their release.
        found.emplace(e.serial, FoundIssue{e, r[3].toDateTime()});
    };
    // The condition is put in place of %1 while %2 becomes a literal %1, which eachRowOfKeys then
    // fills with the keys. Both go in one arg call, which replaces in a single pass and does not
    // look again at the text it has put in.
    const QString pending = slips::pendingRecordSql(QStringLiteral("R"));
    // The slip's own invoice, or the invoice row that covered the slips.
    eachRowOfKeys(conn, tr,
                  QStringLiteral("SELECT R.SG_SERIALNUM, R.SG_DATE, R.SG_AGED_AT, "
                                 "R.SG_RELEASED_AT, R.SG_ENDED_BY FROM TOP_SG_RELEASED R WHERE "
                                 "%1 AND R.SG_TOP_COUNT IN (%2)")
                      .arg(pending, QStringLiteral("%1")),
                  rowsNamingSlips(conn, tr, slipKeys), keep);
    // The slips a consolidated or batch serial named.
    eachRowOfKeys(conn, tr,
                  QStringLiteral("SELECT R.SG_SERIALNUM, R.SG_DATE, R.SG_AGED_AT, "
                                 "R.SG_RELEASED_AT, R.SG_ENDED_BY FROM TOP_SG_SERIAL_SLIP X JOIN "
                                 "TOP_SG_RELEASED R ON R.SG_SERIALNUM = X.SG_SERIALNUM WHERE %1 "
                                 "AND X.SG_SLIP IN (%2)")
                      .arg(pending, QStringLiteral("%1")),
                  slipKeys, keep);
    return newestFirst(found);
}

// Accepted issues come first, then the pending ones, each group newest first within itself. The
// two are not merged by date, as earlierIssueQuestion separates them again by the pending flag.
std::vector<EarlierIssue> earlierIssues(db::Connection& conn, db::Transaction& tr,
                                        const std::vector<int>& slipKeys) {
    std::vector<EarlierIssue> out = earlierAccepted(conn, tr, slipKeys);
    for (EarlierIssue& e : pendingIssues(conn, tr, slipKeys)) out.push_back(std::move(e));
    return out;
}

// Builds one question from up to two paragraphs, accepted and pending. The caller must have at
// least one issue, as claimElectronic checks, or the question would stand there with nothing
// named. The paper flag changes the closing question and the consequence told for pending issues.
QString earlierIssueQuestion(const std::vector<EarlierIssue>& issues, bool paper) {
    // Keeps the message box to a readable height: of 13 issues, 10 are listed and a last line
    // counts the other 3.
    constexpr size_t kNamed = 10;
    const auto named = [](const EarlierIssue& e) {
        return QStringLiteral("일련번호 %1, 작성일자 %2")
            .arg(e.serial, e.date.isValid() ? e.date.toString(QStringLiteral("yyyy-MM-dd"))
                                            : QStringLiteral("-"));
    };
    // One or a list of them, "(최근 것부터)" when more.
    const auto list = [&](const std::vector<EarlierIssue>& of, const QString& one,
                          const QString& many, const QString& after) {
        // A single issue goes into the sentence itself and gets no note in brackets. When the
        // asking about it has ended, the paragraphs added under the pending part say so.
        if (of.size() == 1) return one.arg(named(of[0])) + after;
        QStringList lines;
        for (size_t i = 0; i < of.size() && i < kNamed; ++i) {
            QString line = QStringLiteral("- ") + named(of[i]);
            // Must be tested before stoppedAsking: pendingIssues sets the administrator flag just
            // where stoppedAsking is set too, so the other order would hide it.
            if (of[i].endedByAdministrator)
                line += QStringLiteral(" (관리자가 확인 종료)");
            else if (of[i].stoppedAsking)
                line += QStringLiteral(" (더 이상 확인하지 않음)");
            lines << line;
        }
        if (of.size() > kNamed)
            lines << QStringLiteral("- 그 밖의 전자세금계산서 %1장").arg(of.size() - kNamed);
        return many.arg(of.size()) + QStringLiteral("\r") + lines.join(QStringLiteral("\r")) +
               after;
    };
    std::vector<EarlierIssue> accepted, pending;
    for (const EarlierIssue& e : issues) (e.pending ? pending : accepted).push_back(e);
    QStringList parts;
    if (!accepted.empty())
        parts << QStringLiteral("이 전표는 이미 ") +
                     list(accepted, QStringLiteral("전자세금계산서(%1)로 발행된 적이 있습니다."),
                          QStringLiteral("전자세금계산서 %1장으로 발행된 적이 있습니다(최근 "
                                         "것부터)."),
                          QStringLiteral("\r") +
                              (accepted.size() == 1 ? QStringLiteral("그 계산서는")
                                                    : QStringLiteral("그 계산서들은")) +
                              QStringLiteral(
                                  " 국세청(전자세금계산서 서비스)에 그대로 남아 있습니다."));
    if (!pending.empty()) {
        // Issued now on paper, the two would be an electronic and a paper invoice.
        QString part =
            QStringLiteral("이 전표는 발행 요청을 취소한 ") +
            list(pending, QStringLiteral("전자세금계산서(%1)에 들어 있었습니다."),
                 QStringLiteral("전자세금계산서 %1장에 들어 있었습니다(최근 것부터)."),
                 QStringLiteral("\r서비스에 접수되었는지 아직 확인되지 않은 계산서이므로, "
                                "서비스가 나중에 그 계산서를 받았다고 답할 수 있습니다. ") +
                     (paper ? QStringLiteral("그러면 같은 전표에 전자세금계산서와 종이 "
                                             "세금계산서가 함께 발행된 것이 됩니다.")
                            : QStringLiteral("그러면 같은 전표의 전자세금계산서가 두 번 발행된 "
                                             "것이 됩니다.")));
        // Asks whether a pending issue was ended in the given way. The two ways are tested
        // separately, so a mixed list gets both explanations.
        const auto stopped = [&](bool byAdministrator) {
            return std::any_of(pending.begin(), pending.end(), [&](const EarlierIssue& e) {
                return e.stoppedAsking && e.endedByAdministrator == byAdministrator;
            });
        };
        if (stopped(true))
            part += QStringLiteral(
                "\r(관리자가 [취소요청 내역]에서 확인을 끝내어 [전송확인]에서 더 이상 묻지 "
                "않는 계산서입니다. 서비스가 나중에 접수했더라도 자동으로 기록되지 않으니, "
                "전자세금계산서 서비스(Web전송조회)에서 접수 여부를 확인하시기 바랍니다.)");
        if (stopped(false))
            part += QStringLiteral(
                "\r(한 달 넘게 서비스에서 확인되지 않아 [전송확인]에서 더 이상 묻지 않는 "
                "계산서입니다. 전자세금계산서 서비스(Web전송조회)에서 접수 여부를 확인하시기 "
                "바랍니다.)");
        parts << part;
    }
    return QStringLiteral("[재발행 확인] ") + parts.join(QStringLiteral("\r\r")) +
           (paper ? QStringLiteral("\r\r그래도 새 세금계산서를 발행하시겠습니까?")
                  : QStringLiteral("\r\r그래도 새 전자세금계산서를 발행하시겠습니까?"));
}

namespace {

// A text the agent gave, as the serial's row can keep it: characters without
// a cp949 form become "?", and it is cut to the column's bytes.
QString storable(const QString& t, int bytes) {
    // Tries the whole text first and goes through it character by character when that fails. With
    // one character that has no cp949 form, the rest of an agent's message is still kept.
    QString out;
    try {
        codec::toCp949(t);
        out = t;
    } catch (const std::exception&) {
        for (qsizetype i = 0; i < t.size(); ++i) {
            // A surrogate pair is one character in two units and is tested as one, so an emoji
            // becomes a single "?" and not two. The addition at the loop's end then skips the
            // second unit.
            const qsizetype n = t.at(i).isHighSurrogate() && i + 1 < t.size() ? 2 : 1;
            const QString one = t.mid(i, n);
            try {
                codec::toCp949(one);
                out += one;
            } catch (const std::exception&) {
                out += QLatin1Char('?');
            }
            i += n - 1;
        }
    }
    // Cut after the replacement, so that the bytes counted are those of the text that will be
    // stored.
    return codec::cutToBytes(out, bytes);
}

// Empty becomes NULL and not an empty text. recordOutcome relies on this: its COALESCE keeps the
// agent text already stored when an answer brings none.
QVariant textOrNull(const QString& t, int bytes) {
    return t.isEmpty() ? QVariant() : QVariant(storable(t, bytes));
}

}  // namespace

// Takes a serial by inserting it: the unique key decides between two senders, so no check
// beforehand is needed. On a collision it waits and forms the serial anew from the server's time.
// The insert belongs to the caller's transaction. For an invoice row of its own it comes before
// the PANMAETOP row with rowKey exists.
QString drawSerial(db::Connection& conn, db::Transaction& tr,
                   const std::function<QString(const QDateTime&)>& form, int rowKey,
                   const QDate& date, const SentNumbers& sent) {
    const QString pc = storable(QSysInfo::machineHostName(), 50);
    // A negative ceiling means the caller gave none. SG_CEILING is the claim time plus this span:
    // a claim at 10:00:00 with 90000 ms gets 10:01:30. recordOutcome does not count "unknown"
    // answers until that moment has passed.
    const qint64 ceilingMs = sent.ceilingMs >= 0 ? sent.ceilingMs : platform::kAgentCeilingMs;
    // The database lets only this release's claims draw a serial to send under.
    slips::markInvoiceClaim(conn, tr);
    QString last;
    // Twenty tries with 150 ms between them give other senders about three seconds before the user
    // is asked to try again later.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QDateTime now = Server_Now(conn);
        const QString serial = form(now);
        // A serial that has just collided would collide again, so the insert waits until the clock
        // gives a different one.
        if (serial != last) {
            last = serial;
            try {
                conn.execute(
                    QStringLiteral("INSERT INTO TOP_SG_SERIAL (SG_SERIALNUM, SG_TOP_COUNT, "
                                   "SG_DATE, SG_ACCEPTED, SG_OWN_NO, SG_BUYER_NO, SG_PC, "
                                   "SG_CLAIMED_BY, SG_CLAIMED_AT, SG_CEILING, SG_STATE, "
                                   "SG_UNKNOWN_COUNT) VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, 0)"),
                    {serial, rowKey, date, textOrNull(sent.own10, 20), textOrNull(sent.buyer, 20),
                     textOrNull(pc, 50), textOrNull(session().userName, 120), now,
                     now.addMSecs(ceilingMs), SendState::Sending},
                    &tr);
                return serial;
            } catch (const db::UniqueKeyError&) {
                // Another send drew it this second.
            }
        }
        QThread::msleep(150);
    }
    throw Error("serial: none free",
                QStringLiteral("[ 일련번호 ] 전자세금계산서 일련번호를 정하지 못했습니다. 잠시 후 "
                               "다시 발행하시기 바랍니다."));
}

// Must follow drawSerial in the same transaction, since it updates the row drawSerial inserted.
// claimElectronic passes true for a batch whose basis holds cards, and false otherwise.
void noteCardsTakenOff(db::Connection& conn, db::Transaction& tr, const QString& serial,
                       bool cardsOff) {
    conn.execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_CARDS_OFF = ? WHERE SG_SERIALNUM = ?"),
                 {cardsOff ? 1 : 0, serial}, &tr);
}

namespace {

// The most bytes the kept values may take as JSON. keepPriorValues stops the issue beyond it
// instead of cutting, because JSON cut short could not be read back on a release.
constexpr int kPriorBytes = 2000;

// Names the four stamp columns that restorePriorValues passes over and releaseClaim writes itself.
bool auditColumn(const QString& column) {
    static const QStringList stamps{QStringLiteral("LOGIN_NAME"), QStringLiteral("DATA_EDIT_GUBUN"),
                                    QStringLiteral("DATA_EDIT_DATE"),
                                    QStringLiteral("DATA_EDIT_TIME")};
    return stamps.contains(column);
}

// Gives a slip back what a claim wrote over, as kept with its serial, but its
// audit stamps: the release stamps its own, the register keeps the claim's.
// False when nothing was kept (a claim made before the kept values).
bool restorePriorValues(db::Connection& conn, db::Transaction& tr, const QString& serial, int key) {
    // Builds the UPDATE from the kept values. If SAEGUM_PRINT and LOGIN_NAME were kept, the
    // statement sets SAEGUM_PRINT alone, with its old value and then the key as parameters. The
    // key has to be added last, as its placeholder stands in the WHERE.
    const QVariant kept = conn.scalar(
        QStringLiteral("SELECT SG_PRIOR FROM TOP_SG_SERIAL WHERE SG_SERIALNUM = ?"), {serial}, &tr);
    if (kept.isNull() || kept.toString().isEmpty()) return false;
    QStringList sets;
    db::Params p;
    for (const auto& [column, value] : slips::columnValuesFrom(kept.toString())) {
        if (auditColumn(column)) continue;
        sets << column + QStringLiteral(" = ?");
        p << value;
    }
    // With nothing but audit stamps kept, the SET list would be empty and the statement invalid.
    // False sends releaseClaim to its older way back.
    if (sets.isEmpty()) return false;
    p << key;
    conn.execute(QStringLiteral("UPDATE PANMAETOP SET %1 WHERE PANMAE_TOP_COUNT = ?")
                     .arg(sets.join(QStringLiteral(", "))),
                 p, &tr);
    return true;
}

}  // namespace

// Saves what the claim is about to overwrite, and so has a fixed place: after drawSerial, whose
// row it updates, after values is complete, as columns added later would not be restored, and
// before the slip itself is updated. The claim's serial and state columns are among the values,
// which is how a release takes them off the slip again.
void keepPriorValues(db::Connection& conn, db::Transaction& tr, const QString& serial, int key,
                     const NewRowValues& values) {
    QStringList columns;
    // A column given twice is read once, so the names and the selected values stay in step.
    for (const auto& [column, value] : values)
        if (!columns.contains(column)) columns << column;
    if (columns.isEmpty()) return;
    const db::QueryResult r =
        conn.select(QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?")
                        .arg(columns.join(QStringLiteral(", "))),
                    {key}, &tr);
    if (r.rows.empty()) return;
    const QString kept = QString::fromUtf8(
        QJsonDocument(slips::columnValuesJson(columns, r.rows[0])).toJson(QJsonDocument::Compact));
    // Thrown before anything is sent, so the user can still shorten the text and issue again.
    if (codec::byteLength(kept) > kPriorBytes)
        throw Error("claim: prior values too long",
                    QStringLiteral("[ 발행불가 ] 전표의 세금계산서 내용(비고 등)이 너무 길어 "
                                   "발행할 수 없습니다. 내용을 줄인 후 다시 발행하시기 바랍니다."));
    conn.execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_PRIOR = ? WHERE SG_SERIALNUM = ?"),
                 {kept, serial}, &tr);
}

// Adds the three columns that make a row a claim. recordOutcome finds the row by this serial, and
// the send time is what tells a send under way from a stale one. The time comes from the server,
// so PCs with different clocks agree on it.
void appendClaimColumns(db::Connection& conn, db::Transaction& tr, NewRowValues& values,
                        const QString& serial) {
    Q_UNUSED(tr);
    values.emplace_back(QStringLiteral("TOP_SG_SERIALNUM"), serial);
    values.emplace_back(QStringLiteral("TOP_SG_SEND_STATE"), SendState::Sending);
    values.emplace_back(QStringLiteral("TOP_SG_SEND_TIME"), Server_Now(conn));
}

// ---- the send ----------------------------------------------------------------------------

namespace {

// Shared by both sides of the timeout: the agent's side that finds the gate closed, and the
// waiting side that closed it.
const QString kNotBegunMessage =
    QStringLiteral("[전자세금계산서 연동 오류] 전자세금계산서 연동 프로그램이 응답하지 않습니다.");
}  // namespace

// The text added to a send that certainly did not happen. slips chooses between slips left as they
// were and nothing having been saved, and claimUndone adds that the request was cancelled, which
// is true just after the release has been recorded.
QString notSentNote(bool slips, bool claimUndone) {
    QString note =
        QStringLiteral("\r이 계산서는 전송되지 않았습니다(서비스에 보낸 것이 없습니다).\r");
    if (claimUndone) note += QStringLiteral("발행 요청을 취소했으므로 ");
    note += slips ? QStringLiteral("전표는 발행하기 전 그대로이며, 다시 발행할 수 있습니다.")
                  : QStringLiteral("저장된 것이 없으며, 다시 발행할 수 있습니다.");
    return note;
}

// Takes the place of the agent's message, because sendOnAgent gives a refusal a report and a text
// for the register but no message. The last sentence points to the result window that shows the
// report.
QString refusedSendMessage(const QString& serial, bool slips) {
    return QStringLiteral(
               "[ 발행 안 됨 ] 전자세금계산서 서비스가 이 계산서(일련번호 %1)를 받지 "
               "않았습니다(전송 거부).\r계산서는 발행되지 않았으며, 발행 요청을 취소했으므로 ")
               .arg(serial) +
           (slips ? QStringLiteral("전표는 발행하기 전 그대로입니다. 내용을 확인하신 뒤 다시 "
                                   "발행할 수 있습니다.")
                  : QStringLiteral("저장된 것이 없습니다. 내용을 확인하신 뒤 다시 발행할 수 "
                                   "있습니다.")) +
           QStringLiteral("\r거부한 까닭은 이어지는 전송 결과 화면에서 확인하시기 바랍니다.");
}

// Runs one document through the agent and sorts the result by what the service may now hold.
// Counts of 1 sent and 0 errors mean accepted, and 0 and 1 mean refused unless the state says
// otherwise. Other counts, such as 0 and 0, are unclear. An exception is NotSent before the send
// began and NoAnswer after it, and that difference decides whether the claim may be undone.
AgentAnswer sendOnAgent(platform::TaxInvoiceAgent& agent, const Account& account,
                        const QByteArray& document, const QString& serial,
                        const ReportedBuyer& buyer, platform::SendGate* gate) {
    AgentAnswer a;
    bool sendBegun = false;
    const QString own10 = BusinessNumber(account.supplier.saupno).digits();
    // Marks the answer as one that proves neither acceptance nor refusal. outcomeOf turns it into
    // Keep, so the claim stays on its row. The agent's own words go into the message and the
    // register.
    auto unclear = [&](const QString& said) {
        a.kind = AgentAnswer::Kind::Unclear;
        a.message = kUnclearMessage.arg(serial) + QStringLiteral("\r\r") + said;
        a.caption = kUnsettledText;
        a.agentText = said;
        return a;
    };
    try {
        AgentSequence sequence(agent);
        if (!sequence.open(own10, account.supplier.id, account.password)) {
            // stop is set here and after a failed initialisation because the trouble lies with the
            // account or the agent and not with this document.
            a.stop = true;
            a.message = QStringLiteral("[귀사 사업자오류] 발행자정보 설정오류..");
            a.caption = QStringLiteral("설정오류");
            a.agentText = QStringLiteral("SmSetUserInfo: 거부");
            return a;
        }
        if (!agent.SmInitTax(2)) {
            a.stop = true;
            a.message = QStringLiteral("초기화실패:") + agent.SmGetMessage();
            a.agentText = a.message;
            return a;
        }
        agent.SmAddTax(document, QString(), QString(), QString());
        // Past the caller's ceiling the send never begins: the caller has
        // recorded it as not sent.
        if (gate && !gate->begin()) {
            a.notBegun = true;
            a.message = kNotBegunMessage;
            a.agentText = QStringLiteral("전송 전 시간초과");
            return a;
        }
        // Set before the call and not after it: if SmSendTax throws, the document may already have
        // left, and the claim must not be released as unsent.
        sendBegun = true;
        if (!agent.SmSendTax(QStringLiteral("N"), 0))
            // The document went: the service may hold it whatever the agent says.
            return unclear(QStringLiteral("실패:") + agent.SmGetMessage());
        const int ok = agent.SmGetOkCount();
        const int err = agent.SmGetErrCount();
        // Both counts are tested, so a success reported together with an error is not taken as an
        // acceptance.
        if (ok == 1 && err == 0) {
            a.kind = AgentAnswer::Kind::Accepted;
            a.message = QStringLiteral("전자세금계산서 전송완료 처리했습니다... ");
            a.caption = QStringLiteral("전송완료");
            a.agentText = QStringLiteral("전송 1건, 오류 0건");
            return a;
        }
        const QString counts = QStringLiteral("전송 %1건, 오류 %2건").arg(ok).arg(err);
        if (ok != 0 || err != 1) return unclear(QStringLiteral("(%1)").arg(counts));
        // The service refused this send. Its state is asked for the report;
        // a state that says accepted after all keeps the claim.
        StateAnswers states;
        try {
            states = queryStates(agent, serial, own10, buyer.number10);
        } catch (const std::exception&) {
            // The counts are the refusal; the report goes without the states.
        }
        const QString state = states[size_t(platform::TaxStateQuery::State)];
        if (platform::classifyTaxState(state) == platform::TaxStateClass::Accepted)
            return unclear(QStringLiteral("(%1, 상태코드 %2)").arg(counts, state));
        // The report uses the name, number and e-mail of the buyer as they were sent, together
        // with the states just asked for. Where that query failed, it is built from the states as
        // they were initialised.
        a.kind = AgentAnswer::Kind::Refused;
        a.report = sendResultBlock(buyer.name, buyer.number10, serial, states, buyer.email);
        a.agentText = counts + QStringLiteral(", 상태코드 ") + state + QLatin1Char(' ') +
                      states[size_t(platform::TaxStateQuery::StateMessage)];
        return a;
    } catch (const std::exception& e) {
        a.kind = sendBegun ? AgentAnswer::Kind::NoAnswer : AgentAnswer::Kind::NotSent;
        // Not even the sequence could be had: the agent is not there for more.
        a.stop = !sendBegun;
        a.notBegun = !sendBegun;
        a.message = platform::agentFailureText(e);
        a.agentText = ui::userText(e);
        return a;
    }
}

// Waits for sendOnAgent no longer than the deadline and turns a timeout into an answer. Three
// cases follow: the call never started, or it started but had not passed the gate, which are both
// NotSent, or it had passed the gate, which is NoAnswer because the document may be on its way.
AgentAnswer sendWithin(const platform::AgentWaiter& wait, QDeadlineTimer deadline,
                       const Account& account, const QByteArray& document, const QString& serial,
                       const ReportedBuyer& buyer) {
    // Shared, because the agent's call can go on after this function has returned and will still
    // ask the gate. For the same reason the lambda takes its other arguments by value.
    auto gate = std::make_shared<platform::SendGate>();
    bool started = false;
    try {
        std::optional<AgentAnswer> a = platform::callAgent<AgentAnswer>(
            wait, deadline,
            [account, document, serial, buyer, gate](platform::TaxInvoiceAgent& agent) {
                return sendOnAgent(agent, account, document, serial, buyer, gate.get());
            },
            &started);
        if (a) return *a;
    } catch (const std::exception& e) {
        // The agent stayed busy until the ceiling: nothing of this one was sent.
        AgentAnswer n;
        n.stop = true;
        n.notBegun = true;
        n.message = platform::agentFailureText(e);
        n.agentText = ui::userText(e);
        return n;
    }
    AgentAnswer n;
    // A true shut() is taken as proof that begin() has not been passed and will not be. Without
    // the gate, a send could begin just after the claim had been released as unsent.
    if (!started || gate->shut()) {
        // The ceiling came before the send began, and now it never will.
        n.kind = AgentAnswer::Kind::NotSent;
        n.stop = true;
        n.notBegun = true;
        n.message = kNotBegunMessage;
        n.agentText = QStringLiteral("전송 전 시간초과");
    } else {
        // No message is set, and sendClaimed then shows the general text for an unsettled invoice
        // alone.
        n.kind = AgentAnswer::Kind::NoAnswer;
        n.agentText = QStringLiteral("응답 없음");
    }
    return n;
}

// ---- the answer ----------------------------------------------------------------------------

std::vector<int> releaseClaim(db::Connection& conn, db::Transaction& tr, int key,
                              const QString& serial, bool withoutProof) {
    // The claim's own take-back: it gives the slips back what it wrote over.
    const slips::InvoicePath path(conn, tr);
    // Key and serial must both match, so a slip that was claimed again under another serial is
    // left alone. The lock keeps the row as it was read until the transaction ends. A row that is
    // gone or already accepted gives an empty list and nothing is changed.
    const db::QueryResult row = conn.select(
        QStringLiteral("SELECT JUNPU_GUBUN, TOP_SG_SEND_PRIOR, TOP_SG_SEND_STATE FROM PANMAETOP "
                       "WHERE PANMAE_TOP_COUNT = ? AND TOP_SG_SERIALNUM = ? WITH LOCK"),
        {key, serial}, &tr);
    if (row.rows.empty() || text(row.rows[0][2]) == SendState::Accepted) return {};
    // Decides the way back: an invoice row of its own is deleted, while a slip that carries its
    // invoice stays and gets its former values again.
    const bool ownRow = row.rows[0][0].toInt() == K::SalesElectronicInvoice;
    // The service may hold it after all: the invoice as the claim left it is
    // kept, out of every list, until the service answers.
    if (withoutProof) slips::keepReleasedRecord(conn, tr, serial, key, ownRow);
    const AuditStamp stamp = makeAuditStamp(conn, false);
    // Starts with the claimed row itself. releaseCoveredSlips receives the list to add the slips
    // that were covered.
    std::vector<int> freed{key};
    if (ownRow) {
        // The serial keeps which slips it named and what each was as it
        // covered them, so that an acceptance that comes after all takes back
        // those still so and their next issue asks first.
        std::vector<int> named;
        // Read while the history still exists, as it is deleted further down after a certain
        // refusal. The row's own key is left out because the row is the invoice and not a slip it
        // covered.
        for (const db::Row& r :
             conn.select(QStringLiteral("SELECT DISTINCT TOP_SG_PANMAE_TOP_COUNT FROM "
                                        "TOP_SG_HISTORY WHERE TOP_SG_SAEGUM_PRINT_INT = ? AND "
                                        "TOP_SG_PANMAE_TOP_COUNT <> ?"),
                         {key, key}, &tr)
                 .rows)
            named.push_back(r[0].toInt());
        // Comes before releaseCoveredSlips, since it has to record the slips as they were while
        // covered.
        slips::keepNamedSlips(conn, tr, serial, key, named);
        // An invoice row of its own: the slips it covered are free again.
        slips::releaseCoveredSlips(conn, tr, key, K::SalesElectronicInvoice, false, &freed);
        // Refused for certain, it never was an invoice: its history goes too.
        // Released without proof, its slips' history stays with its record.
        // Either way the row is no invoice and no slip: it goes, and the
        // serial's row keeps the send.
        if (!withoutProof)
            conn.execute(
                QStringLiteral("DELETE FROM TOP_SG_HISTORY WHERE TOP_SG_SAEGUM_PRINT_INT = ?"),
                {key}, &tr);
        conn.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {key},
                     &tr);
        return freed;
    }
    // The slip as the invoice was issued on it, for an acceptance after all.
    if (withoutProof) slips::keepNamedSlips(conn, tr, serial, key, {key});
    if (!restorePriorValues(conn, tr, serial, key)) {
        // A slip issued as its own invoice, claimed before its columns were kept.
        const QStringList prior = text(row.rows[0][1]).split(QLatin1Char('|'));
        // TOP_SG_SEND_PRIOR holds the mark and the invoice kind with a bar between them. "1|3"
        // gives back mark 1 and kind 3. An empty half gives mark 0 or kind NULL, and so does a
        // column that was never filled.
        const QString print = prior.value(0).isEmpty() ? QStringLiteral("0") : prior.value(0);
        const QVariant code =
            prior.value(1).isEmpty() ? QVariant() : QVariant(prior.value(1).toInt());
        conn.execute(QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = ?, SAEGUM_CODE_GUBUN = ?, "
                                    "TOP_SG_SERIALNUM = NULL, TOP_SG_SEND_STATE = NULL, "
                                    "TOP_SG_SEND_TIME = NULL, TOP_SG_SEND_PRIOR = NULL WHERE "
                                    "PANMAE_TOP_COUNT = ?"),
                     {print, code, key}, &tr);
    }
    // A separate statement because restorePriorValues leaves the audit stamps out. The slip then
    // shows who released it, not who edited it before the claim.
    conn.execute(
        QStringLiteral("UPDATE PANMAETOP SET LOGIN_NAME = ?, DATA_EDIT_GUBUN = ?, "
                       "DATA_EDIT_DATE = ?, DATA_EDIT_TIME = ? WHERE PANMAE_TOP_COUNT = ?"),
        {stamp.loginName, stamp.gubun, stamp.date, stamp.time, key}, &tr);
    // Free again: back to an accepted invoice that still names it.
    if (!slips::returnFreedSlips(conn, tr, {key}, key).empty()) freed.clear();
    // Empty at this point means the slip was released but is not free, as an accepted invoice has
    // it again.
    return freed;
}

namespace {

// The columns a slip-bound claim writes on its slip besides its send state:
// its invoice's own.
const QStringList& slipInvoiceColumns() {
    // Shared by the two ways of bringing a slip's invoice back, on the slip and as a row apart, so
    // both write the same columns. The send state is left out because the record has it from
    // before the acceptance, and both callers add Accepted themselves.
    static const QStringList columns{
        QStringLiteral("SAEGUM_CODE_GUBUN"), QStringLiteral("SAEGUM_PRINT"),
        QStringLiteral("SS_GUBUN_S"),        QStringLiteral("HAISA_SANGHO_NAME"),
        QStringLiteral("TOP_SG_BIGO_1"),     QStringLiteral("TOP_SG_BIGO_2"),
        QStringLiteral("TOP_SG_SERIALNUM"),  QStringLiteral("TOP_SG_SEND_TIME"),
        QStringLiteral("TOP_SG_SEND_PRIOR")};
    return columns;
}

// A column the record does not have gives a null value, which the callers then write as NULL.
QVariant recorded(const slips::ColumnValues& row, const QString& column) {
    for (const auto& [c, v] : row)
        if (c == column) return v;
    return {};
}

// The columns PANMAETOP has now (a record may name one an older schema had).
QStringList headerColumns(db::Connection& conn, db::Transaction& tr) {
    // The system table keeps field names padded with blanks. Without TRIM, the comparison with a
    // recorded name would fail.
    QStringList out;
    for (const db::Row& r :
         conn.select(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                                    "RDB$RELATION_NAME = 'PANMAETOP'"),
                     {}, &tr)
             .rows)
        out << r[0].toString();
    return out;
}

// The invoice row of its own as its record keeps it, accepted, under key.
void insertRecordedRow(db::Connection& conn, db::Transaction& tr, const slips::ReleasedRecord& rec,
                       int key) {
    const QStringList have = headerColumns(conn, tr);
    NewRowValues values;
    for (const auto& [column, value] : rec.row)
        if (have.contains(column)) values.emplace_back(column, value);
    // A row an older release kept had its serial and mark taken off.
    values.emplace_back(QStringLiteral("PANMAE_TOP_COUNT"), key);
    // Follows the copied columns because the row must now read as accepted, whatever state the
    // claim had when it was released. The key above is given by the caller for a similar reason:
    // the recorded one may have been taken.
    values.emplace_back(QStringLiteral("TOP_SG_SERIALNUM"), rec.serial);
    values.emplace_back(QStringLiteral("SAEGUM_PRINT"), InvoiceMark::Invoiced);
    values.emplace_back(QStringLiteral("TOP_SG_SEND_STATE"), SendState::Accepted);
    values.emplace_back(QStringLiteral("SG_P_EDI_1"), 1);
    products::insertRow(conn, tr, QStringLiteral("PANMAETOP"), values);
}

// A slip's own invoice standing apart from its slip, as a row of its own.
void insertApartRow(db::Connection& conn, db::Transaction& tr, const slips::ReleasedRecord& rec,
                    const QDate& writeDate, int key) {
    // Copies from the slip's record the customer, the name and amount columns and the invoice's
    // own columns, and nothing else of the slip. The slip may still exist, and the new row stands
    // for the invoice alone.
    NewRowValues values;
    const auto copy = [&](const char* column) {
        values.emplace_back(QLatin1String(column), recorded(rec.row, QLatin1String(column)));
    };
    values.emplace_back(QStringLiteral("JUNPU_GUBUN"), K::SalesElectronicInvoice);
    values.emplace_back(QStringLiteral("JUNPU_GUBUN_S"), K::text(K::SalesElectronicInvoice));
    values.emplace_back(QStringLiteral("GOGAEKCOUNT"), rec.customerKey);
    // The invoice's date was chosen by the user and can differ from the slip's, so the date kept
    // with the serial goes before the recorded one.
    values.emplace_back(QStringLiteral("PANMAEDATE"), writeDate.isValid() ? writeDate : rec.date);
    for (const char* c : {"PANMAENAME", "TOPGITAN2", "TOPGITAN1", "PANMAEPAY"}) copy(c);
    for (const QString& c : slipInvoiceColumns()) values.emplace_back(c, recorded(rec.row, c));
    // The row refers to itself here, not to the slip it came from.
    values.emplace_back(QStringLiteral("SAEGUM_PRINT_INT"), key);
    values.emplace_back(QStringLiteral("TOP_SG_SEND_STATE"), SendState::Accepted);
    values.emplace_back(QStringLiteral("SG_P_EDI_1"), 1);
    appendStamp(values, makeAuditStamp(conn, true));
    insertElectronicInvoiceRow(conn, tr, key, rec.customerKey, values);
}

// A free key for a row, its recorded one when no row took it meanwhile.
int freeRowKey(db::Connection& conn, db::Transaction& tr, int wanted) {
    // A recorded key of 4821 is used again if no row has it now, and otherwise a new one is drawn.
    // Using it again matters because a release without proof leaves the history, whose entries
    // still name the invoice by that key.
    if (wanted > 0 &&
        conn.select(QStringLiteral("SELECT 1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {wanted},
                    &tr)
            .rows.empty())
        return wanted;
    return New_Table_Key(conn, QStringLiteral("PANMAETOP"));
}

// The slips a recorded invoice named covered by key again where free and
// still what it says; the invoices that hold the others named.
void coverRecordedSlips(db::Connection& conn, db::Transaction& tr, const QString& serial,
                        const slips::ReleasedRecord& rec, int key, LateAcceptance& out) {
    // issued carries the key the invoice had when it was recorded, while key is where it stands
    // now. They differ when freeRowKey had to draw a new one.
    const slips::IssuedInvoice issued{
        rec.key,    rec.customerKey, rec.date,
        rec.supply, rec.vat,         text(recorded(rec.row, QStringLiteral("TOP_SG_HISTORY_S")))};
    const slips::CoveredAgain again = slips::coverNamedSlips(conn, tr, serial, issued, key);
    out.named = again.named;
    out.covered = again.covered;
    out.apartSlips = again.apart;
    out.sumNote = again.sumNote;
    out.sameSupply = again.sameSupply;
    // heldBy pairs slips with the invoices that have them now. Their number and names are what
    // lateAcceptanceText needs to report a double issue.
    if (!again.heldBy.empty()) {
        const CoverConflict c = describeCovering(conn, tr, again.heldBy);
        out.doubled = c.slips;
        out.others = c.invoices;
    }
}

}  // namespace

// Brings back an invoice the service accepted after its claim had been released. Without a record
// it writes nothing and leaves recorded false, which gives the user a text of its own. Otherwise
// the invoice stands as its former row, on its slip, or as a row apart, and the result says which.
// It runs in the transaction of recordOutcome, so the accepted mark and the restored row are kept
// or lost together.
LateAcceptance restoreReleasedInvoice(db::Connection& conn, db::Transaction& tr,
                                      const QString& serial) {
    LateAcceptance out;
    out.serial = serial;
    const std::optional<slips::ReleasedRecord> rec = slips::readReleasedRecord(conn, tr, serial);
    if (!rec) return out;
    out.date =
        conn.scalar(QStringLiteral("SELECT SG_DATE FROM TOP_SG_SERIAL WHERE SG_SERIALNUM = ?"),
                    {serial}, &tr)
            .toDateTime()
            .date();
    // Taken before the fallback on the next line, so that insertApartRow can still see whether the
    // serial had a date of its own.
    const QDate writeDate = out.date;
    if (!out.date.isValid()) out.date = rec->date;
    out.buyer =
        text(conn.scalar(QStringLiteral("SELECT GOGAEKNAME FROM GOGAEK WHERE GOGAEKCOUNT = ?"),
                         {rec->customerKey}, &tr));
    out.total = rec->total;
    // Already brought back by an earlier answer. Going on would insert the same invoice a second
    // time.
    if (rec->answer == slips::ReleasedAnswer::Accepted) {
        out.recorded = true;
        return out;
    }
    if (rec->ownRow) {
        out.standsAs = freeRowKey(conn, tr, rec->key);
        insertRecordedRow(conn, tr, *rec, out.standsAs);
        coverRecordedSlips(conn, tr, serial, *rec, out.standsAs, out);
    } else {
        // A slip's own invoice goes back on its slip when the slip is free
        // and still what the invoice says; otherwise it stands apart.
        const bool there = !conn.select(QStringLiteral("SELECT PANMAE_TOP_COUNT FROM PANMAETOP "
                                                       "WHERE PANMAE_TOP_COUNT = ? WITH LOCK"),
                                        {rec->key}, &tr)
                                .rows.empty();
        // What the slip was when its invoice was issued, preferably as releaseClaim kept it. Where
        // no such entry exists, it is worked out from the recorded row.
        const slips::InvoicedSlip was = slips::namedSlipWas(conn, tr, serial, rec->key)
                                            .value_or(slips::invoicedSlipOf(rec->row));
        // Both stay empty when the slip has been deleted, and the reason below then says so.
        std::optional<slips::InvoicedSlip> now;
        std::optional<InvoiceHold> hold;
        if (there) {
            now = slips::invoicedSlipNow(conn, tr, rec->key);
            hold = invoiceHoldOf(conn, tr, rec->key);
        }
        const QString why = now ? slips::invoicedSlipChange(was, *now) : QStringLiteral("삭제됨");
        // The invoice returns to its slip if the slip still exists, no other invoice holds it and
        // nothing the invoice states has changed. If one of these fails, writing the old columns
        // back would overwrite newer data or tie the invoice to figures it does not show.
        if (now && !hold && why.isEmpty()) {
            NewRowValues values;
            for (const QString& c : slipInvoiceColumns())
                values.emplace_back(c, recorded(rec->row, c));
            values.emplace_back(QStringLiteral("TOP_SG_SEND_STATE"), SendState::Accepted);
            values.emplace_back(QStringLiteral("SG_P_EDI_1"), 1);
            appendStamp(values, makeAuditStamp(conn, false));
            updateInvoiceRow(conn, tr, rec->key, values);
            out.standsAs = rec->key;
            out.covered = 1;
            out.named = 1;
        } else {
            out.apart = true;
            out.standsAs = New_Table_Key(conn, QStringLiteral("PANMAETOP"));
            insertApartRow(conn, tr, *rec, writeDate, out.standsAs);
            // Separates a slip issued again but otherwise unchanged from one that was changed or
            // deleted. A slip that is both held and changed goes to the second branch: others
            // stays empty, and the message speaks of a change and not of a double issue.
            if (hold && why.isEmpty()) {
                // Still what it summed: the slip goes back to this invoice
                // when the other one is taken back.
                slips::nameSlip(conn, tr, serial, rec->key, was);
                // Compares the figures with the invoice that now has the slip. Equal figures let
                // the message say that the same supply was invoiced twice.
                out.sameSupply =
                    slips::sameInvoiceFigures(conn, tr, hold->invoiceKey, rec->supply, rec->vat);
                const CoverConflict c = describeCovering(conn, tr, {{rec->key, hold->invoiceKey}});
                out.doubled = c.slips;
                out.others = c.invoices;
            } else {
                // Shows the slip's date and amount as they are today, or those at the time of the
                // issue when the slip has been deleted.
                out.apartSlips.push_back({rec->key, now ? now->date : was.date,
                                          slips::shownAmount(now ? *now : was), why});
            }
        }
    }
    // recordOutcome has already set SG_ACCEPTED. This moves the state from Released to Accepted,
    // so a repeated answer is no longer treated as late.
    conn.execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_STATE = ? WHERE SG_SERIALNUM = ?"),
                 {SendState::Accepted, serial}, &tr);
    // Closes the record with the key the invoice now has. An answered record ends the asking in
    // recordOutcome and leads to the early return above.
    slips::answerReleasedRecord(conn, tr, serial, slips::ReleasedAnswer::Accepted, out.standsAs);
    out.recorded = true;
    return out;
}

// Puts the message together in a fixed order: the invoice and its total, what became of its slips,
// other invoices that hold them, and slips that no longer match. Several parts can appear
// together, so each is tested on its own fields.
QString lateAcceptanceText(const LateAcceptance& a) {
    const QString date =
        a.date.isValid() ? a.date.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-");
    if (!a.recorded)
        return QStringLiteral(
                   "발행 요청을 취소했던 전자세금계산서(일련번호 %1)가 서비스에 접수된 것으로 "
                   "확인되었습니다.\r이 프로그램에는 그 계산서의 내용이 남아 있지 않아 목록에 "
                   "다시 기록하지 못했습니다. 전자세금계산서 "
                   "서비스(Web전송조회)에서 그 계산서를 확인하시기 바랍니다.\r그 계산서에 들어 "
                   "있던 전표를 다시 발행할 때는 재발행 여부를 먼저 묻습니다.")
            .arg(a.serial);
    QString m =
        QStringLiteral(
            "발행 요청을 취소했던 전자세금계산서(일련번호 %1, 작성일자 %2, %3, 합계 %4원)가 "
            "서비스에 접수된 것으로 확인되어, 발행된 계산서로 다시 기록했습니다(전자세금계산관리 "
            "목록에 다시 나타납니다).")
            .arg(a.serial, date, a.buyer.isEmpty() ? QStringLiteral("-") : a.buyer,
                 fmt::formatFloat(a.total, QStringLiteral("#,##0")));
    // The case with other invoices has to come first, since a row apart is also the result when
    // the slip was changed or deleted, and the second text would then give the wrong cause.
    if (a.apart && !a.others.empty())
        m += QStringLiteral(
            "\r그 계산서의 전표는 그 사이 다시 발행되어, 계산서를 전표와 따로 기록했습니다.");
    else if (a.apart)
        m += QStringLiteral(
                 "\r그 계산서의 전표는 그 사이 바뀌었거나 삭제되어, 계산서를 전표와 따로 "
                 "기록했습니다.\r") +
             slips::apartSlipsText(a.apartSlips);
    else if (a.covered > 0)
        m += QStringLiteral(
                 "\r그 계산서에 들어 있던 전표 %1건은 다시 그 계산서의 전표가 "
                 "되었습니다.")
                 .arg(a.covered);
    if (!a.others.empty()) {
        QStringList named{QStringLiteral("- 일련번호 %1, 작성일자 %2 (방금 다시 기록한 계산서)")
                              .arg(a.serial, date)};
        for (const CoveringInvoice& i : a.others) {
            const QString d = i.date.isValid() ? i.date.toString(QStringLiteral("yyyy-MM-dd"))
                                               : QStringLiteral("-");
            // An invoice with no serial, or with the manual mark in its place, is named by its
            // kind, as there is no number the user could look up.
            named << (i.serial.isEmpty() || i.serial == kManualSerial
                          ? QStringLiteral("- %1, 작성일자 %2").arg(i.kind, d)
                          : QStringLiteral("- 일련번호 %1, 작성일자 %2").arg(i.serial, d));
        }
        // Back to this one only when every slip it named still gives what it summed.
        const bool returns = a.apartSlips.empty() && a.sumNote.isEmpty();
        // With equal figures the text says that one of the two must be cancelled. With different
        // figures it asks the user to find out which one is wrong.
        if (a.sameSupply)
            m += QStringLiteral(
                     "\r\r[ 이중 발행 ] 그 사이 이 계산서의 전표 %1건이 다른 세금계산서로 다시 "
                     "발행되어, 같은 공급에 대해 발행된 세금계산서가 두 장 있습니다.\r")
                     .arg(a.doubled) +
                 named.join(QStringLiteral("\r")) +
                 QStringLiteral(
                     "\r한 장은 취소해야 합니다. 전자세금계산서는 국세청(전자세금계산서 "
                     "서비스)에서 취소(수정세금계산서 발행)한 뒤 전자세금계산관리에서 "
                     "자료삭제하시고, 종이 세금계산서는 세금계산관리에서 삭제하시기 바랍니다.");
        else
            m += QStringLiteral(
                     "\r\r[ 이중 발행 ] 그 사이 이 계산서의 전표 %1건이 다른 세금계산서에도 "
                     "들어가 있습니다. 두 계산서의 금액이 같지 않습니다.\r")
                     .arg(a.doubled) +
                 named.join(QStringLiteral("\r")) +
                 QStringLiteral(
                     "\r두 계산서와 그 전표를 확인하여, 잘못 발행된 계산서는 취소하시기 "
                     "바랍니다. 전자세금계산서는 국세청(전자세금계산서 서비스)에서 "
                     "취소(수정세금계산서 발행)한 뒤 전자세금계산관리에서 자료삭제하시고, 종이 "
                     "세금계산서는 세금계산관리에서 삭제하시기 바랍니다.");
        if (returns)
            m += QStringLiteral(
                "\r다른 계산서를 취소하면 그 전표는 방금 다시 기록한 계산서의 전표로 "
                "돌아갑니다.");
    }
    // Concerns invoices with a row of their own that cover none of their slips again. The cause is
    // either slips that changed or a sum that no longer agrees, and the text names whichever
    // applies. With 5 slips named and one changed, it says that none of the 5 was put back.
    if (!a.apart && (!a.apartSlips.empty() || !a.sumNote.isEmpty())) {
        // It covers none of them: its figures are what the slips it covers give.
        m += (a.apartSlips.empty()
                  ? QStringLiteral("\r\r그 계산서의 전표는 계산서의 금액과 맞지 않아")
                  : QStringLiteral("\r\r") + slips::apartCause(a.apartSlips)) +
             QStringLiteral(
                 ", 계산서는 전표 없이 따로 기록했습니다(그 계산서에 들어 있던 전표 %1건 중 "
                 "어느 것도 다시 넣지 않았습니다). 전표를 확인하시기 바랍니다.\r")
                 .arg(a.named) +
             (a.apartSlips.empty() ? a.sumNote : slips::apartSlipsText(a.apartSlips));
    }
    return m;
}

Settled recordOutcome(db::Connection& conn, db::Transaction& tr, int key, const QString& serial,
                      ClaimOutcome outcome, const QString& agentText, int unknownReleaseSeconds,
                      std::vector<int>* freed, LateAcceptance* late) {
    // The send's answer is written on the row that carries the claim, a slip
    // of its own included.
    const slips::InvoicePath path(conn, tr);
    const QDateTime now = Server_Now(conn);
    // NULL when the agent said nothing, so that the text of an earlier answer stays.
    const QVariant said = textOrNull(agentText, 400);
    // An answer can arrive after its claim was released and the slip claimed again. Matching the
    // serial as well as the key keeps it off the newer claim.
    const db::QueryResult row =
        conn.select(QStringLiteral("SELECT TOP_SG_SEND_STATE, TOP_SG_SEND_TIME FROM PANMAETOP "
                                   "WHERE PANMAE_TOP_COUNT = ? AND TOP_SG_SERIALNUM = ? WITH LOCK"),
                    {key, serial}, &tr);
    const QString state = row.rows.empty() ? QString() : text(row.rows[0][0]);
    // False also when no row was found, so the code that runs with open true can rely on row
    // having a first line.
    const bool open = state == SendState::Sending || state == SendState::Unsettled;
    // Writes the state on the serial's row, which is there even when the PANMAETOP row has been
    // deleted. The answer time is set for an unsettled result too.
    auto serialState = [&](const QString& s) {
        conn.execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_STATE = ?, SG_ANSWERED_AT = ?, "
                                    "SG_AGENT_TEXT = COALESCE(?, SG_AGENT_TEXT) WHERE "
                                    "SG_SERIALNUM = ?"),
                     {s, now, said, serial}, &tr);
    };
    if (outcome == ClaimOutcome::Accept) {
        // The register knows an accepted serial even when its claim is gone,
        // so that the slips are asked about before they go again.
        const db::QueryResult known = conn.select(
            QStringLiteral("SELECT SG_STATE, SG_ACCEPTED FROM TOP_SG_SERIAL WHERE SG_SERIALNUM = ? "
                           "WITH LOCK"),
            {serial}, &tr);
        // Evaluated on values read before the next statement sets SG_ACCEPTED to 1. Read
        // afterwards, a late acceptance would look like one already handled and the invoice would
        // not be restored. A repeated acceptance finds 1 here and ends as Gone.
        const bool lateForRelease = !open && !known.rows.empty() &&
                                    text(known.rows[0][0]) == SendState::Released &&
                                    known.rows[0][1].toInt() != 1;
        conn.execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_ACCEPTED = 1, SG_AGENT_TEXT = "
                                    "COALESCE(?, SG_AGENT_TEXT) WHERE SG_SERIALNUM = ?"),
                     {said, serial}, &tr);
        if (lateForRelease) {
            const LateAcceptance restored = restoreReleasedInvoice(conn, tr, serial);
            if (late) *late = restored;
            return Settled::LateAccepted;
        }
        // The claim is neither open nor waiting for a late answer: the acceptance is noted on the
        // serial and no invoice row is touched.
        if (!open) return Settled::Gone;
        serialState(SendState::Accepted);
        conn.execute(QStringLiteral("UPDATE PANMAETOP SET TOP_SG_SEND_STATE = ?, SG_P_EDI_1 = 1 "
                                    "WHERE PANMAE_TOP_COUNT = ? AND TOP_SG_SERIALNUM = ?"),
                     {SendState::Accepted, key, serial}, &tr);
        return Settled::Accepted;
    }
    if (!open) {
        // A claim released without proof is asked about until the service
        // answers either way; a refusal ends the asking.
        const std::optional<slips::ReleasedRecord> rec =
            slips::readReleasedRecord(conn, tr, serial);
        // With no record, or with one already answered, there is nothing left to ask about.
        if (!rec || !rec->answer.isEmpty()) return Settled::Gone;
        // Anything short of a refusal leaves the released claim's record as it is, and Open tells
        // the caller that the question remains.
        if (outcome != ClaimOutcome::Refused) return Settled::Open;
        serialState(SendState::Released);
        slips::answerReleasedRecord(conn, tr, serial, slips::ReleasedAnswer::Refused);
        return Settled::Gone;
    }
    // An "unknown" answer releases a claim just when it is repeated over a long enough time after
    // the ceiling. In every other case it becomes Keep and the claim stays unsettled.
    if (outcome == ClaimOutcome::Unknown) {
        const db::QueryResult s =
            conn.select(QStringLiteral("SELECT SG_UNKNOWN_COUNT, SG_CEILING, SG_UNKNOWN_FIRST FROM "
                                       "TOP_SG_SERIAL WHERE SG_SERIALNUM = ?"),
                        {serial}, &tr);
        // A serial without a ceiling gets one from the claim's send time plus the agent's default
        // span.
        QDateTime ceiling = s.rows.empty() ? QDateTime() : s.rows[0][1].toDateTime();
        if (!ceiling.isValid())
            ceiling = row.rows[0][1].toDateTime().addMSecs(platform::kAgentCeilingMs);
        outcome = ClaimOutcome::Keep;
        // Until the ceiling the send may be on its way: not known yet tells nothing.
        if (ceiling.isValid() && now > ceiling) {
            // Example with a ceiling of 10:01:30 and 600 seconds required: an answer at 10:05
            // starts the span with a count of 1, one at 10:10 makes 2 but just 300 seconds, and
            // one at 10:16 makes 3 and 660 seconds, which releases the claim.
            QDateTime first = s.rows.empty() ? QDateTime() : s.rows[0][2].toDateTime();
            int times = s.rows.empty() ? 0 : s.rows[0][0].toInt();
            // The span begins at the first answer after the ceiling, and again
            // when the server's clock went back before it.
            if (!first.isValid() || first <= ceiling || now < first) {
                first = now;
                times = 0;
            }
            ++times;
            conn.execute(QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_UNKNOWN_COUNT = ?, "
                                        "SG_UNKNOWN_FIRST = ?, SG_UNKNOWN_LAST = ? WHERE "
                                        "SG_SERIALNUM = ?"),
                         {times, first, now, serial}, &tr);
            // Unknown for a while, not twice in a moment.
            if (times >= 2 && first.secsTo(now) >= unknownReleaseSeconds)
                outcome = ClaimOutcome::Release;
        }
    }
    // The last argument is the difference between the two: Release is a release without proof and
    // keeps a record for a late acceptance, while Refused is certain and keeps none.
    if (outcome == ClaimOutcome::Release || outcome == ClaimOutcome::Refused) {
        const std::vector<int> slipsFreed =
            releaseClaim(conn, tr, key, serial, outcome == ClaimOutcome::Release);
        if (freed) *freed = slipsFreed;
        serialState(SendState::Released);
        // Who released it stays with the serial: its row may be gone.
        conn.execute(
            QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_RELEASED_BY = ? WHERE SG_SERIALNUM = ?"),
            {textOrNull(session().userName, 120), serial}, &tr);
        return Settled::Released;
    }
    // Reached by Keep, and by an "unknown" that was not enough for a release. Row and serial both
    // become Unsettled, so the claim no longer reads as a send in progress.
    conn.execute(QStringLiteral("UPDATE PANMAETOP SET TOP_SG_SEND_STATE = ? WHERE "
                                "PANMAE_TOP_COUNT = ? AND TOP_SG_SERIALNUM = ?"),
                 {SendState::Unsettled, key, serial}, &tr);
    serialState(SendState::Unsettled);
    return Settled::Open;
}

namespace {

// NotSent is treated like a refusal because in both cases the service holds nothing and the claim
// can be undone without a record. Unclear and NoAnswer may stand for an invoice that did arrive,
// so they keep the claim.
ClaimOutcome outcomeOf(AgentAnswer::Kind kind) {
    switch (kind) {
        case AgentAnswer::Kind::Accepted:
            return ClaimOutcome::Accept;
        case AgentAnswer::Kind::Refused:
        case AgentAnswer::Kind::NotSent:
            return ClaimOutcome::Refused;
        case AgentAnswer::Kind::Unclear:
        case AgentAnswer::Kind::NoAnswer:
            break;
    }
    return ClaimOutcome::Keep;
}

}  // namespace

// Records the agent's answer in a transaction of its own, separate from the claim's, as the send
// lies between them and no lock should be held while waiting for the service.
Settled recordAnswer(db::Connection& conn, int customerKey, int key, const QString& serial,
                     const AgentAnswer& answer) {
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        // The customer is held before the row is locked, the same order as in the claim, so the
        // two do not wait for each other.
        money::holdCustomer(conn, tr, customerKey);
        const Settled r = recordOutcome(conn, tr, key, serial, outcomeOf(answer.kind),
                                        answer.agentText, kUnknownReleaseSeconds);
        // Sent after the commit, so that lists reading again because of the signal find the
        // recorded answer.
        afterCommit(tr, [] { emit changes().slipsChanged(-1); });
        return r;
    });
}

// Expects a claim that is already committed. It sends, records the answer and chooses the text for
// the user. An exception while recording does not leave this function: recorded stays false and
// the text says the invoice is unsettled, because the send itself may have succeeded.
SendOutcome sendClaimed(db::Connection& conn, const platform::AgentWaiter& wait,
                        QDeadlineTimer deadline, const Account& account, const QByteArray& document,
                        const ClaimedSend& claim, const ReportedBuyer& buyer) {
    SendOutcome out;
    out.answer = sendWithin(wait, deadline, account, document, claim.serial, buyer);
    const AgentAnswer& a = out.answer;
    try {
        recordAnswer(conn, claim.customerKey, claim.key, claim.serial, a);
        out.recorded = true;
    } catch (const db::LostConnectionError&) {
        // The claim stands "SENDING": a settle finds it once the server is back.
        out.recordLost = true;
        out.message = kRecordLostMessage.arg(claim.serial);
        out.caption = kUnsettledText;
        // The connection gets the same text, so a later notice about the lost server names this
        // serial too.
        conn.setLostConnectionMessage(out.message);
        return out;
    } catch (const std::exception& e) {
        // The program's own message, never a library's text in English.
        const auto* own = dynamic_cast<const Error*>(&e);
        out.message = kUnsettledMessage + QStringLiteral("\r\r") +
                      (own && !own->userMessage().isEmpty()
                           ? own->userMessage()
                           : QStringLiteral("전송 결과를 저장하는 중에 오류가 났습니다."));
        out.caption = kUnsettledText;
        return out;
    }
    out.message = a.message;
    out.caption = a.caption;
    // Recorded as not sent: the claim is undone, and the box says so beside
    // whatever the agent said.
    if (a.kind == AgentAnswer::Kind::NotSent) out.message += notSentNote(claim.slips, true);
    // Replaces the message instead of adding to it, in contrast to NotSent above, where the
    // agent's words are kept.
    if (a.kind == AgentAnswer::Kind::Refused) {
        out.message = refusedSendMessage(claim.serial, claim.slips);
        out.caption = kRefusedCaption;
    }
    // An exception during the send brings its own message, which goes under the general one. A
    // timeout brings none.
    if (a.kind == AgentAnswer::Kind::NoAnswer) {
        out.message = kUnsettledMessage +
                      (a.message.isEmpty() ? QString() : QStringLiteral("\r\r") + a.message);
        out.caption = kUnsettledText;
    }
    return out;
}

// ---- the issue ------------------------------------------------------------------------------

QString electronicSerialRefusal(db::Connection& conn, const QString& serial, const QVariant& state,
                                const QVariant& claimedAt) {
    // A send younger than the stale time is under way (here or on another
    // PC): [전송확인] does not ask about it yet, and says the same.
    if (sendUnsettled(state))
        return unsettledSendMessage(serial, sendUnderWay(state, claimedAt, Server_Now(conn)));
    // Comes after the test for an unsettled send, and before the general text, which would speak
    // of a serial number that such a slip does not have.
    if (serial == kManualSerial)
        return QStringLiteral(
            "[ 발행불가 ] 이 전표는 이미 전자세금계산서 내용을 수동저장한 전표입니다(이 "
            "프로그램에서 전송한 계산서가 아닙니다).\r다시 발행하려면 먼저 전자세금계산관리 → "
            "자료삭제로 그 계산서를 정리하시기 바랍니다.");
    return QStringLiteral(
               "[ 발행불가 ] 이 전표는 이미 전자세금계산서(일련번호 %1)로 발행되었습니다.\r"
               "e메일 재발송만 가능합니다.")
        .arg(serial);
}

namespace {

// What the claim transaction hands to the send. While claimed is false, refusal is the part to
// read. The keys and the serial are set on a successful claim, and marked counts the slips a batch
// covered, staying 0 for other invoices.
struct Claimed {
    IssueResult refusal;  // status Refused or AskFirst when nothing was claimed
    bool claimed = false;
    int key = 0;
    int customerKey = 0;
    QString serial;
    int marked = 0;
};

}  // namespace

// Holds the customer, then the slip's row, and refuses a slip that is gone, already has a serial
// or is covered by another invoice. The three send columns are read first, so the caller's columns
// begin at index 3: claimElectronic finds SAEGUM_PRINT, SAEGUM_CODE_GUBUN and PANMAEDATE at 3, 4
// and 5.
SlipToIssue holdSlipToIssue(db::Connection& conn, db::Transaction& tr, int slipKey,
                            const QStringList& columns) {
    SlipToIssue out;
    const std::optional<int> customer = money::holdSlipCustomer(conn, tr, slipKey);
    QStringList read{QStringLiteral("TOP_SG_SERIALNUM"), QStringLiteral("TOP_SG_SEND_STATE"),
                     QStringLiteral("TOP_SG_SEND_TIME")};
    read << columns;
    // A slip for which no customer could be held is not read at all. The empty result leads to the
    // same refusal as a deleted slip.
    const db::QueryResult slip =
        customer ? conn.select(QStringLiteral("SELECT %1 FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ? "
                                              "WITH LOCK")
                                   .arg(read.join(QStringLiteral(", "))),
                               {slipKey}, &tr)
                 : db::QueryResult{};
    if (slip.rows.empty()) {
        out.refusal =
            Refusal{customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle, false, {}};
        return out;
    }
    out.customerKey = *customer;
    out.row = slip.rows[0];
    // A serial on the slip is reported first, as its message tells more than the general one.
    // Other invoices are looked up just for a slip without a serial.
    const QString serial = text(out.row[0]);
    if (!serial.isEmpty())
        out.refusal = Refusal{electronicSerialRefusal(conn, serial, out.row[1], out.row[2]),
                              kConflictCaption, false, {}};
    else if (auto conflict = holdSlipsToCover(conn, tr, {slipKey}, 0))
        out.refusal = Refusal{coverConflictMessage(*conflict), kConflictCaption, false, {}};
    return out;
}

namespace {

// claimed stays false, which makes issueElectronicInvoice return this result without sending.
// claimElectronic uses it before a serial is drawn, so a refusal uses none up.
Claimed refuse(const QString& message, const QString& caption) {
    Claimed c;
    c.refusal.status = IssueResult::Status::Refused;
    c.refusal.message = message;
    c.refusal.caption = caption;
    return c;
}

// The slips were issued before and taken back: the user is asked first.
Claimed askFirst(const std::vector<EarlierIssue>& earlier) {
    // Ends the attempt without a claim, since the question cannot be shown while the transaction
    // holds its locks. Once the user agrees, the issue is called again with confirmedEarlier set.
    Claimed ask;
    ask.refusal.status = IssueResult::Status::AskFirst;
    ask.refusal.message = earlierIssueQuestion(earlier);
    ask.refusal.caption = kEarlierCaption;
    return ask;
}

// Claims in one transaction and returns after the commit. An invoice on a slip updates that slip,
// while a standalone one inserts a row and, as a batch, covers its slips. Both check first, then
// draw the serial, then write the row, so that a refusal or question leaves nothing behind.
Claimed claimElectronic(db::Connection& conn, const Account& account, const ElectronicInvoice& in,
                        bool confirmedEarlier, const SentNumbers& sent) {
    const InvoiceDocument& d = in.doc;
    NewRowValues cols = electronicInvoiceColumns(account, in, false);
    const QDate writeDate = QDate::fromString(d.writeDate, QStringLiteral("yyyy-MM-dd"));
    int newKey = 0;
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        Claimed c;
        if (!in.standalone) {
            // After the three send columns: the mark, the invoice kind, the date.
            const SlipToIssue slip = holdSlipToIssue(
                conn, tr, in.slipKey,
                {QStringLiteral("SAEGUM_PRINT"), QStringLiteral("SAEGUM_CODE_GUBUN"),
                 QStringLiteral("PANMAEDATE")});
            if (slip.refusal) return refuse(slip.refusal->message, slip.refusal->caption);
            // The buyer the document names is the slip's customer as filled.
            if (auto changed = slipChangedSinceFilled(conn, tr, in))
                return refuse(changed->message, changed->caption);
            const db::Row& s = slip.row;
            if (!confirmedEarlier)
                if (const auto earlier = earlierIssues(conn, tr, {in.slipKey}); !earlier.empty())
                    return askFirst(earlier);
            c.customerKey = slip.customerKey;
            c.key = in.slipKey;
            // The slip's key goes into the serial together with the time. When the document has no
            // valid date, the slip's PANMAEDATE is registered.
            c.serial = drawSerial(
                conn, tr, [&](const QDateTime& t) { return invoiceSerial(t, c.key); }, c.key,
                writeDate.isValid() ? writeDate : dateOf(s[5]), sent);
            noteCardsTakenOff(conn, tr, c.serial, false);
            // A fresh copy for each run: the work can run again, and adding to cols itself would
            // then append the claim's columns twice.
            NewRowValues values = cols;
            appendClaimColumns(conn, tr, values, c.serial);
            // The older form of the way back, for example "0|3" for mark 0 and kind 3.
            // releaseClaim uses it when no prior values can be restored.
            values.emplace_back(QStringLiteral("TOP_SG_SEND_PRIOR"),
                                text(s[3]) + QLatin1Char('|') + text(s[4]));
            appendStamp(values, makeAuditStamp(conn, false));
            // Placed between the last column added and the update, so that the kept values include
            // every column the update writes, as they were before it.
            keepPriorValues(conn, tr, c.serial, c.key, values);
            updateInvoiceRow(conn, tr, c.key, values);
        } else {
            money::holdCustomer(conn, tr, in.customerKey);
            // Slips belong to a standalone invoice just when it is a batch. Without one there is
            // nothing to hold and no earlier issue to ask about.
            if (in.batch) {
                if (auto refused =
                        holdConsolidatedSlips(conn, tr, in.customerKey, in.coveredSlips, in.basis))
                    return refuse(refused->message, refused->caption);
                if (!confirmedEarlier)
                    if (const auto earlier = earlierIssues(conn, tr, in.coveredSlips);
                        !earlier.empty())
                        return askFirst(earlier);
            }
            // The key is taken apart and kept when the work runs again.
            if (newKey == 0) newKey = New_Table_Key(conn, QStringLiteral("PANMAETOP"));
            c.customerKey = in.customerKey;
            c.key = newKey;
            c.serial = drawSerial(
                conn, tr, [&](const QDateTime& t) { return invoiceSerial(t, c.key); }, c.key,
                writeDate, sent);
            noteCardsTakenOff(conn, tr, c.serial, in.batch && in.basis.cards.has_value());
            NewRowValues values = cols;
            appendClaimColumns(conn, tr, values, c.serial);
            appendStamp(values, makeAuditStamp(conn, true));
            insertElectronicInvoiceRow(conn, tr, c.key, in.customerKey, values);
            // Covering follows the insert, as the slips are tied to the key of the new row.
            if (in.batch)
                c.marked = coverConsolidatedSlips(conn, tr, c.key, in.coveredSlips, in.basis);
        }
        c.claimed = true;
        afterCommit(tr, [] { emit changes().slipsChanged(-1); });
        return c;
    });
}

}  // namespace

// Runs the whole issue: check the texts, claim, build the document, send, and translate the
// outcome. in is changed on the way, receiving the supplier, the serial and possibly a VAT of 0. A
// claim that was refused or needs a question returns at once, before the agent is involved.
IssueResult issueElectronicInvoice(db::Connection& conn, const Account& account,
                                   ElectronicInvoice& in, const platform::AgentWaiter& wait,
                                   bool confirmedEarlier, QDeadlineTimer deadline) {
    // Any kind other than 0 goes out without VAT: kind 1 with a VAT of 5000 is sent with 0. It is
    // done before the claim, so row and document agree.
    if (in.doc.kind != 0) in.doc.vat = 0;
    in.doc.supplier = account.supplier;
    // Every text must have its cp949 form before anything is claimed.
    {
        // A trial run whose result is dropped. The fixed date and key 0 give it a serial of the
        // usual form, and a text that cannot be converted throws here, while there is no claim to
        // undo.
        InvoiceDocument trial = in.doc;
        trial.serial = invoiceSerial(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), 0);
        taxInvoiceDocument(trial);
    }
    const SentNumbers numbers{BusinessNumber(account.supplier.saupno).digits(),
                              BusinessNumber(in.doc.buyer.number).digits(), ceilingOf(deadline)};
    const Claimed c = claimElectronic(conn, account, in, confirmedEarlier, numbers);
    if (!c.claimed) return c.refusal;
    // The real document can be built just now, because its serial was drawn by the claim.
    in.doc.serial = c.serial;
    const QByteArray document = taxInvoiceDocument(in.doc);

    const SendOutcome sent = sendClaimed(
        conn, wait, deadline, account, document,
        {c.customerKey, c.key, c.serial, !in.standalone || in.batch},
        {in.doc.buyer.name, BusinessNumber(in.doc.buyer.number).digits(), in.doc.buyer.email});
    const AgentAnswer& a = sent.answer;

    IssueResult r;
    r.serial = c.serial;
    r.key = c.key;
    r.marked = c.marked;
    r.message = sent.message;
    r.caption = sent.caption;
    r.report = a.report;
    r.recordLost = sent.recordLost;
    switch (a.kind) {
        case AgentAnswer::Kind::Accepted:
            r.status = IssueResult::Status::Accepted;
            break;
        case AgentAnswer::Kind::Refused:
            r.status = IssueResult::Status::NotAccepted;
            break;
        case AgentAnswer::Kind::NotSent:
            r.status = IssueResult::Status::NotSent;
            break;
        case AgentAnswer::Kind::Unclear:
        case AgentAnswer::Kind::NoAnswer:
            r.status = IssueResult::Status::Unsettled;
            break;
    }
    // Whatever the agent said, an answer not recorded leaves the claim to be settled.
    if (!sent.recorded) {
        // An acceptance whose recording failed is reported as unsettled as well, since the row
        // still says Sending. The report is dropped, so that a refusal the database does not know
        // of is not shown as final.
        r.status = IssueResult::Status::Unsettled;
        r.report.clear();
    }
    return r;
}

}  // namespace vimbo::taxinvoice
