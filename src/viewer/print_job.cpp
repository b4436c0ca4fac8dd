#include "viewer/print_queue.h"

#include <QPageRanges>
#include <QPrintEngine>
#include <QPrinter>

namespace handbook {

namespace {
constexpr qsizetype kTitleLength = 80;
} // namespace

QStringList PrintJob::options() const
{
    QStringList list = printerOptions;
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
    // The name comes from the page: it shows in the queue as one short line (IPP takes 255 bytes).
    QString name;
    for (const QChar c : title)
        name += c.category() == QChar::Other_Control ? u' ' : c;
    job.title = name.simplified().left(kTitleLength);
    job.pdf = pdf;
    job.copies = std::max(1, printer.copyCount());
    job.collate = printer.collateCopies();
    // The print system's own options the dialog keeps with its printer (its Properties, a page
    // range it leaves to the print system), as pairs of name and value.
    constexpr auto kPrintSystemOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    if (const QPrintEngine *engine = printer.printEngine()) {
        const QStringList pairs = engine->property(kPrintSystemOptions).toStringList();
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            job.printerOptions << pairs.at(i) + u'=' + pairs.at(i + 1);
    }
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
    // For a queue with a colour setting of its own the dialog leaves this at colour and keeps the
    // reader's choice with the printer's properties (above); so only grey is sent here.
    if (printer.colorMode() == QPrinter::GrayScale)
        job.colorMode = QStringLiteral("monochrome");
    return job;
}

} // namespace handbook
