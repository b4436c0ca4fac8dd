#pragma once

#include <QByteArray>
#include <QUrl>
#include <QWebEnginePage>

namespace handbook {

// The page of the movie band. It shows the player's own page and nothing else: no navigation
// away from it (link, script or form), no new windows, no permission is granted, no file is
// chosen (and no dialog shown) for the movie, and the player's console messages stay out of the program's
// output.
class MoviePage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoviePage)
public:
    explicit MoviePage(QWebEngineProfile *profile, QObject *parent = nullptr);
    ~MoviePage() override;

    // Loads the player's page; the one navigation the page accepts. The movie's bytes reach the
    // page with it, before any script of the page runs, so the player plays the very bytes the
    // program read and checked and reads no movie file by itself.
    void open(const QUrl &playerPage, const QByteArray &movie);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    QStringList chooseFiles(
        FileSelectionMode mode, const QStringList &oldFiles, const QStringList &acceptedMimeTypes) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
        const QString &source) override;

private:
    QUrl m_allowed;
};

} // namespace handbook
