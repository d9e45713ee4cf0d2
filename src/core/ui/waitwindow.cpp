#include "core/ui/waitwindow.h"

#include <QApplication>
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

#include "core/db/savewait.h"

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

// A small window saying what is waited for, with a busy bar.
void dress(QDialog& window, const QString& name, const QString& text) {
    window.setObjectName(name);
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
}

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
    dress(window, QStringLiteral("WaitWindow"), text);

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

void installSaveWaitWindow() {
    // One window for the whole wait of a save; the save runs on this thread and
    // lets the windows paint between its steps. A save that starts inside
    // another's wait (a timer's) shares its window.
    static QPointer<WaitDialog> window;
    static int waiting = 0;
    db::setSaveWaitHandler([](db::SaveWait event) {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) return;
        switch (event) {
            case db::SaveWait::Begin:
                if (waiting++ > 0) break;
                QApplication::setOverrideCursor(Qt::WaitCursor);
                window = new WaitDialog(QApplication::activeWindow());
                dress(*window, QStringLiteral("SaveWaitWindow"), kSaveWaitText);
                window->show();
                break;
            case db::SaveWait::Step:
                break;
            case db::SaveWait::End:
                if (waiting == 0) return;
                // Presses made during the last step wait in the queue: they
                // meet the modal window still standing and are dropped, not
                // run once the save is done.
                if (waiting == 1) QCoreApplication::processEvents();
                if (--waiting > 0) return;
                delete window.data();
                QApplication::restoreOverrideCursor();
                return;
        }
        // The wait window is modal: a click or key meant for another window
        // while the save waits is dropped, not kept to press a save again
        // once this one is done.
        QCoreApplication::processEvents();
    });
}

}  // namespace vimbo::ui
