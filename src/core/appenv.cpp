/*
 * Chooses the lock folder; mkpath also succeeds on a folder another user made, hence the separate
 * writable check and a fallback named by user id.
 */
#include "core/appenv.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <unistd.h>

namespace vimbo {

void prepareFirebirdEnvironment() {
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) return;
    QString lock = QStringLiteral("/tmp/firebird");
    QDir().mkpath(lock);
    QFileInfo fi(lock);
    if (!fi.isDir() || !fi.isWritable()) {
        lock = QDir::tempPath() + QStringLiteral("/firebird-%1").arg(getuid());
        QDir().mkpath(lock);
    }
    qputenv("FIREBIRD_LOCK", lock.toLocal8Bit());
}

}  // namespace vimbo
