#pragma once
// The keys every invoice dialog shares: F12 without Shift, Ctrl or Alt closes
// it; Enter never presses a button.
#include <QDialog>
#include <QKeyEvent>

namespace vimbo::taxinvoice {

// True when the key was the dialog's (the caller passes others on). F12 with a
// modifier is swallowed too.
inline bool invoiceDialogKey(QDialog* dialog, QKeyEvent* event) {
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_F12) {
        if (mods == Qt::NoModifier) dialog->close();
        return true;
    }
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

}  // namespace vimbo::taxinvoice
