#include "viewer/print_queue.h"

#include <QPageRanges>
#include <QPrinter>

namespace handbook {

QStringList PrintJob::options() const
{
    QStringList list;
    list << QStringLiteral("copies=%1").arg(copies);
    if (copies > 1)
        list << (collate ? QStringLiteral("collate=true") : QStringLiteral("collate=false"));
    if (!pageRanges.isEmpty())
        list << QStringLiteral("page-ranges=") + pageRanges;
    if (!sides.isEmpty())
        list << QStringLiteral("sides=") + sides;
    if (!media.isEmpty())
        list << QStringLiteral("media=") + media;
    if (!colorMode.isEmpty())
        list << QStringLiteral("print-color-mode=") + colorMode;
    return list;
}

PrintJob PrintJob::forPrinter(const QPrinter &printer, const QString &title, const QByteArray &pdf)
{
    PrintJob job;
    job.printer = printer.printerName();
    job.title = title;
    job.pdf = pdf;
    job.copies = std::max(1, printer.copyCount());
    job.collate = printer.collateCopies();
    if (printer.printRange() == QPrinter::PageRange) {
        QStringList ranges;
        for (const QPageRanges::Range &range : printer.pageRanges().toRangeList())
            ranges << (range.from == range.to ? QString::number(range.from)
                                              : QStringLiteral("%1-%2").arg(range.from).arg(range.to));
        job.pageRanges = ranges.join(u',');
    }
    const bool portrait = printer.pageLayout().orientation() == QPageLayout::Portrait;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        job.sides = QStringLiteral("one-sided");
        break;
    case QPrinter::DuplexLongSide:
        job.sides = QStringLiteral("two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        job.sides = QStringLiteral("two-sided-short-edge");
        break;
    case QPrinter::DuplexAuto:
        // Turned over along the long edge of the sheet as it is read.
        job.sides = portrait ? QStringLiteral("two-sided-long-edge") : QStringLiteral("two-sided-short-edge");
        break;
    }
    job.media = printer.pageLayout().pageSize().key();
    job.colorMode = printer.colorMode() == QPrinter::GrayScale ? QStringLiteral("monochrome") : QStringLiteral("color");
    return job;
}

} // namespace handbook
