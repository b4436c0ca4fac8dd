/*
 * Passes the parent on to QTreeWidget; no other set-up happens here.
 */
#include "contents_tree.h"

ContentsTree::ContentsTree(QWidget *parent)
    : QTreeWidget(parent)
{
}
