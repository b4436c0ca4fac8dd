/*
 * Packs handbook sources below source/ into the archives and plain files the viewer opens, then
 * checks the result on disk, through the viewer's own reader and through the content checker. A
 * test writes a new handbook's sources into a temporary folder, alters them with a fixture or a
 * Setup function, and calls pack(), which returns the report with the packed files. Many tests
 * then run the same job through tool(), the command-line entry, to compare exit status or printed
 * output. Around this stand tests of the reference scanner and of the command that makes a new
 * handbook. Findings are compared as exact lists where a case should give nothing else, and by
 * membership where others may come along.
 */
#include "archive/mhtml_archive.h"
#include "archive/served_archive.h"
#include "content_tool/commands.h"
#include "content_tool/content_check.h"
#include "content_tool/new_handbook.h"
#include "content_tool/page_check.h"
#include "content_tool/page_file.h"
#include "content_tool/program_files.h"
#include "content_tool/source_pack.h"
#include "content_tool/source_references.h"
#include "core/paths.h"
#include "support/content_folder.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

using namespace handbook;
using namespace Qt::StringLiterals;

// Lets the data tables hold a Finding, or a list of them, in a column.
Q_DECLARE_METATYPE(handbook::Finding)
using Setup = std::function<bool(const QDir &root)>;
// A Setup alters the folder before packing and returns false if it could not, which fails the row
// at once. Rows wrap their lambdas in Setup(...) because a data row must supply exactly the
// column's type, and a bare lambda has a type of its own.
Q_DECLARE_METATYPE(Setup)

namespace {

// HANDBOOK_FIXTURE_DIR comes from the build as a string literal, which the compiler joins with
// "/sources".
const QString kFixtures = QStringLiteral(HANDBOOK_FIXTURE_DIR "/sources");
// A file outside source/ whose bytes must reach no archive.
const QByteArray kSecret = "SECRET-BYTES-OF-ANOTHER-FOLDER";

bool write(const QString &path, const QByteArray &bytes)
{
    return fixture::write(path, bytes);
}

// The sources of a new handbook, as `new` writes them, without building anything.
bool writeNewSources(const QString &root)
{
    // Stops at the first file that cannot be written, so false may leave part of the tree behind.
    // Callers treat that as the end of the test.
    for (const NewSourceFile &file : newHandbookSources()) {
        if (!write(root + u'/' + file.path, file.bytes))
            return false;
    }
    return true;
}

// A fixture's pages in source/teoria, in place of the new handbook's pages of the same numbers.
bool addFixture(const QString &root, const QString &kind)
{
    const QString from = kFixtures + u'/' + kind;
    const QString teoria = root + u"/source/teoria/"_s;
    // QDir name filters ignore case by default, so "*.htm" finds "Насосы.HTM" as well.
    for (const QString &page : QDir(from).entryList({ u"*.htm"_s, u"*.html"_s }, QDir::Files)) {
        // A fixture page 7.htm would become teoria/7.mht just as the new handbook's 7.html does,
        // and the packer reports two such pages as SourceClash. Removing the .html of the same
        // base name first keeps the fixture rows free of findings.
        const QString replaced = teoria + QFileInfo(page).completeBaseName() + u".html"_s;
        if (QFileInfo::exists(replaced) && !QFile::remove(replaced))
            return false;
    }
    return fixture::copyTree(from, teoria);
}

// Holds one packing run: the findings about the folder as a whole are in report, those about a
// single output file lie with that file.
struct Run
{
    PackReport report;
    QList<PackedFile> files;

    // Joins both sources of findings, the report's first and then those of the files in the order
    // they were packed. The exact comparisons in the tests depend on this order.
    QList<Finding> findings() const
    {
        QList<Finding> all = report.findings;
        for (const PackedFile &file : files)
            all += file.findings;
        return all;
    }
    // Looks a file up by its path below the handbook folder, such as "teoria/7.mht". The pointer
    // leads into files, so it holds as long as the Run lives and its list is not changed; nullptr
    // means that no such file was reported.
    const PackedFile *target(const QString &target) const
    {
        for (const PackedFile &file : files) {
            if (file.target == target)
                return &file;
        }
        return nullptr;
    }
};

// Packs without the command line, so that a test sees the findings themselves instead of their
// printed form.
Run pack(const QString &root)
{
    Run run;
    run.report = packSources(root, [&](const PackedFile &file) { run.files << file; });
    return run;
}

// Runs the tool inside the test process with temporary files as its output streams and returns its
// exit status. Standard output is appended to printed if that is given; what goes to the error
// stream is thrown away.
int tool(const QStringList &arguments, QByteArray *printed = nullptr)
{
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    const int status = runContentTool(QStringList { u"handbook-content"_s } + arguments, { out, err, false });
    if (printed) {
        // A stream that was written to must be repositioned before it is read. Rewinding does that
        // and starts the read at the first byte.
        std::rewind(out);
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
            printed->append(buffer, qsizetype(got));
    }
    std::fclose(out);
    std::fclose(err);
    return status;
}

// A file that cannot be opened reads as empty, the same as a file with no content. Tests that need
// to tell the two apart check for existence or compare with known bytes.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every part of an archive as the viewer reads it: served path -> decoded body.
QHash<QString, QByteArray> partsOf(const QString &path)
{
    // The keys are percent-decoded paths, so a test can look up "Рисунки/схема насоса.PNG" as it
    // is spelled on disk. Two parts with the same path would leave the later one.
    QHash<QString, QByteArray> parts;
    const Archive archive = parseArchive(readAll(path));
    for (const ArchivePart &part : archive.parts)
        parts.insert(QUrl(part.location).path(QUrl::FullyDecoded), part.body);
    return parts;
}

} // namespace

// Works on a handbook folder m_root inside a temporary directory m_dir. What a test puts beside
// m_root lies outside the handbook but is still removed with the directory.
class TestContentPack final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Runs before each test function and data row. emplace() destroys the previous directory
        // object, which deletes its tree, and makes an empty one, so links and FIFOs of one row do
        // not reach the next.
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        // A name, not yet a folder. Tests that need it to exist before anything is written make it
        // themselves.
        m_root = m_dir->filePath(u"handbook"_s);
    }

    void referencesAsTheEngineReadsThem_data();
    void referencesAsTheEngineReadsThem();
    void newHandbookOpensWhole();
    void newRefusesAFolderWithContent_data();
    void newRefusesAFolderWithContent();
    void sourcesOfEachEditor_data();
    void sourcesOfEachEditor();
    void badReferencesAreFindingsAndNotRead_data();
    void badReferencesAreFindingsAndNotRead();
    void findingsOfAPageAreBounded();
    void pagesPastTheBoundsAreNotBuilt_data();
    void pagesPastTheBoundsAreNotBuilt();
    void startPageStaysPlainWithItsFiles();
    void sameSourcesGiveTheSameBytes();
    void writesOnlyInsideTheFolder_data();
    void writesOnlyInsideTheFolder();
    void leavesSourcesAndBuiltPagesAlone_data();
    void leavesSourcesAndBuiltPagesAlone();
    void foldersWithoutSources_data();
    void foldersWithoutSources();

private:
    QString path(const QString &relative) const { return m_root + u'/' + relative; }

    std::optional<QTemporaryDir> m_dir;
    QString m_root;
};

void TestContentPack::referencesAsTheEngineReadsThem_data()
{
    QTest::addColumn<QByteArray>("html");
    // "shown:", "frame:" or "link:" and the value, entities decoded, in the order of the bytes.
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("quoted, unquoted, upper case")
        << QByteArray("<IMG SRC='a.png'><a HREF=b.html>b</a><link rel=stylesheet href=\"c.css\">")
        << QStringList { u"shown:a.png"_s, u"link:b.html"_s, u"shown:c.css"_s };
    // The values must come back decoded: &amp;amp; in the link turns into a plain ampersand, and
    // the quotes written as entities in the style attribute become the quotes of url() and are no
    // part of the name.
    QTest::addRow("entities in a value")
        << QByteArray("<a href=\"p.html?a=1&amp;b=2\">x</a><div style=\"background:url(&quot;q.png&quot;)\">")
        << QStringList { u"link:p.html?a=1&b=2"_s, u"shown:q.png"_s };
    QTest::addRow("comments and scripts hide tags")
        << QByteArray("<!-- <img src=no1.png> --><script>var s = '<img src=no2.png>';</script>"
                      "<textarea><img src=no3.png></textarea><img src=yes.png>")
        << QStringList { u"shown:yes.png"_s };
    QTest::addRow("a style block's url() and @import, its comments skipped")
        << QByteArray(
               "<style>/* url(no.png) */ @import \"i.css\"; p { background: url( 'b g.png' ) }</style>")
        << QStringList { u"shown:i.css"_s, u"shown:b g.png"_s };
    QTest::addRow("frames, objects, backgrounds, srcset")
        << QByteArray("<iframe src=f.html></iframe><object data=o.swf></object><td background=t.png>"
                      "<img src=s.png srcset=\"s2.png 2x, s3.png 3x\">")
        << QStringList { u"frame:f.html"_s, u"shown:o.swf"_s, u"shown:t.png"_s, u"shown:s.png"_s,
               u"shown:s2.png"_s, u"shown:s3.png"_s };
    // Of the four candidates one counts. data-src is not src, the text "src=y.png" is merely the
    // value of alt, and href means nothing on a div. A link element that is not a style sheet
    // counts as a link, not as something shown.
    QTest::addRow("attributes that name no file")
        << QByteArray("<img data-src=x.png alt=\"src=y.png\"><div href=z.html><link rel=next href=n.html>")
        << QStringList { u"link:n.html"_s };
    // Neither the quote nor the tag is closed, so the value runs to the end of the bytes. The
    // scanner must stop there and still report it.
    QTest::addRow("broken markup ends without a hang")
        << QByteArray("<img src=\"open.png") << QStringList { u"shown:open.png"_s };
}

void TestContentPack::referencesAsTheEngineReadsThem()
{
    QFETCH(QByteArray, html);
    QFETCH(QStringList, expected);
    // Turns the references into the "use:value" strings of the table, so that a mismatch prints as
    // readable text.
    const auto listed = [](const QList<SourceReference> &references) {
        QStringList found;
        for (const SourceReference &reference : references) {
            const char *use = reference.use == SourceReference::Use::Shown ? "shown:"
                : reference.use == SourceReference::Use::Frame             ? "frame:"
                                                                           : "link:";
            found << QString::fromLatin1(use) + QString::fromUtf8(reference.value);
        }
        return found;
    };
    const QList<SourceReference> references = htmlReferences(html);
    QCOMPARE(listed(references), expected);
    // Each is found where it is written: rewritten there, the page names the new value in its place.
    const QByteArray rewritten
        = replaceReferences(html, references, QList<QByteArray>(references.size(), "R.x"));
    QStringList renamed = expected;
    // Keeps the use in front of the first colon and swaps the value: "link:b.html" becomes
    // "link:R.x". The count and the kinds must survive the rewriting, the candidates inside one
    // srcset included.
    for (QString &reference : renamed)
        reference = reference.section(u':', 0, 0) + u":R.x"_s;
    QCOMPARE(listed(htmlReferences(rewritten)), renamed);
}

void TestContentPack::newHandbookOpensWhole()
{
    // The single command writes the sources and also builds from them, as the check right after it
    // finds a complete folder without a separate pack or index run.
    QCOMPARE(tool({ u"new"_s, m_root }), kExitClean);
    const CheckReport check = checkContentFolder(m_root);
    QVERIFY(check.folderReadable);
    // Not even a hint: every title is its index file's title, every link leads to a page.
    QCOMPARE(check.findings, QList<Finding>());
    for (const ProgramFile &file : programFiles()) {
        const QString page = contentPath(m_root, file.literal);
        QVERIFY2(QFileInfo(page).isFile(), qPrintable(page));
        // Files that are no pages, and pages without a label, need only exist; there is no name to
        // compare their title with.
        if (!file.isPage() || file.label.isEmpty())
            continue;
        // Titled as the contents name the page, in <title> and heading alike.
        const PageFile read = readPageFile(page);
        QCOMPARE(read.summary.title, file.label);
        QCOMPARE(read.summary.firstHeading, file.label);
    }
    // The help pages are the program's own: their picture came along.
    const QHash<QString, QByteArray> help = partsOf(path(u"Spravka/GlavnOkno.mht"_s));
    // The first four bytes of the PNG signature show that the picture itself is in the archive,
    // not just an entry with its name.
    QVERIFY(help.value(u"/handbook-source/Spravka/GlavnOkno_files/image001.png"_s).startsWith("\x89PNG"));
}

void TestContentPack::newRefusesAFolderWithContent_data()
{
    QTest::addColumn<QString>("present"); // made in the folder beforehand; empty for nothing
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("status");

    QTest::addRow("an empty folder") << QString() << false << kExitClean;
    QTest::addRow("teoria") << u"teoria"_s << false << kExitUnusable;
    // The folder is called poisk elsewhere. The row shows that the refusal compares names without
    // regard to case, even where the file system tells them apart.
    QTest::addRow("poisk in upper case") << u"POISK"_s << false << kExitUnusable;
    QTest::addRow("Spravka") << u"Spravka"_s << false << kExitUnusable;
    QTest::addRow("source") << u"source"_s << false << kExitUnusable;
    QTest::addRow("teoria, forced") << u"teoria"_s << true << kExitClean;
}

void TestContentPack::newRefusesAFolderWithContent()
{
    QFETCH(QString, present);
    QFETCH(bool, force);
    QFETCH(int, status);
    // The "old" folder inside gives the named folder some content. For the first row the handbook
    // folder itself is made and left empty, which must not count as content.
    QVERIFY(QDir().mkpath(present.isEmpty() ? m_root : path(present + u"/old"_s)));
    QStringList arguments { u"new"_s, m_root };
    if (force)
        arguments << u"--force"_s;
    QCOMPARE(tool(arguments), status);
    // Refused means untouched.
    QCOMPARE(QFileInfo::exists(path(u"source/teoria/1.html"_s)), status == kExitClean);
    QCOMPARE(QFileInfo::exists(path(u"teoria/1.mht"_s)), status == kExitClean);
}

void TestContentPack::sourcesOfEachEditor_data()
{
    QTest::addColumn<QString>("kind"); // folder of tests/fixtures/sources, copied into source/teoria
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("parts"); // the files below source/teoria the archive holds
    QTest::addColumn<QStringList>("links"); // as the archive's page holds them

    QTest::addRow("LibreOffice Writer, picture beside the page")
        << u"libreoffice"_s << u"7.html"_s << u"Торможение погрузчика"_s
        << QStringList { u"7_html_b2fb31b1a856d484.png"_s } << QStringList { u"href=\"8.mht\""_s };
    // Links to pages are rewritten to the archive names, so 8.html becomes 8.mht and a fragment
    // such as #top stays. INDEX.HTML keeps its name because the start page is not packed into an
    // archive.
    QTest::addRow("hand-written windows-1251, Cyrillic name with a space in another case")
        << u"windows1251"_s << u"Насосы.HTM"_s << u"Гидравлическая система"_s
        << QStringList { u"Рисунки/схема насоса.PNG"_s }
        << QStringList { u"href=\"8.mht\""_s, u"href=\"INDEX.HTML\""_s, u"href='Насосы.mht#top'"_s };
    // Parts are found through several steps: the page names a style sheet, and pictures or a font
    // may be named from there. A link to another site is left as it is written.
    QTest::addRow("hand-written UTF-8, style sheets, font, srcset, style attribute")
        << u"utf8"_s << u"10.html"_s << u"Устойчивость погрузчика"_s
        << QStringList { u"css/page.css"_s, u"css/print.css"_s, u"pics/stripe.png"_s,
               u"pics/центр тяжести.png"_s, u"pics/big.png"_s, u"pics/note.png"_s, u"pics/paper.png"_s,
               u"fonts/hand.woff2"_s }
        << QStringList { u"href=\"../Spravka/Index.mht\""_s, u"href=\"http://example.invalid/\""_s };
    // The frame's page travels inside the archive, so its reference becomes a cid: address instead
    // of a path. The check stops at the fixed beginning of that address, because the rest depends
    // on the packer.
    QTest::addRow("browser's web page, complete, with a frame")
        << u"browser"_s << u"11.html"_s << u"Грузоподъёмный механизм"_s
        << QStringList { u"11_files/site.css"_s, u"11_files/menu.js"_s, u"11_files/mast.png"_s,
               u"11_files/table.html"_s, u"11_files/cell.png"_s }
        << QStringList { u"<iframe src=\"cid:part-"_s };
}

void TestContentPack::sourcesOfEachEditor()
{
    QFETCH(QString, kind);
    QFETCH(QString, page);
    QFETCH(QString, title);
    QFETCH(QStringList, parts);
    QFETCH(QStringList, links);
    QVERIFY(writeNewSources(m_root));
    const QString teoria = path(u"source/teoria"_s);
    const QString name = QFileInfo(page).completeBaseName();
    QVERIFY(addFixture(m_root, kind));

    const Run run = pack(m_root);
    QCOMPARE(run.findings(), QList<Finding>());
    const QString archive = path(u"teoria/"_s + name + u".mht"_s);
    const PackedFile *packed = run.target(u"teoria/"_s + name + u".mht"_s);
    QVERIFY(packed && packed->written);
    // One more than the table lists, for the page itself, which is a part of its own archive.
    QCOMPARE(packed->parts, parts.size() + 1);

    // The viewer's reader: the title in its charset, every reference a part or a page.
    const PageFile read = readPageFile(archive, m_root);
    QVERIFY(read.ok());
    QCOMPARE(read.title(), title);
    QCOMPARE(checkPage(archive, u"teoria/x.mht"_s, m_root).findings, QList<Finding>());

    const QHash<QString, QByteArray> bodies = partsOf(archive);
    for (const QString &part : parts) {
        const QByteArray body = bodies.value(u"/handbook-source/teoria/"_s + part);
        QVERIFY2(!body.isEmpty(), qPrintable(part));
        // Pages and style sheets are left out of the byte comparison because the packer may
        // rewrite the references inside them. Other files, scripts and fonts among them, have to
        // arrive unchanged.
        if (!part.endsWith(u".html"_s) && !part.endsWith(u".css"_s))
            QCOMPARE(body, readAll(teoria + u'/' + part));
    }
    const QString main = decodeServedText(QByteArray(), bodies.value(u"/handbook-source/teoria/"_s + page));
    for (const QString &link : links)
        QVERIFY2(main.contains(link), qPrintable(main));
    // A file a page links to, no page itself, is where the link finds it.
    for (const QString &file : QDir(kFixtures + u'/' + kind).entryList({ u"*.pdf"_s }, QDir::Files))
        QCOMPARE(readAll(path(u"teoria/"_s + file)), readAll(teoria + u'/' + file));
    // The start page is plain HTML still, its links leading to the archives.
    const QString start = QString::fromUtf8(readAll(path(u"teoria/INDEX.HTML"_s)));
    // Both checks are needed: the first shows that a link was rewritten, the second that none was
    // left pointing at a source page. The comparison is case-sensitive, so the upper-case
    // INDEX.HTML does not count here.
    QVERIFY(start.contains(u"href=\"1.mht\""_s));
    QVERIFY(!start.contains(u".html\""_s));
}

void TestContentPack::badReferencesAreFindingsAndNotRead_data()
{
    QTest::addColumn<QString>("body"); // of source/teoria/7.html
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Finding>("expected");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("parts"); // of the page's archive: what it may have

    // Declared as a Setup, not with auto, so that it matches the column's type when it is streamed
    // into a row.
    const Setup nothing = [](const QDir &) { return true; };
    const QString page = u"source/teoria/7.html"_s;
    // From source/teoria two steps up is the handbook folder, where the test puts a secret.png.
    // The file exists, so the finding must come from where the path leads and not from a failed
    // read.
    QTest::addRow("a picture above source/")
        << u"<img src=\"../../secret.png\">"_s << nothing
        << Finding { Message::SourceLeadsOut, page, { u"../../secret.png"_s } } << u"leads-out"_s << 1;
    // %2e is a dot, so after decoding this is the same path as in the row above. The finding
    // quotes the reference as the page spells it.
    QTest::addRow("dots written percent-encoded")
        << u"<img src=\"%2e%2e/%2e%2e/secret.png\">"_s << nothing
        << Finding { Message::SourceLeadsOut, page, { u"%2e%2e/%2e%2e/secret.png"_s } } << u"leads-out"_s
        << 1;
    QTest::addRow("an absolute file URL")
        << u"<img src=\"file:///etc/hostname\">"_s << nothing
        << Finding { Message::SourceLeadsOut, page, { u"file:///etc/hostname"_s } } << u"leads-out"_s << 1;
    QTest::addRow("a Windows drive") << u"<img src=\"C:\\pics\\a.png\">"_s << nothing
                                     << Finding { Message::SourceLeadsOut, page, { u"C:\\pics\\a.png"_s } }
                                     << u"leads-out"_s << 1;
    QTest::addRow("a link out of source/")
        << u"<a href=\"../../secret.html\">x</a>"_s << nothing
        << Finding { Message::SourceLeadsOut, page, { u"../../secret.html"_s } } << u"leads-out"_s << 1;
    // The archive has two parts, the page and the style sheet, and the font is left out. The
    // finding names the page being packed, though the reference stands in its style sheet.
    QTest::addRow("a style sheet's font above source/")
        << u"<link rel=stylesheet href=\"a.css\">"_s << Setup([](const QDir &root) {
               return write(root.filePath(u"source/teoria/a.css"_s), "@font-face{src:url(../../secret.png)}");
           })
        << Finding { Message::SourceLeadsOut, page, { u"../../secret.png"_s } } << u"leads-out"_s << 2;
    QTest::addRow("a picture that is a link out")
        << u"<img src=\"pic.png\">"_s << Setup([](const QDir &root) {
               return QFile::link(root.filePath(u"secret.png"_s), root.filePath(u"source/teoria/pic.png"_s));
           })
        << Finding { Message::SourceThroughLink, page, { u"pic.png"_s } } << u"leads-out"_s << 1;
    // The target lies inside source/ and can be read, yet the link is refused all the same: the
    // rule is about links, not about where they lead. The target is relative, so it resolves from
    // the folder of the link.
    QTest::addRow("a picture that is a link inside source/")
        << u"<img src=\"pic.png\">"_s << Setup([](const QDir &root) {
               return write(root.filePath(u"source/teoria/real.png"_s), kSecret)
                   && QFile::link(u"real.png"_s, root.filePath(u"source/teoria/pic.png"_s));
           })
        << Finding { Message::SourceThroughLink, page, { u"pic.png"_s } } << u"leads-out"_s << 1;
    // The picture is an ordinary file, but the folder pics in front of it is a link to the
    // handbook folder. Each step of the path has to be looked at, not just the last one.
    QTest::addRow("a folder on the way that is a link")
        << u"<img src=\"pics/secret.png\">"_s << Setup([](const QDir &root) {
               return QFile::link(root.path(), root.filePath(u"source/teoria/pics"_s));
           })
        << Finding { Message::SourceThroughLink, page, { u"pics/secret.png"_s } } << u"leads-out"_s << 1;
    QTest::addRow("a missing picture")
        << u"<img src=\"none.png\">"_s << nothing
        << Finding { Message::SourceMissing, page, { u"none.png"_s } } << u"missing-part"_s << 1;
    // A name cut off at the NUL would be real.png, which exists and holds the secret bytes.
    // Reporting the whole value as missing shows that the name is not shortened.
    QTest::addRow("a NUL written percent-encoded")
        << u"<img src=\"real.png%00.txt\">"_s
        << Setup([](const QDir &root) { return write(root.filePath(u"source/teoria/real.png"_s), kSecret); })
        << Finding { Message::SourceMissing, page, { u"real.png%00.txt"_s } } << u"missing-part"_s << 1;
    // From source/teoria this is source/ itself, still within bounds but not a file. The finding
    // is therefore "missing" and not "leads out".
    QTest::addRow("the source folder itself")
        << u"<img src=\"../\">"_s << nothing << Finding { Message::SourceMissing, page, { u"../"_s } }
        << u"missing-part"_s << 1;
    QTest::addRow("a folder named as a picture")
        << u"<img src=\"pics\">"_s
        << Setup([](const QDir &root) { return root.mkpath(u"source/teoria/pics"_s); })
        << Finding { Message::SourceMissing, page, { u"pics"_s } } << u"missing-part"_s << 1;
    QTest::addRow("a link to no page")
        << u"<a href=\"99.html\">x</a>"_s << nothing
        << Finding { Message::BrokenLink, page, { u"99.html"_s } } << u"broken-link"_s << 1;
    // Opening a FIFO for reading normally waits until something writes to it. Without a look at
    // the file type first, the test would hang here instead of failing.
    QTest::addRow("a FIFO as a picture") << u"<img src=\"fifo.png\">"_s << Setup([](const QDir &root) {
        return ::mkfifo(QFile::encodeName(root.filePath(u"source/teoria/fifo.png"_s)).constData(), 0600) == 0;
    }) << Finding { Message::NotRegularFile, u"source/teoria/fifo.png"_s, {} }
                                         << u"unreadable"_s << 1;
    QTest::addRow("a picture past the bound")
        << u"<img src=\"huge.png\">"_s << Setup([](const QDir &root) {
               QFile file(root.filePath(u"source/teoria/huge.png"_s));
               // Sets the length to one byte past the limit without writing content, so the row
               // stays quick.
               return file.open(QIODevice::WriteOnly) && file.resize(kMaxSourceFile + 1);
           })
        << Finding { Message::SourceTooLarge, u"source/teoria/huge.png"_s,
               { QString::number(kMaxSourceFile / (1024 * 1024)) } }
        << u"unreadable"_s << 1;
    QString pictures;
    // The loop includes its upper limit and so makes one picture more than kMaxPackedParts. The
    // page takes a place too, which leaves room for kMaxPackedParts - 1 pictures. Two are left
    // over, yet a single finding is expected.
    for (int n = 0; n <= kMaxPackedParts; ++n)
        pictures += u"<img src=\"p%1.png\">"_s.arg(n);
    QTest::addRow("more pictures than an archive holds") << pictures << Setup([](const QDir &root) {
        for (int n = 0; n <= kMaxPackedParts; ++n) {
            if (!write(root.filePath(u"source/teoria/p%1.png"_s.arg(n)), QByteArray::number(n)))
                return false;
        }
        return true;
    }) << Finding { Message::TooManyParts, page, { QString::number(kMaxPackedParts) } }
                                                         << u"missing-part"_s << kMaxPackedParts;
    // Two pictures fill the archive all but a little; a third larger than that is too much.
    QTest::addRow("pictures past the archive's bound")
        << u"<img src=\"a.png\"><img src=\"b.png\"><img src=\"c.png\">"_s << Setup([](const QDir &root) {
               QFile a(root.filePath(u"source/teoria/a.png"_s));
               QFile b(root.filePath(u"source/teoria/b.png"_s));
               // The sizes of a and b leave exactly 1000 bytes below the archive's limit. c is
               // 1000 bytes and would fit alone, but the page needs room as well. The archive ends
               // up with three parts: the page, a and b.
               return a.open(QIODevice::WriteOnly) && a.resize(kMaxSourceFile) && b.open(QIODevice::WriteOnly)
                   && b.resize(kMaxArchiveBytes - kMaxSourceFile - 1000)
                   && write(root.filePath(u"source/teoria/c.png"_s), QByteArray(1000, 'c'));
           })
        << Finding { Message::ArchiveTooLarge, page, { QString::number(kMaxArchiveBytes / (1024 * 1024)) } }
        << u"unreadable"_s << 3;
}

void TestContentPack::badReferencesAreFindingsAndNotRead()
{
    QFETCH(QString, body);
    QFETCH(Setup, setup);
    QFETCH(Finding, expected);
    QFETCH(QString, kind);
    QFETCH(int, parts);
    QVERIFY(writeNewSources(m_root));
    const QDir root(m_root);
    // Two files with the secret bytes, one beside the handbook folder and one inside it but
    // outside source/. A reference that climbs out would find something to read, so a breach shows
    // in the archive and not merely as a missing file.
    QVERIFY(write(m_dir->filePath(u"secret.png"_s), kSecret));
    QVERIFY(write(path(u"secret.png"_s), kSecret));
    QVERIFY(write(path(u"source/teoria/7.html"_s),
        (u"<html><head><meta charset=utf-8><title>Т</title></head><body><h1>Т</h1>"_s + body
            + u"</body></html>"_s)
            .toUtf8()));
    // Runs last, so a row's setup works on the finished sources and may rely on secret.png being
    // there.
    QVERIFY(setup(root));

    const Run run = pack(m_root);
    QList<Finding> findings = run.findings();
    // A folder that is a link is said once more, for itself.
    findings.removeAll(Finding { Message::SourceIsLink, u"source/teoria/pics"_s, {} });
    // An exact list: the bad reference gives one finding, and the rest of the new handbook gives
    // none.
    QCOMPARE(findings, QList<Finding>({ expected }));
    QCOMPARE(kindName(expected.kind()), kind);
    // The page is still built, without what it may not have.
    const PackedFile *packed = run.target(u"teoria/7.mht"_s);
    QVERIFY(packed && packed->written);
    QCOMPARE(packed->parts, parts);
    // The parts are searched after decoding. In the raw archive the bytes could be hidden by the
    // transfer encoding.
    for (const QByteArray &part : partsOf(path(u"teoria/7.mht"_s)))
        QVERIFY(!part.contains(kSecret));
    // The program says it in check's form, for scripts too.
    QByteArray printed;
    // Packs the same folder a second time, now over the files of the first run. The JSON output
    // has one finding per line, so the expected line is looked for whole.
    QCOMPARE(tool({ u"pack"_s, u"--json"_s, m_root }, &printed), kExitFindings);
    QVERIFY2(printed.split('\n').contains(findingJson(expected, Language::Russian)), printed.constData());
}

void TestContentPack::findingsOfAPageAreBounded()
{
    QVERIFY(writeNewSources(m_root));
    QByteArray body = "<html><body>";
    // There are kMaxPageFindings + 5 different missing pictures: same.png, counted once for its
    // 1000 uses, and kMaxPageFindings + 4 numbered ones.
    for (int n = 0; n < 1000; ++n)
        body += "<img src=\"same.png\">"; // one finding, however often
    for (int n = 0; n < kMaxPageFindings + 4; ++n)
        body += "<img src=\"m" + QByteArray::number(n) + ".png\">";
    QVERIFY(write(path(u"source/teoria/7.html"_s), body + "</body></html>"));

    const QList<Finding> findings = pack(m_root).findings();
    // The limit's worth of findings is kept and one more closes the list. Its argument is the
    // number left out: kMaxPageFindings + 5 less kMaxPageFindings gives 5.
    QCOMPARE(findings.size(), kMaxPageFindings + 1);
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    QCOMPARE(
        findings.first(), (Finding { Message::SourceMissing, u"source/teoria/7.html"_s, { u"same.png"_s } }));
    QCOMPARE(findings.last(), (Finding { Message::MoreFindings, u"source/teoria/7.html"_s, { u"5"_s } }));
}

void TestContentPack::pagesPastTheBoundsAreNotBuilt_data()
{
    QTest::addColumn<QByteArray>("reference");
    QTest::addColumn<int>("count"); // how often the page holds it
    // Held as an int and cast back from the finding's message when compared.
    QTest::addColumn<int>("message"); // the finding that says why the page is not built

    const int notShown = int(Message::ArchiveNotShown);
    const int tooMany = int(Message::TooManyReferences);
    // One past the limit, the smallest count that has to be refused. The reference limit gets the
    // same treatment in the rows below.
    const int fetched = int(kMaxFetchedReferences) + 1;
    // The picture is a single file and would be a single part, so it is the number of uses that
    // goes over the limit.
    QTest::addRow("one picture, shown more often than the viewer fetches")
        << QByteArray("<img src=\"a.png\">") << fetched << notShown;
    // A reference that is refused and left in the page still counts as a fetch, although it adds
    // nothing to the archive.
    QTest::addRow("pictures out of source/, left as written")
        << QByteArray("<img src=\"C:/\">") << fetched << notShown;
    QTest::addRow("more links than a page may hold")
        << QByteArray("<a href=\"8.html\">8</a>") << int(kMaxPageReferences) + 1 << tooMany;
    // Here the page holds one attribute, so count is 1 and the many references come from the
    // candidates inside it.
    QTest::addRow("a srcset of more candidates than a page may hold") << QByteArray("<img srcset=\"")
            + QByteArray("a.png 1x,").repeated(int(kMaxPageReferences) + 1)
            + "\">" << 1 << tooMany;
}

void TestContentPack::pagesPastTheBoundsAreNotBuilt()
{
    QFETCH(QByteArray, reference);
    QFETCH(int, count);
    QFETCH(int, message);
    QVERIFY(writeNewSources(m_root));
    QVERIFY(write(path(u"source/teoria/a.png"_s), "PNG"));
    QVERIFY(write(path(u"source/teoria/7.html"_s),
        "<html><head><title>7</title></head><body>" + reference.repeated(count) + "</body></html>"));

    const Run run = pack(m_root);
    const PackedFile *packed = run.target(u"teoria/7.mht"_s);
    // Reported but not written: the packer still hands over an entry for the page, and its
    // findings say why there is no archive.
    QVERIFY(packed && !packed->written);
    // Looks for the one message among the page's findings, because others may stand beside it,
    // such as those for pictures outside source/.
    QVERIFY(std::any_of(packed->findings.cbegin(), packed->findings.cend(),
        [message](const Finding &finding) { return int(finding.message) == message; }));
    QVERIFY(!QFileInfo::exists(path(u"teoria/7.mht"_s)));
    QCOMPARE(tool({ u"pack"_s, m_root }), kExitFindings);
}

void TestContentPack::startPageStaysPlainWithItsFiles()
{
    QVERIFY(writeNewSources(m_root));
    const QByteArray logo = "\x89PNG the school's logo";
    QVERIFY(write(path(u"source/teoria/Эмблема школы/logo.png"_s), logo));
    // Its style sheet names the logo in another case, as pages written on Windows do.
    QVERIFY(
        write(path(u"source/teoria/start.css"_s), "body { background: url(\"эмблема школы/LOGO.png\") }"));
    QVERIFY(write(path(u"source/teoria/INDEX.HTML"_s),
        u"<html><head><meta charset=utf-8><title>Старт</title><link rel=stylesheet href=start.css></head>"
        "<body><img src=\"Эмблема школы/logo.png\"><a href=\"7.html#a\">7</a> <a href=\"00.html\">00</a>"
        "</body></html>"_s.toUtf8()));

    const Run run = pack(m_root);
    QCOMPARE(run.findings(), QList<Finding>());
    // The three are start.css and the logo under both spellings, the one the page uses and the one
    // the style sheet uses. The start page itself is not counted.
    QCOMPARE(run.report.copied, 3);
    const QByteArray start = readAll(path(u"teoria/INDEX.HTML"_s));
    QVERIFY(start.startsWith("<html>"));
    QVERIFY(start.contains("href=\"7.mht#a\""));
    QVERIFY(start.contains("href=\"00.mht\""));
    // The start page is plain HTML opened from disk, so nothing translates names for it. On a file
    // system that tells case apart, both spellings need a file of their own.
    QCOMPARE(readAll(path(u"teoria/Эмблема школы/logo.png"_s)), logo);
    QCOMPARE(readAll(path(u"teoria/эмблема школы/LOGO.png"_s)), logo);
    QVERIFY(QFileInfo::exists(path(u"teoria/start.css"_s)));
    // As the program shows it: its pictures beside it, its links leading to pages.
    QCOMPARE(tool({ u"index"_s, m_root }), kExitClean);
    QCOMPARE(checkContentFolder(m_root).findings, QList<Finding>());
}

void TestContentPack::sameSourcesGiveTheSameBytes()
{
    QVERIFY(writeNewSources(m_root));
    QVERIFY(addFixture(m_root, u"utf8"_s));
    const QString other = m_dir->filePath(u"elsewhere/копия"_s);
    // Only source/ is copied, so the second folder is built from nothing under a longer path with
    // Cyrillic letters in it.
    QVERIFY(fixture::copyTree(path(u"source"_s), other + u"/source"_s));
    QCOMPARE(pack(m_root).report.errors, 0);
    QCOMPARE(pack(other).report.errors, 0);

    // The same bytes in another folder, at another time: no path, date or random boundary.
    QDirIterator it(path(u"teoria"_s), { u"*.mht"_s }, QDir::Files);
    int archives = 0;
    while (it.hasNext()) {
        const QString archive = it.next();
        QCOMPARE(readAll(archive), readAll(other + u"/teoria/"_s + it.fileName()));
        ++archives;
    }
    // A fixed count, so that an empty or half-built folder cannot pass the loop above unnoticed.
    QCOMPARE(archives, 40);
    // Another picture, another archive (and boundary).
    const QByteArray before = readAll(path(u"teoria/10.mht"_s));
    QVERIFY(write(path(u"source/teoria/pics/big.png"_s), "other bytes"));
    QCOMPARE(pack(m_root).report.errors, 0);
    const QByteArray after = readAll(path(u"teoria/10.mht"_s));
    QVERIFY(after != before);
    // Compares the head of each archive, up to the first blank line, where the boundary is
    // declared. A difference there shows that the boundary follows from the content; the changed
    // picture alone would alter just the body.
    QVERIFY(after.left(after.indexOf("\r\n\r\n")) != before.left(before.indexOf("\r\n\r\n")));
}

void TestContentPack::writesOnlyInsideTheFolder_data()
{
    // The columns linked and folder together give three cases: teoria itself as a link to a
    // folder, an archive's name as a link to a file, and an archive's name as a link to a file
    // that does not exist.
    QTest::addColumn<QString>("linked"); // below the content folder, a link to a place outside
    QTest::addColumn<bool>("folder"); // the outside place is a folder, else a file
    QTest::addColumn<Finding>("expected");

    QTest::addRow("a content folder that is a link")
        << u"teoria"_s << true << Finding { Message::FileLinkOnTheWay, u"teoria/1.mht"_s, { u"teoria"_s } };
    QTest::addRow("an archive's name taken by a link")
        << u"teoria/1.mht"_s << false << Finding { Message::FileNotReplaced, u"teoria/1.mht"_s, {} };
    QTest::addRow("an archive's name taken by a dangling link")
        << u"teoria/1.mht"_s << true << Finding { Message::FileNotReplaced, u"teoria/1.mht"_s, {} };
}

void TestContentPack::writesOnlyInsideTheFolder()
{
    QFETCH(QString, linked);
    QFETCH(bool, folder);
    QFETCH(Finding, expected);
    QVERIFY(writeNewSources(m_root));
    const QString outside = m_dir->filePath(u"outside"_s);
    if (folder)
        QVERIFY(QDir().mkpath(outside));
    else
        QVERIFY(write(outside, kSecret));
    // The link's parent must exist before the link can be made. For "teoria/1.mht" this creates
    // teoria; for "teoria" it is the handbook folder, which is already there.
    QVERIFY(QDir().mkpath(QFileInfo(path(linked)).absolutePath()));
    // A dangling link: it names a file in a folder that is there, but not the file.
    QVERIFY(QFile::link(linked.contains(u'/') && folder ? outside + u"/made.mht"_s : outside, path(linked)));

    const Run run = pack(m_root);
    // Looks for the expected finding among the others. With teoria as a link no page can be
    // written, so page 1 is not the only one to be reported.
    QVERIFY(run.findings().contains(expected));
    // A dangling link that was followed would create made.mht in the outside folder, so that
    // folder has to stay empty, hidden files included. An outside file has to keep its bytes.
    if (folder)
        QCOMPARE(
            QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    else
        QCOMPARE(readAll(outside), kSecret);
    // The link must also survive. Replacing it by a regular file would leave the outside place
    // unchanged and pass the check above.
    QVERIFY(QFileInfo(path(linked)).isSymLink());
}

void TestContentPack::leavesSourcesAndBuiltPagesAlone_data()
{
    QTest::addColumn<Setup>("setup"); // after the sources of a new handbook
    QTest::addColumn<QString>("kept"); // a file that must start as `start` says once pack is done
    QTest::addColumn<QByteArray>("start");
    // Lists the FileTaken findings alone; other messages a setup may cause are filtered out by the
    // test.
    QTest::addColumn<QList<Finding>>("expected"); // of the files not written for it

    const QByteArray stale = "STALE COPY OF AN ARCHIVE";
    const QByteArray archive = "From: <Saved by handbook-content>";
    // Pages sort after teoria/7.html, so a copy made for them comes after the archive.
    QTest::addRow("a folder source/source/ leads a page and a copy into the sources")
        << Setup([](const QDir &root) {
               // A file below source/ is built to the same path without that first folder.
               // source/source/teoria/INDEX.HTML would therefore land on source/teoria/INDEX.HTML,
               // which is a source. Both ways there are refused: the archive made from it as a
               // page and the copy made for the picture.
               return write(root.filePath(u"source/source/teoria/INDEX.HTML"_s), "HOSTILE")
                   && write(root.filePath(u"source/teoria/INDEX.HTML"_s),
                       "<html><body><img src=\"../source/teoria/INDEX.HTML\"></body></html>");
           })
        << u"source/teoria/INDEX.HTML"_s << QByteArray("<html><body><img src=")
        << QList<Finding> { { Message::FileTaken, u"source/teoria/INDEX.mht"_s, {} },
               { Message::FileTaken, u"source/teoria/INDEX.HTML"_s, {} } };
    QTest::addRow("a link to the archive a page becomes, a stale copy of it in source/") << Setup(
        [stale](const QDir &root) {
            // The link to 7.mht already names the archive that 7.html becomes, so the stale file
            // of that name in source/ needs no copy and no finding arises. Had it been copied, the
            // archive would start with the stale text.
            return write(root.filePath(u"source/teoria/7.mht"_s), stale)
                && write(root.filePath(u"source/teoria/9.html"_s), "<title>9</title><a href=\"7.mht\">7</a>");
        }) << u"teoria/7.mht"_s << archive << QList<Finding>();
    QTest::addRow("the start page shows a file at the place of an archive")
        << Setup([stale](const QDir &root) {
               // Shown as a picture, 7.mht asks to be copied to a place that already belongs to a
               // built archive. The archive stays and the copy is reported.
               return write(root.filePath(u"source/teoria/7.mht"_s), stale)
                   && write(root.filePath(u"source/teoria/INDEX.HTML"_s), "<html><body><img src=\"7.mht\">");
           })
        << u"teoria/7.mht"_s << archive << QList<Finding> { { Message::FileTaken, u"teoria/7.mht"_s, {} } };
}

void TestContentPack::leavesSourcesAndBuiltPagesAlone()
{
    QFETCH(Setup, setup);
    QFETCH(QString, kept);
    QFETCH(QByteArray, start);
    QFETCH(QList<Finding>, expected);
    QVERIFY(writeNewSources(m_root));
    QVERIFY(setup(QDir(m_root)));

    const Run run = pack(m_root);
    QList<Finding> taken;
    for (const Finding &finding : run.findings()) {
        // Other findings are passed over, so a row speaks only about places that were already
        // taken.
        if (finding.message == Message::FileTaken)
            taken.append(finding);
    }
    QCOMPARE(taken, expected);
    // Compares the beginning of the file, which is enough to tell the original from the text that
    // would have replaced it. On failure the first 80 bytes are printed.
    QVERIFY2(readAll(path(kept)).startsWith(start), readAll(path(kept)).left(80).constData());
}

void TestContentPack::foldersWithoutSources_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<Finding>>("expected");

    // A handbook without source/ is told apart from one with bad sources: the exit status is
    // kExitUnusable and there is no finding.
    QTest::addRow("no source folder") << Setup([](const QDir &root) { return root.mkpath(u"teoria"_s); })
                                      << kExitUnusable << QList<Finding>();
    QTest::addRow("source/ is a link") << Setup([](const QDir &root) {
        // The real sources are complete and lie beside the handbook folder. The link to them gives
        // one finding for source/ itself, and nothing is said about the pages behind it.
        return writeNewSources(root.filePath(u"../real"_s))
            && QFile::link(root.filePath(u"../real/source"_s), root.filePath(u"source"_s));
    }) << kExitFindings << QList<Finding> { { Message::SourceIsLink, u"source"_s, {} } };
    QTest::addRow("a source page that is a link")
        << Setup([](const QDir &root) {
               // One link gives two findings: the page itself is not read, and the start page's
               // reference to 5.html leads through it. They are expected in this order.
               return writeNewSources(root.path()) && QFile::remove(root.filePath(u"source/teoria/5.html"_s))
                   && QFile::link(
                       root.filePath(u"source/teoria/6.html"_s), root.filePath(u"source/teoria/5.html"_s));
           })
        << kExitFindings
        << QList<Finding> { { Message::SourceIsLink, u"source/teoria/5.html"_s, {} },
               { Message::SourceThroughLink, u"source/teoria/INDEX.HTML"_s, { u"5.html"_s } } };
    QTest::addRow("a FIFO named as a source page") << Setup([](const QDir &root) {
        // The FIFO is found by listing the folder, as no page refers to x.html. Its type has to be
        // checked before it is opened, since opening it for reading would wait for a writer.
        return writeNewSources(root.path())
            && ::mkfifo(QFile::encodeName(root.filePath(u"source/teoria/x.html"_s)).constData(), 0600) == 0;
    }) << kExitFindings << QList<Finding> { { Message::NotRegularFile, u"source/teoria/x.html"_s, {} } };
    QTest::addRow("two pages that become one archive")
        << Setup([](const QDir &root) {
               // 5.html and 5.HTM would both become teoria/5.mht. The finding stands at 5.html and
               // names the other page and the archive they share.
               return writeNewSources(root.path())
                   && write(root.filePath(u"source/teoria/5.HTM"_s), "<title>x</title>");
           })
        << kExitFindings
        << QList<Finding> { { Message::SourceClash, u"source/teoria/5.html"_s,
               { u"source/teoria/5.HTM"_s, u"teoria/5.mht"_s } } };
    QTest::addRow("a source page past the bound")
        << Setup([](const QDir &root) {
               QFile file(root.filePath(u"source/teoria/5.html"_s));
               // The order matters: the sources are written first, then 5.html is opened, which
               // empties it, and stretched to one byte past the limit. Unlike the page that is a
               // link, this one draws no second finding from the start page's link to it.
               return writeNewSources(root.path()) && file.open(QIODevice::WriteOnly)
                   && file.resize(kMaxSourceFile + 1);
           })
        << kExitFindings
        << QList<Finding> { { Message::SourceTooLarge, u"source/teoria/5.html"_s,
               { QString::number(kMaxSourceFile / (1024 * 1024)) } } };
}

void TestContentPack::foldersWithoutSources()
{
    QFETCH(Setup, setup);
    QFETCH(int, status);
    QFETCH(QList<Finding>, expected);
    // Some setups write straight into the handbook folder or place a link there, so it must exist
    // first.
    QVERIFY(QDir().mkpath(m_root));
    QVERIFY(setup(QDir(m_root)));
    // The findings come from a direct run and the exit status from a second run of the command
    // over the same folder, so both must hold when packing is repeated.
    QCOMPARE(pack(m_root).findings(), expected);
    QCOMPARE(tool({ u"pack"_s, m_root }), status);
}

// Makes a main function with QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestContentPack)
#include "tst_content_pack.moc"
