#include "viewer/page_printer.h"

#include "core/errors.h"
#include "viewer/pdf_join.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtConcurrent/QtConcurrentRun>

namespace handbook {

namespace {
// The engine rasterises the pages it prints at the printer's resolution. For the preview this
// is sharp at its usual zoom; measured on a one-page topic, 0.5 s against 14-17 s and 1.2 GB at
// the printer's own 1200 dpi (20 pages: 1.5 s).
constexpr int kPreviewResolution = 150;
// The sheets of a set of pages, drawn from their PDF, in the preview.
constexpr int kPreviewSheetResolution = 96;

bool toFile(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

bool twoSided(const QPrinter &printer)
{
    return printer.duplex() != QPrinter::DuplexNone;
}

QPageRanges chosenPages(const QPrinter &printer)
{
    return printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
}

// Copies a file whole, or leaves the target as it was.
bool copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    QSaveFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return false;
    for (QByteArray piece = source.read(64 * 1024); !piece.isEmpty(); piece = source.read(64 * 1024)) {
        if (target.write(piece) != piece.size())
            return false;
    }
    return source.error() == QFile::NoError && target.commit();
}

QString quotedList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << u'«' + name.trimmed() + u'»';
    return quoted.join(QStringLiteral(", "));
}
} // namespace

PagePrinter::PagePrinter(QWebEngineView *view, PageServer &server)
    : QObject(view)
    , m_view(view)
    , m_server(server)
    , m_pages(new PagesToPdf(server, this))
{
    // Paper gets the text and pictures, not the page's colours: no toner for a cream page.
    m_view->page()->settings()->setAttribute(QWebEngineSettings::PrintElementBackgrounds, false);
    connect(m_view, &QWebEngineView::printFinished, this, &PagePrinter::done);
    connect(m_view->page(), &QWebEnginePage::pdfPrintingFinished, this, [this](const QString &file, bool ok) {
        if (!ok)
            m_messages << QStringLiteral("Не удалось записать файл «%1».").arg(file);
        done();
    });
}

PagePrinter::~PagePrinter() = default;

QPrinter &PagePrinter::printer()
{
    // One printer for the viewer's life, so the dialogs offer the reader's last choices again.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool PagePrinter::printWithDialog()
{
    if (m_printing)
        return false;
    QPrintDialog dialog(&printer(), m_view->window());
    if (dialog.exec() == QDialog::Accepted)
        start(&printer());
    return true;
}

bool PagePrinter::printPagesWithDialog(const QList<PrintedTopic> &topics, const QString &title)
{
    if (m_printing)
        return false;
    QPrintDialog dialog(&printer(), m_view->window());
    if (dialog.exec() == QDialog::Accepted) {
        m_topics = topics;
        m_title = title;
        startPages(&printer());
    }
    return true;
}

bool PagePrinter::previewWithDialog()
{
    return runPreview([this](QPrinter *target, QWidget *preview, int resolution) {
        paintForPreview(target, preview, resolution);
    });
}

bool PagePrinter::previewPagesWithDialog(const QList<PrintedTopic> &topics, const QString &title)
{
    if (m_printing)
        return false;
    m_topics = topics;
    m_title = title;
    return runPreview([this](QPrinter *target, QWidget *preview, int resolution) {
        paintPagesForPreview(target, preview, resolution);
    });
}

bool PagePrinter::runPreview(const std::function<void(QPrinter *, QWidget *, int)> &paint)
{
    if (m_printing)
        return false;
    QPrinter &printer = this->printer();
    const int printResolution = printer.resolution();
    printer.setResolution(kPreviewResolution);
    QPrintPreviewDialog dialog(&printer, m_view->window());
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
        [&](QPrinter *target) { paint(target, &dialog, printResolution); });
    dialog.exec();
    printer.setResolution(printResolution);
    return true;
}

void PagePrinter::start(QPrinter *target)
{
    m_printing = true;
    m_messages.clear();
    if (toFile(*target)) {
        m_view->page()->printToPdf(target->outputFileName(), target->pageLayout(), chosenPages(*target));
        return;
    }
    // The printer gets the engine's PDF too, through the print system; the page range is the
    // print system's to apply.
    QPointer<PagePrinter> self(this);
    const QString title = m_view->title();
    m_view->page()->printToPdf(
        [self, job = PrintJob::forPrinter(*target, title, {})](const QByteArray &pdf) mutable {
            if (!self)
                return;
            if (pdf.isEmpty()) {
                self->m_messages << QStringLiteral("Страницу не удалось подготовить к печати.");
                self->done();
                return;
            }
            job.pdf = pdf;
            self->send(std::move(job));
        },
        target->pageLayout());
}

void PagePrinter::startPages(QPrinter *target)
{
    m_printing = true;
    m_messages.clear();
    // The dialog's settings as they are now; the reader may change them once the next dialog opens.
    const bool file = toFile(*target);
    const QString fileName = target->outputFileName();
    const PrintJob job = file ? PrintJob() : PrintJob::forPrinter(*target, m_title, {});
    const bool sides = twoSided(*target);
    const QPageRanges pages = chosenPages(*target);
    if (!newSpool()) {
        done();
        return;
    }
    const QString joined = m_spool->filePath(QStringLiteral("joined.pdf"));
    disconnect(m_pages, &PagesToPdf::finished, this, nullptr);
    connect(m_pages, &PagesToPdf::finished, this,
        [this, file, fileName, job, sides, pages, joined](
            const QStringList &documents, const QStringList &leftOut) {
            disconnect(m_pages, &PagesToPdf::finished, this, nullptr);
            if (!leftOut.isEmpty())
                m_messages << QStringLiteral(
                    "Не напечатаны страницы, файлов которых нет или которые повреждены: %1.")
                                  .arg(quotedList(leftOut));
            if (documents.isEmpty()) {
                done();
                return;
            }
            if (file) {
                if (!joinPdfs(documents, joined, sides, pages) || !copyFile(joined, fileName))
                    m_messages << QStringLiteral("Не удалось записать файл «%1».").arg(fileName);
                done();
                return;
            }
            if (!joinPdfs(documents, joined, sides)) {
                m_messages << QStringLiteral("Страницы не удалось собрать в один документ для печати.");
                done();
                return;
            }
            PrintJob filled = job;
            filled.pdfFile = joined;
            send(std::move(filled));
        });
    m_pages->start(m_topics, target->pageLayout(), m_spool->path());
}

bool PagePrinter::newSpool()
{
    // The pages' PDFs wait on disk, in a folder only this user can read, not in memory.
    m_spool = std::make_unique<QTemporaryDir>();
    if (m_spool->isValid())
        return true;
    m_messages
        << QStringLiteral("Не удалось создать временную папку для печати: %1.").arg(m_spool->errorString());
    return false;
}

void PagePrinter::send(PrintJob job)
{
    // libcups waits for the scheduler's answers: off the window's thread.
    auto *watcher = new QFutureWatcher<PrintJobResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, printer = job.printer] {
        watcher->deleteLater();
        delivered(watcher->result(), printer);
    });
    watcher->setFuture(QtConcurrent::run([job = std::move(job)] { return sendToPrintQueue(job); }));
}

void PagePrinter::delivered(const PrintJobResult &result, const QString &printer)
{
    switch (result.outcome) {
    case PrintJobResult::Outcome::Queued:
        break;
    case PrintJobResult::Outcome::Held:
        m_messages << QStringLiteral("Принтер «%1» остановлен: задание %2 ждёт в очереди и будет напечатано, "
                                     "когда принтер снова включат.")
                          .arg(printer)
                          .arg(result.jobId);
        break;
    case PrintJobResult::Outcome::Failed:
        m_messages << QStringLiteral(
            "Задание не отправлено на принтер «%1»: %2. Проверьте принтер и напечатайте ещё раз.")
                          .arg(printer, result.error);
        break;
    }
    done();
}

void PagePrinter::paintForPreview(QPrinter *target, QWidget *preview, int printResolution)
{
    if (m_printing)
        return;
    // The preview records its pages as pictures; anything else is the print it was asked for.
    const bool forPreview = target->paintEngine() && target->paintEngine()->type() == QPaintEngine::Picture;
    if (forPreview) {
        // The engine's print only, never a PDF file the print dialog may have named.
        m_printing = true;
        m_view->print(target);
    } else {
        target->setResolution(printResolution);
        start(target);
    }
    waitWhilePrinting(preview);
}

void PagePrinter::paintPagesForPreview(QPrinter *target, QWidget *preview, int printResolution)
{
    if (m_printing)
        return;
    const bool forPreview = target->paintEngine() && target->paintEngine()->type() == QPaintEngine::Picture;
    if (!forPreview) {
        target->setResolution(printResolution);
        startPages(target);
        waitWhilePrinting(preview);
        return;
    }
    m_printing = true;
    m_messages.clear(); // the preview shows what it could make; only a print reports
    if (!newSpool()) {
        m_messages.clear();
        done();
        return;
    }
    const QString joined = m_spool->filePath(QStringLiteral("joined.pdf"));
    bool made = false;
    const bool sides = twoSided(*target);
    disconnect(m_pages, &PagesToPdf::finished, this, nullptr);
    connect(m_pages, &PagesToPdf::finished, this, [&](const QStringList &documents, const QStringList &) {
        disconnect(m_pages, &PagesToPdf::finished, this, nullptr);
        made = !documents.isEmpty() && joinPdfs(documents, joined, sides);
        m_messages.clear();
        done();
    });
    m_pages->start(m_topics, target->pageLayout(), m_spool->path());
    waitWhilePrinting(preview);
    if (!made)
        return;

    // Each sheet as the PDF has it, drawn over the whole paper. The preview keeps every sheet as
    // a picture: at the screen's 96 dpi an A4 sheet takes 3.6 MB, a third of what the preview's
    // own resolution would.
    QPdfDocument document;
    document.load(joined);
    QPainter painter(target);
    const QRect paper = target->paperRect(QPrinter::DevicePixel)
                            .toRect()
                            .translated(-target->pageRect(QPrinter::DevicePixel).topLeft().toPoint());
    const QSize sheet = paper.size() * kPreviewSheetResolution / std::max(1, target->resolution());
    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0)
            target->newPage();
        painter.drawImage(paper, document.render(i, sheet));
    }
}

void PagePrinter::waitWhilePrinting(QWidget *preview)
{
    // Nothing in the preview can ask again while it waits.
    preview->setEnabled(false);
    QEventLoop waiting;
    m_waiting = &waiting;
    if (m_printing)
        waiting.exec();
    m_waiting = nullptr;
    preview->setEnabled(true);
}

void PagePrinter::done()
{
    if (!m_printing)
        return;
    m_printing = false;
    if (m_waiting)
        m_waiting->quit();
    // Once the print's own waits and callbacks are over, in one message.
    if (!m_messages.isEmpty())
        QMetaObject::invokeMethod(
            this, [message = std::exchange(m_messages, {}).join(u'\n')] { reportError(message); },
            Qt::QueuedConnection);
}

} // namespace handbook
