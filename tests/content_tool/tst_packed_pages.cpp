// Archives built from sources, shown by the program's viewer and by the web engine's own loader.
#include "content_tool/new_handbook.h"
#include "content_tool/source_pack.h"
#include "support/content_folder.h"
#include "support/event_wait.h"
#include "support/page_script.h"
#include "support/viewer_parts.h"
#include "viewer/page_viewer.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

using namespace handbook;
using namespace Qt::StringLiterals;

namespace {

// What the page shows of its pictures: "decoded of all", e.g. "1 of 1".
const QString kPictures
    = u"(() => { const all = Array.from(document.images);"
      u" return all.filter(i => i.complete && i.naturalWidth > 0).length + ' of ' + all.length;"
      u" })()"_s;

// Waits until the script's count equals expected or the time runs out. seen keeps the last answer,
// so a failing caller can print what the page did show, such as 0 of 1.
bool showsPictures(
    QWebEngineView *view, const QString &expected, QString &seen, quint32 world = QWebEngineScript::MainWorld)
{
    return fixture::waitUntil(
        [&] {
            return (seen = fixture::runScript(view, kPictures, fixture::kTimeout, world).toString())
                == expected;
        },
        fixture::kTimeout);
}

} // namespace

class TestPackedPages final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void shownWithTheirPictures_data();
    void shownWithTheirPictures();

private:
    QTemporaryDir m_dir;
};

// Builds and packs one handbook for all the rows: first the new handbook's own sources, then the
// fixture pages laid over its teoria folder.
void TestPackedPages::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const NewSourceFile &file : newHandbookSources())
        QVERIFY(fixture::write(m_dir.filePath(file.path), file.bytes));
    const QString teoria = m_dir.filePath(u"source/teoria"_s);
    for (const QString &kind : { u"libreoffice"_s, u"windows1251"_s, u"utf8"_s, u"browser"_s }) {
        const QString from = QStringLiteral(HANDBOOK_FIXTURE_DIR "/sources/") + kind;
        // A fixture page replaces the new handbook's page of the same base name even if one ends
        // in .htm and the other in .html: a fixture 7.htm removes teoria/7.html, so the two do not
        // compete for 7.mht. A page that is not there is no error.
        for (const QString &page : QDir(from).entryList({ u"*.htm"_s, u"*.html"_s }, QDir::Files))
            QFile::remove(teoria + u'/' + QFileInfo(page).completeBaseName() + u".html"_s);
        QVERIFY(fixture::copyTree(from, teoria));
    }
    // Each file with findings adds one to a count that starts at -1, so -1 at the end means no
    // file had any; a single one would give 0 and fail.
    int errors = -1;
    packSources(m_dir.path(), [&](const PackedFile &file) { errors += !file.findings.isEmpty(); });
    QCOMPARE(errors, -1 + 0);
    // Links open pages only within the working directory's folders.
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestPackedPages::shownWithTheirPictures_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("pictures");

    QTest::addRow("LibreOffice Writer's page") << u"teoria/7.mht"_s << u"1 of 1"_s;
    QTest::addRow("windows-1251, a Cyrillic picture name") << u"teoria/Насосы.mht"_s << u"1 of 1"_s;
    QTest::addRow("UTF-8 with style sheets and srcset") << u"teoria/10.mht"_s << u"1 of 1"_s;
    QTest::addRow("a browser's page, complete") << u"teoria/11.mht"_s << u"1 of 1"_s;
    QTest::addRow("a help page of the new handbook") << u"Spravka/GlavnOkno.mht"_s << u"1 of 1"_s;
}

void TestPackedPages::shownWithTheirPictures()
{
    QFETCH(QString, archive);
    QFETCH(QString, pictures);
    const QString path = m_dir.filePath(archive);
    QString seen;

    PageViewer viewer;
    viewer.resize(480, 360);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QWebEngineView *shown = ViewerParts::view(viewer);
    // The spy is set before Navigate() so that a load that ends early is still recorded. wait()
    // only sees signals that arrive while it runs, hence the isEmpty() check after it.
    QSignalSpy viewerLoaded(shown, &QWebEngineView::loadFinished);
    QVERIFY(viewer.Navigate(path).ok());
    QVERIFY(viewerLoaded.wait(fixture::kTimeout) || !viewerLoaded.isEmpty());
    // A finished load does not prove that the pictures were decoded, so they are polled for.
    QVERIFY2(showsPictures(shown, pictures, seen), qPrintable(u"the viewer: "_s + seen));

    // The engine's own loader, given the file: what any browser on the machine would show.
    QWebEngineView plain;
    plain.resize(480, 360);
    QSignalSpy plainLoaded(&plain, &QWebEngineView::loadFinished);
    plain.load(QUrl::fromLocalFile(path));
    QVERIFY(plainLoaded.wait(fixture::kTimeout) || !plainLoaded.isEmpty());
    QCOMPARE(plainLoaded.first().first().toBool(), true);
    // ApplicationWorld shares the page's DOM but not its scripts' variables, and that is enough to
    // count images.
    QVERIFY2(showsPictures(&plain, pictures, seen, QWebEngineScript::ApplicationWorld),
        qPrintable(u"the engine: "_s + seen));
}

// prepareProcess() runs before the QApplication exists, so QTEST_MAIN, which makes the application
// first, does not fit here.
int main(int argc, char **argv)
{
    PageViewer::prepareProcess();
    QApplication app(argc, argv);
    TestPackedPages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_packed_pages.moc"
