#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

namespace handbook {

// The only gate between the movie player's page and the world. The page is ours but it runs an
// outside movie, so every request of its profile passes here and only these get through: the
// player's own files (its page and the emulator beside it) and, for the movie, files in the
// movie's folder or below it, as a movie played from disk could read. Paths are compared after
// links are resolved, so a link in either folder cannot reach out of it. Everything else is
// blocked: other local files, every network scheme, other frames and any navigation away from
// the player's page.
class MovieRequestGuard final : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MovieRequestGuard)
public:
    // Precondition: playerPage is a file inside playerFolder.
    MovieRequestGuard(const QString &playerFolder, const QUrl &playerPage, QObject *parent = nullptr);
    ~MovieRequestGuard() override;

    // The folder whose files the movie may read; empty allows none. Set before the page loads.
    void setMovieFolder(const QString &folder);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // Whether a request for this URL of this kind may go through. Public for tests.
    bool allows(const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type) const;

private:
    QString m_playerFolder; // canonical, ending in '/'
    QUrl m_playerPage;
    QString m_movieFolder; // canonical, ending in '/', or empty
};

} // namespace handbook
