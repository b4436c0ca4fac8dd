/*
 * Tells archives by their suffix and maps a path in an archive's URL space to a file on disk,
 * first by its relative position, then by its bare name.
 */
#include "archive/archive_paths.h"

#include "core/paths.h"

#include <QDir>
#include <QFileInfo>

namespace handbook {

bool isArchiveName(const QString &path)
{
    return path.endsWith(u".mht", Qt::CaseInsensitive) || path.endsWith(u".mhtml", Qt::CaseInsensitive);
}

QString localTarget(const QString &archivePath, const QString &mainFolder, const QString &path)
{
    NameResolver names;
    return localTarget(archivePath, mainFolder, path, names);
}

QString localTarget(
    const QString &archivePath, const QString &mainFolder, const QString &path, NameResolver &names)
{
    const QString realFolder = QFileInfo(archivePath).absolutePath();
    // With main folder "/a/b", the path "/a/img/x.png" becomes "../img/x.png", which is then
    // applied to the archive's real folder.
    const QString relative = QDir(mainFolder).relativeFilePath(path);
    const QString there = names.resolve(QDir::cleanPath(realFolder + u'/' + relative));
    if (QFileInfo::exists(there))
        return there;
    const QString name = path.section(u'/', -1);
    if (name.isEmpty())
        return {};
    return names.resolve(realFolder + u'/' + name);
}

} // namespace handbook
