// Writing below a folder with POSIX calls relative to its descriptor: openat() with O_NOFOLLOW
// and O_DIRECTORY for each folder on the way, mkdirat(), fstatat() without following a link,
// openat() with O_CREAT | O_EXCL for the new file, fsync(), renameat().
// Windows counterpart: folder_writer_win.cpp, with CreateFileW(FILE_FLAG_OPEN_REPARSE_POINT |
// FILE_FLAG_BACKUP_SEMANTICS) for each folder, a reparse point refused, and
// SetFileInformationByHandle(FileRenameInfo) relative to the folder's handle.

#include "content_tool/folder_writer.h"

#include "core/system_reason.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace handbook {

namespace {

class Descriptor final
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Q_DISABLE_COPY_MOVE(Descriptor)

    int get() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

FolderWrite failed(int error)
{
    return { FolderWrite::Outcome::Failed, systemReason(error) };
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(fd, at, std::size_t(left));
        if (done < 0 && errno == EINTR)
            continue;
        if (done == 0)
            errno = EIO;
        if (done <= 0)
            return false;
        at += done;
        left -= done;
    }
    return true;
}

} // namespace

FolderWrite writeBelowFolder(const QString &root, const QString &relative, const QByteArray &bytes)
{
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(u"..") || parts.contains(u"."))
        return failed(EINVAL);
    // The folder itself is the one the author named, links and all.
    Descriptor folder(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return failed(errno);
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QByteArray name = QFile::encodeName(parts.at(i));
        constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int fd = ::openat(folder.get(), name.constData(), flags);
        if (fd < 0 && errno == ENOENT && ::mkdirat(folder.get(), name.constData(), 0777) == 0)
            fd = ::openat(folder.get(), name.constData(), flags);
        if (fd < 0) {
            const int error = errno;
            struct stat status
            {
            };
            if (::fstatat(folder.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(status.st_mode))
                return { FolderWrite::Outcome::ThroughLink, parts.mid(0, i + 1).join(u'/') };
            return failed(error);
        }
        folder.reset(fd);
    }

    const QByteArray name = QFile::encodeName(parts.last());
    struct stat existing
    {
    };
    mode_t mode = 0666;
    if (::fstatat(folder.get(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(existing.st_mode))
            return { FolderWrite::Outcome::NotReplaced, {} };
        mode = existing.st_mode & 07777;
    } else if (errno != ENOENT) {
        return failed(errno);
    }

    QByteArray scratch;
    Descriptor file;
    for (int attempt = 0; attempt < 16 && file.get() < 0; ++attempt) {
        scratch = '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        file.reset(::openat(
            folder.get(), scratch.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (file.get() < 0 && errno != EEXIST)
            return failed(errno);
    }
    if (file.get() < 0)
        return failed(EEXIST);
    // The mode asked for at creation passes through the umask; an existing file's is kept whole.
    if ((mode != 0666 && ::fchmod(file.get(), mode) != 0) || !writeAll(file.get(), bytes)
        || ::fsync(file.get()) != 0
        || ::renameat(folder.get(), scratch.constData(), folder.get(), name.constData()) != 0) {
        const int error = errno;
        ::unlinkat(folder.get(), scratch.constData(), 0);
        return failed(error);
    }
    return { FolderWrite::Outcome::Written, {} };
}

} // namespace handbook
