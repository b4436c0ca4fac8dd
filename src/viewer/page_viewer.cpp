#include "page_viewer.h"

#include "errors.h"
#include "handbook_page.h"
#include "page_url.h"

#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace handbook {

namespace {
// E_INVALIDARG and its system message.
constexpr int kInvalidArgument = static_cast<int>(0x80070057);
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
}

PageViewer::~PageViewer() = default;

void PageViewer::registerSchemes()
{
    registerPageSchemes();
}

ViewerStatus PageViewer::Navigate(const QString &path)
{
    const QUrl url = pageUrl(path);
    if (path.isEmpty() || !url.isValid())
        return ViewerStatus::failure(kInvalidArgument, QStringLiteral("The parameter is incorrect."));
    m_view->load(url);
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
    Q_UNUSED(command);
    Q_UNUSED(option);
    return ViewerStatus::success();
}

} // namespace handbook
