// The web engine's sandbox on Linux (geteuid()).
// Windows counterpart: sandbox_win.cpp, an empty disableWebSandboxIfRoot(): Chromium's sandbox
// runs for administrators too, so it stays on.

#include "viewer/sandbox.h"

#include <QByteArray>

#include <unistd.h>

namespace handbook {

void disableWebSandboxIfRoot()
{
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArrayLiteral("1"));
}

} // namespace handbook
