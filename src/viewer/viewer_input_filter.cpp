#include "viewer/viewer_input_filter.h"

#include "viewer/render_widget_follower.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWebEngineView>
#include <QWheelEvent>

#include <optional>

namespace handbook {

namespace {
// A wheel reports 120 per notch; finer wheels and touchpads report parts of it.
constexpr int kWheelNotch = 120;

// The command for a key press; `inTextField` says whether a text field of the page has the focus
// (Backspace then edits the field).
std::optional<ViewerCommand> commandFor(const QKeyEvent &event, bool inTextField)
{
    // Keys of the keypad carry a modifier of their own; on most layouts "+" needs Shift. With
    // Ctrl held, the window system reports the Latin key also under a Cyrillic layout.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    if (modifiers == Qt::AltModifier) {
        if (key == Qt::Key_Left)
            return ViewerCommand::Back;
        if (key == Qt::Key_Right)
            return ViewerCommand::Forward;
        return std::nullopt;
    }
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (key == Qt::Key_Equal || key == Qt::Key_Plus)
            return ViewerCommand::ZoomIn;
        if (key == Qt::Key_Minus)
            return ViewerCommand::ZoomOut;
    }
    if (modifiers == Qt::ControlModifier) {
        if (key == Qt::Key_F)
            return ViewerCommand::Find;
        if (key == Qt::Key_0)
            return ViewerCommand::ZoomReset;
        if (key == Qt::Key_P)
            return ViewerCommand::Print;
        return std::nullopt;
    }
    if (key == Qt::Key_F3 && modifiers == Qt::NoModifier)
        return ViewerCommand::FindNext;
    if (key == Qt::Key_F3 && modifiers == Qt::ShiftModifier)
        return ViewerCommand::FindPrevious;
    if (modifiers != Qt::NoModifier)
        return std::nullopt;
    if (key == Qt::Key_Backspace && !inTextField)
        return ViewerCommand::Back;
    if (key == Qt::Key_Escape)
        return ViewerCommand::Dismiss;
    return std::nullopt;
}

} // namespace

ViewerInputFilter::ViewerInputFilter(QWebEngineView *view)
    : QObject(view)
{
    new RenderWidgetFollower(view, this);
}

ViewerInputFilter::~ViewerInputFilter() = default;

void ViewerInputFilter::watch(QWidget *widget)
{
    widget->installEventFilter(this);
}

bool ViewerInputFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // The engine enables input methods on its widget exactly while an editable element of
        // the page has the focus: text fields, text areas, editable content, passwords.
        const bool inTextField = static_cast<QWidget *>(watched)->inputMethodQuery(Qt::ImEnabled).toBool();
        const std::optional<ViewerCommand> command
            = commandFor(*static_cast<QKeyEvent *>(event), inTextField);
        if (!command)
            return false;
        Q_EMIT commandRequested(*command);
        // Esc still reaches the page, which may close something of its own with it.
        return *command != ViewerCommand::Dismiss;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        // The engine would go back and forward on these buttons by itself; taking press and
        // release here keeps it to one step, on the release as elsewhere on the desktop.
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        if (button != Qt::BackButton && button != Qt::ForwardButton)
            return false;
        if (event->type() == QEvent::MouseButtonRelease)
            Q_EMIT commandRequested(button == Qt::BackButton ? ViewerCommand::Back : ViewerCommand::Forward);
        return true;
    }
    case QEvent::Wheel:
        return wheel(event);
    default:
        return false;
    }
}

bool ViewerInputFilter::wheel(QEvent *event)
{
    const auto *wheel = static_cast<QWheelEvent *>(event);
    if (wheel->modifiers() != Qt::ControlModifier) {
        m_wheelDelta = 0;
        return false;
    }
    // The engine's own Ctrl+wheel zoom has steps of its own: it never sees the wheel with Ctrl.
    m_wheelDelta += wheel->angleDelta().y();
    for (; m_wheelDelta >= kWheelNotch; m_wheelDelta -= kWheelNotch)
        Q_EMIT commandRequested(ViewerCommand::ZoomIn);
    for (; m_wheelDelta <= -kWheelNotch; m_wheelDelta += kWheelNotch)
        Q_EMIT commandRequested(ViewerCommand::ZoomOut);
    return true;
}

} // namespace handbook
