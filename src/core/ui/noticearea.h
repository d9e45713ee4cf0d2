#pragma once
// The lines of a notice beside the controls of a window (the lock notice of a
// slip an invoice holds: which invoice, where it is taken back) in an area of
// their own: the lines wrap to the area's width and the area asks for their
// whole height, but where the window has no room for it the area keeps only
// a few lines and scrolls, so that the controls above and below keep their
// full height. The whole notice is in the area's tooltip.
#include <QList>

class QLabel;
class QScrollArea;
class QWidget;

namespace vimbo::ui {

// Moves lines (taken out of their layouts by the caller) into a new area,
// a child of parent, and returns it for the caller's layout. The area never
// asks for less than shownLines lines of text, nor more than the lines need.
QScrollArea* makeNoticeArea(QWidget* parent, const QList<QLabel*>& lines, int shownLines);

}  // namespace vimbo::ui
