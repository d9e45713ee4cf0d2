#pragma once
// A second PC in tests: the test program starts itself again as a child
// process that runs one named child test against the parent's private
// Firebird server. The child finds the server and its own settings in
// environment variables under one prefix: <prefix>_DB, <prefix>_PASSWORD, …
#include <memory>
#include <vector>

#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include "core/db/fbconnection.h"
#include "support/fbserver.h"
#include "support/testdb.h"

namespace vimbo {
class TDM1;
}

namespace vimbo::test {

// The options of a connection to a database on the private server.
db::ConnectOptions serverOptions(const QString& database, const QString& password);

// In the child: the program folder in a temporary folder, messages recorded,
// and the data module attached to the parent's database. Not started (the
// test ran on its own) when <prefix>_DB is not set: the test then skips.
class ChildPc {
  public:
    explicit ChildPc(const char* prefix);
    ~ChildPc();
    ChildPc(const ChildPc&) = delete;
    ChildPc& operator=(const ChildPc&) = delete;

    bool started() const { return dm_ != nullptr; }
    db::Connection& conn();
    // <prefix>_<name> as the parent set it.
    QString value(const char* name) const;

    MessageRecorder messages;

  private:
    QString prefix_;
    QTemporaryDir home_;
    std::unique_ptr<TDM1> dm_;
};

// In the parent: a private server holding a fresh database of the program's
// schema, the program folder in a temporary folder, and the data module
// attached to the database (DM1 while it lives). Not started when the server
// could not start: error() says why.
class ParentPc {
  public:
    explicit ParentPc(const QString& fileName);
    ~ParentPc();
    ParentPc(const ParentPc&) = delete;
    ParentPc& operator=(const ParentPc&) = delete;

    bool started() const { return dm_ != nullptr; }
    const QString& error() const { return server_.error(); }
    db::Connection& conn();
    TDM1& dm() { return *dm_; }
    // What startChildPc passes on.
    const QString& database() const { return database_; }
    const QString& password() const { return server_.password(); }

  private:
    PrivateServer server_;
    QTemporaryDir home_;
    QString database_;
    std::unique_ptr<TDM1> dm_;
};

// In the parent: starts the child test `childTest` ("Suite.Name") with
// <prefix>_DB, <prefix>_PASSWORD and the further <prefix>_<name> values;
// nullptr when it could not start. Output and errors come back merged.
std::unique_ptr<QProcess> startChildPc(const QString& childTest, const char* prefix,
                                       const QString& database, const QString& password,
                                       const QList<QPair<const char*, QString>>& values = {});

// In the parent: a killed PC's last request may still be in the server's
// hands (a commit sent just before it died lands after the process is gone).
// Waits until the server has dropped the attachment of process pid.
void waitForServerToDrop(db::Connection& conn, qint64 pid);

// In the parent: waits until the child has written marker (a line it prints
// once it has reached a point); false, with a failure that shows what it
// wrote, when it ended first, took as long as only a hang takes, or wrote
// failure (when given) on the way.
bool waitForOutput(QProcess& child, const QByteArray& marker, const QByteArray& failure = {});

// In the parent: the first whole line of the child's output that begins with
// start, reading on into seen (which keeps what it read for the next call);
// empty, with a failure that shows what it wrote, when it ended first or took
// as long as only a hang takes.
QString lineOf(QProcess& child, QByteArray& seen, const QByteArray& start);

// In the parent: waits for each child; one that runs past the limit is killed.
// A child that failed, or was killed, fails the calling test with its output.
void expectChildPcsSucceed(const std::vector<std::unique_ptr<QProcess>>& children,
                           int limitMs = 600000);

}  // namespace vimbo::test
