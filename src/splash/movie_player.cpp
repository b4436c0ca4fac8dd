#include "splash/movie_player.h"

#include "core/paths.h"
#include "splash/movie_file.h"
#include "splash/movie_page.h"
#include "splash/movie_request_guard.h"

#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace handbook {

namespace {

constexpr auto kPageName = "movie.html";
constexpr auto kEmulatorScript = "ruffle/ruffle.js";

void restrictSettings(QWebEngineSettings *settings)
{
    using S = QWebEngineSettings;
    // The emulator fetches its code and the movie from file URLs; this is the only page of the
    // program that may.
    settings->setAttribute(S::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(S::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(S::JavascriptCanOpenWindows, false);
    settings->setAttribute(S::JavascriptCanAccessClipboard, false);
    settings->setAttribute(S::JavascriptCanPaste, false);
    settings->setAttribute(S::AllowWindowActivationFromJavaScript, false);
    settings->setAttribute(S::LocalStorageEnabled, false);
    settings->setAttribute(S::PluginsEnabled, false);
    settings->setAttribute(S::PdfViewerEnabled, false);
    settings->setAttribute(S::FullScreenSupportEnabled, false);
    settings->setAttribute(S::ScreenCaptureEnabled, false);
    settings->setAttribute(S::HyperlinkAuditingEnabled, false);
    settings->setAttribute(S::DnsPrefetchEnabled, false);
    settings->setAttribute(S::NavigateOnDropEnabled, false);
    settings->setAttribute(S::AutoLoadIconsForPage, false);
    settings->setAttribute(S::TouchIconsEnabled, false);
    settings->setAttribute(S::LinksIncludedInFocusChain, false);
    settings->setAttribute(S::ShowScrollBars, false);
    // A failed load keeps the white band instead of the engine's error page.
    settings->setAttribute(S::ErrorPageEnabled, false);
    // The movie starts by itself, sound included.
    settings->setAttribute(S::PlaybackRequiresUserGesture, false);
    // The key that closes the splash screen may reach the page first; it must not pull focus.
    settings->setAttribute(S::FocusOnNavigationEnabled, false);
}

} // namespace

MoviePlayer::MoviePlayer(QWidget *parent)
    : QWidget(parent)
    , m_profile(new QWebEngineProfile(this))
{
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    restrictSettings(m_profile->settings());
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setSpellCheckEnabled(false);
    const QString folder = playerFolder();
    m_guard = new MovieRequestGuard(folder, QUrl::fromLocalFile(folder + QLatin1String(kPageName)), this);
    m_profile->setUrlRequestInterceptor(m_guard);

    m_view = new QWebEngineView(this);
    m_page = new MoviePage(m_profile, m_view);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

MoviePlayer::~MoviePlayer()
{
    // The page must go before its profile.
    delete m_view;
    delete m_profile;
}

QString MoviePlayer::playerFolder()
{
    return QDir::fromNativeSeparators(programFolder()) + QStringLiteral("player/");
}

void MoviePlayer::setMovie(const QString &path)
{
    m_movie = path;
    if (!m_page)
        return;
    const QFileInfo file(QDir::cleanPath(QDir::fromNativeSeparators(path)));
    const QString folder = playerFolder();
    if (!QFileInfo(folder + QLatin1String(kEmulatorScript)).isFile() || !isWholeMovie(file.filePath()))
        return;
    m_guard->setMovieFolder(file.absolutePath());
    QUrl page = QUrl::fromLocalFile(folder + QLatin1String(kPageName));
    // Every character but the unreserved ones is escaped, so the page reads the URL back whole.
    const QByteArray movie = QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded();
    page.setQuery(
        QStringLiteral("movie=") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(movie))),
        QUrl::StrictMode);
    m_page->open(page);
}

void MoviePlayer::release()
{
    if (!m_view)
        return;
    m_view->hide();
    // Deferred, since the key or click that closed the splash screen may still be in the view's
    // hands; the profile follows once its page is gone.
    connect(m_view, &QObject::destroyed, m_profile, &QObject::deleteLater);
    m_view->deleteLater();
    m_view = nullptr;
    m_page = nullptr;
    m_profile = nullptr;
}

} // namespace handbook
