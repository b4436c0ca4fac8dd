#pragma once

// What the start-up benchmark and its two floor programs print: "<mark> <ns>" lines on stdout,
// in CLOCK_MONOTONIC nanoseconds, which the parent turns into times from the moment it started
// the process.

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>

namespace bench {

inline qint64 monotonicNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline void mark(const char *what, qint64 ns = monotonicNs())
{
    std::printf("%s %lld\n", what, static_cast<long long>(ns));
    std::fflush(stdout);
}

// Reports the first time a window comes on screen. Watches the window's current native window,
// since a web view that comes into an already created window has the window made again.
class ExposeWatcher final : public QObject
{
public:
    ExposeWatcher(QWidget *window, const char *what)
        : m_window(window)
        , m_what(what)
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && !m_reported && watched->isWindowType()
            && watched == m_window->windowHandle() && static_cast<QWindow *>(watched)->isExposed()) {
            m_reported = true;
            mark(m_what);
        }
        return false;
    }

private:
    QWidget *m_window;
    const char *m_what;
    bool m_reported = false;
};

// Whether a grab of the movie band shows anything but white.
inline bool drawsSomething(const QImage &image)
{
    for (int y = 0; y < image.height(); y += 2) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 2) {
            if ((line[x] & 0xffffff) != 0xffffff)
                return true;
        }
    }
    return false;
}

} // namespace bench
