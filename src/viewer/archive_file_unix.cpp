// Reading a page file with POSIX calls: stat() first so that a device is not even opened (opening
// some has effects), open() with O_NONBLOCK so that a FIFO never blocks, fstat() on the opened
// descriptor to accept regular files only, read() in chunks up to the limit.
// Windows counterpart: archive_file_win.cpp, with CreateFileW (FILE_SHARE_READ |
// FILE_SHARE_WRITE | FILE_SHARE_DELETE), GetFileType() == FILE_TYPE_DISK and no directory
// attribute in place of the regular-file checks, ReadFile() in chunks and FormatMessageW() for
// the system's reason.

#include "viewer/archive_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace handbook {

namespace {

constexpr qint64 kChunk = 1024 * 1024;

QString systemReason(int error)
{
    char buffer[256];
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

// The reader's sentence for a file that is not a regular one, or empty when it is.
QString kindError(const struct stat &status)
{
    if (S_ISREG(status.st_mode))
        return {};
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("Это папка, а не файл.");
    return QStringLiteral("Это не обычный файл, а канал или устройство.");
}

QString openError(int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return QStringLiteral("Файл не найден.");
    return QStringLiteral("Файл не удаётся открыть: ") + systemReason(error);
}

ArchiveFileBytes failed(QString reason)
{
    return { {}, std::move(reason) };
}

class FileDescriptor final
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    { }
    ~FileDescriptor() { ::close(m_fd); }
    Q_DISABLE_COPY_MOVE(FileDescriptor)

    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

ArchiveFileBytes readArchiveFile(const QString &path, const std::stop_token &stop, qint64 limit)
{
    const QByteArray nativePath = QFile::encodeName(path);
    if (nativePath.isEmpty() || nativePath.contains('\0'))
        return failed(openError(ENOENT));
    struct stat status
    {
    };
    if (::stat(nativePath.constData(), &status) != 0)
        return failed(openError(errno));
    if (QString error = kindError(status); !error.isEmpty())
        return failed(std::move(error));

    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failed(openError(errno));
    const FileDescriptor file(fd);
    if (::fstat(fd, &status) != 0)
        return failed(openError(errno));
    if (QString error = kindError(status); !error.isEmpty())
        return failed(std::move(error));
    if (status.st_size > limit)
        return failed(QStringLiteral("Файл слишком велик."));

    QByteArray bytes;
    // The size is only a hint for the first allocation; what counts is what arrives.
    bytes.reserve(static_cast<qsizetype>(std::clamp<qint64>(status.st_size, 0, limit) + 1));
    qint64 done = 0;
    for (;;) {
        if (stop.stop_requested())
            return failed(QStringLiteral("Чтение прервано."));
        // One byte past the limit tells a file of exactly `limit` bytes from a longer one.
        const qint64 want = std::min(kChunk, limit + 1 - done);
        bytes.resize(static_cast<qsizetype>(done + want));
        const ssize_t got = ::read(fd, bytes.data() + done, static_cast<size_t>(want));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failed(QStringLiteral("Файл не удаётся прочитать: ") + systemReason(errno));
        }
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
