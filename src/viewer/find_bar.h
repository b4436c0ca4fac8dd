#pragma once

#include "ui_find_bar.h"

#include <QWebEnginePage>
#include <QWidget>

class QWebEngineFindTextResult;
class QWebEngineView;

namespace handbook {

// The find bar of a viewer, along its bottom edge: searches the shown page as the reader types,
// shows "n из m", goes to the next and previous match, optionally matching case. Closing it
// takes the engine's highlight away. Its controls wrap into further rows where the viewer is too
// narrow for one, so none is ever cut off.
class FindBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindBar)
public:
    FindBar(QWebEngineView *view, QWidget *parent);
    ~FindBar() override;

    bool isOpen() const { return !isHidden(); }
    // Opens the bar with the page's selection in its field (or the text it had), and moves the
    // focus into it.
    void open();
    // Next and previous match; either opens the bar first when it is closed.
    void findNext();
    void findPrevious();
    // Closes the bar and takes the highlight away; the focus goes back to the page.
    void dismiss();

Q_SIGNALS:
    // The reader opened the bar or searched with it.
    void used();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find(QWebEnginePage::FindFlags flags);
    void showResult(const QWebEngineFindTextResult &result);

    Ui::FindBar m_ui;
    QString m_placeholder;
    QWebEngineView *m_view = nullptr;
};

} // namespace handbook
