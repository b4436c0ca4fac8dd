#include "splash/tlogo.h"

#include "core/handler.h"
#include "core/paths.h"
#include "splash/close_keys.h"
#include "splash/movie_player.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>

TLogo::TLogo(QWidget *parent, std::chrono::milliseconds timerInterval)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    m_ui.setupUi(this);
    setFixedSize(kDesignSize);
    // Closing the splash screen never ends the program, even before the main window is on screen.
    setAttribute(Qt::WA_QuitOnClose, false);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));

    // The timer runs from creation, not from showing, and is never stopped.
    Timer1.setInterval(timerInterval);
    handbook::connectHandler(&Timer1, &QTimer::timeout, this, &TLogo::Timer1Timer);
    Timer1.start();

    handbook::runHandler([this] { FormCreate(); });
}

TLogo::~TLogo() = default;

void TLogo::FormCreate()
{
    m_ui.ShockwaveFlash1->setMovie(handbook::contentPath(handbook::programFolder(), u"\\teoria\\flash.swf"));
}

void TLogo::ShowModal()
{
    // Start-up may have put the screen on screen already; then only its modal loop is left to run.
    if (m_shown && !isVisible())
        return;
    exec();
}

void TLogo::FormClick()
{
    close();
}

void TLogo::FormKeyPress()
{
    close();
}

void TLogo::Timer1Timer()
{
    close();
}

void TLogo::showEvent(QShowEvent *event)
{
    m_shown = true;
    // Key preview: the window sees every key typed into any of its controls before that control
    // does, the movie's web view included.
    qApp->installEventFilter(this);
    QDialog::showEvent(event);
}

void TLogo::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    // Shown once: the player's renderer and its memory are not kept for the rest of the run.
    m_ui.ShockwaveFlash1->release();
    QDialog::hideEvent(event);
    // Nor its native window, with its GL surface and buffers (some 5 MB of the program's own
    // process); the widget stays. Deferred, as the window may still be handling the close.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isVisible())
                destroy();
        },
        Qt::QueuedConnection);
}

bool TLogo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this
        && handbook::typesCharacter(*static_cast<QKeyEvent *>(event))) {
        handbook::runHandler([this] { FormKeyPress(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TLogo::isOnSurface(const QPointF &position) const
{
    // Clicks on the labels reach the window too (labels take no clicks); they do not count.
    return rect().contains(position.toPoint()) && !childAt(position.toPoint());
}

void TLogo::mousePressEvent(QMouseEvent *event)
{
    m_pressedOnSurface = event->button() == Qt::LeftButton && isOnSurface(event->position());
    QDialog::mousePressEvent(event);
}

void TLogo::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click
        = m_pressedOnSurface && event->button() == Qt::LeftButton && isOnSurface(event->position());
    m_pressedOnSurface = false;
    if (click)
        handbook::runHandler([this] { FormClick(); });
    else
        QDialog::mouseReleaseEvent(event);
}
