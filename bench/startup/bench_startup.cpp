// Start-up benchmark. Each run starts a fresh process that goes through the program's own
// start-up on the sample handbook, first without the skin, then with the built "Wood.asz" beside
// this executable (its program folder); the parent prints, per run and as medians of each: the
// time the three windows took to create (the skin is loaded and applied then), the time from
// process start to the main window on screen, to the start page loaded, to the help window's
// start page loaded, and the memory (PSS) of each of the program's processes once both viewers
// hold their pages. These runs release the splash screen as soon as it exists.
//
// Then with the splash screen, as the program starts (the skin beside it), on every CPU this
// process may use (as `taskset` left it) and again on the first two of them: the time from
// process start to the splash screen on screen, to the movie's first frame drawn in its band
// (whatever draws it), to the main window on screen and to its start page there after a key has
// closed the splash (the key is sent 1.5 s after the first frame); the PSS of all the program's
// processes while the movie plays and, settled, some seconds after the start page; and where the
// time to the first frame goes: the application object, the window set, the player's page
// loaded, the emulator's script and its compiled code asked for, the movie file asked for (by
// the floor; the program hands its player the bytes), the movie started. The program runs twice in each
// round: a later start, whose cache folder (the XDG_CACHE_HOME of all its later starts) an earlier start has
// filled, and a first start with an empty one (empty for the toolkit too: the GL shader and font caches live
// there as well); so does each baseline. Each start begins once every process of the start before has ended.
// Beside it, in the same rounds, run the two floors that the program is measured against, each
// printed with its ratio: floor_player (a bare 495x252 window with one web view on the player's
// page and movie) for the splash screen, the first frame and the memory while playing, and
// floor_page (a bare QWebEngineView application on the start page) for the settled memory.
//
//   bench_startup [runs] [--splash-only] [--settle=SECONDS] [--baseline=BENCH] [extra web engine flags...]
// runs: 7 by default. --splash-only skips the runs without the splash screen. --settle: how long
// after the start page the settled memory is read, 15 s by default. --baseline: another build's
// bench_startup, whose program runs in the same rounds (an interleaved A/B comparison); may be
// given more than once. Extra
// flags (say --process-per-site) are handed to the web engine of the measured processes, to
// compare a setting against the program's own.

#include "app/application.h"
#include "app/startup.h"
#include "help_window/tform3.h"
#include "main_window/tform1.h"
#include "splash/movie_player.h"
#include "splash/tlogo.h"
#include "startup/startup_marks.h"
#include "support/process_memory.h"
#include "support/splash_parts.h"
#include "viewer/page_viewer.h"
#include "window_set/window_set.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMap>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include <sched.h>
#include <unistd.h>

namespace {

using bench::drawsSomething;
using bench::ExposeWatcher;
using bench::mark;
using bench::monotonicNs;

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
        QWebEngineView *view = SplashParts::view(*logo->ui().ShockwaveFlash1);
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
    // Start-up puts the splash screen on screen while it makes the window set: it is watched
    // from its creation.
    std::unique_ptr<ExposeWatcher> splashShown;
    std::unique_ptr<MovieWatcher> movie;
    const auto created = [&](QWidget *window) {
        mark(window == Form1 ? "Form1" : window == Logo ? "Logo" : "Form3", monotonicNs());
        if (window == Logo && withSplash) {
            splashShown = std::make_unique<ExposeWatcher>(Logo, "splash");
            movie = std::make_unique<MovieWatcher>(Logo);
        }
    };
    if (withSplash)
        handbook::startWindowSet(created);
    else
        handbook::createWindowSet(created);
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
    if (!withSplash) {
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

// What one start of a program under the bench is asked to show.
enum class Mode {
    Program, // the splash screen, a key, the main window, then (when settleMs > 0) settled memory
    FloorPlayer, // the bare player window: on screen, first frame, memory while playing
    FloorPage, // the bare page window: on screen, page loaded, settled memory
};

struct Start
{
    QMap<QByteArray, double> marks; // ms from process start
    double keyMs = -1;
    double playing = -1, playingOwn = -1, settled = -1, settledOwn = -1; // MiB
    QByteArray playingBy, settledBy;
};

double totalMiB(const QList<ProcessFigure> &figures)
{
    qint64 kib = 0;
    for (const ProcessFigure &f : figures)
        kib += f.memory.pss;
    return mib(kib);
}

double notFromFilesMiB(const QList<ProcessFigure> &figures)
{
    qint64 kib = 0;
    for (const ProcessFigure &f : figures)
        kib += f.memory.pssAnon + f.memory.pssShmem;
    return mib(kib);
}

QByteArray byProcess(const QList<ProcessFigure> &figures)
{
    QByteArray text;
    for (const ProcessFigure &f : figures)
        text += ' ' + f.kind.toUtf8() + ' ' + QByteArray::number(mib(f.memory.pss), 'f', 1);
    return text;
}

// Whether a process still runs (a zombie has already let go of its memory and its CPU).
bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end >= 0 && text.mid(end + 2, 1) != "Z";
}

void waitUntilGone(const QList<qint64> &processes)
{
    QElapsedTimer waited;
    waited.start();
    while (std::any_of(processes.begin(), processes.end(), running) && waited.elapsed() < 10000)
        QThread::msleep(5);
}

Start startOnce(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
    const QList<int> &cores, Mode mode, int settleMs)
{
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
    Start start;
    const qint64 t0 = bench::monotonicNs();
    child.start(program, arguments);
    auto &marks = start.marks;
    const auto measureSettled = [&] {
        QThread::msleep(settleMs);
        const QList<ProcessFigure> figures = measure(bench::processTree(child.processId()));
        start.settled = totalMiB(figures);
        start.settledOwn = notFromFilesMiB(figures);
        start.settledBy = byProcess(figures);
    };
    if (mode == Mode::FloorPage) {
        readMarks(
            child, t0, marks, [&marks] { return marks.contains("loaded") && marks.contains("mapped"); });
        measureSettled();
    } else {
        readMarks(child, t0, marks, [&marks] { return marks.contains("frame") && marks.contains("splash"); });
        // While the movie plays.
        QThread::msleep(1500);
        const QList<ProcessFigure> figures = measure(bench::processTree(child.processId()));
        start.playing = totalMiB(figures);
        start.playingOwn = notFromFilesMiB(figures);
        start.playingBy = byProcess(figures);
        if (mode == Mode::Program) {
            start.keyMs = (bench::monotonicNs() - t0) / 1e6;
            child.write("key\n");
            child.waitForBytesWritten(1000);
            readMarks(
                child, t0, marks, [&marks] { return marks.contains("mapped") && marks.contains("loaded"); });
            if (settleMs > 0)
                measureSettled();
        }
    }
    // The engine's helpers outlive the browser process by a little; the next start must not
    // share the cores with their exit.
    const QList<qint64> tree = bench::processTree(child.processId());
    child.closeWriteChannel();
    if (!child.waitForFinished(10000))
        child.kill();
    waitUntilGone(tree);
    return start;
}

// One program under the bench, with every start's figures.
struct Subject
{
    QString name;
    QString program;
    QStringList arguments;
    Mode mode = Mode::Program;
    bool emptyCache = false; // a first start: the user's cache folder empty
    bool settles = true;
    QList<Start> starts;

    QList<double> figure(const std::function<double(const Start &)> &of) const
    {
        QList<double> values;
        for (const Start &s : starts)
            values << of(s);
        return values;
    }
    double markMedian(const QByteArray &what) const
    {
        return median(figure([&what](const Start &s) { return s.marks.value(what, -1); }));
    }
};

QString describe(const QList<int> &cores)
{
    QStringList names;
    for (int core : cores)
        names << QString::number(core);
    return QStringLiteral("cores %1").arg(names.join(u','));
}

// Runs the program with its splash screen and the two floors `runs` times on the given cores,
// taken in turn so that a machine busy with other work weighs on all of them alike. Each
// program's later starts share one cache folder, filled by a start before the first run (the
// floors use the program's); each first start gets an empty one.
void benchSplash(int runs, const QProcessEnvironment &environment, const QList<int> &cores, int settleMs,
    const QStringList &baselines)
{
    std::printf("\nwith the splash screen, %s, %d runs; settled memory %d ms after the start page\n",
        qPrintable(describe(cores)), runs, settleMs);
    const QString here = QCoreApplication::applicationDirPath();
    const auto subject = [](const QString &name, const QString &program, const QStringList &arguments,
                             Mode mode, bool emptyCache = false) {
        Subject s;
        s.name = name;
        s.program = program;
        s.arguments = arguments;
        s.mode = mode;
        s.emptyCache = emptyCache;
        s.settles = !emptyCache;
        return s;
    };
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList child { QStringLiteral("--child") };
    QList<Subject> subjects {
        subject(QStringLiteral("floor: bare player window"), here + QStringLiteral("/floor_player"), {},
            Mode::FloorPlayer),
        subject(QStringLiteral("floor: bare page window"), here + QStringLiteral("/floor_page"), {},
            Mode::FloorPage),
        subject(QStringLiteral("program, later starts"), self, child, Mode::Program),
        subject(QStringLiteral("program, first start"), self, child, Mode::Program, true),
    };
    for (const QString &baseline : baselines) {
        subjects.append(subject(
            QStringLiteral("baseline %1, later starts").arg(baseline), baseline, child, Mode::Program));
        subjects.append(subject(
            QStringLiteral("baseline %1, first start").arg(baseline), baseline, child, Mode::Program, true));
    }
    // One cache folder for the later starts of each program (the floors take the program's): the
    // snapshot is kept for one movie, player and key at a time, so programs that key it apart
    // would take each other's away.
    QMap<QString, std::shared_ptr<QTemporaryDir>> laterCaches;
    const auto laterEnvironment = [&](const QString &program) {
        std::shared_ptr<QTemporaryDir> &cache = laterCaches[program];
        QProcessEnvironment later = environment;
        if (!cache) {
            cache = std::make_shared<QTemporaryDir>();
            later.insert(QStringLiteral("XDG_CACHE_HOME"), cache->path());
            startOnce(program, child, later, cores, Mode::Program, 0);
        }
        later.insert(QStringLiteral("XDG_CACHE_HOME"), cache->path());
        return later;
    };

    static const QList<QByteArray> phases { "app", "Form1", "Logo", "Form3", "windows", "splash", "page",
        "script", "wasm", "movie", "playing", "frame", "loaded" };
    for (int run = 0; run < runs; ++run) {
        for (Subject &subject : subjects) {
            QTemporaryDir emptyCache;
            QProcessEnvironment env
                = laterEnvironment(subject.mode == Mode::Program ? subject.program : self);
            if (subject.emptyCache)
                env.insert(QStringLiteral("XDG_CACHE_HOME"), emptyCache.path());
            const Start s = startOnce(
                subject.program, subject.arguments, env, cores, subject.mode, subject.settles ? settleMs : 0);
            subject.starts << s;
            QByteArray line;
            for (const QByteArray &phase : phases) {
                if (s.marks.contains(phase))
                    line += ' ' + phase + ' ' + QByteArray::number(s.marks.value(phase), 'f', 0);
            }
            std::printf("run %d, %s:%s", run + 1, qPrintable(subject.name), line.constData());
            if (s.keyMs >= 0)
                std::printf("; key %.0f, main window mapped %.0f ms after it", s.keyMs,
                    s.marks.value("mapped", -1) - s.keyMs);
            if (s.playing >= 0)
                std::printf("\n    PSS MiB while playing %.1f (%.1f not from files):%s", s.playing,
                    s.playingOwn, s.playingBy.constData());
            if (s.settled >= 0)
                std::printf("\n    PSS MiB settled %.1f (%.1f not from files):%s", s.settled, s.settledOwn,
                    s.settledBy.constData());
            std::printf("\n");
            std::fflush(stdout);
        }
    }

    const Subject &player = subjects.at(0);
    const Subject &page = subjects.at(1);
    const auto ratio = [](double value, double floor) {
        return floor > 0 && value >= 0 ? QByteArray::number(value / floor, 'f', 2) : QByteArray("-");
    };
    std::printf("median (%s):\n", qPrintable(describe(cores)));
    std::printf("  floors: player window on screen %.0f ms, first frame %.0f ms, PSS while playing %.1f MiB "
                "(%.1f not from files); page window on screen %.0f ms, page loaded %.0f ms, PSS settled %.1f "
                "MiB (%.1f not from files)\n",
        player.markMedian("splash"), player.markMedian("frame"),
        median(player.figure([](const Start &s) { return s.playing; })),
        median(player.figure([](const Start &s) { return s.playingOwn; })), page.markMedian("mapped"),
        page.markMedian("loaded"), median(page.figure([](const Start &s) { return s.settled; })),
        median(page.figure([](const Start &s) { return s.settledOwn; })));
    const double floorSplash = player.markMedian("splash"), floorFrame = player.markMedian("frame");
    const double floorPlaying = median(player.figure([](const Start &s) { return s.playing; }));
    const double floorSettled = median(page.figure([](const Start &s) { return s.settled; }));
    const double floorSettledOwn = median(page.figure([](const Start &s) { return s.settledOwn; }));
    for (const Subject &subject : subjects.mid(2)) {
        const double splash = subject.markMedian("splash"), frame = subject.markMedian("frame");
        const double playing = median(subject.figure([](const Start &s) { return s.playing; }));
        const double afterKey
            = median(subject.figure([](const Start &s) { return s.marks.value("mapped") - s.keyMs; }));
        const double pageAfterKey = median(subject.figure([](const Start &s) {
            return std::max(s.marks.value("mapped"), s.marks.value("loaded")) - s.keyMs;
        }));
        std::printf(
            "  %s: splash on screen %.0f ms (x%s), first movie frame %.0f ms (x%s), main window on "
            "screen %.0f ms and with its start page %.0f ms after the key; PSS while playing %.1f MiB "
            "(x%s, %.1f not from files)",
            qPrintable(subject.name), splash, ratio(splash, floorSplash).constData(), frame,
            ratio(frame, floorFrame).constData(), afterKey, pageAfterKey, playing,
            ratio(playing, floorPlaying).constData(),
            median(subject.figure([](const Start &s) { return s.playingOwn; })));
        if (subject.settles) {
            const double settled = median(subject.figure([](const Start &s) { return s.settled; }));
            const double settledOwn = median(subject.figure([](const Start &s) { return s.settledOwn; }));
            std::printf(", settled %.1f MiB (x%s), %.1f not from files (x%s)", settled,
                ratio(settled, floorSettled).constData(), settledOwn,
                ratio(settledOwn, floorSettledOwn).constData());
        }
        // A phase a program does not go through is left out (the program hands its player the
        // movie's bytes, so it never asks for the movie file).
        QByteArray line;
        for (const QByteArray &phase : phases) {
            const double median = subject.markMedian(phase);
            if (median >= 0)
                line += ' ' + phase + ' ' + QByteArray::number(median, 'f', 0);
        }
        std::printf("\n    where the time goes, ms from process start:%s\n", line.constData());
    }
    std::fflush(stdout);
}

// The CPUs this process may run on, as `taskset` left them.
QList<int> allowedCores()
{
    QList<int> cores;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int core = 0; core < CPU_SETSIZE; ++core) {
            if (CPU_ISSET(core, &set))
                cores << core;
        }
    }
    return cores;
}

} // namespace

int benchWithoutSplash(int runs, const QProcessEnvironment &environment)
{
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

    return 0;
}

int benchWithSplash(
    int runs, const QProcessEnvironment &environment, int settleMs, const QStringList &baselines)
{
    // The splash screen's runs, with the skin beside the program as it ships: on every core this
    // process may use, then on the first two of them.
    const QString skinHere = QCoreApplication::applicationDirPath() + QStringLiteral("/Wood.asz");
    QFile::remove(skinHere);
    QFile::copy(QStringLiteral(HANDBOOK_WOOD_SKIN), skinHere);
    const QList<int> cores = allowedCores();
    if (cores.size() > 2)
        benchSplash(runs, environment, cores, settleMs, baselines);
    benchSplash(runs, environment, cores.mid(0, 2), settleMs, baselines);
    QFile::remove(skinHere);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, true);
    if (argc > 1 && qstrcmp(argv[1], "--child-no-splash") == 0)
        return runChild(argc, argv, false);

    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 7;
    if (!args.isEmpty() && args.first().toInt() > 0)
        runs = args.takeFirst().toInt();
    int settleMs = 15000;
    QStringList baselines;
    bool splashOnly = false;
    for (;;) {
        const QString option = args.value(0);
        if (option == u"--splash-only")
            splashOnly = true;
        else if (option.startsWith(u"--settle="))
            settleMs = qRound(option.mid(9).toDouble() * 1000);
        else if (option.startsWith(u"--baseline="))
            baselines << option.mid(11);
        else
            break;
        args.removeFirst();
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!args.isEmpty())
        environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
            (environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")) + u' ' + args.join(u' '))
                .trimmed());
    if (!splashOnly && benchWithoutSplash(runs, environment) != 0)
        return 1;
    return benchWithSplash(runs, environment, settleMs, baselines);
}
