/*
 * Runs a Firebird server of its own out of a temporary folder. The constructor writes the
 * configuration, builds the security database with isql-fb, then launches the server and tries
 * further ports when it does not come up. pid_ carries the state: a positive value means launch()
 * saw that process listening, and stop() and kill() return it to 0. Configuration and security
 * database must exist before launch(), and restart() reuses both.
 */
#include "support/fbserver.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace vimbo::test {

namespace {
// Below the kernel's ephemeral range, so that no client socket of a test
// running beside this one takes the port between its choice and the bind.
int freePort() {
    // Tries random ports from 20000 to 31999. The probing socket closes on return, which frees the
    // port for the server to bind.
    for (int i = 0; i < 200; ++i) {
        const int port = 20000 + int(QRandomGenerator::global()->bounded(12000));
        QTcpServer s;
        if (s.listen(QHostAddress::LocalHost, quint16(port))) return port;
    }
    // With no luck in 200 tries, port 0 lets the kernel pick a free one.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Whether the process pid holds the listening socket of 127.0.0.1:port. A
// connection alone may reach another test's server that took the same port.
bool listensOn(long long pid, int port) {
    QFile tcp(QStringLiteral("/proc/net/tcp"));
    if (!tcp.open(QIODevice::ReadOnly)) return false;
    const QByteArray local = QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    QByteArray inode;
    for (const QByteArray& line : tcp.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // State 0A is a listening socket; the tenth field is its inode, which ties it to a
        // process.
        if (f.size() > 9 && f[1] == local && f[3] == "0A") inode = f[9];
    }
    if (inode.isEmpty()) return false;
    const QByteArray target = "socket:[" + inode + "]";
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    // Socket links point at no real file, so QDir lists them only with the System filter.
    for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        char buf[64];
        // readlink() adds no terminating zero, so the comparison uses the length n.
        const ssize_t n = ::readlink(QFile::encodeName(fds + QLatin1Char('/') + fd).constData(), buf, sizeof buf);
        if (n > 0 && QByteArray(buf, int(n)) == target) return true;
    }
    return false;
}
}  // namespace

PrivateServer::PrivateServer() {
    folder_ = dir_.path();
    password_ = QStringLiteral("t%1").arg(QRandomGenerator::global()->generate() % 100000000);
    writeConfiguration();
    QDir().mkpath(folder_ + QStringLiteral("/lock"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), folder_);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), folder_ + QStringLiteral("/lock"));
    // Runs isql-fb with FIREBIRD set to the private folder, so it works under the configuration
    // just written. Closing the write channel gives it end of input.
    auto isql = [&](const QStringList& args, const QByteArray& input) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("isql-fb"), args);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return p.exitCode() == 0;
    };
    const QString sec = folder_ + QStringLiteral("/security3.fdb");
    // The order matters: create the database, load the security tables into it, then set the
    // SYSDBA password there. The first step to fail skips the rest and leaves pid_ at 0.
    if (!isql({QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")},
              QStringLiteral("create database '%1'; quit;").arg(sec).toUtf8()) ||
        !isql({QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), sec, QStringLiteral("-i"),
               QStringLiteral("/usr/share/firebird/3.0/security.sql")},
              {}) ||
        !isql({QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), sec},
              QStringLiteral("create or alter user SYSDBA password '%1' using plugin Srp; commit; quit;")
                  .arg(password_)
                  .toUtf8())) {
        error_ = QStringLiteral("could not prepare the security database");
        return;
    }
    // A port another server took meanwhile: try another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        launch();
        if (started()) return;
        // Picks a new port and writes it to the file the next launch() reads.
        writeConfiguration();
    }
}

void PrivateServer::writeConfiguration() {
    port_ = freePort();
    QFile conf(folder_ + QStringLiteral("/firebird.conf"));
    conf.open(QIODevice::WriteOnly);
    conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                              "SecurityDatabase = %2/security3.fdb\nDatabaseAccess = Restrict %2\n"
                              "ServerMode = Super\n")
                   .arg(port_)
                   .arg(folder_)
                   .toUtf8());
    conf.close();
}

void PrivateServer::launch() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), folder_);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), folder_ + QStringLiteral("/lock"));
    error_.clear();
    QProcess server;
    server.setProcessEnvironment(env);
    server.setProgram(QStringLiteral("/usr/sbin/firebird"));
    server.setStandardOutputFile(folder_ + QStringLiteral("/server.log"));
    server.setStandardErrorFile(folder_ + QStringLiteral("/server.log"));
    qint64 pid = 0;
    // A detached server outlives this local QProcess, so from here on it is reached through pid_
    // alone.
    if (!server.startDetached(&pid)) {
        error_ = QStringLiteral("could not start /usr/sbin/firebird");
        return;
    }
    pid_ = pid;
    // It listens within a second; a loaded machine may take far longer.
    for (int i = 0; i < 400; ++i) {
        // The socket's owner is checked before connecting, so an answer from another server on
        // this port does not count.
        if (listensOn(pid_, port_)) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(port_));
            if (s.waitForConnected(1000)) return;
        }
        // Signal 0 sends nothing and just tests that the process exists; once it is gone, waiting
        // on is pointless.
        if (::kill(pid_t(pid_), 0) != 0) break;
        ::waitpid(pid_t(pid_), nullptr, WNOHANG);
        QThread::msleep(50);
    }
    error_ = QStringLiteral("the server did not listen");
    // Ends a server that is still running and zeroes pid_, so started() reports the failure.
    stop();
}

PrivateServer::~PrivateServer() { stop(); }

// Leaves the configuration alone, so addresses handed out earlier stay valid.
bool PrivateServer::restart() {
    stop();
    launch();
    return started();
}

// Asks with SIGTERM, waits about five seconds (100 times 50 ms), then uses SIGKILL. With pid_ at 0
// it does nothing, so the destructor may follow an earlier stop() or kill().
void PrivateServer::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_t(pid_), SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::kill(pid_t(pid_), 0) != 0) break;
        ::waitpid(pid_t(pid_), nullptr, WNOHANG);
        QThread::msleep(50);
    }
    if (::kill(pid_t(pid_), 0) == 0) ::kill(pid_t(pid_), SIGKILL);
    pid_ = 0;
}

void PrivateServer::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_t(pid_), SIGKILL);
    // Waits up to about five seconds for the process to disappear.
    for (int i = 0; i < 100 && ::kill(pid_t(pid_), 0) == 0; ++i) QThread::msleep(50);
    pid_ = 0;
}

QString PrivateServer::address(const QString& fileName) const {
    return QStringLiteral("127.0.0.1/%1:%2/%3").arg(port_).arg(folder_, fileName);
}

}  // namespace vimbo::test
