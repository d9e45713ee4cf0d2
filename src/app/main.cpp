#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "core/appenv.h"
#include "core/codec.h"
#include "core/dm1.h"
#include "core/freshdb.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "mainwindow.h"

using namespace vimbo;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vimbo_22"));
    ProgramFolder::setPath(ProgramFolder::resolve(app.arguments(), QCoreApplication::applicationDirPath()));
    prepareFirebirdEnvironment();

    ui::setMessageHandler({[](const QString& text, ui::Icon icon) {
                               QMessageBox box(icon == ui::Icon::Error     ? QMessageBox::Critical
                                               : icon == ui::Icon::Warning ? QMessageBox::Warning
                                                                           : QMessageBox::Information,
                                               QStringLiteral("확인"), ui::displayText(text), QMessageBox::Ok);
                               box.exec();
                           },
                           [](const QString& text) {
                               return QMessageBox::question(nullptr, QStringLiteral("확인"), ui::displayText(text)) ==
                                      QMessageBox::Yes;
                           }});

    TDM1 dm;
    DM1 = &dm;
    const QString dataFile = ProgramFolder::dataFile();
    try {
        if (!QFileInfo::exists(dataFile)) createFreshDatabase(dataFile, TDM1::databasePassword());
        dm.connectBusiness(dataFile);
        ensureSchema(*dm.pFIBDatabase1);
    } catch (const db::DbError& e) {
        ui::showMessage(QStringLiteral("[ 자료파일 오류 ]\r\r자료파일을 열 수 없습니다.\r%1\r\r%2").arg(dataFile, e.message()),
                        ui::Icon::Error);
        return 1;
    } catch (const std::exception& e) {
        ui::showMessage(QStringLiteral("[ 자료파일 오류 ]\r\r자료파일을 만들 수 없습니다.\r%1\r\r%2")
                            .arg(dataFile, QString::fromUtf8(e.what())),
                        ui::Icon::Error);
        return 1;
    }

    TMain_Form main;
    main.show();
    int rc = app.exec();
    DM1 = nullptr;
    return rc;
}
