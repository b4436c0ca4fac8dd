// The floor of the main window, for bench_startup: a bare QWebEngineView application, in the
// engine's default profile, on the sample handbook's start page (teoria/INDEX.HTML of the working
// directory) as a file. Prints "mapped" when the window is on screen and "loaded" when the page
// has loaded. Ends when its standard input ends.

#include "startup/startup_marks.h"

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QUrl>
#include <QWebEngineView>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    bench::mark("app");

    QWebEngineView view;
    view.resize(710, 437);
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [](bool) { bench::mark("loaded"); });
    view.load(QUrl::fromLocalFile(QDir::current().filePath(QStringLiteral("teoria/INDEX.HTML"))));
    bench::ExposeWatcher shown(&view, "mapped");
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char line[64];
        if (::read(0, line, sizeof line) <= 0)
            app.quit();
    });
    view.show();
    return app.exec();
}
