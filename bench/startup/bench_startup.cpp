// Start-up benchmark. Each run starts a fresh process that goes through the program's own
// start-up on the sample handbook, first without the skin, then with the built "Wood.asz" beside
// this executable (its program folder); the parent prints, per run and as medians of each: the
// time the three windows took to create (the skin is loaded and applied then), the time from
// process start to the main window on screen, to the start page loaded, to the help window's
// start page loaded, and the memory (PSS) of each of the program's processes once both viewers
// hold their pages.
//
//   bench_startup [runs] [extra web engine flags...]
// Extra flags (say --process-per-site) are handed to the web engine of the measured process, to
// compare a setting against the program's own.

#include "app/application.h"
#include "app/startup.h"
#include "core/window_set.h"
#include "help_window/tform3.h"
#include "main_window/tform1.h"
#include "support/process_memory.h"
#include "viewer/page_viewer.h"

#include <QDir>
#include <QFile>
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
    const qint64 before = monotonicNs();
    handbook::createWindowSet();
    std::printf("created %lld %d\n", static_cast<long long>(monotonicNs() - before),
        Form1->sSkinManager1().isActive() ? 1 : 0);
    std::fflush(stdout);
    const auto report = [&app](const handbook::PageViewer *viewer, const char *what) {
        QObject::connect(
            handbook::PageViewerTesting::view(*viewer), &QWebEngineView::loadFinished, &app, [what](bool ok) {
                std::printf("%s %lld %d\n", what, static_cast<long long>(monotonicNs()), ok ? 1 : 0);
                std::fflush(stdout);
            });
    };
    report(Form1->ui().WebBrowser1, "loaded");
    report(Form3->ui().WebBrowser1, "help");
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

struct ProcessFigure
{
    QString kind;
    bench::Memory memory;
};

QList<ProcessFigure> measure(const QList<qint64> &tree)
{
    QList<ProcessFigure> figures;
    for (qint64 pid : tree)
        figures.append({ bench::processKind(pid), bench::memoryOf(pid) });
    // The browser first, then the renderers, then the helpers.
    const auto rank = [](const QString &kind) {
        return kind == u"browser" ? 0 : kind == u"renderer" ? 1 : 2;
    };
    std::stable_sort(figures.begin(), figures.end(),
        [&rank](const ProcessFigure &a, const ProcessFigure &b) { return rank(a.kind) < rank(b.kind); });
    return figures;
}

double mib(qint64 kib)
{
    return kib / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);

    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const int runs = args.isEmpty() ? 5 : std::max(1, args.takeFirst().toInt());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!args.isEmpty())
        environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
            (environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")) + u' ' + args.join(u' '))
                .trimmed());
    const QString skinHere = QCoreApplication::applicationDirPath() + QStringLiteral("/Wood.asz");
    struct Figures
    {
        QList<double> mapped, loaded, helped, pss, own, browser, renderers, helpers, rendererCount, created;
        int skinActive = 0;
    };
    Figures passes[2];
    std::printf(
        "start-up on %s, %d runs each without and with the skin, taken in turn; web engine flags: %s\n",
        HANDBOOK_SAMPLE_DIR, runs,
        qPrintable(environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("none"))));
    std::printf("per process: PSS MiB (anonymous + files + shared memory)\n");
    // Runs without and with the skin alternate, so that a machine busy with other work weighs on both.
    for (int run = 0; run < runs; ++run) {
        for (const bool skinned : { false, true }) {
            Figures &pass = passes[skinned];
            QFile::remove(skinHere);
            if (skinned && !QFile::copy(QStringLiteral(HANDBOOK_WOOD_SKIN), skinHere)) {
                std::printf("cannot put %s beside the benchmark\n", HANDBOOK_WOOD_SKIN);
                return 1;
            }
            std::printf("%s ", skinned ? "with the skin:   " : "without the skin:");
            QProcess child;
            child.setProcessEnvironment(environment);
            child.setWorkingDirectory(QStringLiteral(HANDBOOK_SAMPLE_DIR));
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            const qint64 t0 = monotonicNs();
            child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--child") });
            double mappedMs = -1, loadedMs = -1, helpMs = -1;
            while ((loadedMs < 0 || helpMs < 0) && child.waitForReadyRead(30000)) {
                while (child.canReadLine()) {
                    const QList<QByteArray> words = child.readLine().trimmed().split(' ');
                    const double ms = (words.value(1).toLongLong() - t0) / 1e6;
                    if (words.first() == "created") {
                        pass.created << words.value(1).toLongLong() / 1e6;
                        pass.skinActive = words.value(2).toInt();
                    } else if (words.first() == "mapped")
                        mappedMs = ms;
                    else if (words.first() == "loaded")
                        loadedMs = ms;
                    else if (words.first() == "help")
                        helpMs = ms;
                }
            }
            // Let the renderers settle (first paint, idle tasks) before reading memory.
            QThread::msleep(1500);
            const QList<qint64> tree = bench::processTree(child.processId());
            const QList<ProcessFigure> figures = measure(tree);
            const int sharers = bench::otherMappers(tree, QByteArrayLiteral("libQt6WebEngineCore.so"));
            child.closeWriteChannel();
            if (!child.waitForFinished(10000))
                child.kill();

            qint64 total = 0, ownKiB = 0, browserKiB = 0, renderersKiB = 0, helpersKiB = 0;
            int rendererProcesses = 0;
            QByteArray line;
            for (const ProcessFigure &f : figures) {
                total += f.memory.pss;
                ownKiB += f.memory.pssAnon + f.memory.pssShmem;
                if (f.kind == u"browser")
                    browserKiB += f.memory.pss;
                else if (f.kind == u"renderer")
                    renderersKiB += f.memory.pss, ++rendererProcesses;
                else
                    helpersKiB += f.memory.pss;
                line += QStringLiteral("\n    %1 %2 (%3 + %4 + %5)")
                            .arg(f.kind, -9)
                            .arg(mib(f.memory.pss), 6, 'f', 1)
                            .arg(mib(f.memory.pssAnon), 0, 'f', 1)
                            .arg(mib(f.memory.pssFile), 0, 'f', 1)
                            .arg(mib(f.memory.pssShmem), 0, 'f', 1)
                            .toUtf8();
            }
            std::printf("run %d: window mapped %.0f ms, start page loaded %.0f ms, help page loaded %.0f ms, "
                        "PSS %.1f MiB (%lld processes), of it %.1f MiB not from files; "
                        "%d other processes map the web engine's library%s\n",
                run + 1, mappedMs, loadedMs, helpMs, mib(total), static_cast<long long>(figures.size()),
                mib(ownKiB), sharers, line.constData());
            pass.mapped << mappedMs;
            pass.loaded << loadedMs;
            pass.helped << helpMs;
            pass.pss << mib(total);
            pass.own << mib(ownKiB);
            pass.browser << mib(browserKiB);
            pass.renderers << mib(renderersKiB);
            pass.helpers << mib(helpersKiB);
            pass.rendererCount << rendererProcesses;
        }
    }
    for (const bool skinned : { false, true }) {
        const Figures &pass = passes[skinned];
        std::printf("== %s\n", skinned ? "with the skin" : "without the skin");
        std::printf("median: window mapped %.0f ms, start page loaded %.0f ms, help page loaded %.0f ms\n",
            median(pass.mapped), median(pass.loaded), median(pass.helped));
        std::printf("median PSS: all processes %.1f MiB (range %.1f-%.1f), browser %.1f, %.0f renderer(s) "
                    "%.1f, helpers %.1f; not from files %.1f MiB (range %.1f-%.1f)\n",
            median(pass.pss), *std::min_element(pass.pss.begin(), pass.pss.end()),
            *std::max_element(pass.pss.begin(), pass.pss.end()), median(pass.browser),
            median(pass.rendererCount), median(pass.renderers), median(pass.helpers), median(pass.own),
            *std::min_element(pass.own.begin(), pass.own.end()),
            *std::max_element(pass.own.begin(), pass.own.end()));
        std::printf("median: windows created in %.1f ms; the skin was %s\n", median(pass.created),
            pass.skinActive ? "active" : "not active");
    }
    QFile::remove(skinHere);
    std::printf("the skin adds %.0f ms to the window mapped (medians), %.1f ms to creating the windows\n",
        median(passes[1].mapped) - median(passes[0].mapped),
        median(passes[1].created) - median(passes[0].created));
    // The file pages (the engine's 60 MB library, the software GL of a display without a GPU) are
    // shared with every other process that maps them, so the total falls as other web engine
    // programs run beside this one; the part not from files does not move.
    return 0;
}
