// Which files are handed to the movie player: whole Flash movies only, whatever else lies at
// the movie's path.

#include "movie/movie_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds good and bad movie files in temporary folders and checks which are accepted. Two
// functions share the decision: readMovieFile() gives the bytes or nothing, and isWholeMovie()
// judges the bytes it gave. Most samples come from one real movie, loaded once before the tests,
// which is cut, lengthened, packed or changed in its header. The numbers in those headers are
// written with the low byte first, whatever the machine's own order.
QByteArray u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The zlib form of a plain movie: the same header with "CWS", the body packed.
QByteArray packed(const QByteArray &plain)
{
    const QByteArray stream = qCompress(plain.mid(8), 9).mid(4); // qCompress puts a length first
    // The first 8 bytes are the signature (3), the version (1) and the length (4). Version and
    // length are copied unchanged, so the length still tells the size of the unpacked movie.
    return QByteArray("CWS").append(plain.at(3)).append(plain.mid(4, 4)).append(stream);
}

// A header of 17 bytes (4 + 4 + 4 + 5), then the body. bodyBytes is what the header claims and
// present is what really follows, so lzma(100, 60) is cut short by 40. The body is filler and no
// real LZMA data, so a row that expects true asks only for lengths that agree.
QByteArray lzma(quint32 bodyBytes, qsizetype present)
{
    return QByteArray("ZWS\x0d", 4) + u32(5000) + u32(bodyBytes) + QByteArray(5, '\x5d')
        + QByteArray(present, 'x');
}

// What the splash screen does with the file at a movie's path: reads it once, judges the bytes.
bool isWholeMovieAt(const QString &path)
{
    // No bytes from the reader, for whatever reason, count as no movie.
    const std::optional<QByteArray> movie = handbook::readMovieFile(path);
    return movie && handbook::isWholeMovie(*movie);
}

} // namespace

class TestMovieFile final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QFile sample(QCoreApplication::applicationDirPath() + QStringLiteral("/teoria/flash.swf"));
        QVERIFY2(
            sample.open(QIODevice::ReadOnly), "the build lays the sample movie beside the test programs");
        m_movie = sample.readAll();
        // The samples need an unpacked movie: packed() takes everything from byte 8 on as plain
        // body.
        QVERIFY(m_movie.startsWith("FWS"));
    }

    void files_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");
        const QByteArray zlib = packed(m_movie);
        QByteArray corrupt = zlib;
        // XOR with a value other than zero is sure to change the byte. The middle one lies inside
        // the packed stream, so the header stays good and only unpacking can find the damage.
        corrupt[corrupt.size() / 2] = char(corrupt.at(corrupt.size() / 2) ^ 0x5a);
        QByteArray longer = zlib;
        // Bytes 4 to 7 hold the length. Here the header promises one byte more than the stream
        // unpacks to, though the stream itself is intact.
        longer.replace(4, 4, u32(quint32(m_movie.size() + 1)));
        QByteArray version0 = m_movie;
        version0[3] = '\0';

        QTest::addRow("plain movie") << m_movie << true;
        QTest::addRow("plain movie, more bytes than its header says") << m_movie + "trailer" << true;
        QTest::addRow("zlib movie") << zlib << true;
        QTest::addRow("LZMA movie") << lzma(100, 100) << true;
        QTest::addRow("empty") << QByteArray() << false;
        QTest::addRow("header only, 7 bytes") << m_movie.left(7) << false;
        QTest::addRow("wrong signature") << QByteArray("GWS").append(m_movie.mid(3)) << false;
        QTest::addRow("lower-case signature") << QByteArray("fws").append(m_movie.mid(3)) << false;
        QTest::addRow("picture") << QByteArray("\x89PNG\r\n\x1a\n", 8).append(QByteArray(200, '\0')) << false;
        QTest::addRow("text") << QByteArray("Flash movie goes here\n") << false;
        QTest::addRow("version 0") << version0 << false;
        // The header alone takes 8 bytes, so a stated length of 4 is impossible even though the
        // file holds more than that.
        QTest::addRow("length smaller than the header")
            << QByteArray("FWS\x0a", 4) + u32(4) + "xxxx" << false;
        QTest::addRow("plain movie truncated") << m_movie.left(m_movie.size() / 2) << false;
        QTest::addRow("plain movie, last byte missing") << m_movie.chopped(1) << false;
        QTest::addRow("zlib movie truncated") << zlib.left(zlib.size() / 2) << false;
        QTest::addRow("zlib movie, header only") << zlib.left(8) << false;
        QTest::addRow("zlib movie corrupted") << corrupt << false;
        QTest::addRow("zlib movie longer in its header") << longer << false;
        // The header states 4294967295 bytes with only 64 bytes of garbage behind it; the answer
        // must be no, without trusting that number.
        QTest::addRow("zlib header, huge length, garbage")
            << QByteArray("CWS\x0a", 4) + u32(0xffffffffu) + QByteArray(64, 'g') << false;
        QTest::addRow("LZMA movie truncated") << lzma(100, 60) << false;
        // Keeps 12 of the 17 header bytes, so the body's length is there but the header is not
        // complete.
        QTest::addRow("LZMA header cut short") << lzma(100, 0).left(12) << false;
        QTest::addRow("LZMA body of no length") << lzma(0, 100) << false;
    }

    void files()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("flash.swf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        // Closing writes out what is still buffered; otherwise the reader could find a shorter
        // file.
        file.close();
        QCOMPARE(isWholeMovieAt(path), whole);
    }

    void specialFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("whole");
        QTest::addRow("missing") << QStringLiteral("missing") << false;
        QTest::addRow("folder named flash.swf") << QStringLiteral("folder") << false;
        QTest::addRow("FIFO (never opened, so never waits)") << QStringLiteral("fifo") << false;
        QTest::addRow("device") << QStringLiteral("device") << false;
        QTest::addRow("link to a movie") << QStringLiteral("link") << true;
        QTest::addRow("dangling link") << QStringLiteral("dangling") << false;
        QTest::addRow("larger than any movie (sparse)") << QStringLiteral("huge") << false;
        QTest::addRow("unreadable") << QStringLiteral("unreadable") << false;
    }

    void specialFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, whole);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("flash.swf"));
        const QString movie = dir.filePath(QStringLiteral("movie.swf"));
        // A good movie under another name in the same folder. Each kind then decides what stands
        // at the path under test, and for "missing" nothing does.
        QFile file(movie);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_movie);
        file.close();
        if (kind == u"folder") {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("flash.swf")));
        } else if (kind == u"fifo") {
            // Opening a FIFO to read waits for a writer, and there is none here, so a reader that
            // opened it that way would hang the test.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"device") {
            // A link to an existing device needs no root rights, unlike making a device file. This
            // one never ends, so reading it to the end would not return.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == u"link") {
            QVERIFY(QFile::link(movie, path));
        } else if (kind == u"dangling") {
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.swf")), path));
        } else if (kind == u"huge") {
            // Starts as a copy of the good movie, so the size is the only reason to refuse it. The
            // added part is a hole that takes hardly any disk space.
            QVERIFY(QFile::copy(movie, path));
            QFile big(path);
            QVERIFY(big.resize(handbook::kMaxMovieBytes + 1));
        } else if (kind == u"unreadable") {
            // Root may read a file whatever its permissions, so the row would prove nothing there.
            if (::geteuid() == 0)
                QSKIP("root reads every file");
            QVERIFY(QFile::copy(movie, path));
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        }
        QCOMPARE(isWholeMovieAt(path), whole);
    }

    // The one bound while reading counts the bytes themselves, whatever size the file reports;
    // and bytes larger than any movie are no movie, however they were come by.
    void largestMovie_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("taken");
        QTest::addRow("the largest movie") << handbook::kMaxMovieBytes << true;
        QTest::addRow("one byte larger") << handbook::kMaxMovieBytes + 1 << false;
    }

    void largestMovie()
    {
        QFETCH(qint64, size);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("flash.swf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(m_movie), m_movie.size());
        // Bytes past the stated end do not spoil a plain movie, as a row of files_data() shows, so
        // only the size decides here.
        QVERIFY(file.resize(size)); // sparse: a plain movie with bytes past its end
        file.close();
        const std::optional<QByteArray> read = handbook::readMovieFile(path);
        QCOMPARE(read.has_value(), taken);
        if (read)
            QCOMPARE(read->size(), size);

        // The same two sizes again, given straight to isWholeMovie(), which must keep the bound
        // itself and not rely on the reader.
        QByteArray bytes = m_movie;
        bytes.resize(size, '\0');
        QCOMPARE(handbook::isWholeMovie(bytes), taken);
    }

private:
    QByteArray m_movie;
};

QTEST_GUILESS_MAIN(TestMovieFile)
#include "tst_movie_file.moc"
