#include "handbook_page.h"

#include "archive_store.h"
#include "paths.h"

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

HandbookPage::HandbookPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
}

HandbookPage::~HandbookPage() = default;

bool HandbookPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (!isMainFrame || type == NavigationTypeBackForward || type == NavigationTypeReload)
        return true;
    if (url.isLocalFile()) {
        const QString asked = url.toLocalFile();
        const QString local = resolveIgnoringCase(asked);
        if (isArchiveName(local)) {
            load(withFragment(ArchiveStore::instance().urlFor(local), url));
            return false;
        }
        if (local != asked && QFileInfo::exists(local)) {
            load(withFragment(QUrl::fromLocalFile(local), url));
            return false;
        }
        return true;
    }
    if (url.scheme() == pageScheme()) {
        // A link to another archive or local file becomes a load of its own: one history
        // entry, and measured faster than the scheme's redirect (which stays for frames and
        // scripts). Other local files must leave the scheme, which only a new load can do.
        const PageTarget target = ArchiveStore::instance().resolve(url);
        if (target.kind == PageTarget::Kind::Archive) {
            load(withFragment(ArchiveStore::instance().urlFor(target.localPath), url));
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
