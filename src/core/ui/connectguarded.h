#pragma once
// Connects a signal to a window's handler behind the edge every user action
// needs: an error the handler throws is shown and the window stays usable.
#include <QObject>
#include <functional>

#include "core/messages.h"

namespace vimbo::ui {

// handler: a member function of receiver taking no arguments, or a callable
// taking the receiver.
template <class Sender, class Signal, class Receiver, class Handler>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, Receiver* receiver,
                                       Handler handler) {
    return QObject::connect(sender, signal, receiver, [receiver, handler] {
        runGuarded([receiver, handler] { std::invoke(handler, receiver); });
    });
}

}  // namespace vimbo::ui
