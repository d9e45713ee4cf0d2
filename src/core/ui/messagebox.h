#pragma once
// The program's message box, behind every message and question the program
// shows (installMessageBoxes): the text wraps (at a word where it can, inside
// a long word where it must), the box grows to its text as far as the
// screen's free area allows and scrolls the text beyond that, and its
// buttons always show. The text is plain text, never markup: messages carry
// what the outside sent (an agent's error, a file name).
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QString>

#include "core/messages.h"

class QAbstractButton;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTextEdit;

namespace vimbo::ui {

class MessageBox : public QDialog {
    Q_OBJECT
  public:
    // "\r" in text is a line break, as the program's messages are written.
    MessageBox(Icon icon, const QString& title, const QString& text,
               QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
               QWidget* parent = nullptr);

    // A button of the box's own wording.
    QPushButton* addButton(const QString& text, QDialogButtonBox::ButtonRole role);
    // The button Enter presses and that has the focus when the box shows:
    // the one given, else Ok or Yes, else the first.
    void setDefaultButton(QDialogButtonBox::StandardButton which);
    void setDefaultButton(QPushButton* button);

    // The button that closed the box; none after Esc or the title bar's close.
    QAbstractButton* clickedButton() const { return clicked_; }
    // The standard button that closed the box; NoButton otherwise.
    QDialogButtonBox::StandardButton answer() const;

    QString text() const { return text_; }
    Icon icon() const { return icon_; }
    QDialogButtonBox::StandardButtons standardButtons() const;
    QTextEdit* textView() const { return view_; }
    QDialogButtonBox* buttonBox() const { return buttons_; }

    // Sizes the box to its text on the screen it shows on.
    void setVisible(bool visible) override;

  protected:
    // Ctrl+C copies the whole text; the page keys scroll it.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void fitToText();
    QPushButton* defaultButton() const;

    Icon icon_;
    QString text_;
    QLabel* iconLabel_ = nullptr;
    QTextEdit* view_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    QPointer<QPushButton> default_;
    QAbstractButton* clicked_ = nullptr;
};

}  // namespace vimbo::ui
