/*
 * Answers the agent's calls over a local TCP socket, one JSON object per line in each direction,
 * with outcomes steered by the start-up file. serve collects lines for a connection, next takes
 * them in order and applies the configured delays, and answer does the work and writes the
 * journal. Each connection has its own Session with login, queued invoices and last counts, while
 * accepted_ and refused_ are shared by all connections. The journal is read back at load, so
 * serials decided in an earlier run are still known after a restart.
 */
#include "edistandin/standin.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "core/db/codec.h"

namespace vimbo::edistandin {

namespace {

// Marks an argument that carries a whole document in Base64; next sorts those apart from the plain
// texts.
const QString kB64 = QStringLiteral("b64:");

// Gives answers one shape: all three fields are present even when a call uses just one of them.
QJsonObject reply(bool ok, int number = 0, const QString& text = {}) {
    return {{QStringLiteral("bool"), ok},
            {QStringLiteral("int"), number},
            {QStringLiteral("text"), text}};
}

// Returns the length if the text is digits throughout, otherwise -1. "1234567890" gives 10,
// "123-45-67890" gives -1 and an empty text gives 0.
int digits(const QString& s) {
    int n = 0;
    for (QChar c : s) n += c.isDigit() ? 1 : 0;
    return s.size() == n ? n : -1;
}

}  // namespace

// Finds the first element of that name by plain text search after decoding from CP949; an opening
// tag with attributes is not matched. With Serialnum at the start of the text and the value A1,
// the opening tag is 22 characters long and the closing one is found at 24, so mid(22, 2) returns
// A1. A missing tag gives an empty result, the same as an empty element.
QString element(const QByteArray& document, const QString& name) {
    const QString text = codec::fromCp949(document);
    const QString open = QStringLiteral("<TaxInvoice.%1>").arg(name);
    const QString close = QStringLiteral("</TaxInvoice.%1>").arg(name);
    const qsizetype a = text.indexOf(open);
    const qsizetype b = a < 0 ? -1 : text.indexOf(close, a);
    return a < 0 || b < 0 ? QString() : text.mid(a + open.size(), b - a - open.size());
}

// On failure returns false and writes the reason through error, which must not be null. The
// journal is read last because its path comes from the configuration.
bool StandIn::load(const QString& startupFile, QString* error) {
    QFile f(startupFile);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(startupFile);
        return false;
    }
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(f.readAll(), &e);
    if (!d.isObject()) {
        *error = QStringLiteral("%1: %2").arg(startupFile, e.errorString());
        return false;
    }
    config_ = d.object();
    journalPath_ = config_.value(QStringLiteral("journal")).toString();
    readJournal();
    return true;
}

// Rebuilds the accepted and refused serials from the SmSendTax lines. A "received" line has no op
// and an unparsable line gives an empty object, so both are skipped. The times of acceptance are
// not restored.
void StandIn::readJournal() {
    QFile f(journalPath_);
    if (journalPath_.isEmpty() || !f.open(QIODevice::ReadOnly)) return;
    while (!f.atEnd()) {
        const QJsonObject line = QJsonDocument::fromJson(f.readLine()).object();
        if (line.value(QStringLiteral("op")).toString() != QLatin1String("SmSendTax")) continue;
        const QJsonObject result = line.value(QStringLiteral("result")).toObject();
        for (const QJsonValue& v : result.value(QStringLiteral("accepted")).toArray())
            accepted_.insert(v.toString());
        const QJsonObject refused = result.value(QStringLiteral("refused")).toObject();
        for (auto it = refused.begin(); it != refused.end(); ++it)
            refused_.insert(it.key(), it.value().toString());
    }
}

// Port 0 lets the system choose a free port, which can be asked for once listening has succeeded.
bool StandIn::listen(quint16 port, QString* error) {
    if (!server_.listen(QHostAddress::LocalHost, port)) {
        *error = server_.errorString();
        return false;
    }
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = server_.nextPendingConnection()) serve(s);
    });
    return true;
}

// The state of one connection. Timers and handlers share it by shared_ptr, so it can outlive the
// socket; the QPointer then turns null, which write checks.
struct StandIn::Link {
    QPointer<QTcpSocket> socket;
    Session session;
    QList<QByteArray> waiting;  // lines read, not yet answered
    bool busy = false;          // a call is held by a timer
};

void StandIn::serve(QTcpSocket* socket) {
    auto link = std::make_shared<Link>();
    link->socket = socket;
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, link] {
        // An incomplete line stays in the socket's buffer until the rest arrives. Lines that come
        // in during a held call are queued too, and next leaves them there while busy is set.
        while (link->socket && link->socket->canReadLine())
            link->waiting << link->socket->readLine();
        next(link);
    });
}

void StandIn::write(const std::shared_ptr<Link>& link, const QJsonObject& answer) {
    // A caller that gave up has gone: what the service did stands, unanswered.
    if (!link->socket || link->socket->state() != QAbstractSocket::ConnectedState) return;
    // Compact JSON contains no line break, so the added newline ends exactly one answer.
    link->socket->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
    link->socket->flush();
}

// Answers the queued calls of one connection strictly in order. A call that must wait sets busy,
// which ends the loop; its timer clears busy and calls next again for the rest.
void StandIn::next(const std::shared_ptr<Link>& link) {
    while (!link->busy && !link->waiting.isEmpty()) {
        const QJsonObject request = QJsonDocument::fromJson(link->waiting.takeFirst()).object();
        const QString op = request.value(QStringLiteral("op")).toString();
        QStringList texts;
        QList<QByteArray> documents;
        for (const QJsonValue& v : request.value(QStringLiteral("args")).toArray()) {
            // Numbers become text, so that answer can address the plain arguments by position.
            // Documents go to a list of their own and do not count in those positions.
            const QString t = v.isDouble() ? QString::number(v.toInt()) : v.toString();
            if (t.startsWith(kB64))
                documents << QByteArray::fromBase64(t.mid(kB64.size()).toLatin1());
            else
                texts << t;
        }
        const bool send = op == QLatin1String("SmSendTax");
        // Written before any delay, so the journal shows that a send arrived even if the process
        // ends before answering it.
        if (send) journalReceived(op);
        // The two waits add up for a send: delayMs 100 and acceptLateMs 400 hold it for 500 ms,
        // other calls for 100 ms.
        const int delay = config_.value(QStringLiteral("delayMs")).toInt() +
                          (send ? config_.value(QStringLiteral("acceptLateMs")).toInt() : 0);
        const int hold = send ? config_.value(QStringLiteral("holdAfterSendMs")).toInt() : 0;
        // The delay comes before this step and the hold after it. During the hold the invoices are
        // already accepted and journalled, so a caller that times out then has sent them all the
        // same.
        auto run = [this, link, op, texts, documents, hold] {
            const QJsonObject a = answer(link->session, op, texts, documents);
            if (hold <= 0) {
                write(link, a);
                return;
            }
            link->busy = true;
            QTimer::singleShot(hold, this, [this, link, a] {
                link->busy = false;
                write(link, a);
                next(link);
            });
        };
        // A send held until the file named exists (a test says when).
        const QString acceptOn =
            send ? config_.value(QStringLiteral("acceptOnFile")).toString() : QString();
        // Takes precedence over the delays: with acceptOnFile set, the send waits for the file and
        // the computed delay is not used.
        if (!acceptOn.isEmpty()) {
            link->busy = true;
            // The function holds a pointer to itself so that it can schedule its next try 20 ms
            // later. Clearing it at the end breaks that cycle; the timer runs its own copy, so the
            // running code is not destroyed.
            auto poll = std::make_shared<std::function<void()>>();
            *poll = [this, link, run, acceptOn, poll] {
                if (!QFileInfo::exists(acceptOn)) {
                    QTimer::singleShot(20, this, *poll);
                    return;
                }
                // busy is cleared before run, because run may set it again for a hold; clearing it
                // afterwards would let the next call overtake the held answer.
                link->busy = false;
                run();
                next(link);
                *poll = nullptr;
            };
            QTimer::singleShot(0, this, *poll);
            return;
        }
        if (delay <= 0) {
            // If run starts a hold, busy is set and the loop condition stops here; otherwise the
            // next line is answered at once.
            run();
            continue;
        }
        link->busy = true;
        QTimer::singleShot(delay, this, [this, link, run] {
            link->busy = false;
            run();
            next(link);
        });
    }
}

// Appends one line per call and closes the file again. Without a path, or if the file cannot be
// opened, the call is answered without being recorded.
void StandIn::journal(const QString& op, const QJsonArray& args, const QJsonObject& result) {
    if (journalPath_.isEmpty()) return;
    QFile f(journalPath_);
    if (!f.open(QIODevice::Append)) return;
    const QJsonObject line{{QStringLiteral("op"), op},
                           {QStringLiteral("args"), args},
                           {QStringLiteral("result"), result}};
    f.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    f.flush();
}

void StandIn::journalReceived(const QString& op) {
    if (journalPath_.isEmpty()) return;
    QFile f(journalPath_);
    if (!f.open(QIODevice::Append)) return;
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("received"), op}})
                .toJson(QJsonDocument::Compact) +
            '\n');
    f.flush();
}

// Carries out one call against the session and the shared serials. r starts as a plain success,
// and the branches change it where needed. The expected order is SmSetUserInfo, SmInitTax,
// SmAddTax per invoice and then SmSendTax; refusals leave a text in s.message for SmGetMessage.
QJsonObject StandIn::answer(Session& s, const QString& op, const QStringList& texts,
                            const QList<QByteArray>& documents) {
    // value gives an empty text for a missing argument, so a short call does not run past the
    // list.
    auto text = [&](int i) { return texts.value(i); };
    QJsonArray logged;
    for (const QString& t : texts) logged.append(t);
    for (const QByteArray& d : documents) logged.append(codec::fromCp949(d));
    QJsonObject r = reply(true);
    const QString refuse = QStringLiteral("refuse");

    if (op == QLatin1String("SmSetUserInfo") || op == QLatin1String("SmEdiSiteOpen")) {
        const bool matched = text(2) == config_.value(QStringLiteral("id")).toString() &&
                             text(3) == config_.value(QStringLiteral("password")).toString();
        // Position 3 is the password compared above; the journal gets the result of the comparison
        // in its place.
        if (logged.size() > 3)
            logged[3] = matched ? QStringLiteral("matched") : QStringLiteral("did not match");
        // Opening the site succeeds whether or not the login matched, and leaves the session
        // untouched.
        if (op == QLatin1String("SmEdiSiteOpen")) {
            journal(op, logged, r);
            return r;
        }
        // A new login starts from an empty session, so an earlier initialisation and queued
        // invoices are gone even if this login is refused.
        s = Session{};
        const QString forced = config_.value(QStringLiteral("refuseUserInfo")).toString();
        if (!forced.isEmpty() || !matched) {
            s.message = forced.isEmpty()
                            ? QStringLiteral("아이디 또는 비밀번호가 일치하지 않습니다.")
                            : forced;
            r = reply(false);
        } else {
            s.userInfo = true;
        }
    } else if (op == QLatin1String("SmInitTax")) {
        const QString forced = config_.value(QStringLiteral("refuseInit")).toString();
        if (!s.userInfo || !forced.isEmpty()) {
            s.message = forced.isEmpty() ? QStringLiteral("사용자 정보가 없습니다.") : forced;
            r = reply(false);
        } else {
            s.initialised = true;
        }
    } else if (op == QLatin1String("SmAddTax")) {
        // Nothing is checked until the send. A call without a document queues an empty one, whose
        // buyer number has 0 digits and is refused there.
        s.invoices << documents.value(0);
    } else if (op == QLatin1String("SmAddRow")) {
        s.resends << documents.value(0);
    } else if (op == QLatin1String("SmSendTax")) {
        const QString forced = config_.value(QStringLiteral("refuseSend")).toString();
        // A send refused here keeps the queued invoices and the old counts, and its journal line
        // has no serial lists for readJournal to pick up.
        if (!s.initialised || !forced.isEmpty()) {
            s.message = forced.isEmpty() ? QStringLiteral("초기화되지 않았습니다.") : forced;
            r = reply(false);
        } else {
            QSet<QString> refusedBuyers;
            for (const QJsonValue& v : config_.value(QStringLiteral("refusedBuyers")).toArray())
                refusedBuyers.insert(v.toString());
            s.ok = s.err = 0;
            QJsonArray acceptedNow;
            QJsonObject refusedNow;
            for (const QByteArray& d : s.invoices) {
                const QString serial = element(d, QStringLiteral("Serialnum"));
                const QString buyer = element(d, QStringLiteral("R_compnum"));
                QString reason;
                // The first matching reason wins. Accepted serials are entered during the loop, so
                // the same serial twice in one batch is accepted once and refused the second time.
                if (accepted_.contains(serial))
                    reason = QStringLiteral("이미 발행된 일련번호입니다.");
                else if (digits(buyer) != 10 && digits(buyer) != 13)
                    reason = QStringLiteral("공급받는자 등록번호가 올바르지 않습니다.");
                else if (refusedBuyers.contains(buyer))
                    reason = QStringLiteral("공급받는자가 휴업 또는 폐업한 사업자입니다.");
                if (reason.isEmpty()) {
                    accepted_.insert(serial);
                    acceptedAt_.insert(serial, QDateTime::currentMSecsSinceEpoch());
                    acceptedNow.append(serial);
                    ++s.ok;
                } else {
                    // A refusal does not block the serial: sent again with a valid buyer, it can
                    // still be accepted.
                    refused_.insert(serial, reason);
                    refusedNow.insert(serial, reason);
                    ++s.err;
                }
            }
            // These switches falsify the reported counts, not the serials kept: with acceptTwo one
            // accepted invoice is reported as 2, and noCounts, applied later, sets both counts to
            // 0.
            if (s.ok > 0 && config_.value(QStringLiteral("acceptTwo")).toBool()) s.ok = 2;
            if (config_.value(QStringLiteral("noCounts")).toBool()) s.ok = s.err = 0;
            s.invoices.clear();
            s.message = QStringLiteral("전송 %1건, 오류 %2건").arg(s.ok).arg(s.err);
            // The caller is told that the send failed although the serials above stay accepted.
            if (config_.value(QStringLiteral("falseAfterAccept")).toBool()) {
                s.message = QStringLiteral("전송 결과를 받지 못했습니다.");
                r = reply(false);
            }
            // What the service now holds is journalled before anything is answered.
            QJsonObject kept = r;
            // The serial lists go into the journal copy alone; the caller gets r without them.
            // readJournal looks for these two names.
            kept.insert(QStringLiteral("accepted"), acceptedNow);
            kept.insert(QStringLiteral("refused"), refusedNow);
            journal(op, logged, kept);
            if (config_.value(QStringLiteral("dieAfterSend")).toBool()) std::_Exit(0);
            return r;
        }
    } else if (op == QLatin1String("SmSendMail")) {
        // Succeeds when the session is initialised, at least one document is queued and every one
        // has an accepted serial. The queue is emptied either way.
        bool all = s.initialised && !s.resends.isEmpty();
        for (const QByteArray& d : s.resends)
            if (!accepted_.contains(element(d, QStringLiteral("Serialnum")))) all = false;
        s.resends.clear();
        s.message =
            all ? QStringLiteral("재전송 완료") : QStringLiteral("발행되지 않은 일련번호입니다.");
        r = reply(all);
    } else if (op == QLatin1String("SmGetOkCount")) {
        r = reply(true, s.ok);
    } else if (op == QLatin1String("SmGetErrCount")) {
        r = reply(true, s.err);
    } else if (op == QLatin1String("SmGetMessage")) {
        r = reply(true, 0, s.message);
    } else if (op.startsWith(QLatin1String("SmTax"))) {
        const QString serial = text(0);
        // A serial accepted once stays accepted, whatever was sent under it later;
        // one just taken may stay unknown a while, as the service's books lag.
        const qint64 unknownFor = config_.value(QStringLiteral("unknownForMs")).toInteger();
        // With unknownForMs 5000, a serial taken 2000 ms ago still counts as unknown, and from
        // 5000 ms on as accepted. Serials read back from the journal have no time and are known at
        // once.
        const bool wasAccepted =
            accepted_.contains(serial) &&
            !(unknownFor > 0 && acceptedAt_.contains(serial) &&
              QDateTime::currentMSecsSinceEpoch() - acceptedAt_.value(serial) < unknownFor);
        // Acceptance outweighs refusal, which matters for a serial that was accepted and then
        // refused as a duplicate. While the acceptance is still held back, such a serial reads as
        // refused.
        const bool wasRefused = !wasAccepted && refused_.contains(serial);
        const bool known = wasAccepted || wasRefused;
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
        QString t;
        if (op == QLatin1String("SmTaxState"))
            t = wasAccepted  ? QStringLiteral("0000")
                : wasRefused ? QStringLiteral("E001")
                             : QStringLiteral("E404");
        // A configured stateAnswer replaces the state worked out above, for unknown serials too.
        if (op == QLatin1String("SmTaxState") && config_.contains(QStringLiteral("stateAnswer")))
            t = config_.value(QStringLiteral("stateAnswer")).toString();
        else if (op == QLatin1String("SmTaxStateDate"))
            t = known ? now : QString();
        else if (op == QLatin1String("SmTaxStateMsg"))
            t = wasRefused ? refused_.value(serial)
                : known    ? QString()
                           : QStringLiteral("등록되지 않은 일련번호입니다.");
        else if (op == QLatin1String("SmTaxNtsSendState"))
            t = wasAccepted  ? QStringLiteral("전송대기")
                : wasRefused ? QStringLiteral("미전송")
                             : QString();
        // The other state texts stay empty: the stand-in keeps no tax office.
        r = reply(true, 0, t);
    } else if (op == QLatin1String("SmCloseTax")) {
        // Closing clears the session of this connection; the accepted and refused serials stay, so
        // their state can still be asked for.
        s = Session{};
    } else if (op == QLatin1String("SmAutoUpdate") || op == QLatin1String("SmViewCert")) {
    } else {
        // Reached by an unknown op and also by a line that is not valid JSON, whose op is empty.
        // The two ops with the empty branch above keep the plain success instead.
        r = reply(false, 0, refuse);
    }
    // SmEdiSiteOpen and a completed SmSendTax have written their own line and returned earlier, so
    // no call is recorded twice with a result.
    journal(op, logged, r);
    return r;
}

}  // namespace vimbo::edistandin
