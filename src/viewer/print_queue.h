#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QPrinter;

namespace handbook {

// One document for the print system, as the print dialog set it up: a PDF and the options the
// reader chose, by their standard (IPP) names.
struct PrintJob
{
    QString printer; // the queue, as the print dialog names it ("queue" or "queue/instance")
    QString title; // the job's name in the queue
    QByteArray pdf;
    QString pdfFile; // read in pieces instead of `pdf`, when given
    int copies = 1;
    QString pageRanges; // "1-3,5"; empty for every page
    QString sides; // one-sided, two-sided-long-edge, two-sided-short-edge; empty: the queue's own
    QString media; // the paper, "A4"; empty: the queue's own
    QString colorMode; // monochrome; empty: the queue's own, or the printer options' choice
    bool collate = true;
    // What the print dialog's printer properties set, name=value: sent first, so that the
    // choices above win where both name one option.
    QStringList printerOptions;

    // The options above as name=value pairs, in the order they are sent.
    QStringList options() const;

    // The job the print dialog's choice on `printer` asks for (its printer, copies, page range,
    // two-sided printing, paper, colour). The orientation and margins are the PDF's own: the
    // pages are laid out on them.
    static PrintJob forPrinter(const QPrinter &printer, const QString &title, const QByteArray &pdf);
};

// What became of a job.
struct PrintJobResult
{
    enum class Outcome {
        Queued, // the queue took the job and prints it
        Held, // the queue took the job but is stopped: it prints once the queue is started again
        Failed, // the job did not reach the queue: `error` says why
    };
    Outcome outcome = Outcome::Failed;
    int jobId = 0;
    QString error; // in Russian, for the reader
};

// Hands a PDF to the print system (CUPS, through libcups): the document as it is, not pages
// painted by the program. Blocks until the scheduler has the job or has refused it; thread-safe,
// so it is run off the window's thread. The scheduler is the one libcups is set up for (its
// client.conf, or CUPS_SERVER).
PrintJobResult sendToPrintQueue(const PrintJob &job);

} // namespace handbook
