#pragma once
// The program folder: the executable's folder unless --home DIR or VIMBO_HOME
// names another. Data/, Backup/, Report_V/, Temp/ and CFG/ live below it.
#include <QString>
#include <QStringList>

namespace vimbo {

class ProgramFolder {
public:
    // Resolves from the command line (--home DIR), VIMBO_HOME, else the executable's folder.
    static QString resolve(const QStringList& arguments, const QString& executableDir);

    // Sets the folder used by the program; creates it and its sub-folders.
    static void setPath(const QString& folder);
    // The folder with a trailing '/'.
    static QString path();

    static QString dataFile();  // Data/V_22_DATA.FDB
    static QString sub(const QString& name);  // a sub-folder with a trailing '/'

    // Maps a Windows path of the old program ("C:\\Morvane\\...\\Data\\x.ini" or a
    // path relative to the program folder) to this folder: backslashes become '/',
    // each part matches an existing entry case-insensitively ("DATA\" is "Data/").
    static QString mapWindowsPath(const QString& windowsPath);

    // Matches a path below base part by part, case-insensitively.
    static QString matchCaseInsensitive(const QString& base, const QString& relative);
};

}  // namespace vimbo
