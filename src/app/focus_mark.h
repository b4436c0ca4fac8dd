#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace handbook {

class FocusRing;

// A plainly visible mark on the control that has the keyboard focus, whatever style or skin draws
// the control: a ring three pixels wide just inside the control's edge, black where the control
// is light and white where it is dark, so that it stands out on light fields, dark wood and
// pictures alike. It shows once the user moves the focus with the keyboard (Tab, Shift+Tab, a
// shortcut) and follows the focus from then on, through the control's resizing too; a click
// hides it again, since the pointer already says where the user is. Menus keep their own
// highlight.
class FocusMark final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FocusMark)
public:
    // Watches the whole application from now on.
    explicit FocusMark(QObject *parent = nullptr);
    ~FocusMark() override;

    // The control the mark is on, or nullptr when none shows.
    QWidget *markedControl() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void markFocus(QWidget *focus, Qt::FocusReason reason);
    void place();

    bool m_keyboard = false; // the focus was last moved with the keyboard
    QPointer<QWidget> m_control;
    QPointer<FocusRing> m_ring;
};

} // namespace handbook
