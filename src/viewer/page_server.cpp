#include "viewer/page_server.h"

#include "archive/archive_paths.h"
#include "archive/scheme_names.h"
#include "core/paths.h"
#include "viewer/page_request_guard.h"
#include "viewer/page_scheme_handler.h"

#include <QFileInfo>
#include <QWebEngineProfile>

namespace handbook {

PageServer &PageServer::of(QWebEngineProfile *profile)
{
    Q_ASSERT(profile);
    if (auto *server = profile->findChild<PageServer *>(QString(), Qt::FindDirectChildrenOnly))
        return *server;
    return *new PageServer(profile);
}

PageServer::PageServer(QWebEngineProfile *profile)
    : QObject(profile)
    , m_handler(new PageSchemeHandler(m_store, this))
{
    profile->installUrlSchemeHandler(pageScheme().toLatin1(), m_handler);
    profile->setUrlRequestInterceptor(new PageRequestGuard(m_store, this));
}

PageServer::~PageServer()
{
    // The handler reads the store: it goes first, not with the children after the members.
    delete m_handler;
}

QUrl PageServer::urlFor(const QString &localPath)
{
    const QString path = resolveIgnoringCase(QFileInfo(localPath).absoluteFilePath());
    if (isArchiveName(path))
        return m_store.urlFor(path);
    return QUrl::fromLocalFile(path);
}

QString PageServer::localPathOf(const QUrl &url) const
{
    if (url.isLocalFile())
        return url.toLocalFile();
    return m_store.pathOf(m_store.resolve(url).key);
}

} // namespace handbook
