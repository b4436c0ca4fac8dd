/*
 * Keeps a message widget over the web view: cover() picks the text, takes the view's rectangle and
 * comes to the front, and an event filter on the view follows its later moves and resizes.
 */
#include "viewer/failure_page.h"

#include <QApplication>
#include <QEvent>

namespace handbook {

FailurePage::FailurePage(QWidget *view, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
{
    m_ui.setupUi(this);
    // A QWidget subclass paints no style sheet background without this.
    setAttribute(Qt::WA_StyledBackground);
    hide();
    m_view->installEventFilter(this);
}

FailurePage::~FailurePage() = default;

void FailurePage::cover(Cause cause)
{
    m_ui.failureText->setVisible(cause == Cause::Page);
    m_ui.failureSystemText->setVisible(cause == Cause::System);
    // Usable unchanged because both widgets share one parent, and so one coordinate system.
    setGeometry(m_view->geometry());
    show();
    raise();
    // Keys such as Alt+Left then keep working; the focus is not taken from the program's panes.
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || parentWidget()->isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
}

bool FailurePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        setGeometry(m_view->geometry());
    return QWidget::eventFilter(watched, event);
}

} // namespace handbook
