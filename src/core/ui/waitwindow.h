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

// A save that waits for another PC (an import, a data reset, a save holding
// the same row: core/db/savewait.h): a wait window over the active window and
// the wait cursor while it waits.
void installSaveWaitWindow();
inline const QString kSaveWaitText = QStringLiteral(
    "다른 PC에서 자료 불러오기나 자료 초기화 같은 전체 작업이 진행중이거나 같은 자료를 "
    "저장하고 있습니다.\n그 작업이 끝나는 대로 저장합니다. 잠시만 기다려주세요...");

}  // namespace vimbo::ui
