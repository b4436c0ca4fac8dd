#include "splash/movie_snapshot.h"

#include "movie/movie_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

#include <utility>

namespace handbook {

namespace {

constexpr auto kPrefix = "movie-";
constexpr auto kSuffix = ".png";

// A PNG of a band is a few hundred kilobytes at most; four bytes a pixel bounds any.
qint64 maxFileBytes(QSize pixels)
{
    return qint64(pixels.width()) * pixels.height() * 4 + 64 * 1024;
}

bool isValidKey(const QByteArray &key)
{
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
    return pixels.width() > 0 && pixels.height() > 0 && pixels.width() <= MovieSnapshots::MaxSide
        && pixels.height() <= MovieSnapshots::MaxSide;
}

// A regular file itself, not a link to one.
bool isPlainFile(const QFileInfo &info)
{
    return !info.isSymLink() && info.isFile();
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
    if (movie.size() > MaxMovieBytes || !isBandSize(pixels))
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
    const QFileInfo file(pathOf(key));
    if (!isPlainFile(file) || file.size() > maxFileBytes(pixels))
        return {};
    QImageReader reader(file.filePath(), "png");
    reader.setDecideFormatFromContent(false);
    if (reader.size() != pixels)
        return {};
    QImage image = reader.read();
    if (image.isNull() || image.size() != pixels)
        return {};
    return image;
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
    const QFileInfo target(path);
    // QSaveFile would write through a link to wherever it points.
    if ((target.exists() || target.isSymLink()) && !isPlainFile(target))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !frame.save(&file, "png") || !file.commit())
        return false;

    // One movie, one band: older snapshots are stale. Removing a link removes the link only.
    const QDir folder(m_folder);
    const QFileInfoList snapshots
        = folder.entryInfoList({ QLatin1String(kPrefix) + u'*' + QLatin1String(kSuffix) },
            QDir::Files | QDir::System | QDir::Hidden);
    for (const QFileInfo &old : snapshots) {
        if (old.fileName() != target.fileName() && (old.isSymLink() || old.isFile()))
            QFile::remove(old.filePath());
    }
    return true;
}

} // namespace handbook
