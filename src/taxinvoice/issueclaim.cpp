#include "taxinvoice/issueclaim.h"

#include <QHash>
#include <QThread>
#include <algorithm>
#include <map>

#include "core/changes.h"
#include "core/db/codec.h"
#include "core/db/dberror.h"
#include "core/db/fbconnection.h"
#include "core/db/keys.h"
#include "core/db/txrunner.h"
#include "core/error.h"
#include "core/messages.h"
#include "core/money/balance.h"
#include "core/newrowdefaults.h"
#include "core/session.h"
#include "core/slips/slips.h"
#include "core/stamps.h"
#include "customers/slipconflict.h"
#include "products/stockslips.h"
#include "taxinvoice/coveredslips.h"
#include "taxinvoice/papersalesinvoice.h"

namespace vimbo::taxinvoice {

namespace K = JunPu_GuBun_Code;

namespace {

constexpr int kChunk = 50;

QString placeholders(int n) {
    QStringList marks;
    for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QDate dateOf(const QVariant& v) { return v.isNull() ? QDate() : v.toDateTime().date(); }

// The latest serial drawn for a row (a taken-back invoice keeps none of its own).
QString registeredSerial(db::Connection& conn, db::Transaction& tr, int rowKey) {
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT FIRST 1 SG_SERIALNUM FROM TOP_SG_SERIAL WHERE SG_TOP_COUNT = ? "
                       "ORDER BY SG_ACCEPTED DESC, SG_DATE DESC"),
        {rowKey}, &tr);
    return r.rows.empty() ? QString() : text(r.rows[0][0]);
}

}  // namespace

QString sendStateText(const QVariant& state, const QVariant& serial, const QVariant& claimedAt,
                      const QDateTime& serverNow) {
    const QString s = text(state);
    if (s == SendState::Unsettled) return kUnsettledText;
    if (s == SendState::Sending) {
        const QDateTime at = claimedAt.toDateTime();
        const bool stale = !at.isValid() || at.secsTo(serverNow) >= kStaleClaimSeconds;
        return stale ? kUnsettledText : QStringLiteral("전송중");
    }
    const QString n = text(serial);
    if (n == kManualSerial) return kManualSerial;
    if (s == SendState::Accepted || !n.isEmpty()) return QStringLiteral("발행완료");
    return {};
}

QString coverConflictMessage(const CoverConflict& c) {
    const QString date =
        c.date.isValid() ? c.date.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-");
    const QString which = c.serial.isEmpty()
                              ? QStringLiteral("작성일자 %1, 종이 세금계산서").arg(date)
                              : QStringLiteral("작성일자 %1, 일련번호 %2").arg(date, c.serial);
    return QStringLiteral(
               "[ 중복발행 불가 ] 전표 %1건이 이미 다른 세금계산서(%2)에 포함되어 있습니다.\r"
               "한 전표는 한 세금계산서에만 들어갈 수 있습니다. 자료를 다시 확인하시기 바랍니다.")
        .arg(c.slips)
        .arg(which);
}

std::optional<CoverConflict> holdSlipsToCover(db::Connection& conn, db::Transaction& tr,
                                              const std::vector<int>& slipKeys, int ownInvoice) {
    std::vector<int> keys = slipKeys;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    if (keys.empty()) return std::nullopt;
    const QString sql = QStringLiteral(
                            "SELECT PANMAE_TOP_COUNT, SAEGUM_PRINT, SAEGUM_PRINT_INT, "
                            "TOP_SG_SERIALNUM, PANMAEDATE FROM PANMAETOP WHERE PANMAE_TOP_COUNT "
                            "IN (%1) WITH LOCK")
                            .arg(placeholders(kChunk));
    // key -> the invoice that holds it (the slip's own key when it is one)
    std::map<int, int> held;
    QHash<int, std::pair<QDate, QString>> own;  // a slip that is an invoice itself
    for (size_t start = 0; start < keys.size(); start += kChunk) {
        db::Params p;
        for (size_t i = start; i < start + kChunk; ++i)
            p << (i < keys.size() ? keys[i] : keys[start]);
        for (const db::Row& r : conn.select(sql, p, &tr).rows) {
            const int key = r[0].toInt();
            const int cover = r[2].isNull() ? 0 : r[2].toInt();
            if (r[1].isNull()) {
                if (cover != 0 && cover != ownInvoice) held[key] = cover;
            } else if (text(r[1]) == QLatin1String("1") && key != ownInvoice) {
                held[key] = key;
                own.insert(key, {dateOf(r[4]), text(r[3])});
            }
        }
    }
    if (held.empty()) return std::nullopt;
    CoverConflict c;
    c.slips = int(held.size());
    const auto& [slip, invoice] = *held.begin();
    if (invoice == slip) {
        c.date = own.value(slip).first;
        c.serial = own.value(slip).second;
    } else {
        const db::QueryResult r = conn.select(
            QStringLiteral(
                "SELECT PANMAEDATE, TOP_SG_SERIALNUM FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"),
            {invoice}, &tr);
        if (!r.rows.empty()) {
            c.date = dateOf(r.rows[0][0]);
            c.serial = text(r.rows[0][1]);
        }
    }
    if (c.serial.isEmpty()) c.serial = registeredSerial(conn, tr, invoice);
    return c;
}

std::optional<EarlierIssue> earlierTakenBack(db::Connection& conn, db::Transaction& tr,
                                             const std::vector<int>& slipKeys) {
    if (slipKeys.empty()) return std::nullopt;
    // The rows whose serial may name these slips: the slips themselves and the
    // invoices that ever covered them.
    std::vector<int> rows = slipKeys;
    const QString covering = QStringLiteral(
                                 "SELECT DISTINCT TOP_SG_SAEGUM_PRINT_INT FROM TOP_SG_HISTORY "
                                 "WHERE TOP_SG_PANMAE_TOP_COUNT IN (%1)")
                                 .arg(placeholders(kChunk));
    for (size_t start = 0; start < slipKeys.size(); start += kChunk) {
        db::Params p;
        for (size_t i = start; i < start + kChunk; ++i)
            p << (i < slipKeys.size() ? slipKeys[i] : slipKeys[start]);
        for (const db::Row& r : conn.select(covering, p, &tr).rows)
            if (!r[0].isNull()) rows.push_back(r[0].toInt());
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // An accepted serial its row no longer carries as an issued invoice.
    const QString sql =
        QStringLiteral(
            "SELECT S.SG_SERIALNUM, S.SG_DATE FROM TOP_SG_SERIAL S WHERE S.SG_ACCEPTED = 1 AND "
            "S.SG_TOP_COUNT IN (%1) AND NOT EXISTS (SELECT 1 FROM PANMAETOP P WHERE "
            "P.PANMAE_TOP_COUNT = S.SG_TOP_COUNT AND P.TOP_SG_SERIALNUM = S.SG_SERIALNUM AND "
            "P.SAEGUM_PRINT = '1') ORDER BY S.SG_DATE DESC")
            .arg(placeholders(kChunk));
    std::optional<EarlierIssue> latest;
    for (size_t start = 0; start < rows.size(); start += kChunk) {
        db::Params p;
        for (size_t i = start; i < start + kChunk; ++i)
            p << (i < rows.size() ? rows[i] : rows[start]);
        const db::QueryResult r = conn.select(sql, p, &tr);
        if (r.rows.empty()) continue;
        const EarlierIssue e{text(r.rows[0][0]), dateOf(r.rows[0][1])};
        if (!latest || e.date > latest->date) latest = e;
    }
    return latest;
}

QString earlierIssueQuestion(const EarlierIssue& e) {
    return QStringLiteral(
               "[재발행 확인] 이 전표는 이미 전자세금계산서(일련번호 %1, 작성일자 %2)로 "
               "발행되었다가 자료삭제 되었습니다.\r그 계산서는 국세청(전자세금계산서 서비스)에 "
               "그대로 남아 있습니다.\r\r그래도 새 전자세금계산서를 발행하시겠습니까?")
        .arg(e.serial, e.date.isValid() ? e.date.toString(QStringLiteral("yyyy-MM-dd"))
                                        : QStringLiteral("-"));
}

QString drawSerial(db::Connection& conn, db::Transaction& tr,
                   const std::function<QString(const QDateTime&)>& form, int rowKey,
                   const QDate& date) {
    QString last;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString serial = form(Server_Now(conn));
        if (serial != last) {
            last = serial;
            try {
                conn.execute(
                    QStringLiteral("INSERT INTO TOP_SG_SERIAL (SG_SERIALNUM, SG_TOP_COUNT, "
                                   "SG_DATE, SG_ACCEPTED) VALUES (?, ?, ?, 0)"),
                    {serial, rowKey, date}, &tr);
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

void appendClaimColumns(db::Connection& conn, db::Transaction& tr, NewRowValues& values,
                        const QString& serial) {
    Q_UNUSED(tr);
    values.emplace_back(QStringLiteral("TOP_SG_SERIALNUM"), serial);
    values.emplace_back(QStringLiteral("TOP_SG_SEND_STATE"), SendState::Sending);
    values.emplace_back(QStringLiteral("TOP_SG_SEND_TIME"), Server_Now(conn));
}

// ---- the send ----------------------------------------------------------------------------

AgentAnswer sendOnAgent(platform::TaxInvoiceAgent& agent, const Account& account,
                        const QByteArray& document, const QString& serial,
                        const ReportedBuyer& buyer) {
    AgentAnswer a;
    bool sendBegun = false;
    const QString own10 = platform::BizNo_Ten(account.supplier.saupno);
    try {
        AgentSequence sequence(agent);
        if (!sequence.open(own10, account.supplier.id, account.password)) {
            a.stop = true;
            a.message = QStringLiteral("[귀사 사업자오류] 발행자정보 설정오류..");
            a.caption = QStringLiteral("설정오류");
            return a;
        }
        if (!agent.SmInitTax(2)) {
            a.stop = true;
            a.message = QStringLiteral("초기화실패:") + agent.SmGetMessage();
            return a;
        }
        agent.SmAddTax(document, QString(), QString(), QString());
        sendBegun = true;
        if (!agent.SmSendTax(QStringLiteral("N"), 0)) {
            a.message = QStringLiteral("실패:") + agent.SmGetMessage();
            return a;
        }
        const int ok = agent.SmGetOkCount();
        const int err = agent.SmGetErrCount();
        if (ok == 1 && err == 0) {
            a.kind = AgentAnswer::Kind::Accepted;
            a.message = QStringLiteral("전자세금계산서 전송완료 처리했습니다... ");
            a.caption = QStringLiteral("전송완료");
            return a;
        }
        a.kind = ok == 0 ? AgentAnswer::Kind::Refused : AgentAnswer::Kind::Unclear;
        a.report = sendResultBlock(buyer.name, buyer.number10, serial,
                                   queryStates(agent, serial, own10, buyer.number10), buyer.email);
        return a;
    } catch (const std::exception& e) {
        a.kind = sendBegun ? AgentAnswer::Kind::NoAnswer : AgentAnswer::Kind::NotSent;
        a.message = QStringLiteral("전송 Exception:") + ui::userText(e);
        return a;
    }
}

AgentAnswer sendWithin(const platform::AgentWaiter& wait, QDeadlineTimer deadline,
                       const Account& account, const QByteArray& document, const QString& serial,
                       const ReportedBuyer& buyer) {
    bool started = false;
    try {
        std::optional<AgentAnswer> a = platform::callAgent<AgentAnswer>(
            wait, deadline,
            [account, document, serial, buyer](platform::TaxInvoiceAgent& agent) {
                return sendOnAgent(agent, account, document, serial, buyer);
            },
            &started);
        if (a) return *a;
    } catch (const std::exception& e) {
        // The agent stayed busy until the ceiling: nothing of this one was sent.
        AgentAnswer n;
        n.message = ui::userText(e);
        return n;
    }
    AgentAnswer n;
    n.kind = started ? AgentAnswer::Kind::NoAnswer : AgentAnswer::Kind::NotSent;
    if (!started)
        n.message = QStringLiteral(
            "[전자세금계산서 연동 오류] 전자세금계산서 연동 프로그램이 응답하지 않습니다.\r이 "
            "계산서는 전송되지 않았습니다.");
    return n;
}

// ---- the answer ----------------------------------------------------------------------------

void releaseClaim(db::Connection& conn, db::Transaction& tr, int key, const QString& serial) {
    const db::QueryResult row = conn.select(
        QStringLiteral("SELECT JUNPU_GUBUN, TOP_SG_SEND_PRIOR, TOP_SG_SEND_STATE FROM PANMAETOP "
                       "WHERE PANMAE_TOP_COUNT = ? AND TOP_SG_SERIALNUM = ? WITH LOCK"),
        {key, serial}, &tr);
    if (row.rows.empty() || text(row.rows[0][2]) == SendState::Accepted) return;
    if (row.rows[0][0].toInt() == K::SalesElectronicInvoice) {
        // A row of its own: the slips it covered are free again, its history goes with it.
        std::vector<int> slips;
        for (const db::Row& r :
             conn.select(QStringLiteral("SELECT TOP_SG_PANMAE_TOP_COUNT FROM TOP_SG_HISTORY "
                                        "WHERE TOP_SG_SAEGUM_PRINT_INT = ?"),
                         {key}, &tr)
                 .rows)
            slips.push_back(r[0].toInt());
        std::sort(slips.begin(), slips.end());
        for (int slip : slips)
            conn.execute(QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = '0', SAEGUM_PRINT_INT "
                                        "= 0 WHERE PANMAE_TOP_COUNT = ? AND SAEGUM_PRINT IS NULL "
                                        "AND SAEGUM_PRINT_INT = ?"),
                         {slip, key}, &tr);
        conn.execute(QStringLiteral("DELETE FROM TOP_SG_HISTORY WHERE TOP_SG_SAEGUM_PRINT_INT = ?"),
                     {key}, &tr);
        conn.execute(QStringLiteral("DELETE FROM PANMAETOP WHERE PANMAE_TOP_COUNT = ?"), {key},
                     &tr);
        return;
    }
    // A slip issued as its own invoice: its marks as they were.
    const QStringList prior = text(row.rows[0][1]).split(QLatin1Char('|'));
    const QString print = prior.value(0).isEmpty() ? QStringLiteral("0") : prior.value(0);
    const QVariant code = prior.value(1).isEmpty() ? QVariant() : QVariant(prior.value(1).toInt());
    conn.execute(QStringLiteral("UPDATE PANMAETOP SET SAEGUM_PRINT = ?, SAEGUM_CODE_GUBUN = ?, "
                                "TOP_SG_SERIALNUM = NULL, TOP_SG_SEND_STATE = NULL, "
                                "TOP_SG_SEND_TIME = NULL, TOP_SG_SEND_PRIOR = NULL WHERE "
                                "PANMAE_TOP_COUNT = ?"),
                 {print, code, key}, &tr);
}

namespace {

void recordInside(db::Connection& conn, db::Transaction& tr, int key, const QString& serial,
                  AgentAnswer::Kind kind) {
    switch (kind) {
        case AgentAnswer::Kind::Accepted:
            conn.execute(
                QStringLiteral("UPDATE PANMAETOP SET TOP_SG_SEND_STATE = ?, SG_P_EDI_1 = 1 "
                               "WHERE PANMAE_TOP_COUNT = ? AND TOP_SG_SERIALNUM = ?"),
                {SendState::Accepted, key, serial}, &tr);
            conn.execute(
                QStringLiteral("UPDATE TOP_SG_SERIAL SET SG_ACCEPTED = 1 WHERE SG_SERIALNUM = ?"),
                {serial}, &tr);
            break;
        case AgentAnswer::Kind::Refused:
        case AgentAnswer::Kind::NotSent:
            releaseClaim(conn, tr, key, serial);
            break;
        case AgentAnswer::Kind::Unclear:
        case AgentAnswer::Kind::NoAnswer:
            conn.execute(QStringLiteral("UPDATE PANMAETOP SET TOP_SG_SEND_STATE = ? WHERE "
                                        "PANMAE_TOP_COUNT = ? AND TOP_SG_SERIALNUM = ? AND "
                                        "TOP_SG_SEND_STATE = ?"),
                         {SendState::Unsettled, key, serial, SendState::Sending}, &tr);
            break;
    }
}

}  // namespace

void recordAnswer(db::Connection& conn, int customerKey, int key, const QString& serial,
                  AgentAnswer::Kind kind) {
    db::runInTransaction(conn, [&](db::Transaction& tr) {
        money::holdCustomer(conn, tr, customerKey);
        recordInside(conn, tr, key, serial, kind);
        afterCommit(tr, [] { emit changes().slipsChanged(-1); });
    });
}

// ---- the issue ------------------------------------------------------------------------------

namespace {

struct Claimed {
    IssueResult refusal;  // status Refused or AskFirst when nothing was claimed
    bool claimed = false;
    int key = 0;
    int customerKey = 0;
    QString serial;
    int marked = 0;
};

QString slipAlreadySent(const QString& serial, const QString& state) {
    if (state == SendState::Sending || state == SendState::Unsettled)
        return QStringLiteral(
                   "[ 전송확인 필요 ] 이 전표의 전자세금계산서(일련번호 %1)는 전송 결과를 아직 "
                   "확인하지 못했습니다.\r전자세금계산관리에서 [전송확인]을 하시기 바랍니다.")
            .arg(serial);
    return QStringLiteral(
               "[ 발행불가 ] 이 전표는 이미 전자세금계산서(일련번호 %1)로 발행되었습니다.\r"
               "e메일 재발송만 가능합니다.")
        .arg(serial);
}

Claimed refuse(const QString& message, const QString& caption) {
    Claimed c;
    c.refusal.status = IssueResult::Status::Refused;
    c.refusal.message = message;
    c.refusal.caption = caption;
    return c;
}

// The slips were issued before and taken back: the user is asked first.
Claimed askFirst(const EarlierIssue& earlier) {
    Claimed ask;
    ask.refusal.status = IssueResult::Status::AskFirst;
    ask.refusal.message = earlierIssueQuestion(earlier);
    ask.refusal.caption = kEarlierCaption;
    return ask;
}

Claimed claimElectronic(db::Connection& conn, const Account& account, const ElectronicInvoice& in,
                        bool confirmedEarlier) {
    const InvoiceDocument& d = in.doc;
    NewRowValues cols = electronicInvoiceColumns(account, in, false);
    const QDate writeDate = QDate::fromString(d.writeDate, QStringLiteral("yyyy-MM-dd"));
    int newKey = 0;
    return db::runInTransaction(conn, [&](db::Transaction& tr) {
        Claimed c;
        if (!in.standalone) {
            const std::optional<int> customer = money::holdSlipCustomer(conn, tr, in.slipKey);
            const db::QueryResult slip =
                customer
                    ? conn.select(
                          QStringLiteral("SELECT SAEGUM_PRINT, SAEGUM_PRINT_INT, TOP_SG_SERIALNUM, "
                                         "TOP_SG_SEND_STATE, SAEGUM_CODE_GUBUN, PANMAEDATE FROM "
                                         "PANMAETOP WHERE PANMAE_TOP_COUNT = ? WITH LOCK"),
                          {in.slipKey}, &tr)
                    : db::QueryResult{};
            if (slip.rows.empty())
                return refuse(customers::hub::kSlipGoneMessage, customers::hub::kConflictTitle);
            const db::Row& s = slip.rows[0];
            if (!text(s[2]).isEmpty())
                return refuse(slipAlreadySent(text(s[2]), text(s[3])), kConflictCaption);
            if (auto conflict = holdSlipsToCover(conn, tr, {in.slipKey}, 0))
                return refuse(coverConflictMessage(*conflict), kConflictCaption);
            if (!confirmedEarlier)
                if (auto earlier = earlierTakenBack(conn, tr, {in.slipKey}))
                    return askFirst(*earlier);
            c.customerKey = *customer;
            c.key = in.slipKey;
            c.serial = drawSerial(
                conn, tr, [&](const QDateTime& t) { return invoiceSerial(t, c.key); }, c.key,
                writeDate.isValid() ? writeDate : dateOf(s[5]));
            NewRowValues values = cols;
            appendClaimColumns(conn, tr, values, c.serial);
            values.emplace_back(QStringLiteral("TOP_SG_SEND_PRIOR"),
                                text(s[0]) + QLatin1Char('|') + text(s[4]));
            appendStamp(values, makeAuditStamp(conn, false));
            updateInvoiceRow(conn, tr, c.key, values);
        } else {
            money::holdCustomer(conn, tr, in.customerKey);
            if (in.batch) {
                if (auto conflict = holdSlipsToCover(conn, tr, in.coveredSlips, 0))
                    return refuse(coverConflictMessage(*conflict), kConflictCaption);
                if (!confirmedEarlier)
                    if (auto earlier = earlierTakenBack(conn, tr, in.coveredSlips))
                        return askFirst(*earlier);
            }
            // The key is taken apart and kept when the work runs again.
            if (newKey == 0) newKey = New_Table_Key(conn, QStringLiteral("PANMAETOP"));
            c.customerKey = in.customerKey;
            c.key = newKey;
            c.serial = drawSerial(
                conn, tr, [&](const QDateTime& t) { return invoiceSerial(t, c.key); }, c.key,
                writeDate);
            NewRowValues values = cols;
            appendClaimColumns(conn, tr, values, c.serial);
            appendStamp(values, makeAuditStamp(conn, true));
            insertElectronicInvoiceRow(conn, tr, c.key, in.customerKey, values);
            if (in.batch) c.marked = markCoveredSlips(conn, tr, c.key, in.coveredSlips);
        }
        c.claimed = true;
        afterCommit(tr, [] { emit changes().slipsChanged(-1); });
        return c;
    });
}

}  // namespace

IssueResult issueElectronicInvoice(db::Connection& conn, const Account& account,
                                   ElectronicInvoice& in, const platform::AgentWaiter& wait,
                                   bool confirmedEarlier, QDeadlineTimer deadline) {
    if (in.doc.kind != 0) in.doc.vat = 0;
    in.doc.supplier = account.supplier;
    // Every text must have its cp949 form before anything is claimed.
    {
        InvoiceDocument trial = in.doc;
        trial.serial = invoiceSerial(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), 0);
        taxInvoiceDocument(trial);
    }
    const Claimed c = claimElectronic(conn, account, in, confirmedEarlier);
    if (!c.claimed) return c.refusal;
    in.doc.serial = c.serial;
    const QByteArray document = taxInvoiceDocument(in.doc);

    const AgentAnswer a = sendWithin(
        wait, deadline, account, document, c.serial,
        {in.doc.buyer.name, platform::BizNo_Ten(in.doc.buyer.number), in.doc.buyer.email});
    recordAnswer(conn, c.customerKey, c.key, c.serial, a.kind);

    IssueResult r;
    r.serial = c.serial;
    r.key = c.key;
    r.marked = c.marked;
    r.message = a.message;
    r.caption = a.caption;
    r.report = a.report;
    switch (a.kind) {
        case AgentAnswer::Kind::Accepted:
            r.status = IssueResult::Status::Accepted;
            break;
        case AgentAnswer::Kind::Refused:
        case AgentAnswer::Kind::Unclear:
            r.status = IssueResult::Status::NotAccepted;
            break;
        case AgentAnswer::Kind::NotSent:
            r.status = IssueResult::Status::NotSent;
            break;
        case AgentAnswer::Kind::NoAnswer:
            r.status = IssueResult::Status::Unsettled;
            r.message = kUnsettledMessage +
                        (a.message.isEmpty() ? QString() : QStringLiteral("\r\r") + a.message);
            r.caption = kUnsettledText;
            break;
    }
    return r;
}

// ---- settling ------------------------------------------------------------------------------

namespace {

struct Open {
    int key = 0;
    int customerKey = 0;
    QString serial;
    QString buyer10;
};

std::vector<Open> unsettled(db::Connection& conn, int staleSeconds) {
    const QDateTime before = Server_Now(conn).addSecs(-staleSeconds);
    std::vector<Open> out;
    for (const db::Row& r :
         conn.select(QStringLiteral(
                         "SELECT PT.PANMAE_TOP_COUNT, PT.GOGAEKCOUNT, PT.TOP_SG_SERIALNUM, "
                         "GG.SAUPNO FROM PANMAETOP PT LEFT JOIN GOGAEK GG ON GG.GOGAEKCOUNT = "
                         "PT.GOGAEKCOUNT WHERE (PT.TOP_SG_SEND_STATE = ?) OR "
                         "(PT.TOP_SG_SEND_STATE = ? AND PT.TOP_SG_SEND_TIME <= ?) "
                         "ORDER BY PT.PANMAE_TOP_COUNT"),
                     {SendState::Unsettled, SendState::Sending, before})
             .rows)
        out.push_back({r[0].toInt(), r[1].isNull() ? -1 : r[1].toInt(), text(r[2]),
                       R_compnum(text(r[3])).number});
    return out;
}

}  // namespace

int unsettledCount(db::Connection& conn, int staleSeconds) {
    return int(unsettled(conn, staleSeconds).size());
}

SettleResult settleUnsettledInvoices(db::Connection& conn, const Account& account,
                                     const platform::AgentWaiter& wait, int staleSeconds,
                                     QDeadlineTimer deadline) {
    SettleResult out;
    const std::vector<Open> open = unsettled(conn, staleSeconds);
    if (open.empty()) return out;
    out.left = int(open.size());
    if (const std::optional<Refusal> r = checkOwnAccount(account)) {
        out.message = r->message;
        return out;
    }
    if (!platform::taxInvoiceAgentInstalled()) {
        out.message = platform::agentNotInstalledMessage();
        return out;
    }
    const QString own10 = platform::BizNo_Ten(account.supplier.saupno);
    std::optional<QStringList> states;
    try {
        states = platform::callAgent<QStringList>(
            wait, deadline, [open, own10, account](platform::TaxInvoiceAgent& agent) {
                AgentSequence sequence(agent);
                if (!sequence.open(own10, account.supplier.id, account.password))
                    throw Error("tax agent: user information refused",
                                QStringLiteral("[귀사 사업자오류] 발행자정보 설정오류.."));
                QStringList answers;
                for (const Open& o : open) answers << agent.SmTaxState(o.serial, own10, o.buyer10);
                return answers;
            });
    } catch (const std::exception& e) {
        out.message = ui::userText(e);
        return out;
    }
    if (!states) {
        out.message = QStringLiteral(
            "[전자세금계산서 연동 오류] 전자세금계산서 연동 프로그램이 응답하지 않습니다.");
        return out;
    }
    out.left = 0;
    for (size_t i = 0; i < open.size(); ++i) {
        switch (platform::classifyTaxState(states->value(int(i)))) {
            case platform::TaxStateClass::Accepted:
                recordAnswer(conn, open[i].customerKey, open[i].key, open[i].serial,
                             AgentAnswer::Kind::Accepted);
                ++out.accepted;
                break;
            case platform::TaxStateClass::Refused:
            case platform::TaxStateClass::Unknown:
                recordAnswer(conn, open[i].customerKey, open[i].key, open[i].serial,
                             AgentAnswer::Kind::Refused);
                ++out.released;
                break;
            case platform::TaxStateClass::Undetermined:
                recordAnswer(conn, open[i].customerKey, open[i].key, open[i].serial,
                             AgentAnswer::Kind::NoAnswer);
                ++out.left;
                break;
        }
    }
    return out;
}

QString settleMessage(const SettleResult& r) {
    QString m = QStringLiteral("[ 전송확인 ] 발행 확인 %1건, 발행 안 됨(취소) %2건")
                    .arg(r.accepted)
                    .arg(r.released);
    if (r.left > 0) m += QStringLiteral(", 아직 확인 못함 %1건").arg(r.left);
    m += QStringLiteral(".");
    if (!r.message.isEmpty()) m += QStringLiteral("\r\r") + r.message;
    return m;
}

}  // namespace vimbo::taxinvoice
