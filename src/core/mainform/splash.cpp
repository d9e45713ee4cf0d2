/*
 * Draws a borderless, always-on-top window by hand, without child widgets. The constructor fixes
 * its size and centres it, and paintEvent fills a gradient and writes three centred texts at
 * offsets chosen for that size.
 */
#include "core/mainform/splash.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace vimbo {

TMain_Splash_Form::TMain_Splash_Form(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Main_Splash_Form"));
    setFixedSize(460, 260);
    // The available geometry leaves out task bars and docks. With no primary screen the window is
    // simply not moved.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TMain_Splash_Form::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0x2b, 0x5f, 0xb3));
    g.setColorAt(1, QColor(0x0f, 0x2c, 0x5c));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPointSize(32);
    f.setBold(true);
    p.setFont(f);
    // The text bands span y 50-140, 150-190 and 210-240, so they stay apart within the fixed
    // height of 260.
    p.drawText(QRect(0, 50, width(), 90), Qt::AlignCenter, QStringLiteral("Vimbo-22"));
    f.setPointSize(13);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 150, width(), 40), Qt::AlignCenter,
               QStringLiteral("(단일/네트웩/인터넷/서버)"));
    f.setPointSize(10);
    p.setFont(f);
    p.drawText(QRect(0, 210, width(), 30), Qt::AlignCenter,
               QStringLiteral("프로그램을 시작하는 중입니다..."));
}

}  // namespace vimbo
