// The one way the authors' tool writes: below the folder it was given, never through a link.
#include "content_tool/folder_writer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>

using namespace handbook;
using namespace Qt::StringLiterals;

using Outcome = FolderWrite::Outcome;
// Makes the case below `root` (the folder written into) and `outside` (a folder beside it).
using Setup = std::function<bool(const QString &root, const QString &outside)>;
// Data columns and QFETCH carry values by meta type, so a std::function and the outcome enum can
// sit in a test row only once they are declared.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(handbook::FolderWrite::Outcome)

namespace {

// Opening creates no folders, so the parent must exist before the call; an existing file is
// truncated. A short write counts as failure, as a failed open does.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every name and byte below a folder, links as links.
QStringList snapshot(const QString &folder)
{
    QStringList entries;
    // System lists FIFOs and dangling links, and Hidden any scratch file with a leading dot;
    // without them such leftovers would go unseen. Links to folders are listed but not entered, as
    // FollowSymlinks is not given.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QFile file(info.filePath());
        // The link test comes first because isFile() follows links. A FIFO is neither a link nor a
        // regular file, so it ends as "(other)" and is never opened, which could block.
        entries << info.filePath() + u' '
                + (info.isSymLink() ? u"-> "_s + info.symLinkTarget()
                        : info.isFile() && file.open(QIODevice::ReadOnly)
                        ? QString::fromLatin1(file.readAll())
                        : u"(other)"_s);
    }
    entries.sort();
    return entries;
}

} // namespace

class TestFolderWriter final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusesEveryLink_data();
    void refusesEveryLink();
    void replacesAFileWhole();
};

void TestFolderWriter::refusesEveryLink_data()
{
    QTest::addColumn<QString>("relative"); // what is written, below the root
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("detail"); // for ThroughLink: the link on the way

    // The temporary folders are not there yet while the rows are built, so a target holds
    // placeholders that are filled in when the test runs the setup.
    const auto linkTo = [](const QString &target, const QString &name) {
        return Setup([=](const QString &root, const QString &outside) {
            QString to = target;
            to.replace(u"<outside>"_s, outside).replace(u"<root>"_s, root);
            // Makes the folders above the link, not the link's own name: for a/b it makes root/a,
            // and for a it asks for root itself, which is there already.
            return QDir(root).mkpath(QFileInfo(root + u'/' + name).path())
                && QFile::link(to, root + u'/' + name);
        });
    };
    QTest::addRow("the file's name a link to a file outside")
        << u"a/f.txt"_s << linkTo(u"<outside>/kept.txt"_s, u"a/f.txt"_s) << Outcome::NotReplaced << QString();
    // The file it names does not exist: a re-check that follows the link sees nothing there.
    QTest::addRow("the file's name a dangling link")
        << u"a/f.txt"_s << linkTo(u"<outside>/made.txt"_s, u"a/f.txt"_s) << Outcome::NotReplaced << QString();
    QTest::addRow("the file's name a link to a file inside")
        << u"a/f.txt"_s << linkTo(u"<root>/a/g.txt"_s, u"a/f.txt"_s) << Outcome::NotReplaced << QString();
    QTest::addRow("the file's name a link to a folder")
        << u"a/f.txt"_s << linkTo(u"<outside>"_s, u"a/f.txt"_s) << Outcome::NotReplaced << QString();
    QTest::addRow("a folder in the file's place")
        << u"a/f.txt"_s
        << Setup([](const QString &root, const QString &) { return QDir(root).mkpath(u"a/f.txt"_s); })
        << Outcome::NotReplaced << QString();
    // Nobody reads this pipe, so a plain open for writing would block; the row expects a refusal
    // instead.
    QTest::addRow("a FIFO in the file's place")
        << u"a/f.txt"_s << Setup([](const QString &root, const QString &) {
               return QDir(root).mkpath(u"a"_s)
                   && ::mkfifo(QFile::encodeName(root + u"/a/f.txt"_s).constData(), 0600) == 0;
           })
        << Outcome::NotReplaced << QString();
    // Followed, a/b/f.txt would land at outside/f.txt. The detail names the link relative to the
    // root, without the file's name.
    QTest::addRow("a folder on the way a link outside")
        << u"a/b/f.txt"_s << linkTo(u"<outside>"_s, u"a/b"_s) << Outcome::ThroughLink << u"a/b"_s;
    // Here the target stays below the root, in the c the test makes beforehand, and the link is
    // refused all the same.
    QTest::addRow("a folder on the way a link inside")
        << u"a/b/f.txt"_s << linkTo(u"<root>/c"_s, u"a"_s) << Outcome::ThroughLink << u"a"_s;
    QTest::addRow("a folder on the way a dangling link")
        << u"a/b/f.txt"_s << linkTo(u"<outside>/none"_s, u"a"_s) << Outcome::ThroughLink << u"a"_s;
    QTest::addRow("a file on the way") << u"a/f.txt/x"_s << Setup([](const QString &root, const QString &) {
        return QDir(root).mkpath(u"a"_s) && write(root + u"/a/f.txt"_s, "x");
    }) << Outcome::Failed << QString();
    // a/.. leads back to the root and the second .. to its parent, where f.txt would lie beside
    // the root.
    QTest::addRow("a way up") << u"a/../../f.txt"_s
                              << Setup([](const QString &, const QString &) { return true; })
                              << Outcome::Failed << QString();
}

void TestFolderWriter::refusesEveryLink()
{
    QFETCH(QString, relative);
    QFETCH(Setup, setup);
    QFETCH(Outcome, outcome);
    QFETCH(QString, detail);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.filePath(u"root"_s);
    const QString outside = dir.filePath(u"outside"_s);
    QVERIFY(QDir().mkpath(root + u"/c"_s) && QDir().mkpath(outside));
    QVERIFY(write(outside + u"/kept.txt"_s, "outside"));
    QVERIFY(write(root + u"/a.txt"_s, "inside"));
    QVERIFY(setup(root, outside));
    // Taken after the setup, so the links, FIFO or folders it made belong to the state that must
    // not change.
    const QStringList outsideBefore = snapshot(outside);
    const QStringList rootBefore = snapshot(root);

    const FolderWrite written = writeBelowFolder(root, relative, "NEW");
    QCOMPARE(written.outcome, outcome);
    if (outcome == Outcome::ThroughLink)
        QCOMPARE(written.detail, detail);
    // Nothing written, replaced or left behind, inside or out; the links are links still.
    QCOMPARE(snapshot(outside), outsideBefore);
    QCOMPARE(snapshot(root), rootBefore);
}

void TestFolderWriter::replacesAFileWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder named itself may be a link: the author chose it.
    const QString named = dir.filePath(u"named"_s);
    // The link lies in the very folder it points to, so named/f.txt and f.txt are one file and the
    // checks below can use the direct path.
    QVERIFY(QFile::link(dir.path(), named));
    QVERIFY(write(dir.filePath(u"f.txt"_s), "old"));
    const QByteArray path = QFile::encodeName(dir.filePath(u"f.txt"_s));
    // A mode unlike the usual 0644 of a new file or 0600 of a scratch file, so finding it
    // afterwards shows that it was carried over.
    QCOMPARE(::chmod(path.constData(), 0640), 0);

    QCOMPARE(writeBelowFolder(named, u"f.txt"_s, "new").outcome, Outcome::Written);
    QCOMPARE(writeBelowFolder(named, u"new/folder/g.txt"_s, "made").outcome, Outcome::Written);
    QFile file(dir.filePath(u"f.txt"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("new"));
    struct stat status
    {
    };
    QCOMPARE(::stat(path.constData(), &status), 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
    QVERIFY(QFileInfo(dir.filePath(u"new/folder/g.txt"_s)).isFile());
    // No scratch file is left beside.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({ u"f.txt"_s }));
}

QTEST_GUILESS_MAIN(TestFolderWriter)
#include "tst_folder_writer.moc"
