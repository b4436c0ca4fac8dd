// The rules of the viewers' request guard, one row each: which page may request what, and
// the folder it names for the scheme's read of a plain file.

#include "archive/archive_store.h"
#include "archive/mhtml_archive.h"
#include "archive/served_archive.h"
#include "viewer/page_request_guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using handbook::ArchiveStore;
using handbook::PageRequestGuard;
using Info = QWebEngineUrlRequestInfo;
using Headers = QMap<QByteArray, QByteArray>;

namespace {

// Builds a two-part multipart message with boundary "b": an HTML part at the caller's location and
// a picture part whose location is fixed. The blank line after each header block ends the headers,
// and "--b--" closes the message. The fixed picture location is what the rows ask for as
// "/C:/Handbook/pic.png" below an archive's prefix.
QByteArray archive(const QString &location)
{
    return "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/related; boundary=\"b\"; type=\"text/html\"\r\n\r\n"
           "--b\r\nContent-Type: text/html\r\nContent-Location: "
        + location.toUtf8()
        + "\r\n\r\n<html><body>page</body></html>\r\n"
          "--b\r\nContent-Type: image/png\r\nContent-Location: file:///C:/Handbook/pic.png\r\n\r\nPNG\r\n"
          "--b--\r\n";
}

} // namespace

// Both tests are data driven: Qt Test calls the _data slot first, then the slot of the same name
// once for each row. initTestCase() runs before them, so the rows can use the prefixes and files
// it set up; if it fails, no row runs.
class tst_PageRequestGuard final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rules_data();
    void rules();
    void readWithin_data();
    void readWithin();

private:
    // Joins names without normalising them, so "../outside" leads out of the content folder to its
    // sibling. The rows that climb out rely on this.
    QString content(const QString &name) const { return m_root.filePath(QStringLiteral("content/") + name); }
    // The served URL of a path below an archive's key.
    QString below(const QString &archive, const QString &path) const;
    // A URL of the files host, as the viewer shows a plain file of the handbook.
    QString served(const QString &name) const;

    QTemporaryDir m_root;
    // Filled once in initTestCase() and shared by all rows; rules() hands it to each guard.
    ArchiveStore m_store;
    QHash<QString, QString> m_prefixes; // archive name -> its prefix
};

// The path has to bring its own leading slash, since the two strings are simply joined. A name
// missing from m_prefixes yields the bare path with no scheme or host.
QString tst_PageRequestGuard::below(const QString &archive, const QString &path) const
{
    return m_prefixes.value(archive) + path;
}

QString tst_PageRequestGuard::served(const QString &name) const
{
    QUrl url;
    url.setScheme(QStringLiteral("handbook"));
    url.setHost(QStringLiteral("files"));
    // Decoded mode takes the name literally, so a percent sign in it would itself be encoded. An
    // already encoded piece such as "%2E%2E" must therefore be appended to the result, not passed
    // in through the name.
    url.setPath(content(name), QUrl::DecodedMode);
    return url.toString();
}

void tst_PageRequestGuard::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(QDir().mkpath(content(QStringLiteral("teoria"))));
    QVERIFY(QDir().mkpath(content(QStringLiteral("теория 1"))));
    QVERIFY(QDir().mkpath(content(QStringLiteral("poisk"))));
    QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("outside"))));
    // All files get the same archive bytes whatever their extension; the loop further down reads
    // back a.mht and b.mht. The last name resolves from content/../outside to the sibling folder.
    // INDEX.HTML is not created, so the rows that expect a start page to be allowed something also
    // show that the page file itself need not exist.
    for (const QString &name :
        { QStringLiteral("teoria/a.mht"), QStringLiteral("teoria/b.mht"), QStringLiteral("teoria/pic.png"),
            QStringLiteral("teoria/note.txt"), QStringLiteral("teoria/c.mht"),
            QStringLiteral("poisk/notes.txt"), QStringLiteral("../outside/secret.txt") }) {
        QFile file(content(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(archive(QStringLiteral("file:///C:/Handbook/page.htm")));
    }
    // Links on disk: one that stays in the folder, one that leads out of it.
    QVERIFY(
        QFile::link(content(QStringLiteral("teoria/pic.png")), content(QStringLiteral("teoria/alias.png"))));
    // The link's own path lies inside teoria while its target does not, so a check that compares
    // path text alone would let it through.
    QVERIFY(QFile::link(
        m_root.filePath(QStringLiteral("outside/secret.txt")), content(QStringLiteral("teoria/out.png"))));
    // The same for a folder: teoria/up looks like a subfolder but resolves to outside.
    QVERIFY(QFile::link(m_root.filePath(QStringLiteral("outside")), content(QStringLiteral("teoria/up"))));
    // The readWithin rows depend on this working folder: it is the answer for a main frame
    // navigation and the limit beyond which a named folder is refused.
    QVERIFY(QDir::setCurrent(m_root.filePath(QStringLiteral("content"))));

    // Unpacks a and b into the store. Both hold parts at identical locations, so only the prefix
    // tells a part of one from the same part of the other.
    for (const QString &name : { QStringLiteral("a"), QStringLiteral("b") }) {
        const QString path = content(QStringLiteral("teoria/%1.mht").arg(name));
        const QUrl root = m_store.urlFor(path);
        // The key comes from the store itself, and the same key must go into the prefix given to
        // build() and into insert(); otherwise the parts would be filed under a different key than
        // the URLs made by below().
        const QString key = m_store.resolve(root).key;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_store.insert(key,
            handbook::ServedArchive::build(
                handbook::parseArchive(file.readAll()), ArchiveStore::prefix(key), name),
            handbook::FileStamp::of(path));
        m_prefixes.insert(name, ArchiveStore::prefix(key));
    }
    // An archive with a key but not unpacked: as one the cache has let go.
    m_prefixes.insert(QStringLiteral("c"),
        ArchiveStore::prefix(m_store.resolve(m_store.urlFor(content(QStringLiteral("teoria/c.mht")))).key));
}

void tst_PageRequestGuard::rules_data()
{
    // The order of the columns is the order of the values in each row: requested URL, page that
    // asks, resource type, expected answer. The type travels as int and rules() casts it back.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("firstParty");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("allowed");

    const QString pageA = below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/page.htm"));
    const QString start = QUrl::fromLocalFile(content(QStringLiteral("teoria/INDEX.HTML"))).toString();
    const QString file = QUrl::fromLocalFile(content(QStringLiteral("teoria/pic.png"))).toString();
    const QString secret
        = QUrl::fromLocalFile(m_root.filePath(QStringLiteral("outside/secret.txt"))).toString();
    // Only a URL to be judged; rules() passes it to allows() and loads no page.
    const QString web = QStringLiteral("http://127.0.0.1:9/x");

    QTest::newRow("archive page: its own picture")
        << below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/pic.png")) << pageA
        << int(Info::ResourceTypeImage) << true;
    QTest::newRow("archive page: its own part by XHR")
        << below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/pic.png")) << pageA
        << int(Info::ResourceTypeXhr) << true;
    // Allowed although neither part of the archive has "/" as its location.
    QTest::newRow("archive page: its own root") << below(QStringLiteral("a"), QStringLiteral("/")) << pageA
                                                << int(Info::ResourceTypeSubFrame) << true;
    // The prefix is right but no part has this location, so belonging to the same archive is not
    // enough.
    QTest::newRow("archive page: no such part")
        << below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/none.png")) << pageA
        << int(Info::ResourceTypeImage) << false;
    // The part does exist, as b is unpacked too; what differs is the archive it belongs to.
    QTest::newRow("archive page: another archive's part")
        << below(QStringLiteral("b"), QStringLiteral("/C:/Handbook/pic.png")) << pageA
        << int(Info::ResourceTypeXhr) << false;
    // Pairs with the main frame row below, which has the same URL and page but is allowed: a frame
    // may not show another archive, while a navigation may go to it.
    QTest::newRow("archive page: another archive by its file name")
        << below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/b.mht")) << pageA
        << int(Info::ResourceTypeSubFrame) << false;
    // note.txt lies on disk beside a.mht but is not a part of the archive, so being a neighbour on
    // disk gives no access.
    QTest::newRow("archive page: a file beside it")
        << below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/note.txt")) << pageA
        << int(Info::ResourceTypeXhr) << false;
    QTest::newRow("archive page: a key never handed out")
        << QStringLiteral("handbook://pages/0123456789abcdef/") << pageA << int(Info::ResourceTypeXhr)
        << false;
    // The start page may load this very picture by the same URL; an archive page may not.
    QTest::newRow("archive page: a file URL") << file << pageA << int(Info::ResourceTypeImage) << false;
    QTest::newRow("archive page: the web") << web << pageA << int(Info::ResourceTypeImage) << false;
    QTest::newRow("archive page: a beacon") << web << pageA << int(Info::ResourceTypePing) << false;
    QTest::newRow("archive page: goes to another archive")
        << below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/b.mht")) << pageA
        << int(Info::ResourceTypeMainFrame) << true;

    // c has a prefix but nothing was inserted for it, so there is no list of parts to check
    // against. Even the picture path that is allowed for a is refused here, and only the main
    // frame request passes.
    const QString pageC = below(QStringLiteral("c"), QStringLiteral("/C:/Handbook/page.htm"));
    QTest::newRow("archive page let go by the cache: its own part")
        << below(QStringLiteral("c"), QStringLiteral("/C:/Handbook/pic.png")) << pageC
        << int(Info::ResourceTypeImage) << false;
    QTest::newRow("archive page let go by the cache: any path")
        << below(QStringLiteral("c"), QStringLiteral("/C:/Handbook/b.mht")) << pageC
        << int(Info::ResourceTypeSubFrame) << false;
    QTest::newRow("archive page let go by the cache: shown again")
        << pageC << pageC << int(Info::ResourceTypeMainFrame) << true;

    QTest::newRow("start page: a picture beside it") << file << start << int(Info::ResourceTypeImage) << true;
    // alias.png points to teoria/pic.png, so the resolved target is still in the page's folder.
    // This keeps the refusal of out.png from turning into a refusal of all links.
    QTest::newRow("start page: a picture by a link in the folder")
        << QUrl::fromLocalFile(content(QStringLiteral("teoria/alias.png"))).toString() << start
        << int(Info::ResourceTypeImage) << true;
    QTest::newRow("start page: a picture by a link out of the folder")
        << QUrl::fromLocalFile(content(QStringLiteral("teoria/out.png"))).toString() << start
        << int(Info::ResourceTypeImage) << false;
    QTest::newRow("start page: a file outside")
        << secret << start << int(Info::ResourceTypeSubFrame) << false;
    // teoria/.. is the content folder, the next ".." is the temporary root, and from there the
    // path goes down into outside.
    QTest::newRow("start page: climbing out by dot segments")
        << QUrl::fromLocalFile(content(QStringLiteral("teoria/../../outside/secret.txt"))).toString() << start
        << int(Info::ResourceTypeImage) << false;
    // poisk lies inside the content folder, so the limit is the folder of the page, not the whole
    // handbook.
    QTest::newRow("start page: a file of another folder of the handbook")
        << QUrl::fromLocalFile(content(QStringLiteral("poisk/notes.txt"))).toString() << start
        << int(Info::ResourceTypeSubFrame) << false;
    // Same file and page as the allowed picture row; only the resource type differs.
    QTest::newRow("start page: a file in the folder by XHR")
        << file << start << int(Info::ResourceTypeXhr) << false;
    QTest::newRow("start page: an archive's part")
        << below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/pic.png")) << start
        << int(Info::ResourceTypeImage) << false;
    QTest::newRow("start page: the web") << web << start << int(Info::ResourceTypeImage) << false;

    // The start page as the viewer shows it: served by the scheme from its own descriptor.
    const QString servedStart = served(QStringLiteral("teoria/INDEX.HTML"));
    QTest::newRow("served start page: a picture beside it")
        << served(QStringLiteral("teoria/pic.png")) << servedStart << int(Info::ResourceTypeImage) << true;
    QTest::newRow("served start page: a frame of its folder")
        << served(QStringLiteral("teoria/pic.png")) << servedStart << int(Info::ResourceTypeSubFrame) << true;
    QTest::newRow("served start page: a picture by a link out of the folder")
        << served(QStringLiteral("teoria/out.png")) << servedStart << int(Info::ResourceTypeImage) << false;
    QTest::newRow("served start page: a file of another folder of the handbook")
        << served(QStringLiteral("poisk/notes.txt")) << servedStart << int(Info::ResourceTypeSubFrame)
        << false;
    // The encoded dots are added after served() has built its string, so that they reach the guard
    // as "%2E%2E". Decoded, they climb from teoria to the temporary root, as in the file URL row
    // above.
    QTest::newRow("served start page: climbing out by dot segments")
        << served(QStringLiteral("teoria")) + QStringLiteral("/%2E%2E/%2E%2E/outside/secret.txt")
        << servedStart << int(Info::ResourceTypeImage) << false;
    QTest::newRow("served start page: a file in the folder by XHR")
        << served(QStringLiteral("teoria/pic.png")) << servedStart << int(Info::ResourceTypeXhr) << false;
    // The file is allowed to this page under the served URL; the file scheme alone makes the
    // difference.
    QTest::newRow("served start page: the same file as a file URL")
        << file << servedStart << int(Info::ResourceTypeImage) << false;
    QTest::newRow("served start page: an archive's part")
        << below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/pic.png")) << servedStart
        << int(Info::ResourceTypeImage) << false;
    QTest::newRow("archive page: a served file")
        << served(QStringLiteral("teoria/pic.png")) << pageA << int(Info::ResourceTypeImage) << false;

    QTest::newRow("web page: an archive's part")
        << below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/pic.png")) << web
        << int(Info::ResourceTypeImage) << false;
    QTest::newRow("web page: another host of the scheme")
        << QStringLiteral("handbook://other/x") << web << int(Info::ResourceTypeImage) << false;
    // Traffic between web addresses is let through, so the two refusals above come from the
    // handbook scheme of the requested URL.
    QTest::newRow("web page: the web")
        << QStringLiteral("http://127.0.0.1:9/y") << web << int(Info::ResourceTypeImage) << true;
}

void tst_PageRequestGuard::rules()
{
    QFETCH(QString, url);
    QFETCH(QString, firstParty);
    QFETCH(int, type);
    QFETCH(bool, allowed);
    // Each row gets a fresh guard, so rows have only m_store in common.
    const PageRequestGuard guard(m_store, nullptr);
    QCOMPARE(guard.allows(QUrl(url), QUrl(firstParty), Info::ResourceType(type)), allowed);
}

void tst_PageRequestGuard::readWithin_data()
{
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<QString>("folder"); // below the content folder; empty for none

    // Taken from the guard rather than spelled out, so the rows follow a change of the header's
    // name.
    const QByteArray name = PageRequestGuard::readWithinHeader();
    // The header as the guard writes it for a request of the page at `firstParty`.
    const auto written = [&name](const QString &firstParty, Info::ResourceType type) {
        // These rows check the round trip: readWithinFor() writes the value and readWithin() has
        // to read the same folder back.
        return Headers { { name, PageRequestGuard::readWithinFor(QUrl(firstParty), type) } };
    };
    // The header naming a folder below the content folder.
    const auto naming = [this, &name](const QString &folder) {
        // Percent-encoding keeps a non-ASCII path intact in a byte header; "/" is exempted so that
        // the separators stay readable as such.
        return Headers { { name, QUrl::toPercentEncoding(content(folder), "/") } };
    };
    const QString start = served(QStringLiteral("teoria/INDEX.HTML"));
    QTest::addRow("a picture of the start page: its folder")
        << written(start, Info::ResourceTypeImage) << QStringLiteral("teoria");
    // The folder has both Cyrillic letters and a space, so writer and reader must agree on the
    // encoding. The folder exists on disk, the page in it does not.
    QTest::addRow("a frame of a page in a folder of Cyrillic name")
        << written(served(QStringLiteral("теория 1/page.html")), Info::ResourceTypeSubFrame)
        << QStringLiteral("теория 1");
    // The expected folder is "." because an empty string already stands for no folder.
    QTest::addRow("a navigation of the main frame: the working folder")
        << written(start, Info::ResourceTypeMainFrame) << QStringLiteral(".");
    const QString page = below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/page.htm"));
    QTest::addRow("an archive page's request: none") << written(page, Info::ResourceTypeImage) << QString();
    QTest::addRow("no header") << Headers { { "Accept", "image/*" } } << QString();
    // Header names do not depend on letter case but QMap keys do, so a plain lookup by name would
    // miss this entry.
    QTest::addRow("the header in other letter case")
        << Headers { { name.toLower(), naming(QStringLiteral("teoria")).first() } }
        << QStringLiteral("teoria");
    // Two folders that are each acceptable alone give none together, so neither value wins by its
    // order. The row needs a header name with an upper-case letter: otherwise insert() would
    // replace the first entry and leave a single header.
    Headers twice = naming(QStringLiteral("teoria"));
    twice.insert(name.toLower(), naming(QStringLiteral("poisk")).first());
    QTest::addRow("the header twice") << twice << QString();
    // The folder exists, so the refusal comes from where it lies and not from a failed lookup.
    QTest::addRow("a folder outside the working folder") << naming(QStringLiteral("../outside")) << QString();
    QTest::addRow("the file system root") << Headers { { name, "/" } } << QString();
    QTest::addRow("climbing out by dot segments") << naming(QStringLiteral("teoria/../..")) << QString();
    QTest::addRow("a folder that is a link out") << naming(QStringLiteral("teoria/up")) << QString();
    // teoria does exist below the working folder, so what is refused is the relative form itself.
    QTest::addRow("a relative folder") << Headers { { name, "teoria" } } << QString();
    // The path exists and lies within the working folder, but it is not a folder.
    QTest::addRow("a file") << naming(QStringLiteral("teoria/pic.png")) << QString();
    QTest::addRow("empty") << Headers { { name, QByteArray() } } << QString();
}

void tst_PageRequestGuard::readWithin()
{
    // The alias also keeps the comma of QMap's template arguments out of the macro, which would
    // take it for an argument separator.
    QFETCH(Headers, headers);
    QFETCH(QString, folder);
    // The canonical path has links and dot segments resolved, so the comparison holds even if the
    // temporary folder is itself reached through a link.
    const QString expected = folder.isEmpty() ? QString() : QFileInfo(content(folder)).canonicalFilePath();
    // canonicalFilePath() returns an empty string for a missing folder. Without this check, a
    // mistyped folder in a row would turn into the expectation "none" and could pass unnoticed.
    QVERIFY(folder.isEmpty() || !expected.isEmpty());
    QCOMPARE(PageRequestGuard::readWithin(headers), expected);
}

// Runs with a core application only, so no display is needed. The class is declared in this source
// file, which is why its moc output has to be included below.
QTEST_GUILESS_MAIN(tst_PageRequestGuard)

#include "tst_page_request_guard.moc"
