#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <stop_token>

namespace handbook {

// Larger files are not read at all, by the viewer or by the content tool; the handbook's pages
// are a few hundred kilobytes.
constexpr qint64 kMaxContentFile = 512LL * 1024 * 1024;

// Why a content file was not read.
enum class ReadFailure {
    None,
    Missing, // no such file, or a folder on the way is missing
    Folder,
    NotRegular, // a FIFO, a device or a socket
    TooLarge, // over the limit, by its size or by the bytes it gave
    CannotOpen, // `systemError` says why
    CannotRead, // `systemError` says why
    Stopped,
};

// The bytes of a content file, or why there are none.
struct ContentFileBytes
{
    QByteArray bytes; // empty when the bytes went to a consumer
    ReadFailure failure = ReadFailure::None;
    int systemError = 0; // the errno value behind a failure to open or read (core/system_reason.h)
    qint64 size = 0; // bytes seen; for TooLarge, more than the limit
    // For TooLarge: told by the size the file reported, before any byte was read (`size` is that
    // size); else by the bytes that arrived (`size` is one past the limit).
    bool tooLargeBySize = false;

    bool ok() const { return failure == ReadFailure::None; }
    // Why the file was not read, a sentence for the reader in Russian; empty when it was.
    QString error() const;
};

// What every stage of reading an archive says when it was asked to stop.
QString stoppedReason();

// Reads a content file as hostile input: only a regular file is read (told by the opened file
// itself, so a name swapped for a FIFO or a device meanwhile is caught too); opening never
// waits for a writer; no more than `limit` bytes are ever held, counted as they arrive, since a
// size of 0 proves nothing (/proc, /dev/zero behind a link). Stops between chunks once `stop`
// is requested. Thread-safe.
ContentFileBytes readContentFile(
    const QString &path, const std::stop_token &stop = {}, qint64 limit = kMaxContentFile);

// As readContentFile, and the file read must lie within `folder` (absolute and canonical), told
// by the opened file: a name that leads out of it by a link, even one swapped in after a check
// by name, is not read (CannotOpen, EACCES); with an empty `folder` nothing is.
ContentFileBytes readContentFileWithin(
    const QString &path, const QString &folder, qint64 limit = kMaxContentFile);

// As readContentFile, but hands the bytes to `consume` chunk by chunk and keeps none of them.
ContentFileBytes readContentFile(const QString &path, const std::function<void(QByteArrayView)> &consume,
    const std::stop_token &stop = {}, qint64 limit = kMaxContentFile);

} // namespace handbook
