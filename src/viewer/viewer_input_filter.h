#pragma once

#include "viewer/viewer_command.h"

#include <QObject>

class QWebEngineView;
class QWidget;

namespace handbook {

// Turns the reader's keys and mouse buttons on a viewer into viewer commands. The web engine
// hands its input to an inner widget of the view (its focus proxy), which it replaces whenever
// the page moves to another renderer process; the filter follows every new one.
//
// Keys: Alt+Left, Alt+Right, Backspace outside the page's text fields; Ctrl+F, F3, Shift+F3;
// Ctrl+= / Ctrl++ / Ctrl+- / Ctrl+0; Ctrl+P; Esc. Mouse: the back and forward buttons; Ctrl+wheel.
// Ctrl+A and Ctrl+C stay with the engine, which selects and copies by itself.
class ViewerInputFilter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerInputFilter)
public:
    explicit ViewerInputFilter(QWebEngineView *view);
    ~ViewerInputFilter() override;

    // Also takes the keys and mouse buttons of another widget of the viewer (its own pages).
    void watch(QWidget *widget);

Q_SIGNALS:
    void commandRequested(handbook::ViewerCommand command);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool wheel(QEvent *event);

    int m_wheelDelta = 0; // eighths of a degree not yet turned into a zoom step
};

} // namespace handbook
