#pragma once

#include "ui_failure_page.h"

#include <QWidget>

namespace handbook {

// The viewer's own page for a page the engine could not show: it lies over the web view, which
// keeps its history underneath, so Back and Forward go on as before.
class FailurePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FailurePage)
public:
    // Covers `view`, a widget beside it in `parent`, whenever shown.
    FailurePage(QWidget *view, QWidget *parent);
    ~FailurePage() override;

    // Why the page could not be shown: the page itself made the renderer fail, or the renderer
    // cannot start at all, whatever the page.
    enum class Cause { Page, System };

    // Shows the page over the view, saying why; it takes the focus when the viewer had it.
    void cover(Cause cause);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::FailurePage m_ui;
    QWidget *m_view = nullptr;
};

} // namespace handbook
