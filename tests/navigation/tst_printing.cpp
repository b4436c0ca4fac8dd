// Printing on a real print queue: a private CUPS scheduler that scripts/with-cups.sh starts for
// this test alone, whose queue writes each job's PDF into HANDBOOK_PRINT_OUT.

#include "support/error_log.h"
#include "support/event_wait.h"
#include "support/fixture_handbook.h"
#include "support/main_window_fixture.h"
#include "support/test_main.h"
#include "support/viewer_parts.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <functional>
#include <optional>

namespace {

// A page with a cream background, a picture and its title as text.
QByteArray pageWithPicture(const QString &title)
{
    // The PNG is built in memory and goes base64-encoded into the second part of the archive. The
    // page names it as page_files/picture.png, which, taken relative to the first part's
    // Content-Location, gives the second part's Content-Location; if one of these paths changes,
    // the others must follow or the picture is not found. The title stands in the head for the
    // tests that wait on the view's title, and in the body for those that read the printed text.
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(QColor(0x20, 0x40, 0xC0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QByteArray(
               "MIME-Version: 1.0\r\n"
               "Content-Type: multipart/related; boundary=\"----=_NextPart_01\"; type=\"text/html\"\r\n"
               "\r\n"
               "------=_NextPart_01\r\n"
               "Content-Type: text/html; charset=\"utf-8\"\r\n"
               "Content-Transfer-Encoding: 8bit\r\n"
               "Content-Location: file:///C:/Handbook/page.htm\r\n"
               "\r\n"
               "<html><head><title>")
        + title.toUtf8()
        + "</title><style>html, body { background: #F2E3C2; margin: 0; height: 100%; }</style></head>"
          "<body><p>"
        + title.toUtf8()
        + "</p><img src=\"page_files/picture.png\" width=\"120\" height=\"120\"></body></html>\r\n"
          "------=_NextPart_01\r\n"
          "Content-Type: image/png\r\n"
          "Content-Transfer-Encoding: base64\r\n"
          "Content-Location: file:///C:/Handbook/page_files/picture.png\r\n"
          "\r\n"
        + png.toBase64() + "\r\n------=_NextPart_01--\r\n";
}

// The outcome of a finished command. `ok` needs a normal exit with code 0 within the time limit;
// `output` is standard output followed by standard error, so a failed tool's complaint can be read
// there.
struct Run
{
    bool ok = false;
    QString output;
};

// Blocks until the program ends or the limit passes. A program that cannot be started also comes
// back with `ok` false, because waitForFinished() then fails.
Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    Run result;
    result.ok = process.waitForFinished(fixture::kTimeout) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    result.output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return result;
}

// The text of each page of a PDF, one entry a page.
QStringList pageTexts(const QString &pdf)
{
    // The result's `ok` is not looked at: if pdftotext fails, its error text stands where the page
    // text should be and the caller's comparison shows it.
    const Run text
        = run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    // pdftotext ends each page with a form feed, so two pages "a\fb\f" split into "a", "b" and an
    // empty rest, which is dropped. Only that one entry goes: blank pages further up stay as empty
    // strings, and the two-sided test counts on them.
    QStringList pages = text.output.split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString &page : pages)
        page = page.simplified();
    return pages;
}

} // namespace

// Prints through the window's menus and toolbar and judges the result by the files the queue
// leaves behind. A test first arms a timer that will answer the dialog, then chooses the command,
// then waits for the next job file and reads its text and options. The queue and its output folder
// are shared by all tests here, so jobs are told apart by counting files, and the queue is put
// back after each test.
class TestPrinting final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A skip here skips the whole class, so without the two variables no test touches a print
    // system. The tools are looked up early so that a missing one is reported by name instead of
    // as an odd failure later.
    void initTestCase()
    {
        m_out = qEnvironmentVariable("HANDBOOK_PRINT_OUT");
        m_queue = qEnvironmentVariable("HANDBOOK_PRINT_QUEUE");
        if (m_out.isEmpty() || m_queue.isEmpty())
            QSKIP("runs beside its own print scheduler: scripts/with-cups.sh tst_printing");
        for (const char *tool : { "pdftotext", "pdfinfo", "pdftoppm", "pdfimages", "cupsenable", "lpadmin" })
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    }

    void init()
    {
        // Page 19 is replaced after the handbook is written, which is why the expected lists below
        // have "Насосы гидросистемы" where "page 19 A" would stand.
        QVERIFY(fixture::makeHandbook(m_folder.path(), QStringLiteral("A")));
        QVERIFY(fixture::write(m_folder.filePath(QStringLiteral("teoria/19.mht")),
            pageWithPicture(QStringLiteral("Насосы гидросистемы"))));
        QVERIFY(m_form.open(m_folder.path()));
        QVERIFY(fixture::waitUntil([&] { return view()->title() == u"start A"; }));
        m_errors.emplace();
        // Earlier tests leave their job files in the folder, so the count starts from what is
        // there now and not from zero.
        m_jobsBefore = jobs().size();
    }

    void cleanup()
    {
        m_errors.reset();
        m_form.close();
        // The queue as it was, whatever a test did to it.
        restoreQueue();
    }

    void onePageIsSentAsItsTextWithoutBackground_data()
    {
        QTest::addColumn<bool>("fromContents");
        QTest::addRow("contents menu") << true;
        QTest::addRow("toolbar print") << false;
    }

    void onePageIsSentAsItsTextWithoutBackground()
    {
        QFETCH(bool, fromContents);
        // The contents menu prints page 19 while the start page is on show; the toolbar prints the
        // page in the viewer, which must therefore be opened and fully loaded first.
        if (fromContents) {
            QVERIFY(openMenuAndChoose(23, QStringLiteral("Печать страницы…")));
        } else {
            QVERIFY(
                m_form->ui().WebBrowser1->Navigate(m_folder.filePath(QStringLiteral("teoria/19.mht"))).ok());
            QVERIFY(fixture::waitUntil(
                [&] { return view()->title() == u"Насосы гидросистемы" && !view()->page()->isLoading(); }));
            // Has to come before the click, which may not return until the dialog is closed.
            acceptPrintDialogSoon();
            m_form->ui().sBitBtn6->click();
        }
        const QString pdf = waitForJob();
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(pageTexts(pdf), QStringList { QStringLiteral("Насосы гидросистемы") });
        // The picture is in it as a picture; the page's cream colour is not.
        const Run images = run(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf });
        QCOMPARE(images.output.trimmed().split(u'\n').size(), 3); // two heading lines, one picture
        const QImage sheet = render(pdf);
        QVERIFY(!sheet.isNull());
        // The point lies in the middle of the sheet's width, three quarters of the way down, below
        // the title and the picture. There the body's cream colour would show, had it been
        // printed.
        QCOMPARE(sheet.pixelColor(sheet.width() / 2, sheet.height() * 3 / 4), QColor(Qt::white));
        QCOMPARE(m_errors->messages(), QStringList());
    }

    // Neither row takes in page 19, so the expected titles can all be built from "page %1 A".
    void chapterPrintsItsPagesInTreeOrderEachOnItsOwnSheet_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<int>>("pages");
        // A chapter of two sections with pages of their own, and a topic beside them.
        QTest::addRow("chapter 1") << 0 << QStringLiteral("Печать раздела…")
                                   << QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
        QTest::addRow("section 5.3") << 26 << QStringLiteral("Печать раздела…")
                                     << QList<int> { 22, 23, 24, 25 };
    }

    void chapterPrintsItsPagesInTreeOrderEachOnItsOwnSheet()
    {
        QFETCH(int, position);
        QFETCH(QString, command);
        QFETCH(QList<int>, pages);
        QVERIFY(openMenuAndChoose(position, command));
        const QString pdf = waitForJob();
        QVERIFY(!pdf.isEmpty());
        QStringList expected;
        for (int page : pages)
            expected << QStringLiteral("page %1 A").arg(page);
        // One entry per sheet in the same order: a page that is missing, doubled, out of place or
        // sharing a sheet with another makes the lists differ.
        QCOMPARE(pageTexts(pdf), expected);
        QCOMPARE(m_errors->messages(), QStringList());
        // The viewer's own page stays.
        QCOMPARE(view()->title(), QStringLiteral("start A"));
    }

    // The page range counts sheets of the joined section, not the handbook's page numbers: 2-3 of
    // pages 17 to 21 are pages 18 and 19. Two copies come as whole sets, so the order is 18, 19,
    // 18, 19. The two-sided row has five pages and four blank backs, nine entries in all.
    void dialogChoicesReachTheJob_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("options");
        // Section 5.2: pages 17 to 21.
        QTest::addRow("copies and a page range")
            << "copies"
            << QStringList { QStringLiteral("page 18 A"), QStringLiteral("Насосы гидросистемы"),
                   QStringLiteral("page 18 A"), QStringLiteral("Насосы гидросистемы") }
            << QStringList { QStringLiteral("page-ranges=2-3"), QStringLiteral("sides=one-sided") };
        // Each page alone on its sheet: a blank back follows it, the last one's excepted.
        QTest::addRow("two-sided") << "two-sided"
                                   << QStringList { QStringLiteral("page 17 A"), QString(),
                                          QStringLiteral("page 18 A"), QString(),
                                          QStringLiteral("Насосы гидросистемы"), QString(),
                                          QStringLiteral("page 20 A"), QString(),
                                          QStringLiteral("page 21 A") }
                                   << QStringList { QStringLiteral("sides=two-sided-long-edge"),
                                          QStringLiteral("media=A4") };
    }

    void dialogChoicesReachTheJob()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, options);
        // The callback runs inside the dialog's event loop, before the dialog is accepted. A
        // failed QVERIFY in it leaves only the callback; the failure is recorded, and the dialog
        // is still accepted, so the test does not hang.
        QVERIFY(openMenuAndChoose(20, QStringLiteral("Печать раздела…"), [&](QPrintDialog *dialog) {
            if (choice == u"copies") {
                auto *copies = dialog->findChild<QSpinBox *>(QStringLiteral("copies"));
                auto *range = dialog->findChild<QAbstractButton *>(QStringLiteral("printRange"));
                auto *from = dialog->findChild<QSpinBox *>(QStringLiteral("from"));
                auto *to = dialog->findChild<QSpinBox *>(QStringLiteral("to"));
                QVERIFY(copies && range && from && to);
                copies->setValue(2);
                range->click();
                from->setValue(2);
                to->setValue(3);
            } else {
                auto *duplex = dialog->findChild<QAbstractButton *>(QStringLiteral("duplexLong"));
                QVERIFY(duplex);
                duplex->click();
            }
        }));
        const QString pdf = waitForJob();
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(pageTexts(pdf), printed);
        // The queue leaves the job's options beside its PDF: chopped(4) takes off ".pdf" and
        // ".options" is put in its place. A file that cannot be read gives an empty text, so the
        // option checks fail.
        const QString sent = readAll(pdf.chopped(4) + QStringLiteral(".options"));
        for (const QString &option : options)
            QVERIFY2(sent.split(u'\n').contains(option), qPrintable(sent));
        QCOMPARE(m_errors->messages(), QStringList());
    }

    void chapterToAPdfFileKeepsTheChosenPagesAsText()
    {
        // "Print to File (PDF)" needs no queue: the program writes the joined document itself.
        const QString file = m_folder.filePath(QStringLiteral("handout.pdf"));
        QVERIFY(openMenuAndChoose(20, QStringLiteral("Печать раздела…"), [&](QPrintDialog *dialog) {
            auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
            QVERIFY(printers);
            // acceptPrintDialogSoon() has already selected the queue by now, so this choice
            // replaces it. The file name field is looked at only afterwards, as it must be visible
            // for the file printer.
            printers->setCurrentIndex(printers->count() - 1); // the PDF file comes last
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
            auto *range = dialog->findChild<QAbstractButton *>(QStringLiteral("printRange"));
            auto *from = dialog->findChild<QSpinBox *>(QStringLiteral("from"));
            auto *to = dialog->findChild<QSpinBox *>(QStringLiteral("to"));
            QVERIFY(name && name->isVisible() && range && from && to);
            name->setText(file);
            range->click();
            from->setValue(3);
            to->setValue(4);
        }));
        QVERIFY(fixture::waitUntil([&] { return QFileInfo::exists(file); }));
        // Sheets 3 and 4 of pages 17 to 21 are pages 19 and 20.
        QCOMPARE(pageTexts(file),
            (QStringList { QStringLiteral("Насосы гидросистемы"), QStringLiteral("page 20 A") }));
        QCOMPARE(jobs().size(), m_jobsBefore);
        QCOMPARE(m_errors->messages(), QStringList());
    }

    void chapterPreviewShowsEverySheet()
    {
        // Stays at -1 until the preview has been read, so the wait below can tell "not yet seen"
        // from any real count.
        int sheets = -1;
        QTimer poll; // the preview runs its own event loop
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            auto *pages = preview ? preview->findChild<QPrintPreviewWidget *>() : nullptr;
            // Enabled again once the pages are made.
            if (!pages || !preview->isEnabled() || pages->pageCount() == 0)
                return;
            poll.stop();
            sheets = pages->pageCount();
            preview->reject();
        });
        // Started before the menu command, because the preview may keep openMenu() from returning
        // until this timer closes it.
        poll.start(20);
        // Section 5.2, with a page of pictures among its five.
        QVERIFY(openMenu(20, QStringLiteral("Предварительный просмотр"), 1));
        QVERIFY(fixture::waitUntil([&] { return sheets >= 0; }));
        QCOMPARE(sheets, 5);
        QCOMPARE(jobs().size(), m_jobsBefore); // nothing printed
        QCOMPARE(m_errors->messages(), QStringList());
    }

    // Page 17 is gone and page 18 is no archive. The job must still hold the three good pages, and
    // one message must name both bad ones by their titles in the contents; 5.2.3 belongs to a good
    // page and must not be in it.
    void missingAndDamagedPagesAreLeftOutAndNamedOnce()
    {
        QVERIFY(QFile::remove(m_folder.filePath(QStringLiteral("teoria/17.mht"))));
        QVERIFY(fixture::write(m_folder.filePath(QStringLiteral("teoria/18.mht")), "not an archive at all"));
        QVERIFY(openMenuAndChoose(20, QStringLiteral("Печать раздела…")));
        const QString pdf = waitForJob();
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(pageTexts(pdf),
            (QStringList { QStringLiteral("Насосы гидросистемы"), QStringLiteral("page 20 A"),
                QStringLiteral("page 21 A") }));
        // The message is waited for separately, as it need not be there yet when the job's file
        // appears.
        QVERIFY(fixture::waitUntil([&] { return !m_errors->messages().isEmpty(); }));
        QCOMPARE(m_errors->messages().size(), 1);
        const QString message = m_errors->messages().first();
        QVERIFY2(message.contains(u"«5.2.1 Принцип действия гидростатической передачи»")
                && message.contains(u"«5.2.2 Агрегаты гидросистемы погрузчиков»")
                && !message.contains(u"5.2.3"),
            qPrintable(message));
    }

    // In `told` the %1 stands for the queue's name. `queued` says whether the job survives the
    // trouble: a stopped queue keeps it for later, while one that rejects jobs or no longer exists
    // takes nothing in.
    void queueTroubleIsToldAndLosesNothing_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("queued");
        QTest::addRow("stopped") << "stopped" << QStringLiteral("«%1» остановлен: задание") << true;
        QTest::addRow("not accepting") << "rejecting" << QStringLiteral("«%1» не принимает задания") << false;
        QTest::addRow("missing") << "missing" << QStringLiteral("очереди печати «%1» нет") << false;
    }

    void queueTroubleIsToldAndLosesNothing()
    {
        QFETCH(QString, trouble);
        QFETCH(QString, told);
        QFETCH(bool, queued);
        // The command runs after the dialog has picked the queue and before it is accepted, so the
        // dialog itself still sees a working printer.
        QVERIFY(openMenuAndChoose(23, QStringLiteral("Печать страницы…"), [&](QPrintDialog *) {
            // The queue fails between the dialog and the job.
            if (trouble == u"stopped")
                QVERIFY(run(QStringLiteral("cupsdisable"), { m_queue }).ok);
            else if (trouble == u"rejecting")
                QVERIFY(run(QStringLiteral("cupsreject"), { m_queue }).ok);
            else
                QVERIFY(run(QStringLiteral("lpadmin"), { QStringLiteral("-x"), m_queue }).ok);
        }));
        QVERIFY(fixture::waitUntil([&] { return !m_errors->messages().isEmpty(); }));
        QCOMPARE(m_errors->messages().size(), 1);
        const QString message = m_errors->messages().first();
        QVERIFY2(message.contains(told.arg(m_queue)), qPrintable(message));
        // The window still answers: a click in the contents opens a page.
        clickNode(24);
        QVERIFY(fixture::waitUntil([&] { return view()->title() == u"page 20 A"; }));
        // Needed here and not just in cleanup(), since both branches below expect a queue that
        // prints.
        restoreQueue();
        if (queued) {
            // The job was kept and prints once the queue runs again.
            const QString pdf = waitForJob();
            QVERIFY(!pdf.isEmpty());
            QCOMPARE(pageTexts(pdf), QStringList { QStringLiteral("Насосы гидросистемы") });
        } else {
            // Nothing reached the queue, and the next print goes through.
            QCOMPARE(jobs().size(), m_jobsBefore);
            QVERIFY(openMenuAndChoose(23, QStringLiteral("Печать страницы…")));
            QVERIFY(!waitForJob().isEmpty());
        }
    }

private:
    QWebEngineView *view() const { return ViewerParts::view(*m_form->ui().WebBrowser1); }

    // Oldest first: QDir::Time puts the newest first and Reversed turns that round, so last() is
    // the latest job.
    QStringList jobs() const
    {
        return QDir(m_out).entryList(
            { QStringLiteral("job-*.pdf") }, QDir::Files, QDir::Time | QDir::Reversed);
    }

    // The PDF of the next job the queue writes; empty if none comes.
    QString waitForJob()
    {
        // Waits for one file more than were known and then moves the count on. With 4 files known
        // it waits for the fifth, and a second call waits for the sixth. After a timeout the count
        // stays as it was.
        const qsizetype wanted = m_jobsBefore + 1;
        if (!fixture::waitUntil([&] { return jobs().size() >= wanted; }, 60000))
            return {};
        m_jobsBefore = wanted;
        return QDir(m_out).filePath(jobs().last());
    }

    static QString readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Draws the PDF at 20 dots per inch, which is coarse but enough to check a colour. With
    // -singlefile pdftoppm writes "sheet.png" without a page number, so the name is known. The
    // image is null if the tool fails.
    QImage render(const QString &pdf)
    {
        const QString base = QDir(m_folder.path()).filePath(QStringLiteral("sheet"));
        if (!run(QStringLiteral("pdftoppm"),
                { QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"),
                    QStringLiteral("-singlefile"), pdf, base })
                 .ok)
            return {};
        return QImage(base + QStringLiteral(".png"));
    }

    // Can be run on a healthy queue as well, since each step only sets the state that is wanted. A
    // queue that lpstat does not know is created again from its PPD; then it is made the default,
    // enabled, which undoes cupsdisable, and set to accept jobs, which undoes cupsreject.
    void restoreQueue()
    {
        if (m_queue.isEmpty())
            return;
        if (!run(QStringLiteral("lpstat"), { QStringLiteral("-p"), m_queue }).ok)
            run(QStringLiteral("lpadmin"),
                { QStringLiteral("-p"), m_queue, QStringLiteral("-E"), QStringLiteral("-v"),
                    QStringLiteral("handbook-pdf:/"), QStringLiteral("-P"),
                    QStringLiteral(HANDBOOK_FIXTURE_DIR "/../support/handbook-test.ppd") });
        run(QStringLiteral("lpadmin"), { QStringLiteral("-d"), m_queue });
        run(QStringLiteral("cupsenable"), { m_queue });
        run(QStringLiteral("cupsaccept"), { m_queue });
    }

    void clickNode(int position)
    {
        const Ui::TForm1 &ui = m_form->ui();
        // Rows can be hit only while the pane is on show, so the button is pressed just when it is
        // hidden.
        if (!ui.sScrollBox1->isVisible())
            ui.sBitBtn1->click();
        ui.sTreeView1->scrollToItem(ui.sTreeView1->nodeAt(position));
        QTest::mouseClick(ui.sTreeView1->viewport(), Qt::LeftButton, {},
            ui.sTreeView1->visualItemRect(ui.sTreeView1->nodeAt(position)).topLeft() + QPoint(10, 5));
    }

    // Accepts the next print dialog on the queue, after `setUp`.
    void acceptPrintDialogSoon(const std::function<void(QPrintDialog *)> &setUp = {})
    {
        // The timer lives on the heap because this function returns before the dialog opens. It
        // keeps a copy of `setUp`, but what that captured by reference belongs to the test, which
        // must still be running when the dialog comes.
        auto *poll = new QTimer(this); // the dialog runs its own event loop
        connect(poll, &QTimer::timeout, this, [this, poll, setUp] {
            auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // deleteLater() only marks the timer, so stop() on it is still valid. It must stop
            // before `setUp` and accept(), or a later tick could handle the same dialog twice.
            poll->deleteLater();
            poll->stop();
            // The queue is chosen before `setUp` runs, so a callback can still pick another
            // printer.
            if (auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers")))
                printers->setCurrentIndex(printers->findText(m_queue));
            if (setUp)
                setUp(dialog);
            // A dialog that refuses its settings says so in a box of its own: a failure, not a hang.
            QTimer::singleShot(0, this, [] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    qWarning("the print dialog refused: %s", qPrintable(box->text()));
                    box->reject();
                }
            });
            dialog->accept();
        });
        poll->start(20);
    }

    // Right-clicks a node of the contents and chooses a command of its menu; the print dialog
    // that follows is accepted on the queue, after `setUp`.
    bool openMenuAndChoose(
        int position, const QString &command, const std::function<void(QPrintDialog *)> &setUp = {})
    {
        // Armed first, because choosing the command may not return until the dialog has been
        // answered. The print command is expected as the menu's first item, index 0.
        acceptPrintDialogSoon(setUp);
        return openMenu(position, command, 0);
    }

    // Right-clicks a node of the contents and chooses `command`, the menu's item at `index`.
    bool openMenu(int position, const QString &command, int index)
    {
        const Ui::TForm1 &ui = m_form->ui();
        if (!ui.sScrollBox1->isVisible())
            ui.sBitBtn1->click();
        handbook::ContentsTree *tree = ui.sTreeView1;
        tree->scrollToItem(tree->nodeAt(position));
        const QPoint at = tree->visualItemRect(tree->nodeAt(position)).topLeft() + QPoint(10, 5);
        // Watches the viewer from before the right click, so a page opened by the click or by the
        // command makes the result false.
        QSignalSpy opened(ui.WebBrowser1, &handbook::PageViewer::opening);
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, at);
        // The window system's menu request that follows a right click.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &event);
        if (!fixture::waitUntil([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }))
            return false;
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == command)
                chosen = action;
        // A command that is missing or sits at another index is a failure, so the order of the
        // menu is checked along with its texts.
        if (!chosen || menu->actions().indexOf(chosen) != index)
            return false;
        chosen->trigger();
        menu->close();
        // A right click opens no page.
        return opened.isEmpty();
    }

    // Declared before m_form, so the window is destroyed before its folder is removed.
    QTemporaryDir m_folder;
    fixture::MainWindow m_form;
    std::optional<fixture::ErrorLog> m_errors;
    QString m_out;
    QString m_queue;
    // The number of job files already accounted for: set in init() and raised by waitForJob(). A
    // test that expects no job compares jobs().size() with it.
    qsizetype m_jobsBefore = 0;
};

HANDBOOK_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
