#include "core/ui/datebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "core/messages.h"
#include "core/recorddates.h"
#include "core/session.h"

namespace vimbo::ui {

namespace {

const QString kButtonRow = QStringLiteral("calendarButtons");

const QString kHowToType =
    QStringLiteral("일(14), 월일(1214), 연월일(261214, 20261214)로 입력하세요.");

// The working date, as every window reckons today.
QDate workingDay() {
    const QDate d = QDate::fromString(session().workingDate, Qt::ISODate);
    return d.isValid() ? d : QDate::currentDate();
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool allDigits(const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), isAsciiDigit);
}

// A year of two digits is the one nearest the working year ("99" in 2026 is
// 1999, "36" is 2036); of two as near, the earlier.
int yearOf(const QString& s, int workingYear) {
    if (s.size() == 4) return s.toInt();
    if (s.size() != 2) return 0;
    const int century = workingYear - workingYear % 100;
    int best = 0;
    for (const int candidate :
         {century - 100 + s.toInt(), century + s.toInt(), century + 100 + s.toInt()})
        if (best == 0 || std::abs(candidate - workingYear) < std::abs(best - workingYear))
            best = candidate;
    return best;
}

// How far from the working date a typed date may lie, either way: a slipped
// digit in the year never becomes a date a decade away.
constexpr int kTypedYears = kRecordDateYears;

// Keys that belong to a typed entry: digits, the separators, Backspace and
// Delete, without Ctrl or Alt.
bool isTypingKey(const QKeyEvent* key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) return true;
    const QString text = key->text();
    return text.size() == 1 && (isAsciiDigit(text.at(0)) || QStringLiteral("-./").contains(text));
}

// A character that is no part of a date (a letter): refused with a word,
// while the typing goes on.
bool isRefusedCharacter(const QKeyEvent* key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const QString text = key->text();
    return text.size() == 1 && text.at(0).isPrint() && text.at(0) != QLatin1Char(' ') &&
           !isTypingKey(key);
}

bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Keys the box's own key handling ends an entry with (Tab leaves the box,
// Enter takes the date, Esc drops it): no shortcut to go before.
bool endsTypingInTheBox(const QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return true;
        default:
            return false;
    }
}

bool isTab(const QKeyEvent* key) {
    return !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
           (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab);
}

// Whether o is the box or lies in it (its text, its calendar, its word).
bool inside(const QObject* o, const QObject* box) {
    for (; o; o = o->parent())
        if (o == box) return true;
    return false;
}

// Keys that step a part of the date.
bool stepsTheDate(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
    }
}

// Qt offers a key that a program sends to the shortcuts first: the offer of
// F4 to the window would run the main window's F4 item. This takes that one
// offer, and only it, off the shortcuts.
class NoShortcutForTheOffer : public QObject {
  public:
    NoShortcutForTheOffer() { qApp->installEventFilter(this); }
    ~NoShortcutForTheOffer() override { qApp->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (used_ || event->type() != QEvent::ShortcutOverride) return false;
        used_ = true;
        event->accept();
        return true;
    }

  private:
    bool used_ = false;
};

// While a date is being typed: a press of the mouse anywhere outside the box
// (a button that takes no focus, a tool bar, a menu) is shown to the box
// before it does anything, and does nothing when the box says so; a window
// around the box that closes lets the box give way first, or stays open when
// the box says so.
class TypingWatch : public QObject {
  public:
    TypingWatch(QWidget* box, std::function<bool(QWidget*)> press, std::function<bool()> closing)
        : QObject(box), box_(box), press_(std::move(press)), closing_(std::move(closing)) {}
    ~TypingWatch() override { stop(); }
    void start() {
        if (on_) return;
        on_ = true;
        qApp->installEventFilter(this);
    }
    void stop() {
        if (!on_) return;
        on_ = false;
        qApp->removeEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                return !inside(widget, box_) && !press_(widget);
            case QEvent::Close:
                if (widget->isAncestorOf(box_) && !closing_()) {
                    event->ignore();
                    return true;
                }
                return false;
            default:
                return false;
        }
    }

  private:
    QWidget* box_;
    std::function<bool(QWidget*)> press_;
    std::function<bool()> closing_;
    bool on_ = false;
};

// What a press outside a box that holds a refused date is for: the way out
// of the window, an action (that would use the date), or a move to another
// field, grid or scroll bar.
enum class PressFor { WayOut, Action, Move };

PressFor pressFor(const QWidget* target) {
    for (const QWidget* w = target; w; w = w->parentWidget()) {
        if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (cancelsWindow(button)) return PressFor::WayOut;
            if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button))
                return PressFor::Move;
            return PressFor::Action;
        }
        if (qobject_cast<const QMenuBar*>(w) || qobject_cast<const QMenu*>(w))
            return PressFor::Action;
        if (w->isWindow()) break;
    }
    return PressFor::Move;
}

// The window a widget is shown in, a menu or list that pops up from it
// counted as its own.
const QWidget* windowOf(const QWidget* w) {
    const QWidget* top = w->window();
    while (top->windowType() == Qt::Popup && top->parentWidget())
        top = top->parentWidget()->window();
    return top;
}

// F12 closes every window of the program, as its "닫기[F12]" does.
bool isCloseKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_F12 && !(key->modifiers() & ~Qt::KeypadModifier);
}

bool isPlainEscape(const QKeyEvent* key) {
    return key->key() == Qt::Key_Escape &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool isModifierKey(const QKeyEvent* key) {
    switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
            return true;
        default:
            return false;
    }
}

// The caption a clerk sees beside a field: its label in a form, the label
// left of it in a grid row or before it in a row of widgets, or the label
// that names it as its buddy.
QString captionBeside(const QWidget* field) {
    auto clean = [](QString t) {
        t.remove(QLatin1Char('&'));
        for (const QChar c : {QLatin1Char(' '), QLatin1Char(':'), QLatin1Char('*')}) t.remove(c);
        return t;
    };
    if (!field->accessibleName().isEmpty()) return field->accessibleName();
    const QWidget* parent = field->parentWidget();
    if (!parent) return {};
    for (const QLabel* l : parent->findChildren<QLabel*>())
        if (l->buddy() == field && !clean(l->text()).isEmpty()) return clean(l->text());
    std::function<QLayout*(QLayout*)> holder = [&](QLayout* l) -> QLayout* {
        if (!l) return nullptr;
        if (l->indexOf(const_cast<QWidget*>(field)) >= 0) return l;
        for (int k = 0; k < l->count(); ++k)
            if (QLayout* found = holder(l->itemAt(k)->layout())) return found;
        return nullptr;
    };
    QLayout* layout = holder(parent->layout());
    if (!layout) return {};
    auto labelText = [&](QLayoutItem* it) {
        const auto* l = it ? qobject_cast<const QLabel*>(it->widget()) : nullptr;
        return l ? clean(l->text()) : QString();
    };
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        const auto* l =
            qobject_cast<const QLabel*>(form->labelForField(const_cast<QWidget*>(field)));
        return l ? clean(l->text()) : QString();
    }
    const int at = layout->indexOf(const_cast<QWidget*>(field));
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row, col, rs, cs;
        grid->getItemPosition(at, &row, &col, &rs, &cs);
        for (int c = col - 1; c >= 0; --c)
            if (const QString t = labelText(grid->itemAtPosition(row, c)); !t.isEmpty()) return t;
        return {};
    }
    for (int k = at - 1; k >= 0; --k)
        if (const QString t = labelText(layout->itemAt(k)); !t.isEmpty()) return t;
    return {};
}

}  // namespace

QDate readTypedDate(const QString& typed, const QDate& shown, const QDate& working) {
    static const QRegularExpression separators(QStringLiteral("[-./ ]+"));
    const QStringList parts = typed.trimmed().split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 3) return {};
    for (const QString& p : parts)
        if (!allDigits(p)) return {};
    int year = shown.year(), month = shown.month(), day = 0;
    if (parts.size() == 1) {
        const QString& s = parts.first();
        const qsizetype n = s.size();
        if (n > 8 || n == 5 || n == 7) return {};
        day = s.right(qMin<qsizetype>(n, 2)).toInt();
        if (n >= 3) month = s.mid(n >= 4 ? n - 4 : 0, n >= 4 ? 2 : 1).toInt();
        if (n >= 6) year = yearOf(s.left(n - 4), working.year());
    } else {
        for (qsizetype i = parts.size() - 2; i < parts.size(); ++i)
            if (parts[i].size() > 2) return {};
        day = parts.last().toInt();
        month = parts[parts.size() - 2].toInt();
        if (parts.size() == 3) year = yearOf(parts.first(), working.year());
    }
    if (year < 1) return {};
    return QDate(year, month, day);  // invalid when no such day
}

bool cancelsWindow(const QAbstractButton* button) {
    if (!button) return false;
    const QVariant marked = button->property(kCancelsWindowProperty);
    if (marked.isValid()) return marked.toBool();
    if (auto* box = qobject_cast<const QDialogButtonBox*>(button->parentWidget()))
        if (box->buttonRole(const_cast<QAbstractButton*>(button)) == QDialogButtonBox::RejectRole)
            return true;
    // The caption without its mnemonic, its key ("[F12]", "(F12)") and spaces.
    static const QRegularExpression key(QStringLiteral("[\\[(][^\\])]*[\\])]\\s*$"));
    QString caption = button->text();
    caption.remove(QLatin1Char('&')).remove(key).remove(QLatin1Char(' '));
    static const QStringList wayOut = {QStringLiteral("닫기"), QStringLiteral("취소"),
                                       QStringLiteral("취소/닫기"), QStringLiteral("종료")};
    return wayOut.contains(caption);
}

bool editsDateText(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Insert:
            return true;
        default:
            break;
    }
    for (QKeySequence::StandardKey k :
         {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord})
        if (event->matches(k)) return true;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {
    // The wheel never changes the date, so it need not take the focus either.
    setFocusPolicy(Qt::StrongFocus);
    installEventFilter(this);
}

DateBox::DateBox(QDate date, QWidget* parent) : QDateEdit(date, parent) {
    setFocusPolicy(Qt::StrongFocus);
    installEventFilter(this);
}

void DateBox::setCalendarOnly(bool on) {
    calendarOnly_ = on;
    lineEdit()->setReadOnly(on || isReadOnly());
}

bool DateBox::isEmpty() const { return !specialValueText().isEmpty() && date() == minimumDate(); }

void DateBox::setEarliestDate(const QDate& date) {
    earliest_ = date;
    if (!date.isValid()) return;
    setMinimumDate(mayBeEmpty() ? date.addDays(-1) : date);
}

QString DateBox::hintShown() const {
    return hint_ && hint_->isVisible() ? hint_->text() : QString();
}

bool DateBox::openCalendar() {
    if (!calendarPopup() || !isEnabled() || isReadOnly()) return false;
    // Qt opens its calendar only from a press on the arrow.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QPoint arrow =
        style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this)
            .center();
    QMouseEvent press(QEvent::MouseButtonPress, arrow, mapToGlobal(arrow), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    mousePressEvent(&press);
    const QCalendarWidget* calendar = calendarWidget();
    return calendar && calendar->isVisible();
}

bool DateBox::event(QEvent* event) {
    if (event->type() == QEvent::FocusIn && typing_) {
        // Qt's box shows its date again when the focus comes back, as it
        // does after the box that told why the window stayed open: the
        // typing given back to the box stays shown.
        const bool done = QDateEdit::event(event);
        showTyped();
        return done;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool calendarKey = (key->key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
                                 (key->key() == Qt::Key_Down && mods == Qt::AltModifier);
        // Esc backs out of a typing or a refusal in the box, never out of
        // the window by a shortcut of its own.
        if (isPlainEscape(key) && (typing_ || refused_)) {
            event->accept();
            return true;
        }
        // F12 closes the window: a refused typing gives way, unless the
        // close would save without it.
        if ((typing_ || holdsRefusedTyping()) && isCloseKey(key) && closeSaves() &&
            !takeForClose(true)) {
            swallowKey_ = key->key();
            event->accept();
            return true;
        }
        if (typing_ && isCloseKey(key)) giveWayOut();
        // A shortcut of the window (F5 to save, a menu's key) acts on the
        // typed date: it is taken first, and a refused one keeps the key
        // from acting at all. Keys the box itself answers are left to it.
        if (typing_ && !calendarKey && !isTypingKey(key) && !endsTypingInTheBox(key) &&
            !editsDateText(key) && !finishTyping()) {
            refused_ = true;
            swallowKey_ = key->key();
            event->accept();
            return true;
        }
        // The calendar keys are the box's before any shortcut of its window
        // or of the main window that hosts it.
        if (calendarKey) {
            event->accept();
            return true;
        }
    }
    return QDateEdit::event(event);
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Down && mods == Qt::AltModifier) {
        openCalendar();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F4 && mods == Qt::NoModifier) {
        finishTyping();
        // A window with a key F4 of its own keeps it: the key goes to the
        // window first, and opens the calendar only when nothing took it.
        bool taken = false;
        if (QWidget* up = isWindow() ? nullptr : parentWidget()) {
            QKeyEvent offer(QEvent::KeyPress, event->key(), event->modifiers(), event->text(),
                            event->isAutoRepeat(), ushort(event->count()));
            NoShortcutForTheOffer plain;
            QApplication::sendEvent(up, &offer);
            taken = offer.isAccepted();
        }
        if (!taken) openCalendar();
        event->accept();
        return;
    }
    if (calendarOnly_ && stepsTheDate(event)) {
        // Left to the window, which may walk its fields by the arrows.
        event->ignore();
        return;
    }
    if (calendarOnly_ && editsDateText(event)) {
        if (!refused_) before_ = date();
        showHint(QStringLiteral("이 날짜는 달력에서 고릅니다 (F4 또는 Alt+↓)."));
        refused_ = true;
        event->accept();
        return;
    }
    if (takesTyping() && typeKey(event)) {
        event->accept();
        return;
    }
    // Any other key ends the entry as Enter does.
    finishTyping();
    QDateEdit::keyPressEvent(event);
    if (isEnter(event) && !event->isAccepted()) {
        passEnterOn(event);
        event->accept();
    }
}

void DateBox::passEnterOn(QKeyEvent* event) {
    QWidget* up = isWindow() ? nullptr : parentWidget();
    if (!up) return;
    // The window may move on by Enter; a dialog's default button, which
    // would close it, is none for the while.
    QList<QPointer<QPushButton>> defaults;
    for (QPushButton* b : window()->findChildren<QPushButton*>())
        if (b->isDefault()) {
            defaults << b;
            b->setDefault(false);
        }
    QKeyEvent offer(QEvent::KeyPress, event->key(), event->modifiers(), event->text(),
                    event->isAutoRepeat(), ushort(event->count()));
    QApplication::sendEvent(up, &offer);
    for (const QPointer<QPushButton>& b : defaults)
        if (b) b->setDefault(true);
}

bool DateBox::takesTyping() const { return !calendarOnly_ && !isReadOnly() && isEnabled(); }

bool DateBox::mayBeEmpty() const { return !specialValueText().isEmpty(); }

void DateBox::startTyping() {
    if (typing_) return;
    typing_ = true;
    typed_.clear();
    refusedTyped_.clear();
    before_ = date();
    if (!typingWatch_)
        typingWatch_ = new TypingWatch(
            this, [this](QWidget* target) { return pressOutside(target); },
            [this] {
                if (closeSaves()) return takeForClose(true);
                giveWayOut();
                return true;
            });
    static_cast<TypingWatch*>(typingWatch_)->start();
    // Ahead of the window's own filters on the box (Enter to the next field
    // or to a search, an emptied box filled when left), which then see the
    // typed date taken, not the one before it: the last filter installed
    // runs first.
    installEventFilter(this);
}

bool DateBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == hintWindow_ && watched != this) {
        switch (event->type()) {
            // Another window over it or in front of it, or it goes.
            case QEvent::WindowBlocked:
            case QEvent::WindowDeactivate:
            case QEvent::Hide:
            case QEvent::Close:
                hideHint();
                break;
            default:
                break;
        }
        return QDateEdit::eventFilter(watched, event);
    }
    if (watched != this || (event->type() != QEvent::KeyPress && event->type() != QEvent::FocusOut))
        return QDateEdit::eventFilter(watched, event);
    const bool justTaken = takenWhole_;
    takenWhole_ = false;
    if (event->type() == QEvent::FocusOut) {
        // A click elsewhere moves the focus before its press arrives: the
        // press is judged now, by the widget that takes the focus.
        QWidget* to = QApplication::focusWidget();
        const bool byClick = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason &&
                             to && !inside(to, this);
        // A date refused before is held as a typing by a close that saves.
        const bool held = byClick && holdsRefusedTyping() && savingClose(to);
        if (!held) clearRefusal();
        if ((typing_ || held) && byClick && !takeBeforePress(to)) {
            stopPress_ = to;
            static_cast<TypingWatch*>(typingWatch_)->start();
            // Should no press follow, nothing is left held.
            QTimer::singleShot(0, this, [this] {
                if (!stopPress_) return;
                stopPress_ = nullptr;
                if (!typing_) static_cast<TypingWatch*>(typingWatch_)->stop();
                if (!hasFocus()) clearRefusal();
            });
        }
        finishTyping();
        return QDateEdit::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // The key whose shortcut a refused date held back does nothing either.
    if (swallowKey_ != 0) {
        const bool same = key->key() == swallowKey_;
        swallowKey_ = 0;
        if (same) return true;
    }
    if (isPlainEscape(key) && (typing_ || refused_)) {
        // Backs out of the typing or the refusal, never out of the window.
        if (typing_)
            dropTyping();
        else
            setDate(before_);
        clearRefusal();
        hideHint();
        return true;
    }
    // F12 where the close saves: a typed date is taken or told first.
    if (isCloseKey(key) && (typing_ || holdsRefusedTyping()) && closeSaves() && !takeForClose(true))
        return true;
    // A new key takes the last word away.
    if (!isModifierKey(key)) {
        hideHint();
        clearRefusal();
    }
    leaveOnTab_ = false;
    if (!typing_) {
        // A date taken at its eighth digit: Tab leaves the box, as after Enter.
        if (justTaken && isTab(key)) leaveOnTab_ = true;
        return QDateEdit::eventFilter(watched, event);
    }
    if (isCloseKey(key)) {
        // F12 closes the window, which a refused date never keeps open.
        giveWayOut();
        return QDateEdit::eventFilter(watched, event);
    }
    if (!isTypingKey(key) && !isRefusedCharacter(key)) {
        // Tab after a typed date leaves the box; Qt's box would walk its parts.
        leaveOnTab_ = isTab(key);
        // A refused date keeps the box as it was: the key that ended the
        // entry does nothing (Enter moves nowhere, F5 saves nothing), but
        // Tab still leaves.
        if (!finishTyping() && !leaveOnTab_) {
            refused_ = true;
            return true;
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

bool DateBox::typeKey(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        startTyping();
        typed_ = QGuiApplication::clipboard()->text().trimmed().left(20);
        finishTyping();
        return true;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
        case Qt::Key_Escape:
            if (!typing_) return false;
            dropTyping();
            return true;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            startTyping();
            if (event->key() == Qt::Key_Backspace)
                typed_.chop(1);
            else
                typed_.clear();
            // Emptied, a box that may show no date shows none at once, as
            // its window expects of a box left empty.
            if (typed_.isEmpty() && mayBeEmpty()) setDate(minimumDate());
            showTyped();
            return true;
        default:
            break;
    }
    const QString text = event->text();
    if (text.size() != 1) return false;
    const QChar c = text.at(0);
    if (isAsciiDigit(c)) {
        startTyping();
        typed_ += c;
        showTyped();
        if (typed_.size() == 8 && allDigits(typed_)) {
            finishTyping();
            takenWhole_ = true;
        }
        return true;
    }
    if (c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char('/')) {
        // A separator before any digit has nothing to part.
        if (typing_ && !typed_.isEmpty()) {
            typed_ += c;
            showTyped();
        }
        return true;
    }
    if (c.isPrint()) {
        if (!typing_ && !refused_) before_ = date();
        showHint(QStringLiteral("날짜는 숫자로 입력합니다.\n") + kHowToType);
        refused_ = true;
        return true;
    }
    return false;
}

void DateBox::showTyped() {
    QLineEdit* edit = lineEdit();
    // Past the box's own reading of its text, which would take "14" as
    // a broken date.
    const QSignalBlocker quiet(edit);
    edit->setText(typed_);
    edit->setCursorPosition(int(typed_.size()));
}

bool DateBox::finishTyping(bool say) {
    if (!typing_) return true;
    endTyping();
    const QString typed = typed_.trimmed();
    typed_.clear();
    if (typed.isEmpty()) {
        setDate(date());  // shows the date as it stands
        return true;
    }
    // The rest of the date comes from what the box showed when typing began.
    const QDate working = workingDay();
    const QDate shown = mayBeEmpty() && before_ == minimumDate() ? working : before_;
    const QDate read = readTypedDate(typed, shown, working);
    const auto [from, to] = typedRange(working);
    if (read.isValid() && read >= from && read <= to) {
        setDate(read);
        return true;
    }
    setDate(date());  // shows the date kept
    refusedTyped_ = typed;
    refusedBefore_ = before_;
    QString word = QStringLiteral("날짜가 올바르지 않습니다: ") + typed;
    if (read.isValid()) {
        word += QStringLiteral("\n%1부터 %2까지 입력할 수 있습니다.")
                    .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
        if (use_ == DateUse::Record && read >= minimumDate() && read <= maximumDate())
            word += QStringLiteral(
                        "\n(작업일자에서 %1년 이내. 그 밖의 날짜는 달력에서 "
                        "고릅니다: F4 또는 Alt+↓)")
                        .arg(kTypedYears);
    } else {
        word += QLatin1Char('\n') + kHowToType;
    }
    refusal_ = word;
    if (say) sayRefused();
    return false;
}

void DateBox::sayRefused(bool hint) {
    if (hint) showHint(refusal_);
    QApplication::beep();
}

std::pair<QDate, QDate> DateBox::typedRange(const QDate& working) const {
    // The lowest date of a box that may be empty shows as empty: typed, it
    // would empty the box.
    QDate lowest = mayBeEmpty() ? minimumDate().addDays(1) : minimumDate();
    if (earliest_.isValid() && earliest_ > lowest) lowest = earliest_;
    if (use_ == DateUse::Search) return {lowest, maximumDate()};
    // A record's date is typed near the working date; one beyond is chosen
    // from the calendar.
    const QDate from = std::max(lowest, working.addYears(-kTypedYears));
    const QDate to = std::min(maximumDate(), working.addYears(kTypedYears));
    if (from > to) return {lowest, maximumDate()};
    return {from, to};
}

void DateBox::endTyping() {
    typing_ = false;
    if (typingWatch_ && !stopPress_) static_cast<TypingWatch*>(typingWatch_)->stop();
}

void DateBox::dropTyping() {
    endTyping();
    typed_.clear();
    setDate(before_);
}

void DateBox::giveWayOut() {
    if (typing_ && !finishTyping(false)) setDate(before_);
    clearRefusal();
    hideHint();
}

void DateBox::clearRefusal() {
    refused_ = false;
    refusedTyped_.clear();
}

bool DateBox::closeSaves() const {
    for (const QWidget* w = this; w; w = w->parentWidget()) {
        const QVariant marked = w->property(kCloseSavesProperty);
        if (marked.isValid()) return marked.toBool();
    }
    return false;
}

bool DateBox::savingClose(QWidget* target) const {
    return closeSaves() && windowOf(target) == window() && pressFor(target) == PressFor::WayOut;
}

bool DateBox::takeForClose(bool later) {
    if (typing_) {
        if (finishTyping(false)) return true;
    } else if (!holdsRefusedTyping()) {
        return true;
    }
    refused_ = true;
    hideHint();
    // A second close before the word is told waits for that word.
    if (tellPending_) return false;
    const QString typed = refusedTyped_, word = refusal_;
    const QDate before = refusedBefore_;
    if (later) {
        tellPending_ = true;
        QTimer::singleShot(0, this, [this, typed, before, word] {
            tellPending_ = false;
            if (isVisible()) tellNotClosed(typed, before, word);
        });
    } else {
        tellNotClosed(typed, before, word);
    }
    return false;
}

void DateBox::tellNotClosed(const QString& typed, const QDate& before, const QString& word) {
    QString field = captionBeside(this);
    if (field.isEmpty()) field = QStringLiteral("날짜");
    const QString back = mayBeEmpty() && before == minimumDate()
                             ? QStringLiteral("빈 칸")
                             : textFromDateTime(before.startOfDay());
    ui::showMessage(QStringLiteral("[ 날짜 확인 ] %1: %2\n\n창을 닫지 않았습니다. 날짜를 고쳐 "
                                   "입력하거나, Esc로 원래 날짜(%3)로 되돌린 뒤 닫으십시오.")
                        .arg(field, word, back),
                    Icon::Warning);
    // The typing as it was, to be mended, or given back by Esc.
    if (!isVisible() || !takesTyping()) return;
    setFocus(Qt::OtherFocusReason);
    if (typing_) endTyping();
    startTyping();
    before_ = before;
    typed_ = typed;
    showTyped();
    clearRefusal();
}

bool typedDatesTaken(QWidget* window) {
    if (!window) return true;
    for (DateBox* box : window->findChildren<DateBox*>())
        if (!box->takeForClose(false)) return false;
    return true;
}

bool DateBox::takeBeforePress(QWidget* target) {
    // The way out of a window whose close saves never drops the typing.
    if ((typing_ || holdsRefusedTyping()) && savingClose(target)) return takeForClose(true);
    if (!typing_ || finishTyping(false)) return true;
    // Another window is left to itself: the typing is dropped, no word
    // shows over that window.
    if (windowOf(target) != window()) {
        sayRefused(false);
        return true;
    }
    switch (pressFor(target)) {
        case PressFor::WayOut:
            // Given back as by Esc, without a word.
            setDate(before_);
            return true;
        case PressFor::Action:
            sayRefused();
            refused_ = true;
            return false;
        case PressFor::Move:
            break;
    }
    // The click goes on, the word saying the typing was not taken.
    sayRefused();
    return true;
}

bool DateBox::pressOutside(QWidget* target) {
    if (stopPress_) {
        // The press of the button that took the focus from a refused date.
        const bool stop = stopPress_ == target || stopPress_->isAncestorOf(target);
        stopPress_ = nullptr;
        if (!typing_) static_cast<TypingWatch*>(typingWatch_)->stop();
        if (!stop) return true;
        setFocus(Qt::OtherFocusReason);
        refused_ = true;
        return false;
    }
    return takeBeforePress(target);
}

void DateBox::showHint(const QString& text) {
    // The word belongs to this window: never over another that is active.
    QWidget* active = QApplication::activeWindow();
    if (active && active != window()) return;
    if (!hint_) {
        hint_ = new QLabel(this, Qt::ToolTip);
        hint_->setObjectName(QStringLiteral("dateBoxHint"));
        hint_->setAttribute(Qt::WA_ShowWithoutActivating);
        hint_->setPalette(QToolTip::palette());
        hint_->setFont(QToolTip::font());
        hint_->setBackgroundRole(QPalette::ToolTipBase);
        hint_->setForegroundRole(QPalette::ToolTipText);
        hint_->setAutoFillBackground(true);
        hint_->setFrameShape(QFrame::Box);
        hint_->setMargin(4);
        hintTimer_ = new QTimer(this);
        hintTimer_->setSingleShot(true);
        hintTimer_->setInterval(5000);
        connect(hintTimer_, &QTimer::timeout, this, &DateBox::hideHint);
        // Another window taking the focus (a dialog opened, the program left).
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
            if (hint_->isVisible() && now != window()->windowHandle()) hideHint();
        });
    }
    if (hintWindow_ != window()) {
        if (hintWindow_) hintWindow_->removeEventFilter(this);
        hintWindow_ = window();
        if (hintWindow_ != this) hintWindow_->installEventFilter(this);
    }
    hint_->setText(text);
    hint_->adjustSize();
    // Under the box, or above it where the screen ends.
    QPoint at = mapToGlobal(QPoint(0, height() + 2));
    if (const QScreen* s = screen()) {
        const QRect free = s->availableGeometry();
        if (at.y() + hint_->height() > free.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - hint_->height() - 2);
        at.setX(qBound(free.left(), at.x(), qMax(free.left(), free.right() - hint_->width())));
    }
    hint_->move(at);
    hint_->show();
    hint_->raise();
    hintTimer_->start();
}

void DateBox::hideHint() {
    if (!hint_) return;
    hint_->hide();
    hintTimer_->stop();
}

void DateBox::mousePressEvent(QMouseEvent* event) {
    if (!finishTyping()) refused_ = true;
    if (calendarPopup()) keepDateWhileBrowsing();
    QDateEdit::mousePressEvent(event);
    limitCalendar();
    showTodayIfEmpty();
}

void DateBox::focusOutEvent(QFocusEvent* event) {
    finishTyping();
    QDateEdit::focusOutEvent(event);
}

void DateBox::hideEvent(QHideEvent* event) {
    // The window goes (closed, cancelled): a refused typing goes with it.
    giveWayOut();
    QDateEdit::hideEvent(event);
}

bool DateBox::focusNextPrevChild(bool next) {
    if (typing_ || leaveOnTab_) {
        leaveOnTab_ = false;
        finishTyping();
        return QWidget::focusNextPrevChild(next);
    }
    return QDateEdit::focusNextPrevChild(next);
}

void DateBox::keepDateWhileBrowsing() {
    const QCalendarWidget* calendar = calendarWidget();
    if (QWidget* popup = calendar ? calendar->parentWidget() : nullptr)
        disconnect(popup, SIGNAL(newDateSelected(QDate)), this, SLOT(setDate(QDate)));
}

void DateBox::limitCalendar() {
    QCalendarWidget* calendar = calendarWidget();
    if (earliest_.isValid() && calendar && calendar->minimumDate() < earliest_)
        calendar->setMinimumDate(earliest_);
}

void DateBox::showTodayIfEmpty() {
    QCalendarWidget* calendar = calendarWidget();
    if (!isEmpty() || !calendar || !calendar->isVisible()) return;
    // Browsing writes nothing into the box (above): it stays empty.
    calendar->setSelectedDate(workingDay());
}

void DateBox::wheelEvent(QWheelEvent* event) {
    // The window under the pointer scrolls instead.
    event->ignore();
}

void DateBox::stepBy(int steps) {
    if (!calendarOnly_) QDateEdit::stepBy(steps);
}

QAbstractSpinBox::StepEnabled DateBox::stepEnabled() const {
    return calendarOnly_ ? StepNone : QDateEdit::stepEnabled();
}

void setSearchDates(std::initializer_list<QDateEdit*> boxes) {
    for (QDateEdit* box : boxes)
        if (auto* d = qobject_cast<DateBox*>(box)) d->setDateUse(DateBox::DateUse::Search);
}

QPushButton* addCalendarButton(QDateEdit* box, const QString& text) {
    QCalendarWidget* calendar = box->calendarWidget();
    auto* column = calendar ? qobject_cast<QBoxLayout*>(calendar->layout()) : nullptr;
    if (!column) return nullptr;
    auto* row = calendar->findChild<QWidget*>(kButtonRow, Qt::FindDirectChildrenOnly);
    if (!row) {
        row = new QWidget(calendar);
        row->setObjectName(kButtonRow);
        auto* buttons = new QHBoxLayout(row);
        buttons->setContentsMargins(2, 2, 2, 2);
        column->addWidget(row);
    }
    auto* button = new QPushButton(text, row);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    row->layout()->addWidget(button);
    // The calendar's own size counts its weeks only: the popup that holds it
    // takes the row besides.
    const QSize weeks = calendar->sizeHint();
    const QSize buttons = row->sizeHint();
    calendar->setMinimumSize(qMax(weeks.width(), buttons.width()),
                             weeks.height() + column->spacing() + buttons.height());
    return button;
}

}  // namespace vimbo::ui
