#pragma once
// Sub-screens: a window whose content panel "SUB_RzPanel1" is shown inside the
// main window's client panel instead of the window itself.
class QFrame;
class QVBoxLayout;
class QWidget;

namespace vimbo::ui {

// The window's content panel "SUB_RzPanel1", filling the window without a
// margin, and the panel's own vertical layout.
struct SubScreenPanel {
    QFrame* panel;
    QVBoxLayout* box;
};
SubScreenPanel makeSubScreenPanel(QWidget* window);
// As the window goes: its panel, while shown in another window, goes with it.
void deletePanelShownElsewhere(QWidget* window, QWidget* panel);

// Moves window's SUB_RzPanel1 into host, filling it. Returns the panel, or
// nullptr when the window has none.
QWidget* embedSubScreen(QWidget* window, QWidget* host);
// Moves the panel back onto its window (when the window closes).
void releaseSubScreen(QWidget* window);
// The window's panel while it is shown in another window, else nullptr.
QWidget* movedPanel(QWidget* window);

}  // namespace vimbo::ui
