/*
 * Brings the program folder up to date at start-up by fetching or unpacking what is absent. Each
 * step in runStartupDownloads looks for a file first and acts only when it is missing, so a failed
 * download is tried again at the next start and nothing is reported to the caller. The steps share
 * the caller's DownloadRun, so a server that cannot be reached is not waited for at each file. The
 * fax step is passed in as a callback, while fetchFaxInstallers takes its own table and server and
 * returns the files it saved.
 */
#include "core/download/startupdownloads.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/builtinsettings.h"
#include "core/ziparchive.h"

namespace vimbo::startup {

using download::Kind;
using download::Result;

// The values are placed by position, so their order must follow the members of Servers. Trimming
// makes a setting of blanks count as empty, which fetchIfServer treats as no server.
Servers Servers::fromSettings() {
    return {builtinSetting(QStringLiteral("DOWNLOAD_SERVER")).trimmed(),
            builtinSetting(QStringLiteral("INSTALLER_SERVER")).trimmed()};
}

// Each row holds the folder whose presence selects it, the path on the server and the place to
// save the file. The Windows paths must pass through localPath before use.
const QList<InstallerRow>& standardInstallers() {
    static const QList<InstallerRow> rows = {
        {QStringLiteral("C:\\Morvane\\Vimbo_22\\"), QStringLiteral("/Down/VIMBO_22_NET.exe"),
         QStringLiteral("C:\\Morvane\\VIMBO_22_NET.exe")},
        {QStringLiteral("C:\\Morvane\\Vimbo_22_2\\"), QStringLiteral("/Down/VIMBO_22_NET_2.exe"),
         QStringLiteral("C:\\Morvane\\VIMBO_22_NET_2.exe")},
        {QStringLiteral("C:\\Morvane\\Vimbo_22_3\\"), QStringLiteral("/Down/VIMBO_22_NET_3.exe"),
         QStringLiteral("C:\\Morvane\\VIMBO_22_NET_3.exe")},
        {QStringLiteral("C:\\Morvane\\Vimbo_22_서버1\\"),
         QStringLiteral("/Down/VIMBO_22_Server_1.exe"),
         QStringLiteral("C:\\Morvane\\VIMBO_22_Server_1.exe")},
        {QStringLiteral("C:\\Morvane\\Vimbo_22_서버2\\"),
         QStringLiteral("/Down/VIMBO_22_Server_2.exe"),
         QStringLiteral("C:\\Morvane\\VIMBO_22_Server_2.exe")},
        {QStringLiteral("C:\\Morvane\\Vimbo_22_서버3\\"),
         QStringLiteral("/Down/VIMBO_22_Server_3.exe"),
         QStringLiteral("C:\\Morvane\\VIMBO_22_Server_3.exe")},
    };
    return rows;
}

// The tested file stands for its whole group: when it exists, none of the group is fetched. It
// must also be among the group's files, or the group would be fetched again at every start.
const QList<TemplateGroup>& templateGroups() {
    auto one = [](const char* name) {
        return TemplateGroup{QString::fromUtf8(name), {QString::fromUtf8(name)}};
    };
    static const QList<TemplateGroup> groups = {
        {QStringLiteral("R_MaeIB_SB_PRT_2.fr3"),
         {QStringLiteral("R_MaeIB_SB_PRT_2.fr3"), QStringLiteral("V_PM_A2_SR_HAP.fr3"),
          QStringLiteral("V_PM_A4_Hap_2.fr3")}},
        one("V_GR_YS_PRT_1_240610.fr3"),
        one("V_GR_21_2_YS.fr3"),
        {QStringLiteral("V_GJ_WJ_Gong_SaeRo11.fr3"),
         {QStringLiteral("V_WJ_GaRo_11ca1.fr3"), QStringLiteral("V_WJ_SaeRo_11ca1.fr3"),
          QStringLiteral("V_GJ_WJ_Gong_GaRo11.fr3"), QStringLiteral("V_GJ_WJ_Gong_SaeRo11.fr3")}},
        one("Top_S_Name_1.fr3"),
        {QStringLiteral("V_WJ_Gong_2a2.fr3"),
         {QStringLiteral("V_WJ_Gong_2a2.fr3"), QStringLiteral("V_WJ_Gong_1a2.fr3")}},
        one("V_WJ_BiGo_11b1.fr3"),
        one("V_WJ_BiGo_22_230630.fr3"),
        one("nR_WJ_Pay1.fr3"),
        one("V_WJ_BiGo_11_Top_Memo.fr3"),
        one("V_WJ_MaeChul_1.fr3"),
    };
    return groups;
}

namespace {

// Windows paths of the installer table map to this platform's separators.
QString localPath(const QString& path) {
    // The explicit replacement is needed because fromNativeSeparators leaves backslashes alone on
    // platforms whose separator is a slash. "C:\A\B" becomes "C:/A/B" everywhere.
    return QDir::fromNativeSeparators(QString(path).replace('\\', '/'));
}

bool fetchIfServer(download::DownloadRun& run, const QString& server, const QString& path,
                   const QString& target, Kind kind) {
    // Without a server no request is sent and the run's state stays as it was.
    if (server.isEmpty()) return false;
    return run.fetch(download::joinUrl(server, path), target, kind) == Result::Fetched;
}

}  // namespace

// Returns only the installers fetched by this call, and nothing at all when VU_VAD.exe is already
// in the program folder. The folder must end with a separator, since the name is appended
// directly.
QStringList fetchFaxInstallers(const QString& programFolder, const QString& installerServer,
                               const QList<InstallerRow>& installers, download::DownloadRun& run) {
    QStringList fetched;
    if (QFileInfo::exists(programFolder + QStringLiteral("VU_VAD.exe"))) return fetched;
    for (const InstallerRow& row : installers) {
        if (!QFileInfo(localPath(row.installFolder)).isDir()) continue;
        const QString target = localPath(row.savedAs);
        // An installer saved earlier is not looked for, so it is fetched again and replaced. As a
        // Program it is refused from a source programSourceAllowed rejects.
        if (fetchIfServer(run, installerServer, row.urlPath, target, Kind::Program))
            fetched << target;
    }
    return fetched;
}

// The postal archive is an ordinary zip file of stored or deflated entries.
bool unpackArchive(const QString& zipFile, const QString& folder) {
    // False means only that the archive could not be opened; entries that are skipped or cannot be
    // written still give true.
    ZipArchive zip;
    if (!zip.open(zipFile)) return false;
    const QString root = QDir(folder).absolutePath();
    const QDir rootDir(root);
    for (const ZipArchive::Entry& e : zip.entries()) {
        const QString& name = e.name;
        // Names are judged after cleaning: "a/../b.txt" becomes "b.txt" and is kept, while
        // "../b.txt" stays outside the root and is skipped.
        const QString cleaned = QDir::cleanPath(root + QLatin1Char('/') + name);
        const QString relative = rootDir.relativeFilePath(cleaned);
        // An entry whose path leaves the folder is skipped.
        if (name.startsWith(QLatin1Char('/')) || relative.startsWith(QStringLiteral("..")) ||
            relative.isEmpty() || relative == QStringLiteral("."))
            continue;
        // The entry's own name is asked, because cleanPath drops the trailing slash that marks a
        // folder.
        if (name.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(cleaned);
            continue;
        }
        QByteArray content;
        if (!zip.read(e, content)) continue;  // an entry that cannot be read is left out
        // An archive need not hold entries for its folders, so the parent is made for each file.
        QDir().mkpath(QFileInfo(cleaned).absolutePath());
        QFile out(cleaned);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(content);
    }
    return true;
}

// Expects a trailing separator. "C:/Users/Temp/" has 14 characters, so the five from index 8 are
// "/Temp" and it matches; without the last slash it would not. The comparison is case-sensitive.
bool runsFromTemp(const QString& programFolder) {
    const int n = qMin(int(programFolder.size()), 100);
    return n >= 6 && programFolder.mid(n - 6, 5) == QStringLiteral("/Temp");
}

void runStartupDownloads(const QString& folder, const Servers& servers, download::DownloadRun& run,
                         const std::function<void()>& faxStep) {
    // The downloader's presence decides for both files. It is fetched last, so a start cut short
    // between the two repeats both next time.
    if (!QFileInfo::exists(folder + kDownloaderName)) {
        fetchIfServer(run, servers.download,
                      QStringLiteral("/Down/Vimbo_Down_22/") + kDownloaderMarker,
                      folder + kDownloaderMarker, Kind::Marker);
        fetchIfServer(run, servers.download,
                      QStringLiteral("/Down/Vimbo_Down_22/") + kDownloaderName,
                      folder + kDownloaderName, Kind::Program);
    }
    // A copy running from a Temp folder gets the downloader only: no folders, no unpacking, no fax
    // step and no templates.
    if (runsFromTemp(folder)) return;

    QDir(folder).mkpath(QStringLiteral("Temp"));
    QDir(folder).mkpath(QStringLiteral("CFG"));

    if (!QFileInfo::exists(folder + QStringLiteral("vosk_Post.mdb")) &&
        QFileInfo::exists(folder + QStringLiteral("vosk_Post.zip"))) {
        unpackArchive(folder + QStringLiteral("vosk_Post.zip"), folder);
        // Unpacking holds up the event loop, so events that piled up meanwhile are handled before
        // going on.
        QCoreApplication::processEvents();
    }

    // Calling an empty std::function would throw, so a caller may leave this step out.
    if (faxStep) faxStep();

    // This folder is not made above; fetch creates the target's folder when it saves the first
    // file.
    const QString reports = folder + QStringLiteral("Report_V/");
    for (const TemplateGroup& group : templateGroups()) {
        if (QFileInfo::exists(reports + group.tested)) continue;
        for (const QString& file : group.files)
            fetchIfServer(run, servers.download, QStringLiteral("/Down/V_22/Down__fr3/") + file,
                          reports + file, Kind::Data);
    }
    // The first picture stands for both, as the tested file does for a template group.
    if (!QFileInfo::exists(folder + QStringLiteral("1_01.png")))
        for (const char* picture : {"1_01.png", "1_02.png"})
            fetchIfServer(run, servers.download,
                          QStringLiteral("/Down/V_22/Imege/") + QLatin1String(picture),
                          folder + QLatin1String(picture), Kind::Data);
    // The local name differs from the one on the server. Its hash is still looked up under the
    // server's name, because fetch takes the name from the URL.
    const QString ledger = reports + QStringLiteral("V_집계_업체별_그룹원장_22b.fr3");
    if (!QFileInfo::exists(ledger))
        fetchIfServer(run, servers.download, QStringLiteral("/Down/V_Ulm/V_JG_GG_TT_GB_2b.fr3"),
                      ledger, Kind::Data);
}

}  // namespace vimbo::startup
