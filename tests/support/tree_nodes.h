#pragma once

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// Every node of a tree, shown or collapsed.
inline int treeNodeCount(QTreeWidget *tree)
{
    int count = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++count;
    return count;
}
