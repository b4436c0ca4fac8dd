#include "page_url.h"

#include "archive_store.h"
#include "page_scheme_handler.h"
#include "paths.h"

#include <QFileInfo>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

namespace handbook {

QUrl pageUrl(const QString &localPath)
{
    const QString path = resolveIgnoringCase(QFileInfo(localPath).absoluteFilePath());
    if (isArchiveName(path))
        return ArchiveStore::instance().urlFor(path);
    return QUrl::fromLocalFile(path);
}

void preparePageProfile(QWebEngineProfile *profile)
{
    const QByteArray scheme = pageScheme().toLatin1();
    if (!profile || profile->urlSchemeHandler(scheme))
        return;
    profile->installUrlSchemeHandler(scheme, new PageSchemeHandler(profile));
}

void registerPageSchemes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    QWebEngineUrlScheme scheme(pageScheme().toLatin1());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure so that the pages' scripts get what a local page gets; CSP ignored so that a policy
    // saved into an archive does not block the archive's own pictures. Not local, not
    // local-access, not CORS-enabled: any of these opens local files or other archives to a
    // page's scripts.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::ViewSourceAllowed
                    | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);
}

} // namespace handbook
