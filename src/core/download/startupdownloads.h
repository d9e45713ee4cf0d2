#pragma once
// The files a program folder needs beside the program, fetched at every start
// when missing: the downloader and its marker, the working folders, the postal
// database unpacked from its archive, the fax program's installers, report
// templates and pictures. Present files are never fetched again; failures are
// silent and the file is tried at the next start.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/download/download.h"

namespace vimbo::startup {

// The download servers (VOSK_CONFIG.INI [DATABASE] DOWNLOAD_SERVER and
// INSTALLER_SERVER); an empty one fetches nothing from it.
struct Servers {
    QString download;
    QString installer;
    static Servers fromSettings();
};

// One installer of the fax program: fetched when its install folder exists.
struct InstallerRow {
    QString installFolder;
    QString urlPath;
    QString savedAs;
};
// The six standard Windows install folders (none of them exists on this platform).
const QList<InstallerRow>& standardInstallers();

// A group of report templates, fetched whole when its first file is missing.
struct TemplateGroup {
    QString tested;
    QStringList files;
};
const QList<TemplateGroup>& templateGroups();

// The downloader program and its marker file.
inline const QString kDownloaderName = QStringLiteral("Vimbo_Down");
inline const QString kDownloaderMarker = QStringLiteral("Vimbo_Down_V_22.INI");

// The fax-program check: nothing when "VU_VAD.exe" is in the folder; else
// every installer whose install folder exists is fetched. Returns the saved
// installers that passed the checks.
QStringList fetchFaxInstallers(const QString& programFolder, const QString& installerServer,
                               const QList<InstallerRow>& installers, download::DownloadRun& run);

// Unpacks a zip archive into a folder, recreating folders and overwriting
// files; entries whose path would leave the folder are skipped. False when the
// archive could not be read.
bool unpackArchive(const QString& zipFile, const QString& folder);

// Whether a program folder (with its trailing '/') is a "Temp" folder by the
// old rule: the five characters before the final delimiter, of at most the
// first 100 characters, read "/Temp".
bool runsFromTemp(const QString& programFolder);

// The start-up downloads in their order on a program folder (with its trailing
// '/'); faxStep runs the fax-program check where it belongs.
void runStartupDownloads(const QString& programFolder, const Servers& servers,
                         download::DownloadRun& run, const std::function<void()>& faxStep);

}  // namespace vimbo::startup
