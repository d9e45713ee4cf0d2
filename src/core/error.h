#pragma once
// The one base of the program's errors. A window's handler and the
// application's last guard catch this type and show userMessage().
#include <QString>
#include <stdexcept>
#include <string>

namespace vimbo {

class Error : public std::runtime_error {
  public:
    // what() is the user message in UTF-8.
    explicit Error(const QString& userMessage, const QString& field = {})
        : std::runtime_error(userMessage.toStdString()), userMessage_(userMessage), field_(field) {}
    // what() is a short text for logs, apart from what the user reads.
    Error(const std::string& what, const QString& userMessage, const QString& field = {})
        : std::runtime_error(what), userMessage_(userMessage), field_(field) {}
    Error(const char* what, const QString& userMessage, const QString& field = {})
        : Error(std::string(what), userMessage, field) {}

    // The Korean text to show.
    const QString& userMessage() const { return userMessage_; }
    // The input field the error is about; empty when there is none.
    const QString& field() const { return field_; }
    void setUserMessage(const QString& text) { userMessage_ = text; }
    // The program tells the user of it in a way of its own (a lost server
    // ends the program with its box): the edges log it and show nothing.
    bool toldElsewhere() const { return toldElsewhere_; }
    void setToldElsewhere() { toldElsewhere_ = true; }

  private:
    QString userMessage_;
    QString field_;
    bool toldElsewhere_ = false;
};

}  // namespace vimbo
