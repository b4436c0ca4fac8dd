// Reading a content file with POSIX calls (open() that never blocks on a FIFO or device, fstat(),
// read(), strerror_r()).
// Windows counterpart: content_file_win.cpp, with CreateFileW, GetFileType() == FILE_TYPE_DISK,
// ReadFile() and FormatMessageW(), as for the index files.

#include "content_tool/content_file.h"

#include <cerrno>

namespace handbook {

ContentFile::ContentFile(const QString &path)
    : m_file(path)
{
    switch (m_file.isOpen() ? 0 : m_file.error()) {
    case 0:
        break;
    case ENOENT:
    case ENOTDIR:
        m_problem = FileProblem { true, Message::CannotRead, {} };
        break;
    case EISDIR:
        m_problem = FileProblem { false, Message::IsFolder, {} };
        break;
    case ENXIO:
        m_problem = FileProblem { false, Message::NotRegularFile, {} };
        break;
    default:
        fail();
    }
}

ContentFile::~ContentFile() = default;

void ContentFile::fail()
{
    m_problem = FileProblem { false, Message::CannotRead, {}, m_file.error() };
}

qint64 ContentFile::size() const
{
    return m_file.size();
}

qsizetype ContentFile::read(char *buffer, qsizetype capacity)
{
    if (m_problem)
        return 0;
    const qsizetype got = m_file.read(buffer, capacity);
    if (got >= 0)
        return got;
    fail();
    return 0;
}

std::optional<QByteArray> ContentFile::readAll(qint64 limit)
{
    if (m_problem)
        return std::nullopt;
    if (size() > limit) {
        m_problem = FileProblem { false, Message::TooLarge, { QString::number(size() / (1024 * 1024)) } };
        return std::nullopt;
    }
    QByteArray bytes;
    // The size is a hint only: a file may grow while it is read, and some report 0.
    bytes.reserve(qsizetype(size()) + 1);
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
