#pragma once
// Messages to the user. Core code raises them through here so that it needs no
// widget header; the program installs modal boxes, tests install a recorder.
#include <QString>
#include <exception>
#include <functional>

namespace vimbo::ui {

enum class Icon { Information, Warning, Error, Question, None };

struct MessageHandler {
    std::function<void(const QString& text, Icon icon)> show;
    std::function<bool(const QString& text)> askYesNo;
};

void setMessageHandler(MessageHandler handler);
void showMessage(const QString& text, Icon icon = Icon::Information);

// A Yes/No question with its window title and icon ("저장확인" with the warning
// icon, "삭제확인", ...). The program installs a shower of titled questions;
// without one the question goes to the handler above.
inline const QString kQuestionTitle = QStringLiteral("확인");
bool askYesNo(const QString& text, const QString& title = kQuestionTitle,
              Icon icon = Icon::Question);
using TitledQuestion = std::function<bool(const QString& text, const QString& title, Icon icon)>;
void setQuestionHandler(TitledQuestion ask);

// A message box with its own caption. The program installs a shower of
// captioned boxes; without one the message goes to the handler above.
using CaptionedMessageShow =
    std::function<void(const QString& text, const QString& caption, Icon icon)>;
void setCaptionedMessageHandler(CaptionedMessageShow show);
void showMessage(const QString& text, const QString& caption, Icon icon = Icon::Information);

// The edge of every action a user starts: runs it and shows any error it
// throws instead of letting it end the program. The program's own errors show
// their Korean message (the codec's names the field); anything else a general
// Korean message with the error's text. Work that writes runs under the
// transaction runner, which has rolled back by the time the error gets here.
// Returns false when the action failed.
bool runGuarded(const std::function<void()>& action);
// The Korean text shown for an error caught at an edge.
QString errorMessage(const std::exception_ptr& error);
// The text of one caught error: the program's own errors their Korean message,
// anything else its own text.
QString userText(const std::exception& e);
// Shows the error currently being handled (inside a catch block); one the
// program tells otherwise (Error::toldElsewhere) goes to the log only.
void showCurrentError();
bool toldElsewhere(const std::exception_ptr& error);

// An outside program or web page that could not be started: "[ 실행 실패 ]",
// what could not run (a whole sentence) and the file or address tried.
void showStartFailure(const QString& sentence, const QString& target);

// Texts use "\r" for a line break, as the system's messages are written.
QString displayText(const QString& text);

}  // namespace vimbo::ui
