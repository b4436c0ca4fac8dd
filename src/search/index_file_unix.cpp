// Reading an index file with POSIX calls: open() with O_NONBLOCK so that a FIFO or a device never
// blocks, fstat() to accept regular files only, read() in chunks, strerror_r() for the reason.
// Windows counterpart: index_file_win.cpp, with CreateFileW (FILE_SHARE_READ | FILE_SHARE_WRITE),
// GetFileType() == FILE_TYPE_DISK in place of the regular-file check, ReadFile() in chunks and
// FormatMessageW() for the system's reason.

#include "search/index_file.h"

#include "core/errors.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace handbook {

QByteArray FoundTitle;

namespace {

QString systemReason(int error)
{
    char buffer[256];
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

[[noreturn]] void raiseOpenError(const QString &path, int error)
{
    throw HandbookError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, systemReason(error)));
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

class FileSource final : public ChunkSource
{
public:
    FileSource(const QString &path, int fd, off_t size)
        : m_path(path)
        , m_fd(fd)
        , m_size(size)
    { }

    std::size_t read(char *buffer, std::size_t capacity) override
    {
        // A regular file's size saves the read that would only report its end. Some files
        // (in /proc, say) report a size of 0 whatever they hold, so 0 proves nothing.
        if (m_size > 0 && m_done >= m_size)
            return 0;
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, capacity);
            if (got >= 0) {
                m_done += got;
                return std::size_t(got);
            }
            if (errno != EINTR) {
                const int error = errno;
                throw HandbookError(
                    QStringLiteral("Cannot read file \"%1\". %2").arg(m_path, systemReason(error)));
            }
        }
    }

private:
    const QString &m_path;
    int m_fd;
    off_t m_size;
    off_t m_done = 0;
};

} // namespace

ScanResult scanIndexFile(const QString &path, QByteArrayView word, IndexScanner &scanner)
{
    const QByteArray nativePath = QFile::encodeName(path);
    if (nativePath.contains('\0'))
        raiseOpenError(path, ENOENT);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        raiseOpenError(path, errno);
    const FileDescriptor file(fd);

    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0)
        raiseOpenError(path, errno);
    if (S_ISDIR(status.st_mode))
        raiseOpenError(path, EISDIR);
    // A FIFO, socket or device has no end that can be relied on; the system gives ENXIO for
    // special files it cannot open as asked.
    if (!S_ISREG(status.st_mode))
        raiseOpenError(path, ENXIO);

    FileSource source(path, file.get(), status.st_size);
    return scanner.scan(source, word);
}

bool FileContainsWord(const QString &path, const QByteArray &word)
{
    // One buffer serves every search for the life of the program.
    static IndexScanner scanner;
    ScanResult result = scanIndexFile(path, word, scanner);
    FoundTitle = std::move(result.title);
    return result.found;
}

} // namespace handbook
