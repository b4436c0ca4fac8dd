#include "splash/movie_player.h"

#include "core/paths.h"
#include "movie/movie_file.h"
#include "splash/freed_memory.h"
#include "splash/movie_cover.h"
#include "splash/movie_page.h"
#include "splash/movie_request_guard.h"
#include "splash/process_memory.h"
#include "viewer/engine_switches.h"
#include "viewer/offline_engine.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <optional>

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
    // The player's renderer is a process of its own (its profile shares it with nothing): capped
    // while the player's page loads, by when the process exists (it may not yet when the load
    // starts: the band is hidden then) and long before the emulator has compiled and can start
    // a movie; again should the page ever get another.
    const auto cap = [this] {
        if (m_page)
            capProcessMemory(m_page->renderProcessPid(), kMemoryCap);
    };
    connect(m_page, &QWebEnginePage::loadProgress, this, cap);
    connect(m_page, &QWebEnginePage::renderProcessPidChanged, this, cap);
    // A renderer that ends (past the cap, say) leaves the band white, as a movie that fails.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, &MoviePlayer::release);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_cover = new MovieCover(this, m_view, shippedSnapshotFolder());
    connect(m_cover, &MovieCover::uncovered, this, &MoviePlayer::settle);

    connect(m_page, &QWebEnginePage::titleChanged, this, &MoviePlayer::playerStateChanged);
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok)
            settle();
    });
}

MoviePlayer::~MoviePlayer()
{
    // The page must go before its profile, also when a release has not finished yet (children
    // would go in the order they were made: the profile first).
    delete m_view.data();
    delete m_profile.data();
}

void MoviePlayer::prepareProcess()
{
    keepEngineOffline();
    // The emulator's 14 MB of WebAssembly is compiled again at every start (the engine caches
    // compiled code for web responses only): compiled function by function as the movie first
    // calls each, less of it stands between the start and the first frame.
    addEngineSwitch("--js-flags", "--wasm-lazy-compilation");
    // The emulator opens an audio output even for a silent movie. The audio service in the
    // program's own process spares starting one more process before the first frame, and its
    // memory; with a quit timeout it also ends soon after the splash screen closes.
    addEngineSwitch("--disable-features", "AudioServiceOutOfProcess", SwitchRule::ListItem);
    addEngineSwitch("--audio-service-quit-timeout-ms", "1000");
}

QString MoviePlayer::playerFolder()
{
    return QDir::fromNativeSeparators(programFolder()) + QStringLiteral("player/");
}

QString MoviePlayer::shippedSnapshotFolder()
{
    return playerFolder() + QStringLiteral("snapshots");
}

void MoviePlayer::setMovie(const QString &path)
{
    m_movie = path;
    if (m_released)
        return;
    const QFileInfo file(QDir::cleanPath(QDir::fromNativeSeparators(path)));
    const QString folder = playerFolder();
    // Read once: the check and the snapshot's key judge the same bytes.
    const std::optional<QByteArray> movie = QFileInfo(folder + QLatin1String(kEmulatorScript)).isFile()
        ? readMovieFile(file.filePath())
        : std::nullopt;
    if (!movie || !isWholeMovie(*movie)) {
        // Queued: the one who set the movie connects to the signal after this returns.
        QMetaObject::invokeMethod(this, &MoviePlayer::settle, Qt::QueuedConnection);
        return;
    }
    m_cover->cover(*movie);
    m_guard->setMovieFolder(file.absolutePath());
    QUrl page = QUrl::fromLocalFile(folder + QLatin1String(kPageName));
    // Every character but the unreserved ones is escaped, so the page reads the URL back whole.
    const QByteArray address = QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded();
    page.setQuery(
        QStringLiteral("movie=") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(address))),
        QUrl::StrictMode);
    m_page->open(page, *movie);
}

void MoviePlayer::playerStateChanged(const QString &state)
{
    if (state == u"playing") {
        m_cover->handOver();
    } else if (state == u"refused") {
        m_cover->drop();
        settle();
    }
}

void MoviePlayer::settle()
{
    if (m_settled)
        return;
    m_settled = true;
    Q_EMIT settled();
}

void MoviePlayer::release()
{
    if (m_released)
        return;
    m_released = true;
    m_cover->drop();
    settle();
    m_view->hide();
    // Deferred, since the key or click that closed the splash screen may still be in the view's
    // hands; the profile follows once its page is gone, then the freed heap goes back.
    connect(m_view, &QObject::destroyed, m_profile, &QObject::deleteLater);
    connect(m_profile, &QObject::destroyed, qApp, [] { returnFreedMemory(); });
    m_view->deleteLater();
    m_page = nullptr;
}

} // namespace handbook
