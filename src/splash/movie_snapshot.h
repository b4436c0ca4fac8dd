#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

namespace handbook {

// Pictures of a movie's first frame, kept between runs in a cache folder, so that a later start
// shows the movie in its band at once, while the player is still starting. A cache, not a
// setting: deleting it costs only one slower start. A snapshot is keyed by the movie's bytes,
// the player's version and the band's size in device pixels, so one made for another movie,
// player or band is never found; a damaged one is ignored. The folder is outside input: a
// link, a folder, a FIFO or a device in a snapshot's place, or a file larger than any picture of
// the band, is never read (one put there after the look by name is told by the opened file: not
// waited on, nor read when it leads out of the folder); a snapshot is written beside and moved
// into its place, so a link there is replaced, never written through, and only the folder's own
// files (never what a link points to) are written or removed. At most one snapshot is kept.
class MovieSnapshots final
{
public:
    // The folder the snapshots live in; empty keeps none.
    explicit MovieSnapshots(QString folder);

    // The version of the player the band runs, as the build laid it out.
    static QByteArrayView playerVersion();

    // The key of a movie's bytes in a band of `pixels` device pixels; empty for a movie larger
    // than any (kMaxMovieBytes) or a band of no size or too large.
    static QByteArray keyOf(
        QByteArrayView movie, QSize pixels, QByteArrayView version = MovieSnapshots::playerVersion());

    // The snapshot kept under `key`, of exactly `pixels`; a null image when there is none.
    QImage find(const QByteArray &key, QSize pixels) const;
    // Keeps `frame` under `key` in place of any earlier snapshot, written whole or not at all
    // (a folder in its place keeps it out). Returns false when nothing was written.
    bool keep(const QByteArray &key, const QImage &frame) const;

    // The file a snapshot is kept in: "movie-<key>.png" in the folder.
    QString pathOf(const QByteArray &key) const;

    // No band is larger than this, in device pixels on either side.
    static constexpr int kMaxSide = 4096;

private:
    bool folderIsUsable() const;

    QString m_folder;
};

} // namespace handbook
