#include "viewer/renderer_recovery.h"

#include "viewer/failure_page.h"

#include <QWebEngineView>

namespace handbook {

RendererRecovery::RendererRecovery(QWebEngineView *view, QWidget *viewer)
    : QObject(view)
    , m_view(view)
    , m_failurePage(new FailurePage(view, viewer))
{
    m_clock.start();
    connect(m_view->page(), &QWebEnginePage::renderProcessTerminated, this,
        [this](QWebEnginePage::RenderProcessTerminationStatus status, int) { terminated(status); });
    connect(m_view, &QWebEngineView::loadStarted, this, &RendererRecovery::loadStarted);
}

RendererRecovery::~RendererRecovery() = default;

void RendererRecovery::terminated(QWebEnginePage::RenderProcessTerminationStatus status)
{
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    const qint64 now = m_clock.elapsed();
    while (!m_reloads.isEmpty() && now - m_reloads.constFirst() >= kWindowMs)
        m_reloads.removeFirst();
    if (m_reloads.size() >= kMaxReloads) {
        m_failurePage->cover();
        return;
    }
    m_reloads.append(now);
    m_reloading = true;
    // Not from inside the engine's report of the death: the reload starts a new renderer.
    QMetaObject::invokeMethod(m_view, &QWebEngineView::reload, Qt::QueuedConnection);
}

void RendererRecovery::loadStarted()
{
    if (m_reloading) {
        m_reloading = false;
        return;
    }
    // The reader went elsewhere: whatever that page does starts a new count.
    m_reloads.clear();
    m_failurePage->hide();
}

} // namespace handbook
