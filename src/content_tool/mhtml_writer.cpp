/*
 * Builds the bytes of one MHTML web archive from a list of parts, and derives two values that such
 * parts carry, a Content-ID and a media type. Writing goes over the parts twice: once to hash them
 * into the boundary, then to append headers and bodies to one buffer. Nothing is kept between
 * calls, so a result follows from the arguments alone.
 */
#include "content_tool/mhtml_writer.h"

#include <QCryptographicHash>
#include <QString>

namespace handbook {

namespace {

// The longest base64 line MIME allows, not counting its line break; it carries 57 bytes of a body.
constexpr qsizetype kBase64Line = 76;

void appendBase64(QByteArray &out, const QByteArray &body)
{
    const QByteArray encoded = body.toBase64();
    // A body of 100 bytes encodes to 136 characters, so it gives lines of 76 and 60. An empty body
    // gives no line.
    for (qsizetype at = 0; at < encoded.size(); at += kBase64Line) {
        out += QByteArrayView(encoded.constData() + at, std::min(kBase64Line, encoded.size() - at));
        out += "\r\n";
    }
}

} // namespace

QByteArray writeMhtml(const QList<MhtmlPart> &parts)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const MhtmlPart &part : parts) {
        // Each field goes in behind its length, so bytes moved from one field to its neighbour
        // change the digest: "ab", "c" is hashed as "2:ab1:c", while "a", "bc" is "1:a2:bc".
        for (const QByteArray *field : { &part.contentType, &part.location, &part.contentId, &part.body }) {
            digest.addData(QByteArray::number(field->size()) + ':');
            digest.addData(*field);
        }
    }
    const QByteArray boundary = "----=_NextPart_" + digest.result().toHex().left(32);

    QByteArray out;
    qsizetype size = 1024;
    // An estimate that affects speed only: the array grows past it when needed.
    for (const MhtmlPart &part : parts)
        size += part.body.size() * 4 / 3 + part.body.size() / 38 + part.location.size() + 256;
    out.reserve(size);
    out += "From: <Saved by handbook-content>\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/related;\r\n"
           "\ttype=\"text/html\";\r\n"
           "\tboundary=\"";
    out += boundary + "\"\r\n\r\n";
    for (const MhtmlPart &part : parts) {
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + part.contentType + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Location: " + part.location + "\r\n";
        if (!part.contentId.isEmpty())
            out += "Content-ID: <" + part.contentId + ">\r\n";
        out += "\r\n";
        appendBase64(out, part.body);
        // MIME counts the line break before a boundary as part of the boundary, so the body's own
        // last line break stays with the body.
        out += "\r\n";
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

QByteArray contentIdOf(const QByteArray &location)
{
    return "part-" + QCryptographicHash::hash(location, QCryptographicHash::Sha256).toHex().left(24)
        + "@handbook.invalid";
}

QByteArray mediaTypeOfName(const QString &name)
{
    struct Row
    {
        QStringView suffix;
        const char *type;
    };
    // The order of rows does not matter: with its dot, no suffix here is the ending of another.
    static constexpr Row kTypes[] = {
        { u".png", "image/png" },
        { u".jpg", "image/jpeg" },
        { u".jpeg", "image/jpeg" },
        { u".jpe", "image/jpeg" },
        { u".gif", "image/gif" },
        { u".bmp", "image/bmp" },
        { u".webp", "image/webp" },
        { u".svg", "image/svg+xml" },
        { u".ico", "image/x-icon" },
        { u".tif", "image/tiff" },
        { u".tiff", "image/tiff" },
        { u".css", "text/css" },
        { u".js", "text/javascript" },
        { u".woff", "font/woff" },
        { u".woff2", "font/woff2" },
        { u".ttf", "font/ttf" },
        { u".otf", "font/otf" },
        { u".eot", "application/vnd.ms-fontobject" },
        { u".htm", "text/html" },
        { u".html", "text/html" },
        { u".txt", "text/plain" },
        { u".swf", "application/x-shockwave-flash" },
        { u".mp3", "audio/mpeg" },
        { u".mp4", "video/mp4" },
        { u".webm", "video/webm" },
        { u".ogg", "audio/ogg" },
        { u".wav", "audio/wav" },
        { u".pdf", "application/pdf" },
    };
    for (const Row &row : kTypes) {
        if (name.endsWith(row.suffix, Qt::CaseInsensitive))
            return row.type;
    }
    return "application/octet-stream";
}

} // namespace handbook
