#include "page_url.h"

namespace handbook {

QUrl pageUrl(const QString &localPath)
{
    return QUrl::fromLocalFile(localPath);
}

void preparePageProfile(QWebEngineProfile *)
{
}

void registerPageSchemes()
{
}

} // namespace handbook
