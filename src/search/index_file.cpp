#include "search/index_file.h"

#include "core/errors.h"
#include "core/regular_file.h"

#include <algorithm>

namespace handbook {

QByteArray FoundTitle;

namespace {

[[noreturn]] void raiseOpenError(const QString &path, const QString &reason)
{
    throw HandbookError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
}

[[noreturn]] void raiseTooLarge(const QString &path)
{
    raiseOpenError(path,
        QStringLiteral("The file is larger than %1 MB, the most an index file may hold.")
            .arg(kMaxIndexFileSize / (1024 * 1024)));
}

class FileSource final : public ChunkSource
{
public:
    FileSource(const QString &path, RegularFile &file)
        : m_path(path)
        , m_file(file)
    { }

    std::size_t read(char *buffer, std::size_t capacity) override
    {
        // A regular file's size saves the read that would only report its end. Some files
        // (in /proc, say) report a size of 0 whatever they hold, so 0 proves nothing.
        if (m_file.size() > 0 && m_done >= m_file.size())
            return 0;
        // One byte past the bound is enough to know the file has grown past it.
        const qsizetype room = qsizetype(std::min<qint64>(qint64(capacity), kMaxIndexFileSize + 1 - m_done));
        const qsizetype got = m_file.read(buffer, room);
        if (got < 0)
            throw HandbookError(QStringLiteral("Cannot read file \"%1\". %2")
                                    .arg(m_path, RegularFile::systemReason(m_file.error())));
        m_done += got;
        if (m_done > kMaxIndexFileSize)
            raiseTooLarge(m_path);
        return std::size_t(got);
    }

private:
    const QString &m_path;
    RegularFile &m_file;
    qint64 m_done = 0;
};

} // namespace

ScanResult scanIndexFile(const QString &path, QByteArrayView word, IndexScanner &scanner)
{
    // A folder, a FIFO or a device is refused, never waited on or read.
    RegularFile file(path);
    if (!file.isOpen())
        raiseOpenError(path, RegularFile::systemReason(file.error()));
    if (file.size() > kMaxIndexFileSize)
        raiseTooLarge(path);
    FileSource source(path, file);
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
