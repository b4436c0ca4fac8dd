// The find bar in the main and the help window, under a real X server, without a skin and with
// the Wood skin: where it stands as the windows change, and how plainly its texts and marks read
// against what is behind them. The test's own folder is its program folder, where it puts the
// built skin or takes it away before it creates the windows.

#include "help_window/tform3.h"
#include "main_window/tform1.h"
#include "support/contrast.h"
#include "support/event_wait.h"
#include "support/test_main.h"
#include "support/viewer_parts.h"
#include "viewer/find_bar.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QWebEngineView>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// A layout follows a change of size at once; the window system's answer to a resize takes a
// moment. Short enough that a row whose bar never finds its place fails well within the test
// function's own time limit.
constexpr int kPlacing = 5000;

QString skinInProgramFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Wood.asz");
}

bool putSkin(bool skinned)
{
    QFile::remove(skinInProgramFolder());
    return !skinned || QFile::copy(QStringLiteral(HANDBOOK_WOOD_SKIN), skinInProgramFolder());
}

// How plainly something drawn stands out from what is behind it, from the same place drawn
// with and without it. Its colour is that of the changed pixel that differs most from what was
// there; `ratio` is the contrast of that colour with the background of every changed pixel, at
// the one where it is least (0 when nothing is drawn). `solid` counts the pixels that themselves
// differ from their background by `least` or more, so that a thin, faint glyph does not count as
// a plain one however dark its darkest pixel.
struct Ink
{
    double ratio = 0;
    int solid = 0;
};

Ink inkOf(const QImage &without, const QImage &with, double least)
{
    Ink result;
    double ink = -1;
    double strongest = 0;
    QList<double> behind;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y))
                continue;
            const double back = contrast::luminance(without.pixelColor(x, y));
            const double here = contrast::ratio(contrast::luminance(with.pixelColor(x, y)), back);
            behind.append(back);
            result.solid += here >= least ? 1 : 0;
            if (here > strongest) {
                strongest = here;
                ink = contrast::luminance(with.pixelColor(x, y));
            }
        }
    }
    if (behind.isEmpty())
        return result;
    result.ratio = std::numeric_limits<double>::max();
    for (double back : std::as_const(behind))
        result.ratio = std::min(result.ratio, contrast::ratio(ink, back));
    return result;
}

// A part of a window as it is drawn there, with whatever lies behind it.
QImage shot(QWidget *part)
{
    QWidget *window = part->window();
    return window->grab(QRect(part->mapTo(window, QPoint(0, 0)), part->size())).toImage();
}

// The ink of a part's text or mark: drawn, then at once without it (before the layout hears
// of the change, so nothing moves), then put back.
Ink contrastOf(QWidget *part, bool hint, double least)
{
    if (auto *field = qobject_cast<QLineEdit *>(part)) {
        const QString placeholder = field->placeholderText();
        field->setText(hint ? QString() : QStringLiteral("насос"));
        const QImage with = shot(field);
        field->clear();
        field->setPlaceholderText(QString());
        const QImage without = shot(field);
        field->setPlaceholderText(placeholder);
        return inkOf(without, with, least);
    }
    if (auto *label = qobject_cast<QLabel *>(part)) {
        label->setText(QStringLiteral("1 из 4"));
        const QImage with = shot(label);
        label->clear();
        return inkOf(shot(label), with, least);
    }
    auto *button = qobject_cast<QToolButton *>(part);
    if (!button)
        return {};
    const QString text = button->text();
    const Qt::ArrowType arrow = button->arrowType();
    const QImage with = shot(button);
    button->setText(QString());
    button->setArrowType(Qt::NoArrow);
    const QImage without = shot(button);
    button->setText(text);
    button->setArrowType(arrow);
    return inkOf(without, with, least);
}

} // namespace

class TestFindBar final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QStringLiteral(HANDBOOK_SAMPLE_DIR)));
    }
    void cleanupTestCase()
    {
        closeWindows();
        putSkin(false);
        QDir::setCurrent(m_saved);
    }

    // The page fills the viewer down to the bar, and the bar stands along the viewer's bottom
    // edge, checked after every step the reader takes while the bar is open.
    void standsAtTheBottom_data()
    {
        QTest::addColumn<bool>("skinned");
        QTest::addColumn<bool>("help");
        QTest::addColumn<QStringList>("steps");
        for (const bool skinned : { false, true }) {
            const char *look = skinned ? "skinned" : "plain";
            const auto row = [&](const char *name, bool help, const QStringList &steps) {
                QTest::addRow("%s, %s", look, name) << skinned << help << steps;
            };
            row("main window", false, {});
            row("both panes shown and hidden", false, { "contents", "search", "contents", "search" });
            row("1024x600, both panes", false, { "1024x600", "contents", "search" });
            row("maximised and restored", false, { "maximise", "restore" });
            row("maximised, panes shown and hidden", false, { "maximise", "search", "contents", "search" });
            row("help window", true, {});
            row("help window, zoomed in and back", true, { "zoom in", "zoom reset" });
        }
    }
    void standsAtTheBottom()
    {
        QFETCH(bool, skinned);
        QFETCH(bool, help);
        QFETCH(QStringList, steps);
        QVERIFY(openWindows(skinned));
        handbook::PageViewer *viewer = help ? m_help->ui().WebBrowser1 : m_main->ui().WebBrowser1;
        QWidget *window = viewer->window();
        QVERIFY(pressInPage(viewer, QKeyCombination(Qt::ControlModifier, Qt::Key_F)));
        QVERIFY(ViewerParts::findBar(*viewer)->isVisible());
        QVERIFY2(fixture::waitUntil([&] { return placed(viewer); }, kPlacing), qPrintable(placing(viewer)));

        const QSize normal = window->size();
        const Ui::TForm1 &ui = m_main->ui();
        for (const QString &step : std::as_const(steps)) {
            if (step == u"contents") {
                ui.sBitBtn1->click();
            } else if (step == u"search") {
                ui.sBitBtn2->click();
            } else if (step == u"1024x600") {
                window->resize(1024, 600);
                QVERIFY(fixture::waitUntil([&] { return window->size() == QSize(1024, 600); }));
            } else if (step == u"maximise") {
                window->showMaximized();
                QVERIFY(fixture::waitUntil([&] { return window->isMaximized(); }));
                // No window manager runs on the test's display: the window is laid over the screen
                // as one would lay it.
                const QRect screen = window->screen()->availableGeometry();
                window->setGeometry(screen);
                QVERIFY(fixture::waitUntil([&] { return window->frameGeometry().size() == screen.size(); }));
            } else if (step == u"restore") {
                window->showNormal();
                window->resize(normal);
                QVERIFY(
                    fixture::waitUntil([&] { return !window->isMaximized() && window->size() == normal; }));
            } else {
                QVERIFY(step.startsWith(u"zoom"));
                const bool in = step == u"zoom in";
                QVERIFY(pressInPage(
                    viewer, QKeyCombination(Qt::ControlModifier, in ? Qt::Key_Equal : Qt::Key_0)));
                QWebEngineView *view = ViewerParts::view(*viewer);
                QVERIFY(
                    fixture::waitUntil([&] { return qRound(view->zoomFactor() * 100) == (in ? 110 : 100); }));
            }
            QVERIFY2(fixture::waitUntil([&] { return placed(viewer); }, kPlacing),
                qPrintable(step + QStringLiteral(": ") + placing(viewer)));
            if (!help) {
                // The viewer itself fills its part of the window, between the toolbar and the
                // bottom strip, and the bar is still open.
                QCOMPARE(viewer->geometry().top(), ui.sPanel1->geometry().bottom() + 1);
                QCOMPARE(viewer->geometry().bottom() + 1, ui.sPanel4->geometry().top());
            }
            QVERIFY(ViewerParts::findBar(*viewer)->isVisible());
        }
    }

    // Every text of the bar stands out from what is behind it by 4.5:1 and more, every mark by
    // 3:1 and more, in both windows, skinned and plain.
    void readsPlainly_data()
    {
        QTest::addColumn<bool>("skinned");
        QTest::addColumn<bool>("help");
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("hint"); // the field's hint rather than a typed word
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("hovered"); // the mouse over it: a tool button shows its face
        QTest::addColumn<double>("least");
        for (const bool skinned : { false, true }) {
            for (const bool help : { false, true }) {
                const QString where
                    = QStringLiteral("%1, %2").arg(QLatin1String(skinned ? "skinned" : "plain"),
                        QLatin1String(help ? "help window" : "main window"));
                const auto row = [&](const char *name, const char *part, bool hint, bool checked,
                                     bool hovered, double least) {
                    QTest::addRow("%s: %s", qPrintable(where), name)
                        << skinned << help << QString::fromLatin1(part) << hint << checked << hovered
                        << least;
                };
                row("count", "findCount", false, false, false, 4.5);
                row("typed word", "findField", false, false, false, 4.5);
                row("field's hint", "findField", true, false, false, 4.5);
                row("match case", "findMatchCase", false, false, false, 4.5);
                row("match case, on", "findMatchCase", false, true, false, 4.5);
                row("match case, under the mouse", "findMatchCase", false, false, true, 4.5);
                row("close mark", "findClose", false, false, false, 3.0);
                row("close mark, under the mouse", "findClose", false, false, true, 3.0);
                row("previous mark", "findPrevious", false, false, false, 3.0);
                row("next mark", "findNext", false, false, false, 3.0);
                row("next mark, under the mouse", "findNext", false, false, true, 3.0);
            }
        }
    }
    void readsPlainly()
    {
        QFETCH(bool, skinned);
        QFETCH(bool, help);
        QFETCH(QString, part);
        QFETCH(bool, hint);
        QFETCH(bool, checked);
        QFETCH(bool, hovered);
        QFETCH(double, least);
        QVERIFY(openWindows(skinned));
        handbook::FindBar *bar = openBar(help ? m_help->ui().WebBrowser1 : m_main->ui().WebBrowser1);
        QVERIFY(bar);
        auto *widget = bar->findChild<QWidget *>(part);
        QVERIFY(widget);
        auto *button = qobject_cast<QAbstractButton *>(widget);
        if (button) {
            button->setChecked(checked);
            // As the toolkit marks a widget when the pointer enters it; the X pointer itself
            // stays where it is, so nothing else on the display is hovered meanwhile.
            button->setAttribute(Qt::WA_UnderMouse, hovered);
        }
        const Ink ink = contrastOf(widget, hint, least);
        if (button) {
            button->setChecked(false);
            button->setAttribute(Qt::WA_UnderMouse, false);
        }
        // A text is read by its colour; a mark must also be more than a thin line: some 4 x 4
        // pixels of it at the contrast themselves.
        const int solid = least < 4.5 ? 16 : 1;
        QVERIFY2(ink.ratio >= least && ink.solid >= solid,
            qPrintable(QStringLiteral("%1:1, %2 pixels at %3:1")
                           .arg(ink.ratio, 0, 'f', 2)
                           .arg(ink.solid)
                           .arg(least)));
    }

    // The bar's field reads as well as the search pane's.
    void fieldAsPlainAsTheSearchField_data()
    {
        QTest::addColumn<bool>("skinned");
        QTest::addRow("plain") << false;
        QTest::addRow("skinned") << true;
    }
    void fieldAsPlainAsTheSearchField()
    {
        QFETCH(bool, skinned);
        QVERIFY(openWindows(skinned));
        handbook::FindBar *bar = openBar(m_main->ui().WebBrowser1);
        QVERIFY(bar);
        if (m_main->ui().sPanel3->isHidden())
            m_main->ui().sBitBtn2->click();
        QLineEdit *search = m_main->ui().sEdit1;
        QVERIFY(fixture::waitUntil([&] { return search->isVisible() && search->width() > 100; }));
        search->clearFocus();
        const double searchField = contrastOf(search, false, 4.5).ratio;
        const double findField
            = contrastOf(bar->findChild<QLineEdit *>(QStringLiteral("findField")), false, 4.5).ratio;
        search->clear();
        QVERIFY2(searchField >= 4.5, qPrintable(QString::number(searchField)));
        QVERIFY2(findField >= searchField * 0.95,
            qPrintable(
                QStringLiteral("%1:1 against the search field's %2:1").arg(findField).arg(searchField)));
    }

private:
    // The two windows, skinned or not, shown, with their pages loaded; made afresh for every
    // test function's row that asks for another look, and for every row of standsAtTheBottom.
    bool openWindows(bool skinned)
    {
        const bool fresh = QTest::currentTestFunction() == QByteArrayLiteral("standsAtTheBottom");
        if (m_main && m_skinned == skinned && !fresh)
            return true;
        closeWindows();
        if (!putSkin(skinned))
            return false;
        m_skinned = skinned;
        m_main = std::make_unique<TForm1>();
        m_help = std::make_unique<TForm3>();
        if (m_main->sSkinManager1().isActive() != skinned)
            return false;
        m_main->show();
        if (!QTest::qWaitForWindowExposed(m_main.get()))
            return false;
        m_help->ShowOnTop(m_main.get());
        return QTest::qWaitForWindowExposed(m_help.get());
    }
    void closeWindows()
    {
        m_help.reset();
        m_main.reset();
    }

    // A key pressed in the page, as the reader presses it; false when the page never came.
    static bool pressInPage(handbook::PageViewer *viewer, QKeyCombination key)
    {
        QWebEngineView *view = ViewerParts::view(*viewer);
        if (!fixture::waitUntil([view] { return view->focusProxy() != nullptr; }))
            return false;
        QTest::keyClick(view->focusProxy(), key.key(), key.keyboardModifiers());
        return true;
    }
    static handbook::FindBar *openBar(handbook::PageViewer *viewer)
    {
        handbook::FindBar *bar = ViewerParts::findBar(*viewer);
        if (!bar->isOpen() && !pressInPage(viewer, QKeyCombination(Qt::ControlModifier, Qt::Key_F)))
            return nullptr;
        // Measured without the focus: the field's cursor blinks.
        bar->findChild<QLineEdit *>(QStringLiteral("findField"))->clearFocus();
        // Laid out along the viewer's bottom edge (where exactly is standsAtTheBottom's concern).
        if (!fixture::waitUntil([&] {
                return bar->width() == viewer->width() && bar->geometry().bottom() == viewer->height() - 1;
            }))
            return nullptr;
        return bar;
    }

    // The page from the viewer's top down to the bar, the bar as high as its rows need, along
    // the bottom edge, as wide as the viewer; the page's own drawing fills the page's place.
    static bool placed(const handbook::PageViewer *viewer)
    {
        const handbook::FindBar *bar = ViewerParts::findBar(*viewer);
        const QWebEngineView *view = ViewerParts::view(*viewer);
        const int width = viewer->width();
        const int barHeight = bar->heightForWidth(width);
        const int pageHeight = viewer->height() - barHeight;
        return bar->geometry() == QRect(0, pageHeight, width, barHeight)
            && view->geometry() == QRect(0, 0, width, pageHeight) && view->focusProxy()
            && view->focusProxy()->geometry() == view->rect();
    }
    static QString placing(const handbook::PageViewer *viewer)
    {
        const auto text = [](const QRect &r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        const handbook::FindBar *bar = ViewerParts::findBar(*viewer);
        const QWebEngineView *view = ViewerParts::view(*viewer);
        return QStringLiteral("viewer %1, page %2, drawn %3, bar %4 (its rows need %5)")
            .arg(text(viewer->geometry()), text(view->geometry()),
                view->focusProxy() ? text(view->focusProxy()->geometry()) : QStringLiteral("nothing"),
                text(bar->geometry()))
            .arg(bar->heightForWidth(viewer->width()));
    }

    QString m_saved;
    bool m_skinned = false;
    std::unique_ptr<TForm1> m_main;
    std::unique_ptr<TForm3> m_help;
};

HANDBOOK_TEST_MAIN(TestFindBar)
#include "tst_find_bar.moc"
