#pragma once

#include "viewer/viewer_command.h"

#include <QObject>

class QMenu;
class QPoint;
class QWebEngineView;

namespace handbook {

// The viewer's own context menu, in Russian: history, copying and selecting, find, print, the
// print preview and the zoom, each command with its key; on a link also opening it and copying
// its address. Nothing in it leads out of the program (no page source, no saving, no developer
// tools, no other windows).
class ViewerContextMenu final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerContextMenu)
public:
    explicit ViewerContextMenu(QWebEngineView *view);
    ~ViewerContextMenu() override;

Q_SIGNALS:
    void commandRequested(handbook::ViewerCommand command);

private:
    void popUp(const QPoint &position);
    QMenu *build();

    QWebEngineView *m_view = nullptr;
};

} // namespace handbook
