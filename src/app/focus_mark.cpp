#include "app/focus_mark.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace handbook {

namespace {

constexpr int kWidth = 3; // the ring's width, inside the control's edge

// Of black and white, the one that stands out from `c`: either gives a contrast of at least 4.2
// to any colour, as the web's accessibility guidelines reckon it.
QRgb standingOut(QRgb c)
{
    const auto channel = [](int v) {
        const double f = v / 255.0;
        return f <= 0.03928 ? f / 12.92 : std::pow((f + 0.055) / 1.055, 2.4);
    };
    const double luminance
        = 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    return luminance > 0.18 ? qRgb(0x10, 0x10, 0x10) : qRgb(0xFF, 0xFF, 0xFF);
}

// The control the user sees for a focused widget: a widget that stands in for its parent's focus
// (the web view's page surface) is marked as the parent.
QWidget *controlOf(QWidget *focus)
{
    QWidget *control = focus;
    while (
        control->parentWidget() && !control->isWindow() && control->parentWidget()->focusProxy() == control)
        control = control->parentWidget();
    return control;
}

} // namespace

// The ring itself: a child of the marked control, on top of its other children, masked to the
// ring so that the control's content shows and takes the mouse as before. Each of its pixels is
// black or white, whichever stands out from what the control shows there (wood, a light field,
// a picture reaching the edge), so that no part of it fades into the control.
// A QFocusFrame tracking no widget itself: that keeps it out of the control's children as screen
// readers and the control's own child events see them.
class FocusRing final : public QFocusFrame
{
public:
    explicit FocusRing(QWidget *control)
        : QFocusFrame(control)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("focusMark"));
    }

    void fit()
    {
        QWidget *control = parentWidget();
        const QRect r = control->rect();
        hide();
        const QImage under = control->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
        const qreal scale = under.devicePixelRatio();
        m_ring = QImage(under.size(), QImage::Format_RGB32);
        m_ring.setDevicePixelRatio(scale);
        for (int y = 0; y < under.height(); ++y) {
            const auto *from = reinterpret_cast<const QRgb *>(under.constScanLine(y));
            auto *to = reinterpret_cast<QRgb *>(m_ring.scanLine(y));
            for (int x = 0; x < under.width(); ++x)
                to[x] = standingOut(from[x]);
        }
        setGeometry(r);
        setMask(QRegion(r).subtracted(QRegion(r.adjusted(kWidth, kWidth, -kWidth, -kWidth))));
        raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(rect(), m_ring);
    }

private:
    QImage m_ring;
};

FocusMark::FocusMark(QObject *parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

FocusMark::~FocusMark()
{
    delete m_ring;
}

QWidget *FocusMark::markedControl() const
{
    return m_ring && m_ring->isVisible() ? m_control.data() : nullptr;
}

bool FocusMark::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        // Only compared: the watched object may be one of the engine's Quick items, which must not
        // be called into from here.
        if (QWidget *focus = QApplication::focusWidget(); focus && watched == focus)
            markFocus(focus, static_cast<QFocusEvent *>(event)->reason());
        break;
    case QEvent::MouseButtonPress:
        if (m_keyboard && event->spontaneous()) {
            m_keyboard = false;
            delete m_ring;
            m_control = nullptr;
        }
        break;
    case QEvent::Resize:
        if (watched == m_control)
            place();
        break;
    default:
        break;
    }
    return false;
}

void FocusMark::markFocus(QWidget *focus, Qt::FocusReason reason)
{
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        m_keyboard = true;
    else if (reason == Qt::MouseFocusReason)
        m_keyboard = false;
    QWidget *control = m_keyboard && focus->window()->windowType() != Qt::Popup ? controlOf(focus) : nullptr;
    if (control != m_control || !m_ring) {
        delete m_ring;
        m_control = control;
        if (m_control)
            m_ring = new FocusRing(m_control);
    }
    place();
}

void FocusMark::place()
{
    if (!m_ring)
        return;
    m_ring->fit();
}

} // namespace handbook
