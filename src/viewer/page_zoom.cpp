#include "viewer/page_zoom.h"

#include <QWebEngineView>

namespace handbook {

PageZoom::PageZoom(QWebEngineView *view)
    : QObject(view)
    , m_view(view)
{ }

PageZoom::~PageZoom() = default;

void PageZoom::zoomIn()
{
    show(qMin(m_step + 1, qsizetype(kSteps.size()) - 1));
}

void PageZoom::zoomOut()
{
    show(qMax(m_step - 1, qsizetype(0)));
}

void PageZoom::reset()
{
    show(kNormal);
}

void PageZoom::show(qsizetype step)
{
    m_step = step;
    // The engine keeps a view's zoom factor for every page the view shows afterwards, also
    // after its renderer process is replaced.
    m_view->setZoomFactor(kSteps[m_step] / 100.0);
}

} // namespace handbook
