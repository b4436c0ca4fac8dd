#include "help_window/tform3.h"

#include "contents/contents_table.h"
#include "core/content_files.h"
#include "core/handler.h"
#include "core/paths.h"

#include <QHideEvent>
#include <QStyle>

using handbook::connectHandler;

TForm3::TForm3(QWidget *parent)
    : QWidget(parent)
{
    m_ui.setupUi(this);
    // A dialog frame: a caption with a close button only. The fixed size in the definition keeps
    // the edges from resizing it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_StyledBackground);
    m_ui.sTreeView1->setNodes(handbook::helpContentsNodes());
    // Drawn by the default manager's skin as a whole window, its tree as "EDIT".
    new handbook::SkinProvider(this);

    connectHandler(m_ui.sTreeView1, &handbook::ContentsTree::mouseClicked, this, &TForm3::sTreeView1Click);

    handbook::runHandler([this] { FormCreate(); });
}

TForm3::~TForm3() = default;

void TForm3::ShowOnTop(const QWidget *owner)
{
    if (!isVisible()) {
        if (m_lastPlace)
            move(*m_lastPlace);
        else if (owner) // the client areas' centres meet; the frame is not known before the first show
            setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), owner->geometry()));
    }
    show();
    raise();
    activateWindow();
}

void TForm3::hideEvent(QHideEvent *event)
{
    // Only the program's own hiding (a close) counts: a minimised owner hides it spontaneously.
    if (!event->spontaneous())
        m_lastPlace = pos();
    QWidget::hideEvent(event);
}

void TForm3::FormCreate()
{
    using namespace handbook;
    checkViewer(m_ui.WebBrowser1->Navigate(contentPath(workingRoot(), kHelpStartPage)));
}

void TForm3::sTreeView1Click()
{
    for (const QString &file : m_ui.sTreeView1->selectedFiles(handbook::helpPageMap()))
        handbook::checkViewer(m_ui.WebBrowser1->Navigate(file));
}
