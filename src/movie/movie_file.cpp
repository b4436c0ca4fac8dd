#include "movie/movie_file.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <zlib.h>

#include <array>

namespace handbook {

namespace {

constexpr qsizetype kHeaderBytes = 8; // signature, version, uncompressed length
constexpr qsizetype kLzmaHeaderBytes = 17; // plus the LZMA body's length and its 5 properties
constexpr int kHighestVersion = 60; // no SWF version goes past the forties; more is garbage

// Inflates the zlib body after the header and compares the unpacked size (header included)
// with the header's length. A stream that does not end, or ends early or late, is a damaged movie.
bool zlibBodyIsWhole(QFile &file, quint32 declaredLength)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    std::array<unsigned char, 64 * 1024> in {};
    std::array<unsigned char, 64 * 1024> out {};
    quint64 unpacked = kHeaderBytes;
    int status = Z_OK;
    for (;;) {
        if (stream.avail_in == 0) {
            const qint64 got = file.read(reinterpret_cast<char *>(in.data()), in.size());
            if (got <= 0)
                break;
            stream.next_in = in.data();
            stream.avail_in = static_cast<uInt>(got);
        }
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        status = inflate(&stream, Z_NO_FLUSH);
        unpacked += out.size() - stream.avail_out;
        // Z_BUF_ERROR only says that more input is needed.
        if (status == Z_STREAM_END || unpacked > declaredLength || (status != Z_OK && status != Z_BUF_ERROR))
            break;
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END && unpacked == declaredLength;
}

} // namespace

bool isWholeMovie(const QString &path)
{
    // isFile() follows links and is false for folders, FIFOs, sockets and devices, so the open
    // below can never wait for a writer.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() < kHeaderBytes || info.size() > MaxMovieBytes)
        return false;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(kHeaderBytes);
    if (header.size() != kHeaderBytes)
        return false;
    const QByteArray signature = header.left(3);
    const int version = static_cast<unsigned char>(header.at(3));
    const quint32 length = qFromLittleEndian<quint32>(header.constData() + 4);
    if (version < 1 || version > kHighestVersion || length <= kHeaderBytes)
        return false;

    if (signature == "FWS")
        return static_cast<quint64>(info.size()) >= length;
    if (signature == "CWS")
        return length <= 16 * MaxMovieBytes && zlibBodyIsWhole(file, length);
    if (signature == "ZWS") {
        const QByteArray lzma = file.read(kLzmaHeaderBytes - kHeaderBytes);
        if (lzma.size() != kLzmaHeaderBytes - kHeaderBytes)
            return false;
        const quint32 packed = qFromLittleEndian<quint32>(lzma.constData());
        return packed > 0 && static_cast<quint64>(info.size()) >= kLzmaHeaderBytes + quint64(packed);
    }
    return false;
}

} // namespace handbook
