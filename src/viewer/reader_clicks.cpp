/*
 * Keeps one timer, restarted by the reader's left or middle button release or Enter and read by
 * takeClick(), which also stops it. Events are only watched and go on to the widget.
 */
#include "viewer/reader_clicks.h"

#include "viewer/render_widget_follower.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWebEngineView>

namespace handbook {

ReaderClicks::ReaderClicks(QWebEngineView *view)
    : QObject(view)
{
    new RenderWidgetFollower(view, this);
}

ReaderClicks::~ReaderClicks() = default;

bool ReaderClicks::takeClick()
{
    // The timer is invalid before the first click and after each take. A click asked about after
    // 400 ms gives true; asked again, or first after 1200 ms, false.
    const bool clicked = m_sinceClick.isValid() && !m_sinceClick.hasExpired(kClickMs);
    m_sinceClick.invalidate();
    return clicked;
}

bool ReaderClicks::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        if (button == Qt::LeftButton || button == Qt::MiddleButton)
            m_sinceClick.start();
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            m_sinceClick.start();
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace handbook
