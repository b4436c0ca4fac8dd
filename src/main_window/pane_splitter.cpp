/*
 * Lets the user drag the edge between two neighbouring widgets. A press records the mouse
 * position, the pane's width and the space to share; moves only shift a rubber band; the release
 * computes the width once more and applies it to the pane. The geometry sums need the pane, the
 * client and this bar to have the same parent.
 */
#include "main_window/pane_splitter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QStyleOption>

#include <algorithm>

namespace handbook {

int splitterPaneWidth(int startWidth, int delta, int room, int minSize)
{
    const int maxSize = room - minSize;
    // With room 500 and minSize 30 the cap is 470: a pane of 200 dragged by 400 stops at 470, and
    // dragged by -175 it would be 25, so it becomes 0. With room of 60 or less the cap itself is
    // at most 30, so the result is 0.
    int width = std::min(startWidth + delta, maxSize);
    if (width <= minSize)
        width = 0;
    return std::max(width, 0);
}

PaneSplitter::PaneSplitter(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
}

void PaneSplitter::setControls(QWidget *pane, QWidget *client)
{
    m_pane = pane;
    m_client = client;
}

void PaneSplitter::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

int PaneSplitter::widthFor(const QMouseEvent *event) const
{
    const int delta = qRound(event->globalPosition().x()) - m_downX;
    return splitterPaneWidth(m_startWidth, delta, m_room, kMinSize);
}

void PaneSplitter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pane || !m_client || m_pane->isHidden())
        return;
    m_dragging = true;
    m_downX = qRound(event->globalPosition().x());
    m_startWidth = m_pane->width();
    // The pane and the client share the space from the pane's left edge to the client's right
    // edge; both edges stay put while the pane's width changes.
    m_room = m_client->geometry().right() + 1 - m_pane->x() - width();
    // Made at the first drag and reused after that. The parent widget owns it, so it shares the
    // bar's coordinates and can be drawn outside the bar.
    if (!m_line)
        m_line = new QRubberBand(QRubberBand::Line, parentWidget());
    m_line->setGeometry(x(), y(), width(), height());
    m_line->show();
}

void PaneSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_line->setGeometry(m_pane->x() + widthFor(event), y(), width(), height());
}

void PaneSplitter::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    m_line->hide();
    // A collapsed pane is 0 wide but not hidden, so the next press is still accepted and a drag of
    // 100 to the right brings it back at 100.
    m_pane->setFixedWidth(widthFor(event));
}

} // namespace handbook
