#pragma once

#include "viewer_status.h"

#include <QWidget>

class QWebEngineView;
class QWebEngineProfile;

namespace handbook {

class PagePrinter;

// The embedded page viewer. It shows the handbook's web archives and HTML pages from local
// paths and keeps its own history. The program only ever calls these four operations; it
// reads nothing back and handles none of the viewer's events.
class PageViewer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageViewer)
public:
    // Commands and options of ExecWB.
    static constexpr int OLECMDID_PRINT = 6;
    static constexpr int OLECMDEXECOPT_PROMPTUSER = 1;

    explicit PageViewer(QWidget *parent = nullptr);
    ~PageViewer() override;

    // Shows the file at a local path; it becomes the newest entry of the history. Returns at
    // once, before loading ends.
    ViewerStatus Navigate(const QString &path);
    ViewerStatus GoBack();
    ViewerStatus GoForward();
    ViewerStatus ExecWB(int command, int option);

    // For tests and benchmarks: the engine view underneath, and the viewer's printing.
    QWebEngineView *engineView() const { return m_view; }
    PagePrinter *printer() const { return m_printer; }

    // Readies the process for the viewers: the sandbox rule for root, the URL schemes the viewer
    // serves, shared GL contexts. Call once, before the application object exists.
    static void prepareProcess();

Q_SIGNALS:
    // For tests: a Navigate call handed this path to the engine. The program never listens.
    void navigated(const QString &path);

private:
    QWebEngineView *m_view = nullptr;
    PagePrinter *m_printer = nullptr;
};

} // namespace handbook
