#pragma once
// The program's date box. Qt's own takes Alt+Down and the wheel as a step of
// the part under the cursor (the year, as a rule): a slip moved a year back
// with nothing shown. Here Alt+Down, and F4 where the window has no key of its
// own for it, open the calendar and change nothing; both are the box's before
// any shortcut (the main window's F4 never runs from a date box, docked views
// included); the wheel scrolls the window instead of the date; browsing the
// calendar changes the date only when a day is chosen. A box that shows no
// date opens its calendar at the working date's month and stays empty until a
// day is chosen.
//
// Typing: Qt's box puts digits into the part under the cursor, so a click near
// the month and "14" typed changed the month. Here digits are read as a clerk
// types a date, wherever the cursor stands: the box shows what is typed and
// takes it on Enter, Tab, leaving the box, or at the eighth digit. The day
// comes last and the rest fills from the shown date (the working date when
// the box is empty): "14" is the 14th of the shown month, "514" or "0514" May
// 14th of the shown year, "260514" and "20260514" that very date; "5-14" and
// "2026-5-14" are read by their parts. A two-digit year is the one nearest
// the working date's year ("991231" is 1999-12-31 in 2026, "360101"
// 2036-01-01; of two as near, the earlier). A typed date lies within the
// box's range and, where the box holds a date a record is written with,
// within ten years of the working date, either way; a box searched by (a
// period's start or end) takes any date of its range. Anything else, and
// anything that is not a date, is refused with a word
// under the box naming what may be typed, and the box keeps its date (a date
// further away is chosen from the calendar). Esc gives back the date the box
// had. Backspace or Delete start an empty entry, which empties at once a box
// that may show no date. A calendar-only box says so when typed into.
//
// Enter takes the typed date and stays in the window: the window may move
// to the next field by it, but a dialog's default button is never pressed
// from a date box. Tab after a date taken (by Tab's own press, or at the
// eighth digit) leaves the box; without typing it walks the box's parts.
// A typed date is taken before anything else acts on it: a click anywhere
// outside the box (a button, whether it takes the focus or not, a tool bar,
// a menu) and a shortcut of the window first take it. A refused date keeps a
// button, menu or shortcut from acting at all, so that nothing acts on a date
// the clerk did not mean; the box keeps the focus and Esc then gives the date
// back. A click on a field, a grid or a scroll bar, and Tab, go on: the
// refused typing is dropped with its word. The way out is never stopped: the
// window's cancel and close buttons (cancelsWindow), F12, its title bar's
// close and Esc drop a refused typing as Esc does and go on.
//
// Except where the window's close saves (kCloseSavesProperty): there a close
// that would drop a refused or unfinished typing would store everything else
// without it. Its close and cancel buttons, F12 and the title bar's close
// then take a typed date, or tell in a box naming the field that the window
// did not close; the box keeps the typing and the focus, and Esc in the box
// gives the date back, after which the window closes.
//
// The word under the box belongs to its window: it hides when another window
// opens over it, takes the focus, or the window closes, and never shows while
// another window is active.
#include <QDateEdit>
#include <QPointer>
#include <initializer_list>
#include <utility>

class QAbstractButton;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTimer;

namespace vimbo::ui {

// The property that says whether a button cancels or closes its window; a
// window sets it on a button whose caption does not say so.
inline constexpr char kCancelsWindowProperty[] = "cancelsWindow";

// Set true on a window whose close saves what it shows (its "닫기", F12, Esc
// or title bar's close store the typed values): a typed date is never dropped
// there on the way out (above).
inline constexpr char kCloseSavesProperty[] = "closeSaves";

// Before a close that saves: every date box in the window takes its typed
// date; a refused or unfinished one is told, naming its field, and keeps the
// typing and the focus: false then, and the window stays open.
bool typedDatesTaken(QWidget* window);

// Whether a button is its window's way out: the property above where set,
// else a dialog button box's reject button, else the program's captions of
// such buttons ("닫기", "취소", "취소/닫기", "종료", with or without their
// key, such as "닫기[F12]"). "저장후 닫기" or "발행취소" act: they are not.
bool cancelsWindow(const QAbstractButton* button);

// The date a clerk's typing means, filled from shown, a two-digit year in the
// century nearest working; invalid when the typing is no date.
QDate readTypedDate(const QString& typed, const QDate& shown, const QDate& working);

// Whether a key would change a date box's text (a character, Backspace,
// Delete, paste): a calendar-only box answers it with its word, so a window
// that filters the box's keys lets these through.
bool editsDateText(const QKeyEvent* event);

class DateBox : public QDateEdit {
    Q_OBJECT
  public:
    // What the date is for. A date a record is written with (a slip's, the
    // closing date, a registration date) is typed within ten years of the
    // working date: a slipped digit never writes a date a decade away. A date
    // searched by (the start or end of a report's, ledger's or list's period)
    // is typed anywhere in the box's range: "20150101" for everything since
    // the shop began. A box holds a record's date unless its window says so.
    enum class DateUse { Record, Search };

    explicit DateBox(QWidget* parent = nullptr);
    explicit DateBox(QDate date, QWidget* parent = nullptr);

    void setDateUse(DateUse use) { use_ = use; }
    DateUse dateUse() const { return use_; }

    // Where the date is chosen from the calendar only: typed keys, arrows and
    // the edit menu change nothing.
    void setCalendarOnly(bool on);
    bool isCalendarOnly() const { return calendarOnly_; }

    // Opens the calendar as a click on the arrow does; false when the box has
    // none or takes no input.
    bool openCalendar();

    // Shows no date: the special value at the minimum date.
    bool isEmpty() const;

    // The first date the box's rule allows (the day after the closing date),
    // typed or chosen from the calendar like any other. A box that may show
    // no date keeps its empty value on the day before it.
    void setEarliestDate(const QDate& date);
    QDate earliestDate() const { return earliest_; }

    // The word shown under the box for a refused key or date, while it shows.
    QString hintShown() const;

    // Before a close that saves: true when no typing is pending or the typed
    // date was taken; a refused or unfinished typing is told (at once, or
    // after the event at hand when later) and kept in the box: false.
    bool takeForClose(bool later);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void wheelEvent(QWheelEvent* event) override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;

  private:
    // Qt's calendar writes each day it passes over into the box at once, and
    // Esc then keeps the last: here only a day chosen (a click, Enter) does.
    void keepDateWhileBrowsing();
    // An empty box's calendar shows the working date's month.
    void showTodayIfEmpty();
    // The calendar offers no day before the earliest date: the day before it
    // is the empty value of a box that may show none.
    void limitCalendar();

    bool takesTyping() const;
    bool mayBeEmpty() const;
    void startTyping();
    // Returns true when the key belonged to the typed entry.
    bool typeKey(QKeyEvent* event);
    void showTyped();
    // Takes what was typed, or refuses it and keeps the date: false then,
    // the word said (under the box, with a beep) only when say.
    bool finishTyping(bool say = true);
    void sayRefused(bool hint = true);
    void endTyping();
    void dropTyping();
    // The way out (cancel, close, F12, Esc): a typed date is taken, a
    // refused one dropped without a word.
    void giveWayOut();
    // A press outside the box, or the focus leaving it for a click, while a
    // date is typed: false when the press must not act.
    bool takeBeforePress(QWidget* target);
    bool pressOutside(QWidget* target);
    // Enter goes on to the window (which may move to the next field by it)
    // with no default button to press.
    void passEnterOn(QKeyEvent* event);
    void showHint(const QString& text);
    void hideHint();
    // The first and last date that may be typed.
    std::pair<QDate, QDate> typedRange(const QDate& working) const;
    // Whether the window around the box saves on its close.
    bool closeSaves() const;
    // A press that closes this box's window, where the close saves.
    bool savingClose(QWidget* target) const;
    // A typed date refused and not yet given back or left behind.
    bool holdsRefusedTyping() const { return refused_ && !refusedTyped_.isEmpty(); }
    void clearRefusal();
    // Says why the window did not close and gives the typing back to the box.
    void tellNotClosed(const QString& typed, const QDate& before, const QString& word);

    DateUse use_ = DateUse::Record;
    QDate earliest_;
    bool calendarOnly_ = false;
    bool typing_ = false;
    QString typed_;
    QDate before_;  // the date when typing began
    bool leaveOnTab_ = false;
    bool takenWhole_ = false;  // taken at the eighth digit, no key since
    int swallowKey_ = 0;       // a shortcut's key held back by a refused date
    bool refused_ = false;     // a refusal since the last key: Esc gives the date back
    QString refusal_;          // the word of the last refused date
    QString refusedTyped_;     // what was typed for it
    QDate refusedBefore_;      // and the date before that typing
    bool tellPending_ = false;  // a close's word about it is on its way
    // A button that took the focus from a refused date, whose press, on its
    // way, must not act.
    QPointer<QWidget> stopPress_;
    QObject* typingWatch_ = nullptr;
    QLabel* hint_ = nullptr;
    QTimer* hintTimer_ = nullptr;
    QPointer<QWidget> hintWindow_;  // the window the word is shown over
};

// Marks date boxes as searched by (a period's start and end); a date edit
// that is no DateBox takes any date of its range already.
void setSearchDates(std::initializer_list<QDateEdit*> boxes);

// A button in a row under the calendar's weeks ("오늘"): the calendar grows by
// the row, so that its last week stays whole above it.
QPushButton* addCalendarButton(QDateEdit* box, const QString& text);

}  // namespace vimbo::ui
