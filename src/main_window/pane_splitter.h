#pragma once

#include <QWidget>

class QRubberBand;

namespace handbook {

// The width a left-hand pane takes after a splitter drag. `startWidth` is the pane's width
// when the drag began, `delta` how far the mouse moved, `room` the width of the pane and the
// control beside it together. The pane can grow only until `minSize` pixels remain beside it,
// and a pane left `minSize` pixels wide or less collapses to nothing.
int splitterPaneWidth(int startWidth, int delta, int room, int minSize);

// The bar between a left-hand pane and the control that fills the rest. Dragging it shows
// where the edge will go; the pane is resized when the mouse button is released. While the
// pane is hidden, dragging does nothing.
class PaneSplitter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaneSplitter)
public:
    static constexpr int kMinSize = 30;

    explicit PaneSplitter(QWidget *parent = nullptr);

    void setControls(QWidget *pane, QWidget *client);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int widthFor(const QMouseEvent *event) const;

    QWidget *m_pane = nullptr;
    QWidget *m_client = nullptr;
    QRubberBand *m_line = nullptr;
    bool m_dragging = false;
    int m_downX = 0;
    int m_startWidth = 0;
    int m_room = 0;
};

} // namespace handbook
