#include "content_tool/folder_bounds.h"

#include "viewer/archive_files.h"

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
