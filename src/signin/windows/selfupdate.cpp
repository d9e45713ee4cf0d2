/*
 * Updates the program through two processes that run one after the other. The running program
 * fetches an information file, compares the version lines in it with its own version, saves a
 * newer program under Temp/ and starts that copy with the restart word and its own folder as
 * arguments. The copy takes the restart path: it tries to put itself in place of the old program
 * file until that works or the rounds run out, then starts the file in the original folder. When
 * the check returns endNow the caller has to end, since a program that keeps running can hold the
 * file the copy wants to replace.
 */
#include "signin/windows/selfupdate.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressBar>
#include <QThread>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/download/download.h"
#include "core/builtinsettings.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "signin/windows/updateform.h"

namespace vimbo::signin {

namespace {

// Check_And_Update passes this word and isRestartMode compares it, but in different processes: the
// reader is the newly downloaded program. Changing it breaks updates between a program with the
// old word and one with the new.
const QString kRestart = QStringLiteral("재시작");

// Waits while events run, so windows keep painting.
void waitPainting(int ms) {
    // ms is a minimum: one pass can spend 50 ms on events and 20 ms asleep before the time is
    // looked at again. The sleep keeps the loop from spinning when no events are pending. User
    // input is handled too, so slots can run during the wait.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
}

// Gives the value after the first --home, or an empty string when the option is missing or is the
// last argument.
QString homeArgument(const QStringList& args) {
    const int i = args.indexOf(QStringLiteral("--home"));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

}  // namespace

UpdateEnvironment UpdateEnvironment::current() {
    UpdateEnvironment env;
    env.programFile = QCoreApplication::applicationFilePath();
    env.programFolder = ProgramFolder::path();
    // Trimmed, so a setting of blanks counts as empty and ends the check early.
    env.server = builtinSetting(QStringLiteral("DOWNLOAD_SERVER")).trimmed();
    return env;
}

std::optional<int> publishedVersion(const QString& line) {
    if (!line.startsWith(QStringLiteral("#version="))) return std::nullopt;
    bool ok = false;
    // The prefix is 9 characters long and the next 7 are read, so "#version=0000123 x" gives 123.
    // A shorter value works too: "#version=12" gives 12.
    const int v = line.mid(9, 7).trimmed().toInt(&ok);
    if (!ok) return std::nullopt;  // not a whole number: passed over
    return v;
}

UpdateCheck Check_And_Update(const QString& currentVersion, const QString& downloadPath) {
    return Check_And_Update(currentVersion, downloadPath, UpdateEnvironment::current());
}

UpdateCheck Check_And_Update(const QString& currentVersion, const QString& downloadPath,
                             const UpdateEnvironment& env) {
    UpdateCheck result;
    if (env.server.isEmpty()) {
        result.reason = QStringLiteral(
            "다운로드 서버가 설정되어 있지 않습니다 (VOSK_CONFIG.INI [DATABASE] DOWNLOAD_SERVER).");
        return result;
    }
    const QFileInfo program(env.programFile);
    // Drops just the last suffix: "main.exe" asks for "main.inf", and "main.v2.exe" asks for
    // "main.v2.inf".
    const QString name = program.completeBaseName();
    const QString base = download::joinUrl(env.server, downloadPath);
    const QString baseSlash = base.endsWith('/') ? base : base + '/';

    download::DownloadRun run(env.stallTimeoutMs);
    QByteArray info;
    result.tried = baseSlash + name + QStringLiteral(".inf");
    if (run.fetchBytes(result.tried, info) != download::Result::Fetched) {
        result.reason = run.lastError();
        return result;
    }
    result.infoFetched = true;
    // Preset for the case that no line holds a newer version; failures in the loop below overwrite
    // it.
    result.reason = QStringLiteral("새 프로그램이 게시되어 있지 않습니다.");

    bool ok = false;
    const int current = currentVersion.trimmed().toInt(&ok);
    // A current version that is not a whole number ends the check here, with infoFetched set and
    // nothing downloaded.
    if (!ok) return result;
    const QString folder = program.absolutePath() + QStringLiteral("/");
    const QString temp = folder + QStringLiteral("Temp/");
    const QString target = temp + program.fileName();

    for (const QString& raw : QString::fromUtf8(info).split('\n')) {
        const QString line = QString(raw).remove('\r');
        const std::optional<int> published = publishedVersion(line);
        // An equal version is not newer: with current 120, a line with 120 is passed over and one
        // with 121 is tried.
        if (!published || current >= *published) continue;
        try {
            TUpDate_fm window(false);
            window.show();
            window.repaint();
            QDir().mkpath(temp);
            QFile::remove(target);
            QFile::remove(temp + name + QStringLiteral(".zip"));
            QCoreApplication::processEvents();
            // An earlier copy that is still running keeps its file for a while.
            for (int round = 0; round < 15 && QFileInfo::exists(target); ++round)
                waitPainting(2000);

            result.tried = baseSlash + name;
            const auto fetched =
                run.fetch(result.tried, target, download::Kind::Program,
                          [&](qint64 got, qint64 total) { window.progress(got, total); });
            if (fetched != download::Result::Fetched) {
                // The reason is kept while the loop goes on, so a later line with a newer version
                // still gets its own attempt.
                result.reason = run.lastError();
                continue;
            }
            window.ProgressBar->setValue(window.ProgressBar->maximum());
            QCoreApplication::processEvents();
            waitPainting(1000);
            window.close();
            // The order matters: behind the program path the word becomes argument 1, which
            // isRestartMode tests, and the folder argument 2, which runRestartMode reads.
            QStringList args{kRestart, folder};
            if (!env.programFolder.isEmpty()) args << QStringLiteral("--home") << env.programFolder;
            // Started detached, so the copy outlives this process.
            if (QProcess::startDetached(target, args, folder)) {
                result.endNow = true;
                return result;
            }
            // From here the problem is the local file, so tried changes from the address to the
            // path on disk.
            result.tried = QDir::toNativeSeparators(target);
            result.reason = QStringLiteral("받은 프로그램을 실행할 수 없습니다.");
        } catch (const std::exception& e) {
            // A failed attempt leaves the program as it is; the start goes on.
            result.reason = QString::fromUtf8(e.what());
        }
    }
    return result;
}

// ---- restart mode ---------------------------------------------------------------

bool RestartActions::replace(const QString& source, const QString& target) {
    // The copy lies in the target's own folder, so the rename stays within one file system. The
    // process id keeps two running copies from using the same name.
    const QString beside =
        target + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
    // QFile::copy does not overwrite, so a leftover with this name would make the copy fail.
    QFile::remove(beside);
    if (!QFile::copy(source, beside)) return false;
    QFile(beside).setPermissions(QFile(source).permissions() | QFileDevice::ExeOwner |
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    std::error_code ec;
    // std::filesystem::rename replaces an existing file, which QFile::rename refuses to do. With
    // ec a failure is reported instead of thrown, and the caller can try again.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(beside).constData()),
                            std::filesystem::path(QFile::encodeName(target).constData()), ec);
    if (ec) {
        QFile::remove(beside);
        return false;
    }
    return true;
}

void RestartActions::wait(int seconds) { waitPainting(seconds * 1000); }

bool RestartActions::start(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
}

void RestartActions::showFailure() {
    ui::showMessage(
        QStringLiteral("[업데이트 실패]\r컴퓨터를 재부팅하시고, 프로그램을 다시 실행해주세요"),
        QStringLiteral("업데이트 실패"));
}

bool isRestartMode(const QStringList& arguments) {
    // Argument 0 is the program path, so the word counts only directly behind it.
    return arguments.size() > 1 && !arguments[1].startsWith('/') && arguments[1] == kRestart;
}

int runRestartMode(const QStringList& arguments, const QString& runningProgram,
                   RestartActions& actions) {
    auto window = std::make_unique<TUpDate_fm>(true);
    window->show();
    window->repaint();

    // value(2) gives an empty string for a short list, which the next test turns into a failure.
    const QString folder = arguments.value(2);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        // The window stays on top of others, so it goes before the message is shown.
        window.reset();
        actions.showFailure();
        return 1;
    }
    // The file name comes from the running copy. This works because Check_And_Update saves the
    // download under the program's own file name.
    const QString target =
        QDir(folder).absolutePath() + QStringLiteral("/") + QFileInfo(runningProgram).fileName();
    // A copy started in the folder it should update would have to replace itself, so this counts
    // as a failure.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(runningProgram).absoluteFilePath()) {
        window.reset();
        actions.showFailure();
        return 1;
    }

    // The old program may still be running: the rounds wait until it lets go.
    bool replaced = actions.replace(runningProgram, target);
    // With the try before the loop and the two after it there are at most 28 tries, spread over 25
    // * 8 + 10 + 5 = 215 seconds of waiting.
    for (int round = 0; round < 25 && !replaced; ++round) {
        actions.wait(8);
        replaced = actions.replace(runningProgram, target);
    }
    if (!replaced) {
        actions.wait(10);
        replaced = actions.replace(runningProgram, target);
    }
    if (!replaced) {
        actions.wait(5);
        replaced = actions.replace(runningProgram, target);
    }
    window.reset();
    if (!replaced) actions.showFailure();
    QCoreApplication::processEvents();

    QStringList args;
    const QString home = homeArgument(arguments);
    if (!home.isEmpty()) args << QStringLiteral("--home") << home;
    // Started even when the replacement failed: replace() then left the old file in place, so the
    // user gets the previous program back. The exit code still tells the two cases apart.
    actions.start(target, args);
    return replaced ? 0 : 1;
}

}  // namespace vimbo::signin
