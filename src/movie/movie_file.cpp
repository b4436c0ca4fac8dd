#include "movie/movie_file.h"

#include "core/content_file.h"

#include <QtEndian>

#include <zlib.h>

#include <array>
#include <utility>

namespace handbook {

namespace {

constexpr qsizetype kHeaderBytes = 8; // signature, version, uncompressed length
constexpr qsizetype kLzmaHeaderBytes = 17; // plus the LZMA body's length and its 5 properties
constexpr int kHighestVersion = 60; // no SWF version goes past the forties; more is garbage

// Inflates the zlib body after the header and compares the unpacked size (header included)
// with the header's length. A stream that does not end, or ends early or late, is a damaged movie.
bool zlibBodyIsWhole(QByteArrayView body, quint32 declaredLength)
{
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    // zlib does not write through next_in; its type is only older than const.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast)
    stream.next_in = reinterpret_cast<unsigned char *>(const_cast<char *>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size()); // at most kMaxMovieBytes
    std::array<unsigned char, 64 * 1024> out {};
    quint64 unpacked = kHeaderBytes;
    int status = Z_OK;
    for (;;) {
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        status = inflate(&stream, Z_NO_FLUSH);
        unpacked += out.size() - stream.avail_out;
        // With the whole body given and room for output, Z_BUF_ERROR says the body ended early.
        if (status != Z_OK || unpacked > declaredLength)
            break;
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END && unpacked == declaredLength;
}

} // namespace

std::optional<QByteArray> readMovieFile(const QString &path)
{
    ContentFileBytes read = readContentFile(path, std::stop_token(), kMaxMovieBytes);
    if (!read.ok())
        return std::nullopt;
    return std::move(read.bytes);
}

bool isWholeMovie(QByteArrayView movie)
{
    if (movie.size() < kHeaderBytes || movie.size() > kMaxMovieBytes)
        return false;
    const QByteArrayView signature = movie.first(3);
    const int version = static_cast<unsigned char>(movie.at(3));
    const quint32 length = qFromLittleEndian<quint32>(movie.data() + 4);
    if (version < 1 || version > kHighestVersion || length <= kHeaderBytes)
        return false;

    const auto size = static_cast<quint64>(movie.size());
    if (signature == "FWS")
        return size >= length;
    if (signature == "CWS")
        return length <= 16 * kMaxMovieBytes && zlibBodyIsWhole(movie.sliced(kHeaderBytes), length);
    if (signature == "ZWS") {
        if (movie.size() < kLzmaHeaderBytes)
            return false;
        const quint32 packed = qFromLittleEndian<quint32>(movie.data() + kHeaderBytes);
        return packed > 0 && size >= kLzmaHeaderBytes + quint64(packed);
    }
    return false;
}

} // namespace handbook
