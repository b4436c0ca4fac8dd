#include "support/error_log.h"
#include "support/main_window_fixture.h"
#include "support/navigation_log.h"
#include "support/page_script.h"
#include "support/test_main.h"
#include "support/viewer_parts.h"
#include "viewer/page_viewer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace {

// The rows of both lists, title and page path side by side.
QStringList rows(const Ui::TForm1 &ui)
{
    QStringList result;
    for (int i = 0; i < ui.sListBox1->count(); ++i)
        result << ui.sListBox1->item(i)->text() + u'|' + QFileInfo(ui.sListBox2->item(i)->text()).fileName();
    return result;
}

// Types text a character at a time, as a keyboard with a Russian layout would.
void type(QWidget *widget, const QString &text)
{
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QString &name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(from + u'/' + name, to + u'/' + name))
            return false;
    return true;
}

} // namespace

class TestSearchPane final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(copyFolder(
            QStringLiteral(HANDBOOK_SAMPLE_DIR "/poisk"), m_dir->filePath(QStringLiteral("poisk"))));
        QVERIFY(m_form.open(m_dir->path()));
        m_form->ui().sBitBtn2->click();
        m_opened = std::make_unique<NavigationLog>(*m_form->ui().WebBrowser1);
        m_errors.emplace();
    }
    void cleanup()
    {
        m_errors.reset();
        m_opened.reset();
        m_form.close();
    }

    void typedWordIsFoundAndItsPageOpens()
    {
        const Ui::TForm1 &ui = m_form->ui();
        type(ui.sEdit1, QStringLiteral("Экзамен 1 экзамен"));
        QTest::keyClick(ui.sEdit1, Qt::Key_Return);
        QCOMPARE(
            ui.sEdit1->text(), QStringLiteral("кзаменэкзамен")); // capitals, digits, spaces, Enter dropped
        QCOMPARE(ui.sListBox1->count(), 0); // Enter starts no search
        ui.sEdit1->setText(QStringLiteral("экзамен"));
        QTest::mouseClick(ui.sBitBtn7, Qt::LeftButton);
        QCOMPARE(rows(ui),
            QStringList { QStringLiteral("Введение. О курсе подготовки водителей погрузчиков|0.mht") });
        QCOMPARE(ui.sListBox2->item(0)->text(), m_dir->filePath(QStringLiteral("teoria/0.mht")));

        QTest::mouseClick(ui.sListBox1->viewport(), Qt::LeftButton, {},
            ui.sListBox1->visualItemRect(ui.sListBox1->item(0)).center());
        QCOMPARE(m_opened->size(), 1);
        QCOMPARE(m_opened->at(0), m_dir->filePath(QStringLiteral("teoria/0.mht")));

        QTest::mouseClick(ui.sBitBtn7, Qt::LeftButton); // again: the same rows, not twice as many
        QCOMPARE(ui.sListBox1->count(), 1);
        QVERIFY(m_errors->messages().isEmpty());
    }

    void arrowsAndTypingOpenEachPage()
    {
        const Ui::TForm1 &ui = m_form->ui();
        ui.sEdit1->setText(QStringLiteral("насос"));
        QTest::mouseClick(ui.sBitBtn7, Qt::LeftButton);
        const QStringList found = rows(ui);
        QCOMPARE(found.size(), 9);
        QVERIFY(found.first().endsWith(u"|2.mht"));
        QVERIFY(found.last().endsWith(u"|26.mht"));

        ui.sListBox1->setFocus();
        ui.sListBox1->setCurrentRow(0);
        m_opened->clear();
        for (int row = 1; row < found.size(); ++row) {
            QTest::keyClick(ui.sListBox1, Qt::Key_Down);
            QCOMPARE(m_opened->size(), row);
            QCOMPARE(QFileInfo(m_opened->last()).fileName(), found.at(row).section(u'|', 1));
        }

        // Typing the first letters of a title selects its row and opens its page.
        const int target = 3;
        const QString title = ui.sListBox1->item(target)->text();
        type(ui.sListBox1, title.left(6).toLower());
        QCOMPARE(ui.sListBox1->currentRow(), target);
        QCOMPARE(QFileInfo(m_opened->last()).fileName(), found.at(target).section(u'|', 1));
    }

    void unopenableIndexFileStopsTheSearch_data()
    {
        QTest::addColumn<bool>("linkedOut");
        QTest::addColumn<QString>("reason");
        QTest::addRow("missing") << false << QStringLiteral("Нет такого файла или каталога");
        // The same file, outside the working folder: never read.
        QTest::addRow("a link out of the working folder") << true << QStringLiteral("Отказано в доступе");
    }
    void unopenableIndexFileStopsTheSearch()
    {
        QFETCH(bool, linkedOut);
        QFETCH(QString, reason);
        const QString index = m_dir->filePath(QStringLiteral("poisk/7.txt"));
        QTemporaryDir outside;
        if (linkedOut) {
            QVERIFY(QFile::rename(index, outside.filePath(QStringLiteral("7.txt"))));
            QVERIFY(QFile::link(outside.filePath(QStringLiteral("7.txt")), index));
        } else {
            QVERIFY(QFile::remove(index));
        }
        const Ui::TForm1 &ui = m_form->ui();
        ui.sEdit1->setText(QStringLiteral("насос"));
        QTest::mouseClick(ui.sBitBtn7, Qt::LeftButton);
        QCOMPARE(m_errors->messages(),
            QStringList { QStringLiteral("Cannot open file \"%1\". %2").arg(index, reason) });
        QCOMPARE(rows(ui).size(), 2); // 2.mht and 4.mht come before the missing file
        QCOMPARE(ui.sListBox2->count(), ui.sListBox1->count());

        // An empty field still opens every file, so the missing one is reported again.
        ui.sEdit1->clear();
        QTest::mouseClick(ui.sBitBtn7, Qt::LeftButton);
        QCOMPARE(m_errors->messages().size(), 2);
        QCOMPARE(ui.sListBox1->count(), 0);
        QCOMPARE(ui.sListBox2->count(), 0);
    }

    void openedResultMarksTheSearchedWord()
    {
        QVERIFY(copyFolder(
            QStringLiteral(HANDBOOK_SAMPLE_DIR "/teoria"), m_dir->filePath(QStringLiteral("teoria"))));
        const Ui::TForm1 &ui = m_form->ui();
        ui.sEdit1->setText(QStringLiteral("насос"));
        QTest::mouseClick(ui.sBitBtn7, Qt::LeftButton);
        const QStringList found = rows(ui);
        const auto page19 = found.indexOf(QRegularExpression(QStringLiteral(".*\\|19\\.mht")));
        QVERIFY(page19 >= 0); // the page that has the word with a capital too
        ui.sEdit1->setText(QStringLiteral("шестерня")); // the word searched is marked, not the field's

        QWebEngineView *view = ViewerParts::view(*ui.WebBrowser1);
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        QTest::mouseClick(ui.sListBox1->viewport(), Qt::LeftButton, {},
            ui.sListBox1->visualItemRect(ui.sListBox1->item(page19)).center());
        QCOMPARE(QFileInfo(m_opened->last()).fileName(), QStringLiteral("19.mht"));
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().first().toBool(), 20000);

        // Every occurrence in the visible text, in any case, is marked: the index files hold
        // lower-case words, the pages capitals too.
        const QString count
            = QStringLiteral("[document.querySelectorAll('mark[data-handbook-found]').length,"
                             " (document.body.innerText.match(/насос/gi) || []).length,"
                             " [...document.querySelectorAll('mark[data-handbook-found]')].filter("
                             "     m => m.textContent.startsWith('Н')).length].join(' ')");
        QStringList counts; // marks, occurrences, marks with a capital
        QTRY_VERIFY_WITH_TIMEOUT((counts = script(view, count).split(u' ')).first().toInt() > 0, 20000);
        QCOMPARE(counts.at(0), counts.at(1));
        QVERIFY2(counts.at(2).toInt() > 0, qPrintable(counts.join(u' ')));
    }

private:
    // Runs a script in the program's own script world of the page and waits for its result.
    static QString script(QWebEngineView *view, const QString &source)
    {
        return fixture::runScript(view, source, 20000, QWebEngineScript::ApplicationWorld).toString();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    fixture::MainWindow m_form;
    std::optional<fixture::ErrorLog> m_errors;
    std::unique_ptr<NavigationLog> m_opened;
};

HANDBOOK_TEST_MAIN(TestSearchPane)
#include "tst_search_pane.moc"
