// The handbook-content program as authors and scripts run it: exit statuses, the report's
// lines, JSON lines, the two languages.
#include "archive/archive_bounds.h"
#include "search/cp1251.h"
#include "support/archive_shapes.h"
#include "support/content_folder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The outcome of one program run. A run that times out, fails to start or crashes keeps status -1,
// which no test expects, so it can't pass for a real exit status of 0, 1 or 2.
struct Run
{
    int status = -1;
    QStringList out; // stdout, line by line
    QString err;
};

} // namespace

class TestContentTool final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before every test function and every data row. The tests delete and
    // overwrite files and never put them back, so each row depends on make() for a whole sample.
    void init() { QVERIFY(m_sample.make()); }

    void exitStatus_data();
    void exitStatus();
    void reportHasOneLinePerFinding_data();
    void reportHasOneLinePerFinding();
    void jsonLinesForScripts();
    void controlCharactersShownEscaped_data();
    void controlCharactersShownEscaped();
    void folderDefaultsToTheWorkingDirectory();
    void indexReportsWhatItDid();

private:
    QString path(const QString &relative) const { return m_sample.path(relative); }
    // Runs the program to its end and collects what it printed. Without a working directory it
    // starts in the sample's root, which is why rows can pass "." or no folder at all and still
    // check the sample.
    Run run(const QStringList &arguments, const QString &workingDirectory = {}) const
    {
        QProcess process;
        process.setWorkingDirectory(workingDirectory.isEmpty() ? m_sample.root() : workingDirectory);
        process.start(QStringLiteral(HANDBOOK_CONTENT_TOOL), arguments);
        Run result;
        // waitForFinished() also returns false when the program could not be started. After kill()
        // the second wait lets the process end before the QProcess object is destroyed.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        // exitCode() means something only after a normal exit, so a crash is mapped to -1.
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        // Output ends with a line break, which would leave an empty last entry. Skipping empty
        // parts makes out.size() the number of printed lines that hold text.
        result.out = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }
    // Causes three errors with two changes. The lost page 0.mht is reported twice, once for the
    // start page's link and once for the search hit in poisk/0.txt; poisk/12.txt, rewritten as
    // UTF-8, gives the third.
    void damage()
    {
        QVERIFY(QFile::remove(path(u"teoria/0.mht"_s)));
        QVERIFY(QFile::remove(path(u"poisk/12.txt"_s)));
        QVERIFY(fixture::write(path(u"poisk/12.txt"_s), u"Включение\r\nпотребителей\r\n"_s.toUtf8()));
    }

    fixture::SampleCopy m_sample;
};

// The rows fix three outcomes: 0 when the check finds nothing wrong or help is asked for, 1 when
// there are findings, 2 when the command line or the folder can't be used.
void TestContentTool::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("damage"); // a file to remove first, if any
    QTest::addColumn<int>("status");
    // A row that sets bytes must name a file in the damage column too, because that column
    // supplies the path to write to.
    QTest::addColumn<QByteArray>("bytes"); // written in the removed file's place, if any

    QTest::addRow("clean folder") << QStringList { u"check"_s, u"."_s } << QString() << 0 << QByteArray();
    QTest::addRow("something wrong") << QStringList { u"check"_s, u"."_s } << u"teoria/7.mht"_s << 1
                                     << QByteArray();
    // No folder is given here, so the working directory is checked. The JSON form must end with
    // the same status as the text report.
    QTest::addRow("something wrong, JSON")
        << QStringList { u"check"_s, u"--json"_s } << u"poisk/3.txt"_s << 1 << QByteArray();
    // The page exists but its content breaks a limit. That has to count as a finding, status 1,
    // and not as a failure to run, status 2.
    QTest::addRow("a page past a bound on its shape")
        << QStringList { u"check"_s } << u"teoria/7.mht"_s << 1
        << fixture::emptyPartsArchive(handbook::kMaxArchiveParts);
    QTest::addRow("no such folder") << QStringList { u"check"_s, u"missing"_s } << QString() << 2
                                    << QByteArray();
    // The path exists in the sample, so this row covers an argument of the wrong type, unlike the
    // missing folder above.
    QTest::addRow("a file for a folder")
        << QStringList { u"check"_s, u"teoria/1.mht"_s } << QString() << 2 << QByteArray();
    QTest::addRow("index, no such folder")
        << QStringList { u"index"_s, u"missing"_s } << QString() << 2 << QByteArray();
    QTest::addRow("no command") << QStringList {} << QString() << 2 << QByteArray();
    QTest::addRow("unknown command") << QStringList { u"compile"_s } << QString() << 2 << QByteArray();
    QTest::addRow("unknown option") << QStringList { u"check"_s, u"--fast"_s } << QString() << 2
                                    << QByteArray();
    QTest::addRow("unknown language")
        << QStringList { u"check"_s, u"--lang"_s, u"de"_s } << QString() << 2 << QByteArray();
    QTest::addRow("help") << QStringList { u"--help"_s } << QString() << 0 << QByteArray();
}

void TestContentTool::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, damage);
    QFETCH(int, status);
    QFETCH(QByteArray, bytes);
    // Removal comes before writing, and its check also proves that the sample had such a file, so
    // a mistyped name fails here instead of leaving the folder undamaged.
    if (!damage.isEmpty())
        QVERIFY(QFile::remove(path(damage)));
    if (!bytes.isEmpty())
        QVERIFY(fixture::write(path(damage), bytes));
    const Run result = run(arguments);
    QCOMPARE(result.status, status);
    // Status 2 must come with an explanation on the error stream: either a message that starts
    // with the program's name or a text that shows how to call the check command.
    if (status == 2)
        QVERIFY(result.err.startsWith(u"handbook-content: "_s)
            || result.err.contains(u"handbook-content check"_s));
}

// Each row holds the complete output for damage(), in order: three findings and the summary.
// Adjacent literals without a comma are joined into one line, so a misplaced comma would change
// the number of expected lines.
void TestContentTool::reportHasOneLinePerFinding_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("Russian by default")
        << QString()
        << QStringList {
               u"teoria/INDEX.HTML: ссылка «0.mht» ведёт на файл, которого нет — исправьте ссылку в исходном "
               u"документе или добавьте недостающий файл"_s,
               u"teoria/0.mht: нет страницы, которую открывает результат поиска по файлу poisk/0.txt — "
               u"сохраните тему как HTML (в LibreOffice Writer: «Сохранить как», тип «Документ HTML») в "
               u"папку "
               u"source под этим именем с расширением .html и выполните «handbook-content pack»"_s,
               u"poisk/12.txt: текст в кодировке UTF-8, а не windows-1251: название покажется искажённым, и "
               u"поиск ничего в нём не найдёт — сохраните файл в кодировке windows-1251 («Кириллица (Windows)»)"_s,
               u"Проверено страниц: 45, индексных файлов: 36. Ошибок: 3, замечаний: 0."_s,
           };
    QTest::addRow("English")
        << u"en"_s
        << QStringList {
               u"teoria/INDEX.HTML: the link “0.mht” leads to a file that does not exist — correct the link "
               u"in "
               u"the source document or add the missing file"_s,
               u"teoria/0.mht: the page that a search hit in poisk/0.txt opens is missing — save the topic "
               u"as HTML (in LibreOffice Writer: Save As, type HTML Document) into the source folder under "
               u"this name with the extension .html and run “handbook-content pack”"_s,
               u"poisk/12.txt: the text is UTF-8, not windows-1251: its title shows garbled and no search "
               u"finds anything in it — save the file in the windows-1251 (Cyrillic Windows) encoding"_s,
               u"Checked 45 pages and 36 index files. Errors: 3, hints: 0."_s,
           };
}

void TestContentTool::reportHasOneLinePerFinding()
{
    QFETCH(QString, language);
    QFETCH(QStringList, expected);
    damage();
    QStringList arguments { u"check"_s, m_sample.root() };
    // An empty language leaves the option out altogether, which is how the default gets tested.
    if (!language.isEmpty())
        arguments << u"--lang"_s << language;
    const Run result = run(arguments);
    QCOMPARE(result.status, 1);
    // Paths are relative to the folder, whatever the working directory. The missing page is
    // missing where the start page links to it too.
    QCOMPARE(result.out, expected);
}

void TestContentTool::jsonLinesForScripts()
{
    damage();
    QVERIFY(QFile::remove(path(u"poisk/13.txt"_s)));
    // Written in windows-1251 so that the encoding finding of poisk/12.txt does not appear here
    // too and only the title hint is left.
    QVERIFY(fixture::write(path(u"poisk/13.txt"_s), handbook::toWindows1251(u"Тара\r\nтара\r\n"_s).value()));
    const Run result = run({ u"check"_s, u"--json"_s, u"--lang"_s, u"en"_s });
    QCOMPARE(result.status, 1);
    // Three errors from damage() and one hint from poisk/13.txt.
    QCOMPARE(result.out.size(), 4); // no summary: every line is one finding
    QStringList kinds;
    for (const QString &line : result.out) {
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // keys() returns the names sorted, whatever their order in the line. The comparison is
        // exact, so a field added to the output must be added here as well.
        QCOMPARE(object.keys(), QStringList({ u"fix"_s, u"kind"_s, u"message"_s, u"path"_s, u"severity"_s }));
        kinds << object.value(u"path"_s).toString() + u' ' + object.value(u"kind"_s).toString() + u' '
                + object.value(u"severity"_s).toString();
    }
    QCOMPARE(kinds,
        QStringList({ u"teoria/INDEX.HTML broken-link error"_s, u"teoria/0.mht missing-file error"_s,
            u"poisk/12.txt not-windows-1251 error"_s, u"poisk/13.txt title-differs hint"_s }));
}

// The written column uses ordinary literals, where \x1b is a single character; the shown column
// uses raw literals, where the same text is four visible characters.
void TestContentTool::controlCharactersShownEscaped_data()
{
    QTest::addColumn<QString>("written"); // in a link of the start page
    QTest::addColumn<QString>("shown"); // in the text report
    QTest::addRow("erase the screen") << u"a\x1b[2J\x1b[Hb"_s << uR"(a\x1b[2J\x1b[Hb)"_s;
    QTest::addRow("set the clipboard, OSC 52")
        << u"\x1b]52;c;ZWNobyBvd25lZA==\x07"_s << uR"(\x1b]52;c;ZWNobyBvd25lZA==\x07)"_s;
    // The sequence ends with an escape character and a backslash. Only the first is turned into an
    // escape; the backslash is expected as it is, not doubled.
    QTest::addRow("window title, ended by ST") << u"\x1b]0;t\x1b\\"_s << uR"(\x1b]0;t\x1b\)"_s;
    // Delete is 0x7f, above the 0x20 limit of the byte loop in the test, so only the comparison
    // with the shown text catches it.
    QTest::addRow("backspace, delete") << u"ab\x08\x08\x7f"_s << uR"(ab\x08\x08\x7f)"_s;
    QTest::addRow("C1 control sequence introducer") << u"a\u009b2Jb"_s << uR"(a\x9b2Jb)"_s;
    QTest::addRow("a line end inside a name") << u"a\rb"_s << uR"(a\x0db)"_s;
    QTest::addRow("tab and Cyrillic stay") << u"а\tб"_s << u"а\tб"_s;
}

// A page's names reach the text report as visible escapes, never as raw control characters
// that the terminal would act on; the JSON lines carry them exactly, escaped by JSON's rules.
void TestContentTool::controlCharactersShownEscaped()
{
    QFETCH(QString, written);
    QFETCH(QString, shown);
    // No file has this name, so the link is reported as broken and its text lands in the report.
    const QString link = u"x"_s + written + u".htm"_s;
    QVERIFY(QFile::remove(path(u"teoria/INDEX.HTML"_s)));
    QVERIFY(fixture::write(path(u"teoria/INDEX.HTML"_s),
        u"<html><body><a href=\"%1\">go</a></body></html>"_s.arg(link).toUtf8()));

    // Started directly instead of through run(), because the raw bytes are needed before any
    // decoding or splitting into lines.
    QProcess process;
    process.setWorkingDirectory(m_sample.root());
    process.start(QStringLiteral(HANDBOOK_CONTENT_TOOL), { u"check"_s, u"--lang"_s, u"en"_s });
    QVERIFY(process.waitForFinished(60000));
    const QByteArray out = process.readAllStandardOutput();
    // The cast matters where char is signed: the quotation mark “ starts with byte 0xE2, which
    // would be negative and fail the comparison with 0x20.
    for (const char byte : out)
        QVERIFY2(
            byte == '\n' || byte == '\t' || uchar(byte) >= 0x20, qPrintable(QString::number(uchar(byte))));
    // In UTF-8 this character is the two bytes C2 9B, both above 0x20, so the byte loop lets it
    // through and it has to be looked for in the decoded text.
    QVERIFY(!QString::fromUtf8(out).contains(QChar(0x9b)));
    QVERIFY2(
        QString::fromUtf8(out).contains(u"teoria/INDEX.HTML: the link “x"_s + shown + u".htm” leads to"_s),
        out.constData());

    const Run json = run({ u"check"_s, u"--json"_s, u"--lang"_s, u"en"_s });
    // The replaced start page yields exactly one finding, and a carriage return in the name must
    // not break its line in two.
    QCOMPARE(json.out.size(), 1);
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(json.out.first().toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(object.value(u"message"_s).toString().contains(link));
}

void TestContentTool::folderDefaultsToTheWorkingDirectory()
{
    QVERIFY(QFile::remove(path(u"Spravka/Poisk.mht"_s)));
    const Run result = run({ u"check"_s, u"--lang"_s, u"en"_s }, path(u"."_s));
    QCOMPARE(result.status, 1);
    // contains() on a string list compares whole entries, so the full line must match, though
    // other findings may stand beside it.
    QVERIFY(result.out.contains(
        u"Spravka/Poisk.mht: the help page “Поиск” is missing: the help contents open it — "
        u"save the topic as HTML (in LibreOffice Writer: Save As, type HTML Document) into the source folder "
        u"under this name with the extension .html and run “handbook-content pack”"_s));
}

// Two different losses: poisk/2.txt still has its page and is built again, while poisk/9.txt has
// lost its page as well and can't be. With the 34 files left alone that makes 36. Numbering starts
// at 0, so file 9 is shown as 10 of 36.
void TestContentTool::indexReportsWhatItDid()
{
    QVERIFY(QFile::remove(path(u"poisk/2.txt"_s)));
    QVERIFY(QFile::remove(path(u"teoria/9.mht"_s)));
    QVERIFY(QFile::remove(path(u"poisk/9.txt"_s)));
    const Run result = run({ u"index"_s, u"--lang"_s, u"en"_s });
    // Not on a terminal: no progress lines, only what went wrong and the summary.
    QCOMPARE(result.out,
        QStringList({ u"[10/36] poisk/9.txt: not written"_s,
            u"teoria/9.mht: the page of the topic “1.3.3 Электромагнетизм” is missing: the contents open it "
            u"— "
            u"save the topic as HTML (in LibreOffice Writer: Save As, type HTML Document) into the source "
            u"folder under this name with the extension .html and run “handbook-content pack”"_s,
            u"Index files written: 1, kept: 34, not written: 1. Characters dropped that windows-1251 cannot "
            u"hold: 0."_s }));
    QCOMPARE(result.status, 1);
    // size() is 0 for a file that doesn't exist, so this proves both that the index file is back
    // and that it holds more than a few words.
    QVERIFY(QFileInfo(path(u"poisk/2.txt"_s)).size() > 100);
}

// Only a core application is created, so the test needs no display; that is enough for QProcess.
QTEST_GUILESS_MAIN(TestContentTool)
#include "tst_content_tool.moc"
