#include "splash/movie_page.h"

#include <QColor>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace handbook {

MoviePage::MoviePage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    setBackgroundColor(Qt::white);
    connect(
        this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
            setFeaturePermission(origin, feature, PermissionDeniedByUser);
        });
}

MoviePage::~MoviePage() = default;

void MoviePage::open(const QUrl &playerPage, const QByteArray &movie)
{
    QWebEngineScript bytes;
    bytes.setName(QStringLiteral("movie"));
    bytes.setInjectionPoint(QWebEngineScript::DocumentCreation);
    bytes.setWorldId(QWebEngineScript::MainWorld);
    bytes.setRunsOnSubFrames(false);
    bytes.setSourceCode(
        QStringLiteral("window.handbookMovie = Uint8Array.from(atob(\"%1\"), (c) => c.charCodeAt(0));")
            .arg(QString::fromLatin1(movie.toBase64())));
    scripts().insert(bytes);
    // The script is the movie's size again in the program's memory; the one document it was for
    // has it once the load is over.
    connect(
        this, &QWebEnginePage::loadFinished, this, [this] { scripts().clear(); }, Qt::SingleShotConnection);
    m_allowed = playerPage;
    load(playerPage);
}

bool MoviePage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // The program's own load is the only one; it happens once, so the allowance goes with it.
    if (!isMainFrame || type != NavigationTypeTyped || m_allowed.isEmpty()
        || url.toEncoded() != m_allowed.toEncoded())
        return false;
    m_allowed.clear();
    return true;
}

QWebEnginePage *MoviePage::createWindow(WebWindowType)
{
    return nullptr;
}

QStringList MoviePage::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &)
{
    return {};
}

void MoviePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &)
{ }

} // namespace handbook
