#pragma once

#include <QByteArray>
#include <QString>

namespace handbook {

// What writing a file below a folder came to.
struct FolderWrite
{
    enum class Outcome {
        Written,
        NotReplaced, // the file's name is taken by a link, a folder or anything but a regular file
        ThroughLink, // a folder on the way is a link: `detail` is its path below the folder
        Failed, // `detail` is the system's reason
    };
    Outcome outcome = Outcome::Failed;
    QString detail;
};

// Writes `bytes` as the file at `relative` ('/'-separated) below the folder `root`, never outside
// it: each folder on the way is opened from the one above it without following a link, and
// missing ones are made; the file is written whole to a new file beside it and renamed over its
// name, so that no reader sees half a file and a link put in its place meanwhile is replaced, not
// followed. An existing file keeps its permissions.
FolderWrite writeBelowFolder(const QString &root, const QString &relative, const QByteArray &bytes);

} // namespace handbook
