// The program's date box on a 1024 x 768 screen: the keys that open the
// calendar open it and change nothing, nor does browsing the calendar until a
// day is chosen, and no shortcut of the window around it takes them; the
// wheel changes nothing, a box whose date comes from the calendar only takes
// no typed key, arrow or step and says so, a window's own F4 stays the
// window's, an empty box's calendar opens at the working month, typed digits
// are a date wherever the cursor stood or a refusal, and the calendar shows a
// six-week month's last week whole above its buttons and takes a click there.
// Enter takes a typed date and stays in the window, a typed date is taken
// before any button or shortcut acts, two-digit years are read near the
// working date, typed record dates keep within ten years of it and a search
// box takes any date of its range. A refused typing stops the buttons that
// act and never the way out, except where the window's close saves: there
// the way out takes a typed date or tells why the window stays open. Esc
// after any refusal stays in the window, and the word under the box never
// shows over another window.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/messages.h"
#include "core/session.h"
#include "core/ui/datebox.h"
#include "support/whenmodal.h"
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

// A two-digit year is the one nearest the working year, of two as near the
// earlier; a date typed more than ten years from the working date is refused
// with the range that may be typed, the box keeping its date, and the
// calendar still chooses it.
TEST_F(DateBoxTest, TwoDigitYearsAreNearTheWorkingDateAndFarDatesAreRefused) {
    const QDate working(2026, 5, 14);
    struct Read {
        const char* typed;
        QDate working, want;
    };
    const Read reads[] = {
        {"991231", working, QDate(1999, 12, 31)},
        {"360101", working, QDate(2036, 1, 1)},
        {"750101", working, QDate(2075, 1, 1)},
        {"770101", working, QDate(1977, 1, 1)},
        {"760101", working, QDate(1976, 1, 1)},
        {"99-1-2", working, QDate(1999, 1, 2)},
        {"991231", QDate(2095, 1, 1), QDate(2099, 12, 31)},
        {"040101", QDate(2095, 1, 1), QDate(2104, 1, 1)},
    };
    for (const Read& r : reads)
        EXPECT_EQ(ui::readTypedDate(QString::fromLatin1(r.typed), kStored, r.working), r.want)
            << r.typed;

    const QString kept = session().workingDate;
    session().workingDate = working.toString(Qt::ISODate);
    struct Case {
        const char* typed;
        QDate want;  // invalid: refused
    };
    const Case cases[] = {
        {"991231", {}},
        {"20991231", {}},
        {"160513", {}},
        {"360515", {}},
        {"160514", QDate(2016, 5, 14)},
        {"20360514", QDate(2036, 5, 14)},
        {"1231", QDate(2024, 12, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Window w;
        show(w);
        test::typeKeys(w.box, QString::fromLatin1(c.typed));
        // Eight digits are taken as they are typed.
        if (qstrlen(c.typed) < 8) press(w.box, Qt::Key_Return);
        EXPECT_EQ(w.box->date(), c.want.isValid() ? c.want : kStored);
        if (c.want.isValid()) continue;
        EXPECT_TRUE(w.box->hintShown().contains(QStringLiteral("2016-05-14부터 2036-05-14까지")))
            << w.box->hintShown().toStdString();
        EXPECT_TRUE(w.box->hintShown().contains(QStringLiteral("달력")))
            << w.box->hintShown().toStdString();
    }
    // The box's own range narrows what may be typed, and the word says so.
    Window w;
    w.box->setMaximumDate(QDate(2026, 12, 31));
    show(w);
    test::typeKeys(w.box, QStringLiteral("270101"));
    press(w.box, Qt::Key_Return);
    EXPECT_EQ(w.box->date(), kStored);
    EXPECT_TRUE(w.box->hintShown().contains(QStringLiteral("2016-05-14부터 2026-12-31까지")))
        << w.box->hintShown().toStdString();
    // A far date comes from the calendar.
    ASSERT_TRUE(w.box->openCalendar());
    w.box->calendarWidget()->setSelectedDate(QDate(2001, 3, 5));
    press(test::calendarWeeks(w.box), Qt::Key_Return);
    test::settle();
    EXPECT_EQ(w.box->date(), QDate(2001, 3, 5));
    session().workingDate = kept;
}

// A box searched by (a period's start or end) takes a typed date anywhere in
// its range, further than ten years away as well; beyond its range it refuses
// with the range alone, and a box that may be empty keeps its lowest date,
// which shows as empty, from being typed.
TEST_F(DateBoxTest, ASearchBoxTakesAnyDateOfItsRange) {
    const QString kept = session().workingDate;
    session().workingDate = QStringLiteral("2026-05-14");
    struct Case {
        const char* typed;
        QDate want;  // invalid: refused
        const char* word = nullptr;
    };
    const Case cases[] = {
        {"20150101", QDate(2015, 1, 1)},
        {"19810229", {}, "날짜가 올바르지 않습니다"},  // no such day
        {"19800301", QDate(1980, 3, 1)},
        {"20991231", QDate(2099, 12, 31)},
        {"991231", QDate(1999, 12, 31)},  // a two-digit year is still the nearest
        {"18991231", {}, "1900-01-02부터 2100-12-31까지"},
        {"19000101", {}, "1900-01-02부터 2100-12-31까지"},  // the lowest shows as empty
        {"21010101", {}, "1900-01-02부터 2100-12-31까지"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Window w;
        w.box->setDateUse(ui::DateBox::DateUse::Search);
        w.box->setDateRange(QDate(1900, 1, 1), QDate(2100, 12, 31));
        w.box->setSpecialValueText(QStringLiteral(" "));
        w.box->setDate(kStored);
        show(w);
        test::typeKeys(w.box, QString::fromLatin1(c.typed));
        if (qstrlen(c.typed) < 8) press(w.box, Qt::Key_Return);
        EXPECT_EQ(w.box->date(), c.want.isValid() ? c.want : kStored);
        EXPECT_FALSE(w.box->isEmpty());
        if (!c.word) continue;
        EXPECT_TRUE(w.box->hintShown().contains(QString::fromUtf8(c.word)))
            << w.box->hintShown().toStdString();
        EXPECT_FALSE(w.box->hintShown().contains(QStringLiteral("년 이내")))
            << w.box->hintShown().toStdString();
    }
    session().workingDate = kept;
}

// A dialog with a default button (that closes it) and one that takes no
// focus (a tool bar's), around a date box and a field after it; its own
// Enter moves to the next field where it says so.
class ButtonWindow : public QDialog {
  public:
    explicit ButtonWindow(bool entersMove = false) : entersMove_(entersMove) {
        box = new ui::DateBox(kStored, this);
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        box->setCalendarPopup(true);
        next = new QLineEdit(this);
        close = new QPushButton(QStringLiteral("닫기"), this);
        close->setDefault(true);
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        save = new QPushButton(QStringLiteral("저장"), this);
        save->setFocusPolicy(Qt::NoFocus);
        save->setAutoDefault(false);
        connect(save, &QPushButton::clicked, this, [this] { saved << box->date(); });
        auto* item = new QAction(this);
        item->setShortcut(Qt::Key_F5);
        addAction(item);
        connect(item, &QAction::triggered, this, [this] { saved << box->date(); });
        auto* column = new QVBoxLayout(this);
        for (QWidget* w : {static_cast<QWidget*>(box), static_cast<QWidget*>(next),
                           static_cast<QWidget*>(close), static_cast<QWidget*>(save)})
            column->addWidget(w);
    }
    ui::DateBox* box;
    QLineEdit* next;
    QPushButton *close, *save;
    QList<QDate> saved;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (entersMove_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            focusNextChild();
            return;
        }
        QDialog::keyPressEvent(event);
    }

  private:
    bool entersMove_;
};

void showActive(QDialog& w, QWidget* focus) {
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    focus->setFocus();
    test::settle();
}

// Enter takes the typed date and stays in the window: it never presses the
// default button, while a window that moves on by Enter still moves. A date
// taken at its eighth digit leaves the box by one Tab.
TEST_F(DateBoxTest, EnterTakesTheDateInTheWindowAndTabLeavesAfterTheEighthDigit) {
    for (const bool entersMove : {false, true}) {
        SCOPED_TRACE(entersMove ? "Enter moves on" : "a plain dialog");
        ButtonWindow w(entersMove);
        showActive(w, w.box);
        test::typeKeys(w.box, QStringLiteral("14"));
        QTest::keyClick(w.box, Qt::Key_Return);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.result(), 0);
        EXPECT_EQ(w.box->date(), QDate(2024, 5, 14));
        EXPECT_EQ(w.next->hasFocus(), entersMove);
        // Enter with nothing typed stays too; the default button stays the default.
        w.box->setFocus();
        QTest::keyClick(w.box, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.close->isDefault());
        // Elsewhere Enter presses it.
        if (!entersMove) {
            w.next->setFocus();
            QTest::keyClick(w.next, Qt::Key_Return);
            EXPECT_FALSE(w.isVisible());
        }
    }
    ButtonWindow w;
    showActive(w, w.box);
    test::typeKeys(w.box, QStringLiteral("20250301"));
    EXPECT_EQ(w.box->date(), QDate(2025, 3, 1));
    QTest::keyClick(w.box, Qt::Key_Tab);
    EXPECT_TRUE(w.next->hasFocus());
    EXPECT_EQ(w.box->date(), QDate(2025, 3, 1));
    // Without typing, Tab still walks the box's parts as Qt's does.
    w.box->setFocus();
    press(w.box, Qt::Key_Home);
    QTest::keyClick(w.box, Qt::Key_Tab);
    EXPECT_TRUE(w.box->hasFocus());
}

// A typed date is taken before a button that takes no focus acts, and before
// a shortcut: the action sees the typed date. A refused one keeps the box's
// date and the click or key does nothing, so nothing acts on a date the
// clerk did not mean.
TEST_F(DateBoxTest, ATypedDateIsTakenBeforeAnyButtonOrShortcutActs) {
    ButtonWindow w;
    showActive(w, w.box);
    test::typeKeys(w.box, QStringLiteral("0520"));
    QTest::mouseClick(w.save, Qt::LeftButton);
    ASSERT_EQ(w.saved.size(), 1);
    EXPECT_EQ(w.saved.last(), QDate(2024, 5, 20));
    EXPECT_TRUE(w.box->hasFocus());
    test::typeKeys(w.box, QStringLiteral("21"));
    QTest::keyClick(w.box, Qt::Key_F5);
    ASSERT_EQ(w.saved.size(), 2);
    EXPECT_EQ(w.saved.last(), QDate(2024, 5, 21));
    // Refused: the click and the key do nothing; the word says why.
    test::typeKeys(w.box, QStringLiteral("0230"));
    QTest::mouseClick(w.save, Qt::LeftButton);
    EXPECT_EQ(w.saved.size(), 2);
    EXPECT_EQ(w.box->date(), QDate(2024, 5, 21));
    EXPECT_TRUE(w.box->hintShown().startsWith(QStringLiteral("날짜가 올바르지 않습니다")));
    test::typeKeys(w.box, QStringLiteral("32"));
    QTest::keyClick(w.box, Qt::Key_F5);
    EXPECT_EQ(w.saved.size(), 2);
    EXPECT_EQ(w.box->date(), QDate(2024, 5, 21));
    // With the entry over, both act again.
    QTest::mouseClick(w.save, Qt::LeftButton);
    QTest::keyClick(w.box, Qt::Key_F5);
    EXPECT_EQ(w.saved.size(), 4);
}

// A dialog with a date box among what a clerk clicks after typing: buttons
// that act (one takes the focus, one does not), the way out (the same two
// ways), another field and a scroll bar; F5 saves and Esc closes by
// shortcuts of the window, F12 by its own key.
class ClickWindow : public QDialog {
  public:
    ClickWindow() {
        box = new ui::DateBox(kStored, this);
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        box->setCalendarPopup(true);
        field = new QLineEdit(this);
        bar = new QScrollBar(Qt::Vertical, this);
        bar->setRange(0, 100);
        bar->setPageStep(10);
        bar->setMinimumHeight(150);
        save = new QPushButton(QStringLiteral("저장"), this);
        apply = new QPushButton(QStringLiteral("적용"), this);
        apply->setFocusPolicy(Qt::NoFocus);
        cancel = new QPushButton(QStringLiteral("취소"), this);
        close = new QPushButton(QStringLiteral("닫기[F12]"), this);
        close->setFocusPolicy(Qt::NoFocus);
        for (QPushButton* b : {save, apply, cancel, close}) b->setAutoDefault(false);
        for (QPushButton* b : {save, apply})
            connect(b, &QPushButton::clicked, this, [this] { acted << box->date(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(close, &QPushButton::clicked, this, &QDialog::close);
        auto* f5 = new QAction(this);
        f5->setShortcut(Qt::Key_F5);
        addAction(f5);
        connect(f5, &QAction::triggered, this, [this] { acted << box->date(); });
        auto* esc = new QAction(this);
        esc->setShortcut(Qt::Key_Escape);
        addAction(esc);
        connect(esc, &QAction::triggered, this, &QDialog::reject);
        auto* column = new QVBoxLayout(this);
        for (QWidget* w :
             std::initializer_list<QWidget*>{box, field, bar, save, apply, cancel, close})
            column->addWidget(w);
    }
    ui::DateBox* box;
    QLineEdit* field;
    QScrollBar* bar;
    QPushButton *save, *apply, *cancel, *close;
    QList<QDate> acted;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_F12) {
            QDialog::close();
            return;
        }
        QDialog::keyPressEvent(event);
    }
};

bool refusedWordShown(const ui::DateBox* box) {
    return box->hintShown().startsWith(QStringLiteral("날짜가 올바르지 않습니다"));
}

// A click that ends a refused typing: a button that would use the date does
// nothing, whether it takes the focus or not, and the box keeps the focus;
// the way out closes the window at once with the date given back; another
// field or the scroll bar takes the click, the word saying the typing was
// not taken. A date the box takes is taken before any of them.
TEST_F(DateBoxTest, ARefusedTypingStopsTheButtonsThatActAndNeverTheWayOut) {
    enum Target { Save, Apply, Cancel, Close, Field, Bar };
    for (const Target target : {Save, Apply, Cancel, Close, Field, Bar}) {
        SCOPED_TRACE(int(target));
        ClickWindow w;
        showActive(w, w.box);
        test::typeKeys(w.box, QStringLiteral("991231"));
        QWidget* clicked = target == Save     ? static_cast<QWidget*>(w.save)
                           : target == Apply  ? w.apply
                           : target == Cancel ? w.cancel
                           : target == Close  ? w.close
                           : target == Field  ? static_cast<QWidget*>(w.field)
                                              : w.bar;
        QTest::mouseClick(clicked, Qt::LeftButton);
        test::settle();
        EXPECT_EQ(w.box->date(), kStored);
        EXPECT_EQ(w.box->text(), QStringLiteral("2024-05-14"));
        EXPECT_TRUE(w.acted.isEmpty());
        switch (target) {
            case Save:
            case Apply:
                EXPECT_TRUE(w.isVisible());
                EXPECT_TRUE(w.box->hasFocus());
                EXPECT_TRUE(refusedWordShown(w.box)) << w.box->hintShown().toStdString();
                // Esc then stays; the next click acts on the date shown.
                QTest::keyClick(w.box, Qt::Key_Escape);
                EXPECT_TRUE(w.isVisible());
                EXPECT_EQ(w.box->hintShown(), QString());
                QTest::mouseClick(clicked, Qt::LeftButton);
                EXPECT_EQ(w.acted, QList<QDate>{kStored});
                break;
            case Cancel:
            case Close:
                EXPECT_FALSE(w.isVisible());
                EXPECT_EQ(w.box->hintShown(), QString());
                break;
            case Field:
                EXPECT_TRUE(w.isVisible());
                EXPECT_TRUE(w.field->hasFocus());
                EXPECT_TRUE(refusedWordShown(w.box));
                break;
            case Bar:
                EXPECT_TRUE(w.isVisible());
                EXPECT_GT(w.bar->value(), 0);
                EXPECT_TRUE(refusedWordShown(w.box));
                break;
        }
    }
    // Dates the box takes are taken first, whatever the click.
    ClickWindow w;
    showActive(w, w.box);
    test::typeKeys(w.box, QStringLiteral("0520"));
    QTest::mouseClick(w.save, Qt::LeftButton);
    EXPECT_EQ(w.acted, QList<QDate>{QDate(2024, 5, 20)});
    w.box->setFocus();
    test::typeKeys(w.box, QStringLiteral("0521"));
    QTest::mouseClick(w.cancel, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.box->date(), QDate(2024, 5, 21));

    // A click in another window acts there at once; the typing is dropped,
    // no word over that window.
    QDialog other;
    auto* there = new QPushButton(QStringLiteral("저장"), &other);
    int pressedThere = 0;
    QObject::connect(there, &QPushButton::clicked, [&] { ++pressedThere; });
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ClickWindow v;
    showActive(v, v.box);
    test::typeKeys(v.box, QStringLiteral("991231"));
    QTest::mouseClick(there, Qt::LeftButton);
    EXPECT_EQ(pressedThere, 1);
    EXPECT_EQ(v.box->date(), kStored);
    EXPECT_EQ(v.box->text(), QStringLiteral("2024-05-14"));
    EXPECT_EQ(v.box->hintShown(), QString());
}

// The title bar's close and F12 close the window over a refused typing,
// the date given back; a typed date is taken before the window closes.
TEST_F(DateBoxTest, TheTitleBarsCloseAndF12PassARefusedTyping) {
    for (const bool titleBar : {true, false}) {
        SCOPED_TRACE(titleBar ? "title bar" : "F12");
        ClickWindow w;
        showActive(w, w.box);
        test::typeKeys(w.box, QStringLiteral("1399"));
        if (titleBar)
            w.QDialog::close();
        else
            QTest::keyClick(w.box, Qt::Key_F12);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.box->date(), kStored);
        EXPECT_EQ(w.box->hintShown(), QString());
    }
    // Closed by the title bar while a good date is typed: the window's close
    // sees it.
    struct Keeping : ClickWindow {
        QDate seen;
        void closeEvent(QCloseEvent* e) override {
            seen = box->date();
            ClickWindow::closeEvent(e);
        }
    } w;
    showActive(w, w.box);
    test::typeKeys(w.box, QStringLiteral("0601"));
    w.QDialog::close();
    EXPECT_EQ(w.seen, QDate(2024, 6, 1));
}

// Esc after any refusal, letters included, gives the date back and stays in
// the window, past the window's own Esc; the next Esc is the window's.
TEST_F(DateBoxTest, EscAfterAnyRefusalGivesTheDateBackAndStays) {
    enum Refusal { Letters, LettersAfterDigits, EnterOnNoDay, ShortcutOnFarYear, CalendarOnly };
    for (const Refusal refusal :
         {Letters, LettersAfterDigits, EnterOnNoDay, ShortcutOnFarYear, CalendarOnly}) {
        SCOPED_TRACE(int(refusal));
        ClickWindow w;
        w.box->setCalendarOnly(refusal == CalendarOnly);
        showActive(w, w.box);
        switch (refusal) {
            case Letters:
                test::typeKeys(w.box, QStringLiteral("ab"));
                break;
            case LettersAfterDigits:
                test::typeKeys(w.box, QStringLiteral("12ab"));
                break;
            case EnterOnNoDay:
                test::typeKeys(w.box, QStringLiteral("0230"));
                QTest::keyClick(w.box, Qt::Key_Return);
                break;
            case ShortcutOnFarYear:
                test::typeKeys(w.box, QStringLiteral("991231"));
                QTest::keyClick(w.box, Qt::Key_F5);
                EXPECT_TRUE(w.acted.isEmpty());
                break;
            case CalendarOnly:
                test::typeKeys(w.box, QStringLiteral("1"));
                break;
        }
        EXPECT_NE(w.box->hintShown(), QString());
        QTest::keyClick(w.box, Qt::Key_Escape);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.box->date(), kStored);
        EXPECT_EQ(w.box->text(), QStringLiteral("2024-05-14"));
        EXPECT_EQ(w.box->hintShown(), QString());
        QTest::keyClick(w.box, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
    }
}

// The word under the box is the box's window's: it hides when a dialog opens
// over the window or another window takes the focus, and does not show while
// another window is active.
TEST_F(DateBoxTest, TheWordNeverShowsOverAnotherWindow) {
    ClickWindow w;
    showActive(w, w.box);
    test::typeKeys(w.box, QStringLiteral("400101"));
    QTest::keyClick(w.box, Qt::Key_Return);
    ASSERT_TRUE(refusedWordShown(w.box));
    QString shownOverTheDialog = QStringLiteral("not run");
    {
        test::WhenModal look([&](QWidget* m) {
            shownOverTheDialog = w.box->hintShown();
            m->close();
        });
        QDialog over(&w);
        over.exec();
    }
    EXPECT_EQ(shownOverTheDialog, QString());

    test::typeKeys(w.box, QStringLiteral("0230"));
    QTest::keyClick(w.box, Qt::Key_Return);
    ASSERT_TRUE(refusedWordShown(w.box));
    QDialog other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(w.box->hintShown(), QString());
    // Refused while the other window is active: no word over it.
    test::typeKeys(w.box, QStringLiteral("0231"));
    QTest::keyClick(w.box, Qt::Key_Return);
    EXPECT_EQ(w.box->date(), kStored);
    EXPECT_EQ(w.box->hintShown(), QString());
}

// A window whose close saves the date, its box captioned "기준일자".
class SavingWindow : public ClickWindow {
  public:
    SavingWindow() {
        setProperty(ui::kCloseSavesProperty, true);
        static_cast<QVBoxLayout*>(layout())->insertWidget(
            0, new QLabel(QStringLiteral("* 기준일자:"), this));
        ui::setMessageHandler({[this](const QString& t, ui::Icon) { told << t; }, {}});
    }
    ~SavingWindow() override { ui::setMessageHandler({}); }
    QList<QDate> saved;
    QStringList told;

    void done(int r) override {
        if (!ui::typedDatesTaken(this)) return;
        saved << box->date();
        QDialog::done(r);
    }
};

// Where the window's close saves, no way out drops a typed date: a good one
// is taken and saved; a refused or unfinished one, typed or refused before,
// is told naming the field, the window stays open with the typing in the
// box, and Esc there gives the date back, after which the same way closes.
TEST_F(DateBoxTest, AWindowWhoseCloseSavesNeverDropsATypedDate) {
    enum Way { CloseButton, CancelButton, F12, TitleBar };
    struct Typing {
        const char* keys;
        bool enterFirst;  // refused by Enter before the close
    };
    const Typing refused[] = {
        {"1399", false}, {"2024051", false}, {"991231", false}, {"0230", true}};
    for (const Way way : {CloseButton, CancelButton, F12, TitleBar}) {
        auto closeBy = [way](SavingWindow& w) {
            switch (way) {
                case CloseButton:
                    QTest::mouseClick(w.close, Qt::LeftButton);
                    break;
                case CancelButton:
                    QTest::mouseClick(w.cancel, Qt::LeftButton);
                    break;
                case F12:
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
                    break;
                case TitleBar:
                    w.QDialog::close();
                    break;
            }
            test::settle();
        };
        for (const Typing& t : refused) {
            const QString keys = QString::fromLatin1(t.keys);
            SCOPED_TRACE(QStringLiteral("way %1, %2").arg(int(way)).arg(keys).toStdString());
            SavingWindow w;
            showActive(w, w.box);
            test::typeKeys(w.box, keys);
            if (t.enterFirst) QTest::keyClick(w.box, Qt::Key_Return);
            closeBy(w);
            EXPECT_TRUE(w.isVisible());
            EXPECT_TRUE(w.saved.isEmpty());
            ASSERT_EQ(w.told.size(), 1);
            EXPECT_TRUE(w.told[0].startsWith(
                QStringLiteral("[ 날짜 확인 ] 기준일자: 날짜가 올바르지 않습니다: ") + keys))
                << w.told[0].toStdString();
            EXPECT_TRUE(w.told[0].contains(QStringLiteral("창을 닫지 않았습니다")));
            EXPECT_TRUE(w.told[0].contains(QStringLiteral("(2024-05-14)")));
            // The typing stays to be mended, the focus in the box.
            EXPECT_TRUE(w.box->hasFocus());
            EXPECT_EQ(w.box->text(), keys);
            // Esc gives the date back and stays; the same way then closes.
            QTest::keyClick(w.box, Qt::Key_Escape);
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.box->text(), QStringLiteral("2024-05-14"));
            closeBy(w);
            EXPECT_FALSE(w.isVisible());
            EXPECT_EQ(w.saved, QList<QDate>{kStored});
            EXPECT_EQ(w.told.size(), 1);
        }
        // Mended after the box: the mended date is saved.
        {
            SavingWindow w;
            showActive(w, w.box);
            test::typeKeys(w.box, QStringLiteral("1399"));
            closeBy(w);
            ASSERT_TRUE(w.isVisible());
            for (int i = 0; i < 4; ++i) QTest::keyClick(w.box, Qt::Key_Backspace);
            test::typeKeys(w.box, QStringLiteral("0530"));
            closeBy(w);
            EXPECT_FALSE(w.isVisible());
            EXPECT_EQ(w.saved, QList<QDate>{QDate(2024, 5, 30)});
        }
        // A good date is taken and saved at once, without a word.
        SavingWindow w;
        showActive(w, w.box);
        test::typeKeys(w.box, QStringLiteral("0601"));
        closeBy(w);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.saved, QList<QDate>{QDate(2024, 6, 1)});
        EXPECT_TRUE(w.told.isEmpty());
    }
    // F12 pressed again before the word shows gets no second word.
    {
        SavingWindow w;
        showActive(w, w.box);
        test::typeKeys(w.box, QStringLiteral("1399"));
        QTest::keyClick(w.box, Qt::Key_F12);
        QTest::keyClick(w.box, Qt::Key_F12);
        test::settle();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.told.size(), 1);
        EXPECT_EQ(w.box->text(), QStringLiteral("1399"));
    }
    // Letters and a calendar-only box hold no typed date: the close goes on.
    for (const bool calendarOnly : {false, true}) {
        SavingWindow w;
        w.box->setCalendarOnly(calendarOnly);
        showActive(w, w.box);
        test::typeKeys(w.box, calendarOnly ? QStringLiteral("14") : QStringLiteral("ab"));
        QTest::keyClick(w.box, Qt::Key_F12);
        test::settle();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.saved, QList<QDate>{kStored});
        EXPECT_TRUE(w.told.isEmpty());
    }
}

TEST_F(DateBoxTest, TheWayOutIsKnownByItsCaptionItsRoleOrItsMark) {
    struct Case {
        const char* caption;
        bool wayOut;
    };
    const Case cases[] = {{"닫기[F12]", true}, {"닫기(F12)", true},    {"취소[F12]", true},
                          {"취소/닫기", true}, {"닫기", true},         {"&취소", true},
                          {"종료", true},      {"저장후 닫기", false}, {"발행취소", false},
                          {"선택취소", false}, {"저장", false},        {"세금계산서 적용", false}};
    for (const Case& c : cases) {
        QPushButton b(QString::fromUtf8(c.caption));
        EXPECT_EQ(ui::cancelsWindow(&b), c.wayOut) << c.caption;
    }
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_TRUE(ui::cancelsWindow(buttons.button(QDialogButtonBox::Cancel)));
    EXPECT_FALSE(ui::cancelsWindow(buttons.button(QDialogButtonBox::Ok)));
    QPushButton marked(QStringLiteral("돌아가기"));
    marked.setProperty(ui::kCancelsWindowProperty, true);
    EXPECT_TRUE(ui::cancelsWindow(&marked));
    QPushButton saves(QStringLiteral("닫기"));
    saves.setProperty(ui::kCancelsWindowProperty, false);
    EXPECT_FALSE(ui::cancelsWindow(&saves));
}

}  // namespace
