/*
 * Makes a backup by running gbak twice, once to dump the live database and once to restore the
 * dump into a new database file, which is then renamed onto the target. The intermediate files
 * carry the process id in their names, which is how a later run tells abandoned ones from those in
 * use. The other functions decide whether a database is on this PC, which volumes can take a
 * backup, and what folder and file name it gets.
 */
#include "core/backup/exitbackup.h"
#include "core/money/duewriter.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace vimbo::backup {

namespace {

QString gbakProgram() {
    QString found = QStandardPaths::findExecutable(QStringLiteral("gbak"));
    // The search path goes first; the fixed folders serve where Firebird's tools are installed
    // outside it.
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(
            QStringLiteral("gbak"),
            {QStringLiteral("/usr/lib/firebird/3.0/bin"), QStringLiteral("/opt/firebird/bin")});
    return found;
}

// Runs gbak; the password goes through the environment, never the command line.
bool runGbak(const QStringList& args, const QString& password, const std::function<void()>& tick,
             QString& error) {
    const QString gbak = gbakProgram();
    if (gbak.isEmpty()) {
        error = QStringLiteral("gbak 프로그램을 찾을 수 없습니다.");
        return false;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), password);
    p.setProcessEnvironment(env);
#ifdef Q_OS_UNIX
    // The copies gbak writes are the whole database: readable by this user
    // only. gbak ends with the program, even one killed without a chance to
    // stop it.
    const pid_t parent = ::getpid();
    p.setChildProcessModifier([parent] {
        ::umask(077);
#ifdef Q_OS_LINUX
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that ends after prctl. If the program ended
        // between the fork and that call, the child already has another parent, so it quits here
        // instead of running on alone.
        if (::getppid() != parent) ::_exit(1);
#endif
    });
#endif
    // gbak's messages may come on either channel; merged, they all reach the readAll that fills
    // error below.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(gbak, args);
    if (!p.waitForStarted(10000)) {
        error = p.errorString();
        return false;
    }
    // waitForFinished returns false on a timeout and also when the process is no longer running.
    // The state check tells the two apart; without it the loop could go on forever. While gbak
    // works, tick runs about every 50 ms.
    while (!p.waitForFinished(50)) {
        if (p.state() == QProcess::NotRunning) break;
        if (tick) tick();
    }
    // The exit code means something only after a normal exit, so a crash is tested first and
    // counts as a failure too.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error = QString::fromLocal8Bit(p.readAll()).trimmed();
        if (error.isEmpty()) error = QStringLiteral("gbak 종료 코드 %1").arg(p.exitCode());
        return false;
    }
    return true;
}

}  // namespace

bool databaseOnThisPc(const QString& database) {
    const QString d = database.trimmed();
    if (d.isEmpty()) return false;
    if (d.startsWith(QStringLiteral("//")) || d.startsWith(QStringLiteral("\\\\")))
        return false;  // a share on another PC
    const int colon = d.indexOf(QLatin1Char(':'));
    if (colon < 0) return true;                         // a file path
    // In "C:/shop/data.fdb" the colon is at index 1 after a letter, so it does not end a host
    // name.
    if (colon == 1 && d.at(0).isLetter()) return true;  // a drive letter: a file on this PC
    QString host = d;
    if (host.startsWith(QStringLiteral("inet://"), Qt::CaseInsensitive)) host = host.mid(7);
    if (host.startsWith(QLatin1Char('['))) {
        // An IPv6 address: "[::1]/3050:path".
        const int close = host.indexOf(QLatin1Char(']'));
        if (close < 0) return false;
        host = host.mid(1, close - 1);
    } else {
        host = host.left(host.indexOf(QLatin1Char(':')));
        const int slash = host.indexOf(QLatin1Char('/'));
        if (slash >= 0) host = host.left(slash);
    }
    if (host.isEmpty()) return false;
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
        host.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0)
        return true;
    // The server PC's settings may name it by one of its own addresses.
    const QHostAddress address(host);
    // A host name other than the two compared above does not parse as an address. It is not looked
    // up, and counts as another PC.
    if (address.isNull()) return false;
    for (const QHostAddress& own : QNetworkInterface::allAddresses())
        if (own.isEqual(address, QHostAddress::TolerantConversion)) return true;
    return false;
}

namespace {
// With the slash, roots compare as equal texts, and "/data/" is no prefix of "/database/".
QString withSlash(QString p) {
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}
}  // namespace

QStringList backupVolumes(const QString& programFolder) {
    // The program folder's volume is listed without the checks the others have to pass; the
    // contains test below keeps it from appearing twice.
    const QString own = withSlash(QStorageInfo(programFolder).rootPath());
    QStringList volumes{own};
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady() || v.isReadOnly()) continue;
        const QString root = withSlash(v.rootPath());
        if (!volumes.contains(root) && QFileInfo(root).isWritable()) volumes << root;
    }
    return volumes;
}

QString backupFolder(const QString& volumeRoot, const QString& programFolder) {
    // For "/home/shop/vimbo" on a volume mounted at "/home", below is "shop/vimbo/", and the
    // volume "/mnt/usb/" gives "/mnt/usb/shop/vimbo/Backup/". A path that does not start with its
    // volume's root leaves below empty, so Backup sits directly under the volume's root.
    const QString ownRoot = withSlash(QStorageInfo(programFolder).rootPath());
    QString below = withSlash(QDir::cleanPath(programFolder));
    below = below.startsWith(ownRoot) ? below.mid(ownRoot.size()) : QString();
    return withSlash(volumeRoot) + below + QStringLiteral("Backup/");
}

QString backupFileName(const QString& workingDate) {
    // "2030-01-05" becomes "20300105"; anything after the tenth character is dropped. Two backups
    // for one working date share a name, so the later replaces the earlier.
    QString digits = workingDate.left(10);
    digits.remove(QLatin1Char('-'));
    return QStringLiteral("F_") + digits + QStringLiteral("_V11_DATA.FDB");
}

Outcome backupDatabase(const QString& database, const QString& password, const QString& target,
                       const std::function<void()>& tick) {
    // A copy of the file with nothing of this program's writer in flight.
    const money::DueWriterPause writerAside;
    Outcome out;
    out.path = target;
    // The working files lie beside the target, hence on the same volume, where a rename can put
    // the finished file in place without copying. The folder must exist already, as nothing here
    // creates it.
    const QString stem = target + QStringLiteral(".tmp-%1").arg(QCoreApplication::applicationPid());
    const QString fbk = stem + QStringLiteral(".fbk");
    const QString fdb = stem + QStringLiteral(".FDB");
    auto cleanUp = [&] {
        QFile::remove(fbk);
        QFile::remove(fdb);
    };
    // The stale sweep passes over files with this process's own id, so they are removed here; gbak
    // -c does not overwrite an existing file.
    cleanUp();
    removeStaleBackupFiles(QFileInfo(target).absolutePath());
    // Backup from the live database (a snapshot), then a restore into a new file
    // written by this process's user.
    bool ok = runGbak({QStringLiteral("-b"), QStringLiteral("-g"), database, fbk}, password, tick,
                      out.error) &&
              runGbak({QStringLiteral("-c"), fbk, fdb}, password, tick, out.error);
    if (ok) {
        // The rename replaces an earlier backup in one step, so that one stays whole until the new
        // file is complete. The error code form reports a failure without throwing.
        std::error_code ec;
        std::filesystem::rename(std::filesystem::path(QFile::encodeName(fdb).constData()),
                                std::filesystem::path(QFile::encodeName(target).constData()), ec);
        if (ec) {
            ok = false;
            out.error = QString::fromLocal8Bit(ec.message().c_str());
        } else {
            // As the database file itself: the user and the group, nobody else.
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::WriteGroup);
        }
    }
    // After a success only the dump is left, since the restored file has taken the target's name;
    // after a failure this removes whatever either step wrote.
    cleanUp();
    out.ok = ok;
    return out;
}

namespace {

bool processRuns(qint64 pid) {
#ifdef Q_OS_UNIX
    // kill takes zero and negative ids as process groups, and toLongLong gives 0 for a number too
    // large.
    if (pid <= 0) return false;
    // Signal 0 delivers nothing and only tests for the process; EPERM means it exists but belongs
    // to another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    return true;  // left alone where it cannot be told
#endif
}

}  // namespace

int removeStaleBackupFiles(const QString& folder) {
    // The wildcard below only narrows the listing; this pattern decides. "X.FDB.tmp-4711.fbk"
    // matches and captures 4711, while a name without digits there, or with another ending, stays.
    static const QRegularExpression temp(QStringLiteral("\\.tmp-(\\d+)\\.(fbk|FDB)$"));
    const qint64 own = QCoreApplication::applicationPid();
    int removed = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = temp.match(name);
        if (!m.hasMatch()) continue;
        const qint64 pid = m.captured(1).toLongLong();
        // An id since taken by another process keeps the file until a sweep finds that id free.
        if (pid == own || processRuns(pid)) continue;
        if (QFile::remove(dir.filePath(name))) ++removed;
    }
    return removed;
}

}  // namespace vimbo::backup
