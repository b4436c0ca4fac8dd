#include "splash/movie_cover.h"

#include "core/paths.h"
#include "splash/movie_snapshot.h"

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <utility>

namespace handbook {

namespace {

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

} // namespace

MovieCover::MovieCover(QWidget *band, QWidget *view, QString shippedFolder)
    : QObject(band)
    , m_band(band)
    , m_view(view)
    , m_shippedFolder(std::move(shippedFolder))
{
    m_frames.setInterval(20);
    connect(&m_frames, &QTimer::timeout, this, &MovieCover::lookAtFrame);
    band->installEventFilter(this);
}

MovieCover::~MovieCover() = default;

QSize MovieCover::bandPixels() const
{
    return (QSizeF(m_band->size()) * m_band->devicePixelRatioF()).toSize();
}

void MovieCover::cover(QByteArrayView movie)
{
    const QSize pixels = bandPixels();
    m_key = MovieSnapshots::keyOf(movie, pixels);
    m_keyPixels = pixels;
    QImage frame = MovieSnapshots(programCacheFolder()).find(m_key, pixels);
    // A shipped one is never written over: found there, none is kept in the cache either.
    if (frame.isNull())
        frame = MovieSnapshots(m_shippedFolder).find(m_key, pixels);
    m_found = !frame.isNull();
    if (!m_found)
        return;
    frame.setDevicePixelRatio(m_band->devicePixelRatioF());
    if (!m_picture) {
        m_picture = new QLabel(m_band);
        // Clicks go where they would go without it: to the band, never to the window's surface.
        m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_picture->setPixmap(QPixmap::fromImage(frame));
    m_picture->setGeometry(m_band->rect());
    m_picture->show();
    m_picture->raise();
}

void MovieCover::handOver()
{
    m_framesSeen = 0;
    m_frames.start();
}

void MovieCover::drop()
{
    m_frames.stop();
    if (m_picture)
        m_picture->hide();
}

bool MovieCover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_band && event->type() == QEvent::Resize && m_picture)
        m_picture->setGeometry(m_band->rect());
    return false;
}

void MovieCover::lookAtFrame()
{
    if (!m_view) {
        drop();
        return;
    }
    // The page says the movie has started; its first frame reaches the view a frame or two later.
    const QImage frame = m_view->grab().toImage();
    const bool drawn = drawsSomething(frame);
    if (!drawn && ++m_framesSeen < kWatchedFrames)
        return;
    drop();
    // A band resized meanwhile shows a frame of another size than the key was made for.
    if (drawn && !m_found && frame.size() == m_keyPixels)
        MovieSnapshots(programCacheFolder()).keep(m_key, frame);
    Q_EMIT uncovered();
}

} // namespace handbook
