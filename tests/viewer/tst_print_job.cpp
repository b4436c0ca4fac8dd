// What the print system is asked for, from the print dialog's choice on a printer.
#include "viewer/print_queue.h"

#include <QApplication>
#include <QPageRanges>
#include <QPrinter>
#include <QTest>

// Checks how a printer's settings and a page's title become a print job, and what comes back when
// no print service answers. The first two tests set up a QPrinter that writes PDF, so no real
// printer is needed, and look at what PrintJob::forPrinter makes of it. The last one fills in a
// job by hand and passes it to sendToPrintQueue. The option test runs once per row, and the row's
// choice string selects which setters are called on the printer.
class TestPrintJob final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void optionsFollowTheDialogsChoice_data()
    {
        // Each choice except "none" has a branch of its own in the test; "none" matches no branch
        // and leaves one copy on A4.
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("options");
        QTest::addRow("as it comes") << "none"
                                     << QStringList { QStringLiteral("copies=1"),
                                            QStringLiteral("sides=one-sided"), QStringLiteral("media=A4") };
        QTest::addRow("copies, not collated")
            << "copies"
            << QStringList { QStringLiteral("copies=3"), QStringLiteral("collate=false"),
                   QStringLiteral("sides=one-sided"), QStringLiteral("media=A4") };
        QTest::addRow("pages") << "pages"
                               << QStringList { QStringLiteral("copies=1"),
                                      QStringLiteral("page-ranges=2-3,5"), QStringLiteral("sides=one-sided"),
                                      QStringLiteral("media=A4") };
        QTest::addRow("grey on letter")
            << "grey letter"
            << QStringList { QStringLiteral("copies=1"), QStringLiteral("sides=one-sided"),
                   QStringLiteral("media=Letter"), QStringLiteral("print-color-mode=monochrome") };
    }

    void optionsFollowTheDialogsChoice()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, options);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        if (choice == u"copies") {
            printer.setCopyCount(3);
            printer.setCollateCopies(false);
        } else if (choice == u"pages") {
            printer.setPrintRange(QPrinter::PageRange);
            QPageRanges ranges;
            ranges.addRange(2, 3);
            ranges.addPage(5);
            printer.setPageRanges(ranges);
        } else if (choice == u"grey letter") {
            printer.setColorMode(QPrinter::GrayScale);
            printer.setPageSize(QPageSize(QPageSize::Letter));
        }
        const handbook::PrintJob job = handbook::PrintJob::forPrinter(printer, QStringLiteral("t"), "%PDF");
        // Compares the order of the options as well as their text.
        QCOMPARE(job.options(), options);
        QCOMPARE(job.pdf, QByteArray("%PDF"));
    }

    void aPagesTitleNamesTheJobOnOneShortLine()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The line feed and the escape character must each come out as a space. With 23 characters
        // ahead of the 500 letters, the title is 523 long before it is cut.
        const QString title = QStringLiteral("Насосы\nгидросистемы\x1b[2J") + QString(500, u'я');
        const QString name = handbook::PrintJob::forPrinter(printer, title, {}).title;
        QVERIFY(name.startsWith(u"Насосы гидросистемы [2J"));
        QVERIFY(name.size() <= 80);
    }

    void noSchedulerIsAFailureWithItsReason()
    {
        // The suite's print system is a socket where nothing listens.
        QVERIFY(!qEnvironmentVariableIsEmpty("CUPS_SERVER"));
        handbook::PrintJob job;
        job.printer = QStringLiteral("handbook-test");
        job.pdf = "%PDF-1.4";
        const handbook::PrintJobResult result = handbook::sendToPrintQueue(job);
        QCOMPARE(result.outcome, handbook::PrintJobResult::Outcome::Failed);
        // Only the beginning is fixed, so any detail may follow it.
        QVERIFY2(result.error.startsWith(u"служба печати не отвечает"), qPrintable(result.error));
    }
};

QTEST_MAIN(TestPrintJob)
#include "tst_print_job.moc"
