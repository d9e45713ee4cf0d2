#include "core/upgrade/workcopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "core/db/codec.h"
#include "core/upgrade/upgraderunner.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace vimbo::upgrade::detail {

namespace {

// Holds the file against every other program (the embedded engine takes
// the same lock when it opens a file); -1 when another holds it.
int holdFile(const QString& file) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
#else
    Q_UNUSED(file);
    return -1;
#endif
}

void letGo(int& fd) {
#ifdef Q_OS_UNIX
    if (fd >= 0) ::close(fd);
#endif
    fd = -1;
}

// What was written to path is on the disk, not only in the system's cache.
bool onDisk(const QString& path) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    Q_UNUSED(path);
    return true;
#endif
}

struct FileState {
    bool alone = false;  // this attachment only, by the engine in this process
    bool forcedWrites = true;
    qint64 pages = 0;
};

FileState stateOf(db::Connection& conn) {
    db::TxOptions o;
    o.readOnly = true;
    auto tr = conn.begin(o);
    const db::QueryResult r = conn.select(
        QStringLiteral("SELECT A.MON$REMOTE_PROTOCOL, (SELECT COUNT(*) FROM MON$ATTACHMENTS X "
                       "WHERE X.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                       "COALESCE(X.MON$SYSTEM_FLAG, 0) = 0), D.MON$FORCED_WRITES, D.MON$PAGES "
                       "FROM MON$ATTACHMENTS A CROSS JOIN MON$DATABASE D WHERE "
                       "A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
        {}, tr.get());
    tr->commit();
    FileState s;
    if (r.rows.empty()) return s;
    const db::Row& row = r.rows[0];
    s.alone = row[0].isNull() && row[1].toInt() == 0;
    s.forcedWrites = row[2].toInt() != 0;
    s.pages = row[3].toLongLong();
    return s;
}

}  // namespace

QString WorkCopy::copyPath(const QString& file) { return file + QStringLiteral(".converting"); }

std::unique_ptr<WorkCopy> WorkCopy::make(db::Connection& conn, const Progress& progress) {
    const db::ConnectOptions file = conn.options();
    const QString path = file.database;
    // A server's file ("host:path") is none of this PC's to copy; nor is one
    // whose name the engine spells otherwise than the file system.
    if (!QFileInfo(path).isFile() || QFile::encodeName(path) != codec::toCp949(path))
        return nullptr;
    const FileState state = stateOf(conn);
    if (!state.alone) return nullptr;
    // The engine lets go of the file only when this was its last attachment.
    conn.detach();
    int held = holdFile(path);
    if (held < 0) {
        conn.attach(file);
        return nullptr;
    }
    if (progress)
        progress({ProgressEvent::Kind::WaitShow,
                  QStringLiteral("업데이트를 위해 자료 파일을 복사하고 있습니다.")});
    const QString copy = copyPath(path);
    QFile::remove(copy);  // what a killed update left
    if (!QFile::copy(path, copy) || !QFile::setPermissions(copy, QFile::permissions(path))) {
        // No room or no right: the update works on the file itself.
        QFile::remove(copy);
        letGo(held);
        conn.attach(file);
        return nullptr;
    }
    std::unique_ptr<WorkCopy> w(new WorkCopy(conn, file, held, state.forcedWrites));
    db::FileSetup setup;
    setup.forcedWrites = false;
    // The whole file in the cache as the update makes it where that fits
    // (its tables grow by their new columns): each page read once, written
    // when the update commits.
    setup.pageBuffers = int(std::clamp<qint64>(state.pages * 3 + 1024, 2048, 32768));
    try {
        conn.attach(w->copyOptions(), setup);
    } catch (const db::DbError&) {
        return nullptr;  // the copy goes and conn attaches to the file again
    }
    return w;
}

WorkCopy::WorkCopy(db::Connection& conn, const db::ConnectOptions& file, int fileLock,
                   bool forcedWrites)
    : conn_(conn),
      file_(file),
      copy_(copyPath(file.database)),
      fileLock_(fileLock),
      forcedWrites_(forcedWrites) {}

db::ConnectOptions WorkCopy::copyOptions() const {
    db::ConnectOptions o = file_;
    o.database = copy_;
    return o;
}

WorkCopy::~WorkCopy() {
    if (replaced_) return;
    conn_.detach();
    QFile::remove(copy_);
    backToTheFile();
}

void WorkCopy::backToTheFile() {
    // The lock on a file the copy replaced holds nothing the engine opens;
    // on the file itself it would keep the engine out.
    if (!replaced_) letGo(fileLock_);
    try {
        conn_.attach(file_);
    } catch (const std::exception&) {
        letGo(fileLock_);
        if (replaced_) throw;
        // What follows finds the link gone and says so.
        return;
    }
    letGo(fileLock_);
}

void WorkCopy::replaceFile() {
    conn_.detach();
    if (forcedWrites_) {
        // As the file had them: set in the copy's header.
        db::FileSetup on;
        on.forcedWrites = true;
        conn_.attach(copyOptions(), on);
        conn_.detach();
    }
    if (!onDisk(copy_))
        throw StepFailed{QString(),
                         QStringLiteral("업데이트한 자료 파일을 디스크에 쓰지 못했습니다.")};
    if (std::rename(QFile::encodeName(copy_).constData(),
                    QFile::encodeName(file_.database).constData()) != 0)
        throw StepFailed{QString(), QStringLiteral("업데이트한 자료 파일로 바꾸지 못했습니다.")};
    replaced_ = true;
    // The new name on the disk too.
    onDisk(QFileInfo(file_.database).absolutePath());
    backToTheFile();
}

}  // namespace vimbo::upgrade::detail
