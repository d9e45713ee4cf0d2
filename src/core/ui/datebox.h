#pragma once
// The program's date box. Qt's own takes Alt+Down and the wheel as a step of
// the part under the cursor (the year, as a rule): a slip moved a year back
// with nothing shown. Here Alt+Down, and F4 where the window has no key of its
// own for it, open the calendar and change nothing; the wheel scrolls the
// window instead of the date; browsing the calendar changes the date only
// when a day is chosen.
#include <QDateEdit>

class QPushButton;

namespace vimbo::ui {

class DateBox : public QDateEdit {
    Q_OBJECT
  public:
    explicit DateBox(QWidget* parent = nullptr);
    explicit DateBox(QDate date, QWidget* parent = nullptr);

    // Where the date is chosen from the calendar only: typed keys, arrows and
    // the edit menu change nothing.
    void setCalendarOnly(bool on);
    bool isCalendarOnly() const { return calendarOnly_; }

    // Opens the calendar as a click on the arrow does; false when the box has
    // none or takes no input.
    bool openCalendar();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;

  private:
    // Qt's calendar writes each day it passes over into the box at once, and
    // Esc then keeps the last: here only a day chosen (a click, Enter) does.
    void keepDateWhileBrowsing();

    bool calendarOnly_ = false;
};

// A button in a row under the calendar's weeks ("오늘"): the calendar grows by
// the row, so that its last week stays whole above it.
QPushButton* addCalendarButton(QDateEdit* box, const QString& text);

}  // namespace vimbo::ui
