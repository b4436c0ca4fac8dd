#pragma once

#include <QString>
#include <QStringView>

namespace handbook {

// The process's current directory, read afresh on every call, without a trailing separator
// (except for the file system root).
QString workingRoot();

// The folder holding the executable, always ending in a separator.
QString programFolder();

// Forms a content path: the root followed by a literal relative part that starts with a
// backslash, as the handbook's content folders were laid out on Windows ("\teoria\1.mht").
// The literal's backslashes become the platform separator. When the exact path does not exist
// on a case-sensitive file system, it is resolved component by component ignoring case.
QString contentPath(const QString &root, QStringView literal);

// Resolves an absolute path whose components may differ in case from the files on disk
// ("teoria/INDEX.HTML" finds "teoria/index.html"). Components that match nothing are kept as
// given, so a missing file stays a missing file.
QString resolveIgnoringCase(const QString &absolutePath);

} // namespace handbook
