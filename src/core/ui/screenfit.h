#pragma once
// Windows on screens smaller than their content: the content moves into a
// scroll area, so that every control can still be reached and nothing lies
// beyond the screen's edge.
class QSize;
class QWidget;

namespace vimbo::ui {

// The room a window has on its screen (the primary one before it is shown):
// the free area less what a window manager's frame and title bar take.
QSize screenRoom(const QWidget* window);

// From its first showing on, the window is checked against the screen it is
// shown on (prepareWindow does this for every window).
void fitToScreenWhenShown(QWidget* window);

// Checks now: the window is made no larger than the screen's free area; when
// its layout needs more room than that, its layout and widgets first move
// into a scroll area that becomes the window's content.
// A main window, a window without a layout and one already fitted are left
// as they are. Returns whether the window scrolls.
bool fitToScreen(QWidget* window);

}  // namespace vimbo::ui
