#include "splash/movie_player.h"

#include "core/paths.h"
#include "movie/movie_file.h"
#include "splash/freed_memory.h"
#include "splash/movie_page.h"
#include "splash/movie_request_guard.h"

#include <QByteArray>
#include <QCoreApplication>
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
    // The page must go before its profile, also when a release has not finished yet (children
    // would go in the order they were made: the profile first).
    delete m_view.data();
    delete m_profile.data();
}

QWebEngineView *MoviePlayer::engineView() const
{
    return m_released ? nullptr : m_view.data();
}

void MoviePlayer::prepareProcess()
{
    // The emulator opens an audio output even for a silent movie, which starts the engine's
    // audio service process; by default it stays for the rest of the run. With a quit timeout it
    // ends once no page has used audio for that long, so the splash screen's close returns its
    // memory too. (The flags are the engine's own, read once when it starts.)
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--audio-service-quit-timeout-ms"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --audio-service-quit-timeout-ms=1000").trimmed());
}

QString MoviePlayer::playerFolder()
{
    return QDir::fromNativeSeparators(programFolder()) + QStringLiteral("player/");
}

void MoviePlayer::setMovie(const QString &path)
{
    m_movie = path;
    if (m_released)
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
    if (m_released)
        return;
    m_released = true;
    m_view->hide();
    // Deferred, since the key or click that closed the splash screen may still be in the view's
    // hands; the profile follows once its page is gone, then the freed heap goes back.
    connect(m_view, &QObject::destroyed, m_profile, &QObject::deleteLater);
    connect(m_profile, &QObject::destroyed, qApp, [] { returnFreedMemory(); });
    m_view->deleteLater();
    m_page = nullptr;
}

} // namespace handbook
