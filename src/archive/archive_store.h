#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

namespace handbook {

class ServedArchive;
struct ArchiveLayout;

// The size and time of a file, to notice that an archive changed on disk.
struct FileStamp
{
    bool exists = false;
    qint64 size = -1;
    QDateTime modified;

    static FileStamp of(const QString &path);
    bool operator==(const FileStamp &) const = default;
};

// What a URL of the page scheme stands for.
struct PageTarget
{
    enum class Kind {
        None, // not ours, or nothing the scheme may answer
        Unknown, // not known yet: the key's archive is not unpacked, so the path cannot be told
                 // apart; unpack it, then ask again
        Root, // the archive itself: its main page
        Part, // a part of the archive
        Archive, // another archive: `localPath`
        LocalFile, // an existing file that is no archive: `localPath`; never served, only navigated to
        Web, // a web address an archive had its parts from: `webUrl`
    };
    Kind kind = Kind::None;
    QString key; // the archive the URL lies under
    QString path; // the URL's path below the archive's prefix
    QString localPath;
    QUrl webUrl;
};

// The archives the viewers of one profile have been asked to show, each under a key of its own,
// and a bounded cache of unpacked ones. The scheme answers only below keys handed out here, and
// only with the parts of that key's archive, so no page can name an arbitrary file. Owned by the
// profile's PageServer; used on the GUI thread only.
class ArchiveStore final
{
    Q_DISABLE_COPY_MOVE(ArchiveStore)
public:
    ArchiveStore() = default;

    // The URL that shows the archive at an absolute local path: its main page when it is
    // unpacked and unchanged, else the archive's root, which the scheme redirects.
    QUrl urlFor(const QString &archivePath);
    // "<scheme>://<host>/<key>": what the archive's parts are served below.
    static QString prefix(const QString &key);

    // A URL under no key, which the scheme answers with the viewer's own page saying that the
    // file cannot be shown: where a link that may not be followed leads instead.
    static QUrl refusedUrl(const QString &fileName);

    // The local path of a key; empty when the key was never handed out.
    QString pathOf(const QString &key) const;
    PageTarget resolve(const QUrl &url) const;
    // As resolve, but reads no file: anything but the archive's root and parts (or, before it is
    // unpacked, Unknown) is None. For a page's own requests, which a script can make by the
    // thousand.
    PageTarget resolvePart(const QUrl &url) const;

    // The unpacked archive of a key when it is cached and its file unchanged.
    std::shared_ptr<const ServedArchive> cached(const QString &key);
    void insert(const QString &key, std::shared_ptr<const ServedArchive> archive, const FileStamp &stamp);

    // Budget of the cache: unpacked bytes and archives. The newest archive stays even when it
    // alone exceeds the budget, so that a large page's pictures do not unpack it again. An
    // evicted archive's layout goes with it; its key stays known.
    static constexpr qint64 kCacheBytes = 64 * 1024 * 1024;
    static constexpr qsizetype kCacheArchives = 32;

private:
    PageTarget resolve(const QUrl &url, bool beyondParts) const;
    void evict(const QString &key);

    struct Entry
    {
        QString path;
        std::shared_ptr<const ArchiveLayout> layout; // while its archive is cached
    };
    struct Cached
    {
        std::shared_ptr<const ServedArchive> archive;
        FileStamp stamp;
    };

    QHash<QString, Entry> m_entries;
    QHash<QString, Cached> m_cache;
    QList<QString> m_recent; // cached keys, most recent last
    qint64 m_cachedBytes = 0;
};

} // namespace handbook
