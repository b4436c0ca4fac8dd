// The floor of the splash screen, for bench_startup: a bare 495x252 window whose top 495x129 is
// one web view, in the engine's default profile and settings, on the program's own player page
// and sample movie (from the player folder beside this program). Prints "splash" when the window
// is on screen and "frame" when the band first draws anything but white (looked at every 10 ms,
// as bench_startup looks at the program's band). Ends when its standard input ends.

#include "startup/startup_marks.h"

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <QWidget>

#include <unistd.h>

int main(int argc, char **argv)
{
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    bench::mark("app");

    QWidget window;
    window.setFixedSize(495, 252);
    auto *view = new QWebEngineView(&window);
    view->setGeometry(0, 0, 495, 129);
    const QString folder = QCoreApplication::applicationDirPath();
    QUrl page = QUrl::fromLocalFile(folder + QStringLiteral("/player/movie.html"));
    const QByteArray movie = QUrl::fromLocalFile(
        QDir(folder + QStringLiteral("/teoria")).canonicalPath() + QStringLiteral("/flash.swf"))
                                 .toEncoded();
    page.setQuery(
        QStringLiteral("movie=") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(movie))),
        QUrl::StrictMode);
    view->load(page);
    bench::ExposeWatcher shown(&window, "splash");

    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (window.isVisible()
            && bench::drawsSomething(view->grab().toImage().convertToFormat(QImage::Format_RGB32))) {
            bench::mark("frame");
            poll.stop();
        }
    });
    poll.start();
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char line[64];
        if (::read(0, line, sizeof line) <= 0)
            app.quit();
    });
    window.show();
    return app.exec();
}
