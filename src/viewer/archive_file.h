#pragma once

#include <QByteArray>
#include <QString>

#include <stop_token>

namespace handbook {

// Larger files are not read at all; the handbook's pages are a few hundred kilobytes.
constexpr qint64 kMaxArchiveFile = 512LL * 1024 * 1024;

// The bytes of a page file, or why there are none (a sentence for the reader, in Russian).
struct ArchiveFileBytes
{
    QByteArray bytes;
    QString error; // empty when the file was read

    bool ok() const { return error.isEmpty(); }
};

// Reads a page file as hostile input: only a regular file is read (told by the opened file
// itself, so a name swapped for a FIFO or a device meanwhile is caught too); opening never
// waits for a writer; no more than `limit` bytes are ever held, counted as they arrive, since a
// size of 0 proves nothing (/proc, /dev/zero behind a link). Stops between chunks once `stop`
// is requested. Thread-safe.
ArchiveFileBytes readArchiveFile(
    const QString &path, const std::stop_token &stop, qint64 limit = kMaxArchiveFile);

} // namespace handbook
