#include "viewer/reader_tools.h"

#include "viewer/failure_page.h"
#include "viewer/find_bar.h"
#include "viewer/found_word_marker.h"
#include "viewer/page_zoom.h"
#include "viewer/renderer_recovery.h"
#include "viewer/viewer_context_menu.h"
#include "viewer/viewer_input_filter.h"

#include <QWebEngineView>

namespace handbook {

ReaderTools::ReaderTools(QWebEngineView *view, std::function<void()> print, std::function<void()> preview)
    : QObject(view)
    , m_view(view)
    , m_print(std::move(print))
    , m_preview(std::move(preview))
    , m_findBar(new FindBar(view, view->parentWidget()))
    , m_zoom(new PageZoom(view))
    , m_marker(new FoundWordMarker(view))
    , m_recovery(new RendererRecovery(view, view->parentWidget()))
{
    auto *input = new ViewerInputFilter(view);
    input->watch(m_recovery->failurePage());
    // The print dialog opens once the engine is done with the key that asked for it, not with a
    // loop of its own inside the engine's delivery of the key.
    connect(input, &ViewerInputFilter::commandRequested, this, [this](ViewerCommand command) {
        if (command == ViewerCommand::Print)
            QMetaObject::invokeMethod(
                this, [this, command] { run(command); }, Qt::QueuedConnection);
        else
            run(command);
    });
    // Queued: a command from the menu (a print dialog) runs after the menu has gone.
    connect(new ViewerContextMenu(view), &ViewerContextMenu::commandRequested, this, &ReaderTools::run,
        Qt::QueuedConnection);
    connect(m_findBar, &FindBar::used, m_marker, &FoundWordMarker::clear);
}

ReaderTools::~ReaderTools() = default;

void ReaderTools::markAfterLoad(const QUrl &url, const QString &word)
{
    m_marker->markAfterLoad(url, word);
}

void ReaderTools::run(ViewerCommand command)
{
    switch (command) {
    case ViewerCommand::Back:
        // The same history as the program's GoBack and GoForward.
        m_view->back();
        break;
    case ViewerCommand::Forward:
        m_view->forward();
        break;
    case ViewerCommand::Find:
        m_findBar->open();
        break;
    case ViewerCommand::FindNext:
        m_findBar->findNext();
        break;
    case ViewerCommand::FindPrevious:
        m_findBar->findPrevious();
        break;
    case ViewerCommand::ZoomIn:
        m_zoom->zoomIn();
        break;
    case ViewerCommand::ZoomOut:
        m_zoom->zoomOut();
        break;
    case ViewerCommand::ZoomReset:
        m_zoom->reset();
        break;
    case ViewerCommand::Print:
        m_print();
        break;
    case ViewerCommand::PrintPreview:
        m_preview();
        break;
    case ViewerCommand::Dismiss:
        m_findBar->dismiss();
        m_marker->clear();
        break;
    }
}

} // namespace handbook
