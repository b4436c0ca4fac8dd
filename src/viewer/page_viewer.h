#pragma once

#include "viewer/printed_topic.h"
#include "viewer/viewer_status.h"

#include <QList>
#include <QUrl>
#include <QWidget>

class QWebEngineView;
class QWebEngineProfile;

namespace handbook {

class PagePrinter;
class PageServer;
class ReaderTools;

// The embedded page viewer. It shows the handbook's web archives and HTML pages from local
// paths and keeps its own history. The program only ever calls these four operations,
// NavigateMarking for a page found by a word and PrintPages/PreviewPages for a chapter; it reads nothing back
// and handles none of the viewer's events. What a reader does inside the viewer (keys, mouse buttons, find,
// zoom, the context menu) the viewer carries out itself.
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
    // Navigate, and once that page has loaded, every occurrence of `word` in its visible text is
    // marked, ignoring case, and the first is scrolled into view. The marks go when another page
    // opens, on Esc, and when the reader uses the find bar.
    ViewerStatus NavigateMarking(const QString &path, const QString &word);
    ViewerStatus GoBack();
    ViewerStatus GoForward();
    ViewerStatus ExecWB(int command, int option);
    // Prints the pages of `topics` one after another as one document, each from a new sheet,
    // through the same print dialog as ExecWB's print (PrintPages) or its print preview
    // (PreviewPages); `title` names the job. The viewer's own page stays as it is.
    ViewerStatus PrintPages(const QList<PrintedTopic> &topics, const QString &title);
    ViewerStatus PreviewPages(const QList<PrintedTopic> &topics, const QString &title);

    // Readies the process for the viewers: the sandbox rule for root, an engine without network
    // (keepEngineOffline), the URL schemes the viewer serves, shared GL contexts. Call once, before the
    // application object exists.
    static void prepareProcess();

    // Start-up: while held, the viewers ask the engine for no page, so that what must come on
    // screen first has the machine to itself; each viewer loads the last page it was asked for
    // once the hold ends. Navigate works as ever meanwhile.
    static void holdLoading(bool held);

Q_SIGNALS:
    // A Navigate or NavigateMarking call handed the page at `path` to the engine (at once, or
    // once a start-up hold ends); loading goes on from there.
    void opening(const QString &path);

private:
    ViewerStatus open(const QString &path, const QString &markedWord);
    void loadHeldPage();

    PageServer *m_server = nullptr;
    QWebEngineView *m_view = nullptr;
    PagePrinter *m_printer = nullptr;
    ReaderTools *m_tools = nullptr;
    QUrl m_heldPage; // asked for while loading was held
};

} // namespace handbook
