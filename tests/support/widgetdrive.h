#pragma once
// Driving real widgets in window tests: one application per test program,
// keys sent as a user's press and release.

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSaveFile>
#include <QString>
#include <QStyle>
#include <QTableView>
#include <QWheelEvent>
#include <QWidget>

namespace vimbo::test {

// Made on first use and never destroyed: tearing a GUI application down
// among the static destructors crashes in Qt's input-device clean-up.
// Without a platform named, tests run headless.
inline QApplication& ensureApp(const char* programName) {
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[64];
        qstrncpy(name, programName, sizeof name);
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    Q_ASSERT(app);
    return *app;
}

// The headless platform with one screen of width x height, named before the
// application object exists (a test program's static object does it).
inline void useOffscreenScreen(int width, int height) {
    const QString file =
        QDir::tempPath() + QStringLiteral("/vimbo_screen_%1x%2.json").arg(width).arg(height);
    const QByteArray json =
        QStringLiteral(
            "{\"screens\":[{\"name\":\"s%1\",\"x\":0,\"y\":0,\"width\":%1,"
            "\"height\":%2,\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
            .arg(width)
            .arg(height)
            .toUtf8();
    // Test programs run side by side and read this file as they start: it is
    // replaced whole by a rename, never truncated under another's reader.
    QFile current(file);
    if (!current.open(QIODevice::ReadOnly) || current.readAll() != json) {
        current.close();
        QSaveFile f(file);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(json);
            f.commit();
        }
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).toUtf8());
}

// Lets queued work (layouts, posted events, deferred slots) run a few rounds.
inline void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Saves the window as name.png in the folder VIMBO_SCREENSHOTS names, if any,
// for a person to look at.
inline void saveShot(QWidget* w, const QString& name) {
    const QString shots = qEnvironmentVariable("VIMBO_SCREENSHOTS");
    if (!shots.isEmpty()) w->grab().save(QDir(shots).filePath(name + QStringLiteral(".png")));
}

inline void key(QWidget* w, Qt::Key k, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Replaces a field's text as typing does: focus, select all, erase, type.
inline void retype(QLineEdit* w, const QString& text) {
    w->setFocus();
    w->selectAll();
    key(w, Qt::Key_Backspace);
    for (QChar c : text) key(w, Qt::Key_unknown, QString(c));
}

// A text typed key by key, each key carrying its character.
inline void typeKeys(QWidget* w, const QString& keys) {
    for (const QChar c : keys) key(w, Qt::Key(c.toUpper().unicode()), QString(c));
}

// Focus arriving at and leaving a field, as a Tab does.
inline void focusIn(QWidget* w) {
    QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}
inline void focusOut(QWidget* w) {
    QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &e);
}

// Whether a line edit shows its whole text: the text within the box less its
// frame and the edit's own margins.
inline bool showsWholeText(const QLineEdit* e) {
    const int frame = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
    const QMargins m = e->textMargins();
    return e->fontMetrics().horizontalAdvance(e->text()) <=
           e->width() - 2 * frame - m.left() - m.right() - 4;
}

// A click of the left button, pressed and released at a point of the widget.
inline void clickAt(QWidget* w, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// A turn of the wheel over the middle of the widget.
inline void wheelOver(QWidget* w, int delta) {
    const QPointF at = QRectF(w->rect()).center();
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// The weeks of a date box's calendar, where its focus is while it shows.
inline QTableView* calendarWeeks(QDateEdit* box) {
    return box->calendarWidget()->findChild<QTableView*>();
}

// The cell of a day in the weeks the calendar shows, in their viewport: the
// last cell showing the day, which from the 15th on is the month's own.
inline QRect calendarDayCell(QDateEdit* box, int day) {
    QTableView* weeks = calendarWeeks(box);
    const QAbstractItemModel* m = weeks->model();
    QModelIndex found;
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(r, c).data().toString() == QString::number(day)) found = m->index(r, c);
    return found.isValid() ? weeks->visualRect(found) : QRect();
}

}  // namespace vimbo::test
