#include "viewer/page_request_guard.h"

#include "archive/archive_store.h"
#include "archive/scheme_names.h"
#include "core/paths.h"

#include <QDir>
#include <QFileInfo>

namespace handbook {

namespace {

bool isPageUrl(const QUrl &url)
{
    return url.scheme() == pageScheme() && url.host() == pageHost();
}

bool isPlainFileUrl(const QUrl &url)
{
    return url.scheme() == pageScheme() && url.host() == filesHost();
}

QString localPathOf(const QUrl &url)
{
    return isPlainFileUrl(url) ? url.path(QUrl::FullyDecoded) : url.toLocalFile();
}

} // namespace

PageRequestGuard::PageRequestGuard(const ArchiveStore &store, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_store(store)
{ }

PageRequestGuard::~PageRequestGuard() = default;

void PageRequestGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!allows(info.requestUrl(), info.firstPartyUrl(), info.resourceType())) {
        info.block(true);
        return;
    }
    // Set over a header of that name the page sent (measured: the engine replaces it), also
    // again on each request a redirect leads to.
    if (isPlainFileUrl(info.requestUrl()))
        info.setHttpHeader(readWithinHeader(), readWithinFor(info.firstPartyUrl(), info.resourceType()));
}

QByteArray PageRequestGuard::readWithinHeader()
{
    return QByteArrayLiteral("X-Handbook-Read-Within");
}

QByteArray PageRequestGuard::readWithinFor(
    const QUrl &firstParty, QWebEngineUrlRequestInfo::ResourceType type)
{
    QString folder;
    if (type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        folder = workingRoot();
    else if (isPlainFileUrl(firstParty))
        folder = QFileInfo(localPathOf(firstParty)).absolutePath();
    // Percent-encoded: a header carries no line ends, and a path may hold any character.
    return QUrl::toPercentEncoding(folder, "/");
}

QString PageRequestGuard::readWithin(const QMap<QByteArray, QByteArray> &headers)
{
    const QByteArray name = readWithinHeader();
    QByteArray value;
    int found = 0;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            value = it.value();
            ++found;
        }
    }
    if (found != 1)
        return {};
    const QString folder = QString::fromUtf8(QByteArray::fromPercentEncoding(value));
    const QFileInfo info(folder);
    if (!QDir::isAbsolutePath(folder) || !info.isDir())
        return {};
    const QString canonical = info.canonicalFilePath();
    const QString root = QFileInfo(workingRoot()).canonicalFilePath();
    if (canonical.isEmpty() || root.isEmpty() || (canonical != root && !liesWithin(canonical, root)))
        return {};
    return canonical;
}

bool PageRequestGuard::allows(
    const QUrl &url, const QUrl &firstParty, QWebEngineUrlRequestInfo::ResourceType type) const
{
    if (type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return true;
    if (isPageUrl(firstParty)) {
        // A part of the page's own archive; nothing the scheme would redirect elsewhere. A page
        // is shown only once its archive is unpacked; when the cache has let the archive go since,
        // its parts can no longer be told from other paths, and a page's request does not make
        // the scheme unpack it again (only a navigation does).
        if (!isPageUrl(url))
            return false;
        const PageTarget target = m_store.resolvePart(url);
        if (target.key != m_store.resolvePart(firstParty).key)
            return false;
        using Kind = PageTarget::Kind;
        return target.kind == Kind::Part || target.kind == Kind::Root;
    }
    if (isPlainFileUrl(firstParty) || firstParty.isLocalFile()) {
        // A local HTML page of the handbook (the start page): the pictures, styles and frames of
        // its own folder and below, but no file read by its scripts. (The engine's own switch for
        // the latter, "local content can access file URLs", refuses the pictures too.)
        using Info = QWebEngineUrlRequestInfo;
        if (type == Info::ResourceTypeXhr || type == Info::ResourceTypePing
            || type == Info::ResourceTypeCspReport || type == Info::ResourceTypePluginResource)
            return false;
        // A page served under the files host reads only that host: the scheme reads each file
        // from its own descriptor, checked there (regular, within the page's folder as this
        // guard tells it: readWithinFor), so a name swapped after this check by name gets
        // nothing more. A file URL the engine opens by itself (a page the reader opened outside
        // the handbook's folders): regular files only, since the engine would wait for a FIFO's
        // writer or read a device for ever.
        const bool served = isPlainFileUrl(firstParty);
        if (served ? !isPlainFileUrl(url) : (!url.isLocalFile() || !url.host().isEmpty()))
            return false;
        const QString path = localPathOf(url);
        const QString pageFolder = QFileInfo(localPathOf(firstParty)).absolutePath();
        return liesWithin(path, pageFolder) && liesWithin(path, workingRoot())
            && (served || QFileInfo(path).isFile());
    }
    if (url.scheme() == pageScheme())
        return false; // only a page of the same archive may read its parts
    return true;
}

} // namespace handbook
