#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

class QLabel;
class QWidget;

namespace handbook {

// The movie band's cover while its player starts: the snapshot of the movie's first frame
// (MovieSnapshots), over the player's view, from the moment the movie is set until the player
// has drawn. The snapshot is looked for in the program's cache folder, then among the ones the
// program ships (only read). Once the player plays, the cover looks at the view's frames until
// one shows something; then it goes, and when no snapshot was found, that frame is kept in the
// cache folder for the next start.
class MovieCover final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MovieCover)
public:
    // Covers `view`, a child of `band` that fills it; `shippedFolder` holds the shipped snapshots.
    MovieCover(QWidget *band, QWidget *view, QString shippedFolder);
    ~MovieCover() override;

    // Shows the snapshot of the movie with these bytes, in the band's size, when one is found.
    void cover(QByteArrayView movie);
    // The player has started the movie: the cover watches the view's frames for the movie's
    // first, at most kWatchedFrames of them, then goes and emits uncovered().
    void handOver();
    // Goes at once, keeping nothing: the player failed or ended.
    void drop();

    // How many of the view's frames the cover waits for the movie's first frame; one every
    // 20 ms.
    static constexpr int kWatchedFrames = 50;

Q_SIGNALS:
    // Once after handOver(): the player has drawn the movie or the wait is over.
    void uncovered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lookAtFrame();
    QSize bandPixels() const;

    QWidget *m_band;
    QPointer<QWidget> m_view;
    QString m_shippedFolder;
    QLabel *m_picture = nullptr;
    QByteArray m_key;
    QSize m_keyPixels; // the band's size the key was made for
    bool m_found = false;
    QTimer m_frames;
    int m_framesSeen = 0;
};

} // namespace handbook
