#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

namespace handbook {

// The process's current directory, read afresh on every call, without a trailing separator
// (except for the file system root).
QString workingRoot();

// The folder holding the executable, always ending in a separator.
QString programFolder();

// The program's own cache folder, "handbook" in the user's cache folder ($XDG_CACHE_HOME or
// ~/.cache), without a trailing separator; read afresh on every call. Needs no application object.
QString programCacheFolder();

// Forms a content path: the root followed by a literal relative part that starts with a
// backslash, as the handbook's content folders were laid out on Windows ("\teoria\1.mht").
// The literal's backslashes become the platform separator. When the exact path does not exist
// on a case-sensitive file system, it is resolved component by component ignoring case.
QString contentPath(const QString &root, QStringView literal);

// Resolves an absolute path whose components may differ in case from the files on disk
// ("teoria/INDEX.HTML" finds "teoria/index.html"). Components that match nothing are kept as
// given, so a missing file stays a missing file.
QString resolveIgnoringCase(const QString &absolutePath);

// Whether the file at an absolute path lies in the folder `root` or below it once every link on
// the way is resolved. A file that does not exist counts by its folder, which must exist; so a
// link to a missing page of the handbook stays a missing page, while ".." or a link that leads
// out of the folder never does.
bool liesWithin(const QString &path, const QString &root);

// resolveIgnoringCase() for many paths over folders that do not change meanwhile, such as one
// check of a content folder: each folder is listed once, not once for every name looked for in it.
class NameResolver final
{
public:
    NameResolver() = default;
    Q_DISABLE_COPY_MOVE(NameResolver)

    QString resolve(const QString &absolutePath);

private:
    // Case-folded name -> the first entry of that name in the folder's listing.
    const QHash<QString, QString> &listing(const QString &folder);

    QHash<QString, QHash<QString, QString>> m_listings;
};

} // namespace handbook
