#include "viewer/handbook_page.h"

#include "archive/archive_paths.h"
#include "archive/scheme_names.h"
#include "core/paths.h"
#include "viewer/page_server.h"

#include <QFileInfo>

namespace handbook {

namespace {

QUrl withFragment(QUrl url, const QUrl &from)
{
    if (from.hasFragment())
        url.setFragment(from.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

} // namespace

HandbookPage::HandbookPage(PageServer &server, QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
    , m_server(server)
{ }

HandbookPage::~HandbookPage() = default;

QString HandbookPage::readerAddressOf(const QUrl &url) const
{
    return m_server.readerAddressOf(url);
}

bool HandbookPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (!isMainFrame || type == NavigationTypeBackForward || type == NavigationTypeReload)
        return true;
    if (url.isLocalFile()) {
        const QString asked = url.toLocalFile();
        const QString local = resolveIgnoringCase(asked);
        // The viewer opens any file it is asked to; a page's link or script only those of the
        // handbook's folders.
        if (type != NavigationTypeTyped && !liesWithin(local, workingRoot())) {
            load(ArchiveStore::refusedUrl(QFileInfo(local).fileName()));
            return false;
        }
        if (isArchiveName(local)) {
            load(withFragment(m_server.store().urlFor(local), url));
            return false;
        }
        // A FIFO or a device has no end the engine could wait for.
        const QFileInfo info(local);
        if (info.exists() && !info.isFile() && !info.isDir()) {
            load(ArchiveStore::refusedUrl(info.fileName()));
            return false;
        }
        if (local != asked && info.exists()) {
            load(withFragment(QUrl::fromLocalFile(local), url));
            return false;
        }
        return true;
    }
    if (url.scheme() == pageScheme()) {
        // A link to another archive or local file becomes a load of its own: one history
        // entry, and measured faster than the scheme's redirect (which stays for frames and
        // scripts). Other local files must leave the scheme, which only a new load can do.
        const PageTarget target = m_server.store().resolve(url);
        if (target.kind == PageTarget::Kind::Archive) {
            load(withFragment(m_server.store().urlFor(target.localPath), url));
            return false;
        }
        if (target.kind == PageTarget::Kind::LocalFile) {
            load(withFragment(QUrl::fromLocalFile(target.localPath), url));
            return false;
        }
    }
    return true;
}

} // namespace handbook
