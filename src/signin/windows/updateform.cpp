/*
 * Builds the frameless window shown during an update, in one of two looks chosen by the
 * constructor's flag. The four widgets are created and laid out in both looks and the two not
 * needed are hidden, so the public pointers are valid either way. During a download, progress()
 * moves the bar and repaints.
 */
#include "signin/windows/updateform.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace vimbo::signin {

namespace {
// Draws a circle with two hands in code, so no image file is needed.
QPixmap hourglass() {
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2b, 0x5f, 0xb3), 3));
    p.drawEllipse(4, 4, 40, 40);
    p.drawLine(24, 24, 24, 10);
    p.drawLine(24, 24, 34, 28);
    return pm;
}
}  // namespace

TUpDate_fm::TUpDate_fm(bool restartLook)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("UpDate_fm"));
    setWindowTitle(QStringLiteral("자동업그레이드"));
    auto* layout = new QVBoxLayout(this);
    L_Titile = new QLabel(QStringLiteral("Morvane -  자동업그레이드중..."), this);
    L_Titile->setObjectName(QStringLiteral("L_Titile"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    auto* row = new QHBoxLayout;
    Image_Timne = new QLabel(this);
    Image_Timne->setObjectName(QStringLiteral("Image_Timne"));
    Image_Timne->setPixmap(hourglass());
    L_Message = new QLabel(QStringLiteral("잠시만 기다려 주세요..........."), this);
    L_Message->setObjectName(QStringLiteral("L_Message"));
    row->addWidget(Image_Timne);
    row->addWidget(L_Message, 1);
    layout->addWidget(L_Titile);
    layout->addWidget(ProgressBar);
    layout->addLayout(row);

    QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 1920;
    if (restartLook) {
        L_Titile->hide();
        ProgressBar->hide();
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
        setFixedSize(645, 75);
    } else {
        Image_Timne->hide();
        L_Message->hide();
        // Screens up to 1080 wide get four fifths of their width, so 1000 gives 800; a 1920 screen
        // gives 1080.
        resize(screenWidth <= 1080 ? screenWidth - screenWidth / 5 : 1080, sizeHint().height());
    }
    // rect() is in the window's own coordinates, so this centres it; the size has to be settled
    // before.
    if (screen) move(screen->geometry().center() - rect().center());
}

void TUpDate_fm::progress(qint64 received, qint64 total) {
    // An unknown total leaves the bar alone. The lower limit of 1 matters for files under 1024
    // bytes: a range of 0 to 0 would turn the bar into a busy indicator.
    if (total > 0) {
        // The bar counts kilobytes so that large files stay within its range.
        ProgressBar->setMaximum(int(qMax<qint64>(1, total / 1024)));
        // For 3,000,000 bytes the maximum is 2929, and 1,500,000 received bytes set 1464.
        ProgressBar->setValue(int(qMin(received, total) / 1024));
    }
    repaint();
}

}  // namespace vimbo::signin
