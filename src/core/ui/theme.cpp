/*
 * Colours a window and its child widgets from one row of a colour table. Form_Theme_Set picks the
 * row, kindOf sorts a widget by its themeKind property, class, parent or object name, and paint
 * writes the kind's colour into its palette. An invalid colour or a kept marker grey ends paint
 * early, so the widget stays as it was. The walk covers the widgets present at the call; ones
 * added later need another call.
 */
#include "core/ui/theme.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include "core/mainform/mainform.h"

namespace vimbo::ui {

namespace {

enum class Kind {
    Other,
    Panel,
    PageControl,
    Plain,  // group box, check box, radio group, spinner, splitter pane
    DbCheckBox,
    DbRadioGroup,
    StatusBar,
    TopLabel,
    Button,
    LoginButton
};

// Colours per kind for schemes 0..3; an invalid colour leaves the designed one.
struct SchemeColours {
    QColor window, panel, pageControl, plain, dbCheck, dbRadio, statusBar, topLabel, button, login;
};

const SchemeColours& colours(int scheme) {
    static const QColor none;
    static const QColor g246(246, 246, 246), g209(209, 209, 209), g219(219, 219, 219);
    static const QColor pink(255, 225, 225), rose(255, 185, 185);
    // Values match the SchemeColours fields by position, so a field added or moved there must move
    // in these rows too. In row 3 the last two, pink and rose, are button and login.
    static const SchemeColours table[4] = {
        {QColor(244, 244, 240), none, none, none, none, none, none, none, none, none},
        {g246, g246, g246, g246, g246, none, g209, g219, QColor(214, 226, 239),
         QColor(180, 193, 216)},
        {QColor(205, 231, 231), g246, g246, g246, g246, QColor(205, 231, 231), g209, g219,
         QColor(119, 187, 187), QColor(119, 187, 187)},
        {pink, pink, none, pink, g246, none, rose, rose, pink, rose},
    };
    // A scheme outside the table takes row 0: -1 and 4 both give the row that colours the window
    // alone.
    return table[scheme < 0 || scheme > 3 ? 0 : scheme];
}

bool markerGrey(const QColor& c) {
    if (c.red() != c.green() || c.green() != c.blue()) return false;
    const int v = c.red();
    return v == 128 || v == 164 || v == 192 || v == 219;
}

Kind kindOf(QWidget* w) {
    const QString named = w->property("themeKind").toString();
    if (named == QLatin1String("none")) return Kind::Other;
    if (named == QLatin1String("panel")) return Kind::Panel;
    if (named == QLatin1String("button")) return Kind::Button;
    if (named == QLatin1String("dbcheckbox")) return Kind::DbCheckBox;
    if (named == QLatin1String("dbradiogroup")) return Kind::DbRadioGroup;
    if (named == QLatin1String("statusbar")) return Kind::StatusBar;
    const QString name = w->objectName();
    // QLabel derives from QFrame, so labels are settled here, before the panel test; one without a
    // top name stays uncoloured.
    if (qobject_cast<QLabel*>(w)) {
        static const QStringList top{
            QStringLiteral("RzLabel_Top_1"), QStringLiteral("RzLabel_Top_2"),
            QStringLiteral("RzLabel_Top_3"), QStringLiteral("RzLabel_Top_4")};
        return top.contains(name) ? Kind::TopLabel : Kind::Other;
    }
    if (qobject_cast<QStatusBar*>(w)) return Kind::StatusBar;
    if (qobject_cast<QTabWidget*>(w)) return Kind::PageControl;
    // QTabWidget keeps its pages in an inner QStackedWidget, so a page's grandparent is the tab
    // widget. Tested before the classes below, or a group box used as a page would be Plain.
    if (w->parentWidget() && qobject_cast<QStackedWidget*>(w->parentWidget()) &&
        qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()))
        return Kind::PageControl;  // a tab sheet
    if (qobject_cast<QGroupBox*>(w) || qobject_cast<QCheckBox*>(w) ||
        qobject_cast<QRadioButton*>(w) || qobject_cast<QAbstractSpinBox*>(w))
        return Kind::Plain;
    // Comes before the button and frame tests, so a button or frame placed directly in a splitter
    // is Plain.
    if (w->parentWidget() && qobject_cast<QSplitter*>(w->parentWidget())) return Kind::Plain;
    if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w))
        return name == QLatin1String("bt_Login") ? Kind::LoginButton : Kind::Button;
    // Item views, text edits, splitters and stacked widgets inherit QFrame; without the exclusions
    // they would be painted as panels.
    if (qobject_cast<QFrame*>(w) && !qobject_cast<QAbstractScrollArea*>(w) &&
        !qobject_cast<QSplitter*>(w) && !qobject_cast<QProgressBar*>(w) &&
        !qobject_cast<QStackedWidget*>(w))
        return Kind::Panel;
    return Kind::Other;
}

void paint(QWidget* w, const QColor& c, bool buttonRole) {
    if (!c.isValid()) return;
    QPalette p = w->palette();
    const QPalette::ColorRole role = buttonRole ? QPalette::Button : QPalette::Window;
    // A marker grey counts as designed only when the widget has a palette of its own; one merely
    // inherited from a parent is painted over.
    if (markerGrey(p.color(role)) && (w->testAttribute(Qt::WA_SetPalette))) return;
    p.setColor(role, c);
    // Child widgets do not fill their background by default, so the Window colour would not show
    // without this.
    if (!buttonRole) w->setAutoFillBackground(true);
    w->setPalette(p);
}

}  // namespace

QColor themeWindowColour(int scheme) { return colours(scheme).window; }

void showReadOnly(QLineEdit* box) {
    if (!box) return;
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    QPalette p = box->palette();
    // Base takes a copy of the Window colour of this moment, so a window coloured afterwards does
    // not change the box. The Disabled group keeps its own.
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        p.setColor(g, QPalette::Base, p.color(g, QPalette::Window));
    box->setPalette(p);
}

void Form_Theme_Set(QWidget* window, int scheme) {
    if (!window) return;
    const SchemeColours& s = colours(scheme);
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    if (children.isEmpty()) return;  // a window without components keeps its colour
    paint(window, s.window, false);
    for (QWidget* w : children) {
        switch (kindOf(w)) {
            case Kind::Panel:
                paint(w, s.panel, false);
                break;
            case Kind::PageControl:
                paint(w, s.pageControl, false);
                break;
            case Kind::Plain:
                paint(w, s.plain, false);
                // A spin box takes the colour in both roles, Window above and Button here.
                if (qobject_cast<QAbstractSpinBox*>(w)) paint(w, s.plain, true);
                break;
            case Kind::DbCheckBox:
                paint(w, s.dbCheck, false);
                break;
            case Kind::DbRadioGroup:
                paint(w, s.dbRadio, false);
                break;
            case Kind::StatusBar:
                paint(w, s.statusBar, false);
                break;
            case Kind::TopLabel:
                paint(w, s.topLabel, false);
                break;
            case Kind::Button:
                paint(w, s.button, true);
                break;
            case Kind::LoginButton:
                paint(w, s.login, true);
                break;
            case Kind::Other:
                break;
        }
    }
}

void Form_Theme_Set(QWidget* window) {
    Form_Theme_Set(window, Main_Form ? Main_Form->Color_Scheme : 0);
}

}  // namespace vimbo::ui
