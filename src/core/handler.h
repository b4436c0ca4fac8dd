#pragma once

#include "core/errors.h"

#include <QObject>

namespace handbook {

// Connects a signal to a handler method taking no arguments. The handler runs through the
// application's error handler, so an error it raises never crosses Qt's event dispatch.
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection connectHandler(
    Sender *sender, Signal signal, Receiver *receiver, void (Receiver::*handler)())
{
    return QObject::connect(
        sender, signal, receiver, [receiver, handler] { runHandler([&] { (receiver->*handler)(); }); });
}

} // namespace handbook
