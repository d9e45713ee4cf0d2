// The program's date box on a 1024 x 768 screen: the keys that open the
// calendar open it and change nothing, nor does browsing the calendar until a
// day is chosen, and no shortcut of the window around it takes them; the
// wheel changes nothing, a box whose date comes from the calendar only takes
// no typed key, arrow or step and says so, a window's own F4 stays the
// window's, an empty box's calendar opens at the working month, typed digits
// are a date wherever the cursor stood or a refusal, and the calendar shows a
// six-week month's last week whole above its buttons and takes a click there.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/session.h"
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
    // A typed key is told where the date comes from.
    press(w.box, Qt::Key_1, {}, QStringLiteral("1"));
    EXPECT_TRUE(w.box->hintShown().contains(QStringLiteral("달력")))
        << w.box->hintShown().toStdString();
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

// A main window's F4 and Alt+Down items, as the program's main window has:
// in a date box the keys are the box's, elsewhere the window's.
TEST_F(DateBoxTest, NoShortcutOfTheWindowAroundTakesTheCalendarKeys) {
    QMainWindow host;
    auto* central = new QWidget(&host);
    auto* column = new QVBoxLayout(central);
    auto* box = new ui::DateBox(kStored, central);
    box->setCalendarPopup(true);
    auto* other = new QLineEdit(central);
    column->addWidget(box);
    column->addWidget(other);
    host.setCentralWidget(central);
    int ran = 0;
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_F4), QKeySequence(Qt::ALT | Qt::Key_Down)}) {
        auto* item = new QAction(&host);
        item->setShortcut(keys);
        host.addAction(item);
        QObject::connect(item, &QAction::triggered, [&ran] { ++ran; });
    }
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    for (const auto& [key, mods] :
         {std::pair{Qt::Key_F4, Qt::NoModifier}, std::pair{Qt::Key_Down, Qt::AltModifier}}) {
        // The headless platform leaves a closed calendar the active window.
        QApplication::setActiveWindow(&host);
        box->setFocus();
        QTest::keyClick(box, key, mods);
        EXPECT_TRUE(calendarShown(box)) << key;
        EXPECT_EQ(ran, 0) << key;
        escapeCalendar(box);
        EXPECT_EQ(box->date(), kStored);
    }
    QApplication::setActiveWindow(&host);
    other->setFocus();
    QTest::keyClick(other, Qt::Key_F4);
    EXPECT_EQ(ran, 1);
}

// The calendar of a box that shows no date opens at the working date's month,
// and the box shows no date until a day is chosen.
TEST_F(DateBoxTest, AnEmptyBoxsCalendarOpensAtTheWorkingMonthAndStaysEmpty) {
    const QString kept = session().workingDate;
    session().workingDate = QStringLiteral("2026-12-20");
    for (const bool calendarOnly : {true, false}) {
        SCOPED_TRACE(calendarOnly);
        Window w;
        w.box->setCalendarOnly(calendarOnly);
        w.box->setMinimumDate(QDate(1900, 1, 1));
        w.box->setSpecialValueText(QStringLiteral(" "));
        w.box->setDate(QDate(1900, 1, 1));
        show(w);
        ASSERT_TRUE(w.box->isEmpty());
        press(w.box, Qt::Key_F4);
        ASSERT_TRUE(calendarShown(w.box));
        const QCalendarWidget* calendar = w.box->calendarWidget();
        EXPECT_EQ(calendar->yearShown(), 2026);
        EXPECT_EQ(calendar->monthShown(), 12);
        EXPECT_TRUE(w.box->isEmpty());
        EXPECT_EQ(w.box->text(), QStringLiteral(" "));
        escapeCalendar(w.box);
        EXPECT_TRUE(w.box->isEmpty());
        // Opened by a click on its arrow, and a day chosen.
        ASSERT_TRUE(w.box->openCalendar());
        EXPECT_EQ(calendar->monthShown(), 12);
        press(test::calendarWeeks(w.box), Qt::Key_Return);
        test::settle();
        EXPECT_EQ(w.box->date(), QDate(2026, 12, 20));
    }
    session().workingDate = kept;
}

// Digits typed wherever a click or a key put the cursor: the date they mean,
// taken on Enter, Tab, leaving the box or the eighth digit, or a refusal that
// keeps the date.
TEST_F(DateBoxTest, ATypedDateIsTheDateTypedOrARefusal) {
    const QDate shown(2026, 3, 15);
    enum Where { Home, AtMonth, AtDay, End };
    enum Finish { Enter, Tab, Leave, Nothing };
    struct Case {
        const char* typed;
        Where where;
        Finish finish;
        QDate want;  // invalid: refused
    };
    const Case cases[] = {
        {"14", AtMonth, Enter, QDate(2026, 3, 14)},
        {"7", Home, Tab, QDate(2026, 3, 7)},
        {"514", AtDay, Enter, QDate(2026, 5, 14)},
        {"0514", AtMonth, Leave, QDate(2026, 5, 14)},
        {"1214", End, Enter, QDate(2026, 12, 14)},
        {"261214", AtMonth, Tab, QDate(2026, 12, 14)},
        {"20271214", Home, Nothing, QDate(2027, 12, 14)},
        {"2027-1-5", AtMonth, Enter, QDate(2027, 1, 5)},
        {"12.4", AtDay, Leave, QDate(2026, 12, 4)},
        {"240229", End, Enter, QDate(2024, 2, 29)},
        {"0230", AtMonth, Enter, {}},
        {"230229", Home, Enter, {}},
        {"1332", Home, Tab, {}},
        {"32", AtMonth, Leave, {}},
        {"0", End, Enter, {}},
        {"12345", Home, Enter, {}},
        {"1234567", AtDay, Enter, {}},
        {"20261399", AtMonth, Nothing, {}},
        {"2026-12-14-1", Home, Enter, {}},
        {"2026-123-1", Home, Enter, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Window w;
        w.box->setDate(shown);
        show(w);
        QLineEdit* text = w.box->findChild<QLineEdit*>();
        switch (c.where) {
            case Home:
                press(w.box, Qt::Key_Home);
                break;
            case End:
                press(w.box, Qt::Key_End);
                break;
            case AtMonth:
            case AtDay: {
                // A click on the text at the month's (or the day's) second digit.
                const int at = c.where == AtMonth ? 6 : 9;
                text->setCursorPosition(at);
                const QPoint point =
                    text->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
                text->setCursorPosition(0);
                test::clickAt(text, point);
                ASSERT_EQ(text->cursorPosition(), at);
                break;
            }
        }
        test::typeKeys(w.box, QString::fromLatin1(c.typed));
        switch (c.finish) {
            case Enter:
                press(w.box, Qt::Key_Return);
                break;
            case Tab:
                press(w.box, Qt::Key_Tab);
                EXPECT_FALSE(w.box->hasFocus());
                break;
            case Leave:
                w.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)->setFocus();
                test::settle();
                break;
            case Nothing:
                break;
        }
        EXPECT_TRUE(w.isVisible());
        const QDate want = c.want.isValid() ? c.want : shown;
        EXPECT_EQ(w.box->date(), want);
        EXPECT_EQ(w.box->text(), want.toString(Qt::ISODate));
        if (c.want.isValid())
            EXPECT_EQ(w.box->hintShown(), QString());
        else
            EXPECT_TRUE(w.box->hintShown().startsWith(QStringLiteral("날짜가 올바르지 않습니다")))
                << w.box->hintShown().toStdString();
    }
}

TEST_F(DateBoxTest, TypingIsShownDroppedByEscAndKeptWithinTheBoxsRange) {
    const QString kept = session().workingDate;
    session().workingDate = QStringLiteral("2026-12-20");
    Window w;
    w.box->setDate(QDate(2026, 3, 15));
    show(w);
    // What is typed shows as typed; Esc drops it and leaves the window open.
    test::typeKeys(w.box, QStringLiteral("12"));
    EXPECT_EQ(w.box->text(), QStringLiteral("12"));
    press(w.box, Qt::Key_Backspace);
    EXPECT_EQ(w.box->text(), QStringLiteral("1"));
    press(w.box, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.box->text(), QStringLiteral("2026-03-15"));
    // A letter is no date.
    press(w.box, Qt::Key_A, {}, QStringLiteral("a"));
    EXPECT_TRUE(w.box->hintShown().contains(QStringLiteral("숫자")));
    EXPECT_EQ(w.box->date(), QDate(2026, 3, 15));
    // A real day outside what the box takes.
    w.box->setMinimumDate(QDate(2026, 3, 10));
    test::typeKeys(w.box, QStringLiteral("5"));
    press(w.box, Qt::Key_Return);
    EXPECT_EQ(w.box->date(), QDate(2026, 3, 15));
    EXPECT_TRUE(w.box->hintShown().contains(QStringLiteral("2026-03-10")));
    // An empty box fills from the working date; emptied, it shows no date again.
    w.box->setMinimumDate(QDate(1900, 1, 1));
    w.box->setSpecialValueText(QStringLiteral(" "));
    w.box->setDate(QDate(1900, 1, 1));
    test::typeKeys(w.box, QStringLiteral("14"));
    press(w.box, Qt::Key_Return);
    EXPECT_EQ(w.box->date(), QDate(2026, 12, 14));
    // Emptied at once; Esc gives the date back, digits fill from it.
    press(w.box, Qt::Key_Backspace);
    EXPECT_TRUE(w.box->isEmpty());
    press(w.box, Qt::Key_Escape);
    EXPECT_EQ(w.box->date(), QDate(2026, 12, 14));
    press(w.box, Qt::Key_Delete);
    test::typeKeys(w.box, QStringLiteral("3"));
    press(w.box, Qt::Key_Return);
    EXPECT_EQ(w.box->date(), QDate(2026, 12, 3));
    press(w.box, Qt::Key_Backspace);
    press(w.box, Qt::Key_Return);
    EXPECT_TRUE(w.box->isEmpty());
    EXPECT_EQ(w.box->text(), QStringLiteral(" "));
    // The arrows still step the part under the cursor.
    w.box->setDate(QDate(2026, 3, 15));
    press(w.box, Qt::Key_End);
    press(w.box, Qt::Key_Up);
    EXPECT_EQ(w.box->date(), QDate(2026, 3, 16));
    session().workingDate = kept;
}

}  // namespace
