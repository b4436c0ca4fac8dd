#include "app/graphics_caches.h"

#include "core/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace handbook {

void keepGraphicsCachesInProgramFolder()
{
    if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DIR")
        && !qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE")) {
        // Mesa makes its own folder in the one it is given, but not that one.
        const QString folder = programCacheFolder();
        QDir().mkpath(folder);
        const QFileInfo info(folder);
        if (info.isDir() && !info.isSymLink())
            qputenv("MESA_SHADER_CACHE_DIR", QFile::encodeName(folder));
        else
            qputenv("MESA_SHADER_CACHE_DISABLE", QByteArrayLiteral("true"));
    }
    if (!qEnvironmentVariableIsSet("QT_DISABLE_SHADER_DISK_CACHE"))
        qputenv("QT_DISABLE_SHADER_DISK_CACHE", QByteArrayLiteral("1"));
}

} // namespace handbook
