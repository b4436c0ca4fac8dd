// What the program writes as it runs: a start, the splash screen's movie, the reference page and
// the help window, with the user's folders (home, the XDG folders and the temporary folder) all in
// this test's own folder. Nothing may appear in them but the program's own cache folder; the
// session's runtime folder is the session's, not looked at.

#include "app/application.h"
#include "app/startup.h"
#include "core/paths.h"
#include "help_window/tform3.h"
#include "main_window/tform1.h"
#include "splash/movie_player.h"
#include "splash/tlogo.h"
#include "support/viewer_parts.h"
#include "window_set/window_set.h"

#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <optional>

namespace {

constexpr int kTimeout = 60000; // the player's code compiles slowly in sanitizer builds

// The user's folders, made before the program's start-up reads them.
struct UserFolders
{
    QTemporaryDir root;
    QString home = root.filePath(QStringLiteral("home"));
    QString temporary = root.filePath(QStringLiteral("tmp"));
    QString runtime = root.filePath(QStringLiteral("runtime"));

    bool make() const
    {
        for (const QString &folder : { home, temporary, runtime }) {
            if (!QDir().mkpath(folder))
                return false;
        }
        if (!QFile::setPermissions(
                runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return false;
        const auto set
            = [](const char *name, const QString &value) { qputenv(name, QFile::encodeName(value)); };
        set("HOME", home);
        set("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
        set("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
        set("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
        set("XDG_STATE_HOME", home + QStringLiteral("/.local/state"));
        set("XDG_RUNTIME_DIR", runtime);
        set("TMPDIR", temporary);
        // As a user who set none of them.
        for (const char *name : { "MESA_SHADER_CACHE_DIR", "MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DIR",
                 "QT_DISABLE_SHADER_DISK_CACHE" })
            qunsetenv(name);
        return true;
    }
};

UserFolders *folders = nullptr;

// Every file and folder in the user's folders but the program's own cache folder and what is in it.
QStringList writtenOutsideTheCache()
{
    const QString cache = handbook::programCacheFolder();
    QStringList outside;
    for (const QString &top : { folders->home, folders->temporary }) {
        QDirIterator it(top, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const bool inCache = path == cache || path.startsWith(cache + u'/');
            // The folders that lead to it.
            const bool onTheWay = cache.startsWith(path + u'/');
            if (!inCache && !onTheWay)
                outside << QDir(folders->root.path()).relativeFilePath(path);
        }
    }
    return outside;
}

} // namespace

class TestWrittenFiles final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyTheCacheFolderIsWritten()
    {
        QVERIFY(QDir::setCurrent(QStringLiteral(HANDBOOK_SAMPLE_DIR)));
        // Watched from the moment each window exists: the start runs the event loop meanwhile.
        std::optional<QSignalSpy> settled;
        std::optional<QSignalSpy> helpLoaded;
        handbook::startWindowSet([&](QWidget *window) {
            if (window == Logo)
                settled.emplace(Logo->ui().ShockwaveFlash1, &handbook::MoviePlayer::settled);
            else if (window == Form3)
                helpLoaded.emplace(
                    ViewerParts::view(*Form3->ui().WebBrowser1), &QWebEngineView::loadFinished);
        });
        QTRY_COMPARE_WITH_TIMEOUT(settled->size(), 1, kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(helpLoaded->size(), 1, kTimeout);
        Logo->close();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));

        QWebEngineView *main = ViewerParts::view(*Form1->ui().WebBrowser1);
        QSignalSpy mainLoaded(main, &QWebEngineView::loadFinished);
        Form1->ui().sBitBtn8->click(); // the reference page
        QTRY_VERIFY_WITH_TIMEOUT(!mainLoaded.isEmpty()
                && ViewerParts::requestedPath(*Form1->ui().WebBrowser1)
                       .endsWith(u"/00.mht", Qt::CaseInsensitive),
            kTimeout);
        Form1->ui().sBitBtn3->click(); // the help window
        QVERIFY(QTest::qWaitForWindowExposed(Form3));
        // Its page painted: the window's pixels have been through the graphics libraries.
        QVERIFY(!Form3->grab().isNull());
        handbook::releaseWindowSet();

        const QStringList outside = writtenOutsideTheCache();
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u' ')));
    }
};

int main(int argc, char **argv)
{
    UserFolders user;
    if (!user.make()) {
        qCritical("cannot make the user's folders in %s", qPrintable(user.root.path()));
        return 1;
    }
    folders = &user;
    handbook::prepareProcess();
    handbook::HandbookApplication app(argc, argv);
    TestWrittenFiles test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_written_files.moc"
