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
// Shows the error currently being handled (inside a catch block); one told
// already (toldAlready) goes to the log only.
void showCurrentError();
bool toldElsewhere(const std::exception_ptr& error);
// Every handler that shows a caught error's own text (userText) shows it
// here, with the icon and caption it chose: one told already goes to the log only.
void showError(const std::exception& e, Icon icon = Icon::Error);
void showError(const std::exception& e, const QString& caption, Icon icon);
// Inside a catch block: the error being handled with its Korean text
// (errorMessage) under a caption, or a text composed around it, unless it was
// told already.
void showCurrentError(const QString& caption, Icon icon);
void showCurrentErrorAs(const QString& text, Icon icon);
void showCurrentErrorAs(const QString& text, const QString& caption, Icon icon);
// A save that gave up waiting for another PC (db::gaveUpWaiting) in a window
// that stays open with what the clerk typed: its text and the word that the
// typing is kept.
void showSaveGivenUp(const std::exception& e);
inline const QString kTypingKept = QStringLiteral("입력하신 내용은 이 창에 그대로 있습니다.");
// What the clerk can do in a window kept open over a refused save.
inline const QString kMendOrBackOut =
    QStringLiteral("고치신 뒤 다시 저장하시거나, 저장하지 않으려면 Esc로 닫으십시오.");
// The one rule for a save that failed at a window's close (or at a save
// pressed in a window that stays): a lost connection keeps its own (one box,
// the program ends) and the window may go, as after a row another PC deleted
// (its box names what was deleted: nothing is left to save); any other failure, whatever its
// kind (a guard's refusal, a value another PC changed, input the row cannot
// hold, a wait given up, an engine error no handler names), rolled back and
// wrote nothing, so the window stays with everything typed. The box says what
// was refused and what the clerk can do there. Returns whether the window stays.
bool keepsWindowAfterFailedSave(const std::exception& e);
// The one question a window whose close saves asks at Esc (after a refused
// close too): yes, the default, saves what was typed (a refusal again keeps
// the window and the typing); no closes without saving.
inline const QString kSaveQuestion = QStringLiteral("[자료 저장확인] 본 내용을 저장하시겠습니까?");
inline const QString kSaveTitle = QStringLiteral("저장확인");
bool askToSave();
// An error the program tells in a way of its own (the lost connection,
// Error::toldElsewhere), or any error once a lost connection was found.
bool toldAlready(const std::exception& e);
bool toldAlready(const std::exception_ptr& error);

// The lost connection is told once. From the moment it is found
// (noteConnectionLost, before anything unwinds) the program is ending: its
// box (tellConnectionLost) shows once, and no other message or question shows,
// under it or after it. Those go to the log; a question answers no, which
// leaves what is stored as it is.
void noteConnectionLost();
bool connectionLostNoted();
void tellConnectionLost(const QString& text);
// For tests that lose a connection more than once in one process.
void forgetConnectionLost();

// An outside program or web page that could not be started: "[ 실행 실패 ]",
// what could not run (a whole sentence) and the file or address tried.
void showStartFailure(const QString& sentence, const QString& target);

// Texts use "\r" for a line break, as the system's messages are written.
QString displayText(const QString& text);

}  // namespace vimbo::ui
