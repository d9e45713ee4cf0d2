#pragma once
// Drives modal windows of window tests: the test arms it before the click that
// opens the window, and it acts on the window once it shows.
#include <QApplication>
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
            // The wait window of work on another thread is not the one awaited.
            if (!w || !w->isVisible() || w->objectName() == QLatin1String("WaitWindow")) return;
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

}  // namespace vimbo::test
