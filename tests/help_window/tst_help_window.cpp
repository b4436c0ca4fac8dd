/*
 * Drives the help window and the main window side by side, with real clicks and keys, and checks
 * that the help window keeps its own pages, history, zoom and place without disturbing the main
 * one. Before each test init() writes small handbooks into temporary folders, builds both windows
 * and waits for both start pages; cleanup() takes it all down again. The tests reach the windows
 * through the globals Form1 and Form3 and mostly go through showHelp(), expandHelpTree() and
 * clickNode(), in that order, since a node below the root has no place to click until the tree is
 * shown and expanded. What happened is read from page titles, from the logs of opened pages and
 * from the log of error messages.
 */
#include "help_window/tform3.h"
#include "main_window/tform1.h"
#include "support/error_log.h"
#include "support/event_wait.h"
#include "support/fixture_handbook.h"
#include "support/navigation_log.h"
#include "support/page_script.h"
#include "support/test_main.h"
#include "support/tree_nodes.h"
#include "support/viewer_parts.h"
#include "viewer/find_bar.h"
#include "window_set/window_set.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPrintDialog>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace {

// Gives the web view inside a viewer, which the tests need for titles, history and input.
QWebEngineView *viewOf(const handbook::PageViewer *viewer)
{
    return ViewerParts::view(*viewer);
}

// The title the generated help pages carry, such as "help Poisk.mht A". The label tells which
// folder a page came from: A for m_first, B for m_second.
QString title(const QString &page, const QString &label)
{
    return QStringLiteral("help %1 %2").arg(page, label);
}

} // namespace

// The help window together with the main window that shows it, as at start-up but without the
// splash screen (Logo stays null, so the main window's first showing runs no modal screen).
class TestHelpWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test and each data row, so every row gets fresh windows and
    // freshly written pages.
    void init()
    {
        m_saved = QDir::currentPath();
        QVERIFY(fixture::makeHandbook(m_first.path(), QStringLiteral("A")));
        QVERIFY(fixture::makeHelp(m_first.path(), QStringLiteral("A")));
        QVERIFY(fixture::makeHelp(m_second.path(), QStringLiteral("B")));
        // Comes before the windows are built, because they look for their start pages in the
        // working folder.
        QVERIFY(QDir::setCurrent(m_first.path()));
        // Set up ahead of the windows, so that an error reported while they are being built is
        // recorded too.
        m_errors.emplace();
        Form1 = new TForm1;
        createHelpWindow();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        // Both start pages must be in before a test begins; a late one could replace the page that
        // a test has just opened.
        QTRY_COMPARE_WITH_TIMEOUT(mainView()->title(), QStringLiteral("start A"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_helpLoaded->size(), 1, 20000);
        // Attached after the start page is in, so that its count starts at 0 and shows only what
        // the test itself opens.
        m_mainOpened = std::make_unique<NavigationLog>(*Form1->ui().WebBrowser1);
    }
    // Goes backwards through init(): the log and the spy watch viewers inside the windows and go
    // first, the error log outlives the windows. The null pointers matter if a later init() stops
    // early: the next delete then gets null and not a window already freed.
    void cleanup()
    {
        m_mainOpened.reset();
        m_helpLoaded.reset();
        delete Form3;
        Form3 = nullptr;
        delete Form1;
        Form1 = nullptr;
        m_errors.reset();
        QDir::setCurrent(m_saved);
    }

    void windowDefinition()
    {
        showHelp();
        QCOMPARE(Form3->windowTitle(), QStringLiteral("Справка"));
        // The low bits of the flags hold the window's type, the others its hints, so the type is
        // masked out before it is compared.
        const Qt::WindowFlags flags = Form3->windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QCOMPARE(Form3->size(), QSize(717, 360));
        QCOMPARE(Form3->minimumSize(), Form3->maximumSize()); // the edges do not resize it

        const Ui::TForm3 &ui = Form3->ui();
        // Tree and viewer fill the window without a gap: 161 + 556 = 717, both 360 high.
        QCOMPARE(ui.sTreeView1->geometry(), QRect(0, 0, 161, 360));
        QCOMPARE(ui.WebBrowser1->geometry(), QRect(161, 0, 556, 360));
        // family() returns the name that was asked for, so this holds on a machine without that
        // font as well.
        QCOMPARE(ui.sTreeView1->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(ui.sTreeView1->font().pixelSize(), 11);
        QCOMPARE(ui.sTreeView1->indentation(), 19);
        // The tree's stored colour, as seen where no node is drawn.
        const QImage tree = ui.sTreeView1->viewport()->grab().toImage();
        // The point lies 4 pixels above the bottom edge, far below the one row that a collapsed
        // tree shows.
        QCOMPARE(tree.pixelColor(tree.width() / 2, tree.height() - 4), QColor(0xD3, 0xB6, 0x81));
        QCOMPARE(ui.sTreeView1->palette().color(QPalette::Text), QColor(Qt::black));
    }

    void startsHiddenWithTheHelpStartPageAndACollapsedTree()
    {
        // The start page is loaded before the window is first asked for.
        QVERIFY(!Form3->isVisible());
        // The spy's first entry is the first loadFinished, and that signal's argument says whether
        // the load succeeded.
        QCOMPARE(m_helpLoaded->first().first().toBool(), true);
        QCOMPARE(helpView()->title(), title(QStringLiteral("Index.mht"), QStringLiteral("A")));

        handbook::ContentsTree *tree = Form3->ui().sTreeView1;
        const QStringList texts { QStringLiteral("Содержание"), QStringLiteral("Главное окно"),
            QStringLiteral("Поиск"), QStringLiteral("Печать"), QStringLiteral("О программе") };
        // Positions count through the tree from the top: 0 is the root, 1 to 4 are its children,
        // collapsed or not.
        QCOMPARE(treeNodeCount(tree), 5);
        QCOMPARE(tree->topLevelItemCount(), 1);
        for (int i = 0; i < treeNodeCount(tree); ++i) {
            QCOMPARE(tree->nodeAt(i)->text(0), texts.at(i));
            QVERIFY(tree->nodeAt(i)->flags() & Qt::ItemIsEditable);
        }
        QCOMPARE(tree->nodeAt(0)->childCount(), 4);

        showHelp();
        QVERIFY(!tree->nodeAt(0)->isExpanded());
        // A node under a collapsed parent has an empty rectangle, which is also how clickNode()
        // notices that it cannot be clicked.
        QVERIFY(tree->visualItemRect(tree->nodeAt(1)).isEmpty());
    }

    void twoClicksGiveOneWindowAndTheMainWindowStaysUsable()
    {
        clickHelpButton();
        clickHelpButton();
        QVERIFY(QTest::qWaitForWindowExposed(Form3));
        int shown = 0;
        // Counts windows of the type and does not rely on Form3, which would not reveal a second
        // one. Each visible one adds 1.
        for (const QWidget *w : QApplication::topLevelWidgets())
            shown += w->isVisible() && qobject_cast<const TForm3 *>(w);
        QCOMPARE(shown, 1);
        // A modal help window would block the main one; the click on the contents button below
        // shows that input still gets through.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);

        const Ui::TForm1 &ui = Form1->ui();
        QTest::mouseClick(ui.sBitBtn1, Qt::LeftButton);
        QVERIFY(ui.sScrollBox1->isVisible());
        QVERIFY(Form3->isVisible());
    }

    void closeAndReopenKeepsPageTreeAndPlace()
    {
        Form1->move(120, 90);
        // A window manager may carry out a move later, so each move is waited for before anything
        // is measured against it.
        QTRY_COMPARE(Form1->pos(), QPoint(120, 90));
        showHelp();
        // First shown: centred over the main window.
        QVERIFY((Form3->geometry().center() - Form1->geometry().center()).manhattanLength() <= 2);

        expandHelpTree();
        clickNode(2);
        QTRY_COMPARE(helpView()->title(), title(QStringLiteral("Poisk.mht"), QStringLiteral("A")));
        Form3->move(40, 30);
        QTRY_COMPARE(Form3->pos(), QPoint(40, 30));
        QVERIFY(Form3->close());
        QVERIFY(!Form3->isVisible());

        Form1->move(300, 200); // the help window does not follow the main window
        QTRY_COMPARE(Form1->pos(), QPoint(300, 200));
        // A new log, begun while the window is closed: its count of 0 below proves that reopening
        // does not load the page again.
        NavigationLog helpOpened(*Form3->ui().WebBrowser1);
        showHelp();
        QTRY_COMPARE(Form3->pos(), QPoint(40, 30));
        QCOMPARE(helpView()->title(), title(QStringLiteral("Poisk.mht"), QStringLiteral("A")));
        QCOMPARE(helpOpened.size(), 0);
        handbook::ContentsTree *tree = Form3->ui().sTreeView1;
        QVERIFY(tree->nodeAt(0)->isExpanded());
        QVERIFY(tree->nodeAt(2)->isSelected());
        QCOMPARE(m_errors->messages(), QStringList());
    }

    // An empty page name stands for a node that opens nothing, which is the root alone.
    void clickOpensItsPageInTheHelpViewerOnly_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("page");
        QTest::addRow("Содержание") << 0 << QString();
        QTest::addRow("Главное окно") << 1 << QStringLiteral("GlavnOkno.mht");
        QTest::addRow("Поиск") << 2 << QStringLiteral("Poisk.mht");
        QTest::addRow("Печать") << 3 << QStringLiteral("Pechat.mht");
        QTest::addRow("О программе") << 4 << QStringLiteral("o_programme.mht");
    }
    void clickOpensItsPageInTheHelpViewerOnly()
    {
        QFETCH(int, position);
        QFETCH(QString, page);
        showHelp();
        expandHelpTree();
        NavigationLog helpOpened(*Form3->ui().WebBrowser1);
        clickNode(position);
        if (page.isEmpty()) {
            QCOMPARE(helpOpened.size(), 0);
        } else {
            // Checked without waiting: the viewer is asked for the page during the click itself,
            // and just the loading comes later.
            QCOMPARE(helpOpened.size(), 1);
            QCOMPARE(helpOpened.last(), m_first.filePath(QStringLiteral("Spravka/") + page));
            QTRY_COMPARE(helpView()->title(), title(page, QStringLiteral("A")));
        }
        QCOMPARE(m_mainOpened->size(), 0);
        QCOMPARE(mainView()->title(), QStringLiteral("start A"));

        // The root is read at the click, not at start-up.
        QVERIFY(QDir::setCurrent(m_second.path()));
        // The same node again, now with the other handbook as the working folder: the path must
        // follow, so it cannot have been stored when the tree was built.
        clickNode(position);
        if (!page.isEmpty())
            QCOMPARE(helpOpened.last(), m_second.filePath(QStringLiteral("Spravka/") + page));
        QCOMPARE(m_errors->messages(), QStringList());
    }

    void historiesAreSeparate()
    {
        showHelp();
        expandHelpTree();
        clickNode(2);
        QTRY_COMPARE(helpView()->title(), title(QStringLiteral("Poisk.mht"), QStringLiteral("A")));
        clickNode(3);
        QTRY_COMPARE(helpView()->title(), title(QStringLiteral("Pechat.mht"), QStringLiteral("A")));
        QWebEngineHistory *help = helpView()->history();
        // The start page counts too: Index, Poisk and Pechat make 3 entries, with the last one,
        // index 2, current.
        QCOMPARE(help->count(), 3);

        const Ui::TForm1 &ui = Form1->ui();
        // The main viewer has nothing to go back to: its Back must not move the help viewer.
        QTest::mouseClick(ui.sBitBtn4, Qt::LeftButton);
        // Gives the main viewer a second entry, so that its next Back really moves. The help
        // viewer has to stay at index 2 meanwhile.
        QTest::mouseClick(ui.sBitBtn8, Qt::LeftButton);
        QTRY_COMPARE(mainView()->title(), QStringLiteral("reference A"));
        QTest::mouseClick(ui.sBitBtn4, Qt::LeftButton);
        QTRY_COMPARE(mainView()->title(), QStringLiteral("start A"));
        QCOMPARE(help->currentItemIndex(), 2);
        QCOMPARE(helpView()->title(), title(QStringLiteral("Pechat.mht"), QStringLiteral("A")));

        // The help viewer's own Back walks its own pages only.
        QVERIFY(Form3->ui().WebBrowser1->GoBack().ok());
        QTRY_COMPARE(helpView()->title(), title(QStringLiteral("Poisk.mht"), QStringLiteral("A")));
        QTest::mouseClick(ui.sBitBtn5, Qt::LeftButton);
        QTRY_COMPARE(mainView()->title(), QStringLiteral("reference A"));
        // Back took the help viewer from 2 to 1, and the main viewer's Forward must leave it
        // there.
        QCOMPARE(help->currentItemIndex(), 1);
        // Going back and forward adds no entries: the start page and the reference page remain the
        // two.
        QCOMPARE(mainView()->history()->count(), 2);
        QCOMPARE(m_errors->messages(), QStringList());
    }

    void keyboard()
    {
        showHelp();
        // Keyboard focus goes to the active window, so the test waits until the help window is
        // that.
        QTRY_COMPARE(QApplication::activeWindow(), Form3);
        handbook::ContentsTree *tree = Form3->ui().sTreeView1;
        tree->setFocus();
        QTRY_VERIFY(tree->hasFocus());
        // Qt's dialogs close on Escape by default; this window must stay open, whether the key
        // comes from the tree or from the page.
        QTest::keyClick(tree, Qt::Key_Escape); // the window has no such key
        QVERIFY(Form3->isVisible());
        QTest::keyClick(tree, Qt::Key_Tab);
        // Focus lands on a widget inside the viewer and not on the viewer itself, hence the test
        // for an ancestor. The Escape after it is sent to that inner widget.
        QTRY_VERIFY(Form3->ui().WebBrowser1->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(Form3->isVisible());

        // The tree is the user's to expand, by keyboard too.
        tree->setFocus();
        tree->setCurrentItem(tree->nodeAt(0));
        // Right expands a collapsed current node, so the root has to be current and still
        // collapsed at this point.
        QTest::keyClick(tree, Qt::Key_Right);
        QVERIFY(tree->nodeAt(0)->isExpanded());
    }

    void readerToolsActOnTheHelpViewerAlone()
    {
        // Both viewers show archives, pages of one web profile and one host.
        QTest::mouseClick(Form1->ui().sBitBtn8, Qt::LeftButton);
        QTRY_COMPARE(mainView()->title(), QStringLiteral("reference A"));
        showHelp();
        expandHelpTree();
        clickNode(2);
        QTRY_COMPARE(helpView()->title(), title(QStringLiteral("Poisk.mht"), QStringLiteral("A")));
        // A web view takes its input through its focus proxy; keys and clicks sent to the view
        // itself would not reach the page.
        helpView()->focusProxy()->setFocus();

        // Its own history, by key and by mouse button.
        QTest::keyClick(helpView()->focusProxy(), Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(helpView()->title(), title(QStringLiteral("Index.mht"), QStringLiteral("A")));
        QTest::mouseClick(helpView()->focusProxy(), Qt::ForwardButton, {}, QPoint(100, 100));
        QTRY_COMPARE(helpView()->title(), title(QStringLiteral("Poisk.mht"), QStringLiteral("A")));
        QCOMPARE(mainView()->title(), QStringLiteral("reference A"));
        // Index 1 is the reference page, after the start page at 0: neither the key nor the mouse
        // button moved the main viewer.
        QCOMPARE(mainView()->history()->currentItemIndex(), 1);

        // Its own zoom and find bar.
        QTest::keyClick(helpView()->focusProxy(), Qt::Key_Equal, Qt::ControlModifier);
        QTRY_COMPARE(pixelRatio(helpView()), 110);
        QCOMPARE(pixelRatio(mainView()), 100);
        QTest::keyClick(helpView()->focusProxy(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(ViewerParts::findBar(*Form3->ui().WebBrowser1)->isVisible());
        QVERIFY(!ViewerParts::findBar(*Form1->ui().WebBrowser1)->isVisible());

        // Its own print, by Ctrl+P: the print dialog over the help window.
        QWidget *printParent = nullptr;
        QTimer poll; // the dialog runs its own event loop
        // Has to run before the key is sent, since an open print dialog would hold the test until
        // someone closes it. Ticks that find no such dialog do nothing. The parent is noted before
        // reject(), after which the dialog may be gone.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            printParent = dialog->parentWidget();
            dialog->reject();
        });
        poll.start(20);
        helpView()->focusProxy()->setFocus();
        QTest::keyClick(helpView()->focusProxy(), Qt::Key_P, Qt::ControlModifier);
        QTRY_COMPARE(printParent, Form3);
        QCOMPARE(m_mainOpened->size(), 1); // the reference page only
        QCOMPARE(m_errors->messages(), QStringList());
    }

    // The viewer's menu words Back and Forward as the toolbar's hints do, and the sample's help
    // page about the main window names every key the menu shows, as the menu writes it.
    void menuSpeaksAsToolbarAndHelp()
    {
        // The viewer opens only pages inside the working folder: the sample's page is copied in.
        const QString page = m_first.filePath(QStringLiteral("Spravka/GlavnOkno.mht"));
        // QFile::copy() does not overwrite, so the generated page has to go first. The next init()
        // writes it again.
        QFile::remove(page);
        QVERIFY(QFile::copy(QStringLiteral(HANDBOOK_SAMPLE_DIR "/Spravka/GlavnOkno.mht"), page));
        QSignalSpy loaded(helpView(), &QWebEngineView::loadFinished);
        QVERIFY(Form3->ui().WebBrowser1->Navigate(page).ok());
        QVERIFY(loaded.wait(20000));
        const QString text
            = fixture::runScript(helpView(), QStringLiteral("document.body.innerText")).toString();
        // Makes sure that the sample's page is the one on show, before its text serves as the
        // measure for the menu.
        QVERIFY(text.contains(QStringLiteral("Главное окно")));

        QTest::mouseClick(mainView()->focusProxy(), Qt::RightButton, {}, QPoint(100, 100));
        // The menu may open some time after the click, so the popup is waited for and then
        // fetched.
        QVERIFY(fixture::waitUntil([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QStringList keys;
        QStringList texts;
        for (const QAction *action : menu->actions()) {
            texts << action->text();
            if (!action->shortcut().isEmpty())
                keys << action->shortcut().toString(QKeySequence::NativeText);
        }
        // Closed before the checks: a failing one returns at once and would leave the popup open
        // for the next test.
        menu->close();
        for (const QPushButton *button : { Form1->ui().sBitBtn4, Form1->ui().sBitBtn5 })
            QVERIFY2(texts.contains(button->toolTip()), qPrintable(button->toolTip()));
        // Without this count a menu that had lost its shortcuts would pass, as the loop below
        // would have nothing to check.
        QCOMPARE(keys.size(), 7);
        for (const QString &key : std::as_const(keys))
            QVERIFY2(text.contains(key), qPrintable(key));
    }

    void badHelpPages_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addRow("no help folder") << QStringLiteral("no folder");
        QTest::addRow("start page missing") << QStringLiteral("missing");
        QTest::addRow("empty pages") << QStringLiteral("empty");
        QTest::addRow("folders named like pages") << QStringLiteral("folders");
        QTest::addRow("damaged archives") << QStringLiteral("damaged");
    }
    // Whatever is wrong with the pages, the help window must open, finish loading, show no error
    // box and leave the main window alone.
    void badHelpPages()
    {
        QFETCH(QString, damage);
        QTemporaryDir bad;
        const QString folder = bad.filePath(QStringLiteral("Spravka"));
        if (damage != u"no folder")
            QVERIFY(QDir().mkpath(folder));
        // With "no folder" none of the branches applies and nothing is written. "damaged" keeps
        // the first 120 bytes of a proper archive and adds 300 bytes of 0xff; "missing" writes all
        // pages but the start page.
        for (const QString &page : fixture::helpPages()) {
            const QString path = folder + u'/' + page;
            if (damage == u"empty")
                QVERIFY(fixture::write(path, QByteArray()));
            else if (damage == u"folders")
                QVERIFY(QDir().mkpath(path));
            else if (damage == u"damaged")
                QVERIFY(fixture::write(path,
                    fixture::archive(page, QStringLiteral("damaged")).left(120) + QByteArray(300, '\xff')));
            else if (damage == u"missing" && page != u"Index.mht")
                QVERIFY(fixture::write(path, fixture::archive(page, page)));
        }
        QVERIFY(QDir::setCurrent(bad.path()));
        // The window from init() has already loaded a good start page, so it is replaced by one
        // built in the bad folder.
        delete Form3;
        createHelpWindow();
        QTRY_COMPARE_WITH_TIMEOUT(m_helpLoaded->size(), 1, 20000);

        showHelp();
        expandHelpTree();
        clickNode(2);
        // The second load is the clicked page's: a page that cannot be shown still has to end in a
        // loadFinished, or the wait runs out.
        QTRY_COMPARE_WITH_TIMEOUT(m_helpLoaded->size(), 2, 20000);
        QVERIFY(Form3->isVisible());
        QCOMPARE(m_errors->messages(), QStringList());
        QCOMPARE(mainView()->title(), QStringLiteral("start A"));
    }

    void helpPagesOpenOnlyWithinTheWorkingFolder()
    {
        // The start page a link to the other handbook's; Poisk a link to a page beside it.
        const QString help = m_first.filePath(QStringLiteral("Spravka/"));
        // The folder serves the next tests too: the links go, init() writes the pages again.
        const auto unlink = qScopeGuard([&help] {
            // The guard runs on a failed check as well. A link left behind could carry a later
            // write through to the page it points at.
            QFile::remove(help + QStringLiteral("Index.mht"));
            QFile::remove(help + QStringLiteral("Poisk.mht"));
        });
        // QFile::link() does not replace an existing file either, so each page is removed before
        // its link is made.
        QVERIFY(QFile::remove(help + QStringLiteral("Index.mht")));
        QVERIFY(QFile::link(
            m_second.filePath(QStringLiteral("Spravka/Index.mht")), help + QStringLiteral("Index.mht")));
        QVERIFY(QFile::remove(help + QStringLiteral("Poisk.mht")));
        QVERIFY(QFile::link(help + QStringLiteral("GlavnOkno.mht"), help + QStringLiteral("Poisk.mht")));
        delete Form3;
        createHelpWindow();
        QTRY_COMPARE_WITH_TIMEOUT(m_helpLoaded->size(), 1, 20000);
        const auto body = [] {
            return fixture::runScript(helpView(), QStringLiteral("document.body.innerText")).toString();
        };
        // The link's own path lies inside the working folder, but its target does not, and the
        // target decides: the viewer shows its notice in place of the page.
        QVERIFY2(body().contains(u"Такой страницы нет в папках справочника."), qPrintable(body()));
        QVERIFY(!body().contains(title(QStringLiteral("Index.mht"), QStringLiteral("B"))));

        showHelp();
        expandHelpTree();
        clickNode(2);
        // This link stays within the folder and is followed; the title is that of the page it
        // points to.
        QTRY_COMPARE(helpView()->title(), title(QStringLiteral("GlavnOkno.mht"), QStringLiteral("A")));
        QCOMPARE(m_errors->messages(), QStringList());
    }

private:
    // Also starts the count of finished loads afresh. A test that calls this again must delete the
    // old Form3 first, as the pointer is simply overwritten.
    void createHelpWindow()
    {
        Form3 = new TForm3;
        // FormCreate has asked for the start page; loading ends later, in the event loop.
        m_helpLoaded = std::make_unique<QSignalSpy>(helpView(), &QWebEngineView::loadFinished);
    }
    // The zoom a page is drawn at, in percent, as the page itself sees it.
    static int pixelRatio(QWebEngineView *view)
    {
        // Rounding takes off what the multiplication leaves: 1.1 becomes 110. The screen's own
        // ratio is part of the figure, so the 100 and 110 expected above hold for a screen with a
        // ratio of 1.
        return qRound(fixture::runScript(view, QStringLiteral("window.devicePixelRatio")).toDouble() * 100);
    }
    static QWebEngineView *mainView() { return viewOf(Form1->ui().WebBrowser1); }
    // Looked up at each call and not kept, because some tests replace Form3 halfway.
    static QWebEngineView *helpView() { return viewOf(Form3->ui().WebBrowser1); }

    static void clickHelpButton() { QTest::mouseClick(Form1->ui().sBitBtn3, Qt::LeftButton); }
    // Waits until the window is on screen, since the tree's rows can be clicked by position only
    // then.
    static void showHelp()
    {
        clickHelpButton();
        QVERIFY(QTest::qWaitForWindowExposed(Form3));
    }

    // Expands "Содержание" with its expand button, as the user does.
    static void expandHelpTree()
    {
        handbook::ContentsTree *tree = Form3->ui().sTreeView1;
        // A row's rectangle begins right of its expand button, which sits in the indentation
        // before it. With an indentation of 19 the click falls 19 / 2 = 9 pixels left of the row.
        // The button toggles, so the root must be collapsed when this is called.
        const QRect row = tree->visualItemRect(tree->nodeAt(0));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
            QPoint(row.left() - tree->indentation() / 2, row.center().y()));
        QVERIFY(tree->nodeAt(0)->isExpanded());
    }
    static void clickNode(int position)
    {
        handbook::ContentsTree *tree = Form3->ui().sTreeView1;
        // Position 0 can be clicked at any time once the window is shown; 1 to 4 need
        // expandHelpTree() first, or the rectangle is empty. The click falls 10 pixels into the
        // row, clear of the expand button.
        const QRect rect = tree->visualItemRect(tree->nodeAt(position));
        QVERIFY(!rect.isEmpty());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
    }

    // Both folders last for the whole run and are filled again by each init(), so a test that puts
    // anything but pages there has to remove it.
    QTemporaryDir m_first;
    QTemporaryDir m_second;
    QString m_saved;
    // Optional, so that a new log can be made for each test and ended at a chosen point in
    // cleanup().
    std::optional<fixture::ErrorLog> m_errors;
    std::unique_ptr<NavigationLog> m_mainOpened;
    // Watches the help viewer of the current Form3, and is replaced together with it in
    // createHelpWindow().
    std::unique_ptr<QSignalSpy> m_helpLoaded;
};

HANDBOOK_TEST_MAIN(TestHelpWindow)
#include "tst_help_window.moc"
