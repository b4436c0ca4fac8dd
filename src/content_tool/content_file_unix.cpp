// Reading a content file with POSIX calls (open() that never blocks on a FIFO or device, fstat(),
// read(), strerror_r()).
// Windows counterpart: content_file_win.cpp, with CreateFileW, GetFileType() == FILE_TYPE_DISK,
// ReadFile() and FormatMessageW(), as for the index files.

#include "content_tool/content_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace handbook {

namespace {

QString systemReason(int error)
{
    char buffer[256];
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

} // namespace

ContentFile::ContentFile(const QString &path)
    : m_path(path)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || native.contains('\0')) {
        m_problem = FileProblem { true, Message::CannotRead, {} };
        return;
    }
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    m_fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            m_problem = FileProblem { true, Message::CannotRead, {} };
        else
            fail(error);
        return;
    }
    struct stat status
    {
    };
    if (::fstat(m_fd, &status) != 0) {
        fail(errno);
    } else if (S_ISDIR(status.st_mode)) {
        m_problem = FileProblem { false, Message::IsFolder, {} };
    } else if (!S_ISREG(status.st_mode)) {
        m_problem = FileProblem { false, Message::NotRegularFile, {} };
    } else {
        m_size = status.st_size;
        return;
    }
    ::close(m_fd);
    m_fd = -1;
}

ContentFile::~ContentFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void ContentFile::fail(int error)
{
    m_problem = FileProblem { false, Message::CannotRead, { systemReason(error) } };
}

qsizetype ContentFile::read(char *buffer, qsizetype capacity)
{
    if (m_fd < 0 || m_problem)
        return 0;
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, std::size_t(capacity));
        if (got >= 0)
            return qsizetype(got);
        if (errno != EINTR) {
            fail(errno);
            return 0;
        }
    }
}

std::optional<QByteArray> ContentFile::readAll(qint64 limit)
{
    if (m_problem)
        return std::nullopt;
    if (m_size > limit) {
        m_problem = FileProblem { false, Message::TooLarge, { QString::number(m_size / (1024 * 1024)) } };
        return std::nullopt;
    }
    QByteArray bytes;
    // The size is a hint only: a file may grow while it is read, and some report 0.
    bytes.reserve(qsizetype(m_size) + 1);
    constexpr qsizetype kChunk = 256 * 1024;
    for (;;) {
        if (bytes.size() > limit) {
            m_problem
                = FileProblem { false, Message::TooLarge, { QString::number(bytes.size() / (1024 * 1024)) } };
            return std::nullopt;
        }
        const qsizetype before = bytes.size();
        bytes.resize(before + kChunk);
        const qsizetype got = read(bytes.data() + before, kChunk);
        bytes.resize(before + got);
        if (got == 0)
            break;
    }
    if (m_problem)
        return std::nullopt;
    return bytes;
}

} // namespace handbook
