#pragma once
// The stand-in agent's service: the account it knows, the buyers it refuses,
// answers forced by the start-up file, the serials it accepted, and a journal
// of every call (one JSON line each; a password is written only as "matched"
// or "did not match"). A send's line names the serials it accepted and
// refused; a stand-in started again on the same journal knows them, as the
// service would. A send also leaves {"received": "SmSendTax"} the moment it
// comes in, before any wait: from then on the service has it, whatever the
// caller does.
//
// Start-up file (JSON):
//   {"id": "...", "password": "...", "journal": "/path/journal.jsonl",
//    "refusedBuyers": ["1234567890"],
//    "refuseUserInfo": "message", "refuseInit": "message", "refuseSend": "message",
//    "acceptTwo": true, "delayMs": 0,
//    "holdAfterSendMs": 0,   // the send's answer waits this long after the journal line
//    "dieAfterSend": true,   // the stand-in ends after journalling a send, unanswered
//    "acceptLateMs": 0,      // a send is taken (and answered) only this long after it came
//    "acceptOnFile": "/path",  // a send is taken (and answered) only once this file exists
//    "falseAfterAccept": true,  // the send takes the invoices, then answers false
//    "noCounts": true,       // the send takes the invoices, then counts neither
//    "unknownForMs": 0,      // a serial just taken stays unknown ("E404") this long
//    "stateAnswer": "E500"}  // every SmTaxState answers this code
// Every wait is a timer: while one connection's call waits, the others are
// answered.
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <memory>

class QTcpSocket;

namespace vimbo::edistandin {

// What one connection has added and sent since its user information.
struct Session {
    bool userInfo = false;
    bool initialised = false;
    QList<QByteArray> invoices;  // SmAddTax documents (cp949)
    QList<QByteArray> resends;   // SmAddRow documents
    int ok = 0, err = 0;
    QString message;
};

class StandIn : public QObject {
    Q_OBJECT
  public:
    bool load(const QString& startupFile, QString* error);
    bool listen(quint16 port, QString* error);
    quint16 port() const { return server_.serverPort(); }

    // One call: the answer object {"bool", "int", "text"}.
    QJsonObject answer(Session& s, const QString& op, const QStringList& texts,
                       const QList<QByteArray>& documents);

  private:
    struct Link;
    void serve(QTcpSocket* socket);
    // Answers the link's waiting calls in order, one at a time.
    void next(const std::shared_ptr<Link>& link);
    void write(const std::shared_ptr<Link>& link, const QJsonObject& answer);
    void readJournal();
    void journal(const QString& op, const QJsonArray& args, const QJsonObject& result);
    void journalReceived(const QString& op);

    QTcpServer server_;
    QJsonObject config_;
    QSet<QString> accepted_;           // serials of accepted invoices
    QHash<QString, qint64> acceptedAt_;  // when this run took them (ms since the epoch)
    QHash<QString, QString> refused_;  // serial -> reason of the last refusal
    QString journalPath_;
};

// A TaxInvoice document's element ("Serialnum", "R_compnum", ...), decoded.
QString element(const QByteArray& document, const QString& name);

}  // namespace vimbo::edistandin
