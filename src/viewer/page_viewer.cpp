#include "page_viewer.h"

#include "errors.h"
#include "handbook_page.h"
#include "page_printer.h"
#include "page_url.h"
#include "sandbox.h"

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
} // namespace

void checkViewer(const ViewerStatus &status)
{
    if (!status.ok())
        throw HandbookError(status.message);
}

PageViewer::PageViewer(QWidget *parent)
    : QWidget(parent)
    , m_view(new QWebEngineView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    preparePageProfile(profile);
    // Before the view makes a page of its own: this one turns links to local files into
    // navigations the viewer can show.
    m_view->setPage(new HandbookPage(profile, m_view));
    m_printer = new PagePrinter(m_view); // it listens to the page set above
}

PageViewer::~PageViewer() = default;

void PageViewer::prepareProcess()
{
    disableWebSandboxIfRoot();
    registerPageSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

ViewerStatus PageViewer::Navigate(const QString &path)
{
    const QUrl url = pageUrl(path);
    if (path.isEmpty() || !url.isValid())
        return ViewerStatus::failure(kInvalidArgument, QStringLiteral("The parameter is incorrect."));
    m_view->load(url);
    Q_EMIT navigated(path);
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
        return ViewerStatus::failure(kCommandNotSupported, QStringLiteral("The viewer does not support this command."));
    // A print requested while another is still running is refused quietly; the first goes on.
    m_printer->printWithDialog();
    return ViewerStatus::success();
}

} // namespace handbook
