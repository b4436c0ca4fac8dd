#pragma once

#include "contents/contents_table.h"

#include <QList>
#include <QStringList>
#include <QTreeWidget>

class QMenu;

namespace handbook {

// The table of contents as a tree control. Node texts can be edited in place; that changes
// nothing but the text shown. Positions count every node in pre-order, shown or collapsed.
// A node's context menu prints it: a chapter (a node with children) with its pages, a topic its
// own page, or shows them in the print preview; a right click opens no page.
class ContentsTree final : public QTreeWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContentsTree)
public:
    explicit ContentsTree(QWidget *parent = nullptr);

    // Fills the tree; a node's children are the nodes after it with a deeper level.
    void setNodes(std::span<const handbook::ContentsNode> nodes);

    // The node at a pre-order position, or null.
    QTreeWidgetItem *nodeAt(int position) const;

    // The files in the working directory of the map's pages whose nodes are selected, in the
    // map's order. A click handler opens each of them; a node without an entry opens nothing.
    QStringList selectedFiles(std::span<const handbook::PageMapEntry> map) const;

    // A page a print of a node takes: its file in the working directory and the text of its node.
    struct NodePage
    {
        QString file;
        QString text;
    };
    // The node's own page and every page under it, in the tree's order.
    QList<NodePage> pagesUnder(int position, std::span<const handbook::PageMapEntry> map) const;

    // The context menu of a node: «Печать раздела…» for a chapter or «Печать страницы…» for a
    // topic, then «Предварительный просмотр». Owned by `parent`.
    QMenu *nodeMenu(QTreeWidgetItem *node, QWidget *parent);

Q_SIGNALS:
    // A left click anywhere in the tree, after the tree has handled it (selection, expanding).
    void mouseClicked();
    // The node's context menu asked to print the node at `position`, or to preview that print.
    void printRequested(int position);
    void previewRequested(int position);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;

private:
    QList<QTreeWidgetItem *> m_nodes;
    bool m_leftPressed = false;
};

} // namespace handbook
