/*
 * Wraps a layout's items into rows, for measuring and for placing with the same code. Both
 * heightForWidth() and setGeometry() go through arrange(), so the height promised for a width is
 * the height the rows then take. Items and their packing widths sit in two lists matched by index,
 * which adding and taking must change together. Empty items, such as hidden widgets, take no room
 * or gap.
 */
#include "viewer/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace handbook {

namespace {

int heightAt(const QLayoutItem *item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

} // namespace

FlowLayout::FlowLayout(QWidget *parent)
    : QLayout(parent)
{ }

// The layout owns its items, not the widgets in them, so deleting an item leaves its widget alive.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addWidget(QWidget *widget, int packingWidth)
{
    QLayout::addWidget(widget);
    // The base call has just come through addItem(), which appended -1; that last entry is this
    // widget's.
    m_packingWidths.last() = packingWidth;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    m_packingWidths.append(-1);
}

int FlowLayout::packingWidth(qsizetype index) const
{
    const QLayoutItem *item = m_items.at(index);
    const int packing = m_packingWidths.at(index);
    // A packing width counts only for an item that expands horizontally, and never goes below its
    // minimum: 80 with a minimum of 95 gives 95.
    if (packing >= 0 && (item->expandingDirections() & Qt::Horizontal))
        return std::max(packing, item->minimumSize().width());
    return item->sizeHint().width();
}

int FlowLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // Gives null past the end, which is how Qt's walks over a layout know to stop.
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    m_packingWidths.removeAt(index);
    return m_items.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // The zero height does no harm: rows are stacked from the top and the rectangle's height is
    // not read.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // Any width will do: the rows wrap.
    QSize size(0, 0);
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(QSize(0, item->minimumSize().height()));
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Everything in one row at its preferred width.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++shown;
    }
    const QMargins margins = contentsMargins();
    return { width + std::max(0, shown - 1) * spacing() + margins.left() + margins.right(),
        height + margins.top() + margins.bottom() };
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int available = std::max(1, area.width());
    const int gap = std::max(0, spacing());
    QList<QLayoutItem *> shown;
    QList<int> packing;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->isEmpty())
            continue;
        shown.append(m_items.at(i));
        packing.append(packingWidth(i));
    }

    int y = area.top();
    for (qsizetype first = 0; first < shown.size();) {
        // The row: as many items as fit, at least one.
        qsizetype end = first;
        int used = 0;
        QList<int> widths;
        while (end < shown.size()) {
            const int width = std::min(packing.at(end), available);
            const int needed = used + (end > first ? gap : 0) + width;
            // The first item is taken even when too wide, so each pass moves on. With 200
            // available, a gap of 4 and widths 24, 80, 60 and 40, used goes 24, 108, 172; the
            // fourth would need 216 and starts the next row.
            if (end > first && needed > available)
                break;
            used = needed;
            widths.append(width);
            ++end;
        }
        // The room left widens the expanding items, up to their maximum.
        int room = available - used;
        for (qsizetype i = first; i < end && room > 0; ++i) {
            const QLayoutItem *item = shown.at(i);
            if (!(item->expandingDirections() & Qt::Horizontal))
                continue;
            // Earlier items grow first, and later ones get what is left. In the example room is
            // 28, so an 80 wide field with no tight maximum becomes 108.
            const int grow = std::clamp(item->maximumSize().width() - widths.at(i - first), 0, room);
            widths[i - first] += grow;
            room -= grow;
        }
        int rowHeight = 0;
        for (qsizetype i = first; i < end; ++i)
            rowHeight = std::max(rowHeight, heightAt(shown.at(i), widths.at(i - first)));
        if (place) {
            int x = area.left();
            for (qsizetype i = first; i < end; ++i) {
                const int width = widths.at(i - first);
                const int height = std::min(heightAt(shown.at(i), width), rowHeight);
                // Centres the item: 20 high in a row of 30, it starts 5 lower.
                shown.at(i)->setGeometry(QRect(x, y + (rowHeight - height) / 2, width, height));
                x += width + gap;
            }
        }
        // The gap goes between rows only, not after the last.
        y += rowHeight + (end < shown.size() ? gap : 0);
        first = end;
    }
    return y - area.top() + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace handbook
