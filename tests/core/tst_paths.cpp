/*
 * Checks how the program finds its folders and turns Windows-style path literals into real paths
 * on a file system that tells upper from lower case. init() lays out a few empty files whose
 * spelling the tests know exactly, and contentPath() is then asked for them in other spellings.
 * Some tests change the working directory, which belongs to the whole process, so it is saved
 * before each test and restored after it.
 */
#include "core/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace handbook;

class TestPaths final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The folder is shared by all tests, so this runs again over existing files; mkpath() succeeds
    // on a folder that is already there. There is a 00.mht but no 0.mht on purpose, for the last
    // row of contentPath_data().
    void init()
    {
        m_saved = QDir::currentPath();
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("teoria")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Spravka")));
        touch(QStringLiteral("teoria/index.html"));
        touch(QStringLiteral("teoria/19.mht"));
        touch(QStringLiteral("teoria/00.mht"));
        touch(QStringLiteral("Spravka/Poisk.mht"));
    }
    void cleanup() { QDir::setCurrent(m_saved); }

    void workingRootFollowsCurrentDirectory()
    {
        QVERIFY(QDir::setCurrent(m_dir.path()));
        const QString first = workingRoot();
        // The expected path is canonical because the temporary folder may be reached through a
        // symbolic link, which the current directory does not show.
        QCOMPARE(first, QDir::toNativeSeparators(QDir(m_dir.path()).canonicalPath()));
        QVERIFY(!first.endsWith(QDir::separator()));

        QVERIFY(QDir::setCurrent(m_dir.filePath(QStringLiteral("teoria"))));
        QCOMPARE(workingRoot(), first + QDir::separator() + QStringLiteral("teoria"));
        QCOMPARE(handbook::contentPath(workingRoot(), u"\\00.mht"), first + QStringLiteral("/teoria/00.mht"));

        QVERIFY(QDir::setCurrent(QStringLiteral("/")));
        // The file system root is the exception to the rule above: its separator is the whole path
        // and has to stay.
        QCOMPARE(workingRoot(), QStringLiteral("/"));
    }

    void programFolderEndsInSeparator()
    {
        const QString folder = programFolder();
        QVERIFY(folder.endsWith(QDir::separator()));
        // canonicalPath() drops the trailing separator, so both sides can be compared as folders.
        QCOMPARE(QDir(folder).canonicalPath(), QDir(QCoreApplication::applicationDirPath()).canonicalPath());
    }

    // Each part of the path is matched without regard to case and takes the spelling found on
    // disk. A part that is not found keeps the literal's spelling: \Teoria\Missing.MHT becomes
    // teoria/Missing.MHT, with only the folder corrected.
    void contentPath_data()
    {
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QString>("expected");
        QTest::addRow("exact case") << QStringLiteral("\\teoria\\19.mht") << QStringLiteral("teoria/19.mht");
        QTest::addRow("file name differs in case")
            << QStringLiteral("\\teoria\\INDEX.HTML") << QStringLiteral("teoria/index.html");
        QTest::addRow("folder differs in case")
            << QStringLiteral("\\SPRAVKA\\poisk.MHT") << QStringLiteral("Spravka/Poisk.mht");
        QTest::addRow("missing file keeps its spelling")
            << QStringLiteral("\\Teoria\\Missing.MHT") << QStringLiteral("teoria/Missing.MHT");
        QTest::addRow("missing folder keeps the rest")
            << QStringLiteral("\\poisk\\7.txt") << QStringLiteral("poisk/7.txt");
        QTest::addRow("zero page is not page 0")
            << QStringLiteral("\\teoria\\0.mht") << QStringLiteral("teoria/0.mht");
    }
    void contentPath()
    {
        QFETCH(QString, literal);
        QFETCH(QString, expected);
        const QString root = m_dir.path();
        QCOMPARE(handbook::contentPath(root, literal), root + u'/' + expected);
    }

    // The root "/" and the literal's own leading separator both stay, hence the two slashes in the
    // result.
    void rootEndingInSeparatorStillGetsTheLiteral()
    {
        // The literal is appended unchanged even after a root that ends in a separator.
        QCOMPARE(handbook::contentPath(QStringLiteral("/"), u"\\nonexistent-dir\\a.txt"),
            QStringLiteral("//nonexistent-dir/a.txt"));
    }

private:
    // Creates an empty file, which is enough as only names are looked up. The QFile closes itself
    // at the end of the function.
    void touch(const QString &relative)
    {
        QFile file(m_dir.filePath(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_dir;
    QString m_saved;
};

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
