/*
 * Reads a skin's files from a ZIP archive held in memory or from a folder, behind one interface.
 * openPacked() loads the archive file under its own limit and passes the bytes to
 * openPackedBytes(); a folder's files are read one by one when asked for. Either read() caps the
 * single file and then calls charge(), which keeps one running total for the opened skin. Failures
 * are thrown as SkinError, with a label telling where they happened.
 */
#include "skin_format/skin_files.h"

#include "skin_format/skin_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace handbook {

namespace {

// As text, a number can go into the arg() overload that fills several places in one pass, so a
// path containing "%2" is not taken for a place to fill.
QString bytesText(qint64 bytes)
{
    return QString::number(bytes);
}

// Reads a regular file of at most `limit` bytes. FIFOs, devices and folders are refused before
// they are opened, so a read can never block or run on.
QByteArray readRegularFile(const QString &path, qint64 limit, const QString &label)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw SkinError(QStringLiteral("%1: the file is missing").arg(label));
    if (!info.isFile())
        throw SkinError(QStringLiteral("%1: not a regular file").arg(label));
    if (info.size() > limit)
        throw SkinError(QStringLiteral("%1: %2 bytes, more than the %3 a file of a skin may hold")
                            .arg(label, bytesText(info.size()), bytesText(limit)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SkinError(QStringLiteral("%1: cannot be opened (%2)").arg(label, file.errorString()));
    // The file may have grown since it was measured: read one byte past the limit to tell.
    QByteArray bytes = file.read(limit + 1);
    // A file of exactly `limit` bytes passes; only the extra byte shows that there is more.
    if (bytes.size() > limit)
        throw SkinError(QStringLiteral("%1: more than the %2 bytes a file of a skin may hold")
                            .arg(label, bytesText(limit)));
    // A failed read can return an empty array just as an empty file does; only the error state
    // tells them apart.
    if (file.error() != QFileDevice::NoError)
        throw SkinError(QStringLiteral("%1: cannot be read (%2)").arg(label, file.errorString()));
    return bytes;
}

QString zipMessage(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

struct ZipCloser
{
    // Closes the archive without writing anything back, which suits one opened only for reading.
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
        // On each failure the message is copied out before zip_error_fini(), which frees the text
        // it comes from.
        if (!source) {
            const QString why = zipMessage(&error);
            zip_error_fini(&error);
            throw SkinError(QStringLiteral("%1: cannot be read as a ZIP archive (%2)").arg(label, why));
        }
        zip_t *archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!archive) {
            // zip_open_from_source() takes over the source only when it succeeds; after a failure
            // it is still ours to free.
            zip_source_free(source);
            const QString why = zipMessage(&error);
            zip_error_fini(&error);
            throw SkinError(QStringLiteral("%1: not a readable ZIP archive (%2)").arg(label, why));
        }
        zip_error_fini(&error);
        // Owned from here on, so the throw below for too many entries still closes the archive.
        m_archive.reset(archive);
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        if (count > MaxEntries)
            throw SkinError(QStringLiteral("%1: %2 entries, more than the %3 a skin may hold")
                                .arg(label)
                                .arg(count)
                                .arg(MaxEntries));
    }

    bool contains(const QString &name) const override
    {
        return zip_name_locate(m_archive.get(), name.toUtf8().constData(), 0) >= 0;
    }

    QString labelOf(const QString &name) const override
    {
        return QStringLiteral("%1: %2").arg(label(), name);
    }

    QByteArray read(const QString &name, qint64 limit) override
    {
        // A caller can ask for a tighter limit than EntryLimit, but not a looser one.
        limit = std::min(limit, EntryLimit);
        const QString where = labelOf(name);
        const QByteArray utf8 = name.toUtf8();
        const zip_int64_t index = zip_name_locate(m_archive.get(), utf8.constData(), 0);
        if (index < 0)
            throw SkinError(QStringLiteral("%1: the archive holds no such entry").arg(where));
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_archive.get(), zip_uint64_t(index), 0, &stat) != 0)
            throw SkinError(
                QStringLiteral("%1: %2").arg(where, QString::fromLocal8Bit(zip_strerror(m_archive.get()))));
        // What the header claims is checked before anything is allocated; what the entry
        // really holds is checked while it is read, since the header may lie.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(limit))
            throw SkinError(
                QStringLiteral("%1: the entry claims %2 bytes, more than the %3 a file of a skin may hold")
                    .arg(where, QString::number(stat.size), bytesText(limit)));
        std::unique_ptr<zip_file_t, ZipFileCloser> file(
            zip_fopen_index(m_archive.get(), zip_uint64_t(index), 0));
        if (!file)
            throw SkinError(QStringLiteral("%1: cannot be unpacked (%2)")
                                .arg(where, QString::fromLocal8Bit(zip_strerror(m_archive.get()))));
        QByteArray bytes;
        constexpr qint64 chunk = 64 * 1024;
        for (;;) {
            // Asks for at most one byte past the limit. With a limit of 100000 the first round has
            // room for 65536 bytes; if it is filled, the second has room for 34465, together
            // 100001. Room never reaches zero, because going over the limit throws first.
            const qint64 room = std::min<qint64>(chunk, limit + 1 - bytes.size());
            const qsizetype before = bytes.size();
            bytes.resize(before + room);
            const zip_int64_t got = zip_fread(file.get(), bytes.data() + before, zip_uint64_t(room));
            if (got < 0)
                throw SkinError(QStringLiteral("%1: cannot be unpacked (%2)")
                                    .arg(where, QString::fromLocal8Bit(zip_file_strerror(file.get()))));
            // zip_fread() may deliver less than was asked for, so the unused tail is cut off
            // before the size is judged.
            bytes.resize(before + got);
            if (bytes.size() > limit)
                throw SkinError(QStringLiteral(
                    "%1: the entry unpacks to more than the %2 bytes a file of a skin may hold")
                                    .arg(where, bytesText(limit)));
            if (got == 0)
                break;
        }
        // Catches an entry that ends early as well as one that runs past its stated size but stays
        // within the limit.
        if ((stat.valid & ZIP_STAT_SIZE) && zip_uint64_t(bytes.size()) != stat.size)
            throw SkinError(QStringLiteral("%1: the entry unpacks to %2 bytes, not the %3 its header claims")
                                .arg(where, bytesText(bytes.size()), QString::number(stat.size)));
        charge(bytes.size(), name);
        return bytes;
    }

private:
    // Must be declared before `m_archive`: members are destroyed in reverse order, and the archive
    // uses this buffer until it is closed.
    QByteArray m_bytes;
    std::unique_ptr<zip_t, ZipCloser> m_archive;
};

class FolderSkin final : public SkinFiles
{
public:
    // The folder is not checked here; if it does not exist, that shows when read() finds its file
    // missing.
    explicit FolderSkin(const QString &path)
        : SkinFiles(QDir::toNativeSeparators(path))
        , m_dir(path)
    { }

    bool contains(const QString &name) const override
    {
        // A name that is not plain counts as absent here, while read() throws for it.
        return isPlainName(name) && QFileInfo::exists(m_dir.filePath(name));
    }

    QString labelOf(const QString &name) const override
    {
        return QDir::toNativeSeparators(m_dir.filePath(name));
    }

    QByteArray read(const QString &name, qint64 limit) override
    {
        // Checked before the path is built, so a name with ".." never leads out of the skin's
        // folder.
        if (!isPlainName(name))
            throw SkinError(
                QStringLiteral("%1: \"%2\" is not a plain name inside the skin").arg(label(), name));
        QByteArray bytes = readRegularFile(m_dir.filePath(name), std::min(limit, EntryLimit), labelOf(name));
        charge(bytes.size(), name);
        return bytes;
    }

private:
    QDir m_dir;
};

} // namespace

// Accepts relative paths with forward slashes, such as "images/button.png". Refused are
// "../a.png", "/a.png", "c:a.png" and, because split() keeps empty parts, "a//b.png" and
// "images/".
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

// Counts what was read, not distinct files, so reading one file twice is charged twice. The sum is
// kept when this throws, so later reads of the same skin fail too.
void SkinFiles::charge(qint64 bytes, const QString &name)
{
    m_totalRead += bytes;
    if (m_totalRead > TotalLimit)
        throw SkinError(QStringLiteral("%1: reading it passes the %2 bytes a whole skin may hold")
                            .arg(labelOf(name), bytesText(TotalLimit)));
}

std::unique_ptr<SkinFiles> SkinFiles::openPacked(const QString &path)
{
    const QString label = QDir::toNativeSeparators(path);
    return openPackedBytes(readRegularFile(path, PackedLimit, label), label);
}

std::unique_ptr<SkinFiles> SkinFiles::openPackedBytes(QByteArray bytes, const QString &label)
{
    // libzip takes no bytes at all for an empty archive; a skin file that is empty is damaged.
    if (bytes.isEmpty())
        throw SkinError(QStringLiteral("%1: the file is empty").arg(label));
    // The bytes are moved, not copied, into the object, which keeps them as long as its archive is
    // open.
    return std::make_unique<PackedSkin>(std::move(bytes), label);
}

std::unique_ptr<SkinFiles> SkinFiles::openFolder(const QString &path)
{
    return std::make_unique<FolderSkin>(path);
}

} // namespace handbook
