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

// Whether the file at an absolute path lies in the folder `root` or below it once every link on
// the way is resolved. A file that does not exist counts by its folder, which must exist; so a
// link to a missing page of the handbook stays a missing page, while ".." or a link that leads
// out of the folder never does.
bool liesWithin(const QString &path, const QString &root);

} // namespace handbook
