/*
 * Compares the link-free form of a path with `root`, which is passed on unresolved; a target
 * returned has the platform's separators.
 */
#include "content_tool/folder_bounds.h"

#include "core/paths.h"

#include <QDir>
#include <QFileInfo>

namespace handbook {

std::optional<QString> outsideTarget(const QString &path, const QString &root)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || liesWithin(canonical, root))
        return std::nullopt;
    return QDir::toNativeSeparators(canonical);
}

} // namespace handbook
