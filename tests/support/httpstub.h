#pragma once
// A stand-in download server on 127.0.0.1: serves the files of a folder over
// plain HTTP from a thread of its own (so it answers while a test waits for a
// child process), logs the request paths in order, and can be told per path
// to answer 404, to close after a few bytes, to stall, to redirect elsewhere
// or to send a body without a length that never ends.
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

class QTcpServer;

namespace vimbo::test {

class HttpStub {
  public:
    enum class Behaviour { Serve, NotFound, CloseEarly, Stall, Redirect, Endless };

    HttpStub();
    ~HttpStub();

    // "http://127.0.0.1:port"
    QString server() const;
    int port() const { return port_; }
    // The folder served: a URL path "/a/b" is the file folder()/a/b.
    const QString& folder() const { return folder_; }
    // Writes a file to serve (folders created).
    void put(const QString& urlPath, const QByteArray& body) const;
    // Also writes urlPath's folder's SHA256SUMS with the file's hash (or a given one).
    void putWithSum(const QString& urlPath, const QByteArray& body,
                    const QByteArray& sumOf = {}) const;

    void setBehaviour(const QString& urlPath, Behaviour b, int bytesBeforeClose = 0);
    // Answers urlPath with a 302 to location.
    void setRedirect(const QString& urlPath, const QString& location);
    QStringList requests() const;
    void clearRequests();

  private:
    friend class HttpStubWorker;
    QTemporaryDir dir_;
    QString folder_;
    int port_ = 0;
    QThread thread_;
    QTcpServer* tcp_ = nullptr;
    mutable QMutex mutex_;
    QStringList requests_;
    QHash<QString, QPair<Behaviour, int>> behaviours_;
    QHash<QString, QString> redirects_;
};

}  // namespace vimbo::test
