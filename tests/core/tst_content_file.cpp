/*
 * Checks that a content file is either read whole or refused with a reason: for its kind, for its
 * size against a limit, for a stop request, or for lying outside a given folder. initTestCase
 * first fills one temporary folder with pages, FIFOs, links, a locked file and a sparse one, and
 * the tests then only read. The data functions name those files by full path, so they rely on that
 * setup having run. The tables pair each file with the byte count or the part of the Russian
 * message to expect, and a separate pair of functions checks what a too-large result says about
 * the size.
 */
#include "core/content_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace handbook;

class tst_ContentFile final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void files_data();
    void files();
    void tooLarge_data();
    void tooLarge();
    void stopped();
    void within_data();
    void within();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void tst_ContentFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile regular(path(QStringLiteral("page.mht")));
    QVERIFY(regular.open(QIODevice::WriteOnly));
    // Other numbers rest on these 3000 bytes: the limits 3000 and 2999 lie on either side of
    // acceptance, and the size checks expect 3000 back.
    regular.write(QByteArray(3000, 'x'));
    regular.close();
    QFile empty(path(QStringLiteral("empty.mht")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    // No process holds the other end, so a plain blocking open for reading would not return.
    QVERIFY(::mkfifo(QFile::encodeName(path(QStringLiteral("fifo.mht"))).constData(), 0600) == 0);
    // /dev/zero never ends and /dev/null reads as empty, so if the reader went by bytes alone, the
    // first would hit the limit and the second pass for an empty page.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path(QStringLiteral("zero.mht"))));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), path(QStringLiteral("null.mht"))));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.mht")));
    QFile locked(path(QStringLiteral("locked.mht")));
    QVERIFY(locked.open(QIODevice::WriteOnly));
    locked.write("x");
    locked.close();
    // No permission bits at all: opening fails for an ordinary user but not for root, which is why
    // the unreadable row is skipped for root.
    QVERIFY(locked.setPermissions({}));
    // Sparse: one byte more than the limit, no disk taken.
    QFile sparse(path(QStringLiteral("sparse.mht")));
    QVERIFY(sparse.open(QIODevice::WriteOnly));
    QVERIFY(sparse.resize(kMaxContentFile + 1));
    sparse.close();

    // A folder a file must lie in, and names in it that lead out.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("inside/sub")));
    QVERIFY(QFile::copy(path(QStringLiteral("page.mht")), path(QStringLiteral("inside/page.htm"))));
    QVERIFY(QFile::link(path(QStringLiteral("inside/page.htm")), path(QStringLiteral("inside/alias.htm"))));
    // out.htm leads to a page one level above, and up to the temporary folder itself, so
    // inside/up/page.mht is the same file as page.mht.
    QVERIFY(QFile::link(path(QStringLiteral("page.mht")), path(QStringLiteral("inside/out.htm"))));
    QVERIFY(QFile::link(m_dir.path(), path(QStringLiteral("inside/up"))));
    QVERIFY(::mkfifo(QFile::encodeName(path(QStringLiteral("inside/fifo.htm"))).constData(), 0600) == 0);
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("inside-old")));
    QVERIFY(QFile::copy(path(QStringLiteral("page.mht")), path(QStringLiteral("inside-old/page.htm"))));
}

void tst_ContentFile::files_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qsizetype>("size"); // bytes read; -1 for an error
    QTest::addColumn<QString>("error"); // what the reason says

    const QString notRegular = QStringLiteral("не обычный файл");
    QTest::addRow("regular") << path(QStringLiteral("page.mht")) << kMaxContentFile << qsizetype(3000)
                             << QString();
    // The limit is inclusive: 3000 bytes pass a limit of 3000, while a later row with 2999 fails.
    QTest::addRow("regular, exactly the limit")
        << path(QStringLiteral("page.mht")) << qint64(3000) << qsizetype(3000) << QString();
    QTest::addRow("empty") << path(QStringLiteral("empty.mht")) << kMaxContentFile << qsizetype(0)
                           << QString();
    QTest::addRow("FIFO") << path(QStringLiteral("fifo.mht")) << kMaxContentFile << qsizetype(-1)
                          << notRegular;
    QTest::addRow("link to /dev/zero")
        << path(QStringLiteral("zero.mht")) << kMaxContentFile << qsizetype(-1) << notRegular;
    QTest::addRow("link to /dev/null")
        << path(QStringLiteral("null.mht")) << kMaxContentFile << qsizetype(-1) << notRegular;
    QTest::addRow("folder") << path(QStringLiteral("folder.mht")) << kMaxContentFile << qsizetype(-1)
                            << QStringLiteral("папка");
    QTest::addRow("missing") << path(QStringLiteral("none.mht")) << kMaxContentFile << qsizetype(-1)
                             << QStringLiteral("не найден");
    QTest::addRow("unreadable") << path(QStringLiteral("locked.mht")) << kMaxContentFile << qsizetype(-1)
                                << QStringLiteral("не удаётся открыть");
    QTest::addRow("over the limit by its size") << path(QStringLiteral("sparse.mht")) << kMaxContentFile
                                                << qsizetype(-1) << QStringLiteral("слишком велик");
    QTest::addRow("over the limit by its bytes") << path(QStringLiteral("page.mht")) << qint64(2999)
                                                 << qsizetype(-1) << QStringLiteral("слишком велик");
    // A size of 0 and more to read: counted as the bytes arrive.
    QTest::addRow("size 0, longer than the limit") << QStringLiteral("/proc/self/status") << qint64(16)
                                                   << qsizetype(-1) << QStringLiteral("слишком велик");
}

void tst_ContentFile::files()
{
    QFETCH(QString, file);
    QFETCH(qint64, limit);
    QFETCH(qsizetype, size);
    QFETCH(QString, error);
    if (QByteArray(QTest::currentDataTag()) == "unreadable" && ::geteuid() == 0)
        QSKIP("root reads any file");

    // On a thread, so that a read that blocks fails the test instead of hanging it.
    ContentFileBytes read;
    // The lambda uses read and file by reference, so both must outlive the thread; the result is
    // looked at only after wait() has returned.
    QScopedPointer<QThread> thread(
        QThread::create([&] { read = readContentFile(file, std::stop_token(), limit); }));
    thread->start();
    if (!thread->wait(5000)) {
        // A writer lets a blocked open() of a FIFO return.
        const int writer = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_NONBLOCK);
        // Without a time limit, since returning while the thread still runs would leave it with
        // references to dead locals.
        thread->wait();
        if (writer >= 0)
            ::close(writer);
        QFAIL("reading blocked");
    }
    // The expected reason is only a part of the message, so the wording around it may change. A
    // refused read must hand over no bytes, not even those read before the limit was passed.
    if (size < 0) {
        QVERIFY(!read.ok());
        QVERIFY2(read.error().contains(error), qPrintable(read.error()));
        QVERIFY(read.bytes.isEmpty());
    } else {
        QVERIFY2(read.ok(), qPrintable(read.error()));
        QCOMPARE(read.bytes.size(), size);
    }
}

// Whether the size the file reported or the bytes it gave were too many, and how many: a
// reader's message may name the size.
void tst_ContentFile::tooLarge_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("bySize");
    QTest::addColumn<qint64>("size");

    QTest::addRow("by its size") << path(QStringLiteral("sparse.mht")) << kMaxContentFile << true
                                 << kMaxContentFile + 1;
    // The size given is the file's own 3000, not a point just past the limit of 100.
    QTest::addRow("by its size, far over")
        << path(QStringLiteral("page.mht")) << qint64(100) << true << qint64(3000);
    // This file reports size 0, so only counting can refuse it: the count ends one byte past the
    // limit, 16 + 1 = 17, which is enough to know.
    QTest::addRow("by its bytes, size 0")
        << QStringLiteral("/proc/self/status") << qint64(16) << false << qint64(17);
}

void tst_ContentFile::tooLarge()
{
    QFETCH(QString, file);
    QFETCH(qint64, limit);
    QFETCH(bool, bySize);
    QFETCH(qint64, size);
    const ContentFileBytes read = readContentFile(file, std::stop_token(), limit);
    QCOMPARE(read.failure, ReadFailure::TooLarge);
    QCOMPARE(read.tooLargeBySize, bySize);
    QCOMPARE(read.size, size);
}

void tst_ContentFile::stopped()
{
    std::stop_source stop;
    // Stopped before the call, so the outcome does not depend on timing; the same file is read in
    // full in other tests.
    stop.request_stop();
    const ContentFileBytes read = readContentFile(path(QStringLiteral("page.mht")), stop.get_token());
    QVERIFY(!read.ok());
    QVERIFY(read.bytes.isEmpty());
}

void tst_ContentFile::within_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error"); // empty when read

    QTest::addRow("a file in the folder") << QStringLiteral("inside/page.htm") << QString();
    QTest::addRow("a link to a file in the folder") << QStringLiteral("inside/alias.htm") << QString();
    QTest::addRow("a link to a file outside")
        << QStringLiteral("inside/out.htm") << QStringLiteral("не удаётся открыть");
    QTest::addRow("a linked folder on the way out")
        << QStringLiteral("inside/up/page.mht") << QStringLiteral("не удаётся открыть");
    // sub/.. is inside again and the next .. the temporary folder, so this names the outer
    // page.mht though the text begins with inside/.
    QTest::addRow("dot segments out")
        << QStringLiteral("inside/sub/../../page.mht") << QStringLiteral("не удаётся открыть");
    // This one does lie in the folder; it is refused for its kind, with a different message from
    // the rows around it.
    QTest::addRow("a FIFO in the folder") << QStringLiteral("inside/fifo.htm") << QStringLiteral("канал");
    // Its name begins with the folder's: only the folder and what lies below it count.
    QTest::addRow("a sibling folder's file")
        << QStringLiteral("inside-old/page.htm") << QStringLiteral("не удаётся открыть");
    // No folder is no licence to read anywhere.
    QTest::addRow("no folder named") << QStringLiteral("inside/page.htm")
                                     << QStringLiteral("не удаётся открыть");
}

void tst_ContentFile::within()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    // The folder is passed in canonical form, with links in the temporary path resolved. The last
    // row uses the first row's file, so only the empty folder can account for the refusal.
    const QString folder = QTest::currentDataTag() == QByteArrayView("no folder named")
        ? QString()
        : QFileInfo(path(QStringLiteral("inside"))).canonicalFilePath();
    const ContentFileBytes read = readContentFileWithin(path(name), folder);
    if (error.isEmpty()) {
        QVERIFY2(read.ok(), qPrintable(read.error()));
        QCOMPARE(read.bytes.size(), 3000);
    } else {
        QVERIFY(!read.ok());
        QVERIFY2(read.error().contains(error), qPrintable(read.error()));
    }
}

QTEST_GUILESS_MAIN(tst_ContentFile)
#include "tst_content_file.moc"
