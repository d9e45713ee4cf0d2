#pragma once
// A private Firebird server on a free 127.0.0.1 port, as the network modes use
// one. It runs from its own folder (configuration, security database, lock
// files) and is stopped by its own pid.
#include <QString>
#include <QTemporaryDir>

namespace vimbo::test {

class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    bool started() const { return pid_ > 0; }
    const QString& error() const { return error_; }
    int port() const { return port_; }
    long long pid() const { return pid_; }
    const QString& folder() const { return folder_; }
    const QString& password() const { return password_; }
    // "127.0.0.1/port:path" for a file in the server's folder.
    QString address(const QString& fileName) const;
    void stop();
    // Ends it at once (SIGKILL): it says nothing to its clients.
    void kill();
    // Starts the stopped server again, on the same port and folder.
    bool restart();

  private:
    void launch();
    void writeConfiguration();
    QTemporaryDir dir_;
    QString folder_;
    QString password_;
    QString error_;
    int port_ = 0;
    long long pid_ = 0;
};

}  // namespace vimbo::test
