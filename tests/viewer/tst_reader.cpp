// What a reader does in a viewer: keys and mouse buttons, find in page, zoom, the context menu,
// the marks of a searched word, and a renderer process that dies.

#include "support/event_wait.h"
#include "support/page_script.h"
#include "support/viewer_parts.h"
#include "viewer/find_bar.h"
#include "viewer/page_viewer.h"
#include "viewer/renderer_recovery.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <csignal>
#include <memory>
#include <optional>

using handbook::PageViewer;

namespace {

using fixture::kTimeout;
// Every page has a 40 px link bar at the top left, to page b.
const QPoint kLink(20, 20);
// Clear of the link, which covers 200 by 40 px from the corner, and inside the 480x360 viewer, so
// a click here never follows the link.
const QPoint kText(300, 60);

// Builds a one-part MHTML page in memory. The link is the first block in a body without margin,
// which puts it under kLink whatever body follows. Title and body go in as UTF-8 without HTML
// escaping, so callers pass ready markup, and no line of it may begin with "--b", which would end
// the part. Content-Location is the same for every page; the tests tell pages apart by title.
QByteArray archive(const QString &title, const QString &body, const QString &link = QStringLiteral("b.mht"))
{
    return QByteArray("MIME-Version: 1.0\r\n"
                      "Content-Type: multipart/related; boundary=\"b\"; type=\"text/html\"\r\n\r\n"
                      "--b\r\n"
                      "Content-Type: text/html; charset=\"utf-8\"\r\n"
                      "Content-Transfer-Encoding: 8bit\r\n"
                      "Content-Location: file:///C:/Handbook/page.htm\r\n\r\n"
                      "<html><head><title>")
        + title.toUtf8()
        + "</title></head><body style=\"margin: 0\">"
          "<a href=\""
        + link.toUtf8() + "\" style=\"display: block; width: 200px; height: 40px\">link</a>" + body.toUtf8()
        + "</body></html>\r\n--b--\r\n";
}

// Four visible occurrences of the word, in three cases, and one in a hidden element; the first
// lies far below the top of the page.
QString findPage()
{
    // The filler must not contain any word the tests search for, and must be taller than the
    // viewer, since searchedWordMarked expects the page to have scrolled.
    QString body;
    for (int i = 0; i < 60; ++i)
        body += QStringLiteral("<p>Строка текста без искомого слова.</p>");
    // The spellings decide the counts in the tables: ignoring case there are 4 visible matches,
    // "насос" exactly as written has 2 (in the second and the fourth paragraph), and "НАСОС" has
    // 1.
    body += QStringLiteral("<p id=\"first\">Насос</p><p>Масляный насос подаёт масло.</p>"
                           "<p id=\"third\">НАСОС высокого давления</p><p>Шестерённые насосы</p>"
                           "<p style=\"display: none\">скрытый насос, скрытое слово</p>");
    return body;
}

// Scripts run in the page's own world unless the caller names another, as marks() does. Worlds
// share the document but not each other's variables.
QVariant js(QWebEngineView *view, const QString &script, quint32 world = QWebEngineScript::MainWorld)
{
    return fixture::runScript(view, script, kTimeout, world);
}

// Counts only elements that carry the marker's attribute, so a mark element belonging to the page
// itself would not be included.
int marks(QWebEngineView *view)
{
    // From the marker's own world, so the count comes after its marking script.
    return js(view, QStringLiteral("document.querySelectorAll('mark[data-handbook-found]').length"),
        QWebEngineScript::ApplicationWorld)
        .toInt();
}

// Asks again until the text is there, since the page may still be loading; a document without a
// body yet gives an empty string instead of a script error. innerText leaves out text that is not
// displayed, so hidden words do not satisfy it.
bool showsText(QWebEngineView *view, const QString &text)
{
    return fixture::waitUntil(
        [&] {
            return js(view, QStringLiteral("document.body ? document.body.innerText : ''"))
                .toString()
                .contains(text);
        },
        kTimeout);
}

// Types text a character at a time, as a keyboard with a Russian layout would.
void type(QWidget *widget, const QString &text)
{
    // The letter travels as the event's text, which is what a line edit inserts; the key code says
    // nothing. The loop goes by UTF-16 unit, one per letter for the Cyrillic words used here,
    // while a character outside the basic plane would arrive in two halves.
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Sends one wheel event with Ctrl held. Qt counts the delta in eighths of a degree, so 120 is one
// notch of a usual wheel and 60 is half a notch.
void wheel(QWidget *target, int delta)
{
    const QPointF at(kText);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
        Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

// The pages are written once by initTestCase() and no test changes them, while init() gives every
// test and every data row a new viewer. A test therefore has to build the history it needs itself,
// usually by calling open() several times.
class tst_Reader final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void keysAndButtons_data();
    void keysAndButtons();
    void findBarCounts_data();
    void findBarCounts();
    void findBarWalksAndCloses();
    void findBarFits_data();
    void findBarFits();
    void contextMenu();
    void printPreviewShowsThePrintedPages();
    void copyLinkAddress_data();
    void copyLinkAddress();
    void searchedWordMarked_data();
    void searchedWordMarked();
    void marksGo_data();
    void marksGo();
    void killedRendererReloads();
    void rendererDyingOnEveryLoad();
    void reloadsWithinAMinute_data();
    void reloadsWithinAMinute();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QWebEngineView *view() const { return ViewerParts::view(*m_viewer); }
    // The web view passes its input to a child widget, its focus proxy, and events sent to the
    // view itself would not reach the page. It is looked up at each use, since the engine may put
    // another widget in its place.
    QWidget *proxy() const { return view()->focusProxy(); }
    QLineEdit *findField() const;
    QString findCount() const;
    bool open(const QString &name);
    bool openMarking(const QString &name, const QString &word);
    QMenu *contextMenuAt(QPoint position);

    QTemporaryDir m_dir;
    // Owned by the test: made in init(), deleted and set to null in cleanup(), so the helpers that
    // use it work only while a test runs.
    PageViewer *m_viewer = nullptr;
};

void tst_Reader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Links are followed only within the handbook's folders, which lie in the working directory.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // True only when every byte was taken. The file closes as the lambda returns, so each page is
    // complete on disk before a viewer opens it.
    const auto write = [this](const QString &name, const QByteArray &bytes) {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(
        write(QStringLiteral("a.mht"), archive(QStringLiteral("a"), QStringLiteral("<p>Страница А</p>"))));
    // The only page with a text field. Its value "abc" is what the rows of keysAndButtons call
    // untouched.
    QVERIFY(write(QStringLiteral("b.mht"),
        archive(QStringLiteral("b"), QStringLiteral("<p>Страница Б</p><input id=\"field\" value=\"abc\">"))));
    QVERIFY(
        write(QStringLiteral("c.mht"), archive(QStringLiteral("c"), QStringLiteral("<p>Страница В</p>"))));
    QVERIFY(write(QStringLiteral("find.mht"), archive(QStringLiteral("find"), findPage())));
    QVERIFY(write(QStringLiteral("web.mht"),
        archive(QStringLiteral("web"), QString(), QStringLiteral("http://example.org/a/b.htm?c=1"))));
    QVERIFY(write(QStringLiteral("anchor.mht"),
        archive(
            QStringLiteral("anchor"), QStringLiteral("<p id=\"end\">Конец</p>"), QStringLiteral("#end"))));
    // The link says B.MHT while the file is b.mht, so this page opens and copies correctly only if
    // the name is matched without regard to case.
    QVERIFY(write(QStringLiteral("start.html"),
        "<html><body style=\"margin: 0\"><a href=\"B.MHT\" style=\"display: block; width: 200px;"
        " height: 40px\">link</a></body></html>"));
}

void tst_Reader::init()
{
    m_viewer = new PageViewer;
    m_viewer->resize(480, 360);
    m_viewer->show();
    // Being shown is not enough: hasFocus() is false for every widget of an inactive window, and
    // the find bar tests check the focus.
    QApplication::setActiveWindow(m_viewer);
    QVERIFY(QTest::qWaitForWindowActive(m_viewer));
}

// QtTest calls this after a failed test too, so a viewer never stays behind to take focus or
// popups from the next one.
void tst_Reader::cleanup()
{
    delete m_viewer;
    m_viewer = nullptr;
}

// Loads a page and returns true only if the load ended in time and the engine reported success.
// The spy is made before Navigate, so a signal sent during that call is kept; wait() notices only
// signals that arrive while it waits, hence the second look at the spy.
bool tst_Reader::open(const QString &name)
{
    QSignalSpy finished(view(), &QWebEngineView::loadFinished);
    if (!m_viewer->Navigate(path(name)).ok())
        return false;
    return (finished.wait(kTimeout) || !finished.isEmpty()) && finished.last().first().toBool();
}

// The same as open(), but asks for the word to be marked. The marks may come after the load has
// ended, so callers wait for marks() to reach the count they expect.
bool tst_Reader::openMarking(const QString &name, const QString &word)
{
    QSignalSpy finished(view(), &QWebEngineView::loadFinished);
    if (!m_viewer->NavigateMarking(path(name), word).ok())
        return false;
    return (finished.wait(kTimeout) || !finished.isEmpty()) && finished.last().first().toBool();
}

// The object names findField, findCount and findMatchCase tie these tests to FindBar: if one is
// renamed there, it has to be renamed here.
QLineEdit *tst_Reader::findField() const
{
    return ViewerParts::findBar(*m_viewer)->findChild<QLineEdit *>(QStringLiteral("findField"));
}

QString tst_Reader::findCount() const
{
    return ViewerParts::findBar(*m_viewer)->findChild<QLabel *>(QStringLiteral("findCount"))->text();
}

// Right-clicks in the page and waits for a popup, since the engine works out what lies under the
// pointer before a menu can be shown. Returns null when none opens in time. Callers have to close
// the menu before asking for another, or the popup still open would be returned instead of the new
// one.
QMenu *tst_Reader::contextMenuAt(QPoint position)
{
    QTest::mouseClick(proxy(), Qt::RightButton, {}, position);
    if (!fixture::waitUntil(
            [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }, kTimeout))
        return nullptr;
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

void tst_Reader::keysAndButtons_data()
{
    // What the reader does, one step after another, on page b of the history a, b, c: a key
    // sequence, "back button" / "forward button" of the mouse, "wheel +120" / "wheel -120" with
    // Ctrl held, or "field" to put the focus into the page's text field.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("page"); // the history entry shown afterwards
    QTest::addColumn<int>("zoom"); // percent
    QTest::addColumn<QString>("field"); // the text field's value afterwards

    const QString untouched = QStringLiteral("abc");
    QTest::addRow("Alt+Left") << QStringList { "Alt+Left" } << 0 << 100 << untouched;
    QTest::addRow("Alt+Right") << QStringList { "Alt+Right" } << 2 << 100 << untouched;
    QTest::addRow("Backspace") << QStringList { "Backspace" } << 0 << 100 << untouched;
    // The script puts the caret after the third letter, so Backspace takes the c away and "ab"
    // remains; the history must stay at page b.
    QTest::addRow("Backspace in a text field edits it")
        << QStringList { "field", "Backspace" } << 1 << 100 << QStringLiteral("ab");
    QTest::addRow("Alt+Left in a text field") << QStringList { "field", "Alt+Left" } << 0 << 100 << untouched;
    QTest::addRow("mouse back button") << QStringList { "back button" } << 0 << 100 << untouched;
    QTest::addRow("mouse forward button") << QStringList { "forward button" } << 2 << 100 << untouched;
    QTest::addRow("Ctrl+=") << QStringList { "Ctrl+=" } << 1 << 110 << untouched;
    QTest::addRow("Ctrl++") << QStringList { "Ctrl++" } << 1 << 110 << untouched;
    QTest::addRow("Ctrl+-") << QStringList { "Ctrl+-" } << 1 << 90 << untouched;
    QTest::addRow("Ctrl+0") << QStringList { "Ctrl+=", "Ctrl+=", "Ctrl+0" } << 1 << 100 << untouched;
    // The zoom goes from 100 to 110, 125, back to 110 and again to 125, so a turn down undoes
    // exactly one turn up.
    QTest::addRow("Ctrl+wheel") << QStringList { "wheel +120", "wheel +120", "wheel -120", "wheel +120" } << 1
                                << 125 << untouched;
    // Neither event is a whole notch: -60 and -60 make -120, which is one step down to 90, not
    // two.
    QTest::addRow("half notches add up") << QStringList { "wheel -60", "wheel -60" } << 1 << 90 << untouched;
    // The row name is a printf format, hence the doubled percent sign. The 16 presses go on after
    // the limit is reached and must leave the zoom there.
    QTest::addRow("no further than 300 %%")
        << QStringList(16, QStringLiteral("Ctrl+=")) << 1 << 300 << untouched;
    QTest::addRow("no further than 30 %%")
        << QStringList(8, QStringLiteral("Ctrl+-")) << 1 << 30 << untouched;
    // Both zoom steps are made on page b; then the reader goes to a, to b again and on to c, and
    // the zoom must still be 125 there.
    QTest::addRow("the zoom stays from page to page")
        << QStringList { "Ctrl+=", "Ctrl+=", "Alt+Left", "Alt+Right", "Alt+Right" } << 2 << 125 << untouched;
}

void tst_Reader::keysAndButtons()
{
    QFETCH(QStringList, steps);
    QFETCH(int, page);
    QFETCH(int, zoom);
    QFETCH(QString, field);
    const QStringList titles { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") };
    for (const QString &title : titles)
        QVERIFY(open(title + QStringLiteral(".mht")));
    // The title of an entry of the history shows before its page is there again: wait for the
    // load.
    QSignalSpy back(view(), &QWebEngineView::loadFinished);
    // Leaves page b in the middle of the history, with an entry on either side, so that a step
    // back and a step forward both have somewhere to go.
    QVERIFY(m_viewer->GoBack().ok());
    QVERIFY(back.wait(kTimeout));
    QCOMPARE(view()->title(), QStringLiteral("b"));
    proxy()->setFocus();

    for (const QString &step : steps) {
        // Both are taken before the step: the index, to show afterwards that the history moved,
        // and the spy, so that a load which ends during the step is still counted.
        const int before = view()->history()->currentItemIndex();
        QSignalSpy loaded(view(), &QWebEngineView::loadFinished);
        if (step == u"field") {
            QVERIFY(fixture::waitUntil(
                [&] {
                    // Returns false until the field exists and really has the focus, so the wait
                    // around it simply tries again.
                    return js(view(),
                        QStringLiteral("(() => { const field = document.getElementById('field');"
                                       "  if (!field) return false;"
                                       "  field.focus(); field.setSelectionRange(3, 3);"
                                       "  return document.activeElement === field; })()"))
                        .toBool();
                },
                kTimeout));
            // The engine tells the widget about the focused field some time after the script has
            // run. A Backspace sent earlier could be taken for one outside any field and go back
            // in the history.
            QTRY_VERIFY_WITH_TIMEOUT(proxy()->inputMethodQuery(Qt::ImEnabled).toBool(), kTimeout);
        } else if (step.endsWith(u"button")) {
            QTest::mouseClick(
                proxy(), step.startsWith(u"back") ? Qt::BackButton : Qt::ForwardButton, {}, kText);
        } else if (step.startsWith(u"wheel")) {
            // The part after the space with its sign: "wheel -60" gives -60.
            wheel(proxy(), step.section(u' ', 1).toInt());
        } else {
            // Only the first combination of the sequence is used, so a step cannot be a chord of
            // several keys.
            const QKeyCombination key = QKeySequence::fromString(step)[0];
            QTest::keyClick(proxy(), key.key(), key.keyboardModifiers());
        }
        // One step of history at most per step, and each one done before the next.
        if (step.contains(u"Left") || step.contains(u"Right") || step.contains(u"button")
            || (step == u"Backspace" && field == u"abc")) {
            // The load may already be over, so the spy is checked before waiting. Backspace gets
            // here only in the row that leaves the field alone; where it edits the field no page
            // loads, and waiting would fail the row.
            QVERIFY(!loaded.isEmpty() || loaded.wait(kTimeout));
            QVERIFY(view()->history()->currentItemIndex() != before);
            QCOMPARE(view()->title(), titles.at(view()->history()->currentItemIndex()));
        }
    }

    // Asked only when the row edits the field, as pages a and c have none and the script would
    // fail there.
    if (field != u"abc")
        QTRY_COMPARE_WITH_TIMEOUT(
            js(view(), QStringLiteral("document.getElementById('field').value")).toString(), field, kTimeout);
    QCOMPARE(view()->history()->currentItemIndex(), page);
    QTRY_COMPARE_WITH_TIMEOUT(view()->title(), titles.at(page), kTimeout);
    // A factor such as 1.1 times 100 need not be a whole number, so it is rounded to a percent.
    // The check that follows reads devicePixelRatio, which is the screen's scale times the zoom,
    // so it holds on a screen whose scale is 1.
    QCOMPARE(qRound(view()->zoomFactor() * 100), zoom);
    // The page itself is drawn at that zoom.
    QTRY_COMPARE_WITH_TIMEOUT(
        qRound(js(view(), QStringLiteral("window.devicePixelRatio")).toDouble() * 100), zoom, kTimeout);
}

void tst_Reader::findBarCounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QString>("count");

    QTest::addRow("any case; hidden text not counted") << "насос" << false << "1 из 4";
    // One match is the word itself and the other is the beginning of "насосы": matching case does
    // not mean matching whole words.
    QTest::addRow("match case") << "насос" << true << "1 из 2";
    QTest::addRow("match case, capitals") << "НАСОС" << true << "1 из 1";
    // A search without a match shows zeroes, unlike the closed bar, whose count is empty
    // (findBarWalksAndCloses).
    QTest::addRow("only in hidden text") << "скрытое" << false << "0 из 0";
    QTest::addRow("nowhere") << "компрессор" << false << "0 из 0";
}

void tst_Reader::findBarCounts()
{
    QFETCH(QString, typed);
    QFETCH(bool, matchCase);
    QFETCH(QString, count);
    QVERIFY(open(QStringLiteral("find.mht")));
    proxy()->setFocus();
    QTest::keyClick(proxy(), Qt::Key_F, Qt::ControlModifier);
    handbook::FindBar *bar = ViewerParts::findBar(*m_viewer);
    QVERIFY(bar->isVisible());
    QVERIFY(findField()->hasFocus());
    // Set before typing, so that the search goes by the row's case rule from the first letter on.
    bar->findChild<QAbstractButton *>(QStringLiteral("findMatchCase"))->setChecked(matchCase);
    type(findField(), typed); // searched as it is typed
    // Counts for the first letters alone may show on the way; the wait goes on until the count for
    // the whole word appears.
    QTRY_COMPARE_WITH_TIMEOUT(findCount(), count, kTimeout);
}

void tst_Reader::findBarWalksAndCloses()
{
    QVERIFY(open(QStringLiteral("find.mht")));
    proxy()->setFocus();
    QTest::keyClick(proxy(), Qt::Key_F, Qt::ControlModifier);
    type(findField(), QStringLiteral("насос"));
    QTRY_COMPARE_WITH_TIMEOUT(findCount(), QStringLiteral("1 из 4"), kTimeout);

    // F3 and Enter, with and without Shift, round the end and back.
    const QList<std::pair<QKeyCombination, QString>> walk { { Qt::Key_F3, QStringLiteral("2 из 4") },
        { Qt::Key_Return, QStringLiteral("3 из 4") }, { Qt::Key_Enter, QStringLiteral("4 из 4") },
        { Qt::Key_F3, QStringLiteral("1 из 4") },
        { Qt::ShiftModifier | Qt::Key_Return, QStringLiteral("4 из 4") },
        { Qt::ShiftModifier | Qt::Key_F3, QStringLiteral("3 из 4") } };
    // Each count is awaited before the next key, because the engine answers a search later and two
    // quick keys could skip a count.
    for (const auto &[key, count] : walk) {
        QTest::keyClick(findField(), key.key(), key.keyboardModifiers());
        QTRY_COMPARE_WITH_TIMEOUT(findCount(), count, kTimeout);
    }

    // Esc closes the bar and gives the page back the focus.
    handbook::FindBar *bar = ViewerParts::findBar(*m_viewer);
    QTest::keyClick(findField(), Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QVERIFY(proxy()->hasFocus());
    // With the old count gone, the wait after the next F3 can be met only by a new search.
    QVERIFY(findCount().isEmpty());

    // F3 in the page, with the bar closed, opens it again on the same text; Esc in the page
    // closes it too.
    QTest::keyClick(proxy(), Qt::Key_F3);
    QVERIFY(bar->isVisible());
    // Only the total is checked; which of the four matches the reopened search stands on is left
    // open.
    QTRY_VERIFY_WITH_TIMEOUT(findCount().endsWith(QStringLiteral(" из 4")), kTimeout);
    proxy()->setFocus();
    QTest::keyClick(proxy(), Qt::Key_Escape);
    QVERIFY(!bar->isVisible());

    // Ctrl+F takes the page's selection into the field.
    js(view(), QStringLiteral("getSelection().selectAllChildren(document.getElementById('third'))"));
    // The selection made by the script reaches the widget later. Ctrl+F pressed before that would
    // find no text to take over.
    QTRY_COMPARE_WITH_TIMEOUT(
        view()->page()->selectedText(), QStringLiteral("НАСОС высокого давления"), kTimeout);
    QTest::keyClick(proxy(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(findField()->text(), QStringLiteral("НАСОС высокого давления"));
    QTRY_COMPARE_WITH_TIMEOUT(findCount(), QStringLiteral("1 из 1"), kTimeout);
}

void tst_Reader::findBarFits_data()
{
    QTest::addColumn<int>("width"); // of the viewer
    QTest::addColumn<bool>("oneRow");

    // From the narrowest the window's splitter leaves the viewer to a maximised window.
    QTest::addRow("30 px, the splitter's narrowest") << 30 << false;
    QTest::addRow("60 px") << 60 << false;
    QTest::addRow("100 px") << 100 << false;
    QTest::addRow("160 px") << 160 << false;
    // The rows leave open where the bar changes from several rows to one: somewhere above 160 px
    // and at 273 px at the latest.
    QTest::addRow("273 px, both side panes shown") << 273 << true;
    QTest::addRow("482 px, one side pane") << 482 << true;
    QTest::addRow("556 px, the help window's viewer") << 556 << true;
    QTest::addRow("698 px, no side pane") << 698 << true;
    QTest::addRow("1268 px, maximised") << 1268 << true;
}

void tst_Reader::findBarFits()
{
    QFETCH(int, width);
    QFETCH(bool, oneRow);
    QVERIFY(open(QStringLiteral("find.mht")));
    proxy()->setFocus();
    QTest::keyClick(proxy(), Qt::Key_F, Qt::ControlModifier);
    handbook::FindBar *bar = ViewerParts::findBar(*m_viewer);
    // The widest count a page of the handbook gives, in the windows' 11 px font.
    bar->findChild<QLabel *>(QStringLiteral("findCount"))->setText(QStringLiteral("888 из 888"));
    // A size in pixels keeps text widths independent of the screen's resolution. The bar and its
    // controls take the font over from the viewer unless they set their own.
    QFont font = m_viewer->font();
    font.setPixelSize(11);
    m_viewer->setFont(font);
    m_viewer->resize(width, 360);
    QTRY_COMPARE(m_viewer->width(), width);
    QTRY_COMPARE(bar->width(), width);
    // Runs a pending layout pass now, because the geometry is read straight away below.
    m_viewer->layout()->activate();
    // Wrapping makes the height depend on the width; a lower bar would cut off its last row.
    QVERIFY(bar->height() >= bar->heightForWidth(width));
    QVERIFY(bar->geometry().bottom() < m_viewer->height());

    // The places of the controls seen so far. Each new one is compared with all of them, so every
    // pair is checked once.
    QList<QRect> placed;
    for (QWidget *control : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (control->isHidden())
            continue;
        const QRect at = control->geometry();
        const QString name = control->objectName();
        QVERIFY2(bar->rect().contains(at), qPrintable(name));
        for (const QRect &other : std::as_const(placed))
            QVERIFY2(!other.intersects(at), qPrintable(name));
        placed.append(at);
        if (auto *field = qobject_cast<QLineEdit *>(control)) {
            // The hint shows whole, or not at all (in a field squeezed below 80 px).
            const QString hint = field->placeholderText();
            // The hint has to leave 40 px of the field free: one that is 60 px wide needs a field
            // of at least 100 px. The next check fixes when it may be missing: at 79 px it must be
            // empty, at 80 px it must be there.
            QVERIFY2(hint.isEmpty() || field->fontMetrics().horizontalAdvance(hint) + 40 <= at.width(),
                qPrintable(QStringLiteral("%1 px").arg(at.width())));
            QVERIFY(hint.isEmpty() == (at.width() < 80));
        } else if (auto *label = qobject_cast<QLabel *>(control)) {
            // A count too wide for the row wraps at its spaces, never within a number.
            QVERIFY2(at.width() >= label->minimumSizeHint().width(), qPrintable(name));
            QVERIFY2(at.height() >= label->heightForWidth(at.width()), qPrintable(name));
        } else {
            // A button at its usual size, or narrower where the bar is: never below its glyph.
            auto *button = qobject_cast<QToolButton *>(control);
            // Whatever is neither a field nor a label has to be a tool button; a control of
            // another kind added to the bar fails here until it gets a rule of its own.
            QVERIFY2(button, qPrintable(name));
            // A button without text counts as having a 12 px glyph. The smallest width allowed is
            // the lesser of the usual width and the glyph plus 8: an icon button whose usual width
            // is 24 may shrink to 20, while one whose usual width is 18 may not shrink at all.
            const int glyph
                = button->text().isEmpty() ? 12 : button->fontMetrics().horizontalAdvance(button->text());
            QVERIFY2(at.width() >= std::min(button->sizeHint().width(), glyph + 8), qPrintable(name));
            QVERIFY2(at.height() >= button->sizeHint().height(), qPrintable(name));
        }
    }
    // Counts the controls not hidden, so adding, removing or hiding one in the bar means changing
    // this number.
    QCOMPARE(placed.size(), 6);
    // Controls share a row when each overlaps the first one vertically, even at different heights.
    // With the first from 4 to 23, a control from 6 to 21 is in its row and one that starts at 28
    // is not.
    const bool sameRow = std::all_of(placed.cbegin(), placed.cend(), [&](const QRect &at) {
        return at.top() < placed.first().bottom() && at.bottom() > placed.first().top();
    });
    QCOMPARE(sameRow, oneRow);
}

void tst_Reader::contextMenu()
{
    QVERIFY(open(QStringLiteral("a.mht")));

    // On a link: opening it, copying its address; nothing that leads out of the program.
    QMenu *menu = contextMenuAt(kLink);
    QVERIFY(menu);
    QStringList texts;
    QHash<QString, QAction *> actions;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        texts << action->text();
        actions.insert(action->text(), action);
    }
    // The order counts as well as the texts; separators were skipped above, so the grouping is not
    // checked.
    QCOMPARE(texts,
        QStringList({ "Открыть", "Копировать адрес ссылки", "Назад", "Вперед", "Копировать", "Выделить всё",
            "Найти на странице", "Печать", "Предварительный просмотр", "Увеличить", "Уменьшить",
            "Масштаб 100 %" }));
    // Each command that has a key in the page shows it, as menus show their keys; those keys are
    // the ones the page answers to (keysAndButtons).
    const QList<std::pair<QString, QKeySequence>> keys { { QStringLiteral("Назад"),
                                                             QKeySequence(QStringLiteral("Alt+Left")) },
        { QStringLiteral("Вперед"), QKeySequence(QStringLiteral("Alt+Right")) },
        { QStringLiteral("Найти на странице"), QKeySequence(QStringLiteral("Ctrl+F")) },
        { QStringLiteral("Печать"), QKeySequence(QStringLiteral("Ctrl+P")) },
        { QStringLiteral("Увеличить"), QKeySequence(QStringLiteral("Ctrl++")) },
        { QStringLiteral("Уменьшить"), QKeySequence(QStringLiteral("Ctrl+-")) },
        { QStringLiteral("Масштаб 100 %"), QKeySequence(QStringLiteral("Ctrl+0")) } };
    for (const auto &[text, key] : keys) {
        // Cannot be null: every text in this table is in the list just compared, and a mismatch
        // there would have ended the test.
        QAction *entry = actions.value(text);
        QCOMPARE(entry->shortcut(), key);
        QVERIFY2(entry->isShortcutVisibleInContextMenu(), qPrintable(text));
    }

    // Page a is the first page of this viewer, so there is nothing to go back to.
    QVERIFY(!actions.value(QStringLiteral("Назад"))->isEnabled());
    QVERIFY(!actions.value(QStringLiteral("Копировать"))->isEnabled()); // nothing selected
    actions.value(QStringLiteral("Открыть"))->trigger();
    // trigger() runs the command but leaves the popup open, unlike a real click on the entry.
    menu->close();
    QTRY_COMPARE_WITH_TIMEOUT(view()->title(), QStringLiteral("b"), kTimeout);

    // On text: no link entries; the history and the selection count.
    QTest::keyClick(proxy(), Qt::Key_Equal, Qt::ControlModifier);
    menu = contextMenuAt(kText);
    QVERIFY(menu);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Назад"));
    QVERIFY(menu->actions().first()->isEnabled());
    // Searches the menu it is given, since the table above was filled from the first menu only.
    // Returns null when no entry has that text.
    const auto action = [](QMenu *menu, const QString &text) {
        for (QAction *action : menu->actions())
            if (action->text() == text)
                return action;
        return static_cast<QAction *>(nullptr);
    };
    action(menu, QStringLiteral("Выделить всё"))->trigger();
    menu->close();
    QTRY_VERIFY_WITH_TIMEOUT(view()->page()->selectedText().contains(QStringLiteral("Страница Б")), kTimeout);

    menu = contextMenuAt(kText);
    QVERIFY(menu);
    QVERIFY(action(menu, QStringLiteral("Копировать"))->isEnabled());
    // Emptied first, so that text left from before cannot pass for the copy.
    QApplication::clipboard()->clear();
    action(menu, QStringLiteral("Копировать"))->trigger();
    menu->close();
    QTRY_VERIFY_WITH_TIMEOUT(
        QApplication::clipboard()->text().contains(QStringLiteral("Страница Б")), kTimeout);

    // The zoom's steps from the menu as from the keys: 110 % by Ctrl+= above, then 125 %, 100 %, 90 %.
    for (const auto &[text, zoom] :
        { std::pair { "Увеличить", 125 }, { "Масштаб 100 %", 100 }, { "Уменьшить", 90 } }) {
        // kText stays off the link at each of these zooms: at 125 % the link covers 250 by 50 px,
        // and the point is at 300, 60. On the link, the menu would begin with other entries.
        menu = contextMenuAt(kText);
        QVERIFY(menu);
        action(menu, QString::fromUtf8(text))->trigger();
        menu->close();
        QTRY_COMPARE_WITH_TIMEOUT(qRound(view()->zoomFactor() * 100), zoom, kTimeout);
    }

    menu = contextMenuAt(kText);
    QVERIFY(menu);
    action(menu, QStringLiteral("Найти на странице"))->trigger();
    menu->close();
    QTRY_VERIFY_WITH_TIMEOUT(ViewerParts::findBar(*m_viewer)->isVisible(), kTimeout);

    menu = contextMenuAt(kText);
    QVERIFY(menu);
    action(menu, QStringLiteral("Назад"))->trigger();
    menu->close();
    QTRY_COMPARE_WITH_TIMEOUT(view()->title(), QStringLiteral("a"), kTimeout);
}

void tst_Reader::printPreviewShowsThePrintedPages()
{
    QVERIFY(open(QStringLiteral("find.mht")));
    // The pages the engine prints on the same paper.
    QByteArray pdf;
    // The answer comes later through the callback, so pdf is still empty when the call returns,
    // and the wait that follows lets it arrive.
    view()->page()->printToPdf([&pdf](const QByteArray &bytes) { pdf = bytes; }, QPrinter().pageLayout());
    QTRY_VERIFY_WITH_TIMEOUT(!pdf.isEmpty(), kTimeout);
    // Counts the page objects in the raw bytes. The \b keeps out "/Type /Pages", the node that
    // groups them. Latin-1 turns every byte into one character, so binary data in the file does no
    // harm.
    const qsizetype printed
        = QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b")));
    // With a single page, a preview that showed only the first one would pass as well.
    QVERIFY2(printed > 1, qPrintable(QString::number(printed)));

    QMenu *menu = contextMenuAt(kText);
    QVERIFY(menu);
    QAction *preview = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == u"Предварительный просмотр")
            preview = action;
    QVERIFY(preview);
    // Stays -1 until the poll has read the preview. The parent is noted at the same moment, since
    // the dialog may be gone once trigger() returns.
    int shown = -1;
    QWidget *parent = nullptr;
    QTimer poll; // the preview runs its own event loop
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        // Its pages are there once it takes input again.
        if (!dialog || !dialog->isEnabled())
            return;
        // Stopped first, so that the poll does not run again on a dialog that is closing.
        poll.stop();
        parent = dialog->parentWidget();
        shown = dialog->findChild<QPrintPreviewWidget *>()->pageCount();
        // Ends the dialog's event loop; without it the preview would stay open and the test would
        // hang.
        dialog->reject();
    });
    // Started before trigger(), which may not return until the preview closes; by then it would be
    // too late to start the timer that closes it.
    poll.start(20);
    preview->trigger();
    menu->close();
    QTRY_VERIFY_WITH_TIMEOUT(shown >= 0, kTimeout);
    QCOMPARE(shown, printed);
    QCOMPARE(parent, m_viewer->window());
}

void tst_Reader::copyLinkAddress_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("copied"); // a name in the fixture's folder, or a web address

    QTest::addRow("a page of the handbook") << "a.mht"
                                            << "b.mht";
    // The link is "#end", so the address copied is that of the page's own file, without the
    // fragment.
    QTest::addRow("a place in the same page") << "anchor.mht"
                                              << "anchor.mht";
    QTest::addRow("from an HTML page, the file's own spelling") << "start.html"
                                                                << "b.mht";
    QTest::addRow("a web page") << "web.mht"
                                << "http://example.org/a/b.htm?c=1";
}

void tst_Reader::copyLinkAddress()
{
    QFETCH(QString, page);
    QFETCH(QString, copied);
    QVERIFY(open(page));
    QMenu *menu = contextMenuAt(kLink);
    QVERIFY(menu);
    QAction *copy = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == u"Копировать адрес ссылки")
            copy = action;
    QVERIFY(copy);
    QApplication::clipboard()->clear();
    copy->trigger();
    menu->close();
    // A file name stands for its full path in the fixture's folder, written with the platform's
    // separators; a web address is expected unchanged, query included.
    const QString expected = copied.startsWith(u"http") ? copied : QDir::toNativeSeparators(path(copied));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(), expected, kTimeout);
}

void tst_Reader::searchedWordMarked_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("marked");

    QTest::addRow("lower-case word, capitals in the page") << "насос" << 4;
    // Each of the four visible words holds "сос" once, and no other word on the page does.
    QTest::addRow("inside longer words") << "сос" << 4;
    QTest::addRow("only in hidden text") << "скрытое" << 0;
    QTest::addRow("not in the page") << "компрессор" << 0;
    // Read as a regular expression this would match almost anywhere. Taken literally, it is
    // nowhere in the page.
    QTest::addRow("characters of a pattern") << ".*" << 0;
}

void tst_Reader::searchedWordMarked()
{
    QFETCH(QString, word);
    QFETCH(int, marked);
    QVERIFY(openMarking(QStringLiteral("find.mht"), word));
    // A row that expects 0 is satisfied at the first look, so it relies on marks() being answered
    // after the marking script has run.
    QTRY_COMPARE_WITH_TIMEOUT(marks(view()), marked, kTimeout);
    // Marking wraps part of a sentence in a new element; the sentence must still read the same,
    // with no letter lost or doubled.
    QVERIFY(showsText(view(), QStringLiteral("Масляный насос подаёт масло.")));
    // Scrolled to the first mark, which lies below the first screen.
    const bool firstInView = js(view(),
        QStringLiteral("(() => { const m = document.querySelector('mark[data-handbook-found]');"
                       "  const r = m && m.getBoundingClientRect();"
                       "  return !!m && scrollY > 0 && r.top >= 0 && r.bottom <= innerHeight; })()"))
                                 .toBool();
    // Without a mark the script finds no element and returns false, which is what the rows with 0
    // expect.
    QCOMPARE(firstInView, marked > 0);
}

void tst_Reader::marksGo_data()
{
    QTest::addColumn<QString>("how");
    QTest::addRow("Esc") << "Esc";
    QTest::addRow("the find bar") << "Ctrl+F";
    QTest::addRow("another page, and back") << "pages";
    QTest::addRow("a plain Navigate of the same page") << "Navigate";
}

void tst_Reader::marksGo()
{
    QFETCH(QString, how);
    QVERIFY(openMarking(QStringLiteral("find.mht"), QStringLiteral("насос")));
    // The marks have to be there first, or the wait for 0 at the end could be over before any were
    // made.
    QTRY_COMPARE_WITH_TIMEOUT(marks(view()), 4, kTimeout);
    proxy()->setFocus();
    if (how == u"Esc") {
        QTest::keyClick(proxy(), Qt::Key_Escape);
    } else if (how == u"Ctrl+F") {
        QTest::keyClick(proxy(), Qt::Key_F, Qt::ControlModifier);
    } else if (how == u"pages") {
        QVERIFY(open(QStringLiteral("a.mht")));
        QVERIFY(m_viewer->GoBack().ok());
        // Page a has no marks either, so without waiting for the title the count could be taken
        // there and prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(view()->title(), QStringLiteral("find"), kTimeout);
    } else {
        QVERIFY(open(QStringLiteral("find.mht")));
    }
    QTRY_COMPARE_WITH_TIMEOUT(marks(view()), 0, kTimeout);
    QVERIFY(showsText(view(), QStringLiteral("Масляный насос подаёт масло.")));
}

void tst_Reader::killedRendererReloads()
{
    QVERIFY(open(QStringLiteral("a.mht")));
    QVERIFY(open(QStringLiteral("b.mht")));
    // Made after both pages have loaded, so the spies see only what the kill brings about.
    QSignalSpy terminated(view()->page(), &QWebEnginePage::renderProcessTerminated);
    QSignalSpy loaded(view(), &QWebEngineView::loadFinished);
    const qint64 pid = view()->page()->renderProcessPid();
    // kill() with a pid of 0 would signal the test's own process group, so the test must stop here
    // if there is no renderer.
    QVERIFY(pid > 0);
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    QVERIFY(terminated.wait(kTimeout));
    QCOMPARE(terminated.first().first().value<QWebEnginePage::RenderProcessTerminationStatus>(),
        QWebEnginePage::KilledTerminationStatus);

    // The same page again, from a new renderer, with the history as it was.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kTimeout);
    QVERIFY(loaded.first().first().toBool());
    QVERIFY(showsText(view(), QStringLiteral("Страница Б")));
    // Another pid shows that a new process drew the page.
    QVERIFY(view()->page()->renderProcessPid() != pid);
    QVERIFY(!ViewerParts::failurePage(*m_viewer)->isVisible());
    QCOMPARE(view()->history()->count(), 2);
    QCOMPARE(view()->history()->currentItemIndex(), 1);
}

void tst_Reader::rendererDyingOnEveryLoad()
{
    QVERIFY(open(QStringLiteral("a.mht")));
    QVERIFY(open(QStringLiteral("b.mht")));
    // Page b kills its renderer whenever it has loaded.
    bool bKills = true;
    // The title check spares page a, so going back works, and the flag lets page b live at the end
    // of the test.
    const auto killIfB = [&] {
        if (bKills && view()->title() == u"b")
            ::kill(static_cast<pid_t>(view()->page()->renderProcessPid()), SIGKILL);
    };
    connect(view(), &QWebEngineView::loadFinished, this, killIfB);
    QSignalSpy terminated(view()->page(), &QWebEnginePage::renderProcessTerminated);
    QSignalSpy started(view(), &QWebEngineView::loadStarted);
    // Page b has already loaded, so the first kill is made by hand; the later ones follow from
    // loadFinished.
    killIfB();

    // Three reloads, then the viewer's own page.
    QWidget *failure = ViewerParts::failurePage(*m_viewer);
    QTRY_VERIFY_WITH_TIMEOUT(failure->isVisible(), kTimeout);
    // One death by hand and one after each of the three reloads: 1 + 3 = 4. The fourth must not
    // start another load, so only 3 loads were started.
    QCOMPARE(terminated.size(), 4);
    QCOMPARE(started.size(), 3);
    // The failure page takes exactly the view's place, so nothing of the dead page shows beside
    // it.
    QCOMPARE(failure->geometry(), view()->geometry());
    QVERIFY(failure->findChild<QLabel *>(QStringLiteral("failureTitle"))->text()
        == QStringLiteral("Страницу не удалось показать"));
    // The renderer ran each time: the page is to blame, not the system.
    QVERIFY(failure->findChild<QLabel *>(QStringLiteral("failureText"))->isVisible());
    QVERIFY(!failure->findChild<QLabel *>(QStringLiteral("failureSystemText"))->isVisible());

    // Back and Forward still work, by the keys on the viewer's own page too.
    QTest::keyClick(failure, Qt::Key_Left, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!failure->isVisible(), kTimeout);
    QVERIFY(showsText(view(), QStringLiteral("Страница А")));
    // Cleared before going forward, or page b would be killed again as soon as it had loaded.
    bKills = false;
    QVERIFY(m_viewer->GoForward().ok());
    QVERIFY(showsText(view(), QStringLiteral("Страница Б")));
    QCOMPARE(view()->history()->count(), 2);
    QVERIFY(!failure->isVisible());
}

void tst_Reader::reloadsWithinAMinute_data()
{
    QTest::addColumn<QList<qint64>>("deaths"); // ms
    QTest::addColumn<QList<bool>>("reloaded");

    const qint64 window = handbook::RendererRecovery::kWindowMs;
    QTest::addRow("three in a minute, not a fourth")
        << QList<qint64> { 0, 1000, 2000, 3000 } << QList<bool> { true, true, true, false };
    // At the last death the reload at 0 is exactly kWindowMs old and no longer counts. Those at
    // 1000 and 2000 remain, which leaves room for a third.
    QTest::addRow("the first a minute before")
        << QList<qint64> { 0, 1000, 2000, window } << QList<bool> { true, true, true, true };
    // Here the reload at 0 is still inside the window, so three count and the fourth is refused.
    QTest::addRow("the first a millisecond less than a minute before")
        << QList<qint64> { 0, 1000, 2000, window - 1 } << QList<bool> { true, true, true, false };
    // At window + 500 the reload at 0 has dropped out, while those at 1000 and 2000 still count.
    // If the refused death at 3000 counted too, there would be three and the last answer would be
    // false.
    const QList<qint64> oneRefused { 0, 1000, 2000, 3000, window + 500 };
    QTest::addRow("a death without a reload counts for none")
        << oneRefused << QList<bool> { true, true, true, false, true };
}

void tst_Reader::reloadsWithinAMinute()
{
    QFETCH(QList<qint64>, deaths);
    QFETCH(QList<bool>, reloaded);
    // Starts empty and goes into every call, which has to leave the reloads it allowed in it; a
    // new list for each call would forget them. The times come from the table, so the test needs
    // neither a clock nor a renderer.
    QList<qint64> reloads;
    QList<bool> answers;
    for (const qint64 at : deaths)
        answers << handbook::RendererRecovery::mayReload(reloads, at);
    QCOMPARE(answers, reloaded);
}

int main(int argc, char **argv)
{
    // Has to run before the application object exists, which is why this program has its own main:
    // QTEST_MAIN would create the application first.
    handbook::PageViewer::prepareProcess();
    QApplication app(argc, argv);
    tst_Reader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_reader.moc"
