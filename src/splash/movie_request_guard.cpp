#include "splash/movie_request_guard.h"

#include <QFileInfo>

namespace handbook {

namespace {

QString canonicalFolder(const QString &folder)
{
    QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir())
        return {};
    if (!canonical.endsWith(u'/'))
        canonical += u'/';
    return canonical;
}

bool isInside(const QString &canonicalFile, const QString &folder)
{
    return !folder.isEmpty() && !canonicalFile.isEmpty() && canonicalFile.startsWith(folder);
}

} // namespace

MovieRequestGuard::MovieRequestGuard(const QString &playerFolder, const QUrl &playerPage, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_playerFolder(canonicalFolder(playerFolder))
    , m_playerPage(playerPage.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment))
{ }

MovieRequestGuard::~MovieRequestGuard() = default;

void MovieRequestGuard::setMovieFolder(const QString &folder)
{
    m_movieFolder = folder.isEmpty() ? QString() : canonicalFolder(folder);
}

void MovieRequestGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!allows(info.requestUrl(), info.resourceType()))
        info.block(true);
}

bool MovieRequestGuard::allows(const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type) const
{
    if (!url.isLocalFile() || url.hasFragment() || !url.host().isEmpty())
        return false;
    using Info = QWebEngineUrlRequestInfo;
    if (type == Info::ResourceTypeMainFrame)
        return url.adjusted(QUrl::RemoveQuery) == m_playerPage;
    if (type == Info::ResourceTypeSubFrame || type == Info::ResourceTypeNavigationPreloadMainFrame
        || type == Info::ResourceTypeNavigationPreloadSubFrame || type == Info::ResourceTypePing
        || type == Info::ResourceTypeCspReport || type == Info::ResourceTypePluginResource)
        return false;
    // A file that does not exist has no canonical path and is refused: nothing to load anyway.
    // Regular files only: the engine would wait for ever on a FIFO's writer or read a device
    // without end, and would list a folder.
    const QFileInfo info(url.toLocalFile());
    const QString file = info.canonicalFilePath();
    return info.isFile() && (isInside(file, m_playerFolder) || isInside(file, m_movieFolder));
}

} // namespace handbook
