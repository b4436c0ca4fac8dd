#pragma once

#include <QObject>

class QWebEngineView;

namespace handbook {

// Keeps an event filter on a web view's inner widget, the one the engine hands its input to. That
// widget arrives as a child of the view, now or at the first page, and again each time the page
// moves to another renderer process; each one gets `filter`. The view's own events do not.
class RenderWidgetFollower final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RenderWidgetFollower)
public:
    // A child of `filter`: it follows for as long as the filter lives.
    RenderWidgetFollower(QWebEngineView *view, QObject *filter);
    ~RenderWidgetFollower() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QObject *m_filter = nullptr;
};

} // namespace handbook
