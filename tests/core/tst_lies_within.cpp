/*
 * Checks liesWithin() against a content folder and a sibling whose name starts the same way.
 * initTestCase makes both folders, a page in each and a link from each to the other's page; the
 * rows then ask about one path at a time. What counts is where a path leads once links and .. are
 * resolved, not how it is spelled.
 */
#include "core/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace handbook;

class tst_LiesWithin final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void liesWithin_data();
    void liesWithin();

private:
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QTemporaryDir m_dir;
};

void tst_LiesWithin::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QDir dir(m_dir.path());
    for (const QString &folder : { QStringLiteral("content/teoria"), QStringLiteral("content-old") })
        QVERIFY(dir.mkpath(folder));
    for (const QString &file :
        { QStringLiteral("content/teoria/1.mht"), QStringLiteral("content-old/1.mht") }) {
        // Opening for writing creates the file; it stays empty, as only paths matter here.
        QFile created(path(file));
        QVERIFY(created.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFile::link(
        path(QStringLiteral("content-old/1.mht")), path(QStringLiteral("content/teoria/out.mht"))));
    QVERIFY(QFile::link(
        path(QStringLiteral("content/teoria/1.mht")), path(QStringLiteral("content-old/in.mht"))));
}

void tst_LiesWithin::liesWithin_data()
{
    QTest::addColumn<QString>("file"); // relative to the test's folder
    QTest::addColumn<bool>("within"); // content/

    QTest::addRow("a page") << QStringLiteral("content/teoria/1.mht") << true;
    QTest::addRow("a missing page of an existing folder")
        << QStringLiteral("content/teoria/none.mht") << true;
    // A missing page still passes when its folder exists; with the folder missing as well, the
    // answer is no.
    QTest::addRow("a page of a missing folder") << QStringLiteral("content/none/1.mht") << false;
    // Its name begins with the folder's: only the folder and what lies below it count.
    QTest::addRow("a sibling folder's page") << QStringLiteral("content-old/1.mht") << false;
    QTest::addRow("the sibling folder") << QStringLiteral("content-old") << false;
    QTest::addRow("a link out to the sibling") << QStringLiteral("content/teoria/out.mht") << false;
    QTest::addRow("the sibling's link in") << QStringLiteral("content-old/in.mht") << true;
    // Two steps up from content/teoria reach the temporary folder, then content-old: outside,
    // though the path starts with content.
    QTest::addRow("climbing out with ..")
        << QStringLiteral("content/teoria/../../content-old/1.mht") << false;
}

void tst_LiesWithin::liesWithin()
{
    QFETCH(QString, file);
    QFETCH(bool, within);
    // The qualifier is needed: inside the class the plain name finds the test slot, which takes no
    // arguments.
    QCOMPARE(handbook::liesWithin(path(file), path(QStringLiteral("content"))), within);
}

QTEST_GUILESS_MAIN(tst_LiesWithin)
#include "tst_lies_within.moc"
