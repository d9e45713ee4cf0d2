/*
 * Lets a test run a second copy of its own program as another PC on the same Firebird database.
 * ParentPc creates the database and its schema; startChildPc passes the address and password on in
 * environment variables, and ChildPc reads them back to attach. Both sides build the variable
 * names with one helper, so they agree. The waiting functions take the child's output out of the
 * process as they read, so what one has read is gone for the next unless the caller keeps it.
 */
#include "support/childpc.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <QProcessEnvironment>

#include "core/appenv.h"
#include "core/dm1.h"
#include "core/programfolder.h"
#include "core/schema/freshdb.h"

namespace vimbo::test {

namespace {

QString variable(const QString& prefix, const char* name) {
    return prefix + QLatin1Char('_') + QLatin1String(name);
}

}  // namespace

db::ConnectOptions serverOptions(const QString& database, const QString& password) {
    db::ConnectOptions o;
    o.database = database;
    o.password = password;
    return o;
}

ChildPc::ChildPc(const char* prefix) : prefix_(QLatin1String(prefix)) {
    const QString database = value("DB");
    // Leaves dm_ null, which is what started() tests. conn() dereferences dm_, so a test must
    // check started() first.
    if (database.isEmpty()) return;
    prepareFirebirdEnvironment();
    ProgramFolder::setPath(home_.path());
    dm_ = std::make_unique<TDM1>();
    DM1 = dm_.get();
    dm_->pFIBDatabase1->attach(serverOptions(database, value("PASSWORD")));
}

ChildPc::~ChildPc() {
    // Runs before dm_ is destroyed, so DM1 does not outlive its object; a DM1 that was meanwhile
    // pointed at another module is left alone.
    if (DM1 == dm_.get()) DM1 = nullptr;
}

ParentPc::ParentPc(const QString& fileName) {
    if (!server_.started()) return;
    database_ = server_.address(fileName);
    prepareFirebirdEnvironment();
    ProgramFolder::setPath(home_.path());
    dm_ = std::make_unique<TDM1>();
    DM1 = dm_.get();
    dm_->pFIBDatabase1->create(serverOptions(database_, server_.password()), 8192);
    ensureSchema(*dm_->pFIBDatabase1);
}

// Members go in reverse order of declaration: dm_ is destroyed before server_, so the data module
// is gone before the server object is.
ParentPc::~ParentPc() {
    if (DM1 == dm_.get()) DM1 = nullptr;
}

db::Connection& ParentPc::conn() { return *dm_->pFIBDatabase1; }

db::Connection& ChildPc::conn() { return *dm_->pFIBDatabase1; }

QString ChildPc::value(const char* name) const {
    return QProcessEnvironment::systemEnvironment().value(variable(prefix_, name));
}

std::unique_ptr<QProcess> startChildPc(const QString& childTest, const char* prefix,
                                       const QString& database, const QString& password,
                                       const QList<QPair<const char*, QString>>& values) {
    const QString p = QLatin1String(prefix);
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(variable(p, "DB"), database);
    e.insert(variable(p, "PASSWORD"), password);
    // Inserted last, so a further value named DB or PASSWORD would replace the one set above.
    for (const auto& [name, value] : values) e.insert(variable(p, name), value);
    auto child = std::make_unique<QProcess>();
    child->setProcessEnvironment(e);
    child->setProcessChannelMode(QProcess::MergedChannels);
    // On Linux this link names the running program, so the child is the same binary, with the
    // filter picking the child test.
    child->start(QStringLiteral("/proc/self/exe"),
                 {QStringLiteral("--gtest_filter=") + childTest});
    if (!child->waitForStarted(30000)) return nullptr;
    return child;
}

// The children are waited for in turn and the limit starts anew for each: three children at the
// default 600000 ms can take 30 minutes in all, plus up to 10 s after each kill.
void expectChildPcsSucceed(const std::vector<std::unique_ptr<QProcess>>& children, int limitMs) {
    for (const auto& child : children) {
        if (!child->waitForFinished(limitMs)) {
            child->kill();
            child->waitForFinished(10000);
            ADD_FAILURE() << "a PC took longer than " << limitMs / 1000 << " s:\n"
                          << child->readAll().toStdString();
            continue;
        }
        EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    }
}

bool waitForOutput(QProcess& child, const QByteArray& marker, const QByteArray& failure) {
    QByteArray seen;
    QElapsedTimer wait;
    wait.start();
    while (!seen.contains(marker) && wait.elapsed() < 120000) {
        // Gives up only when the process has ended and its buffer is empty, so a marker written
        // just before the exit is still found.
        if (child.state() != QProcess::Running && child.bytesAvailable() == 0) break;
        child.waitForReadyRead(100);
        seen += child.readAll();
    }
    // The failure text counts only if it had been read by the time the marker was seen; later
    // output is not looked at.
    if (seen.contains(marker) && (failure.isEmpty() || !seen.contains(failure))) return true;
    ADD_FAILURE() << "the PC did not write " << marker.toStdString()
                  << (failure.isEmpty() ? "" : " alone") << ":\n"
                  << seen.toStdString();
    return false;
}

QString lineOf(QProcess& child, QByteArray& seen, const QByteArray& start) {
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 120000) {
        // Searches what earlier calls left in seen before reading more. The last piece of the
        // split may be half a line, so a line counts only once its newline has arrived: "N 12"
        // waits for "N 12\n". Nothing is removed from seen, so the same start gives the same line
        // again.
        for (const QByteArray& line : seen.split('\n'))
            if (line.startsWith(start) && seen.contains(line + '\n'))
                return QString::fromUtf8(line);
        if (child.state() != QProcess::Running && child.bytesAvailable() == 0) break;
        child.waitForReadyRead(100);
        seen += child.readAll();
    }
    ADD_FAILURE() << "the child did not write " << start.toStdString() << ":\n"
                  << seen.toStdString();
    return {};
}

// Take pid while the child still runs, because QProcess::processId() returns 0 once it has ended.
void waitForServerToDrop(db::Connection& c, qint64 pid) {
    QElapsedTimer wait;
    wait.start();
    // The monitoring tables are a snapshot per transaction: a fresh one each time.
    auto attached = [&] {
        db::TxOptions o;
        o.readOnly = true;
        auto tr = c.begin(o);
        const int n =
            c.scalar(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = ?"),
                     {pid}, tr.get())
                .toInt();
        tr->commit();
        return n > 0;
    };
    while (wait.elapsed() < 60000 && attached()) QThread::msleep(20);
    EXPECT_LT(wait.elapsed(), 60000) << "the server kept the killed PC's attachment";
}

}  // namespace vimbo::test
