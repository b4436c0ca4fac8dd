#pragma once

#include <QStringView>

#include <span>

namespace handbook {

// One node of the table of contents; its children follow it with a deeper level.
struct ContentsNode
{
    int level;
    QStringView text;
};

// A leaf's position in the whole tree (pre-order, counting collapsed nodes) and its page file,
// relative to the working directory.
struct PageMapEntry
{
    int position;
    QStringView page;
};

std::span<const ContentsNode> contentsNodes();

// Ascending by position; the nodes with children have no entry.
std::span<const PageMapEntry> pageMap();

// The help window's own small contents: one heading over the help pages, and their map.
std::span<const ContentsNode> helpContentsNodes();
std::span<const PageMapEntry> helpPageMap();

} // namespace handbook
