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
