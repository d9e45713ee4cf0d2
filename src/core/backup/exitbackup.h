#pragma once
// The backup written when the program ends: a database file of the same kind
// as the business database, made with the database's own backup and restore
// tools, so that it is consistent while other PCs are still connected and
// opens as it is. It replaces an earlier backup of that name only when it is
// complete.
#include <QString>
#include <QStringList>
#include <functional>

namespace vimbo::backup {

// Whether a connection string names a database this PC holds: a file path, or
// a server ("host[/port]:path") at localhost, this PC's own name or one of its
// own addresses (127.0.0.1 among them).
bool databaseOnThisPc(const QString& database);

// The volumes a backup may go to: the mounted writable ones, the program
// folder's own first. Each is its root path with a trailing '/'.
QStringList backupVolumes(const QString& programFolder);
// The backup folder on a volume: the volume's root, the program folder's path
// below its own volume's root, and "Backup/".
QString backupFolder(const QString& volumeRoot, const QString& programFolder);

// "F_yyyymmdd_V11_DATA.FDB" for a working date "YYYY-MM-DD".
QString backupFileName(const QString& workingDate);

struct Outcome {
    bool ok = false;
    QString path;   // the file written
    QString error;  // the tools' reason when not ok
};

// Writes a copy of database (connection string) to target. tick runs while the
// tools work, so the caller's window keeps painting. The copies on the way are
// readable by this user only, the finished one by the user and group; gbak
// ends with the program. Left-overs of backups whose process is gone are
// removed first.
Outcome backupDatabase(const QString& database, const QString& password, const QString& target,
                       const std::function<void()>& tick = {});

// Removes the "<file>.tmp-<pid>.fbk" and ".FDB" files in folder that a backup
// left when its process died; those of running processes stay. Returns how
// many went.
int removeStaleBackupFiles(const QString& folder);

}  // namespace vimbo::backup
