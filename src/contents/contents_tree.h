#pragma once

#include <QTreeWidget>

// The table of contents as a tree control.
class ContentsTree final : public QTreeWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContentsTree)
public:
    explicit ContentsTree(QWidget *parent = nullptr);
};
