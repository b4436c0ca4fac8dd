// Takes the screenshots of the skinned program for docs/: the main window with both panes shown
// (a word searched, a topic open) and the help window. Runs the program's own start-up on the
// sample handbook, with the Wood skin beside this executable as beside the program.
//   handbook_screenshots <output folder>        (under an X server: make screenshots)

#include "app/application.h"
#include "app/startup.h"
#include "help_window/tform3.h"
#include "main_window/tform1.h"
#include "viewer/page_viewer.h"
#include "window_set/window_set.h"

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

#include <cstdio>

namespace {

// Runs the event loop until `done` holds or `ms` pass.
template <typename Done> bool waitUntil(Done done, int ms)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start(20);
    if (!done())
        loop.exec();
    return done();
}

void settle(int ms)
{
    waitUntil([] { return false; }, ms);
}

bool loadedOnce(QWebEngineView *view)
{
    bool loaded = false;
    QObject::connect(view, &QWebEngineView::loadFinished, view, [&loaded] { loaded = true; });
    return waitUntil([&] { return loaded; }, 15000);
}

// The window as it is on screen, frame and web content included.
bool shoot(QWidget *window, const QString &path)
{
    const QRect r = window->frameGeometry();
    const QPixmap shot = window->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    const bool ok = !shot.isNull() && shot.save(path, "PNG");
    std::printf(
        "%s %s (%d x %d)\n", ok ? "wrote" : "could not write", qPrintable(path), r.width(), r.height());
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: handbook_screenshots <output folder>\n");
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);
    handbook::PageViewer::prepareProcess();
    handbook::HandbookApplication app(argc, argv);
    if (!QDir::setCurrent(QStringLiteral(HANDBOOK_SAMPLE_DIR)))
        return 1;

    handbook::createWindowSet();
    if (!Form1->sSkinManager1().isActive())
        std::fprintf(stderr, "handbook_screenshots: the skin is not active\n");
    QWebEngineView *mainView = Form1->ui().WebBrowser1->findChild<QWebEngineView *>();
    Form1->show();
    if (!waitUntil([] { return Form1->windowHandle() && Form1->windowHandle()->isExposed(); }, 10000))
        return 1;

    const Ui::TForm1 &ui = Form1->ui();
    ui.sBitBtn1->click();
    ui.sBitBtn2->click();
    ui.sEdit1->setText(QStringLiteral("погрузчик"));
    ui.sBitBtn7->click();
    // A topic from the contents, as a reader would open it.
    QTreeWidgetItem *topic = ui.sTreeView1->nodeAt(5);
    ui.sTreeView1->setCurrentItem(topic);
    topic->setSelected(true);
    Form1->sTreeView1Click();
    loadedOnce(mainView);
    ui.sEdit1->setFocus();
    settle(1500);
    bool ok = shoot(Form1, out + QStringLiteral("/main-window.png"));

    QWebEngineView *helpView = Form3->ui().WebBrowser1->findChild<QWebEngineView *>();
    Form3->ShowOnTop(Form1);
    waitUntil([] { return Form3->windowHandle() && Form3->windowHandle()->isExposed(); }, 10000);
    Form3->ui().sTreeView1->expandAll();
    QTreeWidgetItem *help = Form3->ui().sTreeView1->nodeAt(1);
    Form3->ui().sTreeView1->setCurrentItem(help);
    help->setSelected(true);
    Form3->sTreeView1Click();
    loadedOnce(helpView);
    settle(1500);
    ok = shoot(Form3, out + QStringLiteral("/help-window.png")) && ok;

    handbook::releaseWindowSet();
    return ok ? 0 : 1;
}
