#include "main_prg.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>

#include "core/download/download.h"
#include "core/inifile.h"
#include "core/builtinsettings.h"

namespace vimbo::downloader {

// Our programs carry no ".exe" on this platform, on disk and on the server.
const QList<MarkerEntry>& markerTable() {
    static const QList<MarkerEntry> table = {
        {QStringLiteral("Vimbo_Down_V_22.ini"), QStringLiteral("Vimbo_22"),
         QStringLiteral("/Down/V_22/Vimbo_22")},
        {QStringLiteral("Vimbo_Down_PV_22.ini"), QStringLiteral("Parvel_22"),
         QStringLiteral("/Down/PV_22/Parvel_22")},
        {QStringLiteral("Vimbo_Down_V_Ulm.ini"), QStringLiteral("Vimbo_Ulm"),
         QStringLiteral("/Down/V_Ulm/Vimbo_Ulm")},
        {QStringLiteral("Vimbo_Down_PV_Ulm.ini"), QStringLiteral("Parvel_ULM"),
         QStringLiteral("/Down/PV_ULM/Parvel_ULM")},
    };
    return table;
}

QString findCaseInsensitive(const QString& folder, const QString& name) {
    const QStringList entries =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return e;
    return QString();
}

TForm1::TForm1(const QString& ownFolder, QWidget* parent) : QWidget(parent), folder_(ownFolder) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Morvane 자동다운로드 실행 24/12/15"));
    if (!folder_.endsWith(QLatin1Char('/'))) folder_ += QLatin1Char('/');
}

void TForm1::FormCreate() {
    setWindowFlag(Qt::FramelessWindowHint);
    setMinimumSize(0, 0);
    resize(0, 0);

    // The server comes from the settings file beside the downloader, if any; the
    // downloader writes nothing but the files it fetches.
    const IniFile config(folder_ + QStringLiteral("VOSK_CONFIG.INI"));
    const QString server =
        config
            .readString(QStringLiteral("DATABASE"), QStringLiteral("DOWNLOAD_SERVER"),
                        builtinDefault(QStringLiteral("DOWNLOAD_SERVER")))
            .trimmed();
    download::DownloadRun run;
    for (const MarkerEntry& entry : markerTable()) {
        if (findCaseInsensitive(folder_, entry.marker).isEmpty()) continue;
        QString program = findCaseInsensitive(folder_, entry.program);
        if (program.isEmpty()) {
            if (!server.isEmpty())
                run.fetch(download::joinUrl(server, entry.urlPath), folder_ + entry.program,
                          download::Kind::Program);
            QCoreApplication::processEvents();
            program = entry.program;
        }
        // A program still missing fails to start, quietly.
        QProcess::startDetached(folder_ + program, {}, QDir::currentPath());
    }
}

void TForm1::FormActivate() {
    close();
    QCoreApplication::quit();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (activated_) return;
    activated_ = true;
    // At the first pass of the event loop after the show, also without a screen.
    QTimer::singleShot(0, this, &TForm1::FormActivate);
}

}  // namespace vimbo::downloader
