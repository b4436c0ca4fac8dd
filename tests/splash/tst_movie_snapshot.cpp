// The movie band's first-frame snapshots in their cache folder: found only under the key of the
// same movie, player and band; anything damaged or out of place ignored; nothing written or
// removed outside the folder.

#include "movie/movie_file.h"
#include "splash/movie_snapshot.h"
#include "support/timeout.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stores first-frame pictures through MovieSnapshots, spoils the cache folder or the lookup in one
// way per row, and checks what find and keep then do. Each test and each row starts with a new
// temporary folder, movie and key from init, so no damage carries over. The helpers write and read
// raw bytes, to plant damage and to see whether a file outside the cache was touched. The band
// size here is the one the key is made for and the one find expects.
constexpr QSize kBand { 495, 129 };

// True only if every byte was accepted. An existing file is truncated first, and a link at the
// path is followed.
bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty result as an empty file, so compare only with
// content that is not empty.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage frame(QSize size, QColor colour)
{
    // A new QImage has undefined pixels until it is filled.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestMovieSnapshot final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // emplace destroys the previous temporary folder, and its contents with it, before making
        // the next.
        m_dir.emplace();
        // The explicit length 4 takes the three letters and the byte 0x0a; with 60 more the movie
        // has 64 bytes.
        m_movie = QByteArray("FWS\x0a", 4) + QByteArray(60, 'm');
        // Only the path is set. The folder does not exist yet, so find has to cope with that and
        // keep has to create it.
        m_folder = m_dir->filePath(QStringLiteral("cache"));
        m_key = handbook::MovieSnapshots::keyOf(m_movie, kBand);
        QVERIFY(!m_key.isEmpty());
    }

    void keptSnapshotIsFoundWhole()
    {
        const handbook::MovieSnapshots snapshots(m_folder);
        QVERIFY(snapshots.find(m_key, kBand).isNull());
        QVERIFY(snapshots.keep(m_key, frame(kBand, Qt::green)));
        const QImage found = snapshots.find(m_key, kBand);
        QCOMPARE(found.size(), kBand);
        // Images of different formats compare unequal, and a loaded picture may come back in
        // another format, so it is converted first.
        QCOMPARE(found.convertToFormat(QImage::Format_RGB32), frame(kBand, Qt::green));
        // A snapshot of another movie replaces it: one snapshot at most.
        m_movie = QByteArray("FWS\x0a", 4) + QByteArray(60, 'n');
        const QByteArray other = handbook::MovieSnapshots::keyOf(m_movie, kBand);
        QVERIFY(snapshots.keep(other, frame(kBand, Qt::red)));
        QCOMPARE(QDir(m_folder).entryList(QDir::Files),
            QStringList { QFileInfo(snapshots.pathOf(other)).fileName() });
    }

    void staleOrDamagedSnapshotIsIgnored_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addRow("other movie bytes") << QStringLiteral("movie");
        QTest::addRow("other player version") << QStringLiteral("version");
        QTest::addRow("other band size") << QStringLiteral("size");
        QTest::addRow("truncated") << QStringLiteral("truncated");
        QTest::addRow("not a picture") << QStringLiteral("garbage");
        QTest::addRow("empty") << QStringLiteral("empty");
        QTest::addRow("picture of another size") << QStringLiteral("other picture");
        QTest::addRow("larger than any band's picture") << QStringLiteral("huge");
        QTest::addRow("link to a good snapshot") << QStringLiteral("link");
        QTest::addRow("folder in its place") << QStringLiteral("folder");
        QTest::addRow("FIFO in its place") << QStringLiteral("fifo");
    }

    void staleOrDamagedSnapshotIsIgnored()
    {
        QFETCH(QString, damage);
        const handbook::MovieSnapshots snapshots(m_folder);
        QVERIFY(snapshots.keep(m_key, frame(kBand, Qt::green)));
        const QString path = snapshots.pathOf(m_key);
        const QByteArray good = read(path);
        QByteArray key = m_key;
        QSize band = kBand;
        if (damage == u"movie") {
            m_movie += 'x';
            key = handbook::MovieSnapshots::keyOf(m_movie, kBand);
        } else if (damage == u"version") {
            key = handbook::MovieSnapshots::keyOf(m_movie, kBand, "another player");
        } else if (damage == u"size") {
            band = kBand * 2;
            key = handbook::MovieSnapshots::keyOf(m_movie, band);
        } else if (damage == u"truncated") {
            QVERIFY(write(path, good.left(good.size() / 2)));
        } else if (damage == u"garbage") {
            QVERIFY(write(path, QByteArray(good.size(), '\x5a')));
        } else if (damage == u"empty") {
            QVERIFY(write(path, QByteArray()));
        } else if (damage == u"other picture") {
            QVERIFY(frame(QSize(100, 50), Qt::green).save(path, "png"));
        } else if (damage == u"huge") {
            QVERIFY(write(path, good + QByteArray(kBand.width() * kBand.height() * 4 + 65 * 1024, '\0')));
        } else if (damage == u"link") {
            const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere.png"));
            QVERIFY(QFile::rename(path, elsewhere));
            QVERIFY(QFile::link(elsewhere, path));
        } else if (damage == u"folder") {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path));
        } else if (damage == u"fifo") {
            QVERIFY(QFile::remove(path));
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        QVERIFY(key != m_key || band == kBand);
        // On a thread, so that a look that waits on a FIFO fails the row instead of hanging it.
        QImage found;
        QScopedPointer<QThread> thread(QThread::create([&] { found = snapshots.find(key, band); }));
        thread->start();
        if (!thread->wait(fixture::kTimeout)) {
            // A writer lets a blocked open() of a FIFO return, and its closing ends a read.
            const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            thread->wait();
            QFAIL("finding the snapshot blocked");
        }
        QVERIFY(found.isNull());
    }

    // The folder is outside input: a link in it is never written through, and removing an old
    // snapshot that is a link removes the link only. A link in the snapshot's own place gives way
    // to the snapshot.
    void nothingIsWrittenOutsideTheFolder_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addRow("link in the snapshot's place") << QStringLiteral("snapshot");
        QTest::addRow("dangling link in the snapshot's place") << QStringLiteral("dangling");
        QTest::addRow("old snapshot is a link") << QStringLiteral("old snapshot");
        QTest::addRow("folder is a link") << QStringLiteral("folder");
    }

    void nothingIsWrittenOutsideTheFolder()
    {
        QFETCH(QString, link);
        const QString outside = m_dir->filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside));
        const QString precious = outside + QStringLiteral("/precious");
        QVERIFY(write(precious, "keep me"));
        const handbook::MovieSnapshots snapshots(m_folder);
        const QString snapshot = snapshots.pathOf(m_key);
        if (link == u"folder") {
            QVERIFY(QFile::link(outside, m_folder));
        } else {
            QVERIFY(QDir().mkpath(m_folder));
            if (link == u"snapshot")
                QVERIFY(QFile::link(precious, snapshot));
            else if (link == u"dangling")
                QVERIFY(QFile::link(outside + QStringLiteral("/new"), snapshot));
            else
                QVERIFY(QFile::link(precious, snapshots.pathOf(QByteArray(64, 'a'))));
        }
        const bool written = link != u"folder";
        QCOMPARE(snapshots.keep(m_key, frame(kBand, Qt::green)), written);
        QCOMPARE(read(precious), QByteArray("keep me"));
        QCOMPARE(
            QDir(outside).entryList(QDir::Files | QDir::System), QStringList { QStringLiteral("precious") });
        if (written) {
            QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::System | QDir::Hidden),
                QStringList { QFileInfo(snapshot).fileName() });
            QVERIFY(!QFileInfo(snapshot).isSymLink());
            QCOMPARE(
                snapshots.find(m_key, kBand).convertToFormat(QImage::Format_RGB32), frame(kBand, Qt::green));
        }
    }

    // A snapshot is written whole or not at all: a folder in its place keeps it out, and leaves
    // no part behind; a part an earlier start left is cleared with the stale snapshots.
    void writtenWholeOrNotAtAll()
    {
        const handbook::MovieSnapshots snapshots(m_folder);
        QVERIFY(QDir().mkpath(snapshots.pathOf(m_key)));
        QVERIFY(!snapshots.keep(m_key, frame(kBand, Qt::green)));
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList());

        const QString left = m_folder + QStringLiteral("/movie-Ab12Cd.part");
        QVERIFY(write(left, "half a pict"));
        QVERIFY(QDir(snapshots.pathOf(m_key)).removeRecursively());
        QVERIFY(snapshots.keep(m_key, frame(kBand, Qt::green)));
        QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::System | QDir::Hidden),
            QStringList { QFileInfo(snapshots.pathOf(m_key)).fileName() });
    }

    // The folder takes only what a key and a band can name: a key of anything but 64 hexadecimal
    // digits (a name that could climb out of the folder, say) or a frame of no band's size is
    // neither written nor looked for.
    void onlyKeysAndBandsAreTaken_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QSize>("band");
        const QByteArray key
            = handbook::MovieSnapshots::keyOf(QByteArray("FWS\x0a", 4) + QByteArray(60, 'm'), kBand);
        QTest::addRow("a key that climbs out") << QByteArray("/../../outside/x") << kBand;
        QTest::addRow("a key one digit short") << key.chopped(1) << kBand;
        QTest::addRow("a key in capitals") << key.toUpper() << kBand;
        QTest::addRow("a key of no digits") << QByteArray(64, 'g') << kBand;
        QTest::addRow("a frame too wide") << key << QSize(4097, 1);
        QTest::addRow("a frame too tall") << key << QSize(1, 4097);
    }

    void onlyKeysAndBandsAreTaken()
    {
        QFETCH(QByteArray, key);
        QFETCH(QSize, band);
        const handbook::MovieSnapshots snapshots(m_folder);
        QVERIFY(!snapshots.keep(key, frame(band, Qt::green)));
        QVERIFY(QDir(m_dir->path()).entryList(QDir::Files | QDir::System | QDir::Hidden).isEmpty());
        QVERIFY(QDir(m_folder).entryList(QDir::Files | QDir::System | QDir::Hidden).isEmpty());

        // Looked for, even with the file there.
        QVERIFY(QDir().mkpath(m_folder));
        const QString path
            = m_folder + QStringLiteral("/movie-") + QString::fromLatin1(key) + QStringLiteral(".png");
        if (!key.contains('/'))
            QVERIFY(frame(band, Qt::green).save(path, "png"));
        QVERIFY(snapshots.find(key, band).isNull());
    }

    // Each of what makes a key, changed alone, makes another key; a movie larger than any, or a
    // band of no size or too large, has none.
    void keys_data()
    {
        QTest::addColumn<QByteArray>("movie");
        QTest::addColumn<QSize>("band");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<bool>("keyed");
        const QByteArray movie = QByteArray("FWS\x0a", 4) + QByteArray(60, 'm');
        const QByteArray version = handbook::MovieSnapshots::playerVersion().toByteArray();
        QTest::addRow("another movie") << movie + 'x' << kBand << version << true;
        QTest::addRow("another player") << movie << kBand << QByteArray("another player") << true;
        QTest::addRow("band one pixel wider") << movie << kBand + QSize(1, 0) << version << true;
        QTest::addRow("band one pixel taller") << movie << kBand + QSize(0, 1) << version << true;
        QTest::addRow("band's sides swapped") << movie << kBand.transposed() << version << true;
        QTest::addRow("largest band") << movie << QSize(4096, 4096) << version << true;
        QTest::addRow("band too wide") << movie << QSize(4097, 1) << version << false;
        QTest::addRow("band too tall") << movie << QSize(1, 4097) << version << false;
        QTest::addRow("band of no height") << movie << QSize(kBand.width(), 0) << version << false;
        QTest::addRow("movie larger than any")
            << QByteArray(handbook::kMaxMovieBytes + 1, 'm') << kBand << version << false;
    }

    void keys()
    {
        QFETCH(QByteArray, movie);
        QFETCH(QSize, band);
        QFETCH(QByteArray, version);
        QFETCH(bool, keyed);
        const QByteArray key = handbook::MovieSnapshots::keyOf(movie, band, version);
        QCOMPARE(!key.isEmpty(), keyed);
        QVERIFY(key != m_key);
    }

private:
    // Optional because a QTemporaryDir cannot be assigned anew; init replaces it in place.
    std::optional<QTemporaryDir> m_dir;
    QByteArray m_movie;
    QString m_folder;
    QByteArray m_key;
};

QTEST_GUILESS_MAIN(TestMovieSnapshot)
#include "tst_movie_snapshot.moc"
