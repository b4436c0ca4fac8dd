// A renderer that cannot start at all: the viewer's own page says that the system, not the page,
// is to blame. The renderer is started through a command that exits at once, as it does when
// the system has no room for it.

#include "support/viewer_parts.h"
#include "viewer/page_viewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

using handbook::PageViewer;

class tst_RendererStart final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void failurePageBlamesTheSystem()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir::setCurrent(dir.path()));
        QFile page(dir.filePath(QStringLiteral("a.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        QVERIFY(page.write("<html><body><p>A</p></body></html>") > 0);
        page.close();

        PageViewer viewer;
        viewer.resize(480, 360);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        QVERIFY(viewer.Navigate(page.fileName()).ok());
        QWidget *failure = ViewerParts::failurePage(viewer);
        QTRY_VERIFY_WITH_TIMEOUT(failure->isVisible(), 20000);
        QVERIFY(failure->findChild<QLabel *>(QStringLiteral("failureSystemText"))->isVisible());
        QVERIFY(!failure->findChild<QLabel *>(QStringLiteral("failureText"))->isVisible());
    }
};

int main(int argc, char **argv)
{
    // Every renderer is started through `false`, which exits before the renderer could run.
    const QString exitsAtOnce = QStandardPaths::findExecutable(QStringLiteral("false"));
    if (exitsAtOnce.isEmpty())
        return 1;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
        qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --renderer-cmd-prefix=" + QFile::encodeName(exitsAtOnce));
    PageViewer::prepareProcess();
    QApplication app(argc, argv);
    tst_RendererStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_renderer_start.moc"
