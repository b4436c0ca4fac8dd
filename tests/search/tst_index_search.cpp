// The match in index files, FileContainsWord's errors, and the search over the 36 index files.

#include "core/errors.h"
#include "core/paths.h"
#include "search/cp1251.h"
#include "search/index_file.h"
#include "search/word_search.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace handbook;
using namespace Qt::StringLiterals;

namespace {

// Turns a literal into the single-byte text that index files and words are made of. value() throws
// on a character Windows-1251 lacks, so pass only text it can encode.
QByteArray cp(const char16_t *text)
{
    return toWindows1251(QString::fromUtf16(text)).value();
}

// A failed check here records the failure but by default returns from this helper only, so the
// calling test goes on. The file is flushed and closed when it goes out of scope, before the
// caller reads it back.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Both values go into one arg() call, so a "%2" inside the path is left as it is; two chained
// calls would replace it.
QString openError(const QString &path, const char *reason)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(path, QString::fromUtf8(reason));
}

// FileContainsWord's answer, or the message of the error it raised: an error where none was
// expected fails the row, never the test program.
struct Answer
{
    bool found = false;
    // Empty means no error was raised. With an error set, found is false and carries no answer.
    QString error;
};

// Only HandbookError becomes an Answer; any other exception passes through to the caller. The
// title is not part of the result: the callers read it from FoundTitle afterwards.
Answer contains(const QString &path, const QByteArray &word)
{
    try {
        return { FileContainsWord(path, word), {} };
    } catch (const HandbookError &error) {
        return { false, error.message() };
    }
}

} // namespace

// Qt Test runs initTestCase() once and init() before each test function, and again before each
// data row. So every row starts in a new, empty working folder, and no row may rely on files
// another one wrote.
class TestIndexSearch final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void encoding();

    void fileContainsWord_data();
    void fileContainsWord();
    void unopenableFile_data();
    void unopenableFile();
    void overLongWhileRead();
    void linkWithinWorkingFolder();

    void search_data();
    void search();
    void searchTwiceGivesTheSameRows();
    void searchStopsAtFileThatCannotBeOpened_data();
    void searchStopsAtFileThatCannotBeOpened();

private:
    void makeIndexFiles();
    QList<SearchHit> runSearch(const QString &word);

    // Held in an optional so that init() can swap folders: emplace() destroys the old object,
    // which deletes that folder with its files, and then creates the next one.
    std::optional<QTemporaryDir> m_dir;
    // The folder the program was started in, taken at construction, before any test changes the
    // current one.
    QString m_saved = QDir::currentPath();
};

void TestIndexSearch::initTestCase()
{
    // The system's reasons in the expected messages are the untranslated ones.
    std::setlocale(LC_MESSAGES, "C");
}

void TestIndexSearch::init()
{
    // Until here the process may still stand in the previous row's temporary folder, or wherever
    // that row moved to. Step out before emplace() deletes that folder.
    QVERIFY(QDir::setCurrent(m_saved));
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    // The search reads index files of the working folder only.
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestIndexSearch::encoding()
{
    // The first and last letters of the alphabet in both cases, and ё, which lies outside the run
    // from а to я: я is FF, while ё is B8 and Ё is A8.
    QCOMPARE(toWindows1251(u"аяАЯёЁ"_s), QByteArray("\xE0\xFF\xC0\xDF\xB8\xA8"));
    QCOMPARE(fromWindows1251("\xED\xE0\xF1\xEE\xF1"), u"насос"_s);
    // The converter's substitute would be "\x1A" or "?"; a word holding it must find nothing.
    QCOMPARE(toWindows1251(u"насос\u00e4"_s), std::nullopt);
    QCOMPARE(toWindows1251(u"日本"_s), std::nullopt);
    // Half of a surrogate pair is no character at all, and must be refused just like one the code
    // page lacks.
    QCOMPARE(toWindows1251(QString(QChar(0xD800))), std::nullopt);
    // An empty string can be encoded: the result holds an empty array. It must stay distinct from
    // nullopt, the answer for text that has no encoding.
    QCOMPARE(toWindows1251(QString()), QByteArray());
}

// Each row gives the file's bytes, the word, and the expected answer and title. The title is
// expected even in rows where the word is not found.
void TestIndexSearch::fileContainsWord_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("title");

    // Both occurrences of the noun are capitalised, so the first row finds nothing: the match
    // compares bytes, and the capital and small letters have different ones.
    const QByteArray pumps = cp(u"Насосы гидросистемы\r\nНасос подаёт масло в гидросистему.\r\n");
    QTest::addRow("lower-case word, capitalised occurrence")
        << pumps << cp(u"насос") << false << cp(u"Насосы гидросистемы");
    QTest::addRow("capitalised word") << pumps << cp(u"Насос") << true << cp(u"Насосы гидросистемы");
    QTest::addRow("word inside a longer word")
        << pumps << cp(u"гидросист") << true << cp(u"Насосы гидросистемы");
    // These characters occur in this order only in the first line, so a search that began after
    // the title would miss them.
    QTest::addRow("the title is searched too")
        << pumps << cp(u"Насосы г") << true << cp(u"Насосы гидросистемы");

    // The file has bare LFs but the word is spelt with CR LF: the search sees the text with its
    // line ends already turned into CR LF.
    QTest::addRow("LF-only file") << QByteArray("Title\nfirst\nsecond\n") << QByteArray("first\r\nsecond\r\n")
                                  << true << QByteArray("Title");
    // The file stops after "second" without a line end, yet a word ending in CR LF is found, since
    // the last line is ended too.
    QTest::addRow("CR-only file") << QByteArray("Title\rfirst\rsecond") << QByteArray("first\r\nsecond\r\n")
                                  << true << QByteArray("Title");
    QTest::addRow("mixed line ends") << QByteArray("a\r\nb\rc\nd") << QByteArray("a\r\nb\r\nc\r\nd\r\n")
                                     << true << QByteArray("a");
    // Only CR followed by LF makes a pair. Here "a\n\rb" is read as "a", an empty line and "b",
    // which gives the two CR LFs in a row that the word asks for.
    QTest::addRow("LF then CR are two line ends")
        << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb") << true << QByteArray("a");
    // The opposite case: if the pair counted as two line ends, the text would hold an empty line
    // and this word would be found.
    QTest::addRow("CR LF is one line end")
        << QByteArray("a\r\nb") << QByteArray("a\r\n\r\nb") << false << QByteArray("a");
    // "a\rb" is searched as "a\r\nb\r\n", where the byte after CR is LF and never "b".
    QTest::addRow("a lone CR never survives")
        << QByteArray("a\rb") << QByteArray("a\rb") << false << QByteArray("a");
    QTest::addRow("a lone LF never survives")
        << QByteArray("a\nb") << QByteArray("a\nb") << false << QByteArray("a");

    // An empty file has no lines, so no line end is added to it and the next row finds no CR LF
    // either. A file of a single line end does have one line, an empty one.
    QTest::addRow("empty file") << QByteArray() << QByteArray("a") << false << QByteArray();
    QTest::addRow("empty file, line-end word") << QByteArray() << QByteArray("\r\n") << false << QByteArray();
    QTest::addRow("one empty line") << QByteArray("\r\n") << QByteArray("\r\n") << true << QByteArray();
    QTest::addRow("no newline: the last line still ends")
        << cp(u"слово") << cp(u"слово\r\n") << true << cp(u"слово");
    // "ab\n" becomes "ab\r\n" and nothing more. The end is added only to a last line that lacks
    // one.
    QTest::addRow("ended last line gets no second end")
        << QByteArray("ab\n") << QByteArray("ab\r\n\r\n") << false << QByteArray("ab");
    // An empty word counts as not found, although any text contains the empty string. The title is
    // still filled in.
    QTest::addRow("empty word") << QByteArray("abc") << QByteArray() << false << QByteArray("abc");
    QTest::addRow("word longer than the file")
        << QByteArray("ab") << QByteArray("abc") << false << QByteArray("ab");
    QTest::addRow("byte order mark stays in the title")
        << QByteArray("\xEF\xBB\xBFTitle\r\nx") << QByteArray("x") << true << QByteArray("\xEF\xBB\xBFTitle");
    // The lengths are given because a QByteArray made from a plain literal would stop at the NUL.
    // "T", CR, LF, "a", NUL and "b" make 6 bytes.
    QTest::addRow("NUL is an ordinary byte")
        << QByteArray("T\r\na\0b", 6) << QByteArray("\0b", 2) << true << QByteArray("T");

    // The first line runs 5000 bytes past the limit and the word stands on the next line. The cut
    // must shorten the title only, not the text that is searched.
    const QByteArray longTitle(kTitleLimit + 5000, 't');
    QTest::addRow("first line cut at the title limit")
        << longTitle + "\r\nword" << QByteArray("word") << true << longTitle.left(kTitleLimit);
    // "Title\r\n" is 7 bytes and "word" is 4, hence the 11: the file has exactly the largest size
    // and the word ends on its last byte.
    const QByteArray filler(kMaxIndexFileSize - 11, 'x');
    QTest::addRow("a file of the largest size is read to its end")
        << "Title\r\n" + filler + "word" << QByteArray("word") << true << QByteArray("Title");
}

void TestIndexSearch::fileContainsWord()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, word);
    QFETCH(bool, found);
    QFETCH(QByteArray, title);

    const QString path = m_dir->filePath(QStringLiteral("0.txt"));
    writeFile(path, file);

    // A value no row expects, so a call that leaves the title unset shows up, even in rows whose
    // title is empty.
    FoundTitle = "left over";
    const Answer answer = contains(path, word);
    // Checked first, so that an unexpected error is reported by its message and not as a wrong
    // answer.
    QCOMPARE(answer.error, QString());
    QCOMPARE(answer.found, found);
    QCOMPARE(FoundTitle, title);
}

// The kind selects the branch that prepares the path in unopenableFile(); the reason is the end of
// the expected message. "missing" has no branch there, because nothing needs to be created.
void TestIndexSearch::unopenableFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    // The reason is Russian, whatever the machine's locale.
    QTest::addRow("missing") << u"missing"_s << u"Нет такого файла или каталога"_s;
    QTest::addRow("under a file, not a folder") << u"under a file"_s << u"Часть пути не является каталогом"_s;
    QTest::addRow("folder of that name") << u"folder"_s << u"Это каталог, а не файл"_s;
    // A plain blocking open of a FIFO for reading waits until someone opens it for writing, so a
    // reader that did that would hang here instead of failing.
    QTest::addRow("FIFO without a writer")
        << u"fifo"_s << u"Это не обычный файл, а канал, устройство или сокет"_s;
    QTest::addRow("link to itself") << u"link loop"_s << u"Слишком много уровней символьных ссылок"_s;
    QTest::addRow("name too long") << u"long name"_s << u"Слишком длинное имя файла"_s;
    QTest::addRow("unreadable") << u"unreadable"_s << u"Отказано в доступе"_s;
    const QString tooLarge = u"Файл больше 4 МБ, а больше индексный файл быть не может."_s;
    // Sparse: no room on disk, yet a scan to its end would keep the window waiting for seconds.
    QTest::addRow("16 GiB, sparse") << u"sparse"_s << tooLarge;
    // The neighbour of the largest size accepted in fileContainsWord_data(); together the two rows
    // fix the limit to the byte.
    QTest::addRow("one byte past the largest size") << u"past"_s << tooLarge;
    // Told by the opened file, whatever the name looked like.
    QTest::addRow("link out of the working folder") << u"link out"_s << u"Отказано в доступе"_s;
    QTest::addRow("link to a sibling whose name begins with the working folder's")
        << u"link to sibling"_s << u"Отказано в доступе"_s;
}

void TestIndexSearch::unopenableFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    QString path = m_dir->filePath(QStringLiteral("7.txt"));
    if (kind == u"under a file") {
        writeFile(path, "Title\r\n");
        // The path becomes "7.txt/8.txt" while 7.txt is a regular file, so the lookup fails at a
        // middle part of the path.
        path += QStringLiteral("/8.txt");
    } else if (kind == u"link loop") {
        // A relative target is resolved in the link's own folder, so 7.txt leads back to 7.txt
        // without end.
        QVERIFY(QFile::link(QStringLiteral("7.txt"), path));
    } else if (kind == u"long name") {
        // With its ending the name has 304 characters, past the 255 bytes that Linux file systems
        // commonly allow.
        path = m_dir->filePath(QString(300, u'7') + QStringLiteral(".txt"));
    } else if (kind == u"folder") {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("7.txt")));
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else if (kind == u"unreadable") {
        if (::geteuid() == 0)
            QSKIP("root reads files whatever their permissions");
        writeFile(path, "Title\r\n");
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0), 0);
    } else if (kind == u"sparse" || kind == u"past") {
        // The word stands near the start, so reading just the beginning would find it. The row
        // passes only if the size alone leads to the refusal.
        writeFile(path, "Title\r\nword\r\n");
        QFile file(path);
        // resize() extends the file without writing data. The LL suffix matters: 16 << 30 does not
        // fit in an int.
        QVERIFY(file.resize(kind == u"sparse" ? 16LL << 30 : kMaxIndexFileSize + 1));
    } else if (kind == u"link out" || kind == u"link to sibling") {
        // The working folder is content/; the file lies beside it or in content-old/.
        QDir dir(m_dir->path());
        QVERIFY(dir.mkpath(u"content/poisk"_s) && dir.mkpath(u"content-old/poisk"_s));
        // The second target sits in a folder whose path continues the working folder's own text,
        // "content" and "content-old". Comparing the paths as plain prefixes, without the
        // separator, would let it through.
        const QString target
            = m_dir->filePath(kind == u"link out" ? u"7.txt"_s : u"content-old/poisk/7.txt"_s);
        // The target is readable and holds the word, so only its location can cause the error.
        writeFile(target, "Title\r\nword\r\n");
        path = m_dir->filePath(u"content/poisk/7.txt"_s);
        QVERIFY(QFile::link(target, path));
        // Both links are judged against this folder, not the temporary one around it. init() moves
        // the process out again before the next row.
        QVERIFY(QDir::setCurrent(m_dir->filePath(u"content"_s)));
    }

    // A failed call must leave the previous title untouched, so this value has to survive it.
    FoundTitle = "kept";
    QCOMPARE(contains(path, "word").error, QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
    QCOMPARE(FoundTitle, QByteArray("kept"));
}

void TestIndexSearch::overLongWhileRead()
{
    // The process's own memory map reports a size of 0, whatever it holds: only the bound while
    // reading can refuse it. 8,000 separate mappings make it hold about 6 MB.
    constexpr std::size_t kPage = 4096;
    // Changing every second page's protection below keeps neighbours from being merged into one
    // mapping: 4000 calls split the block into 8000 parts. The pages are never touched, so the 32
    // MB are address space only.
    constexpr std::size_t kPages = 8000;
    void *pages = ::mmap(nullptr, kPage * kPages, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    QVERIFY(pages != MAP_FAILED);
    // Runs on every way out, including the early return of a failed check.
    const auto unmap = qScopeGuard([pages] { ::munmap(pages, kPage * kPages); });
    for (std::size_t i = 0; i < kPages; i += 2)
        QCOMPARE(::mprotect(static_cast<char *>(pages) + i * kPage, kPage, PROT_NONE), 0);

    // The file has to lie in the working folder, or it would be refused for its location before
    // any of it was read.
    QVERIFY(QDir::setCurrent(u"/proc/self"_s));
    const QString path = QDir::current().filePath(u"smaps"_s);
    QVERIFY(QFileInfo(path).size() == 0);
    QCOMPARE(contains(path, "word").error,
        openError(path, "Файл больше 4 МБ, а больше индексный файл быть не может."));
}

// Counterpart of the "link out" rows: a link as such is allowed, as long as the file it leads to
// lies in the working folder. The title is the target's.
void TestIndexSearch::linkWithinWorkingFolder()
{
    QVERIFY(QDir(m_dir->path()).mkdir(u"kept"_s));
    writeFile(m_dir->filePath(u"kept/1.txt"_s), "Title\r\nword\r\n");
    QVERIFY(QFile::link(u"kept/1.txt"_s, m_dir->filePath(u"0.txt"_s)));
    const Answer answer = contains(m_dir->filePath(u"0.txt"_s), "word");
    QCOMPARE(answer.error, QString());
    QVERIFY(answer.found);
    QCOMPARE(FoundTitle, QByteArray("Title"));
}

void TestIndexSearch::makeIndexFiles()
{
    // Files 3 and 5 share a title; file 8 holds only the substitutes a bad encoder would make.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("poisk")));
    // All the files have to exist even if a test needs only a few, because the search stops with
    // an error at the first one it cannot open.
    for (int n = 0; n < kIndexFileCount; ++n) {
        QByteArray text = cp(u"Тема ") + QByteArray::number(n) + "\r\n";
        if (n == 3 || n == 5)
            text = cp(u"Насосы\r\n");
        // Only these five files hold the word in small letters. The shared title of 3 and 5 has it
        // capitalised, so it gives no match by itself.
        if (n == 0 || n == 3 || n == 5 || n == 17 || n == 35)
            text += cp(u"Давление создаёт насос.\r\n");
        if (n == 21)
            text += cp(u"Насос.\n");
        if (n == 8)
            text += cp(u"клапан") + "? " + cp(u"клапан") + "\x1A\r\n";
        writeFile(m_dir->filePath(QStringLiteral("poisk/%1.txt").arg(n)), text);
    }
}

// Collects the hits in the order they are reported. An error is added as one more hit with the
// message as its title and no page path, so that search()'s checks fail and can show it.
QList<SearchHit> TestIndexSearch::runSearch(const QString &word)
{
    QList<SearchHit> hits;
    try {
        searchIndexFiles(
            &workingRoot, [&word] { return word; }, [&hits](const SearchHit &hit) { hits.append(hit); });
    } catch (const HandbookError &error) {
        // A row's failure, not the test program's end: no search of these rows raises.
        hits.append({ error.message(), QString() });
    }
    return hits;
}

void TestIndexSearch::search_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QList<int>>("pages");

    QTest::addRow("hits in ascending page order, from file 0 to 35")
        << u"насос"_s << QList<int> { 0, 3, 5, 17, 35 };
    // The full stop belongs to the word: it keeps out the title "Насосы" of files 3 and 5 and
    // leaves file 21 alone.
    QTest::addRow("capitalised occurrence only") << u"Насос."_s << QList<int> { 21 };
    QTest::addRow("found nowhere") << u"тормоз"_s << QList<int> {};
    QTest::addRow("empty field") << QString() << QList<int> {};
    QTest::addRow("the substitutes' file, searched for its word") << u"клапан"_s << QList<int> { 8 };
    // Encoded with a substitute, the word would end in "?" or "\x1A", and file 8 contains both
    // forms. An empty result shows that no substitute was searched for.
    QTest::addRow("unencodable character, never a substitute") << u"клапан\u00e4"_s << QList<int> {};
}

void TestIndexSearch::search()
{
    QFETCH(QString, word);
    QFETCH(QList<int>, pages);
    makeIndexFiles();

    const QList<SearchHit> hits = runSearch(word);
    // Ends the test on a wrong count, which also keeps pages.at(i) below within range.
    QCOMPARE(hits.size(), pages.size());
    for (qsizetype i = 0; i < hits.size(); ++i) {
        const int n = pages.at(i);
        const QString title = (n == 3 || n == 5) ? u"Насосы"_s : u"Тема %1"_s.arg(n);
        QCOMPARE(hits.at(i).title, title);
        // A match in poisk/N.txt is reported as the page teoria/N.mht. No such pages are created
        // here, so the search must not depend on their being there.
        QCOMPARE(hits.at(i).pagePath, m_dir->filePath(QStringLiteral("teoria/%1.mht").arg(n)));
    }
}

// FoundTitle outlives each call, so a second run starts with what the first one left. The rows
// must come out the same all the same.
void TestIndexSearch::searchTwiceGivesTheSameRows()
{
    makeIndexFiles();
    const QList<SearchHit> first = runSearch(u"насос"_s);
    const QList<SearchHit> second = runSearch(u"насос"_s);
    QCOMPARE(second.size(), first.size());
    for (qsizetype i = 0; i < first.size(); ++i) {
        QCOMPARE(second.at(i).title, first.at(i).title);
        QCOMPARE(second.at(i).pagePath, first.at(i).pagePath);
    }
}

void TestIndexSearch::searchStopsAtFileThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("missing");
    QTest::addColumn<QList<int>>("pages");

    // Files 17 and 35 hold the word too, but they come after file 7 and are never reached.
    QTest::addRow("hits before the missing file stay") << u"насос"_s << 7 << QList<int> { 0, 3, 5 };
    // Nothing can be found, yet every file is opened.
    QTest::addRow("empty field") << QString() << 35 << QList<int> {};
    // File 35 is the last, so its error proves that the search went through all the files although
    // the word has no encoding.
    QTest::addRow("unencodable word") << u"\u00e4"_s << 35 << QList<int> {};
}

void TestIndexSearch::searchStopsAtFileThatCannotBeOpened()
{
    QFETCH(QString, word);
    QFETCH(int, missing);
    QFETCH(QList<int>, pages);
    makeIndexFiles();
    const QString missingPath = m_dir->filePath(QStringLiteral("poisk/%1.txt").arg(missing));
    QVERIFY(QFile::remove(missingPath));

    QList<int> reported;
    try {
        searchIndexFiles(
            &workingRoot, [&word] { return word; },
            [&reported](
                const SearchHit &hit) { reported.append(QFileInfo(hit.pagePath).baseName().toInt()); });
        QFAIL("no error raised");
    } catch (const HandbookError &error) {
        QCOMPARE(error.message(), openError(missingPath, "Нет такого файла или каталога"));
    }
    // Hits are handed over while the search runs, so those found before the error are already
    // here.
    QCOMPARE(reported, pages);
}

// Uses QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestIndexSearch)
#include "tst_index_search.moc"
