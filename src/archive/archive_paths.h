#pragma once

#include <QString>

namespace handbook {

class NameResolver;

// True for file names the viewer opens as web archives (.mht, .mhtml, any case).
bool isArchiveName(const QString &path);

// The local file a path of an archive's URL space stands for: the same place relative to the
// folder the archive really sits in, else the file of that name beside the archive; names match
// ignoring case. `mainFolder` is the folder of the archive's main page in that URL space
// (ArchiveLayout::mainFolder). Empty when the path names no file; the file need not exist.
QString localTarget(const QString &archivePath, const QString &mainFolder, const QString &path);
// The same, listing folders through `names`.
QString localTarget(
    const QString &archivePath, const QString &mainFolder, const QString &path, NameResolver &names);

} // namespace handbook
