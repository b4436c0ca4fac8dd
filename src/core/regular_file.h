#pragma once

#include <QString>

namespace handbook {

// A content file opened for reading as hostile input: only a regular file opens, told by the
// opened file itself (so a name swapped for a FIFO or a device meanwhile is caught too); opening
// never waits, for a FIFO's writer or for a device; a device is not even opened, since opening
// some has effects. Symbolic links to regular files are followed.
class RegularFile final
{
public:
    explicit RegularFile(const QString &path);
    // As above, and the file opened must lie within `folder` (an absolute, canonical path), told
    // by the opened file itself: a name swapped for a link that leads out after any check by
    // name opens nothing (EACCES), and neither does any name when `folder` is empty.
    RegularFile(const QString &path, const QString &folder);
    ~RegularFile();
    Q_DISABLE_COPY_MOVE(RegularFile)

    bool isOpen() const { return m_fd >= 0; }
    // Why the file is not open, or why the last read failed, as an errno value: ENOENT or
    // ENOTDIR when there is no such file, EISDIR for a folder, ENXIO for a FIFO, a device or a
    // socket, else what the system said; 0 when nothing went wrong.
    int error() const { return m_error; }
    // The size the file reports: a hint only, since some report 0 whatever they hold.
    qint64 size() const { return m_size; }

    // Fills at most `capacity` bytes: how many, 0 at the end, -1 on a failure (error() says why).
    qsizetype read(char *buffer, qsizetype capacity);

private:
    // `folder` null: anywhere.
    void open(const QString &path, const QString *folder);

    int m_fd = -1;
    int m_error = 0;
    qint64 m_size = 0;
};

} // namespace handbook
