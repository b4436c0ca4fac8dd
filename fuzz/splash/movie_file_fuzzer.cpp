// Differential check of the movie check: random file bytes judged by isWholeMovie and by the
// plain way of doing it (for a zlib movie: unpack it all with qUncompress and compare the
// length), so that the bounded inflate can neither pass a damaged movie nor refuse a whole one.

#include "movie/movie_file.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr quint32 kReferenceLimit = 4 * 1024 * 1024; // the reference unpacks in memory

// -1: the reference does not judge this input (a zlib movie declaring more than it can unpack).
int reference(const QByteArray &file)
{
    if (file.size() < 8)
        return 0;
    const QByteArray signature = file.left(3);
    const int version = static_cast<unsigned char>(file.at(3));
    const quint32 length = qFromLittleEndian<quint32>(file.constData() + 4);
    if (version < 1 || version > 60 || length <= 8)
        return 0;
    if (signature == "FWS")
        return quint64(file.size()) >= length ? 1 : 0;
    if (signature == "CWS") {
        if (length > kReferenceLimit)
            return -1;
        QByteArray packed(4, '\0');
        qToBigEndian(length - 8, packed.data());
        packed += file.mid(8);
        const QByteArray body = qUncompress(packed);
        return !body.isEmpty() && quint64(body.size()) == length - 8 ? 1 : 0;
    }
    if (signature == "ZWS") {
        if (file.size() < 17)
            return 0;
        const quint32 bodyBytes = qFromLittleEndian<quint32>(file.constData() + 8);
        return bodyBytes > 0 && quint64(file.size()) >= 17 + quint64(bodyBytes) ? 1 : 0;
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString path = dir.filePath(QStringLiteral("flash.swf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    // The file is read back byte for byte, then judged.
    const std::optional<QByteArray> movie = handbook::readMovieFile(path);
    if (!movie || *movie != bytes)
        std::abort();
    const bool whole = handbook::isWholeMovie(*movie);
    const int expected = reference(bytes);
    if (expected >= 0 && whole != (expected == 1)) {
        std::fprintf(stderr, "isWholeMovie says %d, the reference %d\n", whole, expected);
        std::abort();
    }
    return 0;
}
