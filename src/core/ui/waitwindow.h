#pragma once
// A small wait window for work that runs on another thread: shown over the
// parent while done() is false and the deadline has not passed; the window
// keeps painting and cannot be closed meanwhile, and nothing else of the
// program takes input.
#include <QDeadlineTimer>
#include <QString>
#include <functional>

class QWidget;

namespace vimbo::ui {

void waitInWindow(QWidget* parent, const QString& text, const std::function<bool()>& done,
                  QDeadlineTimer deadline);

// waitInWindow over parent with text, as a waiter the engine calls.
using Waiter = std::function<void(const std::function<bool()>& done, QDeadlineTimer deadline)>;
Waiter windowWaiter(QWidget* parent, const QString& text);

// The text of the tax agent's wait.
inline const QString kAgentWaitText =
    QStringLiteral("전자세금계산서 연동 프로그램과 통신하고 있습니다. 잠시만 기다려 주십시오...");

}  // namespace vimbo::ui
