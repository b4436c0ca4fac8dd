#pragma once

#include <QObject>

#include <memory>

class QPrinter;
class QWebEngineView;

namespace handbook {

// Prints the document of a web view through the print dialog. A PDF file is written with the
// engine's own PDF output, so the file keeps real, searchable text; a printer gets the view's
// print. One print runs at a time: a request while one is still running is refused quietly.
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

private:
    void done();

    QWebEngineView *m_view = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    bool m_printing = false;
};

} // namespace handbook
