/*
 * Provides three modeless wait windows that run no event loop of their own, so the working code
 * has to drive their painting. The constructors share helpers that build the layout first and then
 * add a label and perhaps a bar. Showing, stepping and keepPainting all end in the same forced
 * paint.
 */
#include "core/mainform/waitforms.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/money/balance.h"

namespace vimbo {

namespace {

// repaint() draws at once, and processEvents then handles what else is pending. Keys and clicks
// stay queued, but timers and posted events can still run, so other slots may be entered during a
// step.
void paintNow(QWidget* w) {
    w->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QLabel* addLabel(QDialog* d, const char* name, const QString& text) {
    auto* l = new QLabel(text, d);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    d->layout()->addWidget(l);
    return l;
}

QProgressBar* addBar(QDialog* d, const char* name, bool textVisible) {
    auto* b = new QProgressBar(d);
    b->setObjectName(QString::fromLatin1(name));
    b->setTextVisible(textVisible);
    b->setRange(0, 100);
    b->setValue(0);
    d->layout()->addWidget(b);
    return b;
}

// Must run before addLabel and addBar, which add to the layout created here. The close button is
// taken away so the title bar offers no way to dismiss the wait.
void setUp(QDialog* d, const char* name, const QString& caption) {
    d->setObjectName(QString::fromLatin1(name));
    d->setWindowTitle(caption);
    d->setModal(false);
    d->setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* l = new QVBoxLayout(d);
    l->setContentsMargins(18, 14, 18, 14);
    d->setMinimumWidth(360);
}

}  // namespace

TMain_Temp_Form::TMain_Temp_Form(QWidget* parent) : QDialog(parent) {
    setUp(this, "Main_Temp_Form", QStringLiteral("잠시만..."));
    RzLabel1 = addLabel(this, "RzLabel1", QStringLiteral("데이터(Data)서버에 재접속중 입니다."));
    // The selector matches the object name given in setUp; a changed name would lose the
    // background.
    setStyleSheet(QStringLiteral("QDialog#Main_Temp_Form { background-color: #eef2f8; }"));
}

void TMain_Temp_Form::keepPainting() { paintNow(this); }

void TMain_Temp_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    paintNow(this);
}

TMain_Temp_Bar_Form::TMain_Temp_Bar_Form(QWidget* parent) : QDialog(parent) {
    setUp(this, "Main_Temp_Bar_Form", QStringLiteral("검색중..."));
    Label6 =
        addLabel(this, "Label6", QStringLiteral("자료를 불러오고있으니 잠시만 기다려주십시요."));
    RzProgressBar1 = addBar(this, "RzProgressBar1", false);
}

void TMain_Temp_Bar_Form::step(int by) {
    // QProgressBar ignores a value above its maximum, so the sum is capped: 98 plus 5 shows 100
    // instead of staying at 98.
    RzProgressBar1->setValue(qMin(RzProgressBar1->maximum(), RzProgressBar1->value() + by));
    paintNow(this);
}

void TMain_Temp_Bar_Form::keepPainting() { paintNow(this); }

void TMain_Temp_Bar_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    paintNow(this);
}

TMain_Temp_Bar_2_Form::TMain_Temp_Bar_2_Form(QWidget* parent) : QDialog(parent) {
    setUp(this, "Main_Temp_Bar_2_Form", QStringLiteral("처리중..."));
    Label6 = addLabel(this, "Label6", QStringLiteral("잠시만 기다려주십시요."));
    RzMeter1 = addBar(this, "RzMeter1", true);
}

void TMain_Temp_Bar_2_Form::start(int maximum) {
    // A range of 0 to 0 would turn the bar into a busy indicator, so an empty job still gets a
    // maximum of 1.
    RzMeter1->setRange(0, qMax(1, maximum));
    // Starting at 1 marks the item in work: with three items the bar shows 1, then 2, 3 and 3
    // after the steps.
    RzMeter1->setValue(1);
    show();
}

void TMain_Temp_Bar_2_Form::step(int by) {
    RzMeter1->setValue(qMin(RzMeter1->maximum(), RzMeter1->value() + by));
    paintNow(this);
}

void TMain_Temp_Bar_2_Form::keepPainting() { paintNow(this); }

void TMain_Temp_Bar_2_Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    paintNow(this);
}


}  // namespace vimbo
