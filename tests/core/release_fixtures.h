#pragma once
// The databases the releases that shipped made (tests/core/data/releases;
// its README says how each was made): one per own step's version that
// shipped, a gzipped gbak backup named own_step_<version>.fbk.gz. Each is
// restored once per test program; a test works on a copy.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

#include "core/appenv.h"

namespace vimbo::test::upgrade {

inline QString releasesFolder() {
    return QStringLiteral(VIMBO_SOURCE_DIR "/tests/core/data/releases");
}

// The own step's versions that shipped, each with the backup its release made.
inline std::map<int, QString> shippedReleases() {
    static const QRegularExpression name(QStringLiteral("^own_step_(\\d+)\\.fbk\\.gz$"));
    std::map<int, QString> out;
    const QDir dir(releasesFolder());
    for (const QString& file : dir.entryList(QDir::Files))
        if (const QRegularExpressionMatch m = name.match(file); m.hasMatch())
            out[m.captured(1).toInt()] = dir.filePath(file);
    return out;
}

inline void runTool(const QString& program, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ASSERT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    ASSERT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAll().toStdString();
}

// The database of the release whose own step is version, restored once.
inline QString restoredRelease(int version) {
    static QTemporaryDir dir;
    static std::map<int, QString> restored;
    if (const auto it = restored.find(version); it != restored.end()) return it->second;
    prepareFirebirdEnvironment();
    const auto shipped = shippedReleases();
    const auto packed = shipped.find(version);
    EXPECT_NE(packed, shipped.end()) << "no database of own step " << version;
    if (packed == shipped.end()) return {};
    const QString backup = dir.filePath(QStringLiteral("OWN_STEP_%1.FBK").arg(version));
    gzFile in = gzopen(QFile::encodeName(packed->second).constData(), "rb");
    EXPECT_NE(in, nullptr) << packed->second.toStdString();
    QFile out(backup);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    char buffer[65536];
    for (int n; in && (n = gzread(in, buffer, sizeof buffer)) > 0;) out.write(buffer, n);
    if (in) gzclose(in);
    out.close();
    const QString path = dir.filePath(QStringLiteral("OWN_STEP_%1.FDB").arg(version));
    runTool(QStringLiteral("gbak"), {QStringLiteral("-c"), backup, path});
    restored[version] = path;
    return path;
}

// A writable copy of it in folder, as the program folder's data file.
inline QString copyOfRelease(int version, const QString& folder) {
    const QString path = folder + QStringLiteral("/V_22_DATA.FDB");
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(restoredRelease(version), path));
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

}  // namespace vimbo::test::upgrade
