#pragma once
// The wait cursor for the length of a scope: an error thrown out of the work
// leaves no wait cursor behind.
#include <QApplication>

namespace vimbo::ui {

class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace vimbo::ui
