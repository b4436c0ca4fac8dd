#include "splash/movie_player.h"

#include "core/paths.h"
#include "movie/movie_file.h"
#include "splash/freed_memory.h"
#include "splash/movie_page.h"
#include "splash/movie_request_guard.h"
#include "splash/movie_snapshot.h"
#include "splash/process_memory.h"
#include "viewer/engine_switches.h"
#include "viewer/offline_engine.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <optional>

namespace handbook {

namespace {

constexpr auto kPageName = "movie.html";
constexpr auto kEmulatorScript = "ruffle/ruffle.js";
// How long the band waits for the started player's first frame before it drops the snapshot:
// frames of the view looked at, one every 20 ms.
constexpr int kHandoverFrames = 50;

// Whether a picture of the band shows anything but the page's white.
bool drawsSomething(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if ((line[x] & 0xffffff) != 0xffffff)
                return true;
        }
    }
    return false;
}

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
    , m_snapshotFolder(MovieSnapshots::userFolder())
    , m_shippedSnapshotFolder(shippedSnapshotFolder())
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

    connect(m_page, &QWebEnginePage::titleChanged, this, &MoviePlayer::playerStateChanged);
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok)
            settle();
    });
    m_handover.setInterval(20);
    connect(&m_handover, &QTimer::timeout, this, &MoviePlayer::handOver);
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
    showSnapshot(*movie);
    m_guard->setMovieFolder(file.absolutePath());
    QUrl page = QUrl::fromLocalFile(folder + QLatin1String(kPageName));
    // Every character but the unreserved ones is escaped, so the page reads the URL back whole.
    const QByteArray address = QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded();
    page.setQuery(
        QStringLiteral("movie=") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(address))),
        QUrl::StrictMode);
    m_page->open(page, *movie);
}

void MoviePlayer::showSnapshot(QByteArrayView movie)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    m_snapshotKey = MovieSnapshots::keyOf(movie, pixels);
    QImage frame = MovieSnapshots(m_snapshotFolder).find(m_snapshotKey, pixels);
    // A shipped one is never written over: found there, none is kept in the cache either.
    if (frame.isNull() && !m_shippedSnapshotFolder.isEmpty())
        frame = MovieSnapshots(m_shippedSnapshotFolder).find(m_snapshotKey, pixels);
    m_snapshotFound = !frame.isNull();
    if (!m_snapshotFound)
        return;
    frame.setDevicePixelRatio(ratio);
    if (!m_snapshot) {
        m_snapshot = new QLabel(this);
        // Clicks go where they would go without it: to the band, never to the window's surface.
        m_snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_snapshot->setPixmap(QPixmap::fromImage(frame));
    m_snapshot->setGeometry(rect());
    m_snapshot->show();
    m_snapshot->raise();
}

void MoviePlayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_snapshot)
        m_snapshot->setGeometry(rect());
}

void MoviePlayer::playerStateChanged(const QString &state)
{
    if (state == u"playing") {
        m_handoverFrames = 0;
        m_handover.start();
    } else if (state == u"refused") {
        m_handover.stop();
        if (m_snapshot)
            m_snapshot->hide();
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

void MoviePlayer::handOver()
{
    if (m_released || !m_view) {
        m_handover.stop();
        return;
    }
    // The page says the movie has started; its first frame reaches the view a frame or two later.
    const QImage frame = m_view->grab().toImage();
    const bool drawn = drawsSomething(frame);
    if (!drawn && ++m_handoverFrames < kHandoverFrames)
        return;
    m_handover.stop();
    if (m_snapshot)
        m_snapshot->hide();
    if (drawn && !m_snapshotFound && frame.size() == (QSizeF(size()) * devicePixelRatioF()).toSize())
        MovieSnapshots(m_snapshotFolder).keep(m_snapshotKey, frame);
    settle();
}

void MoviePlayer::release()
{
    if (m_released)
        return;
    m_released = true;
    m_handover.stop();
    settle();
    if (m_snapshot)
        m_snapshot->hide();
    m_view->hide();
    // Deferred, since the key or click that closed the splash screen may still be in the view's
    // hands; the profile follows once its page is gone, then the freed heap goes back.
    connect(m_view, &QObject::destroyed, m_profile, &QObject::deleteLater);
    connect(m_profile, &QObject::destroyed, qApp, [] { returnFreedMemory(); });
    m_view->deleteLater();
    m_page = nullptr;
}

} // namespace handbook
