#pragma once
// Windows on screens smaller than their content: the content moves into a
// scroll area, so that every control can still be reached and nothing lies
// beyond the screen's edge.
#include <QMargins>

class QSize;
class QWidget;

namespace vimbo::ui {

// What a window manager's frame and title bar take around a window: the frame
// a shown window has where the platform knows it (this window's, else the
// largest of the other shown windows'), never less than a usual title bar
// and border.
QMargins frameAllowance(const QWidget* window);

// The room a window has on its screen (the primary one before it is shown):
// the free area less the window's frame allowance.
QSize screenRoom(const QWidget* window);

// From its first showing on, the window is checked against the screen it is
// shown on, and again whenever its content asks for another size or it moves
// to another screen (prepareWindow does this for every window).
void fitToScreenWhenShown(QWidget* window);

// Checks now: the window is made no larger than the screen's free area; when
// its layout needs more room than that, its layout and widgets first move
// into a scroll area that becomes the window's content (once), and a tab
// widget in it asks for the room of the page it shows. The area scrolls only
// in a direction the content does not fit, and only while it does not fit.
// A window whose frame would reach beyond the free area is moved inside it.
// A main window and a window without a layout are left as they are (only
// moved). Returns whether the window scrolls.
bool fitToScreen(QWidget* window);

}  // namespace vimbo::ui
