#include "viewer/page_server.h"

#include "archive/archive_paths.h"
#include "archive/scheme_names.h"
#include "archive/served_archive.h"
#include "core/paths.h"
#include "viewer/page_request_guard.h"
#include "viewer/page_scheme_handler.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace handbook {

PageServer &PageServer::of(QWebEngineProfile *profile)
{
    Q_ASSERT(profile);
    // The profile's direct children serve as the registry, so a second call finds the server the
    // constructor parented there.
    if (auto *server = profile->findChild<PageServer *>(QString(), Qt::FindDirectChildrenOnly))
        return *server;
    return *new PageServer(profile);
}

void PageServer::holdLoading(bool held)
{
    // Only the change from held to free signals: releasing twice emits once. The flag is cleared
    // first, so a slot that checks it already sees loading allowed.
    const bool resumed = m_held && !held;
    m_held = held;
    if (resumed)
        Q_EMIT loadingResumed();
}

PageServer::PageServer(QWebEngineProfile *profile)
    : QObject(profile)
    , m_handler(new PageSchemeHandler(m_store, this))
{
    profile->installUrlSchemeHandler(pageScheme().toLatin1(), m_handler);
    profile->setUrlRequestInterceptor(new PageRequestGuard(m_store, this));
    // The viewers save nothing: a download a page starts is cancelled, with no dialog.
    connect(profile, &QWebEngineProfile::downloadRequested, this,
        [](QWebEngineDownloadRequest *download) { download->cancel(); });
}

PageServer::~PageServer()
{
    // The handler reads the store: it goes first, not with the children after the members.
    delete m_handler;
}

QUrl PageServer::urlFor(const QString &localPath)
{
    const QString path = resolveIgnoringCase(QFileInfo(localPath).absoluteFilePath());
    if (leadsOut(path))
        return ArchiveStore::refusedUrl(QFileInfo(path).fileName());
    if (isArchiveName(path))
        return m_store.urlFor(path);
    return plainFileUrl(path);
}

bool PageServer::leadsOut(const QString &path)
{
    // Nothing at all there, not even a link, nor the folder that would hold it: a missing file,
    // which the engine reports as such.
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink() && !QFileInfo::exists(info.absolutePath()))
        return false;
    return !liesWithin(path, workingRoot());
}

QUrl PageServer::plainFileUrl(const QString &path)
{
    // Served from the handler's own descriptor when it is a file of the handbook's folders; a
    // folder or a missing file is the engine's to open.
    if (!liesWithin(path, workingRoot()) || !QFileInfo(path).isFile())
        return QUrl::fromLocalFile(path);
    QUrl url;
    url.setScheme(pageScheme());
    url.setHost(filesHost());
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

bool PageServer::isPlainFileUrl(const QUrl &url)
{
    return url.scheme() == pageScheme() && url.host() == filesHost();
}

QString PageServer::localPathOf(const QUrl &url) const
{
    if (url.isLocalFile())
        return url.toLocalFile();
    if (isPlainFileUrl(url))
        return url.path(QUrl::FullyDecoded);
    return m_store.pathOf(m_store.resolve(url).key);
}

QString PageServer::readerAddressOf(const QUrl &url) const
{
    if (url.isLocalFile() || isPlainFileUrl(url))
        return QDir::toNativeSeparators(resolveIgnoringCase(localPathOf(url)));
    if (url.scheme() != pageScheme())
        return url.toString(QUrl::FullyDecoded);
    const PageTarget target = m_store.resolve(url);
    switch (target.kind) {
    case PageTarget::Kind::Archive:
    case PageTarget::Kind::LocalFile:
        return QDir::toNativeSeparators(target.localPath);
    case PageTarget::Kind::Web:
        return target.webUrl.toString(QUrl::FullyDecoded);
    case PageTarget::Kind::Root:
    case PageTarget::Kind::Part:
    case PageTarget::Kind::Unknown:
        // A place in the archive itself (an anchor, a picture): the archive's file.
        return QDir::toNativeSeparators(m_store.pathOf(target.key));
    case PageTarget::Kind::None:
        break;
    }
    // A link that leads nowhere the viewer may go has no address worth giving.
    return QString();
}

bool PageServer::showsErrorPage(const QUrl &url)
{
    if (url.scheme() != pageScheme() || isPlainFileUrl(url))
        return false;
    const PageTarget target = m_store.resolvePart(url);
    if (target.key.isEmpty())
        return true; // under no key: the page saying a file cannot be shown
    const std::shared_ptr<const ServedArchive> archive = m_store.cached(target.key);
    return !archive || archive->isError();
}

} // namespace handbook
