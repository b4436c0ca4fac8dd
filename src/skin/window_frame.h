#pragma once

#include "skin_format/skin.h"

#include <QAbstractButton>
#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace handbook {

// One button of the frame (minimise, maximise/restore, close), drawn with the frame's colours.
class FrameButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameButton)
public:
    enum class Kind { Minimize, Maximize, Close };

    FrameButton(Kind kind, const SkinSection &look, QWidget *parent);

    Kind kind() const { return m_kind; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    SkinSection m_look;
};

// A whole-window frame of our own: caption bar with the window's icon and caption, a border, and
// the buttons the window's flags ask for. Dragging the caption bar moves the window (through the
// window system's own move where it offers one); a double-click on it maximises or restores a
// window that has a maximise button. The frame is a child of the window lying behind its
// controls and masked to the frame's strips, so the client area stays the window's own.
//
// Precondition: `window` is a top-level widget not yet shown whose client area is laid out by a
// layout (layouts keep to the contents rectangle the frame leaves). The client area keeps its
// size; the frame adds to it, around the same centre.
class WindowFrame final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowFrame)
public:
    WindowFrame(QWidget *window, const SkinSection &look);

    // The frame found on a window, or nullptr.
    static WindowFrame *of(const QWidget *window);

    QMargins frameMargins() const;
    // The caption bar, in the window's coordinates.
    QRect captionRect() const;
    // The button of that kind, or nullptr when the window has none.
    FrameButton *button(FrameButton::Kind kind) const;

    void toggleMaximized();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void placeChildren();

    QWidget *m_window;
    SkinSection m_look;
    QBrush m_background;
    QPointer<FrameButton> m_minimize;
    QPointer<FrameButton> m_maximize;
    QPointer<FrameButton> m_close;
    bool m_pressed = false;
    bool m_movingByHand = false;
    QPoint m_pressGlobal;
    QPoint m_grabOffset;
};

} // namespace handbook
