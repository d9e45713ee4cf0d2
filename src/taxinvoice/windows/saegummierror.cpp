/*
 * Shows a list of report lines as unwrapped, fixed-pitch text in a dialog of fixed size that
 * closes by its button or F12. The constructor builds the window once, and showReport replaces the
 * text on each call, so one instance can serve several reports.
 */
#include "taxinvoice/windows/saegummierror.h"

#include <QAction>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vimbo::taxinvoice {

namespace {

// 굴림체 where it is installed, else a Hangul monospace font of this machine.
QFont reportFont() {
    // The first installed family wins. The first two entries are the Korean and the Latin name of
    // one font, since a system may list it under either.
    for (const QString& family : {QStringLiteral("굴림체"), QStringLiteral("GulimChe"),
                                  QStringLiteral("NanumGothicCoding")})
        if (QFontDatabase::families().contains(family)) return QFont(family, 10);
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(10);
    return f;
}

}  // namespace

TSaeGumMi_Error::TSaeGumMi_Error(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SaeGumMi_Error"));
    setWindowTitle(QStringLiteral("전자세금계산서 전송결과"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* top = new QVBoxLayout(this);
    // The hidden menu of shortcuts.
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* keys = bar->addMenu(QStringLiteral("단축키"));
    QAction* close = keys->addAction(QStringLiteral("닫기"));
    close->setShortcut(Qt::Key_F12);
    QAction* next = keys->addAction(QStringLiteral("연속입력"));
    next->setShortcut(Qt::Key_F6);
    // The menu bar is hidden below, and a shortcut needs a visible widget that holds its action.
    // Adding the action to the dialog itself keeps F12 working.
    addAction(close);
    addAction(next);
    bar->hide();
    MemoLog = new QPlainTextEdit(this);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    MemoLog->setFont(reportFont());
    // Long lines scroll sideways instead of wrapping, so columns lined up with spaces stay
    // aligned.
    MemoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    top->addWidget(MemoLog, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    RzBitBtn2 = new QPushButton(QStringLiteral("닫기(F12)"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    RzBitBtn2->setAutoDefault(false);
    buttons->addWidget(RzBitBtn2);
    top->addLayout(buttons);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TSaeGumMi_Error::RzBitBtn2Click);
    connect(close, &QAction::triggered, this, &TSaeGumMi_Error::RzBitBtn2Click);
    setFixedSize(640, 480);
}

// Clears the earlier report first; an empty list therefore leaves the box empty. Each entry starts
// a paragraph of its own.
void TSaeGumMi_Error::showReport(const QStringList& lines) {
    MemoLog->clear();
    for (const QString& l : lines) MemoLog->appendPlainText(l);
}

void TSaeGumMi_Error::RzBitBtn2Click() { close(); }

}  // namespace vimbo::taxinvoice
