/*
 * Picks the folder the program works in, keeps it for the whole process and turns Windows paths
 * into paths below it. resolve only chooses and stores nothing; setPath has to run before the
 * lookups, which build on the stored folder. They read the disk on each call and ignore case, so
 * one spelling of a path also works on a case-sensitive file system.
 */
#include "core/programfolder.h"

#include <QDir>
#include <QFileInfo>

namespace vimbo {

namespace {
// Empty until setPath has run; ends in '/' from then on.
QString g_folder;
const char* const kSubFolders[] = {"Data", "Backup", "Report_V", "Temp", "CFG"};
}  // namespace

QString ProgramFolder::resolve(const QStringList& arguments, const QString& executableDir) {
    int i = arguments.indexOf(QStringLiteral("--home"));
    // A --home with nothing after it is ignored, and the environment is tried next.
    if (i >= 0 && i + 1 < arguments.size()) return QDir(arguments[i + 1]).absolutePath();
    QString env = qEnvironmentVariable("VIMBO_HOME");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    return QDir(executableDir).absolutePath();
}

void ProgramFolder::setPath(const QString& folder) {
    QDir dir(folder);
    dir.mkpath(QStringLiteral("."));
    g_folder = dir.absolutePath();
    if (!g_folder.endsWith('/')) g_folder += '/';
    for (const char* sub : kSubFolders) {
        // An existing folder in another case ("DATA") is the same folder.
        QString found = matchCaseInsensitive(g_folder, QString::fromLatin1(sub));
        if (!QFileInfo(found).isDir()) dir.mkpath(QString::fromLatin1(sub));
    }
}

QString ProgramFolder::path() { return g_folder; }

QString ProgramFolder::sub(const QString& name) {
    QString p = matchCaseInsensitive(g_folder, name);
    if (!p.endsWith('/')) p += '/';
    return p;
}

QString ProgramFolder::dataFile() {
    return matchCaseInsensitive(g_folder, QStringLiteral("Data/V_22_DATA.FDB"));
}

// An exact match wins over one in another case, and a part without a match is kept as given, so
// the path of a file still to be created comes out too. "DATA\x.ini" below a base holding Data
// gives Data/x.ini.
QString ProgramFolder::matchCaseInsensitive(const QString& base, const QString& relative) {
    QString current = base;
    if (current.endsWith('/')) current.chop(1);
    const QStringList parts = QString(relative).replace('\\', '/').split('/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        QDir dir(current);
        QString chosen = part;
        if (!dir.exists(part)) {
            const QStringList entries =
                dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QString& e : entries)
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    chosen = e;
                    break;
                }
        }
        current += '/' + chosen;
    }
    return current;
}

QString ProgramFolder::mapWindowsPath(const QString& windowsPath) {
    QString p = windowsPath;
    p.replace('\\', '/');
    // Drive-absolute paths: the part after the drive that names our own folder
    // layout is kept relative to the program folder.
    if (p.size() >= 2 && p[1] == ':') {
        p = p.mid(2);
        static const QStringList anchors = {"data", "backup", "report_v", "temp", "cfg"};
        const QStringList parts = p.split('/', Qt::SkipEmptyParts);
        int from = -1;
        for (int i = 0; i < parts.size(); ++i)
            if (anchors.contains(parts[i].toLower())) {
                from = i;
                break;
            }
        // C:\Old\Data\x.ini starts at its first known folder and leaves Data/x.ini. Without one
        // only the last part remains, so D:\a\b.txt becomes b.txt directly in the program folder.
        p = from >= 0 ? parts.mid(from).join('/') : parts.value(parts.size() - 1);
    }
    return matchCaseInsensitive(g_folder, p);
}

}  // namespace vimbo
