/*
 * Builds small MIME archives in memory, runs them through parseArchive and ServedArchive::build,
 * and checks the served paths, the rewritten references, the content types and the cost. The input
 * comes from archiveWith, archiveOf and htmlPart, and costBound gives the ceiling a built archive
 * is held to. The tests of the store go one step further: they turn a file path into a URL,
 * resolve that to a key, build the archive under the key's prefix and insert it with a stamp of
 * the file, in that order. The tests share no objects; the one that changes the process's current
 * folder puts it back.
 */
#include "archive/archive_store.h"
#include "archive/mhtml_archive.h"
#include "archive/served_archive.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace handbook;

namespace {

const QString kPrefix = QStringLiteral("handbook://pages/k");

// A word-processor archive: the page, and a picture with both a location and a Content-ID,
// and a picture that came from the web.
QByteArray archiveWith(const QByteArray &html)
{
    // The base64 text decodes to the eight-byte PNG signature, which partsByLocation looks for to
    // prove the transfer encoding was undone. The charset stands in quotes here so that the same
    // test can see them dropped. The web picture has no Content-ID and can be reached by its
    // location alone.
    return "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n"
           "--b\r\nContent-Location: file:///C:/D/p.htm\r\nContent-Type: text/html; "
           "charset=\"windows-1251\"\r\n\r\n"
        + html
        + "\r\n--b\r\nContent-Location: file:///C:/D/p.files/img.png\r\nContent-ID: <img1>\r\n"
          "Content-Transfer-Encoding: base64\r\nContent-Type: image/png\r\n\r\niVBORw0KGgo=\r\n"
          "--b\r\nContent-Location: http://example.com/a.png\r\nContent-Type: "
          "image/png\r\n\r\nPNG\r\n--b--\r\n";
}

// An archive of the given parts, each "headers\r\n\r\nbody".
QByteArray archiveOf(const QList<QByteArray> &parts, const QByteArray &headers = {})
{
    // The extra headers are spliced in before Content-Type, so a caller's text must end in its own
    // line break, as the Content-Base rows do; without it the two headers would run together.
    QByteArray out
        = "MIME-Version: 1.0\r\n" + headers + "Content-Type: multipart/related; boundary=\"b\"\r\n\r\n";
    // The line break after a part belongs to the next delimiter in MIME, not to the body. That is
    // why partsByLocation can compare a body with "<p>first</p>" exactly, without trimming.
    for (const QByteArray &part : parts)
        out += "--b\r\n" + part + "\r\n";
    return out + "--b--\r\n";
}

// The result has the shape archiveOf expects of a part: headers, an empty line, then the body,
// with no line break added at the end.
QByteArray htmlPart(const QByteArray &location, const QByteArray &body)
{
    return "Content-Location: " + location + "\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + body;
}

// What served_archive.h promises an archive of `input` bytes costs at most.
qint64 costBound(qsizetype input, qsizetype parts)
{
    // The factor 4 fits paths held in two spellings at two bytes a character, as costCountsLayout
    // measures them. The input is widened to 64 bits before it is doubled.
    return 2 * qint64(input) + kRewriteAllowance + 4 * kMaxLayoutChars + parts * kPartCostBound + kFixedCost;
}

} // namespace

// Qt Test pairs the slots by name: a slot ending in _data fills a table, and the slot without that
// ending runs once for each row and reads the columns with QFETCH. A renamed slot must keep its
// partner's name in step.
class tst_ServedArchive final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void references_data();
    void references();
    void charset_data();
    void charset();
    void partsByLocation();
    void dotSegmentsNameNothing_data();
    void dotSegmentsNameNothing();
    void bounds_data();
    void bounds();
    void costCountsLayout();
    void evictedLayoutGoes();
    void budget_data();
    void budget();
};

// The first column is the body put into the main page of archiveWith, the second that page as
// served. The test trims the served body, so an expected text must not end in a line break.
void tst_ServedArchive::references_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("served");

    const QByteArray img = "handbook://pages/k/C:/D/p.files/img.png";
    QTest::addRow("cid") << QByteArray("<img src=\"cid:img1\">") << "<img src=\"" + img + "\">";
    // Pages longer than the rewriter's window of a few megabytes: every reference in each
    // window, none lost or doubled where one window ends and the next begins.
    const QByteArray paragraph = "<p>" + QByteArray(200, 't') + "</p><a href=\"cid:img1\">x</a>\r\n";
    const QByteArray link = "<a href=\"" + img + "\">x</a>";
    // A line is 233 bytes, so 40,000 of them make about 9.3 MB, enough to cross several window
    // ends. The pattern is copied first because replace() changes the array it is called on.
    QTest::addRow("long page, a reference in every line") << paragraph.repeated(
        40000) << QByteArray(paragraph).replace("cid:img1", img.constData()).repeated(40000).trimmed();
    const QByteArray plain = "<p>" + QByteArray(200, 't') + "</p>\r\n";
    // The only reference comes after some 8.4 MB of plain text, so windows that hold nothing to
    // rewrite must still be passed on whole and in order.
    QTest::addRow("long page, one reference after windows of none")
        << plain.repeated(40000) + "<a href=\"cid:img1\">x</a>" << plain.repeated(40000) + link;
    QTest::addRow("long page, nothing to rewrite")
        << plain.repeated(40000) << plain.repeated(40000).trimmed();
    QTest::addRow("file:///C:/") << QByteArray("<img src=\"file:///C:/D/p.files/img.png\">")
                                 << "<img src=\"" + img + "\">";
    // The localhost form names the same file as the form with an empty host. The single quotes of
    // the page are kept.
    QTest::addRow("file://localhost/")
        << QByteArray("<img src='file://localhost/C:/D/p.files/img.png'>") << "<img src='" + img + "'>";
    // The value gains quotes when it is rewritten, and its backslashes become slashes, so the path
    // matches the part's location.
    QTest::addRow("bare C:\\, unquoted")
        << QByteArray("<img src=C:\\D\\p.files\\img.png>") << "<img src=\"" + img + "\">";
    QTest::addRow("namespaced attribute")
        << QByteArray("<v:imagedata o:href=\"cid:img1\"/>") << "<v:imagedata o:href=\"" + img + "\"/>";
    QTest::addRow("CSS url() in a style attribute") << QByteArray("<div style=\"background:url(cid:img1)\">")
                                                    << "<div style=\"background:url(\"" + img + "\")\">";
    // A web location is served below "/-/", with the scheme and the host as path segments. Only
    // the exact address of a part is mapped this way; the example.org link further down stays as
    // it is.
    QTest::addRow("exact web location of a part")
        << QByteArray("<img src=\"http://example.com/a.png\">")
        << QByteArray("<img src=\"handbook://pages/k/-/http/example.com/a.png\">");
    // No prefix is added: a relative reference already resolves against the page's own served
    // path. Only the backslash changes, and the file need not be a part of the archive.
    QTest::addRow("relative with backslashes")
        << QByteArray("<a href=\"p.files\\x.htm\">") << QByteArray("<a href=\"p.files/x.htm\">");
    // Its bytes read as 8-bit text hold a reference; rewriting it would break every character.
    QTest::addRow("UTF-16 page stays byte for byte")
        << QByteArray("\xff\xfe<img src=\"cid:img1\">") << QByteArray("\xff\xfe<img src=\"cid:img1\">");
    // Only the start of the address is replaced; the four name bytes pass through without being
    // decoded or percent-encoded. The target is no part of this archive, yet the link is still
    // moved below the prefix.
    QTest::addRow("Cyrillic file name in windows-1251 stays byte for byte")
        << QByteArray("<a href=\"file:///C:/D/\xc3\xe8\xe4\xf0.mht\">")
        << QByteArray("<a href=\"handbook://pages/k/C:/D/\xc3\xe8\xe4\xf0.mht\">");
    // Left alone: the web, shares, scripts, and attributes that only look like references.
    for (const char *same : { "<a href=\"http://example.org/\">", "<a href=\"file://server/share/x.htm\">",
             "<a href=\"javascript:void(0)\">", "<img data-src=\"file:///C:/x.png\">",
             "<p>file:///C:/D/p.files/img.png</p>" })
        QTest::addRow("unchanged: %s", same) << QByteArray(same) << QByteArray(same);
}

void tst_ServedArchive::references()
{
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, served);
    const auto archive
        = ServedArchive::build(parseArchive(archiveWith(html)), kPrefix, QStringLiteral("p.mht"));
    // Checked first, so that a page refused as a whole is not mistaken for one with a wrong path
    // or body.
    QVERIFY(!archive->isError());
    QCOMPARE(archive->layout()->mainPath, QStringLiteral("/C:/D/p.htm"));
    const ServedPart *page = archive->part(QStringLiteral("/C:/D/p.htm"));
    QVERIFY(page);
    QCOMPARE(page->body.trimmed(), served);
}

// An empty first column stands for a part whose header names no charset. The rows go down the
// order of sources: the header, the <meta> tag, then the bytes themselves.
void tst_ServedArchive::charset_data()
{
    QTest::addColumn<QByteArray>("declared");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("charset");

    // These bytes cannot be UTF-8: 0xCF opens a two-byte sequence, but 0xEE after it is no
    // continuation byte. That is what sends the rows without a usable name to windows-1251.
    const QByteArray cp1251 = "<p>\xcf\xee\xe3\xf0\xf3\xe7\xf7\xe8\xea</p>";
    QTest::addRow("part header") << QByteArray("windows-1251") << cp1251 << QByteArray("windows-1251");
    QTest::addRow("unknown in the header, bytes not UTF-8")
        << QByteArray("x-no-such-charset") << cp1251 << QByteArray("windows-1251");
    // The body holds the same windows-1251 bytes, yet koi8-r is expected: a charset the page names
    // is taken before any guess from its bytes.
    QTest::addRow("only in <meta>") << QByteArray()
                                    << "<meta http-equiv=Content-Type content=\"text/html; charset=koi8-r\">"
            + cp1251 << QByteArray("koi8-r");
    QTest::addRow("none, valid UTF-8")
        << QByteArray() << QByteArray("<p>\xd0\x9f\xd0\xbe</p>") << QByteArray("utf-8");
    QTest::addRow("none, not UTF-8") << QByteArray() << cp1251 << QByteArray("windows-1251");
}

void tst_ServedArchive::charset()
{
    QFETCH(QByteArray, declared);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, charset);
    QCOMPARE(htmlCharset(declared, body), charset);
}

void tst_ServedArchive::partsByLocation()
{
    const auto archive
        = ServedArchive::build(parseArchive(archiveWith("<p>x</p>")), kPrefix, QStringLiteral("p.mht"));
    // Windows file names: any case finds the part; the charset goes out unquoted.
    const ServedPart *picture = archive->part(QStringLiteral("/c:/d/P.FILES/IMG.PNG"));
    // The name was asked for in another case than the archive wrote it, so a null here means the
    // lookup has become case-sensitive.
    QVERIFY(picture);
    QCOMPARE(picture->contentType, QByteArray("image/png"));
    QCOMPARE(picture->body.left(4), QByteArray("\x89PNG"));
    QCOMPARE(archive->part(QStringLiteral("/C:/D/p.htm"))->contentType,
        QByteArray("text/html; charset=windows-1251"));
    QVERIFY(archive->part(QStringLiteral("/-/http/example.com/a.png")));
    // A path that no part has gives null, not the main page or an error page.
    QVERIFY(!archive->part(QStringLiteral("/C:/D/p.files/other.png")));

    // Two parts at one location, in any case: the first written is served, as in a browser.
    const auto twice
        = ServedArchive::build(parseArchive(archiveOf({ htmlPart("file:///C:/D/p.htm", "<p>first</p>"),
                                   htmlPart("file:///c:/d/P.HTM", "<p>second</p>") })),
            kPrefix, QStringLiteral("p.mht"));
    QVERIFY(!twice->isError());
    // Asking in the spelling of the second part must not bring up its body either: both spellings
    // fold to one path, and that path already belongs to the first part.
    QCOMPARE(twice->part(QStringLiteral("/C:/D/p.htm"))->body, QByteArray("<p>first</p>"));
    QCOMPARE(twice->part(QStringLiteral("/c:/d/P.HTM"))->body, QByteArray("<p>first</p>"));
}

void tst_ServedArchive::dotSegmentsNameNothing_data()
{
    QTest::addColumn<QString>("path"); // below the archive's key, as written in the URL
    QTest::addColumn<bool>("unpacked");

    // Each path is tried with and without a cached archive, since the store can tell paths apart
    // by an archive's layout only once it is unpacked. The last path would name the main page if
    // the dot were simply dropped.
    for (const bool unpacked : { false, true }) {
        const char *state = unpacked ? "unpacked" : "not unpacked yet";
        QTest::addRow("encoded .., %s", state) << QStringLiteral("/%2E%2E/other/x.mht") << unpacked;
        QTest::addRow("encoded .. deeper, %s", state)
            << QStringLiteral("/C:/D/%2e%2e/%2E%2E/x.mht") << unpacked;
        QTest::addRow("encoded ., %s", state) << QStringLiteral("/%2E/C:/D/p.htm") << unpacked;
    }
}

void tst_ServedArchive::dotSegmentsNameNothing()
{
    QFETCH(QString, path);
    QFETCH(bool, unpacked);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("teoria")));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("other")));
    // The files exist so that a refusal is a real result: teoria/../other/x.mht and x.mht would
    // both be found if the dots were followed.
    for (const QString &name :
        { QStringLiteral("teoria/p.mht"), QStringLiteral("other/x.mht"), QStringLiteral("x.mht") }) {
        QFile file(root.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString previous = QDir::currentPath();
    // With the root as current folder, even a relative path such as x.mht that slipped through
    // would hit an existing file and fail the test.
    QVERIFY(QDir::setCurrent(root.path()));
    // Runs on every way out, the early returns of QVERIFY included. It is declared after the
    // temporary folder and so is destroyed before it, which means the process has left the folder
    // by the time it is deleted.
    const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });

    ArchiveStore store;
    // The key comes from a round trip, file to URL and back, so the test does not depend on how
    // keys are made.
    const QString key = store.resolve(store.urlFor(root.filePath(QStringLiteral("teoria/p.mht")))).key;
    if (unpacked)
        store.insert(key,
            ServedArchive::build(parseArchive(archiveWith("<p>x</p>")), ArchiveStore::prefix(key), {}),
            FileStamp::of(store.pathOf(key)));
    // The path is joined on as text, so that its percent escapes reach QUrl just as the row wrote
    // them.
    const PageTarget target = store.resolve(QUrl(ArchiveStore::prefix(key) + path));
    QCOMPARE(target.kind, PageTarget::Kind::None);
    QVERIFY(target.localPath.isEmpty());
}

void tst_ServedArchive::bounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("error"); // the archive shows the error page
    QTest::addColumn<QString>("mainPath");

    const QByteArray main = "file:///C:/D/p.htm";
    // The page is about 4.3 MB: 327,680 tags of 13 bytes. Written out under the prefix and in
    // quotes, each three-character C:/ would take 24, so the references alone would add almost 7
    // MB.
    QTest::addRow("amplification: 4 MB of src=C:/")
        << archiveOf({ htmlPart(main, QByteArray("<img src=C:/>").repeated(320 * 1024)) }) << true
        << QString();
    // Each 12-byte reference becomes the URL of a part at a 2,000-character location.
    const QByteArray far = "file:///C:/" + QByteArray(2000, 'd') + ".png";
    // 300,000 bytes of tags would grow to more than 40 MB, as each of the 20,000 references turns
    // into a URL of 2,026 characters.
    QTest::addRow("short cid: references to a long location")
        << archiveOf({ htmlPart(main, QByteArray("<img src=cid:a>").repeated(20000)),
               "Content-Location: " + far + "\r\nContent-ID: <a>\r\nContent-Type: image/png\r\n\r\nPNG" })
        << true << QString();
    // Each reference grows by 31 bytes, from 8 to 39, or 155,000 bytes over the page. Growth of
    // this size must stay within the rewriter's allowance.
    QTest::addRow("many references, as a real page has them") << archiveWith(
        QByteArray("<p>Text of the page around a picture.</p><img src=\"cid:img1\">").repeated(5000))
                                                              << false << QStringLiteral("/C:/D/p.htm");
    // Each reference the engine fetches is a request of its own; links the reader follows are not.
    const auto numbered = [](const QByteArray &pattern, int count) {
        // Replaces every %N of the pattern with the running number, from 0 to count - 1, so each
        // copy names a different target. A count of 2 on the picture pattern gives p/0.png and
        // p/1.png.
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out += QByteArray(pattern).replace("%N", QByteArray::number(i));
        return out;
    };
    QTest::addRow("fetched references: one past the bound")
        << archiveOf({ htmlPart(main, numbered("<img src=\"p/%N.png\">", kMaxFetchedReferences + 1)) })
        << true << QString();
    QTest::addRow("fetched references: style sheet links past the bound") << archiveOf(
        { htmlPart(main, numbered("<link rel=stylesheet href=\"%N.css\">", kMaxFetchedReferences + 1)) })
                                                                          << true << QString();
    // Neither part passes the bound alone, so the row fails unless the count runs on from one part
    // to the next. The halves are whole-number divisions: they add up to one past the bound only
    // while kMaxFetchedReferences is even.
    QTest::addRow("fetched references: past the bound over the page and its style sheet")
        << archiveOf({ htmlPart(main, numbered("<img src=\"p/%N.png\">", kMaxFetchedReferences / 2 + 1)),
               "Content-Location: file:///C:/D/s.css\r\nContent-Type: text/css\r\n\r\n"
                   + numbered("p%N { background: url(b/%N.png) }", kMaxFetchedReferences / 2) })
        << true << QString();
    QTest::addRow("links the reader follows: not counted")
        << archiveOf({ htmlPart(main, numbered("<a href=\"p/%N.htm\">%N</a> ", 4 * kMaxFetchedReferences)) })
        << false << QStringLiteral("/C:/D/p.htm");
    // An overlong location does not make the archive an error; the page is still served, at "/".
    QTest::addRow("16 KB location: as none")
        << archiveOf({ htmlPart("file:///C:/" + QByteArray(16 * 1024, 'x') + ".htm", "<p>x</p>") }) << false
        << QStringLiteral("/");
    // Short relative locations against a long base: the layout's budget, not the input, bounds it.
    QList<QByteArray> parts { htmlPart("p.htm", "<p>x</p>") };
    // Each served path is over 2,000 characters long, so the 5,000 of them would come to more than
    // 10 million in one spelling, from a few hundred kilobytes of input. The page is the first
    // part, and its path must survive.
    for (int i = 0; i < 5000; ++i)
        parts.append("Content-Location: " + QByteArray::number(i) + "\r\nContent-Type: image/png\r\n\r\nP");
    // A short location resolved against a long base: the served path is past the bound.
    QTest::addRow("location past the bound once resolved: served by number")
        << archiveOf({ htmlPart(QByteArray(30, 'p') + ".htm", "<p>x</p>") },
               "Content-Base: file:///C:/" + QByteArray(2030, 'b') + "/\r\n")
        << false << QStringLiteral("/");
    // The page's path has 2,010 characters and is kept, while the 2,069 of the row before are too
    // many. The two rows hold the path bound between those lengths.
    QTest::addRow("long base, many parts")
        << archiveOf(parts, "Content-Base: file:///C:/" + QByteArray(2000, 'b') + "/\r\n") << false
        << QString(QStringLiteral("/C:/") + QString(2000, u'b') + QStringLiteral("/p.htm"));
}

void tst_ServedArchive::bounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, error);
    QFETCH(QString, mainPath);
    const Archive parsed = parseArchive(bytes);
    const auto archive = ServedArchive::build(parsed, kPrefix, QStringLiteral("p.mht"));
    QCOMPARE(archive->isError(), error);
    // Rows that expect the error page leave the path empty and it is not compared. The cost checks
    // below run for them too.
    if (!error)
        QCOMPARE(archive->layout()->mainPath, mainPath);
    QVERIFY2(archive->cost() <= costBound(bytes.size(), parsed.parts.size()),
        qPrintable(QStringLiteral("%1 bytes cost %2").arg(bytes.size()).arg(archive->cost())));
    // The layout is part of the cost: its paths in UTF-16, both spellings.
    qint64 layout = 0;
    // Sums what the paths take at the least, two bytes for each character of key and value.
    // Together with the check above, this holds the cost between a floor and a ceiling.
    for (auto it = archive->layout()->paths.cbegin(); it != archive->layout()->paths.cend(); ++it)
        layout += 2 * (it.key().size() + it.value().size());
    QVERIFY2(layout <= archive->cost(),
        qPrintable(QStringLiteral("layout %1, cost %2").arg(layout).arg(archive->cost())));
}

void tst_ServedArchive::costCountsLayout()
{
    // The same bodies at short and at long locations: the paths are paid for.
    QList<QByteArray> shortParts { htmlPart("file:///C:/p.htm", "<p>x</p>") };
    // Copied before the loop, so both archives start with the same page and differ only in the
    // locations of their pictures.
    QList<QByteArray> longParts = shortParts;
    const QByteArray folder = QByteArray(1000, 'f');
    for (int i = 0; i < 50; ++i) {
        // Holds the rest of the part from the file name on, headers and body included, so that
        // only a location's beginning is left to put before it.
        const QByteArray name = QByteArray::number(i) + ".png\r\nContent-Type: image/png\r\n\r\nP";
        shortParts.append("Content-Location: file:///C:/" + name);
        longParts.append("Content-Location: file:///C:/" + folder + '/' + name);
    }
    const auto shortArchive = ServedArchive::build(parseArchive(archiveOf(shortParts)), kPrefix, {});
    const auto longArchive = ServedArchive::build(parseArchive(archiveOf(longParts)), kPrefix, {});
    // Makes sure the long locations are really served as written. Were they too long and replaced
    // by short ones, the comparison below would say nothing about the cost of paths.
    QVERIFY(
        longArchive->part(QStringLiteral("/C:/") + QString::fromLatin1(folder) + QStringLiteral("/7.png")));
    // Each path held in UTF-16, in its served and its case-folded spelling.
    QVERIFY2(longArchive->cost() - shortArchive->cost() >= 50 * 1000 * 2 * 2,
        qPrintable(QStringLiteral("%1 against %2").arg(longArchive->cost()).arg(shortArchive->cost())));
}

void tst_ServedArchive::evictedLayoutGoes()
{
    ArchiveStore store;
    // No file needs to exist at these paths: the store gives out a key for the name alone.
    auto keyOf
        = [&](int i) { return store.resolve(store.urlFor(QStringLiteral("/nowhere/%1.mht").arg(i))).key; };
    auto fill = [&](int i) {
        const QString key = keyOf(i);
        store.insert(key,
            ServedArchive::build(parseArchive(archiveWith("<p>x</p>")), ArchiveStore::prefix(key), {}),
            FileStamp::of(store.pathOf(key)));
        return key;
    };
    const QString first = fill(0);
    const QUrl picture(urlBelow(ArchiveStore::prefix(first), QStringLiteral("/C:/D/p.files/img.png")));
    // Shows that the picture resolves while its archive is cached, so the later Unknown can only
    // come from the eviction.
    QCOMPARE(store.resolve(picture).kind, PageTarget::Kind::Part);
    // Inserts kCacheArchives more after the first, one archive too many for the cache, and the
    // oldest has to go.
    for (int i = 1; i <= ArchiveStore::kCacheArchives; ++i)
        fill(i);
    QVERIFY(!store.cached(first));
    // Known, but to be unpacked again before its paths can be told apart.
    QCOMPARE(store.resolve(picture).kind, PageTarget::Kind::Unknown);
    // Eviction drops the unpacked archive but not the link from key to file, which is needed to
    // unpack it again.
    QCOMPARE(store.pathOf(first), QStringLiteral("/nowhere/0.mht"));
}

void tst_ServedArchive::budget_data()
{
    QTest::addColumn<QList<qint64>>("sizes"); // of the archives inserted, in turn
    QTest::addColumn<QList<bool>>("kept"); // whether each is cached after the last

    constexpr qint64 budget = ArchiveStore::kCacheBytes;
    // Its cost is a little above the budget, because the page and the paths come on top of the
    // picture. The newest archive stays even so.
    QTest::addRow("one archive larger than the whole budget stays")
        << QList<qint64> { budget } << QList<bool> { true };
    // The sizes add up to exactly the budget, and the small extra cost of each archive pushes the
    // sum over it. Dropping the first leaves about half, so the other two stay.
    QTest::addRow("the budget in bytes, well below the count")
        << QList<qint64> { budget / 2, budget / 4, budget / 4 } << QList<bool> { false, true, true };
    // Three quarters of the budget plus at most 3 x 4,096 bytes of extras, which the last quarter
    // has to hold.
    QTest::addRow("within the budget all stay")
        << QList<qint64> { budget / 4, budget / 4, budget / 4 } << QList<bool> { true, true, true };
}

void tst_ServedArchive::budget()
{
    QFETCH(QList<qint64>, sizes);
    QFETCH(QList<bool>, kept);
    ArchiveStore store;
    QList<QString> keys;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QString key = store.resolve(store.urlFor(QStringLiteral("/nowhere/%1.mht").arg(i))).key;
        // A picture is served as it is: its bytes are the archive's cost, with a little for the
        // page and the paths.
        const QByteArray bytes = archiveOf({ htmlPart("file:///C:/D/p.htm", "<p>x</p>"),
            "Content-Location: file:///C:/D/a.bin\r\nContent-Type: application/octet-stream\r\n\r\n"
                + QByteArray(sizes.at(i), 'a') });
        const auto archive = ServedArchive::build(parseArchive(bytes), ArchiveStore::prefix(key), {});
        QVERIFY(!archive->isError());
        // The rows rest on these limits: a cost above the size makes sizes that add up to the
        // budget exceed it, and at most 4 KB on top keeps the last row within it.
        QVERIFY2(archive->cost() > sizes.at(i) && archive->cost() <= sizes.at(i) + 4096,
            qPrintable(QString::number(archive->cost())));
        store.insert(key, archive, FileStamp::of(store.pathOf(key)));
        keys.append(key);
    }
    // Asked only after the last insert, since the row describes the final state. Both lists of a
    // row must have the same length.
    for (qsizetype i = 0; i < keys.size(); ++i)
        QVERIFY2(bool(store.cached(keys.at(i))) == kept.at(i), qPrintable(QString::number(i)));
}

// Runs the tests with a QCoreApplication, without a display. The moc file is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_ServedArchive)
#include "tst_served_archive.moc"
