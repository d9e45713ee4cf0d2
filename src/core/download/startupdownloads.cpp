#include "core/download/startupdownloads.h"

#include <zlib.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/mainform/builtinsettings.h"

namespace vimbo::startup {

using download::Kind;
using download::Result;

Servers Servers::fromSettings() {
    return {builtinSetting(QStringLiteral("DOWNLOAD_SERVER")).trimmed(),
            builtinSetting(QStringLiteral("INSTALLER_SERVER")).trimmed()};
}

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
    return QDir::fromNativeSeparators(QString(path).replace('\\', '/'));
}

bool fetchIfServer(download::DownloadRun& run, const QString& server, const QString& path,
                   const QString& target, Kind kind) {
    if (server.isEmpty()) return false;
    return run.fetch(download::joinUrl(server, path), target, kind) == Result::Fetched;
}

}  // namespace

QStringList fetchFaxInstallers(const QString& programFolder, const QString& installerServer,
                               const QList<InstallerRow>& installers, download::DownloadRun& run) {
    QStringList fetched;
    if (QFileInfo::exists(programFolder + QStringLiteral("VU_VAD.exe"))) return fetched;
    for (const InstallerRow& row : installers) {
        if (!QFileInfo(localPath(row.installFolder)).isDir()) continue;
        const QString target = localPath(row.savedAs);
        if (fetchIfServer(run, installerServer, row.urlPath, target, Kind::Program))
            fetched << target;
    }
    return fetched;
}

namespace {

quint16 le16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
quint32 le32(const uchar* p) {
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// Raw deflate data of an archive entry.
bool inflateRaw(const QByteArray& in, qint64 expected, QByteArray& out) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    out.resize(expected);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const bool ok = rc == Z_STREAM_END && qint64(z.total_out) == expected;
    inflateEnd(&z);
    return ok;
}

}  // namespace

// The postal archive is an ordinary zip file: its central directory lists the
// entries, each stored or deflated. (The zip library of the Excel writer and
// a second zip library cannot share one process: their symbols clash.)
bool unpackArchive(const QString& zipFile, const QString& folder) {
    QFile file(zipFile);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray zip = file.readAll();
    const auto* data = reinterpret_cast<const uchar*>(zip.constData());
    const qint64 size = zip.size();
    // The end-of-central-directory record, searched from the end (comment up to 64 KiB).
    qint64 eocd = -1;
    for (qint64 i = size - 22; i >= 0 && i >= size - 22 - 65535; --i)
        if (le32(data + i) == 0x06054b50) {
            eocd = i;
            break;
        }
    if (eocd < 0) return false;
    const int count = le16(data + eocd + 10);
    qint64 at = le32(data + eocd + 16);

    const QString root = QDir(folder).absolutePath();
    const QDir rootDir(root);
    for (int n = 0; n < count; ++n) {
        if (at + 46 > size || le32(data + at) != 0x02014b50) return false;
        const int method = le16(data + at + 10);
        const qint64 packed = le32(data + at + 20);
        const qint64 unpacked = le32(data + at + 24);
        const int nameLen = le16(data + at + 28);
        const int extraLen = le16(data + at + 30);
        const int commentLen = le16(data + at + 32);
        const qint64 local = le32(data + at + 42);
        if (at + 46 + nameLen > size) return false;
        const QByteArray rawName(reinterpret_cast<const char*>(data + at + 46), nameLen);
        const bool utf8 = le16(data + at + 8) & 0x0800;
        at += 46 + nameLen + extraLen + commentLen;

        QString name = utf8 ? QString::fromUtf8(rawName) : QString::fromLocal8Bit(rawName);
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString cleaned = QDir::cleanPath(root + QLatin1Char('/') + name);
        const QString relative = rootDir.relativeFilePath(cleaned);
        // An entry whose path leaves the folder is skipped.
        if (name.startsWith(QLatin1Char('/')) || relative.startsWith(QStringLiteral("..")) ||
            relative.isEmpty() || relative == QStringLiteral("."))
            continue;
        if (name.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(cleaned);
            continue;
        }
        if (local + 30 > size || le32(data + local) != 0x04034b50) continue;
        const qint64 body = local + 30 + le16(data + local + 26) + le16(data + local + 28);
        if (body + packed > size) continue;
        const QByteArray stored(reinterpret_cast<const char*>(data + body), packed);
        QByteArray content;
        if (method == 0)
            content = stored;
        else if (method != 8 || !inflateRaw(stored, unpacked, content))
            continue;  // an entry that cannot be read is left out
        QDir().mkpath(QFileInfo(cleaned).absolutePath());
        QFile out(cleaned);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(content);
    }
    return true;
}

bool runsFromTemp(const QString& programFolder) {
    const int n = qMin(int(programFolder.size()), 100);
    return n >= 6 && programFolder.mid(n - 6, 5) == QStringLiteral("/Temp");
}

void runStartupDownloads(const QString& folder, const Servers& servers, download::DownloadRun& run,
                         const std::function<void()>& faxStep) {
    if (!QFileInfo::exists(folder + kDownloaderName)) {
        fetchIfServer(run, servers.download,
                      QStringLiteral("/Down/Vimbo_Down_22/") + kDownloaderMarker,
                      folder + kDownloaderMarker, Kind::Data);
        fetchIfServer(run, servers.download,
                      QStringLiteral("/Down/Vimbo_Down_22/") + kDownloaderName,
                      folder + kDownloaderName, Kind::Program);
    }
    if (runsFromTemp(folder)) return;

    QDir(folder).mkpath(QStringLiteral("Temp"));
    QDir(folder).mkpath(QStringLiteral("CFG"));

    if (!QFileInfo::exists(folder + QStringLiteral("vosk_Post.mdb")) &&
        QFileInfo::exists(folder + QStringLiteral("vosk_Post.zip"))) {
        unpackArchive(folder + QStringLiteral("vosk_Post.zip"), folder);
        QCoreApplication::processEvents();
    }

    if (faxStep) faxStep();

    const QString reports = folder + QStringLiteral("Report_V/");
    for (const TemplateGroup& group : templateGroups()) {
        if (QFileInfo::exists(reports + group.tested)) continue;
        for (const QString& file : group.files)
            fetchIfServer(run, servers.download, QStringLiteral("/Down/V_22/Down__fr3/") + file,
                          reports + file, Kind::Data);
    }
    if (!QFileInfo::exists(folder + QStringLiteral("1_01.png")))
        for (const char* picture : {"1_01.png", "1_02.png"})
            fetchIfServer(run, servers.download,
                          QStringLiteral("/Down/V_22/Imege/") + QLatin1String(picture),
                          folder + QLatin1String(picture), Kind::Data);
    const QString ledger = reports + QStringLiteral("V_집계_업체별_그룹원장_22b.fr3");
    if (!QFileInfo::exists(ledger))
        fetchIfServer(run, servers.download, QStringLiteral("/Down/V_Ulm/V_JG_GG_TT_GB_2b.fr3"),
                      ledger, Kind::Data);
}

}  // namespace vimbo::startup
