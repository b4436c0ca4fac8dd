#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QWebEnginePage>

class QWebEngineView;

namespace handbook {

class FailurePage;

// Brings a page back when its renderer process dies: the view reloads it, up to three times in
// a row within a minute. After that the viewer shows its own page saying that the page could
// not be shown, until the reader goes elsewhere (another page, Back, Forward). That page blames
// the system rather than the page when the last renderer never started: a renderer that cannot
// be launched, or dies before it is up (no shared memory left), never has a process id.
class RendererRecovery final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RendererRecovery)
public:
    static constexpr qsizetype kMaxReloads = 3;
    static constexpr qint64 kWindowMs = 60 * 1000;

    // The failure page is made a child of `viewer`, over `view`.
    RendererRecovery(QWebEngineView *view, QWidget *viewer);
    ~RendererRecovery() override;

    FailurePage *failurePage() const { return m_failurePage; }

    // Whether a page whose renderer died at `now` is reloaded once more: fewer than kMaxReloads
    // reloads in the kWindowMs before. `reloads` holds the times of the reloads before, in
    // milliseconds of one clock; the reload allowed is added, those out of the window go.
    static bool mayReload(QList<qint64> &reloads, qint64 now);

private:
    void terminated(QWebEnginePage::RenderProcessTerminationStatus status);
    void loadStarted();
    void noteRunning();

    QWebEngineView *m_view = nullptr;
    FailurePage *m_failurePage = nullptr;
    QElapsedTimer m_clock;
    QList<qint64> m_reloads; // when the last reloads were started, by m_clock
    bool m_reloading = false; // the next load is a reload of ours
    bool m_rendererRan = false; // the current renderer process has been seen running
};

} // namespace handbook
