#include "viewer/page_printer.h"

#include <QEventLoop>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace handbook {

namespace {
// The engine rasterises the pages it prints at the printer's resolution. For the preview this
// is sharp at its usual zoom; measured on a one-page topic, 0.5 s against 14-17 s and 1.2 GB at
// the printer's own 1200 dpi (20 pages: 1.5 s).
constexpr int kPreviewResolution = 150;
} // namespace

PagePrinter::PagePrinter(QWebEngineView *view)
    : QObject(view)
    , m_view(view)
{
    connect(m_view, &QWebEngineView::printFinished, this, &PagePrinter::done);
    connect(m_view->page(), &QWebEnginePage::pdfPrintingFinished, this, &PagePrinter::done);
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

bool PagePrinter::previewWithDialog()
{
    if (m_printing)
        return false;
    QPrinter &printer = this->printer();
    const int printResolution = printer.resolution();
    printer.setResolution(kPreviewResolution);
    QPrintPreviewDialog dialog(&printer, m_view->window());
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
        [&](QPrinter *target) { paintForPreview(target, &dialog, printResolution); });
    dialog.exec();
    printer.setResolution(printResolution);
    return true;
}

void PagePrinter::start(QPrinter *target)
{
    m_printing = true;
    if (target->outputFormat() == QPrinter::PdfFormat && !target->outputFileName().isEmpty())
        m_view->page()->printToPdf(target->outputFileName(), target->pageLayout());
    else
        m_view->print(target);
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
    m_printing = false;
    if (m_waiting)
        m_waiting->quit();
}

} // namespace handbook
