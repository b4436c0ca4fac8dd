#include "app/startup.h"

#include "app/application.h"
#include "help_window/tform3.h"
#include "main_window/tform1.h"
#include "splash/movie_player.h"
#include "splash/tlogo.h"
#include "viewer/page_viewer.h"
#include "window_set/window_set.h"

#include <QApplication>

namespace handbook {

int runHandbook(int argc, char **argv)
{
    PageViewer::prepareProcess();
    MoviePlayer::prepareProcess();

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

void startWindowSet(const std::function<void(QWidget *)> &created)
{
    // The help window's page waits until the splash screen's player has drawn the movie, or the
    // splash screen has gone, so that the player does not share the machine with one more
    // renderer. (The main window's page cannot wait: its view would come into the already
    // showing main window and put it on screen beside the splash screen.)
    createWindowSet([&created](QWidget *window) {
        if (window == Logo)
            PageViewer::holdLoading(true);
        if (created)
            created(window);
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
