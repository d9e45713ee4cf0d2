#pragma once
// The common look of the windows: colours of the chosen colour scheme (0..3)
// given to a window and its components when it is created.
#include <QColor>

class QLineEdit;
class QWidget;

namespace vimbo::ui {

// Colours the window and every widget it holds by kind, after the scheme.
// Panels and buttons designed in one of the marker greys (128, 164, 192 or 219
// in all three components) keep that colour. A widget may name its kind in
// the dynamic property "themeKind" ("panel", "button", "dbcheckbox",
// "dbradiogroup", "statusbar", "none") where its class does not tell.
void Form_Theme_Set(QWidget* window, int scheme);
// The same with the main window's scheme (0 while there is no main window).
void Form_Theme_Set(QWidget* window);

// A box the user reads but does not change: read only, drawn on the window's
// colour instead of an edit's white, and out of the focus and Tab chain.
void showReadOnly(QLineEdit* box);

// The window colour of a scheme.
QColor themeWindowColour(int scheme);

}  // namespace vimbo::ui
