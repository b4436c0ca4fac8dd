#include "core/content_file.h"

#include "core/regular_file.h"
#include "core/system_reason.h"

#include <algorithm>
#include <cerrno>
#include <optional>

namespace handbook {

namespace {

constexpr qint64 kChunk = 1024 * 1024;

ContentFileBytes failed(ReadFailure failure, qint64 size = 0, int systemError = 0)
{
    ContentFileBytes read;
    read.failure = failure;
    read.size = size;
    read.systemError = systemError;
    return read;
}

// What an errno value of opening says of the file.
ContentFileBytes openFailed(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return failed(ReadFailure::Missing, 0, error);
    case EISDIR:
        return failed(ReadFailure::Folder, 0, error);
    case ENXIO:
        return failed(ReadFailure::NotRegular, 0, error);
    default:
        return failed(ReadFailure::CannotOpen, 0, error);
    }
}

// The one loop of every reader: `space(size, done, want)` gives room for the next chunk, `take`
// is told what arrived there. `folder` null: the file may lie anywhere.
template <typename Space, typename Take>
ContentFileBytes readBounded(const QString &path, const QString *folder, const std::stop_token &stop,
    qint64 limit, Space space, Take take)
{
    std::optional<RegularFile> opened;
    if (folder)
        opened.emplace(path, *folder);
    else
        opened.emplace(path);
    RegularFile &file = *opened;
    if (!file.isOpen())
        return openFailed(file.error());
    if (file.size() > limit) {
        ContentFileBytes read = failed(ReadFailure::TooLarge, file.size());
        read.tooLargeBySize = true;
        return read;
    }
    qint64 done = 0;
    for (;;) {
        if (stop.stop_requested())
            return failed(ReadFailure::Stopped, done);
        // One byte past the limit tells a file of exactly `limit` bytes from a longer one; one
        // past the size it reports, a file that ends there (most do) from one that goes on.
        qint64 want = std::min(kChunk, limit + 1 - done);
        if (done <= file.size())
            want = std::min(want, file.size() + 1 - done);
        char *into = space(file.size(), done, want);
        const qsizetype got = file.read(into, static_cast<qsizetype>(want));
        if (got < 0)
            return failed(ReadFailure::CannotRead, done, file.error());
        done += got;
        if (done > limit)
            return failed(ReadFailure::TooLarge, done);
        if (got == 0)
            break;
        take(into, got);
        // A short read that reaches the size the file reported is its end: the read that
        // would only say so is saved.
        if (got < want && done == file.size())
            break;
    }
    ContentFileBytes read;
    read.size = done;
    return read;
}

} // namespace

QString ContentFileBytes::error() const
{
    switch (failure) {
    case ReadFailure::None:
        return {};
    case ReadFailure::Missing:
        return QStringLiteral("Файл не найден.");
    case ReadFailure::Folder:
        return QStringLiteral("Это папка, а не файл.");
    case ReadFailure::NotRegular:
        return QStringLiteral("Это не обычный файл, а канал или устройство.");
    case ReadFailure::TooLarge:
        return QStringLiteral("Файл слишком велик.");
    case ReadFailure::CannotOpen:
        return QStringLiteral("Файл не удаётся открыть: ") + handbook::systemReason(systemError);
    case ReadFailure::CannotRead:
        return QStringLiteral("Файл не удаётся прочитать: ") + handbook::systemReason(systemError);
    case ReadFailure::Stopped:
        return stoppedReason();
    }
    return {};
}

QString stoppedReason()
{
    return QStringLiteral("Чтение прервано.");
}

namespace {

ContentFileBytes readWhole(
    const QString &path, const QString *folder, const std::stop_token &stop, qint64 limit)
{
    QByteArray bytes;
    auto space = [&](qint64 size, qint64 done, qint64 want) {
        // The size is only a hint for the first allocation; what counts is what arrives.
        if (done == 0)
            bytes.reserve(static_cast<qsizetype>(std::clamp<qint64>(size, 0, limit) + 1));
        bytes.resize(static_cast<qsizetype>(done + want));
        return bytes.data() + done;
    };
    ContentFileBytes read = readBounded(path, folder, stop, limit, space, [](const char *, qsizetype) {});
    if (read.ok()) {
        bytes.resize(static_cast<qsizetype>(read.size));
        read.bytes = std::move(bytes);
    }
    return read;
}

} // namespace

ContentFileBytes readContentFile(const QString &path, const std::stop_token &stop, qint64 limit)
{
    return readWhole(path, nullptr, stop, limit);
}

ContentFileBytes readContentFileWithin(const QString &path, const QString &folder, qint64 limit)
{
    return readWhole(path, &folder, {}, limit);
}

ContentFileBytes readContentFile(const QString &path, const std::function<void(QByteArrayView)> &consume,
    const std::stop_token &stop, qint64 limit)
{
    QByteArray chunk;
    auto space = [&](qint64, qint64, qint64 want) {
        chunk.resize(static_cast<qsizetype>(want));
        return chunk.data();
    };
    return readBounded(path, nullptr, stop, limit, space,
        [&](const char *data, qsizetype got) { consume(QByteArrayView(data, got)); });
}

} // namespace handbook
