#pragma once

#include <QString>
#include <QUrl>

class QWebEngineProfile;

namespace handbook {

// The URL at which the viewer shows the file at a local path.
QUrl pageUrl(const QString &localPath);

// Prepares a profile to serve the handbook's pages (scheme handlers and the like).
void preparePageProfile(QWebEngineProfile *profile);

// Registers the custom schemes; before the application object exists.
void registerPageSchemes();

} // namespace handbook
