// Start-up benchmark. Each run starts a fresh process that goes through the program's own
// start-up on the sample handbook, first without the skin, then with the built "Wood.asz" beside
// this executable (its program folder); the parent prints, per run and as medians of each: the
// time the three windows took to create (the skin is loaded and applied then), the time from
// process start to the main window on screen, to the start page loaded, to the help window's
// start page loaded, and the memory (PSS) of each of the program's processes once both viewers
// hold their pages.
//
// Then with the splash screen, as the program starts (the skin beside it), on all cores and
// again on two (cores 0 and 1, as `taskset -c 0,1` would): the time from process start to the
// splash screen on screen, to the movie's first frame drawn in its band, and to the main window
// on screen after a key has closed the splash (the key is sent 1.5 s after the first frame);
// the PSS of all the program's processes while the movie plays and 2 s after the splash has
// closed; and where the time to the first frame goes: the application object, the window set,
// the player's page loaded, the emulator's script and its compiled code asked for, the movie
// asked for (the code is compiled by then), the movie started. The runs above release the
// splash screen as soon as it exists.
//
//   bench_startup [runs] [extra web engine flags...]
// Extra flags (say --process-per-site) are handed to the web engine of the measured process, to
// compare a setting against the program's own.

#include "app/application.h"
#include "app/startup.h"
#include "help_window/tform3.h"
#include "main_window/tform1.h"
#include "splash/movie_player.h"
#include "splash/tlogo.h"
#include "support/process_memory.h"
#include "viewer/page_viewer.h"
#include "window_set/window_set.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMap>
#include <QProcess>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <sched.h>
#include <unistd.h>

namespace {

qint64 monotonicNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void mark(const char *what, qint64 ns)
{
    std::printf("%s %lld\n", what, static_cast<long long>(ns));
    std::fflush(stdout);
}

// Reports the first time a window comes on screen.
class ExposeWatcher final : public QObject
{
public:
    ExposeWatcher(QWidget *window, const char *what)
        : m_what(what)
    {
        window->winId();
        window->windowHandle()->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed() && !m_reported) {
            m_reported = true;
            mark(m_what, monotonicNs());
        }
        return false;
    }

private:
    const char *m_what;
    bool m_reported = false;
};

bool drawsSomething(const QImage &image)
{
    for (int y = 0; y < image.height(); y += 2) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); x += 2) {
            if ((line[x] & 0xffffff) != 0xffffff)
                return true;
        }
    }
    return false;
}

// Reports when the player's page asks for the emulator's script, its compiled code and the movie.
class RequestWatcher final : public QWebEngineUrlRequestInterceptor
{
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QString name = info.requestUrl().fileName();
        if (name == u"ruffle.js")
            mark("script", monotonicNs());
        else if (name.endsWith(u".wasm"))
            mark("wasm", monotonicNs());
        else if (name.endsWith(u".swf"))
            mark("movie", monotonicNs());
    }
};

// The splash screen's movie band, watched from outside: the player's page loaded, the files it
// asked for, the movie started (the page's title), the first frame drawn (the band's pixels,
// looked at every 10 ms).
class MovieWatcher final : public QObject
{
public:
    explicit MovieWatcher(TLogo *logo)
        : m_logo(logo)
    {
        QWebEngineView *view = logo->ui().ShockwaveFlash1->engineView();
        connect(view, &QWebEngineView::loadFinished, this, [](bool) { mark("page", monotonicNs()); });
        connect(view, &QWebEngineView::titleChanged, this, [](const QString &title) {
            if (title == u"playing")
                mark("playing", monotonicNs());
        });
        view->page()->setUrlRequestInterceptor(&m_requests);
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (!m_logo->isVisible())
                return;
            if (drawsSomething(
                    m_logo->ui().ShockwaveFlash1->grab().toImage().convertToFormat(QImage::Format_RGB32))) {
                mark("frame", monotonicNs());
                m_poll.stop();
            }
        });
        m_poll.start();
    }

private:
    TLogo *m_logo;
    RequestWatcher m_requests;
    QTimer m_poll;
};

int runChild(int argc, char **argv, bool withSplash)
{
    handbook::PageViewer::prepareProcess();
    handbook::MoviePlayer::prepareProcess();
    handbook::HandbookApplication app(argc, argv);
    mark("app", monotonicNs());
    const qint64 before = monotonicNs();
    handbook::createWindowSet();
    mark("windows", monotonicNs());
    std::printf("created %lld %d\n", static_cast<long long>(monotonicNs() - before),
        Form1->sSkinManager1().isActive() ? 1 : 0);
    std::fflush(stdout);
    const auto report = [&app](const handbook::PageViewer *viewer, const char *what) {
        QObject::connect(
            viewer->findChild<QWebEngineView *>(), &QWebEngineView::loadFinished, &app, [what](bool ok) {
                std::printf("%s %lld %d\n", what, static_cast<long long>(monotonicNs()), ok ? 1 : 0);
                std::fflush(stdout);
            });
    };
    report(Form1->ui().WebBrowser1, "loaded");
    report(Form3->ui().WebBrowser1, "help");
    std::unique_ptr<ExposeWatcher> splashShown;
    std::unique_ptr<MovieWatcher> movie;
    if (withSplash) {
        splashShown = std::make_unique<ExposeWatcher>(Logo, "splash");
        movie = std::make_unique<MovieWatcher>(Logo);
    } else {
        delete Logo;
        Logo = nullptr;
    }
    ExposeWatcher mainShown(Form1, "mapped");
    // The parent's commands on stdin: "key" types a key into the splash screen; the end of
    // input ends the program.
    auto *notifier = new QSocketNotifier(0, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char line[64] = {};
        const ssize_t got = ::read(0, line, sizeof line - 1);
        if (got <= 0) {
            app.quit();
            return;
        }
        if (Logo && QByteArray(line).startsWith("key")) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : Logo;
            QCoreApplication::postEvent(
                target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
        }
    });
    Form1->show();
    const int status = app.exec();
    movie.reset();
    splashShown.reset();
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

// Reads the child's "<what> <ns>" lines until `done` says enough; times in ms from t0.
template <typename Done>
void readMarks(QProcess &child, qint64 t0, QMap<QByteArray, double> &marks, Done done)
{
    while (!done() && child.waitForReadyRead(60000)) {
        while (child.canReadLine()) {
            const QList<QByteArray> words = child.readLine().trimmed().split(' ');
            if (words.size() >= 2 && !marks.contains(words.first()))
                marks.insert(words.first(), (words.at(1).toLongLong() - t0) / 1e6);
        }
    }
}

// Runs the program with its splash screen `runs` times, on the given cores (all when empty).
void benchSplash(int runs, const QProcessEnvironment &environment, const QList<int> &cores)
{
    QString where = QStringLiteral("all %1 cores").arg(QThread::idealThreadCount());
    if (!cores.isEmpty()) {
        QStringList names;
        for (int core : cores)
            names << QString::number(core);
        where = QStringLiteral("cores %1").arg(names.join(u','));
    }
    std::printf("\nwith the splash screen, %s, %d runs\n", qPrintable(where), runs);
    static const QList<QByteArray> phases { "app", "windows", "page", "script", "wasm", "movie", "playing",
        "frame" };
    QMap<QByteArray, QList<double>> phaseTimes;
    QList<double> splash, frame, mapped, closeToMapped, playing, after, playingOwn, afterOwn;
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(QStringLiteral(HANDBOOK_SAMPLE_DIR));
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!cores.isEmpty()) {
            child.setChildProcessModifier([cores] {
                cpu_set_t set;
                CPU_ZERO(&set);
                for (int core : cores)
                    CPU_SET(core, &set);
                sched_setaffinity(0, sizeof set, &set);
            });
        }
        const qint64 t0 = monotonicNs();
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--child") });
        QMap<QByteArray, double> marks;
        readMarks(child, t0, marks, [&marks] { return marks.contains("frame") && marks.contains("splash"); });
        // While the movie plays.
        QThread::msleep(1500);
        const QList<ProcessFigure> whilePlaying = measure(bench::processTree(child.processId()));
        const double keyMs = (monotonicNs() - t0) / 1e6;
        child.write("key\n");
        child.waitForBytesWritten(1000);
        readMarks(child, t0, marks, [&marks] { return marks.contains("mapped"); });
        QThread::msleep(2000);
        const QList<ProcessFigure> afterClosing = measure(bench::processTree(child.processId()));
        child.closeWriteChannel();
        if (!child.waitForFinished(10000))
            child.kill();

        const auto total = [](const QList<ProcessFigure> &figures) {
            qint64 kib = 0;
            for (const ProcessFigure &f : figures)
                kib += f.memory.pss;
            return mib(kib);
        };
        const auto notFromFiles = [](const QList<ProcessFigure> &figures) {
            qint64 kib = 0;
            for (const ProcessFigure &f : figures)
                kib += f.memory.pssAnon + f.memory.pssShmem;
            return mib(kib);
        };
        const auto byProcess = [](const QList<ProcessFigure> &figures) {
            QByteArray text;
            for (const ProcessFigure &f : figures)
                text += ' ' + f.kind.toUtf8() + ' ' + QByteArray::number(mib(f.memory.pss), 'f', 1);
            return text;
        };
        const double playingMiB = total(whilePlaying), afterMiB = total(afterClosing);
        const double playingOwnMiB = notFromFiles(whilePlaying), afterOwnMiB = notFromFiles(afterClosing);
        QByteArray line;
        for (const QByteArray &phase : phases) {
            line += ' ' + phase + ' ' + QByteArray::number(marks.value(phase, -1), 'f', 0);
            phaseTimes[phase] << marks.value(phase, -1);
        }
        std::printf(
            "run %d: splash mapped %.0f ms, first movie frame %.0f ms, key %.0f ms, main window mapped "
            "%.0f ms (%.0f ms after the key); PSS while playing %.1f MiB (%.1f not from files), 2 s after "
            "closing "
            "%.1f MiB (%.1f not from files)\n"
            "    from process start, ms:%s\n    PSS MiB while playing:%s\n    2 s after closing:%s\n",
            run + 1, marks.value("splash", -1), marks.value("frame", -1), keyMs, marks.value("mapped", -1),
            marks.value("mapped", -1) - keyMs, playingMiB, playingOwnMiB, afterMiB, afterOwnMiB,
            line.constData(), byProcess(whilePlaying).constData(), byProcess(afterClosing).constData());
        splash << marks.value("splash", -1);
        frame << marks.value("frame", -1);
        mapped << marks.value("mapped", -1);
        closeToMapped << marks.value("mapped", -1) - keyMs;
        playing << playingMiB;
        after << afterMiB;
        playingOwn << playingOwnMiB;
        afterOwn << afterOwnMiB;
    }
    QByteArray line;
    for (const QByteArray &phase : phases)
        line += ' ' + phase + ' ' + QByteArray::number(median(phaseTimes.value(phase)), 'f', 0);
    std::printf(
        "median (%s): splash mapped %.0f ms, first movie frame %.0f ms, main window mapped %.0f ms "
        "after the key; PSS of all processes while the movie plays %.1f MiB (%.1f not from files), 2 s "
        "after the splash closed %.1f MiB (%.1f not from files)\n    where the time to the first frame goes, "
        "ms from process start:%s\n",
        qPrintable(where), median(splash), median(frame), median(closeToMapped), median(playing),
        median(playingOwn), median(after), median(afterOwn), line.constData());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, true);
    if (argc > 1 && qstrcmp(argv[1], "--child-no-splash") == 0)
        return runChild(argc, argv, false);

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
            child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--child-no-splash") });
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
    std::printf("the skin adds %.0f ms to the window mapped (medians), %.1f ms to creating the windows\n",
        median(passes[1].mapped) - median(passes[0].mapped),
        median(passes[1].created) - median(passes[0].created));
    // The file pages (the engine's 60 MB library, the software GL of a display without a GPU) are
    // shared with every other process that maps them, so the total falls as other web engine
    // programs run beside this one; the part not from files does not move.

    // The splash screen's runs, with the skin beside the program as it ships.
    QFile::remove(skinHere);
    QFile::copy(QStringLiteral(HANDBOOK_WOOD_SKIN), skinHere);
    benchSplash(runs, environment, {});
    benchSplash(runs, environment, { 0, 1 });
    QFile::remove(skinHere);
    return 0;
}
