#pragma once

#include <QFrame>
#include <QHash>
#include <QRect>

namespace handbook {

// A panel whose child controls have no anchors: when the panel is resized, each child keeps
// its centre at the same fraction of the panel's width and its vertical position.
class ToolbarPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToolbarPanel)
public:
    explicit ToolbarPanel(QWidget *parent = nullptr);

    // Records the children's current geometry as the design layout at the given design width.
    void captureDesignLayout(int designWidth);

    // Where a child of design rectangle `design` sits in a panel `width` wide.
    static QRect placeAt(const QRect &design, int designWidth, int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeChildren();

    int m_designWidth = 0;
    QHash<QWidget *, QRect> m_design;
};

} // namespace handbook
