/*
 * Runs checkContentFolder on a copy of a sample content folder and compares the findings with what
 * was done to the copy. Before each test and each data row, init() makes a new copy and a new
 * folder outside it, so every case starts undamaged. The main test takes one kind of damage, one
 * file and one expected finding from its table, applies the damage and then reads the whole
 * report. Other tests call summarizeHtml directly, to see that neither the size of a page nor the
 * way its text is cut into pieces changes the result, and check the message texts in both
 * languages.
 */
#include "archive/archive_bounds.h"
#include "archive/served_archive.h"
#include "content_tool/content_check.h"
#include "content_tool/findings.h"
#include "content_tool/html_text.h"
#include "search/cp1251.h"
#include "support/archive_shapes.h"
#include "support/content_folder.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <optional>

#include <sys/stat.h>

using namespace handbook;
using namespace Qt::StringLiterals;

namespace handbook {
// Qt Test finds this overload by argument-dependent lookup, so it has to stand in the namespace of
// Finding; elsewhere a failed comparison would not print the findings.
char *toString(const Finding &finding)
{
    // The arguments are added in brackets, joined by a bar, such as [16384|4], so that two
    // findings with the same message can be told apart.
    return QTest::toString(
        findingLine(finding, Language::English) + u" ["_s + finding.args.join(u'|') + u']');
}
} // namespace handbook

// Lets the test tables hold a Finding as a column. The macro has to stand outside the namespace
// and name the type in full.
Q_DECLARE_METATYPE(handbook::Finding)

namespace {

// Gives the bytes an index file would have on disk. There is no fallback: the text may use only
// characters windows-1251 has, so bytes outside it are appended by the rows themselves.
QByteArray cp(QStringView text)
{
    return toWindows1251(text.toString()).value();
}

// How a row damages its copy of the sample.
// LinkOut moves the file or folder out of the content folder and leaves a link to it in its place.
enum class Damage { Remove, Write, MakeFolder, MakeFifo, MakeLinkLoop, Sparse, LinkOut };

// Stands in an expected finding's arguments for the folder LinkOut moved things to.
const QString kOutside = QStringLiteral("<outside>");

} // namespace

// Placed after the unnamed namespace is closed, because the macro works only at global scope.
Q_DECLARE_METATYPE(Damage)

class TestContentCheck final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and before every row of a table, so damage
    // done in one row cannot reach the next.
    void init()
    {
        QVERIFY(m_sample.make());
        // Destroys the folder of the row before, along with whatever LinkOut moved there, and
        // creates an empty one.
        m_outside.emplace();
    }

    void sampleHasNothingToReport();
    void damagedFolder_data();
    void damagedFolder();
    void pagesOpenedByLinksAreCheckedToo();
    void unreadableFolder_data();
    void unreadableFolder();
    void hostilePageIsReadSafely();
    void pageReadInPiecesReadsTheSame_data();
    void pageReadInPiecesReadsTheSame();
    void everyMessageSpeaksBothLanguages();

private:
    // Takes a path relative to the content folder, written with slashes as in the findings, and
    // gives it inside the current copy.
    QString path(const QString &relative) const { return m_sample.path(relative); }

    fixture::SampleCopy m_sample;
    std::optional<QTemporaryDir> m_outside; // where LinkOut moves things
};

// The baseline for the damage tests: as the untouched sample gives no findings, whatever they
// report comes from the damage. The pages add up as 1 + 39 + 1 + 5 = 46.
void TestContentCheck::sampleHasNothingToReport()
{
    const CheckReport report = checkContentFolder(m_sample.root());
    QVERIFY(report.folderReadable);
    QCOMPARE(report.findings, QList<Finding>());
    // INDEX.HTML, pages 0 to 38, the reference page, the five help pages.
    QCOMPARE(report.pages, 46);
    QCOMPARE(report.indexFiles, 36);
}

// The file is relative to the content folder, and the bytes matter only to Damage::Write. The
// expected finding must match in full: message, path, arguments and system error.
void TestContentCheck::damagedFolder_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Finding>("expected");

    // Keeps the title the index file of this page carries. With another title, a rewritten page
    // would also raise a finding against poisk/6.txt, and the row would fail for a second reason.
    const auto page
        = [](const QString &body) { return fixture::archive(u"1.2.5 Валы, оси, подшипники"_s, body); };
    // Starts with a line break, so the first line, which is the title, is empty while the text
    // below it is sound.
    const QByteArray text = cp(u"\r\nподшипник качения\r\n");
    // This page and the index file below belong together: the check compares their titles, as the
    // last row shows.
    const QString topic = u"teoria/6.mht"_s;
    const QString index = u"poisk/6.txt"_s;

    // Files the program asks for, one row per table they come from.
    QTest::addRow("start page missing") << Damage::Remove << u"teoria/INDEX.HTML"_s << QByteArray()
                                        << Finding { Message::MissingStartPage, u"teoria/INDEX.HTML"_s, {} };
    // The argument is the topic's title, which has to come from the program's own table, as the
    // page is no longer there to be read.
    QTest::addRow("topic page missing")
        << Damage::Remove << u"teoria/19.mht"_s << QByteArray()
        << Finding { Message::MissingTopicPage, u"teoria/19.mht"_s, { u"5.2.3 Насосы гидросистемы"_s } };
    QTest::addRow("page only the search opens missing")
        << Damage::Remove << u"teoria/0.mht"_s << QByteArray()
        << Finding { Message::MissingSearchPage, u"teoria/0.mht"_s, { u"0"_s } };
    QTest::addRow("reference page missing")
        << Damage::Remove << u"teoria/00.mht"_s << QByteArray()
        << Finding { Message::MissingReferencePage, u"teoria/00.mht"_s, {} };
    QTest::addRow("index file missing")
        << Damage::Remove << index << QByteArray() << Finding { Message::MissingIndexFile, index, {} };
    QTest::addRow("help page missing")
        << Damage::Remove << u"Spravka/Pechat.mht"_s << QByteArray()
        << Finding { Message::MissingHelpPage, u"Spravka/Pechat.mht"_s, { u"Печать"_s } };

    // Files that are there but cannot be read; none may block the check.
    QTest::addRow("index file is a folder")
        << Damage::MakeFolder << index << QByteArray() << Finding { Message::IsFolder, index, {} };
    // Opening a FIFO that has no writer waits for one, so the check has to look at the kind of
    // file before it opens it. If it did not, this row would hang instead of failing.
    QTest::addRow("index file is a FIFO")
        << Damage::MakeFifo << index << QByteArray() << Finding { Message::NotRegularFile, index, {} };
    QTest::addRow("page is a FIFO") << Damage::MakeFifo << topic << QByteArray()
                                    << Finding { Message::NotRegularFile, topic, {} };
    // The last field is the system's error number. The finding carries the number, not a text, so
    // that the reason can be put into either language later.
    QTest::addRow("index file is a link to itself")
        << Damage::MakeLinkLoop << index << QByteArray() << Finding { Message::CannotRead, index, {}, ELOOP };
    // 16 GiB are 16,384 MiB, the first argument; the second is the limit. The size alone must
    // settle it, before any of the file is read into memory.
    QTest::addRow("index file of 16 GiB, sparse")
        << Damage::Sparse << index << QByteArray()
        << Finding { Message::IndexTooLarge, index, { u"16384"_s, u"4"_s } };

    // Files and folders that lead out of the content folder are reported, never read.
    QTest::addRow("index folder leads out")
        << Damage::LinkOut << u"poisk"_s << QByteArray()
        << Finding { Message::LeadsOut, u"poisk"_s, { u"<outside>/poisk"_s } };
    // A single finding for the folder is expected, not one for each page in it, since the test
    // accepts no other path except for broken links.
    QTest::addRow("page folder leads out")
        << Damage::LinkOut << u"teoria"_s << QByteArray()
        << Finding { Message::LeadsOut, u"teoria"_s, { u"<outside>/teoria"_s } };
    QTest::addRow("page leads out") << Damage::LinkOut << topic << QByteArray()
                                    << Finding { Message::LeadsOut, topic, { u"<outside>/6.mht"_s } };
    QTest::addRow("index file leads out") << Damage::LinkOut << index << QByteArray()
                                          << Finding { Message::LeadsOut, index, { u"<outside>/6.txt"_s } };

    // Pages.
    QTest::addRow("page is no web archive")
        << Damage::Write << topic << QByteArray("<html>saved as HTML</html>")
        << Finding { Message::NotAnArchive, topic, {} };
    // An empty file has a message of its own and is not reported as a page that is no web archive.
    QTest::addRow("page is empty") << Damage::Write << topic << QByteArray()
                                   << Finding { Message::EmptyPage, topic, {} };
    // Shapes that would cost the parser gigabytes at a few megabytes: the viewer does not open them.
    QTest::addRow("page of too many parts")
        << Damage::Write << topic << fixture::emptyPartsArchive(kMaxArchiveParts)
        << Finding { Message::ManyParts, topic, {} };
    QTest::addRow("page with too long a header")
        << Damage::Write << topic << fixture::headerLinesArchive(kMaxPartHeaderLines)
        << Finding { Message::LongHeaders, topic, {} };
    // One level past the limit, so the row follows the constant if that changes.
    QTest::addRow("page nested too deep")
        << Damage::Write << topic << fixture::nestedArchive(kMaxMultiparts + 1)
        << Finding { Message::DeepNesting, topic, {} };
    // All the references name the same picture, and each one still counts towards the bound. The
    // argument is the text of the error page, which is Russian whatever language the finding is
    // read in.
    QTest::addRow("page the viewer shows as its error page")
        << Damage::Write << topic
        << page(u"<img src=\"6_files/a.png\">"_s.repeated(kMaxFetchedReferences + 1))
        << Finding { Message::PageShownAsError, topic, { u"В странице слишком много ссылок."_s } };
    QTest::addRow("picture not in the archive")
        << Damage::Write << topic << page(u"<img src=\"6_files/image009.png\">"_s)
        << Finding { Message::PartNotInArchive, topic, { u"6_files/image009.png"_s } };
    QTest::addRow("style sheet by a content ID not in the archive")
        << Damage::Write << topic << page(u"<link rel=stylesheet href=\"cid:style@01D2\">"_s)
        << Finding { Message::PartNotInArchive, topic, { u"cid:style@01D2"_s } };
    QTest::addRow("background in a style attribute not in the archive")
        << Damage::Write << topic << page(u"<span style=\"background: url('stripe.png')\">x</span>"_s)
        << Finding { Message::PartNotInArchive, topic, { u"stripe.png"_s } };
    // The page itself is sound; the finding is placed on the page that holds the link, and the
    // argument is the link as written.
    QTest::addRow("link to a page that does not exist")
        << Damage::Write << topic << page(u"<a href=\"77.mht\">дальше</a>"_s)
        << Finding { Message::BrokenLink, topic, { u"77.mht"_s } };
    // An absolute path from the machine the page was saved on is mapped back into the content
    // folder, so the argument is teoria/77.mht and not the path as written.
    QTest::addRow("link by the saved absolute path to a page that does not exist")
        << Damage::Write << topic << page(u"<a href=\"file:///C:/Handbook/teoria/77.mht\">дальше</a>"_s)
        << Finding { Message::BrokenLink, topic, { u"teoria/77.mht"_s } };
    // The start page is plain HTML and not an archive, so its pictures are looked for as files
    // beside it.
    QTest::addRow("start page picture missing")
        << Damage::Write << u"teoria/INDEX.HTML"_s
        << QByteArray("<html><head><title>x</title></head><body><img src=\"Logo.png\"></body></html>")
        << Finding { Message::PictureMissing, u"teoria/INDEX.HTML"_s, { u"Logo.png"_s } };
    // Here the path is not mapped into the folder as it is for a page in an archive: the link is
    // broken even though teoria/1.mht is there.
    QTest::addRow("start page link to a Windows path")
        << Damage::Write << u"teoria/INDEX.HTML"_s
        << QByteArray("<html><body><a href=\"C:\\Handbook\\teoria\\1.mht\">1</a></body></html>")
        << Finding { Message::BrokenLink, u"teoria/INDEX.HTML"_s, { u"C:\\Handbook\\teoria\\1.mht"_s } };

    // The target is a file that Unix systems usually have, so its existence must not be what
    // decides: a link out of the folder counts as broken.
    QTest::addRow("start page link to a file outside the folder")
        << Damage::Write << u"teoria/INDEX.HTML"_s
        << QByteArray("<html><body><a href=\"file:///etc/passwd\">1</a></body></html>")
        << Finding { Message::BrokenLink, u"teoria/INDEX.HTML"_s, { u"file:///etc/passwd"_s } };

    // Index files.
    QTest::addRow("index title empty")
        << Damage::Write << index << text << Finding { Message::EmptyTitle, index, {} };
    // The text would be right in windows-1251, so only its encoding can be at fault.
    QTest::addRow("index file in UTF-8")
        << Damage::Write << index << u"1.2.5 Валы, оси, подшипники\r\nподшипник качения\r\n"_s.toUtf8()
        << Finding { Message::Utf8Text, index, {} };
    // The text has 12 UTF-16 units, line breaks included, hence 24 bytes. They are copied as they
    // lie in memory, so the mark FF FE in front is true only on a little-endian machine.
    QTest::addRow("index file in UTF-16")
        << Damage::Write << index
        << QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char *>(u"Валы\r\nвалы\r\n"), 24)
        << Finding { Message::Utf16Text, index, {} };
    // The text after the mark is proper windows-1251, so it is the mark that is reported and not
    // UTF-8 text.
    QTest::addRow("index file with a byte order mark")
        << Damage::Write << index << "\xef\xbb\xbf" + cp(u"1.2.5 Валы, оси, подшипники\r\nвалы\r\n")
        << Finding { Message::ByteOrderMark, index, {} };
    // The arguments are the byte in hexadecimal and its offset from 0: 27 characters of title, 2
    // of line break and 4 of the word put the NUL at 33. It is appended with an explicit length,
    // because a C string would end before it.
    QTest::addRow("index file with a NUL byte")
        << Damage::Write << index << cp(u"1.2.5 Валы, оси, подшипники\r\nвалы") + QByteArray(1, '\0')
        << Finding { Message::ControlBytes, index, { u"00"_s, u"33"_s } };
    // One space more than in the row above moves the byte to offset 34.
    QTest::addRow("index file with a byte windows-1251 has no character for")
        << Damage::Write << index << cp(u"1.2.5 Валы, оси, подшипники\r\nвалы ") + "\x98"
        << Finding { Message::ControlBytes, index, { u"98"_s, u"34"_s } };
    // The title does have lower-case words, so the row also shows that only the text below the
    // title counts.
    QTest::addRow("index file without a lower-case word")
        << Damage::Write << index << cp(u"1.2.5 Валы, оси, подшипники\r\nВАЛЫ И ОСИ, Я\r\n")
        << Finding { Message::NoLowerCaseWord, index, {} };
    // Only the index file is changed. Its own title comes first in the arguments, then the title
    // of the page.
    QTest::addRow("index title differs from its page's")
        << Damage::Write << index << cp(u"Валы и оси\r\nвалы\r\n")
        << Finding { Message::TitleDiffers, index, { u"Валы и оси"_s, u"1.2.5 Валы, оси, подшипники"_s } };
}

// Damages the fresh copy as the row says, checks the folder and looks for the expected finding.
// The other findings are then held to the same path, or to being broken links.
void TestContentCheck::damagedFolder()
{
    QFETCH(Damage, damage);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(Finding, expected);

    const QString target = path(file);
    switch (damage) {
    // remove() fails if there is no such file, so a row that misspells a path stops here and does
    // not pass by accident.
    case Damage::Remove:
        QVERIFY(QFile::remove(target));
        break;
    case Damage::Write:
        QVERIFY(QFile::remove(target));
        QVERIFY(fixture::write(target, bytes));
        break;
    case Damage::MakeFolder:
        QVERIFY(QFile::remove(target));
        QVERIFY(QDir().mkpath(target));
        break;
    case Damage::MakeFifo:
        QVERIFY(QFile::remove(target));
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        break;
    case Damage::MakeLinkLoop:
        QVERIFY(QFile::remove(target));
        // The link's target is its own bare name, which resolves in the same folder and so leads
        // back to the link until the system gives up with ELOOP.
        QVERIFY(QFile::link(QFileInfo(target).fileName(), target));
        break;
    case Damage::Sparse: {
        QFile sparse(target);
        // Growing a file this way writes no data; on a file system with sparse files it takes next
        // to no room on the disk.
        QVERIFY(sparse.resize(16LL << 30));
        break;
    }
    case Damage::LinkOut: {
        const QString moved = m_outside->filePath(QFileInfo(target).fileName());
        QVERIFY(QDir().rename(target, moved));
        QVERIFY(QFile::link(moved, target));
        // The findings name the place a link really leads to, so the temporary folder's own path
        // is resolved as well, in case it contains links. The placeholder is filled in here
        // because the folder has a new name for every row.
        const QString outside = QFileInfo(m_outside->path()).canonicalFilePath();
        for (QString &arg : expected.args)
            arg.replace(kOutside, outside);
        break;
    }
    }

    const CheckReport report = checkContentFolder(m_sample.root());
    // Looks for the finding among others instead of comparing the lists, since removing one page
    // also breaks the links to it. On failure the message lists what was found.
    QVERIFY2(report.findings.contains(expected), qPrintable(u"found instead:\n"_s + [&] {
        QStringList lines;
        for (const Finding &finding : report.findings)
            lines << QString::fromUtf8(toString(finding));
        return lines.join(u'\n');
    }()));
    // A hint alone leaves the check passing.
    QCOMPARE(report.hasErrors(), expected.severity() == Severity::Error);
    // The damage is reported where it is, and nowhere but in pages that link to a missing page.
    for (const Finding &finding : report.findings)
        QVERIFY2(finding.path == file || finding.kind() == FindingKind::BrokenLink, qPrintable(finding.path));
}

void TestContentCheck::pagesOpenedByLinksAreCheckedToo()
{
    // A page no table names, linked from a topic, with a picture it lacks; and a broken page
    // nothing links to, which the program never shows.
    QVERIFY(QFile::remove(path(u"teoria/6.mht"_s)));
    // The link differs from the file name in case and carries a fragment, and it must still lead
    // to teoria/extra/bearings.mht. The title stays that of the index file, so nothing else is
    // reported.
    QVERIFY(fixture::write(path(u"teoria/6.mht"_s),
        fixture::archive(
            u"1.2.5 Валы, оси, подшипники"_s, u"<a href=\"Extra/Bearings.MHT#top\">подшипники</a>"_s)));
    // Links back to the page that leads here. The check has to end in spite of the circle and
    // count each page once.
    QVERIFY(fixture::write(path(u"teoria/extra/bearings.mht"_s),
        fixture::archive(u"Подшипники"_s, u"<img src=\"x.png\"><a href=\"../6.mht\">назад</a>"_s)));
    QVERIFY(fixture::write(path(u"teoria/unlinked.mht"_s), QByteArray("garbage")));

    const CheckReport report = checkContentFolder(m_sample.root());
    QCOMPARE(report.findings,
        QList<Finding>({ { Message::PartNotInArchive, u"teoria/extra/bearings.mht"_s, { u"x.png"_s } } }));
    // The 46 pages of the sample and the one reached by the link; the page nothing links to is not
    // counted.
    QCOMPARE(report.pages, 47);
}

void TestContentCheck::unreadableFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addRow("no such folder") << u"no-such-folder"_s;
    QTest::addRow("a file, not a folder") << u"teoria/INDEX.HTML"_s;
}

// folderReadable is what tells this case from a folder with nothing to report, since the list of
// findings is empty in both.
void TestContentCheck::unreadableFolder()
{
    QFETCH(QString, folder);
    const CheckReport report = checkContentFolder(path(folder));
    QVERIFY(!report.folderReadable);
    QVERIFY(report.findings.isEmpty());
}

void TestContentCheck::hostilePageIsReadSafely()
{
    // Nesting far deeper than any stack a recursive walk could take, and a page of one huge
    // text run.
    const QString deep = u"<b>"_s.repeated(300000) + u"глубоко"_s;
    QVERIFY(QFile::remove(path(u"teoria/6.mht"_s)));
    QVERIFY(
        fixture::write(path(u"teoria/6.mht"_s), fixture::archive(u"1.2.5 Валы, оси, подшипники"_s, deep)));
    // The run is 12 million characters long without a block boundary, so it has to arrive as a
    // single line.
    QStringList lines;
    summarizeHtml(u"<p>"_s + u"слово "_s.repeated(2000000), [&lines](const QString &line) {
        lines << line;
        return true;
    });
    QCOMPARE(lines.size(), 1);

    // Tags that are never closed are no finding, and the title in front of the nesting is still
    // read, or it would be reported as different from the index.
    const CheckReport report = checkContentFolder(m_sample.root());
    QCOMPARE(report.findings, QList<Finding>());
}

void TestContentCheck::pageReadInPiecesReadsTheSame_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected"); // title | heading | references | lines

    // White space in the title shrinks to single spaces, and the title is not among the lines.
    // References keep the order of the page and their fragments. The cells of a table row share a
    // line, while <b> splits nothing.
    QTest::addRow("title, heading, blocks, references")
        << u"<html><head><title> Тормоза \n погрузчика </title><link rel=stylesheet href=s.css>"
           u"<style>p { background: url(b.png) }</style></head><body><h1>Тормоза <b>и</b> руль</h1>"
           u"<p>Шаг <a href=\"7.mht#a\">семь</a><img src=p.png>дальше</p><ul><li>Один<li>Два</ul>"
           u"<table><tr><td>Давление</td><td>10 МПа</td></tr></table></body></html>"_s
        << u"Тормоза погрузчика | Тормоза и руль | shown:s.css shown:b.png followed:7.mht#a shown:p.png | "
           u"Тормоза и руль/Шаг семь дальше/Один/Два/Давление 10 МПа"_s;
    // A script's text is skipped but its file is counted. Inside a hidden block, <noscript> or
    // <object>, neither text nor references count; the <object> still names its own data.
    QTest::addRow("what is not shown, and what it names")
        << u"<p>видно<script src=s.js>скрыто</script><div hidden><img src=no.png>скрыто</div>"
           u"<noscript><a href=no.mht>скрыто</a></noscript><span style=\"display: none\">скрыто</span>"
           u"<object data=o.swf><embed src=no.swf></object>после"_s
        << u" |  | shown:s.js shown:o.swf | видно/после"_s;
    // A heading that holds only a picture has no text, so the next one is taken, but the picture
    // is still listed.
    QTest::addRow("an empty first title and heading give way to the next")
        << u"<title> </title><title>Второй</title><h2><img src=i.png></h2><h3>Заголовок</h3>"_s
        << u"Второй | Заголовок | shown:i.png | Заголовок"_s;
    // Each emoji is two UTF-16 units, so pieces of one unit cut every pair, and the entities too.
    QTest::addRow("characters past the first plane, entities")
        << u"<p>😀a😀&laquo;б&raquo;</p>"_s << u" |  |  | 😀a😀«б»"_s;
    // The heading is never closed and the last tag breaks off inside an attribute: the heading is
    // still found, and the unfinished tag leaves no text behind.
    QTest::addRow("broken markup") << u"<p>один<h1>два<td>три<p style=\"x"_s
                                   << u" | дватри |  | один/два три"_s;
}

void TestContentCheck::pageReadInPiecesReadsTheSame()
{
    // The text reaches the parser in pieces that may split anything: a tag, an entity, a pair
    // of surrogates. Whatever the split, the page reads as it does whole.
    QFETCH(QString, html);
    QFETCH(QString, expected);
    // The whole page first, which checks the expected text itself, then sizes that cut at
    // different places.
    for (const qsizetype piece : { html.size(), qsizetype(1), qsizetype(2), qsizetype(5) }) {
        QStringList lines;
        qsizetype at = 0;
        const HtmlSummary summary = summarizeHtml(
            [&](QString &text) {
                // Fills in the next piece and returns whether more will follow. For 12 characters
                // in pieces of 5 the calls give 5, 5 and 2 characters and return true, true and
                // false, so the text that comes with false still counts.
                text = html.mid(at, piece);
                at += piece;
                return at < html.size();
            },
            [&lines](const QString &line) {
                lines << line;
                return true;
            });
        QStringList references;
        for (const HtmlReference &reference : summary.references) {
            references << (reference.use == HtmlReference::Use::Shown ? u"shown:"_s : u"followed:"_s)
                    + reference.value;
        }
        // Empty fields stay in the joined text, which is why the expected text of a page without a
        // title begins with a space and a bar.
        const QString read
            = QStringList { summary.title, summary.firstHeading, references.join(u' '), lines.join(u'/') }
                  .join(u" | "_s);
        QVERIFY2(read == expected, qPrintable(u"in pieces of %1: %2"_s.arg(piece).arg(read)));
    }
}

void TestContentCheck::everyMessageSpeaksBothLanguages()
{
    // Each placeholder a text names must be named in the other language too, and be filled.
    const QRegularExpression placeholder(u"%[1-9]"_s);
    // Relies on the messages being numbered from 0 without gaps and on CannotWrite being the last;
    // one added after it would not be tested.
    for (int m = 0; m <= static_cast<int>(Message::CannotWrite); ++m) {
        // The circled digits stand for the two arguments. They do not occur in ordinary text, so
        // counting them shows where each argument went.
        const Finding finding { static_cast<Message>(m), u"x"_s, { u"\u2460"_s, u"\u2461"_s } };
        const QString russian = problemText(finding, Language::Russian);
        const QString english = problemText(finding, Language::English);
        QVERIFY2(!russian.isEmpty() && !english.isEmpty() && russian != english, qPrintable(english));
        QVERIFY2(
            !fixText(finding, Language::Russian).isEmpty() && !fixText(finding, Language::English).isEmpty(),
            qPrintable(english));
        QCOMPARE(russian.count(u'\u2460'), english.count(u'\u2460'));
        QCOMPARE(russian.count(u'\u2461'), english.count(u'\u2461'));
        // A leftover such as %3 would mean that a text asks for more than the two arguments given
        // here.
        QVERIFY(!placeholder.match(russian).hasMatch() && !placeholder.match(english).hasMatch());
    }
    // A detail holding a placeholder of its own stays as it is.
    QCOMPARE(problemText({ Message::BrokenLink, u"x"_s, { u"%2.mht"_s } }, Language::English),
        u"the link “%2.mht” leads to a file that does not exist"_s);
    // The system's reason is in the language the finding is read in.
    const Finding unreadable { Message::CannotRead, u"x"_s, {}, ELOOP };
    // The finding holds only the number ELOOP; the wording is chosen when the text is made, so one
    // finding reads correctly in both languages.
    QCOMPARE(problemText(unreadable, Language::Russian),
        u"файл не читается: Слишком много уровней символьных ссылок"_s);
    QCOMPARE(problemText(unreadable, Language::English),
        u"the file cannot be read: Too many levels of symbolic links"_s);
}

QTEST_GUILESS_MAIN(TestContentCheck)
#include "tst_content_check.moc"
