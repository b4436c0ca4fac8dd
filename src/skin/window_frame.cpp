/*
 * Draws a title bar and border inside a frameless top-level window and lets the mouse move,
 * maximise and close it. The constructor strips the window's own frame, enlarges the window by the
 * margins and creates the buttons its old flags asked for. From then on an event filter on the
 * window drives everything: a resize goes to placeChildren(), which sets the buttons and the mask,
 * and changes of title, icon, activation or state lead to a repaint. captionRect() and the button
 * positions are shared by layout, painting and mouse handling, so the three must agree. A drag
 * lives in four members, set on press and used on move.
 */
#include "skin/window_frame.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace handbook {

namespace {
constexpr int kButtonWidth = 26;
constexpr int kButtonGap = 2;
} // namespace

FrameButton::FrameButton(Kind kind, const SkinSection &look, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_look(look)
{
    // Qt repaints on enter and leave only with this attribute; without it the hover colour would
    // appear or vanish late.
    setAttribute(Qt::WA_Hover);
    // A click on the caption bar leaves keyboard focus with the control that had it.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

QSize FrameButton::sizeHint() const
{
    // Leaves 3 pixels above and below the button: a caption of 24 gives a height of 18.
    return { kButtonWidth, m_look.captionHeight - 6 };
}

void FrameButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Pressed is tested before hover, because a pressed button normally has the mouse over it too.
    QColor fill = m_look.buttonColor;
    if (isDown())
        fill = m_look.buttonPressedColor;
    else if (underMouse())
        fill = m_kind == Kind::Close ? m_look.closeHoverColor : m_look.buttonHoverColor;
    // The half-pixel inset puts the 1-pixel antialiased outline on whole pixels; on the integer
    // edge it would blur over two.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath face;
    face.addRoundedRect(r, 3, 3);
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    // The gradient turns over while the button is down, dark above and light below, so the face
    // looks sunken.
    gradient.setColorAt(0, isDown() ? fill.darker(115) : fill.lighter(118));
    gradient.setColorAt(1, isDown() ? fill.lighter(110) : fill.darker(112));
    p.fillPath(face, gradient);
    p.setPen(QPen(m_look.normal.borderColor, 1));
    p.drawPath(face);

    // The sign, centred, 10 pixels across.
    const QPointF c = QRectF(rect()).center() + (isDown() ? QPointF(0.5, 0.5) : QPointF());
    p.setPen(QPen(m_look.buttonGlyphColor, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    switch (m_kind) {
    case Kind::Minimize:
        p.drawLine(QPointF(c.x() - 5, c.y() + 4), QPointF(c.x() + 5, c.y() + 4));
        break;
    case Kind::Maximize:
        if (window()->isMaximized()) {
            // The restore sign: a whole square in front, and of the one behind it only the edges
            // that stick out at the top and right.
            p.drawRect(QRectF(c.x() - 5, c.y() - 2, 7, 7));
            p.drawPolyline(QPolygonF(
                { QPointF(c.x() - 2, c.y() - 4), QPointF(c.x() - 2, c.y() - 5), QPointF(c.x() + 5, c.y() - 5),
                    QPointF(c.x() + 5, c.y() + 2), QPointF(c.x() + 4, c.y() + 2) }));
        } else {
            p.drawRect(QRectF(c.x() - 5, c.y() - 5, 10, 10));
            // A second line just under the top edge thickens it into a title bar.
            p.drawLine(QPointF(c.x() - 5, c.y() - 4), QPointF(c.x() + 5, c.y() - 4));
        }
        break;
    case Kind::Close:
        p.drawLine(QPointF(c.x() - 4.5, c.y() - 4.5), QPointF(c.x() + 4.5, c.y() + 4.5));
        p.drawLine(QPointF(c.x() + 4.5, c.y() - 4.5), QPointF(c.x() - 4.5, c.y() + 4.5));
        break;
    }
}

WindowFrame::WindowFrame(QWidget *window, const SkinSection &look)
    : QWidget(window)
    , m_window(window)
    , m_look(look)
{
    setObjectName(QStringLiteral("handbookWindowFrame"));
    // Flags and sizes are read before setWindowFlags(), which drops the button hints that are
    // tested further down.
    const Qt::WindowFlags flags = window->windowFlags();
    const QRect before = window->geometry();
    const QSize client = window->size();
    // Only the window's type stays: Qt drops the frameless hint of a window that also asks for
    // a customised title bar.
    window->setWindowFlags((flags & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
    m_background
        = m_look.texture.isNull() ? QBrush(m_look.normal.color) : QBrush(QPixmap::fromImage(m_look.texture));

    const QMargins margins = frameMargins();
    window->setContentsMargins(margins);
    // With a border of 4 and a caption of 24 the margins are 4, 28, 4, 4, so a client area of 400
    // x 300 needs a window of 408 x 332.
    const QSize framed = client.grownBy(margins);
    // A window of fixed size keeps its client area's size fixed.
    if (window->minimumSize() != QSize(0, 0))
        window->setMinimumSize(window->minimumSize().grownBy(margins));
    // QWIDGETSIZE_MAX means "no limit" and must stay as it is; only a real maximum grows by the
    // margins.
    if (window->maximumWidth() < QWIDGETSIZE_MAX)
        window->setMaximumWidth(window->maximumWidth() + margins.left() + margins.right());
    if (window->maximumHeight() < QWIDGETSIZE_MAX)
        window->setMaximumHeight(window->maximumHeight() + margins.top() + margins.bottom());
    QRect after(QPoint(), framed);
    after.moveCenter(before.center());
    window->setGeometry(after);
    setGeometry(window->rect());
    lower();

    // The frame is both parent and connection context, so buttons and connections go away with it.
    const auto add = [&](FrameButton::Kind kind, auto slot) {
        auto *button = new FrameButton(kind, m_look, this);
        connect(button, &QAbstractButton::clicked, this, slot);
        return button;
    };
    if (flags & Qt::WindowMinimizeButtonHint)
        m_minimize = add(FrameButton::Kind::Minimize, [this] { m_window->showMinimized(); });
    if (flags & Qt::WindowMaximizeButtonHint)
        m_maximize = add(FrameButton::Kind::Maximize, [this] { toggleMaximized(); });
    if (flags & Qt::WindowCloseButtonHint)
        m_close = add(FrameButton::Kind::Close, [this] { m_window->close(); });

    // Installed after the geometry changes above, so the first placement has to be called
    // directly.
    window->installEventFilter(this);
    placeChildren();
}

// Relies on the object name given in the constructor; the two strings must stay equal.
WindowFrame *WindowFrame::of(const QWidget *window)
{
    return window
        ? window->findChild<WindowFrame *>(QStringLiteral("handbookWindowFrame"), Qt::FindDirectChildrenOnly)
        : nullptr;
}

QMargins WindowFrame::frameMargins() const
{
    const int b = m_look.borderWidth;
    return { b, b + m_look.captionHeight, b, b };
}

QRect WindowFrame::captionRect() const
{
    const int b = m_look.borderWidth;
    return { b, b, m_window->width() - 2 * b, m_look.captionHeight };
}

FrameButton *WindowFrame::button(FrameButton::Kind kind) const
{
    switch (kind) {
    case FrameButton::Kind::Minimize:
        return m_minimize;
    case FrameButton::Kind::Maximize:
        return m_maximize;
    case FrameButton::Kind::Close:
        return m_close;
    }
    return nullptr;
}

// The maximise button's sign is not touched here; it follows from the WindowStateChange event.
void WindowFrame::toggleMaximized()
{
    if (m_window->isMaximized())
        m_window->showNormal();
    else
        m_window->showMaximized();
}

// Places the buttons from right to left, so a missing one leaves no hole. For a caption at x 4,
// 400 wide, right() is 403 and x starts at 400: close lands at 374, maximise at 346, minimise at
// 318.
void WindowFrame::placeChildren()
{
    setGeometry(m_window->rect());
    const QRect caption = captionRect();
    int x = caption.right() - 3;
    for (FrameButton *button : { m_close.data(), m_maximize.data(), m_minimize.data() }) {
        if (!button)
            continue;
        const QSize size = button->sizeHint();
        x -= size.width();
        button->setGeometry(
            x, caption.top() + (caption.height() - size.height()) / 2, size.width(), size.height());
        x -= kButtonGap;
    }
    // Only the frame's strips are ours; the client area's mouse and paint stay with the window.
    setMask(QRegion(rect()).subtracted(QRegion(m_window->contentsRect())));
    update();
}

// Only watches: the base class's answer is returned, so the window still handles each event
// itself.
bool WindowFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
            placeChildren();
            break;
        case QEvent::WindowStateChange:
            if (m_maximize)
                m_maximize->update();
            update();
            break;
        case QEvent::WindowTitleChange:
        case QEvent::WindowIconChange:
        case QEvent::ActivationChange:
            update();
            break;
        case QEvent::ChildAdded:
            // Stay behind every control the window adds later.
            lower();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WindowFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect all = rect();
    const QRect caption = captionRect();
    const QRect client = m_window->contentsRect();
    // Fills the whole rectangle, but the mask set in placeChildren() keeps the client area
    // untouched.
    p.fillRect(all, m_background);

    // The caption bar: the wood under a varnish lit from above.
    QLinearGradient varnish(caption.topLeft(), caption.bottomLeft());
    // All three colours are translucent, so the background shows through the varnish.
    varnish.setColorAt(0, QColor(255, 240, 210, 70));
    varnish.setColorAt(0.5, QColor(255, 240, 210, 15));
    varnish.setColorAt(1, QColor(0, 0, 0, 45));
    p.fillRect(caption, varnish);

    // Border: a dark outline, a lit and a shaded bevel, and a sunken edge around the client area.
    p.setPen(m_look.normal.borderColor);
    // drawRect() with a 1-pixel pen reaches one pixel beyond the rectangle's size; without the
    // adjustment the right and bottom lines would fall outside the widget.
    p.drawRect(all.adjusted(0, 0, -1, -1));
    p.setPen(m_look.lightColor);
    p.drawLine(1, 1, all.right() - 1, 1);
    p.drawLine(1, 1, 1, all.bottom() - 1);
    p.setPen(m_look.shadowColor);
    p.drawLine(2, all.bottom() - 1, all.right() - 1, all.bottom() - 1);
    p.drawLine(all.right() - 1, 2, all.right() - 1, all.bottom() - 1);
    // Light and shadow swap sides here, which makes the client area look sunken. This edge lies
    // one pixel outside the client area, so with a border under 3 it would cover the bevel or the
    // outline.
    p.drawLine(client.left() - 1, client.top() - 1, client.right() + 1, client.top() - 1);
    p.drawLine(client.left() - 1, client.top() - 1, client.left() - 1, client.bottom() + 1);
    p.setPen(m_look.lightColor);
    p.drawLine(client.left() - 1, client.bottom() + 1, client.right() + 1, client.bottom() + 1);
    p.drawLine(client.right() + 1, client.top() - 1, client.right() + 1, client.bottom() + 1);

    // Icon and caption.
    int textLeft = caption.left() + 6;
    const QIcon icon = m_window->windowIcon();
    if (!icon.isNull()) {
        // At most 16 pixels, less in a low caption: a height of 18 gives 14.
        const int side = std::min(16, caption.height() - 4);
        icon.paint(&p, QRect(textLeft, caption.top() + (caption.height() - side) / 2, side, side));
        textLeft += side + 6;
    }
    int textRight = caption.right() - 6;
    // The text ends 6 pixels before the leftmost button, or near the caption's end when there are
    // no buttons.
    for (const FrameButton *button : { m_minimize.data(), m_maximize.data(), m_close.data() }) {
        if (button)
            textRight = std::min(textRight, button->geometry().left() - 6);
    }
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPixelSize(std::clamp(caption.height() / 2, 11, 16));
    p.setFont(font);
    // In a very narrow window the buttons can pass the text's start; the width then stays 0
    // instead of going negative.
    const QRect textRect(textLeft, caption.top(), std::max(0, textRight - textLeft), caption.height());
    const QString text
        = p.fontMetrics().elidedText(m_window->windowTitle(), Qt::ElideRight, textRect.width());
    // The shadow, one pixel down and right, has to be painted before the text that covers it.
    p.setPen(QColor(0, 0, 0, 110));
    p.drawText(textRect.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, text);
    p.setPen(m_window->isActiveWindow() ? m_look.normal.textColor : m_look.inactiveTextColor);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
}

// The frame starts at the window's origin, so its mouse positions can be compared with
// captionRect() directly. Presses on the border are accepted too and do not travel on to the
// window.
void WindowFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && captionRect().contains(event->position().toPoint())) {
        m_pressed = true;
        m_movingByHand = false;
        m_pressGlobal = event->globalPosition().toPoint();
        m_grabOffset = m_pressGlobal - m_window->pos();
    }
    event->accept();
}

void WindowFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || m_window->isMaximized())
        return;
    const QPoint global = event->globalPosition().toPoint();
    if (!m_movingByHand) {
        // Until the pointer has travelled the platform's drag distance this still counts as a
        // click, so a shaky double-click does not move the window.
        if ((global - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
            return;
        // The window system's move knows the screen edges and other windows; without one (no
        // window manager) the frame moves the window itself.
        QWindow *handle = m_window->windowHandle();
        if (handle && handle->startSystemMove()) {
            // The window system now owns the drag and may swallow the release, so the press is
            // forgotten here.
            m_pressed = false;
            return;
        }
        m_movingByHand = true;
    }
    // Keeps the grabbed point under the pointer: a window at (100, 100) pressed at (150, 110) has
    // offset (50, 10), and a pointer at (170, 140) puts it at (120, 130).
    m_window->move(global - m_grabOffset);
}

void WindowFrame::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
    m_movingByHand = false;
}

// Does not set m_pressed, so moving the mouse after the second click starts no drag.
void WindowFrame::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_maximize
        && captionRect().contains(event->position().toPoint()))
        toggleMaximized();
}

} // namespace handbook
