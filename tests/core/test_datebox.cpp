// The program's date box on a 1024 x 768 screen: the keys that open the
// calendar open it and change nothing, nor does browsing the calendar until a
// day is chosen; the wheel changes nothing, a box whose
// date comes from the calendar only takes no typed key, arrow or step, a
// window's own F4 stays the window's, and the calendar shows a six-week
// month's last week whole above its buttons and takes a click there.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/ui/datebox.h"
#include "support/widgetdrive.h"

using namespace vimbo;

namespace {

struct SmallScreen {
    SmallScreen() { test::useOffscreenScreen(1024, 768); }
} smallScreen;

const QDate kStored(2024, 5, 14);

// A window with one date box; F4 is the window's own key where it says so.
class Window : public QDialog {
  public:
    explicit Window(bool takesF4 = false) : takesF4_(takesF4) {
        box = new ui::DateBox(this);
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        box->setCalendarPopup(true);
        box->setDate(kStored);
        auto* column = new QVBoxLayout(this);
        column->addWidget(box);
        column->addWidget(new QLineEdit(this));
    }
    ui::DateBox* box;
    int windowF4 = 0;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (takesF4_ && event->key() == Qt::Key_F4) {
            ++windowF4;
            return;
        }
        QDialog::keyPressEvent(event);
    }

  private:
    bool takesF4_;
};

void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
           const QString& text = QString()) {
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &e);
    QKeyEvent r(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &r);
}

bool calendarShown(QDateEdit* box) { return box->calendarWidget()->isVisible(); }

void escapeCalendar(QDateEdit* box) {
    press(test::calendarWeeks(box), Qt::Key_Escape);
    test::settle();
}

class DateBoxTest : public ::testing::Test {
  protected:
    void SetUp() override { test::ensureApp("datebox"); }
    void show(Window& w) {
        w.show();
        w.activateWindow();
        w.box->setFocus();
        test::settle();
    }
};

TEST_F(DateBoxTest, TheCalendarKeysOpenTheCalendarAndChangeNothing) {
    struct Case {
        bool calendarOnly;
        int key;
        Qt::KeyboardModifiers mods;
    };
    for (const Case c : {Case{true, Qt::Key_Down, Qt::AltModifier}, Case{true, Qt::Key_F4, {}},
                         Case{false, Qt::Key_Down, Qt::AltModifier}, Case{false, Qt::Key_F4, {}}}) {
        SCOPED_TRACE(testing::Message() << "calendar only " << c.calendarOnly << " key " << c.key);
        Window w;
        w.box->setCalendarOnly(c.calendarOnly);
        show(w);
        press(w.box, c.key, c.mods);
        EXPECT_TRUE(calendarShown(w.box));
        EXPECT_EQ(w.box->date(), kStored);
        // Browsing the months is no choice, and Esc keeps the date.
        QTableView* weeks = test::calendarWeeks(w.box);
        for (int key : {Qt::Key_PageDown, Qt::Key_Right}) press(weeks, key);
        EXPECT_EQ(w.box->date(), kStored);
        escapeCalendar(w.box);
        EXPECT_FALSE(calendarShown(w.box));
        EXPECT_EQ(w.box->date(), kStored);
        // Enter chooses the day the calendar shows.
        press(w.box, c.key, c.mods);
        press(weeks, Qt::Key_PageDown);
        press(weeks, Qt::Key_Return);
        test::settle();
        EXPECT_FALSE(calendarShown(w.box));
        EXPECT_EQ(w.box->date(), kStored.addMonths(1));
    }
}

TEST_F(DateBoxTest, TheWheelChangesNoDateAndACalendarOnlyBoxTakesNoKeyOrStep) {
    for (const bool calendarOnly : {true, false}) {
        Window w;
        w.box->setCalendarOnly(calendarOnly);
        show(w);
        for (int delta : {120, -120, 360}) test::wheelOver(w.box, delta);
        EXPECT_EQ(w.box->date(), kStored) << calendarOnly;
    }
    Window w;
    w.box->setCalendarOnly(true);
    show(w);
    struct Key {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
    };
    for (const Key& k :
         {Key{Qt::Key_1, {}, QStringLiteral("1")}, Key{Qt::Key_Up, {}, {}},
          Key{Qt::Key_Down, {}, {}}, Key{Qt::Key_PageUp, {}, {}}, Key{Qt::Key_PageDown, {}, {}},
          Key{Qt::Key_Backspace, {}, {}}, Key{Qt::Key_Delete, {}, {}},
          Key{Qt::Key_Up, Qt::AltModifier, {}}, Key{Qt::Key_V, Qt::ControlModifier, {}}}) {
        press(w.box, k.key, k.mods, k.text);
        EXPECT_EQ(w.box->date(), kStored) << k.key;
        EXPECT_EQ(w.box->text(), QStringLiteral("2024-05-14")) << k.key;
    }
    // The edit menu's steps.
    w.box->stepUp();
    w.box->stepDown();
    EXPECT_EQ(w.box->date(), kStored);
    EXPECT_FALSE(calendarShown(w.box));

    // A box that takes typing still steps by its arrow keys.
    Window typed;
    show(typed);
    press(typed.box, Qt::Key_Up);
    EXPECT_NE(typed.box->date(), kStored);
}

TEST_F(DateBoxTest, AWindowsOwnF4StaysTheWindows) {
    Window w(true);
    show(w);
    press(w.box, Qt::Key_F4);
    EXPECT_EQ(w.windowF4, 1);
    EXPECT_FALSE(calendarShown(w.box));
    // Alt+Down is the calendar's all the same.
    press(w.box, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(calendarShown(w.box));
    escapeCalendar(w.box);
    EXPECT_EQ(w.box->date(), kStored);
}

// March 2025 starts on a Saturday: six weeks whether the week starts on
// Sunday or on Monday. The window stands at the foot of the screen, so the
// calendar opens above the box.
TEST_F(DateBoxTest, ASixWeekMonthsLastWeekShowsAboveTheButtonsAndTakesAClick) {
    for (const Qt::DayOfWeek first : {Qt::Sunday, Qt::Monday}) {
        SCOPED_TRACE(int(first));
        Window w;
        w.box->setCalendarOnly(true);
        w.box->setDate(QDate(2025, 3, 14));
        QCalendarWidget* calendar = w.box->calendarWidget();
        calendar->setFirstDayOfWeek(first);
        QPushButton* today = ui::addCalendarButton(w.box, QStringLiteral("오늘"));
        ASSERT_TRUE(today);
        ui::addCalendarButton(w.box, QStringLiteral("지움"));
        show(w);
        w.move(300, 768 - w.frameGeometry().height() - 10);
        test::settle();
        ASSERT_TRUE(w.box->openCalendar());
        test::settle();

        const QRect screen = w.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(calendar->window()->frameGeometry()))
            << calendar->window()->frameGeometry().y() << "+"
            << calendar->window()->frameGeometry().height();
        QTableView* view = test::calendarWeeks(w.box);
        const QRect cell = test::calendarDayCell(w.box, 31);
        EXPECT_TRUE(view->viewport()->rect().contains(cell));
        const QRect cellOnCalendar(view->viewport()->mapTo(calendar, cell.topLeft()), cell.size());
        const QRect buttonOnCalendar(today->mapTo(calendar, QPoint(0, 0)), today->size());
        EXPECT_LE(cellOnCalendar.bottom(), buttonOnCalendar.top());
        EXPECT_TRUE(calendar->rect().contains(buttonOnCalendar));

        test::clickAt(view->viewport(), cell.center());
        test::settle();
        EXPECT_EQ(w.box->date(), QDate(2025, 3, 31));
        EXPECT_FALSE(calendarShown(w.box));
    }
}

}  // namespace
