// Print benchmark on a real print queue (a private scheduler of scripts/with-cups.sh, which this
// program starts itself around it): from Print in the print dialog to the job's PDF written by the
// queue, for one topic page of the sample handbook and for 20 of its topics printed as one
// document; the memory of the program's processes before and at most during each print; the time
// the print preview takes to make 20 sheets and to page through them. Prints figures, asserts
// nothing.
#include "support/process_memory.h"
#include "viewer/page_viewer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <functional>

namespace {

constexpr int kTopics = 20;
constexpr int kTimeoutMs = 120000;

qint64 treePssKiB()
{
    qint64 total = 0;
    for (qint64 pid : bench::processTree(QCoreApplication::applicationPid()))
        total += bench::pssKiB(pid);
    return total;
}

// Keeps the event loop running until `done`, sampling the memory of the process tree; the
// largest sample in KiB, or -1 when `done` never came.
qint64 runUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    qint64 peak = treePssKiB();
    while (!done()) {
        if (clock.elapsed() > kTimeoutMs)
            return -1;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        peak = std::max(peak, treePssKiB());
    }
    return peak;
}

int jobCount(const QString &out)
{
    return static_cast<int>(QDir(out).entryList({ QStringLiteral("job-*.pdf") }, QDir::Files).size());
}

// Accepts the next print dialog as it is (the queue is the default printer); the clock starts then.
void acceptDialogSoon(QElapsedTimer &clock)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &clock] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        clock.start();
        dialog->accept();
    });
    poll->start(10);
}

void measurePrint(const char *what, const QString &out, const std::function<void()> &print)
{
    const int before = jobCount(out);
    const qint64 memoryBefore = treePssKiB();
    QElapsedTimer clock;
    acceptDialogSoon(clock);
    print();
    const qint64 peak = runUntil([&] { return jobCount(out) > before; });
    if (peak < 0) {
        std::printf("%-34s no job within %d s\n", what, kTimeoutMs / 1000);
        return;
    }
    const qint64 elapsed = clock.elapsed();
    const QFileInfoList written
        = QDir(out).entryInfoList({ QStringLiteral("job-*.pdf") }, QDir::Files, QDir::Time);
    std::printf("%-34s %6lld ms to the job's PDF (%lld KB); memory %lld MB before, at most %+lld MB during\n",
        what, static_cast<long long>(elapsed), static_cast<long long>(written.value(0).size() / 1024),
        static_cast<long long>(memoryBefore / 1024), static_cast<long long>((peak - memoryBefore) / 1024));
}

int runInside()
{
    const QString out = qEnvironmentVariable("HANDBOOK_PRINT_OUT");
    QDir::setCurrent(QStringLiteral(HANDBOOK_SAMPLE_DIR));
    handbook::PageViewer viewer;
    viewer.resize(800, 600);
    viewer.show();
    if (!QTest::qWaitForWindowExposed(&viewer))
        return 1;
    auto *view = viewer.findChild<QWebEngineView *>();
    const QString topic = QDir::current().filePath(QStringLiteral("teoria/19.mht"));
    viewer.Navigate(topic);
    if (runUntil([&] { return !view->title().isEmpty() && !view->page()->isLoading(); }) < 0)
        return 1;

    QList<handbook::PrintedTopic> topics;
    for (int page = 1; page <= kTopics; ++page)
        topics << handbook::PrintedTopic { QDir::current().filePath(
                                               QStringLiteral("teoria/%1.mht").arg(page)),
            QStringLiteral("page %1").arg(page) };

    for (int round = 0; round < 3; ++round) {
        measurePrint("topic page (toolbar print)", out, [&] {
            viewer.ExecWB(
                handbook::PageViewer::OLECMDID_PRINT, handbook::PageViewer::OLECMDEXECOPT_PROMPTUSER);
        });
        measurePrint(
            "20 topics as one document", out, [&] { viewer.PrintPages(topics, QStringLiteral("20")); });
    }

    // The preview: its 20 sheets made, then shown one after another.
    QElapsedTimer making;
    qint64 madeMs = -1;
    qint64 pagedMs = -1;
    int sheets = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        auto *widget = preview ? preview->findChild<QPrintPreviewWidget *>() : nullptr;
        if (!widget || !preview->isEnabled() || widget->pageCount() == 0)
            return;
        poll.stop();
        madeMs = making.elapsed();
        sheets = widget->pageCount();
        widget->setViewMode(QPrintPreviewWidget::SinglePageView);
        QElapsedTimer paging;
        paging.start();
        for (int page = 1; page <= sheets; ++page) {
            widget->setCurrentPage(page);
            widget->grab(); // painted, as the reader sees it
        }
        pagedMs = paging.elapsed();
        preview->reject();
    });
    poll.start(10);
    const qint64 memoryBefore = treePssKiB();
    making.start();
    qint64 peak = 0;
    QTimer::singleShot(0, &viewer, [&] { viewer.PreviewPages(topics, QStringLiteral("20")); });
    peak = runUntil([&] { return pagedMs >= 0; });
    std::printf("preview of 20 topics: %d sheets made in %lld ms, paged through in %lld ms (%.0f ms a "
                "sheet); memory at most %+lld MB\n",
        sheets, static_cast<long long>(madeMs), static_cast<long long>(pagedMs),
        sheets ? static_cast<double>(pagedMs) / sheets : 0.0,
        static_cast<long long>((peak - memoryBefore) / 1024));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("HANDBOOK_PRINT_OUT")) {
        // Beside a print scheduler of its own, never the machine's printers.
        QProcess inside;
        inside.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList arguments { QString::fromLocal8Bit(argv[0]) };
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        inside.start(QStringLiteral(HANDBOOK_SOURCE_DIR "/scripts/with-cups.sh"), arguments);
        inside.waitForFinished(-1);
        return inside.exitCode();
    }
    handbook::PageViewer::prepareProcess();
    QApplication app(argc, argv);
    return runInside();
}
