#include "widgets/contents_tree.h"

#include "core/paths.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <functional>

namespace handbook {

ContentsTree::ContentsTree(QWidget *parent)
    : QTreeWidget(parent)
{
    // Long texts are not cut short: the tree scrolls sideways, like a native tree.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void ContentsTree::setNodes(std::span<const handbook::ContentsNode> nodes)
{
    clear();
    m_nodes.clear();
    QList<QTreeWidgetItem *> parents; // the open path from the root to the last node
    for (const handbook::ContentsNode &node : nodes) {
        while (parents.size() > node.level)
            parents.removeLast();
        auto *item = parents.isEmpty() ? new QTreeWidgetItem(this) : new QTreeWidgetItem(parents.last());
        item->setText(0, node.text.toString());
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        m_nodes << item;
        parents << item;
    }
}

QTreeWidgetItem *ContentsTree::nodeAt(int position) const
{
    return m_nodes.value(position, nullptr);
}

QStringList ContentsTree::selectedFiles(std::span<const handbook::PageMapEntry> map) const
{
    QStringList files;
    for (const handbook::PageMapEntry &entry : map) {
        const QTreeWidgetItem *node = nodeAt(entry.position);
        if (node && node->isSelected())
            files << contentPath(workingRoot(), entry.page);
    }
    return files;
}

QList<ContentsTree::NodePage> ContentsTree::pagesUnder(
    int position, std::span<const handbook::PageMapEntry> map) const
{
    const QTreeWidgetItem *node = nodeAt(position);
    if (!node)
        return {};
    // In pre-order, a node's descendants are the nodes right after it that lie below it.
    const auto under = [node](const QTreeWidgetItem *item) {
        for (; item; item = item->parent())
            if (item == node)
                return true;
        return false;
    };
    int end = position + 1;
    while (end < m_nodes.size() && under(m_nodes.at(end)))
        ++end;
    QList<NodePage> pages;
    for (const handbook::PageMapEntry &entry : map) {
        if (entry.position >= position && entry.position < end)
            pages << NodePage { contentPath(workingRoot(), entry.page), m_nodes.at(entry.position)->text(0) };
    }
    return pages;
}

QMenu *ContentsTree::nodeMenu(QTreeWidgetItem *node, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const int position = static_cast<int>(m_nodes.indexOf(node));
    if (position < 0)
        return menu;
    // Queued: the print dialog opens once the menu has gone.
    const auto add = [&](const QString &text, void (ContentsTree::*request)(int)) {
        const auto ask = [this, position, request] { std::invoke(request, this, position); };
        connect(menu->addAction(text), &QAction::triggered, this, ask, Qt::QueuedConnection);
    };
    add(node->childCount() > 0 ? QStringLiteral("Печать раздела…") : QStringLiteral("Печать страницы…"),
        &ContentsTree::printRequested);
    add(QStringLiteral("Предварительный просмотр"), &ContentsTree::previewRequested);
    return menu;
}

void ContentsTree::contextMenuEvent(QContextMenuEvent *event)
{
    QTreeWidgetItem *node
        = event->reason() == QContextMenuEvent::Mouse ? itemAt(event->pos()) : currentItem();
    if (!node)
        return;
    QMenu *menu = nodeMenu(node, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
        ? event->globalPos()
        : viewport()->mapToGlobal(visualItemRect(node).center());
    menu->popup(at);
}

void ContentsTree::mousePressEvent(QMouseEvent *event)
{
    m_leftPressed = event->button() == Qt::LeftButton;
    // A click on empty space keeps the selection, as in a native tree.
    if (!indexAt(event->position().toPoint()).isValid())
        return;
    QTreeWidget::mousePressEvent(event);
}

void ContentsTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double-click counts as a click too.
    m_leftPressed = event->button() == Qt::LeftButton;
    QTreeWidget::mouseDoubleClickEvent(event);
}

void ContentsTree::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_leftPressed) {
        m_leftPressed = false;
        Q_EMIT mouseClicked();
    }
}

bool ContentsTree::viewportEvent(QEvent *event)
{
    // Like a native tree with tooltips on: a node whose text is cut off by the pane's edge shows
    // its whole text when hovered.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QRect rect = visualRect(index);
        const QString text = index.data().toString();
        if (index.isValid() && rect.left() + fontMetrics().horizontalAdvance(text) + 6 > viewport()->width())
            QToolTip::showText(help->globalPos(), text, viewport(), rect);
        else
            QToolTip::hideText();
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

void ContentsTree::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    // Dotted lines join each node to its parent and its siblings, as in a native tree; the
    // style then draws the expand buttons over them.
    const int indent = indentation();
    const int midY = rect.top() + rect.height() / 2;
    const auto hasNextSibling = [](const QModelIndex &i) { return i.sibling(i.row() + 1, 0).isValid(); };

    QPen pen(QColor(0x80, 0x80, 0x80));
    pen.setStyle(Qt::DotLine);
    painter->save();
    painter->setPen(pen);

    int depth = 0;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        ++depth;
    const int right = rect.right() + 1;
    int column = right - indent / 2 - 1; // the centre of this node's own branch cell
    painter->drawLine(column, midY, right - 2, midY);
    painter->drawLine(column, index.row() == 0 && depth == 0 ? midY : rect.top(), column,
        hasNextSibling(index) ? rect.bottom() : midY);
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) {
        column -= indent;
        if (hasNextSibling(up))
            painter->drawLine(column, rect.top(), column, rect.bottom());
    }
    painter->restore();
    QTreeWidget::drawBranches(painter, rect, index);
}

} // namespace handbook
