/*
 * Gives access by name to the files of a skin, held either in a ZIP archive in memory or in a
 * folder, and reports failures as SkinError with a message for the user. openPacked() reads the
 * archive file and passes its bytes to openPackedBytes(), which builds a PackedSkin; openFolder()
 * builds a FolderSkin. In both, read() caps the caller's limit at the limit for one entry and
 * finally calls charge(), which adds the size to a total shared by all reads of that skin.
 */
#include "skin_format/skin_files.h"

#include "core/content_file.h"
#include "core/system_reason.h"
#include "skin_format/skin_error.h"

#include <QDir>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <cerrno>

namespace handbook {

namespace {

QString bytesText(qint64 bytes)
{
    return QString::number(bytes);
}

// Reads a regular file of at most `limit` bytes. FIFOs, devices and folders are refused, told by
// the opened file itself, so a read can never block or run on.
QByteArray readRegularFile(const QString &path, qint64 limit, const QString &label)
{
    ContentFileBytes read = readContentFile(path, std::stop_token(), limit);
    switch (read.failure) {
    case ReadFailure::None:
        return std::move(read.bytes);
    case ReadFailure::Missing:
        throw SkinError(QStringLiteral("%1: файла нет").arg(label));
    case ReadFailure::Folder:
    case ReadFailure::NotRegular:
        throw SkinError(QStringLiteral("%1: это не обычный файл").arg(label));
    case ReadFailure::TooLarge:
        // The actual size is named only when it is known; otherwise the message gives the limit
        // alone.
        if (read.tooLargeBySize)
            throw SkinError(QStringLiteral("%1: %2 байт, больше %3, допустимых для файла скина")
                                .arg(label, bytesText(read.size), bytesText(limit)));
        throw SkinError(
            QStringLiteral("%1: больше %2 байт, допустимых для файла скина").arg(label, bytesText(limit)));
    case ReadFailure::CannotRead:
        throw SkinError(
            QStringLiteral("%1: файл не читается (%2)").arg(label, systemReason(read.systemError)));
    case ReadFailure::CannotOpen:
    case ReadFailure::Stopped: // never asked to stop
        break;
    }
    // Reached by the cases that break out of the switch.
    throw SkinError(
        QStringLiteral("%1: файл не открывается (%2)").arg(label, systemReason(read.systemError)));
}

// Why libzip refused, in the words of the skin's other messages.
QString zipMessage(const zip_error_t *error)
{
    const int system = zip_error_code_system(error);
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("нет оглавления архива ZIP");
    case ZIP_ER_INCONS:
        return QStringLiteral("части архива не согласуются друг с другом");
    case ZIP_ER_CRC:
        return QStringLiteral("не сходится контрольная сумма");
    case ZIP_ER_EOF:
    case ZIP_ER_ZLIB:
        return QStringLiteral("сжатые данные повреждены");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("такой способ сжатия не поддерживается");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("архив зашифрован");
    case ZIP_ER_MULTIDISK:
        return QStringLiteral("многотомные архивы не поддерживаются");
    case ZIP_ER_MEMORY:
        return systemReason(ENOMEM);
    default:
        // The second code is an errno value only when the error's type is ZIP_ET_SYS; for other
        // types it must not be turned into a system message.
        return system != 0 && zip_error_system_type(error) == ZIP_ET_SYS
            ? systemReason(system)
            : QStringLiteral("ошибка архива %1").arg(zip_error_code_zip(error));
    }
}

// zip_discard() closes without writing anything back and, unlike zip_close(), cannot fail.
struct ZipCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

class PackedSkin final : public SkinFiles
{
public:
    PackedSkin(QByteArray bytes, const QString &label)
        : SkinFiles(label)
        , m_bytes(std::move(bytes))
    {
        zip_error_t error;
        zip_error_init(&error);
        // The archive reads straight from our buffer; m_bytes outlives it.
        zip_source_t *source
            = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
        if (!source) {
            // The text is made before zip_error_fini(), which releases what the error holds.
            const QString why = zipMessage(&error);
            zip_error_fini(&error);
            throw SkinError(QStringLiteral("%1: файл не читается как архив ZIP (%2)").arg(label, why));
        }
        // ZIP_CHECKCONS makes libzip compare the archive's parts while opening and refuse it when
        // they disagree.
        zip_t *archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!archive) {
            // A successful open takes over the source; only after a failed one is it still ours to
            // free.
            zip_source_free(source);
            const QString why = zipMessage(&error);
            zip_error_fini(&error);
            throw SkinError(QStringLiteral("%1: это не читаемый архив ZIP (%2)").arg(label, why));
        }
        zip_error_fini(&error);
        // Owned from here on, so the throw below also closes the archive.
        m_archive.reset(archive);
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        if (count > kMaxEntries)
            throw SkinError(QStringLiteral("%1: %2 файлов в архиве, больше %3, допустимых для скина")
                                .arg(label)
                                .arg(count)
                                .arg(kMaxEntries));
    }

    // Looks the name up in the archive's directory; it never becomes a path on disk, so
    // isPlainName() plays no part.
    bool contains(const QString &name) const override
    {
        return zip_name_locate(m_archive.get(), name.toUtf8().constData(), 0) >= 0;
    }

    QString labelOf(const QString &name) const override
    {
        return QStringLiteral("%1: %2").arg(label(), name);
    }

    // Unpacks one entry whole into memory, or throws; a partial result is never returned.
    QByteArray read(const QString &name, qint64 limit) override
    {
        // A caller can lower the limit for one entry but not raise it.
        limit = std::min(limit, kEntryLimit);
        const QString where = labelOf(name);
        const QByteArray utf8 = name.toUtf8();
        const zip_int64_t index = zip_name_locate(m_archive.get(), utf8.constData(), 0);
        if (index < 0)
            throw SkinError(QStringLiteral("%1: такого файла в архиве нет").arg(where));
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_archive.get(), zip_uint64_t(index), 0, &stat) != 0)
            throw SkinError(QStringLiteral("%1: %2").arg(where, zipMessage(zip_get_error(m_archive.get()))));
        // What the header claims is checked before anything is allocated; what the entry
        // really holds is checked while it is read, since the header may lie.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(limit))
            throw SkinError(QStringLiteral(
                "%1: по заголовку архива в файле %2 байт, больше %3, допустимых для файла скина")
                                .arg(where, QString::number(stat.size), bytesText(limit)));
        std::unique_ptr<zip_file_t, ZipFileCloser> file(
            zip_fopen_index(m_archive.get(), zip_uint64_t(index), 0));
        if (!file)
            throw SkinError(QStringLiteral("%1: файл не распаковывается (%2)")
                                .arg(where, zipMessage(zip_get_error(m_archive.get()))));
        QByteArray bytes;
        constexpr qint64 chunk = 64 * 1024;
        for (;;) {
            // Asks for up to one byte more than the limit, to tell a full entry from one too long.
            // With a limit of 100000 the rounds ask for 65536 and then 34465: an entry of 100001
            // bytes is caught, while one of exactly 100000 gets a last round of 1 byte that
            // returns 0. Room is therefore never 0, which would look like the end of the data.
            const qint64 room = std::min<qint64>(chunk, limit + 1 - bytes.size());
            const qsizetype before = bytes.size();
            bytes.resize(before + room);
            const zip_int64_t got = zip_fread(file.get(), bytes.data() + before, zip_uint64_t(room));
            if (got < 0)
                throw SkinError(QStringLiteral("%1: файл не распаковывается (%2)")
                                    .arg(where, zipMessage(zip_file_get_error(file.get()))));
            // Cuts off the part of the room that was not filled; a read may return less than
            // asked.
            bytes.resize(before + got);
            if (bytes.size() > limit)
                throw SkinError(QStringLiteral(
                    "%1: файл распаковывается больше чем в %2 байт, допустимых для файла скина")
                                    .arg(where, bytesText(limit)));
            // Reading on to the 0 matters: libzip compares the checksum at the end of the data and
            // reports a mismatch as a failed read.
            if (got == 0)
                break;
        }
        if ((stat.valid & ZIP_STAT_SIZE) && zip_uint64_t(bytes.size()) != stat.size)
            throw SkinError(QStringLiteral(
                "%1: файл распаковывается в %2 байт, а не в %3, как сказано в заголовке архива")
                                .arg(where, bytesText(bytes.size()), QString::number(stat.size)));
        // Only entries read successfully are counted, and one read twice counts twice.
        charge(bytes.size(), name);
        return bytes;
    }

private:
    // Must stay declared before m_archive: members are destroyed in reverse order, and the archive
    // reads from these bytes until it is closed.
    QByteArray m_bytes;
    std::unique_ptr<zip_t, ZipCloser> m_archive;
};

class FolderSkin final : public SkinFiles
{
public:
    // Touches nothing on disk; a missing folder shows only when a file is looked for.
    explicit FolderSkin(const QString &path)
        : SkinFiles(QDir::toNativeSeparators(path))
        , m_dir(path)
    { }

    // A name that is not plain is simply absent here, whereas read() throws for it. A subfolder
    // also counts as existing, though read() refuses it.
    bool contains(const QString &name) const override
    {
        return isPlainName(name) && QFileInfo::exists(m_dir.filePath(name));
    }

    QString labelOf(const QString &name) const override
    {
        return QDir::toNativeSeparators(m_dir.filePath(name));
    }

    QByteArray read(const QString &name, qint64 limit) override
    {
        if (!isPlainName(name))
            throw SkinError(QStringLiteral("%1: «%2» — не простое имя внутри скина").arg(label(), name));
        // The name was checked above, before it is joined to the folder's path.
        QByteArray bytes = readRegularFile(m_dir.filePath(name), std::min(limit, kEntryLimit), labelOf(name));
        charge(bytes.size(), name);
        return bytes;
    }

private:
    QDir m_dir;
};

} // namespace

// Accepts relative paths with forward slashes, such as "img/ok.png". Refused are "/a", "a//b",
// "a/", "../a", and names with a backslash or colon, which on Windows would separate folders or
// name a drive; the rule is the same on every platform.
bool SkinFiles::isPlainName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(u':'))
        return false;
    const QStringList parts = name.split(u'/');
    for (const QString &part : parts) {
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
    }
    return true;
}

// Runs after the file is in memory, so the total can be passed by one file before this throws. The
// sum is not taken back, so later reads that get this far throw as well.
void SkinFiles::charge(qint64 bytes, const QString &name)
{
    m_totalRead += bytes;
    if (m_totalRead > kTotalLimit)
        throw SkinError(QStringLiteral("%1: с ним скин больше %2 байт, допустимых для всего скина")
                            .arg(labelOf(name), bytesText(kTotalLimit)));
}

std::unique_ptr<SkinFiles> SkinFiles::openPacked(const QString &path)
{
    const QString label = QDir::toNativeSeparators(path);
    return openPackedBytes(readRegularFile(path, kPackedLimit, label), label);
}

std::unique_ptr<SkinFiles> SkinFiles::openPackedBytes(QByteArray bytes, const QString &label)
{
    // libzip takes no bytes at all for an empty archive; a skin file that is empty is damaged.
    if (bytes.isEmpty())
        throw SkinError(QStringLiteral("%1: файл пуст").arg(label));
    // The bytes are moved, not copied, so the archive in memory exists once.
    return std::make_unique<PackedSkin>(std::move(bytes), label);
}

std::unique_ptr<SkinFiles> SkinFiles::openFolder(const QString &path)
{
    return std::make_unique<FolderSkin>(path);
}

} // namespace handbook
