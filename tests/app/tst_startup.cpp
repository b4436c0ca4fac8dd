/*
 * Runs the program's start-up for real and watches it through the web views' load signals,
 * renderer process numbers and collected error messages. Start pages are looked for from the
 * current folder, so a test changes to its folder before it creates the window set. Creation fills
 * the program-wide window pointers, which the tests then read; after each test the windows are
 * released and the current folder is put back. The last test needs no windows: it connects a
 * failing handler to a button and answers the error box it raises.
 */
#include "app/startup.h"
#include "core/errors.h"
#include "core/handler.h"
#include "help_window/tform3.h"
#include "main_window/tform1.h"
#include "splash/movie_player.h"
#include "splash/tlogo.h"
#include "support/error_log.h"
#include "support/splash_parts.h"
#include "support/test_main.h"
#include "support/viewer_parts.h"
#include "window_set/window_set.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <optional>

namespace {

// Stands in for a program object whose event handler fails: each call is counted and then throws.
class Raiser final : public QObject
{
public:
    int calls = 0;
    void handler()
    {
        // Counted before the throw, so the test can tell that the handler ran although it did not
        // return normally.
        ++calls;
        throw handbook::HandbookError(QStringLiteral("Cannot open file \"x\". No such file or directory"));
    }
};

} // namespace

class TestStartup final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_saved = QDir::currentPath(); }
    // Runs after a failed check as well. A test's temporary folder is deleted when its function
    // returns, so the current folder may no longer exist by now and has to be restored for the
    // next test.
    void cleanup()
    {
        m_errors.reset();
        handbook::releaseWindowSet();
        QDir::setCurrent(m_saved);
    }

    void windowsAreCreatedInOrderAndTheStartPageOpens()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("teoria")));
        QFile page(dir.filePath(QStringLiteral("teoria/index.html"))); // saved on Windows in lower case
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><body>start</body></html>");
        page.close();
        QVERIFY(QDir::setCurrent(dir.path()));

        QStringList order;
        // The callback gets each window as it is created. The meta-object is found through a
        // virtual call, so the name is that of the window's own class and not QWidget.
        handbook::createWindowSet(
            [&order](QWidget *w) { order << QString::fromLatin1(w->metaObject()->className()); });
        QCOMPARE(order,
            (QStringList { QStringLiteral("TForm1"), QStringLiteral("TLogo"), QStringLiteral("TForm3") }));
        QVERIFY(Form1 && Logo && Form3);
        QVERIFY(!Form1->isVisible() && !Logo->isVisible() && !Form3->isVisible());

        QWebEngineView *view = ViewerParts::view(*Form1->ui().WebBrowser1);
        // Relies on the load ending after the spy is attached. The waiting macro runs the event
        // loop, which delivers the signal, for up to 20 seconds.
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 20000);
        QCOMPARE(loaded.first().first().toBool(), true);
        QCOMPARE(view->url().fileName(), QStringLiteral("index.html"));
    }

    // The main and the help window's pages share one renderer; the splash screen's player, whose
    // process alone carries the memory cap, keeps its own.
    void viewersShareOneRendererAndThePlayerHasItsOwn()
    {
        QVERIFY(QDir::setCurrent(QStringLiteral(HANDBOOK_SAMPLE_DIR)));
        handbook::createWindowSet();
        QWebEngineView *main = ViewerParts::view(*Form1->ui().WebBrowser1);
        QWebEngineView *help = ViewerParts::view(*Form3->ui().WebBrowser1);
        QSignalSpy mainLoaded(main, &QWebEngineView::loadFinished);
        QSignalSpy helpLoaded(help, &QWebEngineView::loadFinished);
        QTRY_COMPARE_WITH_TIMEOUT(mainLoaded.size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(helpLoaded.size(), 1, 20000);
        QVERIFY(mainLoaded.first().first().toBool() && helpLoaded.first().first().toBool());
        const qint64 viewers = main->page()->renderProcessPid();
        // A page without a renderer reports 0. Without this check two pages that both lack one
        // would compare as equal.
        QVERIFY(viewers > 0);
        QCOMPARE(help->page()->renderProcessPid(), viewers);

        const QWebEnginePage *player = SplashParts::view(*Logo->ui().ShockwaveFlash1)->page();
        // Nothing above waited for the player, so its process may still be starting; comparing at
        // once could pass merely because its number was still 0.
        QTRY_VERIFY_WITH_TIMEOUT(player->renderProcessPid() > 0, 20000);
        QVERIFY(player->renderProcessPid() != viewers);
    }

    void missingStartPageShowsTheViewersPageAndNoMessage()
    {
        QTemporaryDir empty;
        QVERIFY(QDir::setCurrent(empty.path()));
        // The log has to be in place before the windows are created, or an error raised while they
        // start would go unnoticed.
        m_errors.emplace();
        handbook::createWindowSet();
        QWebEngineView *view = ViewerParts::view(*Form1->ui().WebBrowser1);
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 20000);
        // The load ends with false, as the folder is empty, and that failure must not reach the
        // user as an error message as well.
        QCOMPARE(loaded.first().first().toBool(), false);
        QCOMPARE(m_errors->messages(), QStringList());
    }

    void errorInAHandlerShowsABoxAndTheLoopGoesOn()
    {
        QPushButton button;
        Raiser raiser;
        handbook::connectHandler(&button, &QPushButton::clicked, &raiser, &Raiser::handler);

        // The second round is the proof that the first error left the event loop and the
        // connection working.
        for (int round = 1; round <= 2; ++round) {
            QString text;
            // Queued before the click because the click does not return while the modal box is
            // open. The timer fires inside the box's own event loop, waits for the box to become
            // the active modal widget, copies its text and accepts it, which lets the click
            // return.
            QTimer::singleShot(0, &button, [&text] {
                QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                text = box->text();
                box->accept();
            });
            button.click();
            QCOMPARE(raiser.calls, round);
            QCOMPARE(text, QStringLiteral("Cannot open file \"x\". No such file or directory"));
        }
    }

private:
    QString m_saved;
    std::optional<fixture::ErrorLog> m_errors;
};

HANDBOOK_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
