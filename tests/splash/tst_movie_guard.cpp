// The request guard of the movie player's profile: which URLs its page may load.

#include "splash/movie_request_guard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Info = QWebEngineUrlRequestInfo;
// Builds a small tree of folders, files, links and a FIFO in a temporary folder, then asks
// MovieRequestGuard whether given URLs may load. The tree is made once, before any test, and
// afterwards only read, so the tests can share it. One test takes its cases from a table of URL,
// resource type and expected answer, with a new guard for each row. The other covers a guard with
// no movie folder, and then one whose movie folder does not exist. The declaration here lets the
// resource type be a column of that table.
Q_DECLARE_METATYPE(Info::ResourceType)

class TestMovieGuard final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        const QDir root(m_root.path());
        // Folders come first, because opening a file for writing does not create its parent
        // folders.
        for (const char *folder : { "program/player/ruffle", "program/teoria/sub", "elsewhere" })
            QVERIFY(root.mkpath(QString::fromLatin1(folder)));
        // Opening for writing is enough to create these files, and they stay empty. The refused
        // targets have to exist too, or their rows would pass merely because the file is missing.
        for (const char *file : { "program/player/movie.html", "program/player/ruffle/ruffle.js",
                 "program/player/ruffle/core.wasm", "program/teoria/flash.swf", "program/teoria/sub/part.swf",
                 "program/teoria/INDEX.HTML", "program/handbook", "elsewhere/secret.txt" }) {
            QFile f(root.filePath(QString::fromLatin1(file)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Both this link and the next lie inside the movie's folder by name but lead to elsewhere,
        // one as a file and one as a folder.
        QVERIFY(QFile::link(root.filePath(QStringLiteral("elsewhere/secret.txt")),
            root.filePath(QStringLiteral("program/teoria/link.txt"))));
        QVERIFY(QFile::link(
            root.filePath(QStringLiteral("elsewhere")), root.filePath(QStringLiteral("program/teoria/out"))));
        // Opening a FIFO for reading can block until a writer appears, so a movie-like name must
        // not be enough to let it through.
        QCOMPARE(
            ::mkfifo(QFile::encodeName(root.filePath(QStringLiteral("program/teoria/fifo.swf"))), 0600), 0);
        QVERIFY(QFile::link(root.filePath(QStringLiteral("program/teoria/flash.swf")),
            root.filePath(QStringLiteral("program/teoria/linked.swf"))));
    }

    void requests_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<Info::ResourceType>("type");
        QTest::addColumn<bool>("allowed");
        const QString base = QUrl::fromLocalFile(m_root.path()).toString() + QStringLiteral("/program/");
        // The name goes through "%s" because addRow takes a printf format, in which a percent sign
        // in a name would be misread.
        const auto row = [&](const char *name, const QString &url, Info::ResourceType type, bool allowed) {
            QTest::addRow("%s", name) << url << type << allowed;
        };
        row("the player's page", base + QStringLiteral("player/movie.html"), Info::ResourceTypeMainFrame,
            true);
        // The guard is given the page's URL without a query, so this row shows that adding one
        // does not make it a different page.
        row("the player's page with its movie",
            base + QStringLiteral("player/movie.html?movie=file%3A%2F%2F%2Fx.swf"),
            Info::ResourceTypeMainFrame, true);
        row("the emulator's script", base + QStringLiteral("player/ruffle/ruffle.js"),
            Info::ResourceTypeScript, true);
        row("the emulator's code", base + QStringLiteral("player/ruffle/core.wasm"), Info::ResourceTypeXhr,
            true);
        row("the movie", base + QStringLiteral("teoria/flash.swf"), Info::ResourceTypeXhr, true);
        row("a file below the movie's folder", base + QStringLiteral("teoria/sub/part.swf"),
            Info::ResourceTypeSubResource, true);
        // The file exists in the movie's folder, so only its use as the main frame can refuse it.
        // The folder supplies data, not pages.
        row("a page of the movie's folder as the page", base + QStringLiteral("teoria/INDEX.HTML"),
            Info::ResourceTypeMainFrame, false);
        // Same URL as the first row. Only the frame type differs, and it turns the answer round.
        row("a frame of the player's own page", base + QStringLiteral("player/movie.html"),
            Info::ResourceTypeSubFrame, false);
        row("a missing file in the player's folder", base + QStringLiteral("player/missing.js"),
            Info::ResourceTypeScript, false);
        // This file sits in program/, the parent of both permitted folders, so being next to them
        // must not count as being inside.
        row("the program itself", base + QStringLiteral("handbook"), Info::ResourceTypeXhr, false);
        row("a file of another folder",
            QUrl::fromLocalFile(m_root.filePath(QStringLiteral("elsewhere/secret.txt"))).toString(),
            Info::ResourceTypeXhr, false);
        row("a system file", QStringLiteral("file:///etc/passwd"), Info::ResourceTypeXhr, false);
        // The text starts with the movie's folder, but the two steps up lead to the existing
        // elsewhere/secret.txt. A plain prefix comparison would wrongly allow it.
        row("climbing out with ..", base + QStringLiteral("teoria/../../elsewhere/secret.txt"),
            Info::ResourceTypeXhr, false);
        row("a link out of the movie's folder", base + QStringLiteral("teoria/link.txt"),
            Info::ResourceTypeXhr, false);
        // Here the last part of the path is an ordinary file and the link is a folder above it, so
        // checking only the last part would miss it.
        row("a linked folder out of the movie's folder", base + QStringLiteral("teoria/out/secret.txt"),
            Info::ResourceTypeXhr, false);
        row("a file on another host", QStringLiteral("file://server/share/flash.swf"), Info::ResourceTypeXhr,
            false);
        row("the network", QStringLiteral("http://127.0.0.1/flash.swf"), Info::ResourceTypeXhr, false);
        row("a secure site", QStringLiteral("https://example.org/"), Info::ResourceTypeMainFrame, false);
        row("a web socket", QStringLiteral("ws://127.0.0.1:8080/"), Info::ResourceTypeWebSocket, false);
        row("a data page", QStringLiteral("data:text/html,<b>x</b>"), Info::ResourceTypeMainFrame, false);
        // The same URL is allowed as an Xhr request above, so the refusal comes from the type.
        row("a ping", base + QStringLiteral("teoria/flash.swf"), Info::ResourceTypePing, false);
        row("a FIFO in the movie's folder", base + QStringLiteral("teoria/fifo.swf"), Info::ResourceTypeXhr,
            false);
        row("a folder of the movie's folder", base + QStringLiteral("teoria/sub"), Info::ResourceTypeXhr,
            false);
        // Counterpart of the link rows above: a link is judged by where it leads, not refused for
        // being a link.
        row("a link to the movie within its folder", base + QStringLiteral("teoria/linked.swf"),
            Info::ResourceTypeXhr, true);
    }

    void requests()
    {
        QFETCH(QString, url);
        QFETCH(Info::ResourceType, type);
        QFETCH(bool, allowed);
        const QString program = m_root.filePath(QStringLiteral("program"));
        // The player's folder is passed with a trailing slash and the movie's folder without one,
        // so the guard has to cope with both forms.
        handbook::MovieRequestGuard guard(program + QStringLiteral("/player/"),
            QUrl::fromLocalFile(program + QStringLiteral("/player/movie.html")));
        guard.setMovieFolder(program + QStringLiteral("/teoria"));
        QCOMPARE(guard.allows(QUrl(url), type), allowed);
    }

    void noMovieFolderAllowsOnlyThePlayer()
    {
        const QString program = m_root.filePath(QStringLiteral("program"));
        handbook::MovieRequestGuard guard(program + QStringLiteral("/player/"),
            QUrl::fromLocalFile(program + QStringLiteral("/player/movie.html")));
        // The player's own files must load before any movie folder has been set.
        QVERIFY(guard.allows(QUrl::fromLocalFile(program + QStringLiteral("/player/ruffle/ruffle.js")),
            Info::ResourceTypeScript));
        QVERIFY(!guard.allows(
            QUrl::fromLocalFile(program + QStringLiteral("/teoria/flash.swf")), Info::ResourceTypeXhr));
        // The URL below lies under this folder by its text, yet a folder that does not exist must
        // open nothing.
        guard.setMovieFolder(QStringLiteral("/nonexistent/folder"));
        QVERIFY(!guard.allows(
            QUrl::fromLocalFile(QStringLiteral("/nonexistent/folder/flash.swf")), Info::ResourceTypeXhr));
    }

private:
    QTemporaryDir m_root;
};

QTEST_GUILESS_MAIN(TestMovieGuard)
#include "tst_movie_guard.moc"
