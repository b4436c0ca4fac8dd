/*
 * Spreads a panel's children sideways as its width changes, without resizing them. The captured
 * rectangles are the source for every placement, so rounding errors do not add up over many
 * resizes. Until a layout is captured, a resize moves nothing.
 */
#include "main_window/toolbar_panel.h"

#include <QResizeEvent>

#include <cmath>

namespace handbook {

ToolbarPanel::ToolbarPanel(QWidget *parent)
    : QFrame(parent)
{ }

void ToolbarPanel::captureDesignLayout(int designWidth)
{
    m_designWidth = designWidth;
    m_design.clear();
    // Children added later stay unplaced until the next capture. The map keeps bare pointers, so a
    // recorded child must outlive its entry.
    const auto children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        m_design.insert(child, child->geometry());
    placeChildren();
}

QRect ToolbarPanel::placeAt(const QRect &design, int designWidth, int width)
{
    if (designWidth <= 0)
        return design;
    const double centre = design.x() + design.width() / 2.0;
    // A child at x 100, 20 wide, has its centre at 110; when the panel goes from 710 to 1420 the
    // centre moves to 220 and the left edge to 210.
    const int left = static_cast<int>(std::lround(centre * width / designWidth - design.width() / 2.0));
    return QRect(left, design.y(), design.width(), design.height());
}

void ToolbarPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeChildren();
}

void ToolbarPanel::placeChildren()
{
    for (auto it = m_design.cbegin(); it != m_design.cend(); ++it)
        it.key()->setGeometry(placeAt(it.value(), m_designWidth, width()));
}

} // namespace handbook
