// Opening and reading a content file with POSIX calls: stat() first, so that a device is not
// even opened; open() with O_NONBLOCK, so that a FIFO never blocks; fstat() on the opened
// descriptor to accept regular files only; the descriptor's own path (/proc/self/fd) for the
// folder it must lie in; read() retried on EINTR.
// Windows counterpart: regular_file_win.cpp, with CreateFileW (FILE_SHARE_READ |
// FILE_SHARE_WRITE | FILE_SHARE_DELETE), GetFileType() == FILE_TYPE_DISK and no directory
// attribute in place of the regular-file checks, ReadFile(), and
// GetLastError() codes mapped to errno values for the reason.

#include "core/regular_file.h"

#include <QFile>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace handbook {

namespace {

// 0 for a regular file, else the errno value that says what it is instead.
int kindError(const struct stat &status)
{
    if (S_ISREG(status.st_mode))
        return 0;
    return S_ISDIR(status.st_mode) ? EISDIR : ENXIO;
}

// Where the opened file is, not where its name led when it was looked at: the kernel's own path
// of the descriptor, with no link in it; empty when there is none.
QString openedPath(int fd)
{
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0 || std::size_t(length) >= sizeof target || target[0] != '/')
        return {};
    return QFile::decodeName(QByteArray(target, qsizetype(length)));
}

} // namespace

RegularFile::RegularFile(const QString &path)
{
    open(path, nullptr);
}

RegularFile::RegularFile(const QString &path, const QString &folder)
{
    open(path, &folder);
}

void RegularFile::open(const QString &path, const QString *folder)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || native.contains('\0')) {
        m_error = ENOENT;
        return;
    }
    struct stat status
    {
    };
    if (::stat(native.constData(), &status) != 0) {
        m_error = errno;
        return;
    }
    if ((m_error = kindError(status)) != 0)
        return;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    if (::fstat(fd, &status) != 0)
        m_error = errno;
    else
        m_error = kindError(status);
    if (m_error == 0 && folder) {
        const QString root = folder->endsWith(u'/') ? *folder : *folder + u'/';
        if (folder->isEmpty() || !openedPath(fd).startsWith(root))
            m_error = EACCES;
    }
    if (m_error != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_size = status.st_size;
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

qsizetype RegularFile::read(char *buffer, qsizetype capacity)
{
    if (m_fd < 0)
        return -1;
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, std::size_t(capacity));
        if (got >= 0)
            return qsizetype(got);
        if (errno != EINTR) {
            m_error = errno;
            return -1;
        }
    }
}

} // namespace handbook
