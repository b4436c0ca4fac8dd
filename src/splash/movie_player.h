#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QWebEngineProfile;
class QWebEngineView;

namespace handbook {

class MovieCover;
class MoviePage;
class MovieRequestGuard;

// The splash screen's movie band: plays a Flash movie with the Flash emulator's web build in a
// web view of its own (its own off-the-record profile, settings and request guard), from the
// player's files in the program folder's "player" folder. The band is white until the movie's
// first frame and stays white when the movie or the player's files are missing or damaged.
// The program hands it a path and relies on nothing it returns. Its page's title says how far the
// movie got ("loading", "playing", "refused").
//
// The player takes a second or more to start, so until it has drawn, the band shows a snapshot of
// the movie's first frame (MovieCover), kept in the program's cache folder by the first start with
// that movie. The program ships the snapshot of its own movie in the player's folder
// ("snapshots"), which is only read: the very first start shows it too.
class MoviePlayer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MoviePlayer)
public:
    explicit MoviePlayer(QWidget *parent = nullptr);
    ~MoviePlayer() override;

    // The movie to play, a local path (either separator). Starts loading at once, also while
    // the band is hidden. A file that is not a whole Flash movie is never handed to the player.
    void setMovie(const QString &path);
    QString movie() const { return m_movie; }

    // The read-only folder of the snapshots the program ships.
    static QString shippedSnapshotFolder();

    // Ends the player: its page and profile go, and with them its renderer process and memory.
    // The band stays, white. Safe to call from the player's own event handling.
    void release();

    // The most memory the player's renderer process may take (its data, as the system counts
    // it). The sample movie's player takes about 470 MB of it; a hostile movie that doubles a
    // string took 2.8 GB. Past the cap the player fails, and the band is left white.
    static constexpr qint64 kMemoryCap = 768LL * 1024 * 1024;

    // Readies the process for the player: the engine's flags that bring the first frame sooner
    // and let its audio service end when unused. Call once, before the application object exists.
    static void prepareProcess();

    // The folder of the player's page and of the emulator: "player" in the program folder.
    static QString playerFolder();

Q_SIGNALS:
    // Once, when the band no longer needs the machine to itself: the player has drawn the movie,
    // failed, or ended, or the movie was never handed to it.
    void settled();

private:
    void playerStateChanged(const QString &state);
    void settle();

    QString m_movie;
    MovieCover *m_cover = nullptr;
    // Guarded: once released, both go by deferred deletion, the view first.
    QPointer<QWebEngineProfile> m_profile;
    MovieRequestGuard *m_guard = nullptr;
    MoviePage *m_page = nullptr;
    QPointer<QWebEngineView> m_view;
    bool m_released = false;
    bool m_settled = false;
};

} // namespace handbook
