/*
 * Checks the handbook's contents twice: as a plain table of nodes with a map to pages, and as the
 * tree in the main window that is clicked to open those pages. Each window test clicks a node by
 * its position, counted in pre-order over all nodes, and reads from a NavigationLog which path the
 * page viewer was asked for. init() opens a new window and log for each test and data row, so
 * counts start at zero. The temporary folder stays the same throughout, and the tests put no pages
 * in it: they compare requested paths, not what is displayed.
 */
#include "contents/contents_table.h"
#include "support/main_window_fixture.h"
#include "support/navigation_log.h"
#include "support/test_main.h"
#include "support/tree_nodes.h"
#include "viewer/page_viewer.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using handbook::contentsNodes;
using handbook::pageMap;

class TestContents final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The log is attached last, so it counts only what a test itself sets off and not what happens
    // while the window opens.
    void init()
    {
        QVERIFY(m_form.open(m_dir.path()));
        m_form->ui().sBitBtn1->click(); // show the contents pane
        m_opened = std::make_unique<NavigationLog>(*m_form->ui().WebBrowser1);
    }
    // The log was made from the window's viewer, so it goes first and does not outlive it.
    void cleanup()
    {
        m_opened.reset();
        m_form.close();
    }

    void tableIsTheHandbooksContents()
    {
        const auto nodes = contentsNodes();
        QCOMPARE(nodes.size(), 48u);
        QCOMPARE(nodes[9].text, u"1.3.1 Электрическая цепь постоянного тока ");
        QCOMPARE(nodes[42].text, u"6.8 Вывод из эксплуатации погрузчика ");
        QCOMPARE(nodes[43].text, u"7.  Погрузочно-разгрузочные и складские работы");
        QCOMPARE(nodes[47].text, u"7.1.3 Действия водителя при опрокидывании погрузчика");
        // Adding a bool adds 0 or 1, so this counts the texts that end in a space. Those spaces
        // belong to the data, and trimming them would fail here.
        int trailing = 0;
        for (const auto &node : nodes)
            trailing += node.text.endsWith(u' ');
        QCOMPARE(trailing, 5);

        // The explicit map must agree with the rule: the n-th leaf in pre-order opens page n.
        QList<int> leaves;
        // The table is flat, so the levels carry the structure: a node has children exactly when
        // the next one is deeper. The last node has no next one and is a leaf.
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const bool hasChildren = i + 1 < nodes.size() && nodes[i + 1].level > nodes[i].level;
            if (!hasChildren)
                leaves << int(i);
        }
        const auto map = pageMap();
        // The sizes are compared before the loop because it indexes the map by leaf number.
        QCOMPARE(qsizetype(map.size()), leaves.size());
        QCOMPARE(leaves.size(), 38);
        for (qsizetype n = 0; n < leaves.size(); ++n) {
            QCOMPARE(map[n].position, leaves[n]);
            // Pages count from 1 and n from 0, so the first leaf, n = 0, opens \teoria\1.mht.
            QCOMPARE(map[n].page.toString(), QStringLiteral("\\teoria\\%1.mht").arg(n + 1));
        }
    }

    void treeIsBuiltAndExpanded()
    {
        handbook::ContentsTree *tree = m_form->ui().sTreeView1;
        QCOMPARE(treeNodeCount(tree), 48);
        QCOMPARE(tree->topLevelItemCount(), 7);
        QCOMPARE(tree->topLevelItem(0)->childCount(), 3);
        QCOMPARE(
            tree->topLevelItem(6)->text(0), QStringLiteral("7.  Погрузочно-разгрузочные и складские работы"));
        QCOMPARE(tree->nodeAt(23)->text(0), QStringLiteral("5.2.3 Насосы гидросистемы"));
        QCOMPARE(tree->indentation(), 19);
        // Leaves have nothing to expand and are let through; every node with children must be
        // open.
        for (int i = 0; i < treeNodeCount(tree); ++i)
            QVERIFY(tree->nodeAt(i)->childCount() == 0 || tree->nodeAt(i)->isExpanded());
    }

    // Position counts all nodes while the page number counts leaves only, so they drift apart.
    // Before node 23 there are 23 nodes, 5 of them with children, which leaves 18 leaves and makes
    // it the 19th: 19.mht. An empty page means that the click must open nothing.
    void clickOpensTheNodesPage_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("page");
        QTest::addRow("first leaf") << 1 << QStringLiteral("teoria/1.mht");
        QTest::addRow("5.2.3 pumps") << 23 << QStringLiteral("teoria/19.mht");
        QTest::addRow("6.5 TO1") << 39 << QStringLiteral("teoria/32.mht");
        QTest::addRow("chapter without children") << 15 << QStringLiteral("teoria/13.mht");
        QTest::addRow("last leaf") << 47 << QStringLiteral("teoria/38.mht");
        QTest::addRow("text with a trailing space") << 42 << QStringLiteral("teoria/35.mht");
        QTest::addRow("chapter with children") << 18 << QString();
        QTest::addRow("first chapter") << 0 << QString();
        QTest::addRow("section with children") << 44 << QString();
    }
    void clickOpensTheNodesPage()
    {
        QFETCH(int, position);
        QFETCH(QString, page);
        click(position);
        if (page.isEmpty()) {
            QCOMPARE(m_opened->size(), 0);
        } else {
            QCOMPARE(m_opened->size(), 1);
            QCOMPARE(openedPath(0), m_dir.filePath(page));
        }
    }

    // Only a left click opens a page. Moving the current item with the keyboard leaves the log at
    // the one entry from the first click.
    void keyboardAndRightClickOpenNothing()
    {
        handbook::ContentsTree *tree = m_form->ui().sTreeView1;
        click(23);
        QCOMPARE(m_opened->size(), 1);
        tree->setFocus();
        QTest::keyClick(tree->viewport(), Qt::Key_Down);
        // Shows that the key did reach the tree; otherwise an unchanged log would prove nothing.
        QCOMPARE(tree->currentItem(), tree->nodeAt(24));
        QTest::keyClick(tree->viewport(), Qt::Key_End);
        QCOMPARE(m_opened->size(), 1);

        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, centreOf(5));
        QCOMPARE(m_opened->size(), 1);
    }

    void doubleClickOpensLikeAClick()
    {
        handbook::ContentsTree *tree = m_form->ui().sTreeView1;
        tree->scrollToItem(tree->nodeAt(39));
        // What the window system sends for a double-click: press, release, double-click, release.
        const QPoint at = centreOf(39);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
        // The four events make two openings, not one and not three.
        QCOMPARE(m_opened->size(), 2);
        QCOMPARE(openedPath(m_opened->size() - 1), m_dir.filePath(QStringLiteral("teoria/32.mht")));
    }

    // A click that leaves the selection alone opens the selected node's page again, wherever in
    // the tree it lands. Here that is node 23 and its page 19.mht each time.
    void clickThatKeepsTheSelectionReopensItsPage()
    {
        handbook::ContentsTree *tree = m_form->ui().sTreeView1;
        click(23);
        QCOMPARE(m_opened->size(), 1);

        // The expand button of another chapter: collapsing it keeps the selection and the map.
        QTreeWidgetItem *chapter = tree->nodeAt(0);
        tree->scrollToItem(chapter);
        const QRect row = tree->visualItemRect(chapter);
        // The row's rectangle starts right of the expand button, so half an indentation to its
        // left, 9 pixels of 19, hits the button.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
            QPoint(row.left() - tree->indentation() / 2, row.center().y()));
        QVERIFY(!chapter->isExpanded());
        QCOMPARE(m_opened->size(), 2);
        QCOMPARE(openedPath(1), m_dir.filePath(QStringLiteral("teoria/19.mht")));

        // Empty space below the last row.
        tree->collapseAll();
        // With everything collapsed only the 7 chapters are left as rows, which frees the bottom
        // of the viewport. Node 23 is hidden by now, yet its page is still the one opened.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(20, tree->viewport()->height() - 5));
        QCOMPARE(m_opened->size(), 3);
        QCOMPARE(openedPath(2), m_dir.filePath(QStringLiteral("teoria/19.mht")));

        // Positions still count the collapsed nodes.
        tree->expandAll();
        click(39);
        QCOMPARE(openedPath(m_opened->size() - 1), m_dir.filePath(QStringLiteral("teoria/32.mht")));
    }

    // The page is found by the node's position and not by its text, so a renamed node still opens
    // 19.mht.
    void editingATextChangesNothingElse()
    {
        handbook::ContentsTree *tree = m_form->ui().sTreeView1;
        QVERIFY(tree->nodeAt(23)->flags() & Qt::ItemIsEditable);
        tree->nodeAt(23)->setText(0, QStringLiteral("Мои заметки"));
        click(23);
        QCOMPARE(openedPath(0), m_dir.filePath(QStringLiteral("teoria/19.mht")));
    }

private:
    // Scrolls first, because the rectangle is in viewport coordinates and a click outside the
    // viewport would miss the node. The point is centred only vertically; 10 pixels from the left
    // edge keeps it on the text.
    QPoint centreOf(int position)
    {
        handbook::ContentsTree *tree = m_form->ui().sTreeView1;
        QTreeWidgetItem *item = tree->nodeAt(position);
        tree->scrollToItem(item);
        const QRect rect = tree->visualItemRect(item);
        return QPoint(rect.left() + 10, rect.center().y());
    }
    void click(int position)
    {
        QTest::mouseClick(m_form->ui().sTreeView1->viewport(), Qt::LeftButton, {}, centreOf(position));
    }
    QString openedPath(qsizetype i) const { return m_opened->at(i); }

    // Members are destroyed in reverse order, so the log goes before the window and the folder is
    // removed last.
    QTemporaryDir m_dir;
    fixture::MainWindow m_form;
    std::unique_ptr<NavigationLog> m_opened;
};

HANDBOOK_TEST_MAIN(TestContents)
#include "tst_contents.moc"
