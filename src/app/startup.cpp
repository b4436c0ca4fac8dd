#include "app/startup.h"

#include "app/application.h"
#include "app/graphics_caches.h"
#include "app/quiet_log.h"
#include "help_window/tform3.h"
#include "main_window/tform1.h"
#include "splash/movie_player.h"
#include "splash/tlogo.h"
#include "viewer/page_viewer.h"
#include "window_set/window_set.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

namespace handbook {

void prepareProcess()
{
    keepGraphicsCachesInProgramFolder();
    quietEngineLog();
    PageViewer::prepareProcess();
    MoviePlayer::prepareProcess();
}

int runHandbook(int argc, char **argv)
{
    prepareProcess();

    HandbookApplication app(argc, argv);
    // Only the main window's closing ends the program, even while the help window is open.
    app.setQuitOnLastWindowClosed(false);

    startWindowSet();
    QObject::connect(Form1, &TForm1::closed, &app, &QCoreApplication::quit);

    Form1->show();
    const int status = app.exec();
    releaseWindowSet();
    return status;
}

namespace {

// Runs the event loop until `window` is first on screen (its first expose, which paints it), or
// has gone again; at most a second, should the window system never show it.
class FirstExposure final : public QObject
{
public:
    explicit FirstExposure(QWidget &window)
        : m_window(window)
    { }

    void wait()
    {
        if (!m_window.windowHandle() || m_window.windowHandle()->isExposed() || !m_window.isVisible())
            return;
        m_window.windowHandle()->installEventFilter(this);
        m_window.installEventFilter(this);
        QTimer::singleShot(1000, &m_loop, &QEventLoop::quit);
        m_loop.exec();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool exposed = event->type() == QEvent::Expose && watched == m_window.windowHandle()
            && m_window.windowHandle()->isExposed();
        // Queued: the expose is painted once the filter lets it through.
        if (exposed || (watched == &m_window && event->type() == QEvent::Hide))
            QMetaObject::invokeMethod(&m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        return false;
    }

private:
    QWidget &m_window;
    QEventLoop m_loop;
};

} // namespace

void startWindowSet(const std::function<void(QWidget *)> &created)
{
    // The help window's page waits until the splash screen's player has drawn the movie, or the
    // splash screen has gone, so that the player does not share the machine with one more
    // renderer. (The main window's page does not wait: its view would come into the already
    // showing main window and put it on screen beside the splash screen; with the view readied
    // beforehand, holding that page saved nothing measurable.)
    //
    // The splash screen comes on screen as soon as it exists, modal as the main window's show
    // handler runs it, and is painted before the help window is made and the main window readied
    // for showing (its native window, its style, its layout): neither is needed on screen first.
    createWindowSet([&created](QWidget *window) {
        if (window == Logo)
            PageViewer::holdLoading(true);
        if (created)
            created(window);
        if (window == Logo) {
            Logo->setWindowModality(Qt::ApplicationModal);
            Logo->show();
            FirstExposure(*Logo).wait();
        }
    });
    const auto resume = [] { PageViewer::holdLoading(false); };
    QObject::connect(Logo->ui().ShockwaveFlash1, &MoviePlayer::settled, qApp, resume);
    QObject::connect(Logo, &QObject::destroyed, qApp, resume);
}

void createWindowSet(const std::function<void(QWidget *)> &created)
{
    const auto report = [&created](QWidget *window) {
        if (created)
            created(window);
    };
    Form1 = new TForm1;
    report(Form1);
    Logo = new TLogo;
    report(Logo);
    Form3 = new TForm3;
    report(Form3);
}

void releaseWindowSet()
{
    delete Form3;
    Form3 = nullptr;
    delete Logo;
    Logo = nullptr;
    delete Form1;
    Form1 = nullptr;
}

} // namespace handbook
