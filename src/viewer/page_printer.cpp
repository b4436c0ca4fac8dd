#include "viewer/page_printer.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace handbook {

PagePrinter::PagePrinter(QWebEngineView *view)
    : QObject(view)
    , m_view(view)
{
    connect(m_view, &QWebEngineView::printFinished, this, &PagePrinter::done);
    connect(m_view->page(), &QWebEnginePage::pdfPrintingFinished, this, &PagePrinter::done);
}

PagePrinter::~PagePrinter() = default;

bool PagePrinter::printWithDialog()
{
    if (m_printing)
        return false;
    // One printer for the viewer's life, so the dialog offers the reader's last choices again.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(m_printer.get(), m_view->window());
    if (dialog.exec() != QDialog::Accepted)
        return true;

    m_printing = true;
    if (m_printer->outputFormat() == QPrinter::PdfFormat && !m_printer->outputFileName().isEmpty())
        m_view->page()->printToPdf(m_printer->outputFileName(), m_printer->pageLayout());
    else
        m_view->print(m_printer.get());
    return true;
}

void PagePrinter::done()
{
    m_printing = false;
}

} // namespace handbook
