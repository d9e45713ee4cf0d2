#pragma once
// Self-update over HTTP: compares the published version with the program's,
// downloads a newer program into Temp/ and starts it there in restart mode;
// that copy replaces the program file and starts it.
#include <QString>
#include <QStringList>
#include <optional>

namespace vimbo::signin {

struct UpdateCheck {
    bool infoFetched = false;  // the information file could be read
    bool endNow = false;       // a newer copy was started: this program ends
    QString tried;             // otherwise the address or file tried last
    QString reason;            // and why nothing was started, in Korean
};

// Where the update looks and writes; the defaults are the running program's.
struct UpdateEnvironment {
    QString programFile;    // the running program file
    QString programFolder;  // the program folder (--home), handed on to the copy
    QString server;         // DOWNLOAD_SERVER; empty: no update check
    int stallTimeoutMs = 10000;
    static UpdateEnvironment current();
};

// Checks the download path for a version newer than currentVersion ("0" makes
// any published version newer: a forced re-download).
UpdateCheck Check_And_Update(const QString& currentVersion, const QString& downloadPath);
UpdateCheck Check_And_Update(const QString& currentVersion, const QString& downloadPath,
                             const UpdateEnvironment& env);

// The published version of one information-file line: "#version=" and seven
// digits read as a whole number; nullopt for other lines and for a value that
// is not a whole number.
std::optional<int> publishedVersion(const QString& line);

// What restart mode does to files and time; tests replace it.
class RestartActions {
  public:
    virtual ~RestartActions() = default;
    // Puts a copy of source in place of target: a copy beside the target,
    // renamed over it. False leaves the target as it was.
    virtual bool replace(const QString& source, const QString& target);
    // Waits while the window keeps painting.
    virtual void wait(int seconds);
    virtual bool start(const QString& program, const QStringList& arguments);
    virtual void showFailure();
};

// Restart mode: arguments are the program's ("재시작", the folder of the
// program to replace, and --home DIR). Returns the process's exit code.
int runRestartMode(const QStringList& arguments, const QString& runningProgram,
                   RestartActions& actions);
// Whether the arguments ask for restart mode.
bool isRestartMode(const QStringList& arguments);

}  // namespace vimbo::signin
