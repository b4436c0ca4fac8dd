#pragma once

#include <QListWidget>

namespace handbook {

// A list box that is never shown: it only holds data beside a visible list (the page path of
// each search result, row by row). Assistive technology sees it as one empty, invisible list:
// a plain QListWidget reports its rows as showing, with screen positions, even while the list
// itself is hidden, and a screen reader would read them out.
class HiddenListBox final : public QListWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HiddenListBox)
public:
    explicit HiddenListBox(QWidget *parent = nullptr);
};

} // namespace handbook
