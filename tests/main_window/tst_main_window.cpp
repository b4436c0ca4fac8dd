/*
 * Drives the main window by its toolbar, splitter and size, and compares the resulting widget
 * rectangles with fixed pixel values. init() opens a new window on an empty folder for every test
 * row and cleanup() closes it, so each test starts at 710 x 437 with both panes hidden and must
 * open those it needs. The splitter is covered twice: as plain arithmetic in splitterRule() and
 * with the mouse through drag(). Layout changes settle in the event loop, so rectangles are mostly
 * polled after a click or drag.
 */
#include "main_window/pane_splitter.h"
#include "main_window/tform1.h"
#include "main_window/toolbar_panel.h"
#include "support/main_window_fixture.h"
#include "support/test_main.h"
#include "support/viewer_parts.h"
#include "viewer/find_bar.h"

#include <QTemporaryDir>

namespace {

QRect rectOf(const QWidget *w)
{
    // Relative to the widget's parent, so children of a pane keep their numbers wherever the pane
    // stands.
    return w->geometry();
}

} // namespace

class TestMainWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_form.open(m_empty.path())); // the start page's absence is not our concern here
    }
    void cleanup() { m_form.close(); }

    void captionAndClientSize()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Электронный справочник \"Самбрен\""));
        QCOMPARE(m_form->size(), QSize(710, 437));
        QVERIFY(m_form->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(m_form->windowFlags() & Qt::WindowMinimizeButtonHint);
    }

    void startsWithBothPanesHidden()
    {
        const Ui::TForm1 &ui = m_form->ui();
        // isHidden() reports the widget's own state, while isVisible() would also be false merely
        // because a parent is not shown.
        QVERIFY(ui.sScrollBox1->isHidden());
        QVERIFY(ui.sPanel3->isHidden());
        QVERIFY(ui.sListBox2->isHidden());
        QCOMPARE(rectOf(ui.sSplitter1), QRect(0, 41, 6, 391));
        // With no panes the viewer takes 710 - 6 - 6 = 698, the splitter and the right strip
        // keeping 6 each. Its height is 437 - 41 - 5 = 391.
        QCOMPARE(rectOf(ui.WebBrowser1), QRect(6, 41, 698, 391));
    }

    void layoutWithBothPanesShown_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("rect");
        QTest::addRow("toolbar") << QStringLiteral("sPanel1") << QRect(0, 0, 710, 41);
        // The middle row must add up to the window's width: 209 + 6 + 273 + 216 + 6 = 710.
        QTest::addRow("contents pane") << QStringLiteral("sScrollBox1") << QRect(0, 41, 209, 391);
        QTest::addRow("splitter") << QStringLiteral("sSplitter1") << QRect(209, 41, 6, 391);
        QTest::addRow("viewer") << QStringLiteral("WebBrowser1") << QRect(215, 41, 273, 391);
        QTest::addRow("search pane") << QStringLiteral("sPanel3") << QRect(488, 41, 216, 391);
        QTest::addRow("right strip") << QStringLiteral("sPanel2") << QRect(704, 41, 6, 391);
        QTest::addRow("bottom strip") << QStringLiteral("sPanel4") << QRect(0, 432, 710, 5);
        QTest::addRow("contents tree") << QStringLiteral("sTreeView1") << QRect(0, 0, 209, 391);
        QTest::addRow("search caption") << QStringLiteral("sLabel1") << QRect(8, 8, 173, 24);
        QTest::addRow("search field") << QStringLiteral("sEdit1") << QRect(8, 32, 193, 21);
        QTest::addRow("search button") << QStringLiteral("sBitBtn7") << QRect(72, 64, 81, 33);
        QTest::addRow("result caption") << QStringLiteral("sLabel2") << QRect(16, 96, 160, 24);
        QTest::addRow("result list") << QStringLiteral("sListBox1") << QRect(8, 128, 201, 257);
        QTest::addRow("contents button") << QStringLiteral("sBitBtn1") << QRect(24, 8, 33, 29);
        QTest::addRow("search toggle") << QStringLiteral("sBitBtn2") << QRect(72, 8, 33, 29);
        QTest::addRow("reference button") << QStringLiteral("sBitBtn8") << QRect(120, 8, 33, 29);
        QTest::addRow("help button") << QStringLiteral("sBitBtn3") << QRect(167, 8, 33, 29);
        QTest::addRow("back button") << QStringLiteral("sBitBtn4") << QRect(336, 8, 33, 29);
        QTest::addRow("print button") << QStringLiteral("sBitBtn6") << QRect(384, 8, 33, 29);
        QTest::addRow("forward button") << QStringLiteral("sBitBtn5") << QRect(432, 8, 33, 29);
    }
    void layoutWithBothPanesShown()
    {
        QFETCH(QString, control);
        QFETCH(QRect, rect);
        // Every row gets a new window with its panes hidden, so one click on each button opens
        // both.
        m_form->ui().sBitBtn1->click();
        m_form->ui().sBitBtn2->click();
        auto *widget = m_form->findChild<QWidget *>(control);
        QVERIFY(widget);
        QTRY_COMPARE(rectOf(widget), rect);
    }

    void openFindBarLeavesTheLayout()
    {
        const Ui::TForm1 &ui = m_form->ui();
        ui.sBitBtn1->click();
        ui.sBitBtn2->click();
        handbook::FindBar *bar = ViewerParts::findBar(*ui.WebBrowser1);
        bar->open();
        QVERIFY(bar->isVisible());
        // The bar lives inside the viewer's width, however narrow: no pane and no window grows.
        QTRY_COMPARE(rectOf(ui.WebBrowser1), QRect(215, 41, 273, 391));
        QCOMPARE(m_form->size(), QSize(710, 437));
        QCOMPARE(rectOf(ui.sPanel3), QRect(488, 41, 216, 391));
        // QRect::bottom() is the last row inside the rectangle, y + height - 1, so the bar touches
        // the viewer's lower edge when this equals height() - 1.
        QCOMPARE(bar->geometry().bottom(), ui.WebBrowser1->height() - 1);
        QCOMPARE(bar->width(), 273);
    }

    void buttonHintsImagesAndTabOrder()
    {
        const Ui::TForm1 &ui = m_form->ui();
        const QList<QPair<handbook::ImageButton *, QString>> hints { { ui.sBitBtn1,
                                                                         QStringLiteral("Содержание") },
            { ui.sBitBtn2, QStringLiteral("Поиск") }, { ui.sBitBtn8, QStringLiteral("Справка") },
            { ui.sBitBtn3, QStringLiteral("Справка") }, { ui.sBitBtn4, QStringLiteral("Назад") },
            { ui.sBitBtn6, QStringLiteral("Печать") }, { ui.sBitBtn5, QStringLiteral("Вперед") } };
        for (const auto &[button, hint] : hints) {
            QCOMPARE(button->toolTip(), hint);
            // These buttons show an image alone, which leaves the tooltip as their only wording.
            QVERIFY(button->text().isEmpty());
            QVERIFY(!button->icon().isNull());
        }
        QCOMPARE(ui.sEdit1->toolTip(), QStringLiteral("Введите слово для поиска"));
        QCOMPARE(ui.sBitBtn7->text(), QStringLiteral("Поиск"));

        // The toolbar's tab order: contents, back, forward, search, print, reference, help.
        QList<QWidget *> chain;
        QWidget *w = ui.sBitBtn1;
        // Follows the chain seven steps from the contents button. A foreign widget in between
        // would take one of the places and make the comparison fail.
        for (int i = 0; i < 7; ++i, w = w->nextInFocusChain())
            chain << w;
        QCOMPARE(chain,
            (QList<QWidget *> {
                ui.sBitBtn1, ui.sBitBtn4, ui.sBitBtn5, ui.sBitBtn2, ui.sBitBtn6, ui.sBitBtn8, ui.sBitBtn3 }));
    }

    void paneToggles_data()
    {
        // One character per click: '1' presses the contents button and anything else the search
        // button. "1221" therefore presses each twice and ends with both panes hidden.
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<bool>("contentsShown");
        QTest::addColumn<bool>("searchShown");
        QTest::addColumn<int>("contentsTag");
        QTest::addColumn<int>("searchTag");
        QTest::addRow("none") << QString() << false << false << 0 << 0;
        QTest::addRow("contents once") << QStringLiteral("1") << true << false << 1 << 0;
        QTest::addRow("contents twice") << QStringLiteral("11") << false << false << 0 << 0;
        QTest::addRow("search three times") << QStringLiteral("222") << false << true << 0 << 1;
        QTest::addRow("both") << QStringLiteral("12") << true << true << 1 << 1;
        QTest::addRow("independent") << QStringLiteral("1221") << false << false << 0 << 0;
        QTest::addRow("search, contents, search") << QStringLiteral("212") << true << false << 1 << 0;
    }
    void paneToggles()
    {
        QFETCH(QString, clicks);
        QFETCH(bool, contentsShown);
        QFETCH(bool, searchShown);
        QFETCH(int, contentsTag);
        QFETCH(int, searchTag);
        const Ui::TForm1 &ui = m_form->ui();
        for (QChar c : clicks)
            QTest::mouseClick(c == u'1' ? ui.sBitBtn1 : ui.sBitBtn2, Qt::LeftButton);
        QCOMPARE(ui.sScrollBox1->isVisible(), contentsShown);
        QCOMPARE(ui.sPanel3->isVisible(), searchShown);
        // Tag has to agree with the pane: 1 after an odd number of clicks, 0 after an even number.
        QCOMPARE(ui.sBitBtn1->Tag, contentsTag);
        QCOMPARE(ui.sBitBtn2->Tag, searchTag);
    }

    void splitterRule_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("delta");
        // Room is the width shared by pane and viewer. With both side panes open it is 209 + 273 =
        // 482.
        QTest::addColumn<int>("room");
        QTest::addColumn<int>("expected");
        QTest::addRow("narrower") << 209 << -100 << 482 << 109;
        QTest::addRow("wider") << 209 << 100 << 482 << 309;
        QTest::addRow("just above the minimum") << 209 << -178 << 482 << 31;
        // The limit itself collapses: 209 - 179 = 30 gives 0, while 31 in the row above is kept.
        QTest::addRow("at the minimum collapses") << 209 << -179 << 482 << 0;
        QTest::addRow("below the minimum collapses") << 209 << -500 << 482 << 0;
        // The asked width of 1209 is cut to 482 - 30 = 452.
        QTest::addRow("30 left for the viewer") << 209 << 1000 << 482 << 452;
        QTest::addRow("open from zero") << 0 << 120 << 482 << 120;
        // Even without a drag the result may be 0: 50 - 30 leaves 20 at most, which is not above
        // the minimum.
        QTest::addRow("no room at all") << 20 << 0 << 50 << 0;
    }
    void splitterRule()
    {
        QFETCH(int, start);
        QFETCH(int, delta);
        QFETCH(int, room);
        QFETCH(int, expected);
        QCOMPARE(handbook::splitterPaneWidth(start, delta, room, handbook::PaneSplitter::kMinSize), expected);
    }

    void splitterDrag()
    {
        const Ui::TForm1 &ui = m_form->ui();
        QWidget *pane = ui.sScrollBox1;

        drag(-150); // hidden pane: nothing happens
        QVERIFY(pane->isHidden());
        QCOMPARE(rectOf(ui.sSplitter1).x(), 0);

        ui.sBitBtn1->click();
        QTRY_COMPARE(pane->width(), 209);

        // The pane is resized on release, not while the mouse moves.
        const QPoint centre = ui.sSplitter1->rect().center();
        QTest::mousePress(ui.sSplitter1, Qt::LeftButton, {}, centre);
        QTest::mouseMove(ui.sSplitter1, centre + QPoint(-60, 0));
        // Compared at once and not polled, since the width must still be the old one at this
        // moment.
        QCOMPARE(pane->width(), 209);
        QTest::mouseRelease(ui.sSplitter1, Qt::LeftButton, {}, centre + QPoint(-60, 0));
        // 209 - 60 = 149, the width the next drag starts from.
        QTRY_COMPARE(pane->width(), 149);

        drag(-130); // 19 wide would be left: the pane collapses
        QTRY_COMPARE(pane->width(), 0);
        // Collapsed is not hidden: the pane has no width but still counts as shown, so the
        // splitter can pull it open again.
        QVERIFY(pane->isVisible());

        // The toggles now hide and show a pane of no width.
        ui.sBitBtn1->click();
        QVERIFY(pane->isHidden());
        ui.sBitBtn1->click();
        QVERIFY(pane->isVisible());
        QTRY_COMPARE(rectOf(ui.sSplitter1).x(), 0);
        QCOMPARE(pane->width(), 0);

        drag(100);
        // The drag starts from 0, so the pane gets exactly the distance moved.
        QTRY_COMPARE(pane->width(), 100);

        drag(2000); // 30 pixels stay for the viewer
        // The search pane is closed here, so pane and viewer share 710 - 6 - 6 = 698, and 698 - 30
        // = 668.
        QTRY_COMPARE(pane->width(), 668);
        QTRY_COMPARE(ui.WebBrowser1->width(), 30);
    }

    void toolbarButtonsSpreadWhenWidened()
    {
        const Ui::TForm1 &ui = m_form->ui();
        m_form->resize(1420, 437);
        QTRY_COMPARE(ui.sPanel1->width(), 1420);
        // Each centre stays at the same fraction of the toolbar's width; the row stays at y 8.
        QCOMPARE(rectOf(ui.sBitBtn1), QRect(65, 8, 33, 29)); // centre 40.5 -> 81
        // The centre at 705 puts the left edge at 705 - 16.5 = 688.5, which is rounded up to 689.
        QCOMPARE(rectOf(ui.sBitBtn4), QRect(689, 8, 33, 29)); // centre 352.5 -> 705
        QCOMPARE(rectOf(ui.sBitBtn5), QRect(881, 8, 33, 29)); // centre 448.5 -> 897
        QCOMPARE(rectOf(ui.WebBrowser1).width(), 1420 - 12);
        m_form->resize(710, 437);
        // Going back must restore 336 exactly, although the position was rounded in between.
        QTRY_COMPARE(rectOf(ui.sBitBtn4), QRect(336, 8, 33, 29));
    }

private:
    // Moves the splitter by dx pixels, negative to the left. The points are in the splitter's own
    // coordinates, so it works wherever the splitter stands. The pane takes its new width on
    // release, and callers poll for it.
    void drag(int dx)
    {
        QWidget *splitter = m_form->ui().sSplitter1;
        const QPoint centre = splitter->rect().center();
        QTest::mousePress(splitter, Qt::LeftButton, {}, centre);
        QTest::mouseMove(splitter, centre + QPoint(dx, 0));
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, centre + QPoint(dx, 0));
    }

    // Declared before m_form, so the folder is removed after the window object is destroyed.
    QTemporaryDir m_empty;
    fixture::MainWindow m_form;
};

HANDBOOK_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
