/*
 * Builds the main window and answers its controls. The constructor lays out the controls, fills
 * the contents tree, connects the signals and ends in FormCreate, which activates the skin and
 * opens the start page. After that the handlers take over, and the page-opening and printing ones
 * hand the result of a WebBrowser1 call to checkViewer. A search fills sListBox1 with titles and
 * sListBox2 with page paths, and a selected title opens the path held in the same row.
 */
#include "main_window/tform1.h"

#include "contents/contents_table.h"
#include "core/content_files.h"
#include "core/handler.h"
#include "core/paths.h"
#include "help_window/tform3.h"
#include "main_window/button_images.h"
#include "search/word_search.h"
#include "splash/tlogo.h"
#include "widgets/search_field_filter.h"
#include "window_set/window_set.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>

using handbook::connectHandler;

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
{
    m_ui.setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    resize(kDesignSize);
    // Has to run while the children still stand where setupUi put them, because their current
    // geometry becomes the base for later placing.
    m_ui.sPanel1->captureDesignLayout(kDesignSize.width());
    handbook::preferLargeButtonImages(this);
    m_ui.sSplitter1->setControls(m_ui.sScrollBox1, m_ui.WebBrowser1);
    m_ui.sTreeView1->setNodes(handbook::contentsNodes());
    // The search field's key press filter: only lower-case Cyrillic letters and backspace are typed.
    handbook::SearchFieldKeyFilter::install(m_ui.sEdit1);
    // Drawn by the skin as a whole window once the default manager has one.
    new handbook::SkinProvider(this);

    connectHandler(m_ui.sBitBtn1, &QPushButton::clicked, this, &TForm1::sBitBtn1Click);
    connectHandler(m_ui.sBitBtn2, &QPushButton::clicked, this, &TForm1::sBitBtn2Click);
    connectHandler(m_ui.sBitBtn3, &QPushButton::clicked, this, &TForm1::sBitBtn3Click);
    connectHandler(m_ui.sBitBtn4, &QPushButton::clicked, this, &TForm1::sBitBtn4Click);
    connectHandler(m_ui.sBitBtn5, &QPushButton::clicked, this, &TForm1::sBitBtn5Click);
    connectHandler(m_ui.sBitBtn6, &QPushButton::clicked, this, &TForm1::sBitBtn6Click);
    connectHandler(m_ui.sBitBtn8, &QPushButton::clicked, this, &TForm1::sBitBtn8Click);
    connectHandler(m_ui.sTreeView1, &handbook::ContentsTree::mouseClicked, this, &TForm1::sTreeView1Click);
    connect(m_ui.sTreeView1, &handbook::ContentsTree::printRequested, this,
        [this](int position) { handbook::runHandler([&] { sTreeView1PrintNode(position, false); }); });
    connect(m_ui.sTreeView1, &handbook::ContentsTree::previewRequested, this,
        [this](int position) { handbook::runHandler([&] { sTreeView1PrintNode(position, true); }); });
    connectHandler(m_ui.sBitBtn7, &QPushButton::clicked, this, &TForm1::sBitBtn7Click);
    connectHandler(m_ui.sListBox1, &QListWidget::itemSelectionChanged, this, &TForm1::sListBox1Click);

    // size() is still the design size, so this only moves the window: in an available area 1920
    // wide starting at 0, the left edge lands at 960 - 355 = 605.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));

    // Comes last because FormCreate expands the tree, which needs the nodes set above.
    handbook::runHandler([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

handbook::SkinManagerDefinition TForm1::skinManagerDefinition()
{
    // Runs while m_sSkinManager1 is being initialised, before setupUi, so it is static and touches
    // no control.
    return { handbook::storedSkinFolder(), QStringLiteral("Wood"), true };
}

void TForm1::FormCreate()
{
    using namespace handbook;
    m_sSkinManager1.setSkinDirectory(programFolder());
    m_sSkinManager1.setActive(true);
    checkViewer(m_ui.WebBrowser1->Navigate(contentPath(workingRoot(), kStartPage)));
    m_ui.sTreeView1->expandAll();
}

void TForm1::FormShow()
{
    // Reached on every show the program itself makes, not just the first, and before the base
    // class handles the event.
    if (Logo)
        Logo->ShowModal();
}

void TForm1::showEvent(QShowEvent *event)
{
    // A window restored from the task bar is shown again by the window system; only the
    // program's own showing counts.
    if (!event->spontaneous())
        handbook::runHandler([this] { FormShow(); });
    QWidget::showEvent(event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Tested after the base handler, so closed() goes out only for a close that was really
    // accepted.
    if (event->isAccepted())
        Q_EMIT closed();
}

void TForm1::togglePane(handbook::ImageButton *button, QWidget *pane)
{
    // Tag counts clicks and doesn't look at the pane: from 0 the first click gives 1 and shows it,
    // the second gives 2, hides it and returns to 0. A first click on a pane already visible
    // therefore changes nothing on screen.
    button->Tag += 1;
    if (button->Tag == 1) {
        pane->setVisible(true);
    } else if (button->Tag == 2) {
        pane->setVisible(false);
        button->Tag = 0;
    }
}

void TForm1::sBitBtn1Click()
{
    togglePane(m_ui.sBitBtn1, m_ui.sScrollBox1);
}

void TForm1::sBitBtn2Click()
{
    togglePane(m_ui.sBitBtn2, m_ui.sPanel3);
}

void TForm1::sBitBtn3Click()
{
    if (Form3)
        Form3->ShowOnTop(this);
}

void TForm1::sBitBtn4Click()
{
    handbook::checkViewer(m_ui.WebBrowser1->GoBack());
}

void TForm1::sBitBtn5Click()
{
    handbook::checkViewer(m_ui.WebBrowser1->GoForward());
}

void TForm1::sBitBtn6Click()
{
    using handbook::PageViewer;
    handbook::checkViewer(
        m_ui.WebBrowser1->ExecWB(PageViewer::OLECMDID_PRINT, PageViewer::OLECMDEXECOPT_PROMPTUSER));
}

void TForm1::sBitBtn8Click()
{
    using namespace handbook;
    checkViewer(m_ui.WebBrowser1->Navigate(contentPath(workingRoot(), kReferencePage)));
}

void TForm1::sTreeView1Click()
{
    // Navigates once per file in list order; an empty list leaves the viewer on its page.
    for (const QString &file : m_ui.sTreeView1->selectedFiles(handbook::pageMap()))
        handbook::checkViewer(m_ui.WebBrowser1->Navigate(file));
}

void TForm1::sTreeView1PrintNode(int position, bool preview)
{
    const QTreeWidgetItem *node = m_ui.sTreeView1->nodeAt(position);
    if (!node)
        return;
    QList<handbook::PrintedTopic> topics;
    for (const handbook::ContentsTree::NodePage &page :
        m_ui.sTreeView1->pagesUnder(position, handbook::pageMap()))
        topics << handbook::PrintedTopic { page.file, page.text };
    const QString title = node->text(0).trimmed();
    handbook::checkViewer(preview ? m_ui.WebBrowser1->PreviewPages(topics, title)
                                  : m_ui.WebBrowser1->PrintPages(topics, title));
}

void TForm1::sBitBtn7Click()
{
    // Both lists are emptied together, since a row number is the only link between a title and its
    // path.
    m_ui.sListBox1->clear();
    m_ui.sListBox2->clear();
    handbook::searchIndexFiles(
        &handbook::workingRoot, [this] { return m_ui.sEdit1->text(); },
        [this](const handbook::SearchHit &hit) {
            // The third hit becomes row 2 in both lists, and its word goes on item 3 - 1 = 2 of
            // sListBox2. Sorting or removing rows in one list alone would open wrong pages.
            m_ui.sListBox1->addItem(hit.title);
            m_ui.sListBox2->addItem(hit.pagePath);
            // The word this page was found by, for the viewer to mark in it.
            m_ui.sListBox2->item(m_ui.sListBox2->count() - 1)->setData(Qt::UserRole, m_ui.sEdit1->text());
        });
}

void TForm1::sListBox1Click()
{
    for (int row = 0; row < m_ui.sListBox1->count(); ++row) {
        if (m_ui.sListBox1->item(row)->isSelected()) {
            // The word comes from the row, not from sEdit1, so typing something new after the
            // search doesn't change what is marked.
            const QListWidgetItem *page = m_ui.sListBox2->item(row);
            handbook::checkViewer(
                m_ui.WebBrowser1->NavigateMarking(page->text(), page->data(Qt::UserRole).toString()));
        }
    }
}
