#pragma once

#include "archive/archive_bounds.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <stop_token>

namespace handbook {

// Header values longer than these are no page a program wrote; they are treated as absent, so
// that a header of megabytes costs nothing after parsing.
constexpr qsizetype kMaxLocation = 2048; // Content-Location, Content-Base, Content-ID
constexpr qsizetype kMaxMediaType = 127; // type/subtype
constexpr qsizetype kMaxCharset = 40;

// One leaf part of a web archive, its transfer encoding undone. A decoded body is never longer
// than the encoded text it came from.
struct ArchivePart
{
    QByteArray mediaType; // "text/html", lower case; empty when the part names none
    QByteArray charset; // the charset parameter as written, lower case; may be empty
    QString location; // Content-Location as written (decoded header text); may be empty
    QString contentId; // Content-ID without angle brackets; may be empty
    QByteArray body;
};

// The parts of an MHTML web archive (RFC 2557), in the order they are written.
struct Archive
{
    QList<ArchivePart> parts;
    qsizetype root = -1; // the part the archive opens with; -1 when there is none
    QString base; // Content-Base or Content-Location of the archive itself, for relative locations
    QString error; // why the bytes are no web archive; empty when parts were found
    ArchiveBound bound = ArchiveBound::None; // the bound it is past, when that is the error

    bool ok() const { return error.isEmpty() && root >= 0; }
};

// Unpacks a web archive from its bytes. Any input is safe: a damaged archive gives the parts
// that could be read, anything that is no archive at all gives an error, and so does an archive
// past one of the bounds of archive_bounds.h and a request to stop, honoured between parts.
// The parts' bodies are copies: `bytes` may go once it returns. Thread-safe.
Archive parseArchive(const QByteArray &bytes, const std::stop_token &stop = {});

} // namespace handbook
