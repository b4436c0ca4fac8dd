// The splash screen in a real window under an X server: its layout, what closes it (keys, clicks,
// the timer), its modality at start-up, the movie playing in its band, and the player's end.

#include "app/startup.h"
#include "core/paths.h"
#include "help_window/tform3.h"
#include "main_window/tform1.h"
#include "movie/movie_file.h"
#include "splash/movie_player.h"
#include "splash/movie_snapshot.h"
#include "splash/tlogo.h"
#include "support/event_wait.h"
#include "support/splash_parts.h"
#include "support/test_main.h"
#include "support/x11_input.h"
#include "viewer/page_viewer.h"
#include "window_set/window_set.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

constexpr int kPlayTimeout = 60000; // the emulator's code compiles slowly in sanitizer builds
// Timer1's interval for the tests that are not about the timer: on a loaded machine a test can
// take longer than the screen's 12 seconds, and the timer then closes the screen (and ends its
// player) under the test. Every wait of these tests gives up long before an hour.
constexpr auto kNoTimerClose = std::chrono::hours(1);

QImage bandImage(const TLogo &logo)
{
    return logo.ui().ShockwaveFlash1->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool isWhite(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qRed(line[x]) < 250 || qGreen(line[x]) < 250 || qBlue(line[x]) < 250)
                return false;
        }
    }
    return true;
}

// The sample movie's disc is the captions' red; the player's error screen has none.
bool hasRed(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qRed(line[x]) > 220 && qGreen(line[x]) < 40 && qBlue(line[x]) < 40)
                return true;
        }
    }
    return false;
}

bool hasGreen(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGreen(line[x]) > 220 && qRed(line[x]) < 40 && qBlue(line[x]) < 40)
                return true;
        }
    }
    return false;
}

QString title(const TLogo &logo)
{
    const QWebEngineView *view = SplashParts::view(*logo.ui().ShockwaveFlash1);
    return view ? view->page()->title() : QString();
}

// Without a window manager, a new window is given the keyboard only when it asks for it.
void showActive(QWidget &window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// The value of a script in the page, or an invalid value after 5 s. The result lives in shared
// storage: a page destroyed first still calls back, with an empty value.
QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    const auto result = std::make_shared<QVariant>();
    page->runJavaScript(script, [result](const QVariant &v) { *result = v.isValid() ? v : QVariant(false); });
    if (!fixture::waitUntil([&result] { return result->isValid(); }, 5000))
        return {};
    return *result;
}

// Runs a number of the page's animation frames; true once they have all run.
bool runFrames(QWebEnginePage *page, int frames)
{
    return evaluate(page,
        QStringLiteral("window.framesRun === undefined && (window.framesRun = 0,"
                       " (function next() { if (++window.framesRun < %1) requestAnimationFrame(next); })());"
                       " window.framesRun >= %1")
            .arg(frames))
        .toBool();
}

bool processAlive(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    return !status.readAll().contains("State:\tZ");
}

// Counts the input events that reach the widgets of one window, to know when an event that
// should change nothing has been delivered.
class InputCounter final : public QObject
{
public:
    explicit InputCounter(QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~InputCounter() override { qApp->removeEventFilter(this); }
    int keyReleases = 0;
    int mousePresses = 0;
    int mouseReleases = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event's type first: objects being destroyed get events too.
        const QEvent::Type type = event->type();
        const bool input = type == QEvent::KeyRelease || type == QEvent::MouseButtonPress
            || type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease;
        if (input && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_window) {
            if (type == QEvent::KeyRelease)
                ++keyReleases;
            else if (type == QEvent::MouseButtonRelease)
                ++mouseReleases;
            else
                ++mousePresses;
        }
        return false;
    }

private:
    QWidget *m_window;
};

QByteArray movieBytes(const QString &path)
{
    return handbook::readMovieFile(path).value_or(QByteArray());
}

QString sampleMovie()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/teoria/flash.swf");
}

// The sample movie with bytes past its end, which the player ignores: it plays the same, but no
// snapshot the program ships is for it.
QString unshippedMovie(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("flash.swf"));
    QFile file(path);
    const QByteArray bytes = movieBytes(sampleMovie()) + "trailer";
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// The program's cache folder, where the band keeps its snapshot.
handbook::MovieSnapshots cachedSnapshots()
{
    return handbook::MovieSnapshots(handbook::programCacheFolder());
}

} // namespace

class TestSplash final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(xinput::available(), "needs an X server with XTest (a DISPLAY test)");
        QVERIFY2(
            QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/teoria/flash.swf")).isFile(),
            "the build lays the sample movie beside the test programs");
    }

    // The band's snapshots go to a cache folder of this test, not the user's.
    void init()
    {
        m_cacheHome.emplace();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cacheHome->path()));
    }

    void windowDefinition()
    {
        TLogo logo;
        QVERIFY(logo.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(logo.size(), QSize(495, 252));
        QCOMPARE(logo.ui().ShockwaveFlash1->geometry(), QRect(0, 0, 495, 129));
        QCOMPARE(logo.ui().Label2->geometry(), QRect(152, 152, 213, 27));
        QCOMPARE(logo.ui().Label1->geometry(), QRect(56, 200, 406, 28));
        QCOMPARE(logo.ui().Label2->text(), QStringLiteral("Справочное пособие"));
        QCOMPARE(logo.ui().Label1->text(), QStringLiteral("САМБРЕН"));
        logo.ensurePolished();
        logo.ui().Label1->ensurePolished();
        logo.ui().Label2->ensurePolished();
        for (const QLabel *label : { logo.ui().Label1, logo.ui().Label2 }) {
            QCOMPARE(label->font().pixelSize(), 24);
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::red));
            QVERIFY(QFontInfo(label->font()).family().contains(QStringLiteral("Serif")));
        }
        QVERIFY(logo.ui().Label1->font().bold() && logo.ui().Label1->font().italic());
        QVERIFY(!logo.ui().Label2->font().bold() && !logo.ui().Label2->font().italic());
        QCOMPARE(logo.timer1().interval(), 12000);
        QVERIFY(logo.timer1().isActive()); // from creation, before any showing
        QVERIFY(!logo.isVisible());

        logo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&logo));
        const QPoint offCentre = logo.frameGeometry().center() - logo.screen()->availableGeometry().center();
        QVERIFY(offCentre.manhattanLength() <= 1); // an odd width has no exact centre
        const QImage surface = logo.grab().toImage();
        QCOMPARE(QColor(surface.pixel(10, 240)), QColor(Qt::white));
    }

    // The generator's movie, played by the real player: it moves, in the handbook's red, and is
    // not the player's error screen.
    void moviePlaysInTheBand()
    {
        TLogo logo(nullptr, kNoTimerClose);
        QVERIFY(logo.ui().ShockwaveFlash1->movie().endsWith(QStringLiteral("flash.swf")));
        logo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&logo));
        QTRY_COMPARE_WITH_TIMEOUT(title(logo), QStringLiteral("playing"), kPlayTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(hasRed(bandImage(logo)), 10000);
        const QImage first = bandImage(logo);
        QTRY_VERIFY_WITH_TIMEOUT(bandImage(logo) != first, 10000);
        QVERIFY(hasRed(bandImage(logo)));

        // The player's error screen is a "panic" element of its shadow tree.
        QWebEnginePage *page = SplashParts::view(*logo.ui().ShockwaveFlash1)->page();
        const QVariant panic = evaluate(page,
            QStringLiteral("!!document.querySelector('ruffle-player')?.shadowRoot?.querySelector('#panic')"));
        QVERIFY(panic.isValid());
        QCOMPARE(panic.toBool(), false);
    }

    void badMovieLeavesAWhiteBand_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("reachesPlayer"); // passes the signature check, fails in the player
        QFile good(QCoreApplication::applicationDirPath() + QStringLiteral("/teoria/flash.swf"));
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QByteArray movie = good.readAll();
        QTest::addRow("missing") << QByteArray() << QStringLiteral("missing") << false;
        QTest::addRow("empty") << QByteArray() << QStringLiteral("file") << false;
        QTest::addRow("wrong signature")
            << QByteArray("GIF89a").append(movie.mid(6)) << QStringLiteral("file") << false;
        QTest::addRow("text") << QByteArray("<html>not a movie</html>\n") << QStringLiteral("file") << false;
        QTest::addRow("truncated") << movie.left(movie.size() / 2) << QStringLiteral("file") << false;
        QTest::addRow("folder") << QByteArray() << QStringLiteral("folder") << false;
        QByteArray garbage = movie.left(8);
        garbage.append(QByteArray(movie.size() - 8, '\xff'));
        QTest::addRow("garbage after a good header") << garbage << QStringLiteral("file") << true;
    }

    void badMovieLeavesAWhiteBand()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QFETCH(bool, reachesPlayer);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("flash.swf"));
        if (kind == u"file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        } else if (kind == u"folder") {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("flash.swf")));
        }

        handbook::MoviePlayer player;
        player.resize(495, 129);
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        player.setMovie(QDir::toNativeSeparators(path));
        QWebEngineView *view = SplashParts::view(player);
        if (reachesPlayer) {
            // Whether the player gives up ("refused") or plays nothing, the band shows nothing.
            QTRY_VERIFY_WITH_TIMEOUT(view->page()->title() != u"loading", kPlayTimeout);
            QTRY_VERIFY(runFrames(view->page(), 30));
        } else {
            QVERIFY(view->url().isEmpty()); // never handed to the player
        }
        const QImage band = player.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(isWhite(band));
    }

    // The player plays the bytes that were checked: a movie file changed once it has been read
    // (here into one the player cannot play) changes nothing.
    void playsTheBytesItChecked()
    {
        QTemporaryDir dir;
        const QString path = unshippedMovie(dir);
        QVERIFY(!path.isEmpty());
        const QByteArray movie = movieBytes(path);
        QFile file(path);

        handbook::MoviePlayer player; // no snapshot: what the band shows is the player's
        player.resize(495, 129);
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        player.setMovie(QDir::toNativeSeparators(path));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray garbage = movie.left(8) + QByteArray(movie.size() - 8, '\xff');
        QCOMPARE(file.write(garbage), garbage.size());
        file.close();
        QTRY_COMPARE_WITH_TIMEOUT(
            SplashParts::view(player)->page()->title(), QStringLiteral("playing"), kPlayTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(
            hasRed(player.grab().toImage().convertToFormat(QImage::Format_RGB32)), 10000);
    }

    // A later start shows the snapshot of the movie's first frame from the start, until the
    // player draws; a snapshot made for another player is not shown.
    void bandShowsTheSnapshotUntilThePlayerDraws_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<bool>("shown");
        QTest::addRow("this player's snapshot")
            << handbook::MovieSnapshots::playerVersion().toByteArray() << true;
        QTest::addRow("another player's snapshot") << QByteArray("another player") << false;
    }

    void bandShowsTheSnapshotUntilThePlayerDraws()
    {
        QFETCH(QByteArray, version);
        QFETCH(bool, shown);
        QTemporaryDir dir;
        const QString movie = unshippedMovie(dir);
        QVERIFY(!movie.isEmpty());
        handbook::MoviePlayer player;
        player.resize(495, 129);
        const QSize pixels = (QSizeF(player.size()) * player.devicePixelRatioF()).toSize();
        QImage green(pixels, QImage::Format_RGB32);
        green.fill(Qt::green);
        QVERIFY(cachedSnapshots().keep(
            handbook::MovieSnapshots::keyOf(movieBytes(movie), pixels, version), green));

        player.setMovie(movie);
        // Before the event loop runs: the player has not even started.
        const QImage before = player.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(hasGreen(before), shown);
        QCOMPARE(isWhite(before), !shown);
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        QTRY_COMPARE_WITH_TIMEOUT(
            SplashParts::view(player)->page()->title(), QStringLiteral("playing"), kPlayTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(
            hasRed(player.grab().toImage().convertToFormat(QImage::Format_RGB32)), 10000);
        QTRY_VERIFY(!hasGreen(player.grab().toImage().convertToFormat(QImage::Format_RGB32)));
    }

    // The first start with a movie keeps its first frame for the next start, whose band shows it
    // before its player has started.
    void firstFrameIsKeptForTheNextStart()
    {
        QTemporaryDir dir;
        const QString movie = unshippedMovie(dir);
        QVERIFY(!movie.isEmpty());
        QString kept;
        {
            handbook::MoviePlayer player;
            player.resize(495, 129);
            const QSize pixels = (QSizeF(player.size()) * player.devicePixelRatioF()).toSize();
            kept = cachedSnapshots().pathOf(handbook::MovieSnapshots::keyOf(movieBytes(movie), pixels));
            player.setMovie(movie);
            QVERIFY(isWhite(player.grab().toImage().convertToFormat(QImage::Format_RGB32)));
            player.show();
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(kept).isFile(), kPlayTimeout);
        }
        QVERIFY(hasRed(QImage(kept).convertToFormat(QImage::Format_RGB32)));
        handbook::MoviePlayer next;
        next.resize(495, 129);
        next.setMovie(movie);
        QVERIFY(hasRed(next.grab().toImage().convertToFormat(QImage::Format_RGB32)));
    }

    // Only a frame of the movie, in the band's size the snapshot's key was made for, is kept: a
    // movie that draws nothing settles once the band has waited a while for its first frame, and
    // a band resized before the first frame keeps nothing.
    void onlyTheMoviesFrameIsKept_data()
    {
        QTest::addColumn<bool>("blank");
        QTest::addColumn<QSize>("resized");
        QTest::addRow("movie that draws nothing") << true << QSize();
        QTest::addRow("band resized before the first frame") << false << QSize(400, 100);
    }

    void onlyTheMoviesFrameIsKept()
    {
        QFETCH(bool, blank);
        QFETCH(QSize, resized);
        QTemporaryDir dir;
        QString movie = unshippedMovie(dir);
        if (blank) {
            // One white frame on white.
            const QByteArray white("\x46\x57\x53\x0a\x24\x00\x00\x00\x78\x00\x04\xd5\x80\x00\x05\x0a\x00\x00"
                                   "\x18\x01\x00\x44\x11\x00\x00\x00\x00\x43\x02\xff\xff\xff\x40\x00\x00\x00",
                36);
            QFile file(movie);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(white), white.size());
        }
        QVERIFY(!movie.isEmpty());
        handbook::MoviePlayer player;
        player.resize(495, 129);
        QSignalSpy settled(&player, &handbook::MoviePlayer::settled);
        player.setMovie(movie);
        if (resized.isValid())
            player.resize(resized);
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, kPlayTimeout);
        QCOMPARE(SplashParts::state(player), QStringLiteral("playing"));
        if (!blank)
            QVERIFY(hasRed(player.grab().toImage().convertToFormat(QImage::Format_RGB32)));
        QCOMPARE(QDir(handbook::programCacheFolder()).entryList(QDir::Files | QDir::System), QStringList());
    }

    // The program ships its own movie's first frame: a first start, with an empty cache folder,
    // shows it before the player has started; the shipped folder is only read, and nothing is
    // kept in the cache for the next start.
    void firstStartShowsTheShippedSnapshot()
    {
        const QString movie = sampleMovie();
        handbook::MoviePlayer player;
        player.resize(495, 129);
        if (player.devicePixelRatioF() != 1.0)
            QSKIP("the program ships its movie's snapshot for screens of scale 1");
        const QByteArray key = handbook::MovieSnapshots::keyOf(movieBytes(movie), player.size());
        const QString shipped
            = handbook::MovieSnapshots(handbook::MoviePlayer::shippedSnapshotFolder()).pathOf(key);
        QVERIFY2(QFileInfo(shipped).isFile(),
            "the shipped snapshot was made for another player, page, movie or version: remake it "
            "with scripts/make-movie-snapshot.sh");
        const QDateTime shippedTime = QFileInfo(shipped).lastModified();
        QVERIFY(!QFileInfo::exists(handbook::programCacheFolder()));

        QSignalSpy settled(&player, &handbook::MoviePlayer::settled);
        player.setMovie(movie);
        // Before the event loop runs: the player has not even started.
        QVERIFY(hasRed(player.grab().toImage().convertToFormat(QImage::Format_RGB32)));
        player.show();
        QVERIFY(settled.wait(kPlayTimeout));
        QCOMPARE(SplashParts::view(player)->page()->title(), QStringLiteral("playing"));
        QVERIFY(!QFileInfo::exists(cachedSnapshots().pathOf(key)));
        QCOMPARE(QFileInfo(shipped).lastModified(), shippedTime);
    }

    // A movie of 79 bytes whose script doubles a string for ever took 2.8 GB: the player's
    // renderer has a cap on its memory, also when the movie is set while the band is hidden (as
    // the splash screen sets it at creation, before the renderer exists); the band stays white.
    void playersRendererHasAMemoryCap_data()
    {
        QTest::addColumn<bool>("shownFirst");
        QTest::addRow("band shown, then the movie set") << true;
        QTest::addRow("movie set while the band is hidden") << false;
    }
    void playersRendererHasAMemoryCap()
    {
        QFETCH(bool, shownFirst);
        handbook::MoviePlayer player;
        player.resize(495, 129);
        if (shownFirst) {
            player.show();
            QVERIFY(QTest::qWaitForWindowExposed(&player));
        }
        QWebEnginePage *page = SplashParts::view(player)->page();
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        player.setMovie(QStringLiteral(HANDBOOK_GROW_STRING_MOVIE));
        if (!shownFirst) {
            player.show();
            QVERIFY(QTest::qWaitForWindowExposed(&player));
        }
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kPlayTimeout);
        QFile limits(QStringLiteral("/proc/%1/limits").arg(page->renderProcessPid()));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        const QByteArray text = limits.readAll();
        const QByteArray cap = QByteArray::number(handbook::MoviePlayer::kMemoryCap);
        QVERIFY2(text.contains("Max data size             " + cap + "  "), text.constData());
        QVERIFY(isWhite(player.grab().toImage().convertToFormat(QImage::Format_RGB32)));
    }

    void keys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("modifiers");
        QTest::addColumn<bool>("focusOnMovie");
        QTest::addColumn<bool>("closes");
        const QStringList none;
        const QStringList shift { QStringLiteral("Shift_L") };
        const QStringList alt { QStringLiteral("Alt_L") };
        const QStringList ctrl { QStringLiteral("Control_L") };
        for (const bool movie : { true, false }) {
            const char *where = movie ? "movie" : "window";
            const auto row = [&](const char *name, const char *key, const QStringList &mods, bool closes) {
                QTest::addRow("%s, focus on %s", name, where)
                    << QString::fromLatin1(key) << mods << movie << closes;
            };
            row("letter", "a", none, true);
            row("capital letter", "a", shift, true);
            row("Cyrillic letter", "Cyrillic_ya", none, true);
            row("digit", "5", none, true);
            row("space", "space", none, true);
            row("Enter", "Return", none, true);
            row("Esc", "Escape", none, true);
            row("Backspace", "BackSpace", none, true);
            row("Ctrl+letter", "c", ctrl, true);
            row("left arrow", "Left", none, false);
            row("down arrow", "Down", none, false);
            row("F1", "F1", none, false);
            row("F5", "F5", none, false);
            row("Shift alone", "Shift_L", none, false);
            row("Alt+letter", "f", alt, false);
            row("Tab", "Tab", none, false);
            row("Delete", "Delete", none, false);
            row("Home", "Home", none, false);
        }
    }

    void keys()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, modifiers);
        QFETCH(bool, focusOnMovie);
        QFETCH(bool, closes);

        TLogo logo(nullptr, kNoTimerClose);
        showActive(logo);
        QWebEngineView *view = SplashParts::view(*logo.ui().ShockwaveFlash1);
        if (focusOnMovie) {
            // Once the player's page is there to take the key (the movie need not have started).
            QTRY_VERIFY_WITH_TIMEOUT(view->page()->url().isValid() && !title(logo).isEmpty(), kPlayTimeout);
            view->setFocus();
            QTRY_VERIFY(view->focusProxy() && view->focusProxy()->hasFocus());
        } else {
            view->clearFocus();
            logo.setFocus();
            QTRY_VERIFY(!view->hasFocus() && (!view->focusProxy() || !view->focusProxy()->hasFocus()));
        }
        InputCounter counter(&logo);
        QSignalSpy finished(&logo, &QDialog::finished);
        xinput::key(key, modifiers);
        if (closes) {
            QTRY_COMPARE(finished.size(), 1);
            QVERIFY(!logo.isVisible());
        } else {
            QTRY_VERIFY(counter.keyReleases >= 1 + modifiers.size());
            QCoreApplication::processEvents();
            QCOMPARE(finished.size(), 0);
            QVERIFY(logo.isVisible());
        }
    }

    void clicks_data()
    {
        QTest::addColumn<QPoint>("where");
        QTest::addColumn<bool>("closes");
        QTest::addRow("white surface, left") << QPoint(20, 145) << true;
        QTest::addRow("white surface, bottom right") << QPoint(485, 245) << true;
        QTest::addRow("between the captions") << QPoint(250, 190) << true;
        QTest::addRow("movie band") << QPoint(247, 64) << false;
        QTest::addRow("caption Label2") << QRect(152, 152, 213, 27).center() << false;
        QTest::addRow("caption Label1") << QRect(56, 200, 406, 28).center() << false;
    }

    void clicks()
    {
        QFETCH(QPoint, where);
        QFETCH(bool, closes);
        TLogo logo(nullptr, kNoTimerClose);
        showActive(logo);
        QTRY_COMPARE_WITH_TIMEOUT(title(logo), QStringLiteral("playing"), kPlayTimeout);
        InputCounter counter(&logo);
        QSignalSpy finished(&logo, &QDialog::finished);
        xinput::click(logo.mapToGlobal(where));
        if (closes) {
            QTRY_COMPARE(finished.size(), 1);
        } else {
            QTRY_VERIFY2(counter.mouseReleases >= 1,
                qPrintable(QStringLiteral("%1 presses, %2 releases")
                               .arg(counter.mousePresses)
                               .arg(counter.mouseReleases)));
            QCoreApplication::processEvents();
            QCOMPARE(finished.size(), 0);
            QVERIFY(logo.isVisible());
        }
    }

    // The timer counts from creation: shown halfway through its interval, the screen still
    // closes at its interval after creation, and the timer goes on ticking harmlessly. Told by
    // the order of events, not by the clock: a timer started as the screen shows, with three
    // quarters of the interval, fires after the close, and would fire before it if the interval
    // counted from showing. Timers that have fallen due fire in the order they fell due, however
    // late the event loop comes to them.
    void timerClosesCountingFromCreation()
    {
        constexpr auto interval = 400ms;
        QStringList events;
        TLogo logo(nullptr, interval);
        connect(&logo, &QDialog::finished, this, [&events] { events << QStringLiteral("closed"); });
        QTimer sinceShowing;
        sinceShowing.setSingleShot(true);
        sinceShowing.setTimerType(Qt::PreciseTimer);
        sinceShowing.setInterval(interval * 3 / 4);
        connect(&sinceShowing, &QTimer::timeout, this,
            [&events] { events << QStringLiteral("3/4 interval after showing"); });
        QTimer::singleShot(interval / 2, Qt::PreciseTimer, &logo, [&] {
            logo.show();
            events << QStringLiteral("shown");
            sinceShowing.start();
        });
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 3, 20000);
        QCOMPARE(events, QStringList({ "shown", "closed", "3/4 interval after showing" }));
        QVERIFY(!logo.isVisible());
        QVERIFY(logo.timer1().isActive());
        QSignalSpy ticks(&logo.timer1(), &QTimer::timeout);
        QTRY_COMPARE_WITH_TIMEOUT(ticks.size(), 1, 20000);
        QVERIFY(!logo.isVisible());
        QCOMPARE(events.count(QStringLiteral("closed")), 1);
    }

    // Closing ends the player: its renderer process goes; the window stays, hidden.
    void closingEndsThePlayer()
    {
        TLogo logo(nullptr, kNoTimerClose);
        showActive(logo);
        QTRY_COMPARE_WITH_TIMEOUT(title(logo), QStringLiteral("playing"), kPlayTimeout);
        const qint64 renderer = SplashParts::view(*logo.ui().ShockwaveFlash1)->page()->renderProcessPid();
        QVERIFY(renderer > 0 && processAlive(renderer));
        xinput::key(QStringLiteral("x"));
        QTRY_VERIFY(!logo.isVisible());
        QTRY_VERIFY(!SplashParts::view(*logo.ui().ShockwaveFlash1));
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(renderer), 20000);
        QVERIFY(isWhite(bandImage(logo)));
    }

    // The player's page may read its own files and the movie's folder, nothing else.
    void pageReachesOnlyThePlayersFilesAndTheMoviesFolder()
    {
        TLogo logo(nullptr, kNoTimerClose);
        logo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&logo));
        QTRY_COMPARE_WITH_TIMEOUT(title(logo), QStringLiteral("playing"), kPlayTimeout);
        QWebEnginePage *page = SplashParts::view(*logo.ui().ShockwaveFlash1)->page();
        // Each probe tries to read a URL from the page; "read" or "blocked" lands in window.probes.
        const QString probe = QStringLiteral(
            "window.probes = {};\n"
            "const urls = {\n"
            "movie: new URL(\"../teoria/flash.swf\", location.href).href,\n"
            "player: new URL(\"ruffle/ruffle.js\", location.href).href,\n"
            "outside: \"file:///etc/hostname\",\n"
            "network: \"http://127.0.0.1:9/\",\n"
            "};\n"
            "for (const [name, url] of Object.entries(urls)) {\n"
            "const xhr = new XMLHttpRequest();\n"
            "xhr.onload = () => { probes[name] = xhr.status === 0 || xhr.status === 200 ? \"read\" : "
            "\"blocked\"; };\n"
            "xhr.onerror = () => { probes[name] = \"blocked\"; };\n"
            "xhr.open(\"GET\", url);\n"
            "xhr.send();\n"
            "}\n"
            "probes.window = window.open(\"file:///etc/hostname\") ? \"opened\" : \"blocked\";\n"
            "\n");
        page->runJavaScript(probe);
        QVariantMap probes;
        QTRY_VERIFY_WITH_TIMEOUT(
            (probes = evaluate(page, QStringLiteral("window.probes")).toMap()).size() == 5, 10000);
        QCOMPARE(probes.value(QStringLiteral("movie")).toString(), QStringLiteral("read"));
        QCOMPARE(probes.value(QStringLiteral("player")).toString(), QStringLiteral("read"));
        QCOMPARE(probes.value(QStringLiteral("outside")).toString(), QStringLiteral("blocked"));
        QCOMPARE(probes.value(QStringLiteral("network")).toString(), QStringLiteral("blocked"));
        QCOMPARE(probes.value(QStringLiteral("window")).toString(), QStringLiteral("blocked"));
    }

    // As the program starts, the help window's page waits for the movie to be on screen, and
    // then loads.
    void helpPageLoadsOnceTheMovieIsOnScreen()
    {
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QStringLiteral(HANDBOOK_SAMPLE_DIR)));
        handbook::startWindowSet();
        auto *help = Form3->ui().WebBrowser1->findChild<QWebEngineView *>();
        QSignalSpy settled(Logo->ui().ShockwaveFlash1, &handbook::MoviePlayer::settled);
        QSignalSpy helpLoaded(help, &QWebEngineView::loadFinished);
        QVERIFY(help->url().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, kPlayTimeout);
        QCOMPARE(title(*Logo), QStringLiteral("playing"));
        QTRY_COMPARE_WITH_TIMEOUT(helpLoaded.size(), 1, 20000);
        QCOMPARE(helpLoaded.first().first().toBool(), true);
        handbook::releaseWindowSet();
        QDir::setCurrent(saved);
    }

    // At start-up the splash screen is the only window on screen; the main window comes on
    // screen, and takes input, once a key has closed it; it is never shown again.
    void startUpShowsTheSplashAloneAndModally()
    {
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QStringLiteral(HANDBOOK_SAMPLE_DIR)));
        handbook::startWindowSet();
        // Compared while they exist: the splash screen's native window goes once it has closed.
        bool onlySplashExposed = false;
        bool modal = false;
        bool closed = false;
        QTimer::singleShot(0, Logo, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(Logo->windowHandle() && Logo->windowHandle()->isExposed(), 10000);
            modal = QApplication::activeModalWidget() == Logo;
            QList<QWindow *> exposed;
            for (QWindow *window : QGuiApplication::allWindows()) {
                if (window->isExposed())
                    exposed << window;
            }
            onlySplashExposed = exposed == QList<QWindow *> { Logo->windowHandle() };
            xinput::key(QStringLiteral("Return"));
            QTRY_VERIFY(!Logo->isVisible());
            closed = true;
        });
        Form1->show(); // returns once the splash screen has closed
        QVERIFY(closed);
        QVERIFY(modal);
        QVERIFY(onlySplashExposed);
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QVERIFY(!Logo->isVisible());

        const QWidget *pane = Form1->ui().sScrollBox1;
        QVERIFY(!pane->isVisible());
        QWidget *button = Form1->ui().sBitBtn1;
        xinput::click(button->mapToGlobal(button->rect().center()));
        QTRY_VERIFY(pane->isVisible());

        Form1->hide();
        Form1->show();
        QVERIFY(!Logo->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(Form1));

        handbook::releaseWindowSet();
        QDir::setCurrent(saved);
    }

    // Start-up puts the splash screen on screen, modal, before it makes the help window; closed
    // before the main window is shown, it stays closed, and the main window comes on screen.
    void splashIsOnScreenBeforeTheHelpWindowIsMade()
    {
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QStringLiteral(HANDBOOK_SAMPLE_DIR)));
        bool exposedBeforeHelp = false;
        bool modalBeforeHelp = false;
        handbook::startWindowSet([&](QWidget *window) {
            if (window != Form3)
                return;
            exposedBeforeHelp = Logo->windowHandle() && Logo->windowHandle()->isExposed();
            modalBeforeHelp = QApplication::activeModalWidget() == Logo;
        });
        QVERIFY(exposedBeforeHelp);
        QVERIFY(modalBeforeHelp);
        QVERIFY(!Form1->isVisible());

        xinput::key(QStringLiteral("Return"));
        QTRY_VERIFY(!Logo->isVisible());
        bool shownAgain = false;
        QTimer::singleShot(0, Logo, [&shownAgain] {
            shownAgain = Logo->isVisible();
            Logo->close();
        });
        Form1->show(); // returns at once: the splash screen's modal loop is not run again
        QVERIFY(!shownAgain);
        QVERIFY(QTest::qWaitForWindowExposed(Form1));

        handbook::releaseWindowSet();
        QDir::setCurrent(saved);
    }

private:
    std::optional<QTemporaryDir> m_cacheHome;
};

HANDBOOK_TEST_MAIN(TestSplash)
#include "tst_splash.moc"
