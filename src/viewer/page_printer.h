#pragma once

#include "viewer/pages_to_pdf.h"
#include "viewer/print_queue.h"

#include <QObject>

#include <functional>
#include <memory>

class QEventLoop;
class QPrinter;
class QTemporaryDir;
class QWebEngineView;
class QWidget;

namespace handbook {

class PageServer;
struct PrintJobResult;

// Prints through the print dialog, either the document of a web view or a set of pages as one
// document (a chapter: each page from a new sheet). What is printed is always the engine's own
// PDF, so text stays text: a PDF file gets it as it is; a printer gets it through the print
// system (print_queue.h) with what the reader chose in the dialog, sent off the window's thread.
// Page backgrounds are left off; pictures and text are kept. One print runs at a time: a request
// while one is still running is refused quietly. The print preview shows the pages on the same
// printer settings as the print dialog (paper, margins, orientation) and can print from there the
// same way. A failure is reported once a print ends, in one message (core/errors.h).
class PagePrinter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PagePrinter)
public:
    PagePrinter(QWebEngineView *view, PageServer &server);
    ~PagePrinter() override;

    // Offers the print dialog and starts printing if the user confirms. Returns false when a
    // print is already running (nothing is shown then).
    bool printWithDialog();
    // Offers the print preview; false when a print is already running (nothing is shown then).
    bool previewWithDialog();
    // As the two above, for the pages of `topics`, one after another; `title` names the job.
    // Pages that are missing or damaged are left out and named in one message afterwards.
    bool printPagesWithDialog(const QList<PrintedTopic> &topics, const QString &title);
    bool previewPagesWithDialog(const QList<PrintedTopic> &topics, const QString &title);

private:
    QPrinter &printer();
    // Prints on `target` as the print dialog's choice asks: the view's page, or the set.
    void start(QPrinter *target);
    void startPages(QPrinter *target);
    // The preview's request for its pages, or for the print it was asked for: the engine paints
    // later, the preview expects the pages when this returns, so it waits for the engine here.
    void paintForPreview(QPrinter *target, QWidget *preview, int printResolution);
    void paintPagesForPreview(QPrinter *target, QWidget *preview, int printResolution);
    bool runPreview(const std::function<void(QPrinter *, QWidget *, int)> &paint);
    // Hands a job to the print system; delivered() follows with its outcome.
    void send(PrintJob job);
    void delivered(const PrintJobResult &result, const QString &printer);
    void waitWhilePrinting(QWidget *preview);
    // A fresh folder for a set's PDFs; false (and a message) when none can be made.
    bool newSpool();
    void done();

    QWebEngineView *m_view = nullptr;
    PageServer &m_server;
    std::unique_ptr<QPrinter> m_printer;
    PagesToPdf *m_pages = nullptr;
    QList<PrintedTopic> m_topics; // the set being printed or previewed
    std::unique_ptr<QTemporaryDir> m_spool; // the set's PDFs, until the next set
    QString m_title;
    QStringList m_messages; // what the reader is told once the print ends
    bool m_printing = false;
    QEventLoop *m_waiting = nullptr; // while the preview waits for a print
};

} // namespace handbook
