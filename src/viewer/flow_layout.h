#pragma once

#include <QLayout>
#include <QList>

namespace handbook {

// Lays its widgets out left to right, in as many rows as the width needs, so that none is cut
// off however narrow the owner. A row takes widgets while they fit at their preferred widths,
// or, for a widget that expands (a text field), at the width it was added with; the room left
// widens the expanding ones up to their maximum. A widget alone in a row narrower than that gets
// the row. Widgets of a row are centred on its height; a wrapping label wraps to its width.
class FlowLayout final : public QLayout
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlowLayout)
public:
    explicit FlowLayout(QWidget *parent = nullptr);
    ~FlowLayout() override;

    using QLayout::addWidget;
    // `packingWidth`: for an expanding widget, the narrowest it takes beside others.
    void addWidget(QWidget *widget, int packingWidth);
    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in `rect` (only measures when `place` is false); returns the height used.
    int arrange(const QRect &rect, bool place) const;

    // The width each item is put into a row with.
    int packingWidth(qsizetype index) const;

    QList<QLayoutItem *> m_items;
    QList<int> m_packingWidths; // -1: the item's preferred width
};

} // namespace handbook
