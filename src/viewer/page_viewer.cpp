#include "viewer/page_viewer.h"

#include "viewer/engine_switches.h"
#include "viewer/find_bar.h"
#include "viewer/handbook_page.h"
#include "viewer/offline_engine.h"
#include "viewer/page_printer.h"
#include "viewer/page_scheme.h"
#include "viewer/page_server.h"
#include "viewer/reader_tools.h"
#include "viewer/sandbox.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace handbook {

namespace {
// E_INVALIDARG and OLECMDERR_E_NOTSUPPORTED, with their system messages.
constexpr int kInvalidArgument = static_cast<int>(0x80070057);
constexpr int kCommandNotSupported = static_cast<int>(0x80040100);

// The engine's process model: one renderer for each site of a profile rather than one for each
// view. The main and the help window's pages, all of the program's own scheme, then share one
// renderer (some 12 MB less than two); what a page may reach is still decided for each request,
// by the request guard, from the page that asks. The splash screen's player, in a profile of its
// own, keeps its own renderer, and with it its memory cap.
void shareRenderersBySite()
{
    addEngineSwitch("--process-per-site");
}
} // namespace

PageViewer::PageViewer(QWidget *parent)
    : QWidget(parent)
    , m_view(new QWebEngineView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The page takes all the height the find bar leaves; the bar stands at the bottom edge.
    layout->addWidget(m_view, 1);
    // The viewer takes its place in the window's tab order (a widget without a focus policy
    // has none) and hands the focus on to the page.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_view);
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    m_server = &PageServer::of(profile);
    // Before the view makes a page of its own: this one turns links to local files into
    // navigations the viewer can show.
    m_view->setPage(new HandbookPage(*m_server, profile, m_view));
    m_printer = new PagePrinter(m_view, *m_server); // it listens to the page set above
    m_tools = new ReaderTools(
        m_view, [this] { ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_PROMPTUSER); },
        [this] { m_printer->previewWithDialog(); });
    layout->addWidget(m_tools->findBar());
    connect(m_server, &PageServer::loadingResumed, this, &PageViewer::loadHeldPage);
}

PageViewer::~PageViewer() = default;

void PageViewer::prepareProcess()
{
    disableWebSandboxIfRoot();
    keepEngineOffline();
    shareRenderersBySite();
    registerPageScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void PageViewer::holdLoading(bool held)
{
    PageServer::of(QWebEngineProfile::defaultProfile()).holdLoading(held);
}

void PageViewer::loadHeldPage()
{
    if (m_heldPage.isEmpty())
        return;
    m_view->load(m_heldPage);
    m_heldPage.clear();
}

ViewerStatus PageViewer::Navigate(const QString &path)
{
    return open(path, QString());
}

ViewerStatus PageViewer::NavigateMarking(const QString &path, const QString &word)
{
    return open(path, word);
}

ViewerStatus PageViewer::open(const QString &path, const QString &markedWord)
{
    const QUrl url = m_server->urlFor(path);
    if (path.isEmpty() || !url.isValid())
        return ViewerStatus::failure(kInvalidArgument, QStringLiteral("The parameter is incorrect."));
    m_tools->markAfterLoad(url, markedWord);
    if (m_server->loadingHeld())
        m_heldPage = url;
    else
        m_view->load(url);
    Q_EMIT opening(path);
    return ViewerStatus::success();
}

ViewerStatus PageViewer::GoBack()
{
    // Nothing to go back to is no failure: the viewer simply stays where it is.
    m_view->back();
    return ViewerStatus::success();
}

ViewerStatus PageViewer::GoForward()
{
    m_view->forward();
    return ViewerStatus::success();
}

ViewerStatus PageViewer::ExecWB(int command, int option)
{
    if (command != OLECMDID_PRINT || option != OLECMDEXECOPT_PROMPTUSER)
        return ViewerStatus::failure(
            kCommandNotSupported, QStringLiteral("The viewer does not support this command."));
    // A print requested while another is still running is refused quietly; the first goes on.
    m_printer->printWithDialog();
    return ViewerStatus::success();
}

ViewerStatus PageViewer::PrintPages(const QList<PrintedTopic> &topics, const QString &title)
{
    m_printer->printPagesWithDialog(topics, title);
    return ViewerStatus::success();
}

ViewerStatus PageViewer::PreviewPages(const QList<PrintedTopic> &topics, const QString &title)
{
    m_printer->previewPagesWithDialog(topics, title);
    return ViewerStatus::success();
}

} // namespace handbook
