#include "viewer/page_scheme.h"

#include "archive/scheme_names.h"

#include <QWebEngineUrlScheme>

namespace handbook {

void registerPageScheme()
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
