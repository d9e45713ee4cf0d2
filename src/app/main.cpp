#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/windows/registerall.h"
#include "core/appenv.h"
#include "core/backup/exitbackup.h"
#include "core/db/dberror.h"
#include "core/dm1.h"
#include "core/schema/freshdb.h"
#include "core/inifile.h"
#include "core/db/keys.h"
#include "core/slips/unfinishedslips.h"
#include "core/session.h"
#include "core/upgrade/schemaupgrade.h"
#include "core/configkeys.h"
#include "core/mainform/mainform.h"
#include "core/mainform/messageform.h"
#include "core/mainform/waitforms.h"
#include "core/money/duewriter.h"
#include "core/stopsignals.h"
#include "core/mainform/splash.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/ui/waitwindow.h"
#include "core/ui/windowshell.h"
#include "customers/customerhub.h"
#include "signin/windows/loginrepairs.h"
#include "signin/windows/loginwindow.h"
#include "signin/windows/selfupdate.h"
#include "platform/loopbackagent.h"

using namespace vimbo;

namespace {

// A first start creates the database file with the full schema. An existing
// file is left as it is: the sign-in brings an older one up to date under its
// markers, which default rows written here would wrongly mark as done.
bool prepareLocalDatabase() {
    const QString dataFile = ProgramFolder::dataFile();
    try {
        if (!QFileInfo::exists(dataFile)) createFreshDatabase(dataFile, TDM1::databasePassword());
    } catch (const db::DbError& e) {
        ui::showMessage(QStringLiteral("[ 자료파일 오류 ]\r\r자료파일을 열 수 없습니다.\r%1\r\r%2")
                            .arg(dataFile, e.message()),
                        ui::Icon::Error);
        return false;
    } catch (const std::exception& e) {
        ui::showMessage(
            QStringLiteral("[ 자료파일 오류 ]\r\r자료파일을 만들 수 없습니다.\r%1\r\r%2")
                .arg(dataFile, ui::userText(e)),
            ui::Icon::Error);
        return false;
    }
    return true;
}

// The templates shipped beside the program fill a program folder's Report_V
// where a template is missing; a shop's edited templates are never overwritten.
void installShippedTemplates() {
    for (const QString& folder : {QStringLiteral("Report_V"), QStringLiteral("REPO_출력물")}) {
        const QDir shipped(QCoreApplication::applicationDirPath() + QLatin1Char('/') + folder);
        const QString target = ProgramFolder::sub(folder);
        if (!shipped.exists() || QDir(shipped).canonicalPath() == QDir(target).canonicalPath())
            continue;
        for (const QFileInfo& f : shipped.entryInfoList(QDir::Files))
            if (!QFileInfo::exists(target + f.fileName()))
                QFile::copy(f.absoluteFilePath(), target + f.fileName());
    }
}

// A key that cannot be had closes every window but the main one; a broken
// counter table ends the program.
void installKeyFailureHandlers() {
    setKeyFailureHandler([](const QString&) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<TMain_Form*>(w)) w->close();
    });
    setBrokenCounterHandler([](const QString&) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<TMain_Form*>(w)) main->setWindowTitle(QStringLiteral("Morvane"));
        QCoreApplication::exit(1);
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    ui::useKoreanDates();
    // The last guard: no exception thrown in a window's handler ends the program.
    ui::Application app(argc, argv);
    // The copy started by the self-update replaces the program file and ends;
    // it creates no folder and opens no database.
    if (signin::isRestartMode(app.arguments())) {
        signin::RestartActions actions;
        return signin::runRestartMode(app.arguments(), QCoreApplication::applicationFilePath(), actions);
    }
    ProgramFolder::setPath(
        ProgramFolder::resolve(app.arguments(), QCoreApplication::applicationDirPath()));
    prepareFirebirdEnvironment();
    // Copies an exit backup left when its program was killed do not stay.
    for (const QString& volume : backup::backupVolumes(ProgramFolder::path()))
        backup::removeStaleBackupFiles(backup::backupFolder(volume, ProgramFolder::path()));
    // A stop signal closes the main window through its close path (before the
    // first attach, so that the engine's own handler chains to ours).
    installStopSignals([] {
        if (Main_Form)
            Main_Form->closeOnSignal();
        else
            QCoreApplication::exit(0);
    });
    ui::installQtKorean();
    ui::installMessageBoxes();
    ui::installSaveWaitWindow();
    installShippedTemplates();

    auto* splash = new TMain_Splash_Form;
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    QApplication::setApplicationName(QStringLiteral("Vimbo_22"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vimbo_22"));
    signin::installMainFormServices();
    registerAllWindows();
    // The local stand-in of the e-tax-invoice agent, where VIMBO_EDI_STANDIN names its port.
    platform::installLoopbackAgentFromEnvironment();
    installKeyFailureHandlers();
    // Repair O at sign-in removes the slips left unfinished, as the main window's clean-up does.
    upgrade::setUnfinishedSlipCleanup([](db::Connection& conn) {
        mainform::removeUnfinishedSlips(conn, QDate::fromString(session().workingDate, QStringLiteral("yyyy-MM-dd")));
    });

    TDM1 dm;
    DM1 = &dm;
    installLostConnectionEnd(dm);
    if (!prepareLocalDatabase()) {
        delete splash;
        DM1 = nullptr;
        return 1;
    }

    int rc = 0;
    {
        TMain_Form main;
        customers::customerHub().widenTextColumns = [&main] { signin::runTextColumnWidening(*DM1, main); };
        main.setSplash(splash);
        main.FormCreate(app.arguments());
        delete splash;
        if (main.signedIn() && !main.terminating()) {
            // What is due is written from now on, off the clerk's path.
            money::DueWriter::start(DM1->pFIBDatabase1->options());
            QObject::connect(money::DueWriter::running(), &money::DueWriter::backlog, &main,
                             &TMain_Form::showDueBacklog);
            main.show();
            rc = app.exec();
        }
        money::DueWriter::stop();
        // A stop signal ended every loop first; the windows close now.
        main.finishSignalClose();
    }
    DM1 = nullptr;
    return rc;
}
