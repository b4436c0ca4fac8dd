#pragma once

#include "viewer/viewer_command.h"

#include <QObject>

#include <functional>

class QUrl;
class QWebEngineView;

namespace handbook {

class FindBar;
class FoundWordMarker;
class PageZoom;
class RendererRecovery;

// What a reader does in a viewer beyond the program's four operations: keys and mouse buttons,
// the context menu, find in page, zoom, the marks of a searched word, and a page brought back
// when its renderer dies. Each command is carried out here; the program's windows see none.
class ReaderTools final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReaderTools)
public:
    // The find bar and the failure page are made children of the view's parent, the viewer,
    // which places the find bar in its layout. `print` is the viewer's own print command,
    // `preview` its print preview.
    ReaderTools(QWebEngineView *view, std::function<void()> print, std::function<void()> preview);
    ~ReaderTools() override;

    FindBar *findBar() const { return m_findBar; }
    // See FoundWordMarker::markAfterLoad.
    void markAfterLoad(const QUrl &url, const QString &word);

private:
    void run(ViewerCommand command);

    QWebEngineView *m_view = nullptr;
    std::function<void()> m_print;
    std::function<void()> m_preview;
    FindBar *m_findBar = nullptr;
    PageZoom *m_zoom = nullptr;
    FoundWordMarker *m_marker = nullptr;
    RendererRecovery *m_recovery = nullptr;
};

} // namespace handbook
