/*
 * Puts the filter on the widgets the view already has, then watches the view itself for new ones.
 */
#include "viewer/render_widget_follower.h"

#include <QChildEvent>
#include <QWebEngineView>

namespace handbook {

RenderWidgetFollower::RenderWidgetFollower(QWebEngineView *view, QObject *filter)
    : QObject(filter)
    , m_filter(filter)
{
    view->installEventFilter(this);
    for (QWidget *child : view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->installEventFilter(m_filter);
}

RenderWidgetFollower::~RenderWidgetFollower() = default;

bool RenderWidgetFollower::eventFilter(QObject *, QEvent *event)
{
    // The child may still be under construction here, so nothing is asked of it beyond whether it
    // is a widget.
    if (event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            child->installEventFilter(m_filter);
    }
    return false;
}

} // namespace handbook
