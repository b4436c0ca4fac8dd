/*
 * Drives the handbook's main window with simulated mouse and key events and checks which page the
 * viewer shows, how its history moves and what a print contains. Before each test two handbooks
 * are written to temporary folders, with page titles ending in A and B, and the window opens on
 * the first, so a title alone tells which page of which folder is on show. Pages load
 * asynchronously, so the tests wait on that title after a click. Modal dialogs block the click
 * that opens them, so the code that answers them is put on a timer beforehand.
 */
#include "support/error_log.h"
#include "support/fixture_handbook.h"
#include "support/main_window_fixture.h"
#include "support/page_script.h"
#include "support/test_main.h"
#include "support/viewer_parts.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <optional>

class TestNavigation final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The folders belong to the class and outlive a single test, so both handbooks are written
    // anew here. The last wait makes each test begin on "start A"; a check that fails in init()
    // keeps the test function from running.
    void init()
    {
        QVERIFY(fixture::makeHandbook(m_first.path(), QStringLiteral("A")));
        QVERIFY(fixture::makeHandbook(m_second.path(), QStringLiteral("B")));
        QVERIFY(m_form.open(m_first.path()));
        QTRY_COMPARE_WITH_TIMEOUT(view()->title(), QStringLiteral("start A"), 20000);
    }
    // The log goes first, so it no longer exists while the window closes. In a test that made no
    // log the reset does nothing.
    void cleanup()
    {
        m_errors.reset();
        m_form.close();
    }

    // The history grows to three entries, start A, page 19 A and reference A, and is then walked
    // to both ends and one press beyond each.
    void historyWalksTopicsAndTheReferencePage()
    {
        m_errors.emplace();
        const Ui::TForm1 &ui = m_form->ui();
        // Nothing to go back to: the click starts no load and leaves the history as it is. The
        // engine drops such a step at once, so there is nothing to wait for.
        QVERIFY(!view()->history()->canGoBack());
        // The title shows before the start page has finished loading.
        QTRY_VERIFY_WITH_TIMEOUT(!view()->page()->isLoading(), 20000);
        // Made only after the start page has loaded, so that a load counted here can come from the
        // click alone.
        QSignalSpy started(view(), &QWebEngineView::loadStarted);
        clickButton(ui.sBitBtn4);
        QVERIFY(!view()->page()->isLoading());
        QCOMPARE(started.size(), 0);
        QCOMPARE(view()->history()->currentItemIndex(), 0);
        QCOMPARE(view()->title(), QStringLiteral("start A"));

        // The tree has to be on show and the row scrolled into view before visualItemRect() gives
        // a place that can be clicked. The offset of (10, 5) lands inside the row, and node 23
        // opens page 19.
        ui.sBitBtn1->click();
        ui.sTreeView1->scrollToItem(ui.sTreeView1->nodeAt(23));
        QTest::mouseClick(ui.sTreeView1->viewport(), Qt::LeftButton, {},
            ui.sTreeView1->visualItemRect(ui.sTreeView1->nodeAt(23)).topLeft() + QPoint(10, 5));
        QTRY_COMPARE(view()->title(), QStringLiteral("page 19 A"));
        clickButton(ui.sBitBtn8);
        QTRY_COMPARE(view()->title(), QStringLiteral("reference A"));

        // A step is the button's digit, a colon and the title expected afterwards; mid(2) cuts off
        // the "4:". From reference A three presses of Back give page 19, start and start again,
        // then three of Forward give page 19, reference and reference again. The repeated titles
        // are the presses at an end of the history.
        const QStringList walk { QStringLiteral("4:page 19 A"), QStringLiteral("4:start A"),
            QStringLiteral("4:start A"), QStringLiteral("5:page 19 A"), QStringLiteral("5:reference A"),
            QStringLiteral("5:reference A") };
        for (const QString &step : walk) {
            clickButton(step.startsWith(u'4') ? ui.sBitBtn4 : ui.sBitBtn5);
            QTRY_COMPARE(view()->title(), step.mid(2));
        }
        QCOMPARE(m_errors->messages(), QStringList());
    }

    // What counts is where a link leads, not that it is a link: a target outside the opened folder
    // is refused, while one inside it is shown.
    void pagesThatLeadOutOfTheWorkingFolderAreNotShown()
    {
        // A folder of this test's own: its start and reference pages are links to the other
        // handbook's, its page 19 a link to its page 20.
        QTemporaryDir own;
        QVERIFY(fixture::makeHandbook(own.path(), QStringLiteral("C")));
        const QString teoria = own.filePath(QStringLiteral("teoria/"));
        // QFile::link() does not replace an existing file, so the page written by makeHandbook()
        // has to be removed first.
        const auto linkTo = [](const QString &target, const QString &name) {
            return QFile::remove(name) && QFile::link(target, name);
        };
        for (const QString &name : { QStringLiteral("INDEX.HTML"), QStringLiteral("00.mht") })
            QVERIFY(linkTo(m_second.filePath(QStringLiteral("teoria/") + name), teoria + name));
        // This link stays inside the folder, so a click on page 19 must succeed and show the title
        // of its target, "page 20 C".
        QVERIFY(linkTo(teoria + QStringLiteral("20.mht"), teoria + QStringLiteral("19.mht")));
        const QString refused = QStringLiteral("Такой страницы нет в папках справочника.");
        // The refusal is read from the text of the page on show, so the body is fetched by script
        // again on each try of the waits below.
        const auto body = [this] {
            return fixture::runScript(view(), QStringLiteral("document.body.innerText")).toString();
        };

        m_errors.emplace();
        QVERIFY(m_form.open(own.path()));
        QTRY_VERIFY_WITH_TIMEOUT(body().contains(refused), 20000);
        QVERIFY(view()->title() != QStringLiteral("start B"));

        const Ui::TForm1 &ui = m_form->ui();
        ui.sBitBtn1->click();
        QTest::mouseClick(ui.sTreeView1->viewport(), Qt::LeftButton, {},
            ui.sTreeView1->visualItemRect(ui.sTreeView1->nodeAt(23)).topLeft() + QPoint(10, 5));
        QTRY_COMPARE(view()->title(), QStringLiteral("page 20 C"));

        clickButton(ui.sBitBtn8);
        QTRY_VERIFY_WITH_TIMEOUT(body().contains(refused), 20000);
        QVERIFY(view()->title() != QStringLiteral("reference B"));
        QCOMPARE(m_errors->messages(), QStringList());
        // `own` is deleted when this function returns, which is before cleanup() would close the
        // window.
        m_form.close(); // before its folder goes
    }

    // The window stays open between the two clicks and only the process's current directory
    // changes, so the reference page must be looked up at the click and not remembered from the
    // opening.
    void referencePageFollowsTheWorkingDirectory()
    {
        clickButton(m_form->ui().sBitBtn8);
        QTRY_COMPARE(view()->title(), QStringLiteral("reference A"));
        QVERIFY(QDir::setCurrent(m_second.path()));
        clickButton(m_form->ui().sBitBtn8);
        QTRY_COMPARE(view()->title(), QStringLiteral("reference B"));
    }

    // Prints to a file through the dialog, tries a second print while the first is under way, and
    // then reads the PDF's text back with pdftotext.
    void printToPdfHoldsThePageTextOnly()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const Ui::TForm1 &ui = m_form->ui();
        clickButton(ui.sBitBtn8);
        QTRY_COMPARE(view()->title(), QStringLiteral("reference A"));
        ui.sBitBtn1->click(); // both panes shown: they must not be printed
        ui.sBitBtn2->click();

        const QString pdf = m_first.filePath(QStringLiteral("out.pdf"));
        // Starts as false, so the check after the print also fails if the nested timer never got
        // as far as the second click.
        bool secondRefused = false;
        QSignalSpy finished(view()->page(), &QWebEnginePage::pdfPrintingFinished);
        // Queued before the click because the click does not return while the dialog is open; this
        // runs inside the dialog's own event loop. A failed check in here leaves only the lambda,
        // not the test.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<QPrintDialog *>(QApplication::activeModalWidget()));
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
            QVERIFY(file && file->isVisible());
            file->setText(pdf);
            dialog->accept();
            // A second Print while the first runs is refused quietly: no dialog, no error.
            QTimer::singleShot(0, this, [&] {
                QCOMPARE(finished.size(), 0); // the first print still runs
                ui.sBitBtn6->click();
                secondRefused = QApplication::activeModalWidget() == nullptr;
            });
        });
        clickButton(ui.sBitBtn6);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        // The second argument of pdfPrintingFinished is the success flag; the signal comes after a
        // failed print too.
        QCOMPARE(finished.first().at(1).toBool(), true);
        QVERIFY(secondRefused);

        QProcess text;
        // The "-" sends the text to standard output instead of a file beside the PDF.
        text.start(pdftotext, { pdf, QStringLiteral("-") });
        QVERIFY(text.waitForFinished(20000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(printed.contains(QStringLiteral("Справочные данные")), qPrintable(printed));
        QVERIFY(!printed.contains(QStringLiteral("Общий технический курс")));
        QVERIFY(!printed.contains(QStringLiteral("Поиск информации")));
    }

    void cancelledPrintPrintsNothing()
    {
        QSignalSpy finished(view()->page(), &QWebEnginePage::pdfPrintingFinished);
        QSignalSpy printed(view(), &QWebEngineView::printFinished);
        int dialogs = 0;
        // The count goes up only once a print dialog is really there, so the total of 2 proves
        // that both clicks opened one.
        const auto cancel = [&] {
            QTRY_VERIFY(qobject_cast<QPrintDialog *>(QApplication::activeModalWidget()));
            ++dialogs;
            qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())->reject();
        };
        QTimer::singleShot(0, this, cancel);
        clickButton(m_form->ui().sBitBtn6);
        // Nothing runs after a cancel: the next Print offers the dialog again.
        QTimer::singleShot(0, this, cancel);
        clickButton(m_form->ui().sBitBtn6);
        QCOMPARE(dialogs, 2);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(printed.size(), 0);
    }

    // The text is the menu command to choose, except in the Ctrl+P row, where it selects the key
    // press. The row's name becomes the name of the PDF.
    void viewerPrintIsTheToolbarsPrint_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("context menu") << "Печать";
        QTest::addRow("Ctrl+P") << "Ctrl+P";
        QTest::addRow("the print preview's print") << "Предварительный просмотр";
    }

    void viewerPrintIsTheToolbarsPrint()
    {
        QFETCH(QString, how);
        const Ui::TForm1 &ui = m_form->ui();
        clickButton(ui.sBitBtn8);
        QTRY_COMPARE(view()->title(), QStringLiteral("reference A"));

        // The viewer's own print: its dialog over the main window, and the page in the PDF.
        const QString pdf
            = m_first.filePath(QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(".pdf"));
        QSignalSpy finished(view()->page(), &QWebEnginePage::pdfPrintingFinished);
        // Holds the parent of the first modal window seen. In the preview row that is the preview
        // itself, not the print dialog it opens later.
        QWidget *dialogParent = nullptr;
        bool printFromPreview = false;
        QTimer poll; // the dialogs run their own event loops
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isEnabled())
                return;
            if (!dialogParent)
                dialogParent = modal->parentWidget();
            // The timer ticks every 20 ms while the preview is open, so printFromPreview keeps the
            // print action from being queued a second time.
            if (auto *preview = qobject_cast<QPrintPreviewDialog *>(modal)) {
                // Queued: the print dialog it opens runs a loop of its own, in which this timer
                // must fire again.
                for (QAction *action : preview->findChildren<QAction *>())
                    if (action->text() == u"Печать" && !printFromPreview)
                        printFromPreview
                            = QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
            } else if (auto *dialog = qobject_cast<QPrintDialog *>(modal)) {
                // Stopped before the dialog is accepted, so a later tick cannot fill in and accept
                // it again.
                poll.stop();
                dialog->findChild<QLineEdit *>(QStringLiteral("filename"))->setText(pdf);
                dialog->accept();
            }
        });
        poll.start(20);
        if (how == u"Ctrl+P") {
            // The web view passes its focus and input to an inner widget, its focus proxy, so keys
            // and clicks have to be sent there.
            view()->focusProxy()->setFocus();
            QTest::keyClick(view()->focusProxy(), Qt::Key_P, Qt::ControlModifier);
        } else {
            QTest::mouseClick(view()->focusProxy(), Qt::RightButton, {}, QPoint(100, 100));
            QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QAction *command = nullptr;
            for (QAction *action : menu->actions())
                if (action->text() == how)
                    command = action;
            QVERIFY(command);
            command->trigger();
            menu->close();
        }
        // Waits for both: the PDF being finished does not by itself mean that the dialogs have
        // closed.
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1 && !QApplication::activeModalWidget(), 20000);
        QCOMPARE(dialogParent, m_form.form());
        QVERIFY(finished.first().at(1).toBool());
        // The engine's PDF, with the page's text in it.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // Without pdftotext the test still counts, since the dialog's parent and the success flag
        // have been checked by now.
        if (pdftotext.isEmpty())
            return;
        QProcess text;
        text.start(pdftotext, { pdf, QStringLiteral("-") });
        QVERIFY(text.waitForFinished(20000));
        QVERIFY(
            QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Справочные данные")));
    }

private:
    static void clickButton(QWidget *button) { QTest::mouseClick(button, Qt::LeftButton); }
    QWebEngineView *view() const { return ViewerParts::view(*m_form->ui().WebBrowser1); }

    // Declared before m_form, so the window is destroyed before the folders it reads from.
    QTemporaryDir m_first;
    QTemporaryDir m_second;
    fixture::MainWindow m_form;
    // Empty until a test calls emplace(); messages() may be read only after that.
    std::optional<fixture::ErrorLog> m_errors;
};

HANDBOOK_TEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
