#pragma once

#include <QObject>

#include <memory>

class QEventLoop;
class QPrinter;
class QWebEngineView;
class QWidget;

namespace handbook {

// Prints the document of a web view through the print dialog. A PDF file is written with the
// engine's own PDF output, so the file keeps real, searchable text; a printer gets the view's
// print. One print runs at a time: a request while one is still running is refused quietly.
// The print preview shows the pages as that print lays them out, on the same printer settings
// as the print dialog (paper, margins, orientation), and can print from there the same way.
class PagePrinter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PagePrinter)
public:
    explicit PagePrinter(QWebEngineView *view);
    ~PagePrinter() override;

    // Offers the print dialog and starts printing if the user confirms. Returns false when a
    // print is already running (nothing is shown then).
    bool printWithDialog();
    // Offers the print preview; false when a print is already running (nothing is shown then).
    bool previewWithDialog();

private:
    QPrinter &printer();
    // Prints on `target` as the print dialog's choice asks.
    void start(QPrinter *target);
    // The preview's request for its pages, or for the print it was asked for: the engine paints
    // later, the preview expects the pages when this returns, so it waits for the engine here.
    void paintForPreview(QPrinter *target, QWidget *preview, int printResolution);
    void done();

    QWebEngineView *m_view = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    bool m_printing = false;
    QEventLoop *m_waiting = nullptr; // while the preview waits for a print
};

} // namespace handbook
