/*
 * Builds the index files of a sample handbook folder, poisk/N.txt from page teoria/N.mht, and
 * checks them on disk and through the word search. A test starts from a sample copy, changes
 * pages, index files or links in it, then calls build(), which runs the builder and collects its
 * results. The tests read results.at(n) as the result for page n, so they depend on the builder
 * reporting in page order. From there they compare outcome, findings and dropped characters, and
 * read the written bytes back.
 */
#include "content_tool/content_check.h"
#include "content_tool/index_builder.h"
#include "content_tool/page_file.h"
#include "core/errors.h"
#include "core/paths.h"
#include "search/cp1251.h"
#include "search/index_file.h"
#include "search/word_search.h"
#include "support/content_folder.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace handbook;
using namespace Qt::StringLiterals;

// Lets the data tables hold a Finding in a column, which QFETCH then reads back by its type.
Q_DECLARE_METATYPE(handbook::Finding)

class TestContentIndex final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. The tests count
    // on a fresh sample here, since they remove pages and turn folders into links without putting
    // anything back.
    void init() { QVERIFY(m_sample.make()); }

    void searchFindsEveryHeadingWordInItsPage();
    void existingFilesAreKeptUnlessForced();
    void textIsInSearchForm_data();
    void textIsInSearchForm();
    void textPastTheBoundIsNotRead();
    void neverWritesOrReadsOutsideTheFolder_data();
    void neverWritesOrReadsOutsideTheFolder();
    void pageThatCannotBeReadIsReported();

private:
    QString path(const QString &relative) const { return m_sample.path(relative); }
    // Results come back in the order they were reported. With force false an index file that is
    // already there is kept; with force true it is written anew.
    QList<IndexFileResult> build(bool force)
    {
        QList<IndexFileResult> results;
        const IndexRunReport report = buildIndexFiles(
            m_sample.root(), force, [&](const IndexFileResult &result) { results << result; });
        // On failure QVERIFY expands to a return without a value, which a function returning a
        // list cannot contain. In a lambda called on the spot it compiles, marks the test as
        // failed and still lets the results go back to the caller.
        [&] { QVERIFY(report.folderReadable); }();
        return results;
    }
    // Puts a page with the given title and body in the place of page n. The old file is removed
    // first, so the write starts from a free name.
    void replacePage(int n, const QString &title, const QString &body)
    {
        QVERIFY(QFile::remove(path(u"teoria/%1.mht"_s.arg(n))));
        QVERIFY(fixture::write(path(u"teoria/%1.mht"_s.arg(n)), fixture::archive(title, body)));
    }

    fixture::SampleCopy m_sample;
};

void TestContentIndex::searchFindsEveryHeadingWordInItsPage()
{
    // With the whole folder gone, build(false) has nothing to keep, so the outcome must be Written
    // throughout and the builder has to make the folder itself.
    QVERIFY(QDir(path(u"poisk"_s)).removeRecursively());
    const QList<IndexFileResult> results = build(false);
    QCOMPARE(results.size(), kIndexFileCount);
    for (const IndexFileResult &result : results) {
        QCOMPARE(result.outcome, IndexFileResult::Outcome::Written);
        QCOMPARE(result.dropped, 0);
        QVERIFY(result.findings.isEmpty());
    }
    // Written whole and renamed: nothing but the index files is left in the folder.
    QCOMPARE(QDir(path(u"poisk"_s)).entryList(QDir::Files | QDir::Hidden).size(), kIndexFileCount);

    // The search reads the index files of the working folder.
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_sample.root()));
    // The test macros return early on failure. The guard restores the working folder on that path
    // too, so that later tests do not run from inside this sample.
    const auto back = qScopeGuard([&saved] { QDir::setCurrent(saved); });
    // The word a reader types for each word of a heading: lower case, no "ё", letters only.
    const QRegularExpression word(u"[а-яё]+"_s);
    int searched = 0;
    for (int n = 0; n < kIndexFileCount; ++n) {
        const PageFile page = readPageFile(path(u"teoria/%1.mht"_s.arg(n)));
        QVERIFY(page.ok());
        QVERIFY(!page.summary.firstHeading.isEmpty());
        QRegularExpressionMatchIterator it = word.globalMatch(page.summary.firstHeading.toLower());
        while (it.hasNext()) {
            const QString typed = it.next().captured().replace(u'ё', u'е');
            QStringList pages;
            try {
                // The search asks for the typed word through one callback and hands over its hits
                // through another. A HandbookError is turned into a test failure with its message,
                // as an exception must not leave a test function.
                searchIndexFiles(
                    &workingRoot, [&typed] { return typed; },
                    [&](const SearchHit &hit) { pages << hit.pagePath; });
            } catch (const HandbookError &error) {
                QFAIL(qPrintable(error.message()));
            }
            // The page has to be among the hits, not the sole hit: other pages may contain the
            // same word.
            QVERIFY2(
                pages.contains(path(u"teoria/%1.mht"_s.arg(n))), qPrintable(u"%1: %2"_s.arg(n).arg(typed)));
            ++searched;
        }
        // The result list shows the page's title.
        try {
            // Called for the title it leaves in FoundTitle, which is compared right below. Another
            // search between the two could put a different title there.
            QVERIFY(!FileContainsWord(path(u"poisk/%1.txt"_s.arg(n)), QByteArray()));
        } catch (const HandbookError &error) {
            QFAIL(qPrintable(error.message()));
        }
        QCOMPARE(fromWindows1251(FoundTitle), page.title());
    }
    // Keeps the loop from passing without work: if headings came back with hardly a word to
    // search, the checks inside would have proved little.
    QVERIFY(searched > 50);

    // And the folder still checks clean.
    QCOMPARE(checkContentFolder(m_sample.root()).findings, QList<Finding>());
}

void TestContentIndex::existingFilesAreKeptUnlessForced()
{
    // The text differs from anything the builder would write for page 5, so a rewrite shows in the
    // bytes.
    const QByteArray own = toWindows1251(u"Своё название\r\nсвои слова\r\n"_s).value();
    QVERIFY(QFile::remove(path(u"poisk/5.txt"_s)));
    QVERIFY(fixture::write(path(u"poisk/5.txt"_s), own));
    QVERIFY(QFile::remove(path(u"poisk/9.txt"_s)));

    QList<IndexFileResult> results = build(false);
    QCOMPARE(results.at(5).outcome, IndexFileResult::Outcome::Kept);
    QCOMPARE(results.at(9).outcome, IndexFileResult::Outcome::Written);
    QFile kept(path(u"poisk/5.txt"_s));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), own);
    // The forced build replaces the file by renaming a new one over it. A handle left open would
    // still read the old content, so the file is closed here and opened again afterwards.
    kept.close();

    results = build(true);
    for (const IndexFileResult &result : results)
        QCOMPARE(result.outcome, IndexFileResult::Outcome::Written);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll() != own);
}

void TestContentIndex::textIsInSearchForm_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("expected"); // the lines after the title, as UTF-8
    // The values below are written as qsizetype(0) because a data row must supply exactly the
    // column's type; a plain 0 would be an int and stop the test.
    QTest::addColumn<qsizetype>("dropped");

    QTest::addRow("lower case, one line per block")
        << u"Насос</p><h2>Шестерни  и\n ВАЛЫ</h2><ul><li>Один<li>Два</ul><p>"_s
        << u"насос\r\nшестерни и валы\r\nодин\r\nдва\r\n"_s.toUtf8() << qsizetype(0);
    QTest::addRow("ё as е, soft hyphens out, entities read")
        << u"Ещё гидро&shy;система&nbsp;&laquo;Ёж&raquo;"_s << u"еще гидросистема «еж»\r\n"_s.toUtf8()
        << qsizetype(0);
    // Four are dropped: α, ≈, the combining accent U+0301 and the emoji, which counts once though
    // it takes two UTF-16 units. The degree sign exists in windows-1251 and stays. The gaps left
    // behind close to a single space.
    QTest::addRow("characters windows-1251 cannot hold are dropped")
        << u"угол α ≈ 30° ма\u0301чта 😀 конец"_s << u"угол 30° мачта конец\r\n"_s.toUtf8() << qsizetype(4);
    QTest::addRow("what is not shown is not indexed")
        << u"видно<script>скрипт</script><span style=\"display: none\">скрыто</span><!-- заметка -->"_s
        << u"видно\r\n"_s.toUtf8() << qsizetype(0);
    QTest::addRow("table rows are lines, cells words")
        << u"</p><table><tr><td>Давление</td><td>10 МПа</td></tr><tr><td>Масло</td></tr></table><p>"_s
        << u"давление 10 мпа\r\nмасло\r\n"_s.toUtf8() << qsizetype(0);
}

void TestContentIndex::textIsInSearchForm()
{
    QFETCH(QString, body);
    QFETCH(QByteArray, expected);
    QFETCH(qsizetype, dropped);

    replacePage(3, u"Тема «Ёж»"_s, body);
    const QList<IndexFileResult> results = build(true);
    QCOMPARE(results.at(3).dropped, dropped);
    QFile file(path(u"poisk/3.txt"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The title keeps its case and its "ё": the result list shows it as it is.
    QCOMPARE(fromWindows1251(file.readAll()), u"Тема «Ёж»\r\n"_s + QString::fromUtf8(expected));
}

void TestContentIndex::textPastTheBoundIsNotRead()
{
    // Three times what an index file may hold: the file stops a line past the bound (the search
    // refuses it either way) and the rest of the page is not kept.
    const QString line = u"<p>Проверка тормозов перед началом смены, строка %1</p>"_s;
    QString body;
    // The markup counts towards the length too, but it is 7 characters against 46 of text and the
    // number, so the visible text alone is still more than twice the bound.
    for (int n = 0; body.size() < 3 * kMaxIndexFileSize; ++n)
        body += line.arg(n);
    replacePage(3, u"Длинная"_s, body);
    const QList<IndexFileResult> results = build(true);
    QCOMPARE(results.at(3).outcome, IndexFileResult::Outcome::Written);
    const qint64 size = QFileInfo(path(u"poisk/3.txt"_s)).size();
    // One line comes to about fifty bytes with its line end, since windows-1251 takes one byte per
    // character. An excess below 200 therefore shows that writing stopped soon after the bound.
    QVERIFY2(size > kMaxIndexFileSize && size < kMaxIndexFileSize + 200, qPrintable(QString::number(size)));
}

void TestContentIndex::neverWritesOrReadsOutsideTheFolder_data()
{
    QTest::addColumn<QString>("linked"); // moved out of the folder, a link to it left in its place
    QTest::addColumn<Finding>("expected"); // for index file 4; "<outside>" is where it went

    QTest::addRow("index file is a link")
        << u"poisk/4.txt"_s << Finding { Message::NotReplaced, u"poisk/4.txt"_s, {} };
    QTest::addRow("index folder is a link")
        << u"poisk"_s << Finding { Message::LinkOnTheWay, u"poisk/4.txt"_s, { u"poisk"_s } };
    QTest::addRow("page leads out") << u"teoria/4.mht"_s
                                    << Finding { Message::LeadsOut, u"teoria/4.mht"_s,
                                           { u"<outside>/4.mht"_s } };
    QTest::addRow("page folder leads out")
        << u"teoria"_s << Finding { Message::LeadsOut, u"teoria/4.mht"_s, { u"<outside>/teoria/4.mht"_s } };
}

void TestContentIndex::neverWritesOrReadsOutsideTheFolder()
{
    QFETCH(QString, linked);
    QFETCH(Finding, expected);
    QTemporaryDir outside;
    const QString moved = outside.filePath(QFileInfo(linked).fileName());
    QVERIFY(QDir().rename(path(linked), moved));
    QVERIFY(QFile::link(moved, path(linked)));
    // The finding names the resolved path, and the temporary folder may itself be reached through
    // a link, so the placeholder is replaced by the canonical form.
    for (QString &arg : expected.args)
        arg.replace(u"<outside>"_s, QFileInfo(outside.path()).canonicalFilePath());
    // Lists the files outside with a hash of their content. Hidden files are included so that a
    // leftover temporary file would show, and the list is sorted because the iterator promises no
    // order.
    const auto snapshot = [&] {
        QStringList files;
        QDirIterator it(outside.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            files << it.filePath() + u' '
                    + QString::number(file.open(QIODevice::ReadOnly) ? qHash(file.readAll()) : 0);
        }
        files.sort();
        return files;
    };
    const QStringList before = snapshot();

    // Forced, because an existing index file would otherwise be kept and no write would be tried.
    const QList<IndexFileResult> results = build(true);
    QCOMPARE(results.at(4).outcome, IndexFileResult::Outcome::Failed);
    QCOMPARE(results.at(4).findings, QList<Finding>({ expected }));
    // Nothing outside was written, replaced or added; the link is still a link.
    QCOMPARE(snapshot(), before);
    QVERIFY(QFileInfo(path(linked)).isSymLink());
}

void TestContentIndex::pageThatCannotBeReadIsReported()
{
    QVERIFY(QFile::remove(path(u"teoria/19.mht"_s)));
    QVERIFY(fixture::write(path(u"teoria/7.mht"_s + u".tmp"_s), QByteArray()));
    QVERIFY(QFile::remove(path(u"teoria/7.mht"_s)));
    // QFile::rename does not overwrite, so page 7 had to be removed before the empty file could
    // take its name.
    QVERIFY(QFile::rename(path(u"teoria/7.mht.tmp"_s), path(u"teoria/7.mht"_s)));
    replacePage(8, QString(), u"без заголовка"_s);

    const QList<IndexFileResult> results = build(true);
    QCOMPARE(results.at(19).outcome, IndexFileResult::Outcome::Failed);
    QCOMPARE(results.at(19).findings,
        QList<Finding>(
            { { Message::MissingTopicPage, u"teoria/19.mht"_s, { u"5.2.3 Насосы гидросистемы"_s } } }));
    QCOMPARE(results.at(7).findings, QList<Finding>({ { Message::EmptyPage, u"teoria/7.mht"_s, {} } }));
    // A page without a title still gets its index file, with a word of warning.
    QCOMPARE(results.at(8).outcome, IndexFileResult::Outcome::Written);
    QCOMPARE(results.at(8).findings, QList<Finding>({ { Message::UntitledPage, u"teoria/8.mht"_s, {} } }));
    // The files of unreadable pages are left as they were.
    QVERIFY(QFileInfo::exists(path(u"poisk/19.txt"_s)));
}

// The main function made here uses QCoreApplication, so no display is needed. The .moc include
// follows because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestContentIndex)
#include "tst_content_index.moc"
