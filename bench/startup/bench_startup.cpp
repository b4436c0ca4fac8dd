// Start-up benchmark. Each run starts a fresh process that goes through the program's own
// start-up on the sample handbook; the parent prints, per run and as medians: the time from
// process start to the main window on screen, to the start page loaded, and the memory (PSS)
// of the program's processes after the load.

#include "app/application.h"
#include "app/startup.h"
#include "core/window_set.h"
#include "main_window/tform1.h"
#include "support/process_memory.h"
#include "viewer/page_viewer.h"

#include <QDir>
#include <QProcess>
#include <QSocketNotifier>
#include <QThread>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

qint64 monotonicNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

class ExposeWatcher final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed() && !reported) {
            reported = true;
            std::printf("mapped %lld\n", static_cast<long long>(monotonicNs()));
            std::fflush(stdout);
        }
        return false;
    }
    bool reported = false;
};

int runChild(int argc, char **argv)
{
    handbook::PageViewer::prepareProcess();
    handbook::HandbookApplication app(argc, argv);
    handbook::createWindowSet();
    QObject::connect(handbook::PageViewerTesting::view(*Form1->ui().WebBrowser1),
        &QWebEngineView::loadFinished, &app, [](bool ok) {
            std::printf("loaded %lld %d\n", static_cast<long long>(monotonicNs()), ok ? 1 : 0);
            std::fflush(stdout);
        });
    ExposeWatcher watcher;
    Form1->winId();
    Form1->windowHandle()->installEventFilter(&watcher);
    Form1->show();
    // The parent closes our stdin when it has measured what it needs.
    auto *notifier = new QSocketNotifier(0, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    const int status = app.exec();
    handbook::releaseWindowSet();
    return status;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = 5;
    QList<double> mapped, loaded, pss;
    std::printf("start-up on %s, %d runs\n", HANDBOOK_SAMPLE_DIR, runs);
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setWorkingDirectory(QStringLiteral(HANDBOOK_SAMPLE_DIR));
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 t0 = monotonicNs();
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--child") });
        double mappedMs = -1, loadedMs = -1;
        while (loadedMs < 0 && child.waitForReadyRead(30000)) {
            while (child.canReadLine()) {
                const QList<QByteArray> words = child.readLine().trimmed().split(' ');
                const double ms = (words.value(1).toLongLong() - t0) / 1e6;
                if (words.first() == "mapped")
                    mappedMs = ms;
                else if (words.first() == "loaded")
                    loadedMs = ms;
            }
        }
        // Let the renderer settle before reading memory.
        QThread::msleep(500);
        const double pssMiB = bench::treePssKiB(child.processId()) / 1024.0;
        const auto processes = bench::processTree(child.processId()).size();
        child.closeWriteChannel();
        if (!child.waitForFinished(10000))
            child.kill();
        std::printf(
            "run %d: window mapped %.0f ms, start page loaded %.0f ms, PSS %.1f MiB (%lld processes)\n",
            run + 1, mappedMs, loadedMs, pssMiB, static_cast<long long>(processes));
        mapped << mappedMs;
        loaded << loadedMs;
        pss << pssMiB;
    }
    std::printf("median: window mapped %.0f ms, start page loaded %.0f ms, PSS of all processes %.1f MiB\n",
        median(mapped), median(loaded), median(pss));
    return 0;
}
