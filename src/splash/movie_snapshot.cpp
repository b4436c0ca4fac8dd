#include "splash/movie_snapshot.h"

#include "core/content_file.h"
#include "movie/movie_file.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryFile>

#include <utility>

namespace handbook {

namespace {

constexpr auto kPrefix = "movie-";
constexpr auto kSuffix = ".png";
constexpr auto kPartSuffix = ".part";

// A PNG of a band is a few hundred kilobytes at most; four bytes a pixel bounds any.
qint64 maxFileBytes(QSize pixels)
{
    // The fixed 64 KB covers PNG overhead, which can outweigh the pixels of a tiny band: 10 x 10
    // gives 400 + 65536 = 65936 bytes.
    return qint64(pixels.width()) * pixels.height() * 4 + 64 * 1024;
}

bool isValidKey(const QByteArray &key)
{
    // SHA-256 gives 32 bytes, so 64 lowercase hex digits from toHex. Nothing else passes, which
    // keeps separators and dots out of the file name and turns away the empty key of a failed
    // keyOf.
    if (key.size() != 64)
        return false;
    for (const char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool isBandSize(QSize pixels)
{
    return pixels.width() > 0 && pixels.height() > 0 && pixels.width() <= MovieSnapshots::kMaxSide
        && pixels.height() <= MovieSnapshots::kMaxSide;
}

} // namespace

MovieSnapshots::MovieSnapshots(QString folder)
    : m_folder(std::move(folder))
{ }

QByteArrayView MovieSnapshots::playerVersion()
{
    return HANDBOOK_PLAYER_VERSION;
}

QByteArray MovieSnapshots::keyOf(QByteArrayView movie, QSize pixels, QByteArrayView version)
{
    if (movie.size() > kMaxMovieBytes || !isBandSize(pixels))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayView("movie band snapshot\n"));
    hash.addData(version);
    hash.addData(QStringLiteral("\n%1x%2\n").arg(pixels.width()).arg(pixels.height()).toLatin1());
    hash.addData(movie);
    return hash.result().toHex();
}

QString MovieSnapshots::pathOf(const QByteArray &key) const
{
    return m_folder + u'/' + QLatin1String(kPrefix) + QString::fromLatin1(key) + QLatin1String(kSuffix);
}

bool MovieSnapshots::folderIsUsable() const
{
    const QFileInfo folder(m_folder);
    return !m_folder.isEmpty() && !folder.isSymLink() && folder.isDir();
}

QImage MovieSnapshots::find(const QByteArray &key, QSize pixels) const
{
    if (!isValidKey(key) || !isBandSize(pixels) || !folderIsUsable())
        return {};
    const QString path = pathOf(key);
    if (QFileInfo(path).isSymLink())
        return {};
    // Read once, bounded, and decoded from memory: what is read is told by the opened file, so a
    // FIFO, a device or a link out of the folder put in its place after the look above is not
    // read (and never waited on).
    const QString folder = QFileInfo(m_folder).canonicalFilePath();
    ContentFileBytes file = readContentFileWithin(path, folder, maxFileBytes(pixels));
    if (!file.ok())
        return {};
    QBuffer buffer(&file.bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, "png");
    reader.setDecideFormatFromContent(false);
    if (reader.size() != pixels)
        return {};
    // The picture read is of the size its header gave.
    return reader.read();
}

bool MovieSnapshots::keep(const QByteArray &key, const QImage &frame) const
{
    if (!isValidKey(key) || frame.isNull() || !isBandSize(frame.size()) || m_folder.isEmpty())
        return false;
    if (!QFileInfo(m_folder).isSymLink())
        QDir().mkpath(m_folder);
    if (!folderIsUsable())
        return false;
    const QString path = pathOf(key);
    // Written whole beside it, then moved into its place under a name nothing holds: never
    // through a link in the snapshot's place (the link itself goes), and never seen half written.
    QTemporaryFile file(
        m_folder + u'/' + QLatin1String(kPrefix) + QStringLiteral("XXXXXX") + QLatin1String(kPartSuffix));
    file.setAutoRemove(false);
    if (!file.open())
        return false;
    const QString part = file.fileName();
    const bool written = frame.save(&file, "png") && file.flush();
    QFile::remove(path);
    // Renamed while open: the system's rename, which fails on any name in the way, never the copy
    // QFile::rename falls back to (which would write through a link put there meanwhile).
    if (!written || !file.rename(path)) {
        QFile::remove(part);
        return false;
    }

    // One movie, one band: older snapshots are stale. Removing a link removes the link only.
    const QDir folder(m_folder);
    // A part left by a start that ended while it wrote goes too.
    const QFileInfoList snapshots
        = folder.entryInfoList({ QLatin1String(kPrefix) + u'*' + QLatin1String(kSuffix),
                                   QLatin1String(kPrefix) + u'*' + QLatin1String(kPartSuffix) },
            QDir::Files | QDir::System | QDir::Hidden);
    const QString kept = QFileInfo(path).fileName();
    for (const QFileInfo &old : snapshots) {
        if (old.fileName() != kept && (old.isSymLink() || old.isFile()))
            QFile::remove(old.filePath());
    }
    return true;
}

} // namespace handbook
