#pragma once

#include <QObject>

#include <array>

class QWebEngineView;

namespace handbook {

// The zoom of one viewer, in fixed steps from 30 % to 300 %. It belongs to the viewer, not to a
// page or a site: it stays as the reader moves from page to page and is never stored.
class PageZoom final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageZoom)
public:
    // The engine's own steps, cut to 30 % .. 300 %.
    static constexpr std::array kSteps { 30, 50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300 };
    static constexpr qsizetype kNormal = 6;
    static_assert(kSteps[kNormal] == 100);

    explicit PageZoom(QWebEngineView *view);
    ~PageZoom() override;

    void zoomIn();
    void zoomOut();
    void reset();

private:
    void show(qsizetype step);

    QWebEngineView *m_view = nullptr;
    qsizetype m_step = kNormal;
};

} // namespace handbook
