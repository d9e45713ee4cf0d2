/*
 * Forwards each agent call as one JSON line to a TCP port on this machine and blocks until the
 * one-line answer arrives. The Sm methods only pack their arguments and pick the field they need
 * from the answer; connecting, time limits and errors are all handled in call. The socket is kept
 * between calls and dropped when an answer fails to come, so the next call starts on a new
 * connection.
 */
#include "platform/loopbackagent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include "core/error.h"

namespace vimbo::platform {

namespace {

const QString kNoAnswer =
    QStringLiteral("[전자세금계산서 연동 오류] 전자세금계산서 연동 프로그램이 응답하지 않습니다.");

// Gives the value its JSON form by type: the bytes "AB" become "b64:QUI=", an int stays a number,
// and anything else is sent as text.
QJsonValue argument(const QVariant& v) {
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("b64:") + QString::fromLatin1(v.toByteArray().toBase64());
    if (v.typeId() == QMetaType::Int) return v.toInt();
    return v.toString();
}

}  // namespace

LoopbackTaxAgent::LoopbackTaxAgent(quint16 port, int timeoutMs)
    : port_(port), timeoutMs_(timeoutMs) {}

LoopbackTaxAgent::~LoopbackTaxAgent() = default;

// Sends one request and waits for its answer. It throws vimbo::Error when it cannot connect, the
// limit passes or the connection is lost; an answer of false is not an error here and is left to
// the caller.
LoopbackTaxAgent::Answer LoopbackTaxAgent::call(const char* op, const QVariantList& args) {
    // The shorter of the call's own limit and what is left of the deadline.
    QDeadlineTimer limit(timeoutMs_);
    // With a timeout of 30000 ms and 4000 ms left of the deadline, the limit is 4000 ms for
    // connecting, sending and waiting together.
    if (!deadline_.isForever() && deadline_ < limit) limit = deadline_;
    // Kept at zero or above, because Qt's wait functions take -1 as no limit at all.
    auto left = [&limit] { return int(std::max<qint64>(0, limit.remainingTime())); };
    // A socket must be deleted on the thread it lives on, so it is released from the pointer and
    // left to that thread's event loop instead of being destroyed here.
    if (socket_ && socket_->thread() != QThread::currentThread()) {
        // Made on another thread: that thread's connection, not this one's.
        socket_.release()->deleteLater();
    }
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) {
        if (limit.hasExpired()) throw Error("tax agent: deadline", kNoAnswer);
        // Created on the calling thread, which is what allows the blocking waits below to be used
        // on it.
        socket_ = std::make_unique<QTcpSocket>();
        socket_->connectToHost(QHostAddress::LocalHost, port_);
        if (!socket_->waitForConnected(left())) {
            socket_.reset();
            throw Error("tax agent: no connection", kNoAnswer);
        }
    }
    // Looked at again because connecting may have used up the time, and a reused connection has
    // not been checked yet.
    if (limit.hasExpired()) {
        // A call not sent leaves the connection as it was.
        throw Error("tax agent: deadline", kNoAnswer);
    }
    QJsonArray a;
    for (const QVariant& v : args) a.append(argument(v));
    const QJsonObject request{{QStringLiteral("op"), QString::fromLatin1(op)},
                              {QStringLiteral("args"), a}};
    // Compact JSON holds no raw line break, since one inside a text is escaped, so the added
    // newline marks the end of the request without doubt.
    socket_->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    // True only once a whole line has arrived, so a partial answer keeps the loop waiting. A
    // complete answer already received is taken even if the limit has just passed.
    while (!socket_->canReadLine()) {
        // An answer that comes after the limit would be read as the next call's.
        if (limit.hasExpired() || ceilingCame()) {
            socket_.reset();
            throw Error("tax agent: no answer", kNoAnswer);
        }
        // In short steps, so that a ceiling of the caller's own is seen.
        if (!socket_->waitForReadyRead(std::min(left(), 20)) &&
            socket_->state() != QAbstractSocket::ConnectedState) {
            // Twenty milliseconds without data simply go round the loop again; only a connection
            // that is gone ends the call here.
            socket_.reset();
            throw Error("tax agent: no answer", kNoAnswer);
        }
    }
    // A line that is not a JSON object, or lacks a field, gives false, 0 and an empty text rather
    // than an error.
    const QJsonObject r = QJsonDocument::fromJson(socket_->readLine()).object();
    return {r.value(QStringLiteral("bool")).toBool(), r.value(QStringLiteral("int")).toInt(),
            r.value(QStringLiteral("text")).toString()};
}

bool LoopbackTaxAgent::SmSetUserInfo(const QString& partner, const QString& businessNumber10,
                                     const QString& id, const QString& password) {
    return call("SmSetUserInfo", {partner, businessNumber10, id, password}).ok;
}
bool LoopbackTaxAgent::SmInitTax(int kind) { return call("SmInitTax", {kind}).ok; }
// Nothing is returned, but the call still waits for its answer, so documents reach the other side
// one after another and a lost connection shows up as an exception.
void LoopbackTaxAgent::SmAddTax(const QByteArray& document, const QString& extra1,
                                const QString& extra2, const QString& extra3) {
    call("SmAddTax", {document, extra1, extra2, extra3});
}
void LoopbackTaxAgent::SmAddRow(const QByteArray& document) { call("SmAddRow", {document}); }
bool LoopbackTaxAgent::SmSendTax(const QString& flag, int option) {
    return call("SmSendTax", {flag, option}).ok;
}
bool LoopbackTaxAgent::SmSendMail(const QString& flag) { return call("SmSendMail", {flag}).ok; }
int LoopbackTaxAgent::SmGetOkCount() { return call("SmGetOkCount", {}).number; }
int LoopbackTaxAgent::SmGetErrCount() { return call("SmGetErrCount", {}).number; }
QString LoopbackTaxAgent::SmGetMessage() { return call("SmGetMessage", {}).text; }
// The kind of query is sent as the operation name itself, not as an argument.
QString LoopbackTaxAgent::SmTaxQuery(TaxStateQuery query, const QString& serial,
                                     const QString& businessNumber10,
                                     const QString& buyerNumber10) {
    return call(taxStateQueryName(query), {serial, businessNumber10, buyerNumber10}).text;
}
void LoopbackTaxAgent::SmCloseTax() { call("SmCloseTax", {}); }
bool LoopbackTaxAgent::SmAutoUpdate(const QString& partner, const QString& businessNumber) {
    return call("SmAutoUpdate", {partner, businessNumber}).ok;
}
bool LoopbackTaxAgent::SmEdiSiteOpen(const QString& partner, const QString& businessNumber10,
                                     const QString& id, const QString& password,
                                     const QString& pageCode) {
    return call("SmEdiSiteOpen", {partner, businessNumber10, id, password, pageCode}).ok;
}
bool LoopbackTaxAgent::SmViewCert(const QString& businessNumber10) {
    return call("SmViewCert", {businessNumber10}).ok;
}

void installLoopbackAgentFromEnvironment() {
    bool ok = false;
    const uint port = qEnvironmentVariable("VIMBO_EDI_STANDIN").toUInt(&ok);
    // Unset or non-numeric text clears ok, and the agent in place is kept. The upper bound matters
    // because of the cast: 70000 would otherwise wrap to port 4464.
    if (ok && port > 0 && port < 65536)
        setTaxInvoiceAgent(std::make_unique<LoopbackTaxAgent>(quint16(port)));
}

}  // namespace vimbo::platform
