/*
 * Builds a bare main window: an empty central panel and a status bar label with the program
 * folder's path, read once here, so the folder has to be set before construction.
 */
#include "mainwindow.h"

#include <QLabel>
#include <QStatusBar>

#include "core/dm1.h"
#include "core/programfolder.h"

namespace vimbo {

TMain_Form::TMain_Form(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Main_Form"));
    setWindowTitle(QStringLiteral("Vimbo 판매관리"));
    resize(1280, 800);
    auto* center = new QWidget(this);
    center->setObjectName(QStringLiteral("Main_Panel1"));
    setCentralWidget(center);
    auto* folder = new QLabel(ProgramFolder::path(), this);
    folder->setObjectName(QStringLiteral("Main_FilePath_Label1"));
    statusBar()->addPermanentWidget(folder);
}

}  // namespace vimbo
