#pragma once

#include <QElapsedTimer>
#include <QObject>

class QWebEngineView;

namespace handbook {

// Tells a link the reader followed from one a page's script followed. The engine reports both
// as a clicked link; only the reader's mouse button or Enter on the view (its inner widget, which
// the engine replaces when the page changes renderer) makes the next navigation, within a moment,
// count as the reader's. Each click counts once.
class ReaderClicks final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReaderClicks)
public:
    explicit ReaderClicks(QWebEngineView *view);
    ~ReaderClicks() override;

    // Whether the reader has just clicked or pressed Enter; the click is used up.
    bool takeClick();

    // How long after the reader's click a navigation still counts as the reader's: the engine
    // reports it within a few frames; a page's script that waits longer gets nothing.
    static constexpr qint64 kClickMs = 1000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QElapsedTimer m_sinceClick;
};

} // namespace handbook
