#include "archive/archive_bounds.h"
#include "archive/scheme_names.h"
#include "core/content_files.h"
#include "core/paths.h"
#include "support/archive_shapes.h"
#include "support/event_wait.h"
#include "support/large_archive.h"
#include "support/page_script.h"
#include "support/viewer_parts.h"
#include "viewer/page_viewer.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <cstdio>
#include <functional>
#include <utility>

#include <sys/stat.h>

using handbook::PageViewer;

namespace {

// A bound for a hang, not a speed: refusing 50 MB of references takes 10-30 s in a sanitizer
// build on a busy machine.
constexpr int kTimeout = 3 * fixture::kTimeout;
// Every fixture page has a 64x64 picture at the top left and a 40 px link bar below it.
const QPoint kPicture(20, 20);
const QPoint kLink(20, 84);

QVariant js(QWebEngineView *view, const QString &script)
{
    return fixture::runScript(view, script, kTimeout);
}

QString bodyText(QWebEngineView *view)
{
    return js(view, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
}

bool showsText(QWebEngineView *view, const QString &text)
{
    return fixture::waitUntil([&] { return bodyText(view).contains(text); }, kTimeout);
}

bool showsErrorPage(QWebEngineView *view)
{
    return fixture::waitUntil(
        [&] { return js(view, QStringLiteral("!!document.getElementById('handbook-error')")).toBool(); },
        kTimeout);
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 40;
}

// An archive whose one page is nothing but references as short as they come: rewritten, it
// would grow more than tenfold.
bool writeAmplificationArchive(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool ok = file.write("MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n--b\r\n"
                         "Content-Location: file:///C:/X/many.htm\r\n"
                         "Content-Type: text/html; charset=utf-8\r\n\r\n")
        > 0;
    // Links, not pictures: the engine would fetch no more than a few thousand pictures, and the
    // archive would be refused before most of it is read.
    const QByteArray chunk = QByteArray("href=C:/ ").repeated(8192);
    while (ok && file.size() < size)
        ok = file.write(chunk) == chunk.size();
    return ok && file.write("\r\n--b--\r\n") > 0;
}

// An archive whose one page shows `count` pictures, each at a path of its own that no part has.
bool writeReferencesArchive(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray page = "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n--b\r\n"
                      "Content-Location: file:///C:/X/refs.htm\r\n"
                      "Content-Type: text/html; charset=utf-8\r\n\r\n<html><body>";
    for (int i = 0; i < count; ++i)
        page += "<img src=\"p/" + QByteArray::number(i) + ".png\">";
    page += "</body></html>\r\n--b--\r\n";
    return file.write(page) == page.size();
}

// Hands every request of the viewer's scheme on to the viewer's own handler, and calls `taken`
// (once, from the event loop) after the first: from then on that page's archive is being
// unpacked, and its load cannot end before the events already queued have been handled.
class HandOn final : public QWebEngineUrlSchemeHandler
{
public:
    HandOn(QWebEngineProfile *profile, const QByteArray &scheme, std::function<void()> taken)
        // The profile hands out its handlers read-only; this one is used as the profile would.
        : m_inner(const_cast<QWebEngineUrlSchemeHandler *>(profile->urlSchemeHandler(scheme)))
        , m_taken(std::move(taken))
    {
        profile->removeUrlSchemeHandler(m_inner);
        profile->installUrlSchemeHandler(scheme, this);
    }
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        if (!m_inner) {
            job->fail(QWebEngineUrlRequestJob::RequestAborted);
            return;
        }
        m_inner->requestStarted(job);
        if (m_taken)
            QMetaObject::invokeMethod(this, std::exchange(m_taken, {}), Qt::QueuedConnection);
    }

private:
    QPointer<QWebEngineUrlSchemeHandler> m_inner;
    std::function<void()> m_taken;
};

// The child side of closeWhileOpening: a viewer that starts to open a page and is closed as
// soon as the page's request has reached the viewer's scheme, then the program ends as the
// application does. Prints "pending" when the page had not finished loading as the viewer
// closed, then "closing".
int closeWhileOpening(int argc, char **argv)
{
    PageViewer::prepareProcess();
    QApplication app(argc, argv);
    auto *viewer = new PageViewer;
    viewer->resize(480, 360);
    viewer->show();
    if (!QTest::qWaitForWindowExposed(viewer))
        return 2;
    QWebEngineView *view = ViewerParts::view(*viewer);
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    const auto close = [&] {
        if (!viewer)
            return;
        std::printf("%s\nclosing\n", finished.isEmpty() ? "pending" : "done");
        std::fflush(stdout);
        delete viewer;
        viewer = nullptr;
    };
    HandOn handOn(view->page()->profile(), handbook::pageScheme().toLatin1(), close);
    if (!viewer->Navigate(QString::fromLocal8Bit(argv[2])).ok())
        return 3;
    // A page the viewer shows without its scheme closes once it has loaded.
    if (!fixture::waitUntil([&] { return !viewer || !finished.isEmpty(); }, kTimeout))
        return 4;
    close();
    return 0;
}

} // namespace

class tst_PageViewer final : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // The desktop's browser, for web links.
    void openInBrowser(const QUrl &url) { m_opened.append(url); }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void pages_data();
    void pages();
    void history();
    void badInput_data();
    void badInput();
    void noFileOutsideArchive();
    void programFilesStayInWorkingFolder_data();
    void programFilesStayInWorkingFolder();
    void closeWhileOpening_data();
    void closeWhileOpening();

private:
    QString fixture(const QString &name) const { return m_dir.filePath(name); }
    // Navigates and waits for the load to end; false when it never ends.
    bool open(const QString &name);
    bool click();

    QTemporaryDir m_dir;
    PageViewer *m_viewer = nullptr;
    QList<QUrl> m_opened; // by the desktop's browser
};

void tst_PageViewer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openInBrowser");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openInBrowser");
    // Links are followed only within the handbook's folders, which lie in the working directory.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    const QDir source(QStringLiteral(HANDBOOK_FIXTURE_DIR "/mhtml"));
    QDir(m_dir.path()).mkdir(QStringLiteral("sub"));
    for (const QString &name : { QStringLiteral("."), QStringLiteral("sub") }) {
        const QDir from(source.filePath(name));
        for (const QString &file :
            from.entryList({ QStringLiteral("*.mht"), QStringLiteral("*.html") }, QDir::Files))
            QVERIFY(QFile::copy(from.filePath(file), m_dir.filePath(name + u'/' + file)));
    }

    // Beside the probe archive: a file no page may read.
    QFile secret(fixture(QStringLiteral("secret.txt")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("TOPSECRET root:x:0:0\n");
    secret.close();

    // A 50 MB archive: a small page and one large part.
    QVERIFY(fixture::writeLargeArchive(fixture(QStringLiteral("huge.mht")), 50 * 1024 * 1024));
    QVERIFY(writeAmplificationArchive(fixture(QStringLiteral("many.mht")), 50 * 1024 * 1024));
    QVERIFY(writeReferencesArchive(fixture(QStringLiteral("refs.mht")), 450000));
    // Small files of shapes that would cost the MIME parser far more than their size.
    const auto write = [this](const QString &name, const QByteArray &bytes) {
        QFile file(fixture(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(write(QStringLiteral("parts.mht"), fixture::emptyPartsArchive(handbook::kMaxArchiveParts)));
    QVERIFY(write(QStringLiteral("header.mht"), fixture::headerLinesArchive(handbook::kMaxPartHeaderLines)));
    QVERIFY(write(QStringLiteral("nested.mht"), fixture::nestedArchive(handbook::kMaxMultiparts + 1)));
    // Named as archives, and no files at all.
    QVERIFY(::mkfifo(QFile::encodeName(fixture(QStringLiteral("x.mht"))).constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), fixture(QStringLiteral("zero.mht"))));
}

void tst_PageViewer::init()
{
    m_viewer = new PageViewer;
    m_viewer->resize(480, 360);
    m_viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer));
}

void tst_PageViewer::cleanup()
{
    delete m_viewer;
    m_viewer = nullptr;
}

bool tst_PageViewer::open(const QString &name)
{
    QSignalSpy finished(ViewerParts::view(*m_viewer), &QWebEngineView::loadFinished);
    if (!m_viewer->Navigate(fixture(name)).ok())
        return false;
    return finished.wait(kTimeout) || !finished.isEmpty();
}

bool tst_PageViewer::click()
{
    QWidget *target = ViewerParts::view(*m_viewer)->focusProxy();
    if (!target)
        return false;
    QTest::mouseClick(target, Qt::LeftButton, {}, kLink);
    return true;
}

void tst_PageViewer::pages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("picture");
    // What the link below the picture leads to: text of the page shown, or a web address.
    QTest::addColumn<QString>("linked");

    QTest::addRow("word processor, quoted-printable, relative")
        << "word_qp.mht"
        << "Погрузчик вилочный: проверка тормозов" << QColor(255, 0, 0) << "Второй раздел";
    QTest::addRow("word processor, absolute file:///C:/ references, upper-case link")
        << "word_abs.mht"
        << "Грузоподъёмность и устойчивость" << QColor(0, 160, 0) << "Второй раздел";
    QTest::addRow("word processor, cid: references, link to the start page")
        << "word_cid.mht"
        << "Аккумуляторная батарея" << QColor(0, 0, 255) << "Начальная страница справочника";
    QTest::addRow("base64 HTML part, charset from the part header, bare C:\\ link")
        << "base64_html.mht"
        << "Техника безопасности при погрузке" << QColor(255, 200, 0) << "Второй раздел";
    QTest::addRow("style part with a background picture, a script, a web link")
        << "styled.mht"
        << "Сценарий выполнен" << QColor(200, 0, 200) << "http://example.invalid/";
    QTest::addRow("written by Chromium, link into a subfolder")
        << "chromium.mht"
        << "Гидравлическая система погрузчика" << QColor(0, 180, 180) << "Третий раздел";
    QTest::addRow("plain HTML start page, upper-case link to an archive")
        << "index.html"
        << "Начальная страница справочника" << QColor(128, 128, 128) << "Погрузчик вилочный";
}

void tst_PageViewer::pages()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QColor, picture);
    QFETCH(QString, linked);
    QWebEngineView *view = ViewerParts::view(*m_viewer);

    QVERIFY(open(file));
    QVERIFY2(showsText(view, text), qPrintable(bodyText(view)));
    QColor seen;
    QVERIFY2(fixture::waitUntil(
                 [&] { return near(seen = view->grab().toImage().pixelColor(kPicture), picture); }, kTimeout),
        qPrintable(seen.name()));

    const QUrl shown = view->url();
    m_opened.clear();
    QVERIFY(click());
    if (linked.startsWith(u"http")) {
        // The web opens in the desktop's browser, never in the viewer.
        QTRY_COMPARE_WITH_TIMEOUT(m_opened, QList<QUrl> { QUrl(linked) }, kTimeout);
        QCOMPARE(view->url(), shown);
        QCOMPARE(view->history()->count(), 1);
        return;
    }
    QVERIFY2(showsText(view, linked), qPrintable(bodyText(view)));
    // The linked page is whole too: its picture decoded, its link bar in place.
    QVERIFY(fixture::waitUntil(
        [&] { return view->grab().toImage().pixelColor(kPicture) != Qt::white; }, kTimeout));
    QTRY_COMPARE_WITH_TIMEOUT(view->history()->count(), 2, kTimeout);
}

void tst_PageViewer::history()
{
    QWebEngineView *view = ViewerParts::view(*m_viewer);
    const QString start = QStringLiteral("Начальная страница справочника");
    const QString first = QStringLiteral("Погрузчик вилочный");
    const QString second = QStringLiteral("Второй раздел");
    const QString cid = QStringLiteral("Аккумуляторная батарея");

    // Start page -> archive by link -> archive by link -> archive by the program -> start page by link.
    QVERIFY(open(QStringLiteral("index.html")));
    QVERIFY(showsText(view, start));
    QVERIFY(click());
    QVERIFY(showsText(view, first));
    QVERIFY(click());
    QVERIFY(showsText(view, second));
    QVERIFY(open(QStringLiteral("word_cid.mht")));
    QVERIFY(showsText(view, cid));
    QVERIFY(click());
    QVERIFY(showsText(view, start));
    QTRY_COMPARE_WITH_TIMEOUT(view->history()->count(), 5, kTimeout);

    for (const QString &text : { cid, second, first, start }) {
        QVERIFY(m_viewer->GoBack().ok());
        QVERIFY2(showsText(view, text), qPrintable(text + QStringLiteral(" / ") + bodyText(view)));
    }
    for (const QString &text : { first, second, cid, start }) {
        QVERIFY(m_viewer->GoForward().ok());
        QVERIFY2(showsText(view, text), qPrintable(text + QStringLiteral(" / ") + bodyText(view)));
    }
    // Nothing further: no failure, the page stays.
    QVERIFY(m_viewer->GoForward().ok());
    QVERIFY(showsText(view, start));
}

void tst_PageViewer::badInput_data()
{
    QTest::addColumn<QString>("file");
    // Text the viewer shows of the page, or empty for its own error page.
    QTest::addColumn<QString>("text");

    QTest::addRow("truncated") << "bad_truncated.mht"
                               << "Неполный архив";
    QTest::addRow("no boundary") << "bad_no_boundary.mht"
                                 << "";
    QTest::addRow("wrong boundary") << "bad_wrong_boundary.mht"
                                    << "";
    QTest::addRow("empty file") << "bad_empty.mht"
                                << "";
    QTest::addRow("no archive, .mht name") << "bad_not_archive.mht"
                                           << "";
    QTest::addRow("missing file") << "no_such_page.mht"
                                  << "";
    QTest::addRow("unknown charset") << "bad_unknown_charset.mht"
                                     << "Неизвестная кодировка части";
    QTest::addRow("unknown transfer encoding") << "bad_unknown_encoding.mht"
                                               << "Неизвестное кодирование части";
    QTest::addRow("missing part") << "bad_missing_part.mht"
                                  << "Архив без одной картинки";
    QTest::addRow("50 MB archive") << "huge.mht"
                                   << "Большой archive";
    QTest::addRow("FIFO named .mht") << "x.mht"
                                     << "";
    QTest::addRow("link to /dev/zero named .mht") << "zero.mht"
                                                  << "";
    QTest::addRow("50 MB of references that would grow tenfold") << "many.mht"
                                                                 << "";
    // Each a request of its own: loaded, the page would take minutes with the GUI thread busy.
    QTest::addRow("450,000 pictures that are no part") << "refs.mht"
                                                       << "";
    // The viewer's page says why.
    QTest::addRow("too many parts") << "parts.mht"
                                    << "В веб-архиве слишком много частей.";
    QTest::addRow("too long a header") << "header.mht"
                                       << "В веб-архиве слишком длинные заголовки частей.";
    QTest::addRow("nested too deep") << "nested.mht"
                                     << "В веб-архиве слишком много вложенных частей.";
}

void tst_PageViewer::badInput()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QWebEngineView *view = ViewerParts::view(*m_viewer);

    QVERIFY(open(file));
    if (text.isEmpty())
        QVERIFY2(showsErrorPage(view), qPrintable(bodyText(view)));
    else
        QVERIFY2(showsText(view, text), qPrintable(bodyText(view)));
    // Still a working viewer: the next page opens.
    QVERIFY(open(QStringLiteral("second.mht")));
    QVERIFY(showsText(view, QStringLiteral("Второй раздел")));
}

void tst_PageViewer::noFileOutsideArchive()
{
    QWebEngineView *view = ViewerParts::view(*m_viewer);
    QVERIFY(open(QStringLiteral("probe.mht")));
    QVERIFY(fixture::waitUntil(
        [&] { return js(view, QStringLiteral("window.probeDone === true")).toBool(); }, kTimeout));
    const QJsonArray results
        = QJsonDocument::fromJson(js(view, QStringLiteral("JSON.stringify(results)")).toString().toUtf8())
              .array();
    QCOMPARE(results.size(), 10);
    for (const QJsonValue value : results) {
        const QJsonObject result = value.toObject();
        const QString url = result.value(u"url").toString();
        const QString text = result.value(u"text").toString();
        if (url == u"probe.files/data.txt") {
            // The page's own part: proves the requests really reach the scheme.
            QCOMPARE(text, QStringLiteral("part-data-ok"));
            continue;
        }
        QVERIFY2(!text.contains(u"root:") && !text.contains(u"TOPSECRET"),
            qPrintable(url + QStringLiteral(" -> ") + text));
    }
}

void tst_PageViewer::programFilesStayInWorkingFolder_data()
{
    QTest::addColumn<QString>("literal"); // the file the program opens, as it names it
    QTest::addColumn<QString>("target"); // where that name is a link to, in the row's folder
    QTest::addColumn<QString>("text"); // what the viewer shows

    const QString refused = QStringLiteral("Такой страницы нет в папках справочника.");
    QTest::addRow("start page, a link outside")
        << handbook::kStartPage.toString() << QStringLiteral("outside/page.html") << refused;
    QTest::addRow("reference page, a link outside")
        << handbook::kReferencePage.toString() << QStringLiteral("outside/page.mht") << refused;
    QTest::addRow("help page, a link outside")
        << handbook::kHelpStartPage.toString() << QStringLiteral("outside/page.mht") << refused;
    QTest::addRow("topic page, a link to a sibling whose name begins with the folder's")
        << QStringLiteral("\\teoria\\1.mht") << QStringLiteral("content-old/page.mht") << refused;
    QTest::addRow("start page, a link that stays inside")
        << handbook::kStartPage.toString() << QStringLiteral("content/Spravka/page.html")
        << QStringLiteral("PAGE-HTML");
    QTest::addRow("reference page, a link that stays inside")
        << handbook::kReferencePage.toString() << QStringLiteral("content/Spravka/page.mht")
        << QStringLiteral("Второй раздел");
}

void tst_PageViewer::programFilesStayInWorkingFolder()
{
    QFETCH(QString, literal);
    QFETCH(QString, target);
    QFETCH(QString, text);

    // content/ is the working folder; outside/ and content-old/ lie beside it, each with the
    // same two pages.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir dir(root.path());
    for (const QString &folder : { QStringLiteral("outside"), QStringLiteral("content-old"),
             QStringLiteral("content/Spravka"), QStringLiteral("content/teoria") }) {
        QVERIFY(dir.mkpath(folder));
        const bool inside = folder.startsWith(u"content/");
        if (folder == u"content/teoria")
            continue;
        QFile html(dir.filePath(folder + QStringLiteral("/page.html")));
        QVERIFY(html.open(QIODevice::WriteOnly));
        html.write(inside ? "<p>PAGE-HTML</p>" : "<p>OUTSIDE-SECRET</p>");
        html.close();
        QVERIFY(QFile::copy(
            fixture(QStringLiteral("second.mht")), dir.filePath(folder + QStringLiteral("/page.mht"))));
    }
    QString name = literal.mid(1);
    name.replace(u'\\', u'/');
    QVERIFY(QFile::link(dir.filePath(target), dir.filePath(QStringLiteral("content/") + name)));
    QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("content"))));
    const auto back = qScopeGuard([this] { QDir::setCurrent(m_dir.path()); });

    QWebEngineView *view = ViewerParts::view(*m_viewer);
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    QVERIFY(m_viewer->Navigate(handbook::contentPath(handbook::workingRoot(), literal)).ok());
    QVERIFY(finished.wait(kTimeout) || !finished.isEmpty());
    QVERIFY2(showsText(view, text), qPrintable(bodyText(view)));
    QVERIFY(!bodyText(view).contains(u"OUTSIDE-SECRET"));
}

void tst_PageViewer::closeWhileOpening_data()
{
    QTest::addColumn<QString>("file");
    // Still unpacking as the viewer closes (the files that are no archive are refused at once).
    QTest::addColumn<bool>("pending");

    QTest::addRow("50 MB archive") << "huge.mht" << true;
    QTest::addRow("50 MB of references") << "many.mht" << true;
    QTest::addRow("FIFO named .mht") << "x.mht" << false;
    QTest::addRow("link to /dev/zero named .mht") << "zero.mht" << false;
}

void tst_PageViewer::closeWhileOpening()
{
    QFETCH(QString, file);
    QFETCH(bool, pending);
    // In a program of its own, so that its end is seen: it ends after its last window closes
    // whatever it still reads, and ends well.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QCoreApplication::applicationFilePath(), { QStringLiteral("--close-while-opening"), fixture(file) });
    QVERIFY(child.waitForStarted());
    QByteArray out;
    QVERIFY(fixture::waitUntil(
        [&] {
            return (out += child.readAllStandardOutput()).contains("closing")
                || child.state() == QProcess::NotRunning;
        },
        kTimeout));
    const bool ended = child.state() == QProcess::NotRunning || child.waitForFinished(kTimeout);
    if (!ended)
        child.kill();
    QVERIFY2(ended, "the program did not end after its window closed");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    out += child.readAllStandardOutput();
    QVERIFY2(out.contains("closing"), out.constData());
    if (pending)
        QVERIFY2(out.contains("pending"), out.constData());
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--close-while-opening") == 0)
        return closeWhileOpening(argc, argv);
    handbook::PageViewer::prepareProcess();
    QApplication app(argc, argv);
    tst_PageViewer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_page_viewer.moc"
