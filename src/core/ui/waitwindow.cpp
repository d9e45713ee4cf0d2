#include "core/ui/waitwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace vimbo::ui {

namespace {

// Neither Esc nor the close box ends the wait: the work decides.
class WaitDialog : public QDialog {
  public:
    explicit WaitDialog(QWidget* parent) : QDialog(parent) {}

  protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }
};

}  // namespace

void waitInWindow(QWidget* parent, const QString& text, const std::function<bool()>& done,
                  QDeadlineTimer deadline) {
    // A quick answer shows no window: meanwhile the program paints but takes no input.
    QElapsedTimer quick;
    quick.start();
    while (!done() && !deadline.hasExpired() && quick.elapsed() < 200) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        QThread::msleep(5);
    }
    if (done() || deadline.hasExpired()) return;

    WaitDialog window(parent);
    window.setObjectName(QStringLiteral("WaitWindow"));
    window.setWindowTitle(QStringLiteral("잠시만 기다려주세요"));
    window.setWindowFlag(Qt::WindowCloseButtonHint, false);
    window.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    window.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(text, &window);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* bar = new QProgressBar(&window);
    bar->setRange(0, 0);  // busy, no end known
    layout->addWidget(bar);
    window.resize(420, window.sizeHint().height());

    QEventLoop loop;
    QTimer poll;
    poll.setInterval(25);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired()) loop.quit();
    });
    poll.start();
    window.show();
    loop.exec();
    poll.stop();
    window.hide();
}

Waiter windowWaiter(QWidget* parent, const QString& text) {
    QPointer<QWidget> owner(parent);
    return [owner, text](const std::function<bool()>& done, QDeadlineTimer deadline) {
        waitInWindow(owner.data(), text, done, deadline);
    };
}

}  // namespace vimbo::ui
