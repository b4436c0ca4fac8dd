#include "viewer/page_request_guard.h"

#include "archive/archive_paths.h"
#include "archive/archive_store.h"
#include "archive/scheme_names.h"
#include "core/paths.h"

#include <QFileInfo>

namespace handbook {

namespace {

bool isPageUrl(const QUrl &url)
{
    return url.scheme() == pageScheme() && url.host() == pageHost();
}

} // namespace

PageRequestGuard::PageRequestGuard(const ArchiveStore &store, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_store(store)
{ }

PageRequestGuard::~PageRequestGuard() = default;

void PageRequestGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!allows(info.requestUrl(), info.firstPartyUrl(), info.resourceType()))
        info.block(true);
}

bool PageRequestGuard::allows(
    const QUrl &url, const QUrl &firstParty, QWebEngineUrlRequestInfo::ResourceType type) const
{
    if (type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return true;
    if (isPageUrl(firstParty)) {
        // A part of the page's own archive, or, while that is not unpacked (again), a path the
        // scheme tells apart once it is; nothing the scheme would redirect elsewhere.
        if (!isPageUrl(url))
            return false;
        const PageTarget target = m_store.resolvePart(url);
        if (target.key != m_store.resolvePart(firstParty).key)
            return false;
        using Kind = PageTarget::Kind;
        return target.kind == Kind::Part || target.kind == Kind::Root || target.kind == Kind::Unknown;
    }
    if (url.scheme() == pageScheme())
        return false; // only a page of the same archive may read its parts
    if (firstParty.isLocalFile()) {
        // A local HTML page of the handbook (the start page): the pictures, styles and frames of
        // the handbook's folders, but no file read by its scripts. (The engine's own switch for
        // the latter, "local content can access file URLs", refuses the pictures too.)
        using Info = QWebEngineUrlRequestInfo;
        if (type == Info::ResourceTypeXhr || type == Info::ResourceTypePing
            || type == Info::ResourceTypeCspReport || type == Info::ResourceTypePluginResource)
            return false;
        // Regular files only: the engine would wait for a FIFO's writer or read a device for ever.
        return url.isLocalFile() && url.host().isEmpty() && liesWithin(url.toLocalFile(), workingRoot())
            && QFileInfo(url.toLocalFile()).isFile();
    }
    return true;
}

} // namespace handbook
