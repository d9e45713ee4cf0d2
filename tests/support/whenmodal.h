#pragma once
// Drives modal windows of window tests: the test arms it before the click that
// opens the window, and it acts on the window once it shows.
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vimbo::test {

// Runs f on the next modal window that shows, while it lives.
class WhenModal {
  public:
    explicit WhenModal(std::function<void(QWidget*)> f) : f_(std::move(f)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            // The wait windows (of work on another thread, of a save) are not the one awaited.
            if (!w || !w->isVisible() || w->objectName() == QLatin1String("WaitWindow") ||
                w->objectName() == QLatin1String("SaveWaitWindow"))
                return;
            timer_.stop();
            fired = true;
            f_(w);
        });
        timer_.start();
    }
    bool fired = false;

  private:
    std::function<void(QWidget*)> f_;
    QTimer timer_;
};

// Presses Esc as a user does, to the focus widget of the active window, once
// that window is the modal window on top, until no modal window is left. It
// notes each press by the window's object name (a window that needs two
// presses is noted twice) and, as "stuck", a modal window that no key can
// reach because no window is active a few turns of the event loop after the
// one above it closed; that window is closed so that the test goes on.
class EscPresser {
  public:
    EscPresser() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* top = QApplication::activeModalWidget();
            if (!top || !top->isVisible() || top->objectName() == QLatin1String("WaitWindow"))
                return;
            QWidget* active = QApplication::activeWindow();
            if (active != top) {
                if (++idle_ < kTurns) return;
                stuck << top->objectName();
                idle_ = 0;
                top->close();
                return;
            }
            idle_ = 0;
            pressed << top->objectName();
            QPointer<QWidget> to =
                QApplication::focusWidget() ? QApplication::focusWidget() : active;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(to, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            if (to) QApplication::sendEvent(to, &release);
        });
        timer_.start();
    }
    QStringList pressed, stuck;

  private:
    static constexpr int kTurns = 40;
    int idle_ = 0;
    QTimer timer_;
};

}  // namespace vimbo::test
