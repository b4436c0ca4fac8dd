// The rules of the viewers' request guard, one row each: which page may request what.

#include "archive/archive_store.h"
#include "archive/mhtml_archive.h"
#include "archive/served_archive.h"
#include "viewer/page_request_guard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using handbook::ArchiveStore;
using handbook::PageRequestGuard;
using Info = QWebEngineUrlRequestInfo;

namespace {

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

class tst_PageRequestGuard final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rules_data();
    void rules();

private:
    QString content(const QString &name) const { return m_root.filePath(QStringLiteral("content/") + name); }
    // The served URL of a path below an archive's key.
    QString below(const QString &archive, const QString &path) const;

    QTemporaryDir m_root;
    ArchiveStore m_store;
    QHash<QString, QString> m_prefixes; // archive name -> its prefix
};

QString tst_PageRequestGuard::below(const QString &archive, const QString &path) const
{
    return m_prefixes.value(archive) + path;
}

void tst_PageRequestGuard::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(QDir().mkpath(content(QStringLiteral("teoria"))));
    QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("outside"))));
    for (const QString &name :
        { QStringLiteral("teoria/a.mht"), QStringLiteral("teoria/b.mht"), QStringLiteral("teoria/pic.png"),
            QStringLiteral("teoria/note.txt"), QStringLiteral("../outside/secret.txt") }) {
        QFile file(content(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(archive(QStringLiteral("file:///C:/Handbook/page.htm")));
    }
    // Links on disk: one that stays in the folder, one that leads out of it.
    QVERIFY(
        QFile::link(content(QStringLiteral("teoria/pic.png")), content(QStringLiteral("teoria/alias.png"))));
    QVERIFY(QFile::link(
        m_root.filePath(QStringLiteral("outside/secret.txt")), content(QStringLiteral("teoria/out.png"))));
    QVERIFY(QDir::setCurrent(m_root.filePath(QStringLiteral("content"))));

    for (const QString &name : { QStringLiteral("a"), QStringLiteral("b") }) {
        const QString path = content(QStringLiteral("teoria/%1.mht").arg(name));
        const QUrl root = m_store.urlFor(path);
        const QString key = m_store.resolve(root).key;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_store.insert(key,
            handbook::ServedArchive::build(
                handbook::parseArchive(file.readAll()), ArchiveStore::prefix(key), name),
            handbook::FileStamp::of(path));
        m_prefixes.insert(name, ArchiveStore::prefix(key));
    }
}

void tst_PageRequestGuard::rules_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("firstParty");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("allowed");

    const QString pageA = below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/page.htm"));
    const QString start = QUrl::fromLocalFile(content(QStringLiteral("teoria/INDEX.HTML"))).toString();
    const QString file = QUrl::fromLocalFile(content(QStringLiteral("teoria/pic.png"))).toString();
    const QString secret
        = QUrl::fromLocalFile(m_root.filePath(QStringLiteral("outside/secret.txt"))).toString();
    const QString web = QStringLiteral("http://127.0.0.1:9/x");

    QTest::newRow("archive page: its own picture")
        << below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/pic.png")) << pageA
        << int(Info::ResourceTypeImage) << true;
    QTest::newRow("archive page: its own part by XHR")
        << below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/pic.png")) << pageA
        << int(Info::ResourceTypeXhr) << true;
    QTest::newRow("archive page: its own root") << below(QStringLiteral("a"), QStringLiteral("/")) << pageA
                                                << int(Info::ResourceTypeSubFrame) << true;
    QTest::newRow("archive page: no such part")
        << below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/none.png")) << pageA
        << int(Info::ResourceTypeImage) << false;
    QTest::newRow("archive page: another archive's part")
        << below(QStringLiteral("b"), QStringLiteral("/C:/Handbook/pic.png")) << pageA
        << int(Info::ResourceTypeXhr) << false;
    QTest::newRow("archive page: another archive by its file name")
        << below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/b.mht")) << pageA
        << int(Info::ResourceTypeSubFrame) << false;
    QTest::newRow("archive page: a file beside it")
        << below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/note.txt")) << pageA
        << int(Info::ResourceTypeXhr) << false;
    QTest::newRow("archive page: a key never handed out")
        << QStringLiteral("handbook://pages/0123456789abcdef/") << pageA << int(Info::ResourceTypeXhr)
        << false;
    QTest::newRow("archive page: a file URL") << file << pageA << int(Info::ResourceTypeImage) << false;
    QTest::newRow("archive page: the web") << web << pageA << int(Info::ResourceTypeImage) << false;
    QTest::newRow("archive page: a beacon") << web << pageA << int(Info::ResourceTypePing) << false;
    QTest::newRow("archive page: goes to another archive")
        << below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/b.mht")) << pageA
        << int(Info::ResourceTypeMainFrame) << true;

    QTest::newRow("start page: a picture beside it") << file << start << int(Info::ResourceTypeImage) << true;
    QTest::newRow("start page: a picture by a link in the folder")
        << QUrl::fromLocalFile(content(QStringLiteral("teoria/alias.png"))).toString() << start
        << int(Info::ResourceTypeImage) << true;
    QTest::newRow("start page: a picture by a link out of the folder")
        << QUrl::fromLocalFile(content(QStringLiteral("teoria/out.png"))).toString() << start
        << int(Info::ResourceTypeImage) << false;
    QTest::newRow("start page: a file outside")
        << secret << start << int(Info::ResourceTypeSubFrame) << false;
    QTest::newRow("start page: climbing out by dot segments")
        << QUrl::fromLocalFile(content(QStringLiteral("teoria/../../outside/secret.txt"))).toString() << start
        << int(Info::ResourceTypeImage) << false;
    QTest::newRow("start page: a file in the folder by XHR")
        << file << start << int(Info::ResourceTypeXhr) << false;
    QTest::newRow("start page: an archive's part")
        << below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/pic.png")) << start
        << int(Info::ResourceTypeImage) << false;
    QTest::newRow("start page: the web") << web << start << int(Info::ResourceTypeImage) << false;

    QTest::newRow("web page: an archive's part")
        << below(QStringLiteral("a"), QStringLiteral("/C:/Handbook/pic.png")) << web
        << int(Info::ResourceTypeImage) << false;
    QTest::newRow("web page: another host of the scheme")
        << QStringLiteral("handbook://other/x") << web << int(Info::ResourceTypeImage) << false;
    QTest::newRow("web page: the web")
        << QStringLiteral("http://127.0.0.1:9/y") << web << int(Info::ResourceTypeImage) << true;
}

void tst_PageRequestGuard::rules()
{
    QFETCH(QString, url);
    QFETCH(QString, firstParty);
    QFETCH(int, type);
    QFETCH(bool, allowed);
    const PageRequestGuard guard(m_store, nullptr);
    QCOMPARE(guard.allows(QUrl(url), QUrl(firstParty), Info::ResourceType(type)), allowed);
}

QTEST_GUILESS_MAIN(tst_PageRequestGuard)

#include "tst_page_request_guard.moc"
