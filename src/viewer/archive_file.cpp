#include "viewer/archive_file.h"

#include "core/regular_file.h"

#include <algorithm>
#include <cerrno>

namespace handbook {

namespace {

constexpr qint64 kChunk = 1024 * 1024;

// The reader's sentence for why a file did not open.
QString openError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Файл не найден.");
    case EISDIR:
        return QStringLiteral("Это папка, а не файл.");
    case ENXIO:
        return QStringLiteral("Это не обычный файл, а канал или устройство.");
    default:
        return QStringLiteral("Файл не удаётся открыть: ") + RegularFile::systemReason(error);
    }
}

ArchiveFileBytes failed(QString reason)
{
    return { {}, std::move(reason) };
}

} // namespace

ArchiveFileBytes readArchiveFile(const QString &path, const std::stop_token &stop, qint64 limit)
{
    RegularFile file(path);
    if (!file.isOpen())
        return failed(openError(file.error()));
    if (file.size() > limit)
        return failed(QStringLiteral("Файл слишком велик."));

    QByteArray bytes;
    // The size is only a hint for the first allocation; what counts is what arrives.
    bytes.reserve(static_cast<qsizetype>(std::clamp<qint64>(file.size(), 0, limit) + 1));
    qint64 done = 0;
    for (;;) {
        if (stop.stop_requested())
            return failed(QStringLiteral("Чтение прервано."));
        // One byte past the limit tells a file of exactly `limit` bytes from a longer one.
        const qint64 want = std::min(kChunk, limit + 1 - done);
        bytes.resize(static_cast<qsizetype>(done + want));
        const qsizetype got = file.read(bytes.data() + done, static_cast<qsizetype>(want));
        if (got < 0)
            return failed(
                QStringLiteral("Файл не удаётся прочитать: ") + RegularFile::systemReason(file.error()));
        done += got;
        if (done > limit)
            return failed(QStringLiteral("Файл слишком велик."));
        if (got == 0)
            break;
    }
    bytes.resize(static_cast<qsizetype>(done));
    return { std::move(bytes), {} };
}

} // namespace handbook
