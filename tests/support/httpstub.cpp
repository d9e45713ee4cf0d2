#include "support/httpstub.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace vimbo::test {

// Lives on the stub's thread and handles its connections there; it reads the stub's members
// directly, so the stub must outlive it.
class HttpStubWorker : public QObject {
  public:
    explicit HttpStubWorker(HttpStub* stub) : stub_(stub) {}

    void accept(QTcpServer* tcp) {
        // One newConnection signal may stand for several waiting clients, so the queue is emptied.
        while (QTcpSocket* s = tcp->nextPendingConnection()) {
            // A request head may arrive in pieces, so this buffer lasts across readyRead calls;
            // the disconnected handler frees it.
            auto* buffer = new QByteArray;
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                *buffer += s->readAll();
                const int end = buffer->indexOf("\r\n\r\n");
                if (end < 0) return;
                const QByteArray head = buffer->left(end);
                // Emptied before answer(), which may close the connection and so delete the
                // buffer.
                buffer->clear();
                answer(s, head);
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
                delete buffer;
                s->deleteLater();
            });
        }
    }

  private:
    void answer(QTcpSocket* s, const QByteArray& head) {
        const QList<QByteArray> first = head.split('\r').first().split(' ');
        // "GET /a%20b HTTP/1.1" gives "/a b", so behaviours must be set under the decoded path,
        // leading slash included.
        const QString path = first.size() > 1 ? QUrl::fromPercentEncoding(first[1]) : QString();
        HttpStub::Behaviour b = HttpStub::Behaviour::Serve;
        int keep = 0;
        {
            // Held just for the lookup, so the test's thread does not wait on socket or file work.
            QMutexLocker lock(&stub_->mutex_);
            stub_->requests_ << path;
            auto it = stub_->behaviours_.constFind(path);
            if (it != stub_->behaviours_.constEnd()) {
                b = it->first;
                keep = it->second;
            }
        }
        if (b == HttpStub::Behaviour::Stall) return;  // never answers; the socket stays open
        if (b == HttpStub::Behaviour::Redirect) {
            QString location;
            {
                QMutexLocker lock(&stub_->mutex_);
                location = stub_->redirects_.value(path);
            }
            s->write("HTTP/1.1 302 Found\r\nLocation: " + location.toUtf8() +
                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
            return;
        }
        if (b == HttpStub::Behaviour::Endless) {
            // No length: the body goes on until the client gives up (or 2 GB).
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                     "Connection: close\r\n\r\n");
            // On the heap because the copies of the lambda must share one count; it goes when the
            // socket is destroyed.
            auto* sent = new qint64(0);
            const QByteArray chunk(1 << 20, 'x');
            // Tops up the socket's queue in 1 MB chunks until 4 MB or more wait, and runs again as
            // bytes leave, so a slow client does not make memory grow.
            auto more = [s, sent, chunk] {
                while (s->state() == QAbstractSocket::ConnectedState &&
                       s->bytesToWrite() < 4 * chunk.size() && *sent < (qint64(2) << 30)) {
                    s->write(chunk);
                    *sent += chunk.size();
                }
            };
            QObject::connect(s, &QTcpSocket::bytesWritten, s, more);
            QObject::connect(s, &QObject::destroyed, [sent] { delete sent; });
            more();
            return;
        }
        QFile f(stub_->folder_ + path);
        // A path containing ".." gets a 404, as does a folder.
        const bool found = !path.contains(QStringLiteral("..")) && QFileInfo(f).isFile() &&
                           f.open(QIODevice::ReadOnly);
        if (!found || b == HttpStub::Behaviour::NotFound) {
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
            return;
        }
        const QByteArray body = f.readAll();
        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
        // The header announces the full length even when the body is cut: with 1000 bytes and keep
        // at 400, the client is promised 1000, receives 400 and sees the connection close.
        s->write(b == HttpStub::Behaviour::CloseEarly ? body.left(keep) : body);
        s->flush();
        s->disconnectFromHost();
    }

    HttpStub* stub_;
};

HttpStub::HttpStub() {
    folder_ = dir_.path();
    thread_.start();
    // The constructor waits on this until the worker has set port_, so server() is usable at once;
    // the wait also keeps the captured reference valid.
    QSemaphore ready;
    auto* worker = new HttpStubWorker(this);
    worker->moveToThread(&thread_);
    // Queued to the worker's thread, since the QTcpServer and its sockets must be created where
    // their events are handled.
    QMetaObject::invokeMethod(worker, [this, worker, &ready] {
        tcp_ = new QTcpServer(worker);
        tcp_->listen(QHostAddress::LocalHost, 0);
        port_ = tcp_->serverPort();
        QObject::connect(tcp_, &QTcpServer::newConnection, worker,
                         [this, worker] { worker->accept(tcp_); });
        ready.release();
    });
    ready.acquire();
    QObject::connect(&thread_, &QThread::finished, worker, &QObject::deleteLater);
}

HttpStub::~HttpStub() {
    // The thread must have ended before the members the worker uses are destroyed.
    thread_.quit();
    thread_.wait();
}

QString HttpStub::server() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void HttpStub::put(const QString& urlPath, const QByteArray& body) const {
    const QString file = folder_ + urlPath;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(body);
}

void HttpStub::putWithSum(const QString& urlPath, const QByteArray& body,
                          const QByteArray& sumOf) const {
    // For "/v1/a.zip" the sum goes to "/v1/SHA256SUMS" as hash, two spaces, "a.zip". A non-null
    // sumOf is hashed in place of the body, which lists a sum that does not match. Lines are
    // appended, so a second call for the same path adds a second line.
    put(urlPath, body);
    const QString folderPath = urlPath.left(urlPath.lastIndexOf('/') + 1);
    QFile list(folder_ + folderPath + QStringLiteral("SHA256SUMS"));
    list.open(QIODevice::Append);
    list.write(QCryptographicHash::hash(sumOf.isNull() ? body : sumOf, QCryptographicHash::Sha256)
                   .toHex() +
               "  " + urlPath.mid(folderPath.size()).toUtf8() + "\n");
}

void HttpStub::setBehaviour(const QString& urlPath, Behaviour b, int bytesBeforeClose) {
    QMutexLocker lock(&mutex_);
    // Replaces the path's earlier behaviour and stays until set again; the byte count matters to
    // CloseEarly alone.
    behaviours_.insert(urlPath, {b, bytesBeforeClose});
}

void HttpStub::setRedirect(const QString& urlPath, const QString& location) {
    // Both maps change under one lock, so the worker cannot meet the redirect before its location.
    QMutexLocker lock(&mutex_);
    behaviours_.insert(urlPath, {Behaviour::Redirect, 0});
    redirects_.insert(urlPath, location);
}

QStringList HttpStub::requests() const {
    // Returns a copy taken under the lock, in the order the requests were handled, stalled and
    // refused ones included.
    QMutexLocker lock(&mutex_);
    return requests_;
}

void HttpStub::clearRequests() {
    QMutexLocker lock(&mutex_);
    requests_.clear();
}

}  // namespace vimbo::test
