#include "viewer/handbook_page.h"

#include "archive/archive_paths.h"
#include "archive/scheme_names.h"
#include "core/paths.h"
#include "viewer/page_server.h"
#include "viewer/reader_clicks.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace handbook {

namespace {

QUrl withFragment(QUrl url, const QUrl &from)
{
    if (from.hasFragment())
        url.setFragment(from.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

bool isWebAddress(const QUrl &url)
{
    return url.scheme() == u"http" || url.scheme() == u"https";
}

// Addresses of documents a page's script makes itself. Shown as a page of their own they would
// be a page no file of the handbook holds.
bool isMadeByPage(const QUrl &url)
{
    return url.scheme() == u"blob" || url.scheme() == u"data" || url.scheme() == u"filesystem";
}

void refuseAll(QWebEngineSettings *settings)
{
    using S = QWebEngineSettings;
    settings->setAttribute(S::JavascriptCanAccessClipboard, false);
    settings->setAttribute(S::JavascriptCanPaste, false);
    settings->setAttribute(S::JavascriptCanOpenWindows, false);
    settings->setAttribute(S::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(S::ScreenCaptureEnabled, false);
    settings->setAttribute(S::HyperlinkAuditingEnabled, false);
    settings->setAttribute(S::DnsPrefetchEnabled, false);
    settings->setAttribute(S::WebRTCPublicInterfacesOnly, true);
    settings->setAttribute(S::AllowGeolocationOnInsecureOrigins, false);
    settings->setAttribute(S::AllowRunningInsecureContent, false);
}

} // namespace

HandbookPage::HandbookPage(PageServer &server, QWebEngineProfile *profile, QWebEngineView *view)
    : QWebEnginePage(profile, view)
    , m_server(server)
    , m_clicks(new ReaderClicks(this))
{
    refuseAll(settings());
    connect(
        this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
            setFeaturePermission(origin, feature, PermissionDeniedByUser);
        });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
        [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
        [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
}

HandbookPage::~HandbookPage() = default;

QStringList HandbookPage::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &)
{
    return {}; // a handbook takes no files: no dialog, nothing chosen
}

void HandbookPage::openWebLink(const QUrl &asked, const QUrl &web, NavigationType type, bool isMainFrame)
{
    // A page's script reports a clicked link too; only the reader's own click opens anything.
    if (isMainFrame && type == NavigationTypeLinkClicked)
        m_clicks->whenClicked(asked, [web] { QDesktopServices::openUrl(web); });
}

bool HandbookPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (isWebAddress(url)) {
        openWebLink(url, url, type, isMainFrame);
        return false;
    }
    if (isMainFrame && isMadeByPage(url))
        return false;
    if (!isMainFrame || type == NavigationTypeBackForward || type == NavigationTypeReload)
        return true;
    if (url.isLocalFile() || PageServer::isPlainFileUrl(url)) {
        const QString asked = m_server.localPathOf(url);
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
        const QUrl served = PageServer::plainFileUrl(local);
        if (info.exists() && (local != asked || served.scheme() != url.scheme())) {
            load(withFragment(served, url));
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
            load(withFragment(PageServer::plainFileUrl(target.localPath), url));
            return false;
        }
        if (target.kind == PageTarget::Kind::Web) {
            openWebLink(url, target.webUrl, type, isMainFrame);
            return false;
        }
    }
    return true;
}

} // namespace handbook
