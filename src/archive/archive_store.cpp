/*
 * Hands out a key for an archive path, sorts page-scheme URLs into what they stand for, and keeps
 * recently used unpacked archives in memory. urlFor registers a key; until then resolve answers
 * None and insert drops what it is given. insert stores the archive together with its layout,
 * which resolve needs to tell parts from files on disk. m_cache, m_recent and m_cachedBytes
 * describe the same set of archives, so they have to change together.
 */
#include "archive/archive_store.h"

#include "archive/archive_paths.h"
#include "archive/scheme_names.h"
#include "archive/served_archive.h"
#include "core/content_file.h"
#include "core/paths.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace handbook {

namespace {

// Takes the first 16 hex digits of the path's SHA-256, so the same absolute path gives the same
// key and the URL does not show the path.
QString keyOf(const QString &absolutePath)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(absolutePath.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

} // namespace

FileStamp FileStamp::of(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return { true, info.size(), info.lastModified() };
}

QString ArchiveStore::prefix(const QString &key)
{
    return pageScheme() + QStringLiteral("://") + pageHost() + u'/' + key;
}

QUrl ArchiveStore::urlFor(const QString &archivePath)
{
    const QString absolute = QFileInfo(archivePath).absoluteFilePath();
    const QString key = keyOf(absolute);
    // An existing entry is left alone, since inserting again would replace it with one that has no
    // layout.
    if (!m_entries.contains(key))
        m_entries.insert(key, { absolute, nullptr });
    if (const auto archive = cached(key))
        return QUrl(urlBelow(prefix(key), archive->layout()->mainPath));
    return QUrl(prefix(key) + u'/');
}

QUrl ArchiveStore::refusedUrl(const QString &fileName)
{
    // Keys from keyOf are 16 hex digits, so "-" can never match one and resolve gives None.
    return QUrl(urlBelow(prefix(QStringLiteral("-")), u'/' + fileName));
}

QString ArchiveStore::pathOf(const QString &key) const
{
    return m_entries.value(key).path;
}

PageTarget ArchiveStore::resolve(const QUrl &url) const
{
    return resolve(url, true);
}

PageTarget ArchiveStore::resolvePart(const QUrl &url) const
{
    return resolve(url, false);
}

PageTarget ArchiveStore::resolve(const QUrl &url, bool beyondParts) const
{
    PageTarget target;
    if (url.scheme() != pageScheme() || url.host() != pageHost())
        return target;
    const QString full = url.path(QUrl::FullyDecoded);
    const qsizetype slash = full.indexOf(u'/', 1);
    // "/k/a/b.htm" has its second slash at 2, giving key "k" and path "/a/b.htm"; "/k" has none,
    // so its path becomes "/", the root.
    target.key = full.mid(1, slash < 0 ? -1 : slash - 1);
    target.path = slash < 0 ? QStringLiteral("/") : full.mid(slash);
    const auto entry = m_entries.constFind(target.key);
    if (entry == m_entries.cend())
        return target;
    // Dot segments survive only percent-encoded; they could climb out of the archive's folder.
    const QStringList segments = target.path.split(u'/');
    if (segments.contains(u"..") || segments.contains(u"."))
        return target;
    if (target.path == u"/") {
        target.kind = PageTarget::Kind::Root;
        return target;
    }
    if (!entry->layout) {
        target.kind = PageTarget::Kind::Unknown;
        return target;
    }
    if (!entry->layout->find(target.path).isEmpty()) {
        target.kind = PageTarget::Kind::Part;
        return target;
    }
    if (!beyondParts)
        return target;
    if (target.path.startsWith(u"/-/")) {
        // "/-/http/host/path": a page whose parts came from the web links to another web page.
        const QStringList web = target.path.mid(3).split(u'/');
        if (web.size() >= 2 && (web.at(0) == u"http" || web.at(0) == u"https")) {
            target.webUrl.setScheme(web.at(0));
            target.webUrl.setHost(web.at(1));
            // The path was decoded above, so it is set as decoded text, where a percent sign is
            // literal; the query is passed on still encoded. "/-/http/host/a/b" gives the path
            // "/a/b".
            target.webUrl.setPath(u'/' + web.mid(2).join(u'/'), QUrl::DecodedMode);
            target.webUrl.setQuery(url.query(QUrl::FullyEncoded), QUrl::StrictMode);
            target.kind = PageTarget::Kind::Web;
        }
        return target;
    }
    target.localPath = localTarget(entry->path, entry->layout->mainFolder, target.path);
    // A page links only to files of the handbook's folders: a location that climbs out of them,
    // or a link on disk that leads out, opens nothing.
    if (target.localPath.isEmpty() || !liesWithin(target.localPath, workingRoot())) {
        target.localPath.clear();
        return target;
    }
    // An archive is told by its name alone, whether or not the file exists; another file must
    // exist, else the kind stays None.
    if (isArchiveName(target.localPath))
        target.kind = PageTarget::Kind::Archive;
    else if (QFileInfo(target.localPath).isFile())
        target.kind = PageTarget::Kind::LocalFile;
    return target;
}

std::shared_ptr<const ServedArchive> ArchiveStore::cached(const QString &key)
{
    const auto found = m_cache.find(key);
    if (found == m_cache.end())
        return nullptr;
    if (!(FileStamp::of(m_entries.value(key).path) == found->stamp)) {
        evict(key);
        return nullptr;
    }
    m_recent.removeOne(key);
    m_recent.append(key);
    return found->archive;
}

void ArchiveStore::insert(
    const QString &key, std::shared_ptr<const ServedArchive> archive, const FileStamp &stamp)
{
    const auto entry = m_entries.find(key);
    if (entry == m_entries.end() || !archive)
        return;
    entry->layout = archive->layout();
    if (const auto old = m_cache.constFind(key); old != m_cache.cend()) {
        // A replaced archive's cost comes off first, or the total would count the key twice.
        m_cachedBytes -= old->archive->cost();
        m_recent.removeOne(key);
    }
    m_cachedBytes += archive->cost();
    m_cache.insert(key, { std::move(archive), stamp });
    m_recent.append(key);
    // The key just added is last, so taking from the front reaches the least recently used first,
    // and the size test keeps the newest even when it alone is over the budget.
    while (m_recent.size() > 1 && (m_cachedBytes > kCacheBytes || m_recent.size() > kCacheArchives))
        evict(m_recent.first());
}

void ArchiveStore::evict(const QString &key)
{
    const auto found = m_cache.find(key);
    if (found == m_cache.end())
        return;
    m_cachedBytes -= found->archive->cost();
    m_cache.erase(found);
    m_recent.removeOne(key);
    // The layout goes with its archive: the key is "not unpacked yet" again.
    if (const auto entry = m_entries.find(key); entry != m_entries.end())
        entry->layout = nullptr;
}

} // namespace handbook
