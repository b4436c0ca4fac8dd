#pragma once

// Waiting for a condition in tests of the web engine. The engine's browser side runs its tasks
// on the application's main thread, through the Qt event loop. QTest::qWait, qWaitFor and the
// QTRY_ macros sleep that thread in 10 ms slices between passes of the loop, so every step of a
// load or of a script's answer that needs the thread waits for the next pass: a page that opens
// in 40 ms takes seconds on two cores. This wait keeps a real event loop running instead and
// looks at the condition between its turns.

#include "support/timeout.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace fixture {

// True once `condition` holds; false when it still does not after `timeout` ms.
template <typename Condition> bool waitUntil(Condition condition, int timeout = kTimeout)
{
    const QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace fixture
