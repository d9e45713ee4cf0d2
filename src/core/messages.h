#pragma once
// Messages to the user. Core code raises them through here so that it needs no
// widget header; the program installs modal boxes, tests install a recorder.
#include <QString>
#include <functional>

namespace vimbo::ui {

enum class Icon { Information, Warning, Error, Question, None };

struct MessageHandler {
    std::function<void(const QString& text, Icon icon)> show;
    std::function<bool(const QString& text)> askYesNo;
};

void setMessageHandler(MessageHandler handler);
void showMessage(const QString& text, Icon icon = Icon::Information);
bool askYesNo(const QString& text);

// A message box with its own caption. The program installs a shower of
// captioned boxes; without one the message goes to the handler above.
using CaptionedMessageShow =
    std::function<void(const QString& text, const QString& caption, Icon icon)>;
void setCaptionedMessageHandler(CaptionedMessageShow show);
void showMessage(const QString& text, const QString& caption, Icon icon = Icon::Information);

// Texts use "\r" for a line break, as the system's messages are written.
QString displayText(const QString& text);

}  // namespace vimbo::ui
