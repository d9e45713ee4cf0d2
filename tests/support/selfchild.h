#pragma once
// The program in a process of its own, for tests that end it from outside (a
// stop signal): the test program starts itself again with one named child
// test, headless, which prints "DATA <file>" for its database and marker
// lines as it goes. Its program folder is the parent's to remove.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace vimbo::test {

// Starts childTest ("Suite.Name") with the further environment values, its
// output and errors merged; false when it could not start.
inline bool startSelfChild(QProcess& child, const QString& childTest,
                           const QList<QPair<QString, QString>>& values) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : values) env.insert(name, value);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=") + childTest});
    return child.waitForStarted(10000);
}

// What the child wrote until marker, or until it ended or a minute passed.
inline QByteArray readUntil(QProcess& child, const QByteArray& marker) {
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (!out.contains(marker) && clock.elapsed() < 60000 && child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        out += child.readAll();
    }
    return out;
}

// The database file the child named on its "DATA " line; empty when none.
inline QString dataFileIn(const QByteArray& out) {
    QString file;
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith("DATA ")) file = QString::fromUtf8(line.mid(5)).trimmed();
    return file;
}

// Removes the child's program folder: the database's folder's parent.
inline void removeProgramFolderOf(const QString& dataFile) {
    if (!dataFile.isEmpty())
        QDir(QDir::cleanPath(QFileInfo(dataFile).absolutePath() + QStringLiteral("/..")))
            .removeRecursively();
}

// The engine's full validation of a database file: "0" (its exit status, with
// nothing written) when the file is clean.
inline QString gfixCheck(const QString& file) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"),
                                     QStringLiteral("-user"), QStringLiteral("SYSDBA"), file});
    if (!p.waitForFinished(60000)) return QStringLiteral("gfix did not finish");
    return QString::number(p.exitCode()) + QString::fromLocal8Bit(p.readAll()).trimmed();
}

}  // namespace vimbo::test
