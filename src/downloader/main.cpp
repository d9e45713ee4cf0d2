// Vimbo_Down: fetches the programs named by marker files in its own folder
// when they are missing, starts them and ends.
#include <QApplication>
#include <QFileInfo>

#include "main_prg.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane 자동다운로드 실행"));
    QApplication::setApplicationDisplayName(QStringLiteral("Morvane 자동다운로드 실행"));
    vimbo::downloader::TForm1 form(
        QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
    form.FormCreate();
    form.show();
    return app.exec();
}
