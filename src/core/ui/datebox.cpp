#include "core/ui/datebox.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

namespace vimbo::ui {

namespace {

const QString kButtonRow = QStringLiteral("calendarButtons");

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

// Keys that would change the text.
bool editsTheText(const QKeyEvent* event) {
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

}  // namespace

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {
    // The wheel never changes the date, so it need not take the focus either.
    setFocusPolicy(Qt::StrongFocus);
}

DateBox::DateBox(QDate date, QWidget* parent) : QDateEdit(date, parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void DateBox::setCalendarOnly(bool on) {
    calendarOnly_ = on;
    lineEdit()->setReadOnly(on || isReadOnly());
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

void DateBox::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Down && mods == Qt::AltModifier) {
        openCalendar();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F4 && mods == Qt::NoModifier && calendarPopup()) {
        // A window with a key F4 of its own keeps it: the key goes to the
        // window first, and opens the calendar only when nothing took it.
        bool taken = false;
        if (QWidget* up = isWindow() ? nullptr : parentWidget()) {
            QKeyEvent offer(QEvent::KeyPress, event->key(), event->modifiers(), event->text(),
                            event->isAutoRepeat(), ushort(event->count()));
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
    if (calendarOnly_ && editsTheText(event)) {
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DateBox::mousePressEvent(QMouseEvent* event) {
    if (calendarPopup()) keepDateWhileBrowsing();
    QDateEdit::mousePressEvent(event);
}

void DateBox::keepDateWhileBrowsing() {
    const QCalendarWidget* calendar = calendarWidget();
    if (QWidget* popup = calendar ? calendar->parentWidget() : nullptr)
        disconnect(popup, SIGNAL(newDateSelected(QDate)), this, SLOT(setDate(QDate)));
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
