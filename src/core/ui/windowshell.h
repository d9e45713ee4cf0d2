#pragma once
// What every window of the program shares at its edges: who frees it, the
// look it takes when it is created, the message boxes and Qt's own texts in
// Korean.
#include <QApplication>
#include <QString>

class QAbstractButton;
class QColor;
class QEvent;
class QWidget;

namespace vimbo::ui {

// Shows a window modally and frees it afterwards: the opener owns it. A window
// that would free itself on close is told not to, so it is freed exactly once.
// Returns the dialog's result (Rejected for a window that is not a dialog).
int execModal(QWidget* window);

// The common look of a window at its creation, and a scroll area when it is
// shown on a screen too small for it. The window registry's opener runs it
// for every window it creates; windows made without the registry (the main
// window) call it themselves. The first call also makes a window that closes
// hand the activation back to the window below it (the modal window still
// open, else the one active before it showed, else its parent), so that the
// next key, Esc among them, reaches that window; and from then on every
// window and dialog that shows, prepared or not, keeps its whole frame on the
// screen and widens to its title (titleBarWidth).
void prepareWindow(QWidget* window);

// The width a window's title bar needs to show its title whole, with the
// program's name Qt adds to it, the window's icon and its buttons. A window
// widens to it when shown or retitled, as far as its screen allows.
int titleBarWidth(const QWidget* window);

// Bold (and blue) caption while the pointer is over the button; the window's
// text colour, not bold, when it leaves or a modal window blocks it.
void installHoverEmphasis(QAbstractButton* button, bool blue);

// The caption colour of a live control (active and inactive windows); the
// disabled colour is left to the style, so a greyed control stays grey.
void setLiveTextColour(QWidget* w, const QColor& colour);
QColor liveTextColour(const QWidget* w);
// Whether an event ends a hover: the pointer left, or a modal window now
// blocks the control's window (no leave follows then).
bool endsHover(const QEvent* event);

class MessageBox;

// The modal boxes behind showMessage and askYesNo (messagebox.h).
void installMessageBoxes();
// The question box askYesNo shows: Yes and No, the given title and icon.
MessageBox* makeQuestionBox(const QString& text, const QString& title, int icon,
                            QWidget* parent = nullptr);

// Loads Qt's Korean texts (buttons of message boxes, edit menus) into the
// application and makes Korean the default locale (calendars, Qt's own
// dates). False when the translation file is not installed.
bool installQtKorean();

// Qt's file dialogs list a file's date in the environment's date convention:
// the program's is Korean. Call before the application object exists; a
// locale forced for every category (LC_ALL) is left as it is.
void useKoreanDates();

// The program's application object with the last guard: an exception that
// escapes a slot or an event handler is logged and shown, and the program
// goes on.
class Application : public QApplication {
    Q_OBJECT
  public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace vimbo::ui
