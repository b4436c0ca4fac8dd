// Where start-up sends the graphics libraries' shader caches: Mesa's into the program's cache
// folder, Qt's off; a variable the user set stays as it is, and a link in the cache folder's place
// is not written through.

#include "app/graphics_caches.h"
#include "core/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The order matters: the test reads the variables back in this order and compares lists, so each
// row's expected values must be listed in it too.
constexpr const char *kVariables[]
    = { "MESA_SHADER_CACHE_DIR", "MESA_SHADER_CACHE_DISABLE", "QT_DISABLE_SHADER_DISK_CACHE" };

} // namespace

class TestGraphicsCaches final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void places_data()
    {
        QTest::addColumn<QString>("given"); // NAME=value set by the user, or empty
        QTest::addColumn<bool>("linkedFolder"); // the cache folder a link to another folder
        QTest::addColumn<QStringList>("expected"); // every variable afterwards; CACHE is the cache folder
        QTest::addRow("none given") << QString() << false
                                    << QStringList { QStringLiteral("MESA_SHADER_CACHE_DIR=CACHE"),
                                           QStringLiteral("QT_DISABLE_SHADER_DISK_CACHE=1") };
        QTest::addRow("user's Mesa folder")
            << QStringLiteral("MESA_SHADER_CACHE_DIR=/elsewhere") << false
            << QStringList { QStringLiteral("MESA_SHADER_CACHE_DIR=/elsewhere"),
                   QStringLiteral("QT_DISABLE_SHADER_DISK_CACHE=1") };
        // Either Mesa variable counts as the user's choice for both. With the disable variable
        // set, even to false, no cache folder is put beside it, so the expected list has no
        // MESA_SHADER_CACHE_DIR.
        QTest::addRow("user's Mesa cache off")
            << QStringLiteral("MESA_SHADER_CACHE_DISABLE=false") << false
            << QStringList { QStringLiteral("MESA_SHADER_CACHE_DISABLE=false"),
                   QStringLiteral("QT_DISABLE_SHADER_DISK_CACHE=1") };
        QTest::addRow("user's Qt cache on") << QStringLiteral("QT_DISABLE_SHADER_DISK_CACHE=0") << false
                                            << QStringList { QStringLiteral("MESA_SHADER_CACHE_DIR=CACHE"),
                                                   QStringLiteral("QT_DISABLE_SHADER_DISK_CACHE=0") };
        QTest::addRow("cache folder a link")
            << QString() << true
            << QStringList { QStringLiteral("MESA_SHADER_CACHE_DISABLE=true"),
                   QStringLiteral("QT_DISABLE_SHADER_DISK_CACHE=1") };
    }

    void places()
    {
        QFETCH(QString, given);
        QFETCH(bool, linkedFolder);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
        // The environment belongs to the whole process, so without this a value left by the
        // previous row, or by the shell that started the test, would pass for the user's own.
        for (const char *name : kVariables)
            qunsetenv(name);
        // Split at the first equals sign: MESA_SHADER_CACHE_DIR=/elsewhere gives that name and the
        // value /elsewhere. A later equals sign would stay in the value.
        if (!given.isEmpty())
            qputenv(given.section(u'=', 0, 0).toLatin1().constData(), given.section(u'=', 1).toLocal8Bit());
        const QString outside = dir.filePath(QStringLiteral("outside"));
        if (linkedFolder) {
            QVERIFY(QDir().mkpath(outside));
            // QFile::link makes no folders, so the link's parent has to exist first. The link
            // itself takes the cache folder's place and points to the outside folder.
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("cache"))));
            QVERIFY(QFile::link(outside, handbook::programCacheFolder()));
        }

        handbook::keepGraphicsCachesInProgramFolder();

        QStringList variables;
        // Unset variables add no entry, so comparing the whole list also proves that nothing was
        // set beyond what the row expects.
        for (const char *name : kVariables) {
            if (qEnvironmentVariableIsSet(name))
                variables << QLatin1String(name) + u'=' + qEnvironmentVariable(name);
        }
        // The temporary folder's name differs from run to run; a fixed word in its place lets the
        // rows state their values in advance.
        variables.replaceInStrings(handbook::programCacheFolder(), QStringLiteral("CACHE"));
        QCOMPARE(variables, expected);
        if (expected.contains(QStringLiteral("MESA_SHADER_CACHE_DIR=CACHE")))
            QVERIFY(QFileInfo(handbook::programCacheFolder()).isDir()); // Mesa makes no parent folder
        // Anything written through the link would land here. Rows without a link do not make this
        // folder, and the first half of the condition passes them.
        QVERIFY(!QFileInfo::exists(outside) || QDir(outside).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestGraphicsCaches)
#include "tst_graphics_caches.moc"
