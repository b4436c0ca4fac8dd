#include "viewer/renderer_recovery.h"

#include "viewer/failure_page.h"

#include <QWebEngineView>

#include <utility>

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
    // The process id is gone by the time its death is reported: it is looked at while it lives.
    connect(m_view->page(), &QWebEnginePage::renderProcessPidChanged, this, &RendererRecovery::noteRunning);
    connect(m_view, &QWebEngineView::loadProgress, this, &RendererRecovery::noteRunning);
    connect(m_view, &QWebEngineView::loadFinished, this, &RendererRecovery::noteRunning);
}

RendererRecovery::~RendererRecovery() = default;

void RendererRecovery::noteRunning()
{
    if (m_view->page()->renderProcessPid() > 0)
        m_rendererRan = true;
}

void RendererRecovery::terminated(QWebEnginePage::RenderProcessTerminationStatus status)
{
    const bool ran = std::exchange(m_rendererRan, false);
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    if (!mayReload(m_reloads, m_clock.elapsed())) {
        m_failurePage->cover(ran ? FailurePage::Cause::Page : FailurePage::Cause::System);
        return;
    }
    m_reloading = true;
    // Not from inside the engine's report of the death: the reload starts a new renderer.
    QMetaObject::invokeMethod(m_view, &QWebEngineView::reload, Qt::QueuedConnection);
}

bool RendererRecovery::mayReload(QList<qint64> &reloads, qint64 now)
{
    while (!reloads.isEmpty() && now - reloads.constFirst() >= kWindowMs)
        reloads.removeFirst();
    if (reloads.size() >= kMaxReloads)
        return false;
    reloads.append(now);
    return true;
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
