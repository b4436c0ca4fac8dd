// Page-open benchmark of the viewer: time from Navigate to loadFinished over many navigations
// between generated archives of about 100 KB with four pictures, beside the same pages as plain
// HTML files; link clicks between archives (a load from the page, as the viewer follows them,
// against the scheme's redirect);
// a 50 MB archive and the longest stall of the GUI thread while it opens; the memory of all
// processes before and after 1,000 navigations. Prints figures, asserts nothing.
// --navigations N: N navigations per series (200 unless given; the memory run is five series),
// for the many short rounds of an interleaved comparison of two builds.
#include "support/large_archive.h"
#include "support/process_memory.h"
#include "viewer/page_server.h"
#include "viewer/page_viewer.h"

#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <unistd.h>

using handbook::PageViewer;

namespace {

constexpr int kPages = 8;
constexpr int kPictures = 4;
constexpr int kDefaultRounds = 200;
constexpr int kMemorySeries = 5;

QByteArray picture(int seed)
{
    QImage image(100, 60, QImage::Format_RGB32);
    QRandomGenerator random(static_cast<quint32>(seed));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray html(int page, const QByteArray &pictureFolder)
{
    QByteArray out = "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">"
                     "<style>body{margin:0} a{display:block;height:40px}</style></head><body>";
    out += "<a href=\"page" + QByteArray::number((page + 1) % kPages) + ".mht\">next</a>";
    for (int i = 0; i < kPictures; ++i)
        out += "<img src=\"" + pictureFolder + "/image" + QByteArray::number(i)
            + ".png\" width=100 height=60>";
    // Windows-1251 Cyrillic text, as the handbook's pages have.
    for (int i = 0; i < 60; ++i)
        out += "<p>\xcf\xee\xe3\xf0\xf3\xe7\xf7\xe8\xea \xe2\xe8\xeb\xee\xf7\xed\xfb\xe9: "
               "\xef\xf0\xee\xe2\xe5\xf0\xea\xe0 \xf2\xee\xf0\xec\xee\xe7\xee\xe2 "
            + QByteArray::number(i) + "</p>";
    return out + "</body></html>";
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

// page<N>.mht, and page<N>.html with page<N>_files/ beside it: the same content.
qint64 writePages(const QDir &dir)
{
    qint64 archiveBytes = 0;
    for (int p = 0; p < kPages; ++p) {
        const QByteArray name = "page" + QByteArray::number(p);
        QByteArray mht = "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"=_b\"\r\n\r\n"
                         "--=_b\r\nContent-Location: file:///C:/H/"
            + name
            + ".htm\r\n"
              "Content-Transfer-Encoding: base64\r\nContent-Type: text/html; charset=\"windows-1251\"\r\n\r\n"
            + base64Lines(html(p, name + ".files"));
        dir.mkdir(QString::fromLatin1(name + "_files"));
        for (int i = 0; i < kPictures; ++i) {
            const QByteArray png = picture(p * 10 + i);
            const QByteArray file = "image" + QByteArray::number(i) + ".png";
            mht += "--=_b\r\nContent-Location: file:///C:/H/" + name + ".files/" + file
                + "\r\nContent-Transfer-Encoding: base64\r\nContent-Type: image/png\r\n\r\n"
                + base64Lines(png);
            QFile out(dir.filePath(QString::fromLatin1(name + "_files/" + file)));
            out.open(QIODevice::WriteOnly);
            out.write(png);
        }
        mht += "--=_b--\r\n";
        QFile archive(dir.filePath(QString::fromLatin1(name + ".mht")));
        archive.open(QIODevice::WriteOnly);
        archive.write(mht);
        archiveBytes += mht.size();
        QFile plain(dir.filePath(QString::fromLatin1(name + ".html")));
        plain.open(QIODevice::WriteOnly);
        QByteArray page = html(p, name + "_files");
        page.replace(".mht\"", ".html\"");
        plain.write(page);
    }
    return archiveBytes / kPages;
}

// Milliseconds from the call to loadFinished.
double timedLoad(QWebEngineView *view, const std::function<void()> &start)
{
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    QElapsedTimer timer;
    timer.start();
    start();
    if (!finished.wait(30000))
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

struct Figures
{
    double median = 0;
    double worst = 0;
};

Figures figures(QList<double> times)
{
    std::sort(times.begin(), times.end());
    if (times.isEmpty())
        return {};
    return { times.at(times.size() / 2), times.last() };
}

// PSS of this process and every process under it (the web engine's zygotes and renderers), in MB.
double pssMegabytes()
{
    return bench::treePssKiB(::getpid()) / 1024.0;
}

void print(const char *what, const Figures &f, const Figures *base = nullptr)
{
    std::printf("%-52s median %7.2f ms   worst %7.2f ms", what, f.median, f.worst);
    if (base && base->median > 0)
        std::printf("   ratio to HTML %.2f", f.median / base->median);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    handbook::PageViewer::prepareProcess();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption navigations(QStringLiteral("navigations"),
        QStringLiteral("Navigations per series (%1).").arg(kDefaultRounds), QStringLiteral("N"),
        QString::number(kDefaultRounds));
    parser.addOption(navigations);
    parser.process(app);
    bool valid = false;
    const int rounds = parser.value(navigations).toInt(&valid);
    if (!valid || rounds < 2)
        parser.showHelp(1);
    const int memoryNavigations = kMemorySeries * rounds;

    QTemporaryDir temp;
    const QDir dir(temp.path());
    // The viewer follows links only within the working directory's folders.
    QDir::setCurrent(temp.path());
    const qint64 averageArchive = writePages(dir);
    std::printf("%d archives of %.0f KB average, %d pictures each; %d navigations per series\n", kPages,
        averageArchive / 1024.0, kPictures, rounds);

    PageViewer viewer;
    viewer.resize(800, 600);
    viewer.show();
    if (!QTest::qWaitForWindowExposed(&viewer))
        return 1;
    QWebEngineView *view = viewer.findChild<QWebEngineView *>();
    auto page = [&](int i, const char *suffix) {
        return dir.filePath(QStringLiteral("page%1.%2").arg(i).arg(QLatin1String(suffix)));
    };

    const double first = timedLoad(view, [&] { viewer.Navigate(page(0, "mht")); });
    std::printf("%-52s %7.2f ms\n", "first archive (starts the renderer)", first);

    QList<double> archiveTimes, htmlTimes;
    timedLoad(view, [&] { viewer.Navigate(page(1, "html")); }); // warm the file:// side too
    for (int i = 0; i < rounds; ++i)
        htmlTimes.append(timedLoad(view, [&] { viewer.Navigate(page(i % kPages, "html")); }));
    timedLoad(view, [&] { viewer.Navigate(page(1, "mht")); });
    for (int i = 0; i < rounds; ++i)
        archiveTimes.append(timedLoad(view, [&] { viewer.Navigate(page(i % kPages, "mht")); }));
    const Figures htmlFigures = figures(htmlTimes);
    print("Navigate, plain HTML pages", htmlFigures);
    const Figures archiveFigures = figures(archiveTimes);
    print("Navigate, archives", archiveFigures, &htmlFigures);

    // Link clicks from archive to archive: the link bar is the top 40 px of every page.
    auto clicks = [&](QWebEngineView *target) {
        QList<double> times;
        for (int i = 0; i < rounds / 2; ++i)
            times.append(timedLoad(target,
                [&] { QTest::mouseClick(target->focusProxy(), Qt::LeftButton, {}, QPoint(20, 20)); }));
        return figures(times);
    };
    timedLoad(view, [&] { viewer.Navigate(page(0, "mht")); });
    print("link click, archive to archive (load from the page)", clicks(view));

    // A view with a plain page lets every link through to the scheme, which redirects it.
    QWebEngineView other;
    other.resize(800, 600);
    other.show();
    if (!QTest::qWaitForWindowExposed(&other))
        return 1;
    timedLoad(&other,
        [&] { other.load(handbook::PageServer::of(other.page()->profile()).urlFor(page(0, "mht"))); });
    timedLoad(&other,
        [&] { other.load(handbook::PageServer::of(other.page()->profile()).urlFor(page(1, "mht"))); });
    print("link click, archive to archive (scheme redirect)", clicks(&other));
    other.hide();

    // A 50 MB archive, and the longest time the GUI thread gave no timer a turn meanwhile.
    const QString huge = dir.filePath(QStringLiteral("huge.mht"));
    if (!fixture::writeLargeArchive(huge, 50 * 1024 * 1024))
        return 1;
    QElapsedTimer gap;
    qint64 longestGap = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(
        &tick, &QTimer::timeout, &tick, [&] { longestGap = std::max(longestGap, gap.restart()); });
    gap.start();
    tick.start();
    const double hugeTime = timedLoad(view, [&] { viewer.Navigate(huge); });
    tick.stop();
    std::printf("%-52s %7.2f ms, longest GUI stall %lld ms\n", "50 MB archive, Navigate to loadFinished",
        hugeTime, static_cast<long long>(longestGap));

    // Memory over 1,000 navigations between the archives and the start page kind of page.
    for (int i = 0; i < 20; ++i)
        timedLoad(view, [&] { viewer.Navigate(page(i % kPages, i % 4 == 0 ? "html" : "mht")); });
    const double before = pssMegabytes();
    QList<double> longRun;
    for (int i = 0; i < memoryNavigations; ++i)
        longRun.append(
            timedLoad(view, [&] { viewer.Navigate(page(i % kPages, i % 4 == 0 ? "html" : "mht")); }));
    const double after = pssMegabytes();
    std::printf("PSS of all processes: %.1f MB before, %.1f MB after %d navigations (%+.1f MB)\n", before,
        after, memoryNavigations, after - before);
    print("  those navigations", figures(longRun));
    return 0;
}
