#pragma once

#include <QByteArray>
#include <QList>

namespace handbook {

struct MhtmlPart
{
    QByteArray contentType; // "text/html; charset=\"utf-8\"", "image/png"
    QByteArray location; // an absolute URL in ASCII (percent-encoded)
    QByteArray contentId; // without angle brackets; none when empty
    QByteArray body;
};

// A standard web archive (RFC 2557: multipart/related, the first part the page, a
// Content-Location on every part and a Content-ID on those that have one, each body in base64). Nothing in it
// depends on the time or the machine: the boundary is derived from the parts, so the same parts give the same
// bytes. The boundary holds "=_", which neither base64 nor any location written as a URL has.
QByteArray writeMhtml(const QList<MhtmlPart> &parts);

// The media type a file's name stands for in a web archive; application/octet-stream when the
// name says nothing the engine would know.
QByteArray mediaTypeOfName(const QString &name);

// The Content-ID of the part at a location: derived from it alone, so the same sources give the
// same archive. The web engine's own loader shows a part that a page names by "cid:" (one
// located at a file: URL it refuses, for the page's opaque origin); the program's viewer shows
// both.
QByteArray contentIdOf(const QByteArray &location);

} // namespace handbook
